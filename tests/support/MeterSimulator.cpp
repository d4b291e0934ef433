/*
 * Runs the simulator as a child process and talks to it one line at a time. start takes the first
 * line it prints as its device path. command writes a line and expects "ok". stop sends "quit" and
 * closes stdin. Received frames come from a log file that the simulator writes through --log-rx
 * into this object's own temporary folder. VK510_PORTS is set for the whole test process, so a
 * later start overwrites the mapping of an earlier one.
 */
#include "tests/support/MeterSimulator.h"

#include <QDeadlineTimer>
#include <QFile>

namespace
{

// One limit serves the start, each reply, and each stage of stopping.
constexpr int kReplyTimeoutMs = 5000;

QString rxLogPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("rx.log"));
}

} // namespace

MeterSimulator::MeterSimulator(QStringList args) : m_args(std::move(args))
{
    // Diagnostics (and --log-rx -) show up in the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

MeterSimulator::~MeterSimulator()
{
    stop();
}

bool MeterSimulator::start(int port)
{
    if (isRunning() || !m_dir.isValid())
        return false;
    QStringList args = m_args;
    args << QStringLiteral("--log-rx") << rxLogPath(m_dir);
    // The old log is removed so receivedFrames lists only this run's frames.
    QFile::remove(rxLogPath(m_dir));
    m_process.start(QStringLiteral(VK510_SIMULATOR), args);
    if (!m_process.waitForStarted(kReplyTimeoutMs))
        return false;
    m_devicePath = readLine(kReplyTimeoutMs);
    // The first line must be an absolute path. Anything else, including the empty text readLine
    // returns on timeout or exit, fails the start and stops the process.
    if (!m_devicePath.startsWith(QLatin1Char('/'))) {
        stop();
        m_devicePath.clear();
        return false;
    }
    m_port = port;
    // Port 3 gives "3=" followed by the device path.
    qputenv("VK510_PORTS", QStringLiteral("%1=%2").arg(port).arg(m_devicePath).toLocal8Bit());
    return true;
}

bool MeterSimulator::command(const QString &line)
{
    if (!isRunning())
        return false;
    m_process.write(line.toUtf8() + '\n');
    // Any other reply, or none in time, counts as failure. The reply line is consumed either way.
    return readLine(kReplyTimeoutMs) == QLatin1String("ok");
}

QStringList MeterSimulator::receivedFrames() const
{
    QFile file(rxLogPath(m_dir));
    // Before any start, or when the file cannot be opened, the list is empty.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList frames;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (!line.isEmpty())
            frames << line;
    }
    return frames;
}

void MeterSimulator::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    // Closing stdin also ends the simulator's input, in case it does not read the quit line.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kReplyTimeoutMs)) {
        m_process.kill();
        // The second wait reaps the killed process.
        m_process.waitForFinished(kReplyTimeoutMs);
    }
}

bool MeterSimulator::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QString MeterSimulator::readLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Data may arrive in pieces, so the loop waits until a whole line is buffered. It gives up
    // with an empty string once the process has exited or the deadline has passed, and each wait
    // uses only the time remaining.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return {};
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return QString::fromLocal8Bit(m_process.readLine()).trimmed();
}
