#pragma once
// The serial-port control the link talks through: a port number, an open state, whole
// writes, one-byte reads and the line settings, over QSerialPort. A port number stands for
// the device PortMap::devicePath gives it. A failed operation throws MSCommError with the
// control's error number.
//
// Error numbers:
//   380  a property value out of range (a bad Settings text, a bad buffer size)
//   8000 the port number changed while the port is open
//   8002 the port number names no device, or the device does not exist
//   8005 the port is already open, or the device is busy or locked by another program
//   8012 a read, write or buffer operation on a closed port
//   8015 the device opened but its line state (speed, framing, flow control, DTR, break)
//        could not be set: it is not a serial line (a plain file, /dev/null), or the
//        driver refused a setting
//   8020 the device failed during a read or write, or went away (a USB cable pulled, the
//        other end of a pseudo-terminal closed); the port is closed then
//   8030 the device is there but this user may not open it (no read and write permission);
//        a number of this layer's own, apart from 8005 because the fix differs: the user
//        needs the device's permission, not to close another program

#include <QByteArray>
#include <QObject>
#include <QString>

#include <stdexcept>

class QSerialPort;

class MSCommError : public std::runtime_error
{
  public:
    MSCommError(int number, const QString &description);
    int number() const { return mnNumber; }

  private:
    int mnNumber;
};

class MSComm : public QObject
{
    Q_OBJECT
  public:
    enum ErrorNumber {
        comInvalidPropertyValue = 380,
        comPortOpen = 8000,
        comPortInvalid = 8002,
        comPortAlreadyOpen = 8005,
        comNoOpen = 8012,
        comSetCommStateFailed = 8015,
        comReadError = 8020,
        comPortAccessDenied = 8030,
    };
    enum HandshakeConstants { comNone = 0, comXOnXoff = 1, comRTS = 2, comRTSXOnXOff = 3 };
    enum InputModeConstants { comInputModeText = 0, comInputModeBinary = 1 };

    explicit MSComm(QObject *parent = nullptr);
    ~MSComm() override;

    int CommPort() const { return mnCommPort; }
    void setCommPort(int port);

    bool PortOpen() const;
    /// Opens the device of CommPort with the stored settings, or closes it.
    void setPortOpen(bool open);
    /// The device the latest open was refused for lack of permission; empty when the latest
    /// open succeeded or failed for another reason.
    QString DeniedDevice() const { return msDeniedDevice; }

    /// Writes every byte of data to the line.
    void Output(const QByteArray &data);

    /// Bytes received and not yet read, including those that arrived since the last look.
    int InBufferCount();
    /// Bytes already taken in from the line and not yet read; never looks at the line and
    /// never fails (0 on a closed port), so a receive handler may ask.
    int BytesHeld() const;
    /// Only 0 is accepted: throws away all waiting input (nothing to do on a closed port).
    void setInBufferCount(int count);

    /// The next InputLen waiting bytes (all of them when InputLen is 0); empty when none.
    QByteArray Input();

    QString Settings() const { return msSettings; }
    /// "baud,parity,data,stop", e.g. "9600,N,8,1"; applied at once when open.
    void setSettings(const QString &settings);

    bool DTREnable() const { return mbDTREnable; }
    void setDTREnable(bool on);
    bool RTSEnable() const { return mbRTSEnable; }
    void setRTSEnable(bool on);
    bool Break() const { return mbBreak; }
    void setBreak(bool on);
    int Handshaking() const { return mnHandshaking; }
    void setHandshaking(int mode);

    int InputMode() const { return mnInputMode; }
    void setInputMode(int mode);
    int InputLen() const { return mnInputLen; }
    void setInputLen(int len);
    int InBufferSize() const { return mnInBufferSize; }
    void setInBufferSize(int size);
    int OutBufferSize() const { return mnOutBufferSize; }
    void setOutBufferSize(int size);
    /// Bytes written and not yet sent.
    int OutBufferCount() const;
    /// Only 0 is accepted: throws away output not yet sent.
    void setOutBufferCount(int count);

    // Kept for the program's settings; the line has no use for them.
    bool EOFEnable() const { return mbEOFEnable; }
    void setEOFEnable(bool on) { mbEOFEnable = on; }
    bool NullDiscard() const { return mbNullDiscard; }
    void setNullDiscard(bool on) { mbNullDiscard = on; }
    QByteArray ParityReplace() const { return maParityReplace; }
    void setParityReplace(const QByteArray &c) { maParityReplace = c; }
    int RThreshold() const { return mnRThreshold; }
    void setRThreshold(int n) { mnRThreshold = n; }
    int SThreshold() const { return mnSThreshold; }
    void setSThreshold(int n) { mnSThreshold = n; }

  Q_SIGNALS:
    /// Bytes came in (the control's receive event; the event loop must run for it).
    void OnComm();

  private:
    struct LineSettings;
    static bool parseSettings(const QString &text, LineSettings &out);
    void applyLineSettings();
    void applyControlLines();
    void requireOpen() const;
    void checkLost();
    void fetchWaiting();
    void closePort();
    [[noreturn]] void fail(int number, const QString &what);

    QSerialPort *mPort;
    int mnCommPort = 1;
    bool mbLost = false;
    QString msDeniedDevice;
    QString msSettings = QStringLiteral("9600,N,8,1");
    bool mbDTREnable = false;
    bool mbRTSEnable = false;
    bool mbBreak = false;
    int mnHandshaking = comNone;
    int mnInputMode = comInputModeText;
    int mnInputLen = 0;
    int mnInBufferSize = 1024;
    int mnOutBufferSize = 512;
    bool mbEOFEnable = false;
    bool mbNullDiscard = false;
    QByteArray maParityReplace = QByteArrayLiteral("?");
    int mnRThreshold = 0;
    int mnSThreshold = 0;
};
