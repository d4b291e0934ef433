// A meter port the user may not open, against the meter simulator's real pseudo-terminal:
// the serial control names the refusal, the link keeps failing the open without a frame,
// and the main window tells the user once, with the fix, while the status bar says what it
// always says. A missing or busy port is no permission matter and brings no message.
//
// Root may open any device, so the opening runs in a child process (this program, started
// again with kChildSwitch) that drops root's rights first; the device's mode keeps that
// child out. For an ordinary user the child is one already, and the device is made
// unreadable to its owner.

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "main/frmMdiMain.h"
#include "platform/MSComm.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char *const kChildSwitch = "--open-as-other-user";
constexpr int kPort = 7;
constexpr uid_t kOtherUser = 65534; // "nobody"
constexpr int kLinkMs = 10000;      // a few poll ticks, with room for a busy machine
constexpr int kWindowTicks = 6;     // link ticks the main window is watched for
const char *const kMissingDevice = "/dev/vk510-no-such-port";

const QString kDisconnected =
    QStringLiteral("USB Cable disconnected or initialize failed. Please check the thermometer "
                   "of Power or USB Cable.");
const QString kConnected = QStringLiteral("USB Cable connected.");
const QString kPortText = QStringLiteral("COM 7 9600,N,8,1");

// ------------------------------------------------------------------ the child

/// Gives up root's rights for good; an empty text when the process now runs without them.
QString becomeOtherUser()
{
    if (::geteuid() != 0)
        return {};
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
        return QStringLiteral("root's rights cannot be given up here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

void printLine(const QJsonObject &o)
{
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// What the serial control says to one open of the port.
QJsonObject openOnce()
{
    MSComm comm;
    comm.setCommPort(kPort);
    QJsonObject o;
    try {
        comm.setPortOpen(true);
        o[QStringLiteral("number")] = 0;
    } catch (const MSCommError &e) {
        o[QStringLiteral("number")] = e.number();
        o[QStringLiteral("text")] = QString::fromStdString(e.what());
    }
    o[QStringLiteral("denied")] = comm.DeniedDevice();
    o[QStringLiteral("portOpen")] = comm.PortOpen();
    return o;
}

/// What the link holds after a few ticks at the port.
QJsonObject linkTicks()
{
    MSComm comm;
    QTimer timer;
    clsComm link;
    link.Initialize(0, &comm, &timer);
    link.PortNum = kPort;
    link.AppMode = lmInit;
    QSignalSpy updated(&link, &clsComm::Updated);
    link.setTimerInterval(20);
    link.setTimerEnable(true);
    (void)QTest::qWaitFor([&] { return updated.count() >= 3; }, kLinkMs);
    link.setTimerEnable(false);
    QJsonObject o;
    o[QStringLiteral("ticks")] = int(updated.count());
    o[QStringLiteral("portOpen")] = comm.PortOpen();
    o[QStringLiteral("lastTx")] = link.LastTxSuccess;
    o[QStringLiteral("model")] = link.Model();
    o[QStringLiteral("mode")] = link.AppMode;
    o[QStringLiteral("received")] = QString::fromLatin1(link.ReceivedBuffer().toHex(' '));
    return o;
}

/// The main window's messages and status bar after the link's first ticks.
QJsonObject windowState(MainWindowRig &rig, int ticks)
{
    QSignalSpy updated(rig.link(), &clsComm::Updated);
    (void)QTest::qWaitFor([&] { return updated.count() >= ticks; }, kLinkMs);
    QTest::qWait(50); // a message is shown from the event loop
    QJsonObject o;
    o[QStringLiteral("ticks")] = int(updated.count());
    QJsonArray messages;
    for (const MainWindowRig::Message &m : rig.messages) {
        messages.append(QJsonObject{{QStringLiteral("prompt"), m.prompt},
                                    {QStringLiteral("buttons"), m.buttons},
                                    {QStringLiteral("title"), m.title}});
    }
    o[QStringLiteral("messages")] = messages;
    for (int panel = 1; panel <= 3; ++panel)
        o[QStringLiteral("status%1").arg(panel)] = rig.window().StatusText(panel);
    o[QStringLiteral("portNum")] = rig.link()->PortNum;
    o[QStringLiteral("mode")] = rig.link()->AppMode;
    return o;
}

/// The child, run without root's rights: prints what the serial control, the link and the
/// main window said to the port, as one line of JSON. With a device given, it first makes
/// sure the system keeps it out of that device. With grant, it then waits for a line on its
/// input (the device was given to it) and prints the window's state once the meter answers.
int openAsOtherUser(const QString &device, bool grant)
{
    if (!device.isEmpty()) {
        const int fd =
            ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            printLine({{QStringLiteral("skip"),
                        QStringLiteral("this user opens %1 whatever its mode").arg(device)}});
            return 0;
        }
    }
    QJsonObject result;
    result[QStringLiteral("open")] = openOnce();
    result[QStringLiteral("link")] = linkTicks();
    MainWindowRig rig(kPort);
    if (!rig.load())
        return 2;
    result[QStringLiteral("window")] = windowState(rig, kWindowTicks);
    printLine(result);
    if (!grant)
        return 0;

    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    (void)QTest::qWaitFor([&] { return rig.window().StatusText(2) == QLatin1String("VK514"); },
                          kLinkMs);
    printLine({{QStringLiteral("granted"), windowState(rig, 2)}});
    return 0;
}

// ------------------------------------------------------------------ the parent

/// This program started again as the child, with a temporary folder it may write to.
class Child
{
  public:
    Child(const QString &device, bool grant)
    {
        if (::geteuid() == 0)
            (void)::chown(QFile::encodeName(m_home.path()).constData(), kOtherUser, kOtherUser);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("TMPDIR"), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QString::fromLatin1(kChildSwitch), device};
        if (grant)
            args << QStringLiteral("grant");
        m_process.start(QCoreApplication::applicationFilePath(), args);
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// The child's next line of JSON; empty when it ended or said nothing in time.
    QJsonObject readResult()
    {
        const QDeadlineTimer deadline(60000);
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return {};
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        }
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }
    void say(const QByteArray &line) { m_process.write(line + '\n'); }
    bool finishedCleanly()
    {
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

  private:
    QTemporaryDir m_home;
    QProcess m_process;
};

/// Keeps the child out of the simulator's device: owned by root and 0600 when the test
/// runs as root (the child is another user), else no rights at all for its owner.
bool keepOut(const QString &device)
{
    const mode_t mode = ::geteuid() == 0 ? 0600 : 0000;
    return ::chmod(QFile::encodeName(device).constData(), mode) == 0;
}

bool letIn(const QString &device)
{
    return ::chmod(QFile::encodeName(device).constData(), 0666) == 0;
}

QStringList messagePrompts(const QJsonObject &window)
{
    QStringList prompts;
    for (const QJsonValue &m : window.value(QStringLiteral("messages")).toArray())
        prompts << m.toObject().value(QStringLiteral("prompt")).toString();
    return prompts;
}

} // namespace

class TestPortAccess : public QObject
{
    Q_OBJECT
  private slots:
    void refusedOpen_data();
    void refusedOpen();
    void deniedThenGranted();
};

void TestPortAccess::refusedOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");

    QTest::newRow("permission denied") << "denied" << int(MSComm::comPortAccessDenied);
    QTest::newRow("missing device") << "missing" << int(MSComm::comPortInvalid);
    QTest::newRow("busy device") << "busy" << int(MSComm::comPortAlreadyOpen);
}

// Each refusal keeps its own error number; only the denied device is named to the user, in
// one message whatever the number of ticks, with both ways to the permission. The status bar
// says the cable is disconnected in every case, as it does for any port that will not open.
void TestPortAccess::refusedOpen()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    MeterSimulator sim;
    MSComm holder;
    QString device = QString::fromLatin1(kMissingDevice);
    if (kind != QLatin1String("missing")) {
        QVERIFY(sim.start(kPort));
        device = sim.devicePath();
    } else {
        qputenv("VK510_PORTS", QStringLiteral("%1=%2").arg(kPort).arg(device).toLocal8Bit());
    }
    if (kind == QLatin1String("denied")) {
        QVERIFY(keepOut(device));
    } else if (kind == QLatin1String("busy")) {
        QVERIFY(letIn(device));
        holder.setCommPort(kPort);
        holder.setPortOpen(true);
    }

    Child child(kind == QLatin1String("denied") ? device : QString(), false);
    const QJsonObject result = child.readResult();
    if (result.contains(QStringLiteral("skip")))
        QSKIP(qPrintable(result.value(QStringLiteral("skip")).toString()));
    QVERIFY2(!result.isEmpty(), "the child reports");
    QVERIFY(child.finishedCleanly());

    const QJsonObject open = result.value(QStringLiteral("open")).toObject();
    QCOMPARE(open.value(QStringLiteral("number")).toInt(), number);
    QVERIFY(!open.value(QStringLiteral("portOpen")).toBool());
    const bool denied = kind == QLatin1String("denied");
    const QString text = open.value(QStringLiteral("text")).toString();
    if (denied)
        QCOMPARE(text, QStringLiteral("Permission denied: ") + device);
    else
        QVERIFY2(!text.contains(QLatin1String("Permission denied")), qPrintable(text));
    QCOMPARE(open.value(QStringLiteral("denied")).toString(), denied ? device : QString());

    // The link fails its open on every tick, as for any port that will not open.
    const QJsonObject link = result.value(QStringLiteral("link")).toObject();
    QCOMPARE(link.value(QStringLiteral("ticks")).toInt(), 3);
    QVERIFY(!link.value(QStringLiteral("portOpen")).toBool());
    QVERIFY(!link.value(QStringLiteral("lastTx")).toBool());
    QCOMPARE(link.value(QStringLiteral("model")).toInt(), 0);
    QCOMPARE(link.value(QStringLiteral("mode")).toInt(), int(lmInit));
    QCOMPARE(link.value(QStringLiteral("received")).toString(), QString());

    const QJsonObject window = result.value(QStringLiteral("window")).toObject();
    QVERIFY(window.value(QStringLiteral("ticks")).toInt() >= kWindowTicks);
    const QJsonArray messages = window.value(QStringLiteral("messages")).toArray();
    if (denied) {
        QCOMPARE(messages.size(), 1);
        const QJsonObject m = messages.first().toObject();
        const QString prompt = m.value(QStringLiteral("prompt")).toString();
        QVERIFY2(prompt.contains(device), qPrintable(prompt));
        QVERIFY2(prompt.contains(QLatin1String("sudo usermod -aG dialout $USER")),
                 qPrintable(prompt));
        QVERIFY2(prompt.contains(QLatin1String("60-vk510.rules")), qPrintable(prompt));
        QCOMPARE(m.value(QStringLiteral("buttons")).toInt(), 48);
        QCOMPARE(m.value(QStringLiteral("title")).toString(), QStringLiteral("VK510"));
    } else {
        QCOMPARE(messagePrompts(window), QStringList());
    }
    QCOMPARE(window.value(QStringLiteral("status1")).toString(), kDisconnected);
    QCOMPARE(window.value(QStringLiteral("status2")).toString(), QString());
    QCOMPARE(window.value(QStringLiteral("status3")).toString(), kPortText);
    QCOMPARE(window.value(QStringLiteral("portNum")).toInt(), kPort);
    QCOMPARE(window.value(QStringLiteral("mode")).toInt(), int(lmInit));
    // Nothing reached the meter through a port that never opened.
    if (!denied)
        return;
    QCOMPARE(sim.receivedFrames(), QStringList());
}

// The user is given the device (as the udev rule does once the meter is plugged in again):
// the link opens it at its next try and the meter connects, without a second message.
void TestPortAccess::deniedThenGranted()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    QVERIFY(keepOut(sim.devicePath()));
    Child child(sim.devicePath(), true);
    const QJsonObject result = child.readResult();
    if (result.contains(QStringLiteral("skip")))
        QSKIP(qPrintable(result.value(QStringLiteral("skip")).toString()));
    QVERIFY2(!result.isEmpty(), "the child reports");
    QCOMPARE(messagePrompts(result.value(QStringLiteral("window")).toObject()).size(), 1);
    QCOMPARE(sim.receivedFrames(), QStringList());

    QVERIFY(letIn(sim.devicePath()));
    child.say("go");
    const QJsonObject granted = child.readResult().value(QStringLiteral("granted")).toObject();
    QVERIFY(child.finishedCleanly());
    QCOMPARE(granted.value(QStringLiteral("status1")).toString(), kConnected);
    QCOMPARE(granted.value(QStringLiteral("status2")).toString(), QStringLiteral("VK514"));
    QCOMPARE(granted.value(QStringLiteral("status3")).toString(), kPortText);
    QCOMPARE(granted.value(QStringLiteral("mode")).toInt(), int(lmConnected));
    QCOMPARE(messagePrompts(granted).size(), 1);
    QVERIFY(!sim.receivedFrames().isEmpty());
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0) {
        // Root's rights go before anything starts a thread or opens a file.
        const QString device = QString::fromLocal8Bit(argv[2]);
        const bool grant = argc >= 4 && qstrcmp(argv[3], "grant") == 0;
        const QString refused = becomeOtherUser();
        QApplication app(argc, argv);
        if (!refused.isEmpty()) {
            printLine({{QStringLiteral("skip"), refused}});
            return 0;
        }
        return openAsOtherUser(device, grant);
    }
    QApplication app(argc, argv);
    TestPortAccess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portaccess.moc"
