#include "platform/MSComm.h"

#include "platform/registry/PortMap.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// A working driver takes a request at once; one that takes nothing for this long belongs
// to a hung device.
constexpr int kWriteTimeoutMs = 100;

// The device is there, but this user may neither read nor write it (a USB meter belongs to
// the group "dialout" until a udev rule gives it to the user at the desktop). Asked of the
// system, as the open that failed cannot tell: the serial layer reports a busy device the
// same way. The check opens nothing, so a busy device is left alone.
bool accessDenied(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::faccessat(AT_FDCWD, name.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

} // namespace

MSCommError::MSCommError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), mnNumber(number)
{
}

struct MSComm::LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

MSComm::MSComm(QObject *parent) : QObject(parent), mPort(new QSerialPort(this))
{
    mPort->setReadBufferSize(mnInBufferSize);
    connect(mPort, &QSerialPort::readyRead, this, &MSComm::OnComm);
    // A device that goes away leaves a descriptor that reports itself readable forever;
    // closing it at once keeps the event loop quiet, and the next operation reports it.
    connect(mPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && mPort->isOpen()) {
            mbLost = true;
            mPort->close();
        }
    });
}

MSComm::~MSComm() = default;

void MSComm::fail(int number, const QString &what)
{
    throw MSCommError(number, what);
}

void MSComm::setCommPort(int port)
{
    if (mPort->isOpen())
        fail(comPortOpen, QStringLiteral("Operation not valid while the port is opened"));
    if (port < 1 || port > 255)
        fail(comPortInvalid, QStringLiteral("Invalid port number"));
    mnCommPort = port;
}

bool MSComm::PortOpen() const
{
    return mPort->isOpen();
}

void MSComm::setPortOpen(bool open)
{
    if (!open) {
        closePort();
        return;
    }
    if (mPort->isOpen())
        fail(comPortAlreadyOpen, QStringLiteral("Port already open"));
    msDeniedDevice.clear();
    const QString path = PortMap::devicePath(mnCommPort);
    if (path.isEmpty())
        fail(comPortInvalid, QStringLiteral("Invalid port number"));
    mPort->setPortName(path);
    mbLost = false;
    if (!mPort->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError e = mPort->error();
        const QString why = mPort->errorString();
        mPort->clearError();
        if (e == QSerialPort::DeviceNotFoundError)
            fail(comPortInvalid, QStringLiteral("Invalid port number: ") + why);
        if (accessDenied(path)) {
            msDeniedDevice = path;
            fail(comPortAccessDenied, QStringLiteral("Permission denied: ") + path);
        }
        if (e == QSerialPort::PermissionError || e == QSerialPort::OpenError)
            fail(comPortAlreadyOpen, QStringLiteral("Port already open: ") + why);
        // The device is there and free, but it would not take a line state.
        fail(comSetCommStateFailed, QStringLiteral("Could not set comm state: ") + why);
    }
    try {
        applyLineSettings();
        applyControlLines();
    } catch (...) {
        mPort->close();
        throw;
    }
    mPort->clear();
}

void MSComm::closePort()
{
    mbLost = false;
    if (mPort->isOpen())
        mPort->close();
}

void MSComm::requireOpen() const
{
    if (mbLost)
        throw MSCommError(comReadError, QStringLiteral("Error reading comm device: device lost"));
    if (!mPort->isOpen())
        throw MSCommError(comNoOpen, QStringLiteral("Device is not open"));
}

void MSComm::checkLost()
{
    if (mbLost || !mPort->isOpen())
        requireOpen();
    // Runs for every byte read: a clean port is left alone (clearing it raises a signal).
    const QSerialPort::SerialPortError e = mPort->error();
    if (e == QSerialPort::NoError)
        return;
    if (e == QSerialPort::TimeoutError) {
        mPort->clearError();
        return;
    }
    const QString why = mPort->errorString();
    mPort->clearError();
    // A device that failed a read or write is not trusted again until it is reopened.
    mbLost = true;
    mPort->close();
    fail(comReadError, QStringLiteral("Error reading comm device: ") + why);
}

void MSComm::Output(const QByteArray &data)
{
    requireOpen();
    if (mPort->write(data) != data.size())
        checkLost();
    // The control hands every byte to the driver before it returns. The wait blocks the
    // window, so a line that takes nothing fails the write soon.
    const QDeadlineTimer deadline(kWriteTimeoutMs);
    while (mPort->bytesToWrite() > 0) {
        if (!mPort->waitForBytesWritten(int(deadline.remainingTime()))) {
            checkLost();
            fail(comReadError, QStringLiteral("Error writing comm device: timeout"));
        }
    }
    checkLost();
}

void MSComm::fetchWaiting()
{
    // Takes in what the driver holds without blocking; the event loop may not have run
    // since the last look.
    mPort->waitForReadyRead(0);
    checkLost();
}

int MSComm::InBufferCount()
{
    requireOpen();
    fetchWaiting();
    return static_cast<int>(mPort->bytesAvailable());
}

int MSComm::BytesHeld() const
{
    return mPort->isOpen() ? static_cast<int>(mPort->bytesAvailable()) : 0;
}

void MSComm::setInBufferCount(int count)
{
    if (count != 0)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    // A closed port holds no input to throw away; a lost one still reports the loss.
    if (!mbLost && !mPort->isOpen())
        return;
    requireOpen();
    fetchWaiting();
    mPort->clear(QSerialPort::Input);
    mPort->readAll();
}

QByteArray MSComm::Input()
{
    requireOpen();
    if (mPort->bytesAvailable() == 0)
        fetchWaiting();
    const qint64 n = mnInputLen > 0 ? mnInputLen : mPort->bytesAvailable();
    const QByteArray data = mPort->read(n);
    checkLost();
    return data;
}

int MSComm::OutBufferCount() const
{
    return mPort->isOpen() ? static_cast<int>(mPort->bytesToWrite()) : 0;
}

void MSComm::setOutBufferCount(int count)
{
    if (count != 0)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    if (mPort->isOpen())
        mPort->clear(QSerialPort::Output);
}

bool MSComm::parseSettings(const QString &text, LineSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    out.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0)
        return false;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        out.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        out.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    out.dataBits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        out.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

void MSComm::setSettings(const QString &settings)
{
    LineSettings s;
    if (!parseSettings(settings, s))
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    msSettings = settings;
    if (mPort->isOpen())
        applyLineSettings();
}

void MSComm::applyLineSettings()
{
    LineSettings s;
    parseSettings(msSettings, s);
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mnHandshaking == comXOnXoff)
        flow = QSerialPort::SoftwareControl;
    else if (mnHandshaking == comRTS || mnHandshaking == comRTSXOnXOff)
        flow = QSerialPort::HardwareControl;
    const bool ok = mPort->setBaudRate(s.baud) && mPort->setParity(s.parity) &&
                    mPort->setDataBits(s.dataBits) && mPort->setStopBits(s.stopBits) &&
                    mPort->setFlowControl(flow);
    if (!ok) {
        const QString why = mPort->errorString();
        mPort->clearError();
        fail(comSetCommStateFailed, QStringLiteral("Could not set comm state: ") + why);
    }
}

void MSComm::applyControlLines()
{
    if (!mPort->isOpen())
        return;
    // Pseudo-terminals have no modem lines; a refusal there is no fault of the line.
    mPort->setDataTerminalReady(mbDTREnable);
    if (mnHandshaking != comRTS && mnHandshaking != comRTSXOnXOff)
        mPort->setRequestToSend(mbRTSEnable);
    mPort->setBreakEnabled(mbBreak);
    mPort->clearError();
}

void MSComm::setDTREnable(bool on)
{
    mbDTREnable = on;
    applyControlLines();
}

void MSComm::setRTSEnable(bool on)
{
    mbRTSEnable = on;
    applyControlLines();
}

void MSComm::setBreak(bool on)
{
    mbBreak = on;
    applyControlLines();
}

void MSComm::setHandshaking(int mode)
{
    if (mode < comNone || mode > comRTSXOnXOff)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    mnHandshaking = mode;
    if (mPort->isOpen()) {
        applyLineSettings();
        applyControlLines();
    }
}

void MSComm::setInputMode(int mode)
{
    if (mode != comInputModeText && mode != comInputModeBinary)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    mnInputMode = mode;
}

void MSComm::setInputLen(int len)
{
    if (len < 0)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    mnInputLen = len;
}

void MSComm::setInBufferSize(int size)
{
    if (size <= 0)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    mnInBufferSize = size;
    // The port takes in no more than this from the system at a time. Besides standing for
    // the driver's buffer, it keeps each read small: an unbounded port reserves 32 KB for
    // every byte that comes in, which at line speed costs more than the rest of a download.
    mPort->setReadBufferSize(size);
}

void MSComm::setOutBufferSize(int size)
{
    if (size <= 0)
        fail(comInvalidPropertyValue, QStringLiteral("Invalid property value"));
    mnOutBufferSize = size;
}
