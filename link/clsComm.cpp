#include "link/clsComm.h"

#include "link/ReplyCollector.h"
#include "link/modCommLib.h"
#include "platform/Delay.h"
#include "platform/MSComm.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace
{

constexpr int kReplyWindowMs = 240; // how long a reply is collected
constexpr int kPollPauseMs = 2;     // pause between looks at the input
constexpr int kKeyPauseMs = 150;    // the meter acts on a key before it is asked again
constexpr int kRecordTries = 6;     // requests per stored record before it is given up
constexpr int kMaxLogCount = 9999;
// Every step but the download ends within a reply window and a key pause; a tick that takes
// much longer is held up.
constexpr int kTickHeldUpMs = 1000;

// Whether a reply is framed as one of kind code: head byte, that code, end byte. A reply
// of one byte (nothing received) throws.
bool isReplyOf(const QByteArray &reply, quint8 code)
{
    const quint8 head = ReplyByte(reply, 0);
    const quint8 kind = ReplyByte(reply, 1);
    const quint8 last = ReplyByte(reply, reply.size() - 1);
    return kind == code && head == RspHead && last == FrameEnd;
}

} // namespace

clsComm::clsComm(QObject *parent) : QObject(parent) {}

clsComm::~clsComm() = default;

bool clsComm::TimerEnable() const
{
    return objTimer && objTimer->isActive();
}

void clsComm::setTimerEnable(bool on)
{
    if (!objTimer)
        return;
    // Switching on a timer that already runs keeps its period going: a restart would put
    // the next tick off.
    if (on && !objTimer->isActive())
        objTimer->start();
    else if (!on)
        objTimer->stop();
}

qint32 clsComm::TimerInterval() const
{
    return objTimer ? objTimer->interval() : 0;
}

void clsComm::setTimerInterval(qint32 ms)
{
    if (objTimer)
        objTimer->setInterval(ms);
}

QString clsComm::T1() const
{
    return RawToString(mnRawT1);
}

QString clsComm::T2() const
{
    return RawToString(mnRawT2);
}

QString clsComm::T3() const
{
    return RawToString(mnRawT3);
}

QString clsComm::T4() const
{
    return RawToString(mnRawT4);
}

QString clsComm::RoomTemp() const
{
    return RawToString(mnRawRoom);
}

void clsComm::Initialize(int ComPort, MSComm *objComm, QTimer *aObjTimer)
{
    PortNum = ComPort;
    SetupPort(objComm);
    AppMode = lmInit;
    mnModel = 0;
    mnPendingKey = 0;
    mobjComm = objComm;
    if (mTimerConnection)
        disconnect(mTimerConnection);
    objTimer = aObjTimer;
    if (objTimer)
        mTimerConnection = connect(objTimer, &QTimer::timeout, this, &clsComm::objTimer_Timer);
    setTimerInterval(500);
    setTimerEnable(false);
    mnSemaphore = 0;
}

void clsComm::SetupPort(MSComm *objCom)
{
    if (!objCom)
        return;
    objCom->setBreak(false);
    objCom->setDTREnable(true);
    objCom->setEOFEnable(false);
    objCom->setHandshaking(MSComm::comNone);
    objCom->setInBufferCount(0);
    objCom->setInBufferSize(128);
    objCom->setInputLen(128);
    objCom->setInputMode(MSComm::comInputModeBinary);
    objCom->setNullDiscard(false);
    objCom->setOutBufferCount(0);
    objCom->setOutBufferSize(128);
    objCom->setParityReplace(QByteArray(1, '\0'));
    objCom->setRThreshold(1);
    objCom->setSThreshold(0);
    objCom->setSettings(QStringLiteral("9600,N,8,1"));
    objCom->setOutBufferSize(7);
    objCom->setInputLen(1);
}

void clsComm::Dispose()
{
    while (TimerEnable()) {
        setTimerEnable(false);
        Delay(200);
    }
    while (portOpen()) {
        mobjComm->setPortOpen(false);
        Delay(100);
    }
}

void clsComm::Disconnected()
{
    mnModel = 0;
    AppMode = lmInit;
    PortNum = 0;
    PortClose();
}

void clsComm::PortClose()
{
    if (portOpen())
        mobjComm->setPortOpen(false);
}

void clsComm::AddKey(quint8 key)
{
    mnPendingKey = key;
}

void clsComm::ClearSemaphore()
{
    mnSemaphore = 0;
}

bool clsComm::TickHeldUp() const
{
    return mbInTick && TickDiff(GetTickCount(), mnTickStart) > kTickHeldUpMs;
}

void clsComm::AfterTick(QObject *context, std::function<void()> f)
{
    // Updated ends every tick; the call then waits for the event loop, so it runs outside
    // the poll timer's handler too.
    connect(
        this, &clsComm::Updated, context,
        [context, f = std::move(f)] {
            QMetaObject::invokeMethod(context, f, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

bool clsComm::portOpen() const
{
    return mobjComm && mobjComm->PortOpen();
}

void clsComm::countRequest()
{
    ++mnSemaphore;
}

void clsComm::acceptReply()
{
    mnLastRxTime = static_cast<qint32>(GetTickCount());
    mnSemaphore = 0;
}

void clsComm::objTimer_Timer()
{
    // The waits of a tick run the event loop, so the timer can fire again inside one:
    // that tick is skipped, never run on top of the first.
    if (mbInTick)
        return;
    mbInTick = true;
    mnTickStart = GetTickCount();
    ProcessTick();
    mbInTick = false;
    Q_EMIT Updated();
}

void clsComm::ProcessTick()
{
    if (PortNum == 0 || !mobjComm)
        return;
    try {
        keepPortOpen();
        runStep();
    } catch (const std::exception &e) {
        failTick(e);
    }
}

void clsComm::keepPortOpen()
{
    // A request that went unanswered costs a close and reopen before the next one.
    if (mnSemaphore > 0 && mobjComm->PortOpen())
        mobjComm->setPortOpen(false);
    if (!mobjComm->PortOpen()) {
        mobjComm->setCommPort(PortNum);
        mobjComm->setPortOpen(true);
    }
}

void clsComm::runStep()
{
    const qint32 mode = AppMode;
    // A mode switch applies only if nobody changed the mode during the query's waits.
    const auto switchTo = [this, mode](qint32 next) {
        if (mnModel != 0 && AppMode == mode)
            AppMode = next;
    };
    switch (mode) {
    case lmInit:
    case lmConnected:
        PollModel();
        switchTo(lmConnected);
        break;
    case lmRealTimeLost:
        PollModel();
        switchTo(lmRealTime);
        break;
    case lmVirtualMeterLost:
        PollModel();
        switchTo(lmVirtualMeter);
        break;
    case lmRealTime:
        ReqMeasure();
        break;
    case lmVirtualMeter:
        ReqDisplay();
        break;
    case lmLogDownload:
        DownloadLog();
        break;
    default:
        break;
    }
}

void clsComm::failTick(const std::exception &e)
{
    if (mobjComm->PortOpen())
        mobjComm->setPortOpen(false);
    if (!TimerEnable())
        return;
    // The line refused its state: give the system a moment before the next tick.
    const auto *comm = dynamic_cast<const MSCommError *>(&e);
    if (comm && comm->number() == MSComm::comSetCommStateFailed)
        QCoreApplication::processEvents();
    LastTxSuccess = false;
}

namespace
{

// The serial control as the source of a reply: the bytes it holds, the reply window from
// the start of collection, and short pauses that let the event loop run. One timer and
// one event loop serve every pause of a reply.
class PortReplySource : public ReplySource
{
  public:
    explicit PortReplySource(MSComm &comm) : mComm(comm), mnStart(GetTickCount())
    {
        mTimer.setSingleShot(true);
        mTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTimer, &QTimer::timeout, &mLoop, &QEventLoop::quit);
        QObject::connect(&mComm, &MSComm::OnComm, &mLoop, [this] {
            if (mnWakeAt > 0 && mComm.BytesHeld() >= mnWakeAt)
                mLoop.quit();
        });
    }
    // Bytes known to be waiting are counted down as they are read; the line is looked at
    // again only once they are used up.
    int waiting() override
    {
        if (mnKnown == 0)
            mnKnown = mComm.InBufferCount();
        return mnKnown;
    }
    quint8 readByte() override
    {
        if (mnKnown > 0)
            --mnKnown;
        return ReplyByte(mComm.Input(), 0);
    }
    bool timeLeft() override { return TickDiff(GetTickCount(), mnStart) < kReplyWindowMs; }
    // A pause ends as soon as the bytes that may end the reply are in, so the end is seen
    // at once. While the next byte may end it, whole short pauses besides; a reply that
    // needs more bytes (a log record) sleeps until they are in or the window is over,
    // instead of waking every few milliseconds while they trickle in at line speed.
    void pause(int bytesToEnd) override
    {
        mnWakeAt = std::max(1, bytesToEnd);
        if (bytesToEnd <= 1) {
            mTimer.start(kPollPauseMs);
        } else {
            if (mComm.BytesHeld() >= mnWakeAt) {
                mnWakeAt = 0;
                return;
            }
            mTimer.start(std::max(1, kReplyWindowMs - int(TickDiff(GetTickCount(), mnStart))));
        }
        mLoop.exec();
        mTimer.stop();
        mnWakeAt = 0;
    }

  private:
    MSComm &mComm;
    quint32 mnStart;
    QTimer mTimer;
    QEventLoop mLoop;
    int mnWakeAt = 0; // bytes held that end a pause; 0 outside a pause
    int mnKnown = 0;
};

} // namespace

QByteArray clsComm::ReceiveFrame(int minLength)
{
    LastRxSuccess = true;
    PortReplySource source(*mobjComm);
    ReplyCollector collector(minLength);
    const QByteArray reply = collector.collect(source);
    mobjComm->setInBufferCount(0);
    if (collector.count() == 0)
        LastRxSuccess = false;
    maRxBuffer = reply;
    return reply;
}

QByteArray clsComm::SendCommand(quint8 cmd)
{
    mobjComm->Output(RequestFrame(cmd));
    countRequest();
    LastTxSuccess = true;
    return ReceiveFrame();
}

void clsComm::ReqModel()
{
    mdLastReqTime = QDateTime::currentDateTime();
    const QByteArray reply = SendCommand(CmdModel);
    if (ReplyByte(reply, reply.size() - 1) == FrameEnd && ReplyByte(reply, 0) == RspHead) {
        acceptReply();
        mnModel = ReplyByte(reply, 2);
    }
}

void clsComm::PollModel()
{
    ReqModel();
}

void clsComm::ReqMeasure()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (mdLastReqTime.isValid() && mdLastReqTime.time().second() == now.time().second())
        return;
    if (InputCount(mnModel) == 0)
        return;
    mdLastReqTime = now;
    const QByteArray reply = SendCommand(CmdMeasure);
    // A corrupt digit would pass for a plausible reading: such a reply is not taken.
    if (!isReplyOf(reply, RspMeasure) || reply.size() < MeasureReplyLength(mnModel) ||
        !AreDigitGroups(reply, 2, InputCount(mnModel) + 1))
        return;
    acceptReply();
    mnRawT1 = JoinNibbles(reply, 2);
    switch (mnModel) {
    case 1:
        mnRawRoom = JoinNibbles(reply, 6);
        break;
    case 2:
        mnRawT2 = JoinNibbles(reply, 6);
        mnRawRoom = JoinNibbles(reply, 10);
        break;
    default:
        mnRawT2 = JoinNibbles(reply, 6);
        mnRawT3 = JoinNibbles(reply, 10);
        mnRawT4 = JoinNibbles(reply, 14);
        mnRawRoom = JoinNibbles(reply, 18);
        break;
    }
}

void clsComm::SendKey()
{
    if (mnPendingKey == 0)
        return;
    mobjComm->Output(RequestFrame(mnPendingKey));
    mnPendingKey = 0;
    mobjComm->setInBufferCount(0);
    mdLastReqTime = QDateTime::currentDateTime();
    countRequest();
    // No reply comes to a key; the meter needs the pause to act on it.
    Delay(kKeyPauseMs);
    acceptReply();
}

void clsComm::ReqDisplay()
{
    SendKey();
    mdLastReqTime = QDateTime::currentDateTime();
    const QByteArray reply = SendCommand(CmdDisplay);
    // The display state stays in ReceivedBuffer for the virtual meter to decode.
    if (isReplyOf(reply, RspDisplay))
        acceptReply();
}

bool clsComm::ReqLogCount()
{
    mdLastReqTime = QDateTime::currentDateTime();
    const QByteArray reply = SendCommand(CmdLogCount);
    if (!isReplyOf(reply, RspLogCount))
        return false;
    acceptReply();
    mnLogCount = DecodeLogCount(reply);
    return true;
}

QByteArray clsComm::ReqLogData(int index)
{
    mobjComm->Output(LogDataRequest(index));
    mdLastReqTime = QDateTime::currentDateTime();
    countRequest();
    LastTxSuccess = true;
    // The record is judged by its length alone, so it may end only at its last byte.
    return ReceiveFrame(LogRecordReplyLength);
}

QByteArray clsComm::ReqLogRecord(int index)
{
    QByteArray reply;
    for (int attempt = 0; attempt < kRecordTries; ++attempt) {
        reply = ReqLogData(index);
        if (reply.size() == LogRecordReplyLength) {
            mnSemaphore = 0;
            break;
        }
        mobjComm->setInBufferCount(0);
        // From the third failed try on, a fresh port for the next one.
        if (mnSemaphore > 2) {
            PortClose();
            mobjComm->setPortOpen(true);
        }
    }
    return reply;
}

void clsComm::DownloadLog()
{
    // The whole log is read inside this one tick; no other tick may start meanwhile.
    const bool timerWasOn = TimerEnable();
    setTimerEnable(false);
    int index = 0;
    QByteArray reply;
    bool countRead = false;
    try {
        // A count that did not come from the meter just now would download the wrong
        // number of records, and a short download would look complete.
        countRead = ReqLogCount();
        if (!countRead)
            mnLogCount = 0;
        if (mnLogCount < 1 || mnLogCount > kMaxLogCount) {
            mnLogCount = 0;
            Q_EMIT LogInfoUpdated(0, QByteArray(), true);
            setTimerEnable(timerWasOn);
            return;
        }
        // A Stop Download comes in during the waits; the loop sees it before the next record.
        for (; index < mnLogCount && AppMode == lmLogDownload; ++index) {
            reply = ReqLogRecord(index);
            Q_EMIT LogInfoUpdated(index, reply, false);
        }
    } catch (const std::exception &) {
        // The records read so far stand; the download ends as if it had finished.
        if (!countRead)
            mnLogCount = 0;
    }
    Q_EMIT LogInfoUpdated(index, reply, true);
    setTimerEnable(timerWasOn);
}
