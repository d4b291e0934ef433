#pragma once
// The link to the meter. It borrows the main window's serial control and poll timer; on
// each tick it keeps the port open, performs the step AppMode selects (ask the model, read
// live values once per clock second, send a pending key and read the display, download
// the log) and raises Updated. What it learns is held in its properties.

#include "link/MeterProtocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MSComm;
class QTimer;

class clsComm : public QObject
{
    Q_OBJECT
  public:
    explicit clsComm(QObject *parent = nullptr);
    ~clsComm() override;

    qint32 PortNum = 0;         ///< 1 = COM1; 0 = no port, a tick does nothing
    qint32 AppMode = lmInit;    ///< a LinkMode: the step each tick performs
    bool LastRxSuccess = false; ///< false when the last reply collection got nothing
    bool LastTxSuccess = false; ///< false after a tick failed while the timer ran

    bool TimerEnable() const;
    void setTimerEnable(bool on);
    qint32 TimerInterval() const;
    void setTimerInterval(qint32 ms);

    /// A copy of the last collected reply, whatever its kind or state.
    QByteArray ReceivedBuffer() const { return maRxBuffer; }
    qint32 Model() const { return mnModel; }
    qint32 LogCount() const { return mnLogCount; }
    /// Tick count at the last accepted reply or key sent.
    qint32 LastRxTime() const { return mnLastRxTime; }
    /// Local time of the last request written.
    QDateTime LastReqTime() const { return mdLastReqTime; }
    QString T1() const;
    QString T2() const;
    QString T3() const;
    QString T4() const;
    QString RoomTemp() const;
    /// Requests written since the last accepted reply.
    qint32 Semaphore() const { return mnSemaphore; }
    /// A tick is under way. Its waits run the event loop, so a command can run inside one;
    /// the poll timer does not fire again until the tick is over.
    bool InTick() const { return mbInTick; }
    /// A tick has lasted longer than any of its steps can: a command inside one of its waits
    /// holds it up, and the link reads nothing meanwhile. (A download's one tick is long by
    /// design.)
    bool TickHeldUp() const;
    /// Runs f from the event loop once the tick under way is over. A command that waits, or
    /// that must not find the tick's work half done, is put off this way when it comes in
    /// during one of the tick's waits.
    void AfterTick(QObject *context, std::function<void()> f);

    /// Takes the port number, the serial control and the poll timer (borrowed, not owned);
    /// leaves the timer stopped with a 500 ms period.
    void Initialize(int ComPort, MSComm *objComm, QTimer *aObjTimer);
    /// Puts the serial control in the link's line mode: 9600,N,8,1, binary, byte by byte.
    void SetupPort(MSComm *objCom);
    /// Stops the timer and closes the port, giving the event loop time after each.
    void Dispose();
    /// Forgets the meter: no model, no port, back to lmInit.
    void Disconnected();
    void PortClose();
    /// Queues a key code (a MeterKey or CmdCal) for the next display step; a key not yet
    /// sent is replaced.
    void AddKey(quint8 key);
    void ClearSemaphore();

  Q_SIGNALS:
    /// End of every tick, also when it did nothing or failed.
    void Updated();
    /// One stored record of a log download; stoped marks the end of the download.
    void LogInfoUpdated(int idx, const QByteArray &rData, bool stoped);

  protected:
    // The exchange steps and the state the log download builds on.
    /// Collects one reply; an end byte ends it only once it holds minLength bytes.
    QByteArray ReceiveFrame(int minLength = 0);
    QByteArray SendCommand(quint8 cmd);
    void countRequest();
    void acceptReply();
    bool portOpen() const;

    qint32 mnSemaphore = 0;
    QByteArray maRxBuffer;
    quint8 mnPendingKey = 0;
    MSComm *mobjComm = nullptr;
    qint32 mnModel = 0;
    qint32 mnLastRxTime = 0;
    QDateTime mdLastReqTime;
    qint32 mnRawT1 = 0;
    qint32 mnRawT2 = 0;
    qint32 mnRawT3 = 0;
    qint32 mnRawT4 = 0;
    qint32 mnRawRoom = 0;
    qint32 mnLogCount = 0;
    QPointer<QTimer> objTimer;

  private:
    void objTimer_Timer();
    void ProcessTick();
    void keepPortOpen();
    void runStep();
    void failTick(const std::exception &e);
    void ReqModel();
    void PollModel();
    void ReqMeasure();
    void SendKey();
    void ReqDisplay();
    /// Asks for the number of stored records; true when the reply was accepted.
    bool ReqLogCount();
    /// One request for the stored record at index; the reply as it came.
    QByteArray ReqLogData(int index);
    /// The record at index, asked for up to six times until a whole one comes.
    QByteArray ReqLogRecord(int index);
    /// The step of lmLogDownload: the count, then every record, inside one tick.
    void DownloadLog();

    QMetaObject::Connection mTimerConnection;
    bool mbInTick = false;
    quint32 mnTickStart = 0; // tick count at the start of the tick under way
};
