#pragma once
// Starts the meter simulator (vkmetersim) for a test and points a port number at its
// pseudo-terminal through VK510_PORTS, so the program under test finds the "meter" there.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MeterSimulator
{
  public:
    /// args: the simulator's command-line switches, e.g. {"--model", "1", "--silent"}.
    explicit MeterSimulator(QStringList args = {});
    ~MeterSimulator();
    MeterSimulator(const MeterSimulator &) = delete;
    MeterSimulator &operator=(const MeterSimulator &) = delete;

    /// Launches the simulator, waits up to 5 s for its device path and maps `port` to it in
    /// VK510_PORTS. False when it could not be started.
    bool start(int port = 3);
    QString devicePath() const { return m_devicePath; }
    int port() const { return m_port; }

    /// Sends one stdin line ("set t1 open") and waits up to 5 s for the answer; true on "ok".
    bool command(const QString &line);
    /// The request frames received so far, one per entry as "EC 80 F3".
    QStringList receivedFrames() const;

    /// Asks the simulator to quit (kills it when it does not); the device goes away.
    void stop();
    bool isRunning() const;

  private:
    QString readLine(int timeoutMs);

    QStringList m_args;
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_devicePath;
    int m_port = 0;
};
