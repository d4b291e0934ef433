// The link to the meter, driven by its own timer against the meter simulator (or a raw
// peer on a pseudo-terminal where exact bytes matter).

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "platform/Delay.h"
#include "platform/MSComm.h"
#include "platform/TickCount.h"
#include "tests/support/HexBytes.h"
#include "tests/support/MeterSimulator.h"

#include <QSet>
#include <QSocketNotifier>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

constexpr int kPort = 3;

void mapPort(int port, const QString &path)
{
    qputenv("VK510_PORTS", QStringLiteral("%1=%2").arg(port).arg(path).toLocal8Bit());
}

// The main window's serial control, poll timer and link, wired as at start-up.
struct Rig {
    MSComm comm;
    QTimer timer;
    clsComm link;
    int ticks = 0;

    explicit Rig(int port = kPort)
    {
        link.Initialize(0, &comm, &timer);
        link.PortNum = port;
        QObject::connect(&link, &clsComm::Updated, &link, [this] { ++ticks; });
    }

    /// Lets the timer tick (every intervalMs) until done() holds after a tick, then stops
    /// it. False when that took longer than timeoutMs.
    bool tickUntil(const std::function<bool()> &done, int intervalMs = 20, int timeoutMs = 8000)
    {
        bool reached = false;
        const auto c = QObject::connect(&link, &clsComm::Updated, &link, [&] {
            if (!reached && done()) {
                reached = true;
                link.setTimerEnable(false);
            }
        });
        link.setTimerInterval(intervalMs);
        link.setTimerEnable(true);
        (void)QTest::qWaitFor([&] { return reached; }, timeoutMs);
        link.setTimerEnable(false);
        QObject::disconnect(c);
        return reached;
    }

    bool tick(int n = 1)
    {
        const int until = ticks + n;
        return tickUntil([&] { return ticks >= until; });
    }

    /// Byte 1 of the last reply.
    int replyCode() const
    {
        const QByteArray r = link.ReceivedBuffer();
        return r.size() > 1 ? quint8(r.at(1)) : -1;
    }

    /// Ticks until a live-reading reply came in (it waits for a new clock second).
    bool tickToMeasure()
    {
        link.AppMode = lmRealTime;
        return tickUntil([this] { return replyCode() == RspMeasure; });
    }

    /// Ticks in lmInit until a model reply connects the link (a busy machine may let one
    /// reply come too late).
    bool connectMeter()
    {
        link.AppMode = lmInit;
        return tickUntil([this] { return link.AppMode == lmConnected; });
    }
};

// A peer on a pseudo-terminal that answers each request with exactly the bytes a test
// gives, or walks away in the middle of a reply.
class PtyPeer
{
  public:
    using Answer = std::function<QByteArray(const QByteArray &request)>;

    PtyPeer(int port, Answer answer) : m_answer(std::move(answer))
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        // The peer keeps the terminal raw even while the link has it closed.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readRequests(); });
        mapPort(port, m_path);
    }
    ~PtyPeer()
    {
        vanish();
        m_notifier.reset();
    }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QList<QByteArray> requests() const { return m_requests; }

    /// The terminal's line settings (those of the side the link opens).
    termios line() const
    {
        termios tio{};
        ::tcgetattr(m_master, &tio);
        return tio;
    }
    void setLine(const termios &tio) { ::tcsetattr(m_master, TCSANOW, &tio); }

    /// The meter hangs: it takes nothing more off the line, which fills up.
    void hang()
    {
        m_notifier->setEnabled(false);
        ::fcntl(m_slave, F_SETFL, ::fcntl(m_slave, F_GETFL) | O_NONBLOCK);
        // The terminal moves bytes on behind the scenes: fill until it takes no more.
        const QByteArray chunk(1024, '\0');
        for (int quiet = 0; quiet < 5;) {
            if (::write(m_slave, chunk.constData(), size_t(chunk.size())) > 0) {
                quiet = 0;
            } else {
                ++quiet;
                QTest::qSleep(10);
            }
        }
    }

    /// Sends part of a reply and closes the terminal: the device is gone.
    void sendAndVanish(const QByteArray &bytes)
    {
        send(bytes);
        vanish();
    }

    void vanish()
    {
        // May run inside the notifier's own signal: switch it off, delete it later.
        if (m_notifier)
            m_notifier->setEnabled(false);
        for (int *fd : {&m_master, &m_slave}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

  private:
    void send(const QByteArray &bytes)
    {
        if (m_master >= 0 && !bytes.isEmpty())
            QVERIFY(::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }

    void readRequests()
    {
        char buf[256];
        ssize_t n;
        while (m_master >= 0 && (n = ::read(m_master, buf, sizeof buf)) > 0) {
            m_pending.append(buf, int(n));
            int end;
            while ((end = m_pending.indexOf(char(FrameEnd))) >= 0) {
                const QByteArray request = m_pending.left(end + 1);
                m_pending.remove(0, end + 1);
                m_requests << request;
                send(m_answer(request));
            }
        }
    }

    Answer m_answer;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_pending;
    QList<QByteArray> m_requests;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A live-reading reply of `length` bytes for a VK514: T1 262.0, T2 -10.0, T3 OPEN, T4 0.5,
// fifth 70.0, cut short or padded to length, always closed by the end byte.
QByteArray measureReply(int length)
{
    QByteArray r = hex("FC 13 00 0A 03 0C 0F 0F 09 0C 07 0F 0F 0F 00 00 00 05 00 02 0B 0C");
    while (r.size() < length - 1)
        r.append('\0');
    r.truncate(length - 1);
    return r + char(FrameEnd);
}

} // namespace

class TestLink : public QObject
{
    Q_OBJECT
  private slots:
    void init() { qunsetenv("VK510_PORTS"); }

  private:
    // A device path of its own for each run, so parallel runs do not share device locks:
    // "missing" names nothing, "file" a plain file.
    QString badPath(const QString &kind)
    {
        if (kind == QLatin1String("missing"))
            return m_dir.filePath(QStringLiteral("ttyMissing"));
        if (kind != QLatin1String("file"))
            return kind;
        const QString path = m_dir.filePath(QStringLiteral("ttyFile"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir m_dir;

  private slots:

    void initializeSetsUpLine();
    void timerSwitchedOnAgainKeepsItsPeriod();
    void modelQuery_data();
    void modelQuery();
    void liveReadings_data();
    void liveReadings();
    void liveOncePerClockSecond();
    void keyBeforeDisplay();
    void queryWithoutAnswer();
    void replyCutByWindow();
    void replies_data();
    void replies();
    void liveWithoutAnswerRunsErrorPath();
    void noPortDoesNothing();
    void serialErrors_data();
    void serialErrors();
    void badDevices_data();
    void badDevices();
    void busyPort();
    void deviceVanishesDuringReply();
    void meterStopsReading();
    void simulatorExits();
    void garbage();
    void ticksNeverOverlap();
    void disposeAndDisconnect();
};

void TestLink::initializeSetsUpLine()
{
    PtyPeer peer(kPort, [](const QByteArray &) { return hex("FC 10 03 F3"); });
    QVERIFY(peer.isOpen());
    // The terminal starts out in a cooked 4800,E,7,2 mode with flow control.
    termios cooked = peer.line();
    cooked.c_iflag |= ICRNL | ISTRIP | IXON | IXOFF;
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_cflag = (cooked.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    ::cfsetispeed(&cooked, B4800);
    ::cfsetospeed(&cooked, B4800);
    peer.setLine(cooked);

    Rig rig;
    QVERIFY(rig.connectMeter());
    const termios tio = peer.line();
    QCOMPARE(int(::cfgetospeed(&tio)), int(B9600));
    QCOMPARE(int(::cfgetispeed(&tio)), int(B9600));
    QCOMPARE(int(tio.c_cflag & CSIZE), int(CS8));
    QCOMPARE(int(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS)), 0);
    QCOMPARE(int(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF)), 0);
    QCOMPARE(int(tio.c_lflag & (ICANON | ECHO | ISIG)), 0);

    // Initialize starts the link afresh: no model, no pending key, the timer stopped.
    rig.link.AddKey(mkHold);
    rig.link.setTimerEnable(true);
    rig.link.Initialize(kPort, &rig.comm, &rig.timer);
    QCOMPARE(rig.link.PortNum, kPort);
    QCOMPARE(rig.link.AppMode, int(lmInit));
    QCOMPARE(rig.link.Model(), 0);
    QCOMPARE(rig.link.Semaphore(), 0);
    QCOMPARE(rig.link.TimerInterval(), 500);
    QVERIFY(!rig.link.TimerEnable());
    rig.link.AppMode = lmVirtualMeter;
    const int before = int(peer.requests().size());
    QVERIFY(rig.tick());
    QCOMPARE(peer.requests().mid(before), QList<QByteArray>{hex("EC 86 F3")});
}

void TestLink::timerSwitchedOnAgainKeepsItsPeriod()
{
    Rig rig(0);
    rig.timer.setTimerType(Qt::PreciseTimer);
    rig.link.setTimerInterval(10000);
    rig.link.setTimerEnable(true);
    QTest::qWait(100);
    rig.link.setTimerEnable(true);
    QVERIFY(rig.link.TimerEnable());
    QVERIFY2(rig.timer.remainingTime() <= 9900, "the running period goes on, not restarted");
}

void TestLink::modelQuery_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("after");
    QTest::newRow("VK511 connects") << 1 << int(lmInit) << int(lmConnected);
    QTest::newRow("VK512 connects") << 2 << int(lmInit) << int(lmConnected);
    QTest::newRow("VK514 connects") << 3 << int(lmInit) << int(lmConnected);
    QTest::newRow("keep-alive") << 3 << int(lmConnected) << int(lmConnected);
    QTest::newRow("recording found again") << 2 << int(lmRealTimeLost) << int(lmRealTime);
    QTest::newRow("virtual meter found again")
        << 1 << int(lmVirtualMeterLost) << int(lmVirtualMeter);
}

void TestLink::modelQuery()
{
    QFETCH(int, model);
    QFETCH(int, mode);
    QFETCH(int, after);
    MeterSimulator sim({"--model", QString::number(model)});
    QVERIFY(sim.start(kPort));
    Rig rig;
    rig.link.AppMode = mode;
    QVERIFY(rig.tick());
    QCOMPARE(rig.link.Model(), model);
    QCOMPARE(rig.link.AppMode, after);
    QCOMPARE(rig.link.Semaphore(), 0);
    QVERIFY(rig.link.LastRxSuccess);
    QVERIFY(rig.link.LastTxSuccess);
    QVERIFY(rig.comm.PortOpen());
    QCOMPARE(rig.link.ReceivedBuffer(), hex("FC 10") + char(model) + char(FrameEnd));
    QVERIFY(TickDiff(GetTickCount(), quint32(rig.link.LastRxTime())) < 2000);
    QVERIFY(rig.link.LastReqTime().secsTo(QDateTime::currentDateTime()) < 2);
    QTRY_COMPARE(sim.receivedFrames(), QStringList{"EC 80 F3"});
}

void TestLink::liveReadings_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("readings"); // T1, T2, T3, T4, fifth
    // Inputs the model lacks keep what a VK514 reported before: 10.0, 20.0, 30.0, 40.0.
    QTest::newRow("VK511") << 1 << QStringList{"262.0", "20.0", "30.0", "40.0", "70.0"};
    QTest::newRow("VK512") << 2 << QStringList{"262.0", "-10.0", "30.0", "40.0", "70.0"};
    QTest::newRow("VK514") << 3 << QStringList{"262.0", "-10.0", "OPEN", "0.5", "70.0"};
}

void TestLink::liveReadings()
{
    QFETCH(int, model);
    QFETCH(QStringList, readings);
    MeterSimulator sim({"--model", "3", "--t1", "100", "--t2", "200", "--t3", "300", "--t4", "400",
                        "--room", "500"});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QCOMPARE(rig.link.T1(), QStringLiteral("0.0"));
    QVERIFY(rig.connectMeter());
    QVERIFY(rig.tickToMeasure());
    const auto shown = [&rig] {
        return QStringList{rig.link.T1(), rig.link.T2(), rig.link.T3(), rig.link.T4(),
                           rig.link.RoomTemp()};
    };
    QCOMPARE(shown(), (QStringList{"10.0", "20.0", "30.0", "40.0", "50.0"}));

    for (const char *line :
         {"set t1 2620", "set t2 -100", "set t3 open", "set t4 5", "set room 700"})
        QVERIFY(sim.command(QString::fromLatin1(line)));
    QVERIFY(sim.command(QStringLiteral("set model %1").arg(model)));
    QVERIFY(rig.connectMeter());
    QCOMPARE(rig.link.Model(), model);
    QVERIFY(rig.tickToMeasure());
    QCOMPARE(rig.link.Semaphore(), 0);
    QCOMPARE(rig.link.ReceivedBuffer().size(), MeasureReplyLength(model));
    QCOMPARE(shown(), readings);
}

void TestLink::liveOncePerClockSecond()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    // Ticks far faster than once a second, for a little over two seconds.
    // The model query's time, then one entry for each live request.
    QList<QDateTime> requests = {rig.link.LastReqTime()};
    QSet<qint64> requestSeconds = {requests.first().toSecsSinceEpoch()};
    const auto c = connect(&rig.link, &clsComm::Updated, this, [&] {
        const QDateTime t = rig.link.LastReqTime();
        if (requests.last() != t) {
            requests << t;
            requestSeconds.insert(t.toSecsSinceEpoch());
        }
    });
    QElapsedTimer clock;
    clock.start();
    rig.link.AppMode = lmRealTime;
    QVERIFY(rig.tickUntil([&] { return clock.elapsed() >= 2300; }, 30));
    disconnect(c);
    const int measures = int(sim.receivedFrames().count(QStringLiteral("EC D0 F3")));
    QVERIFY2(measures >= 2, "a live request goes out after each change of the clock second");
    QCOMPARE(requests.size() - 1, measures);
    QVERIFY2(requestSeconds.size() == requests.size(),
             "at most one live request in one clock second");
    QCOMPARE(rig.link.Semaphore(), 0);
}

void TestLink::keyBeforeDisplay()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    QStringList frames = sim.receivedFrames();

    // A key queued while recording waits for the virtual meter.
    rig.link.AddKey(mkLog);
    QVERIFY(rig.tickToMeasure());
    frames << "EC D0 F3";
    QTRY_COMPARE(sim.receivedFrames(), frames);

    // Of two keys queued before a display step only the second goes out, before the
    // display request.
    rig.link.AddKey(mkHold);
    rig.link.AddKey(mkF1);
    rig.link.AppMode = lmVirtualMeter;
    QVERIFY(rig.tick());
    frames += QStringList{"EC B1 F3", "EC 86 F3"};
    QTRY_COMPARE(sim.receivedFrames(), frames);
    QCOMPARE(rig.link.ReceivedBuffer().size(), DisplayReplyLength);
    QCOMPARE(rig.replyCode(), int(RspDisplay));
    QCOMPARE(rig.link.Semaphore(), 0);

    // The key was sent once: the next display step sends no key.
    QVERIFY(rig.tick());
    frames << "EC 86 F3";
    QTRY_COMPARE(sim.receivedFrames(), frames);
}

void TestLink::queryWithoutAnswer()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    const QString device = sim.devicePath();
    Rig rig;
    QVERIFY(rig.connectMeter());
    QCOMPARE(rig.link.Model(), 3);

    QVERIFY(sim.command(QStringLiteral("set silent 1")));
    QVERIFY(rig.tick());
    QCOMPARE(rig.link.Semaphore(), 1);
    QVERIFY(!rig.link.LastRxSuccess);
    QCOMPARE(rig.link.ReceivedBuffer(), QByteArray(1, '\0'));
    QCOMPARE(rig.link.Model(), 3);
    QCOMPARE(rig.link.AppMode, int(lmConnected));
    QVERIFY(rig.comm.PortOpen());
    QVERIFY(rig.link.LastTxSuccess);

    // The next tick closes and reopens the port: with the port number pointing nowhere
    // the reopen fails.
    mapPort(kPort, QStringLiteral("/nonexistent/tty"));
    QVERIFY(rig.tick());
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.link.LastTxSuccess);
    QCOMPARE(rig.link.Model(), 3);

    mapPort(kPort, device);
    QVERIFY(sim.command(QStringLiteral("set silent 0")));
    QVERIFY(rig.tick());
    QCOMPARE(rig.link.Semaphore(), 0);
    QVERIFY(rig.link.LastRxSuccess);
    QVERIFY(rig.link.LastTxSuccess);

    // With every request answered the port stays open: no reopen, so the broken map
    // does not matter.
    mapPort(kPort, QStringLiteral("/nonexistent/tty"));
    QVERIFY(rig.tick());
    QVERIFY(rig.comm.PortOpen());
    QCOMPARE(rig.link.Semaphore(), 0);

    // A lost run resumes after the next model query, answered or not, while the model is
    // known.
    QVERIFY(sim.command(QStringLiteral("set silent 1")));
    rig.link.AppMode = lmRealTimeLost;
    QVERIFY(rig.tick());
    QCOMPARE(rig.link.Semaphore(), 1);
    QCOMPARE(rig.link.AppMode, int(lmRealTime));
}

void TestLink::replyCutByWindow()
{
    MeterSimulator sim({"--model", "3", "--cut", "18", "--t1", "2620"});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    QVERIFY(rig.tickToMeasure());
    const QByteArray reply = rig.link.ReceivedBuffer();
    QCOMPARE(reply.size(), 19);
    QCOMPARE(reply.left(6), hex("FC 13 00 0A 03 0C"));
    QCOMPARE(reply.at(18), '\0');
    QVERIFY(rig.link.LastRxSuccess);
    QCOMPARE(rig.link.Semaphore(), 1);
    QCOMPARE(rig.link.T1(), QStringLiteral("0.0"));
    QVERIFY(rig.comm.PortOpen());
}

void TestLink::replies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("rxSuccess");
    QTest::addColumn<bool>("failed");

    const int model = lmInit, live = lmRealTime, display = lmVirtualMeter;
    QTest::newRow("model reply") << model << hex("FC 10 02 F3") << hex("FC 10 02 F3") << true
                                 << true << false;
    QTest::newRow("model reply, code not looked at")
        << model << hex("FC 55 02 F3") << hex("FC 55 02 F3") << true << true << false;
    QTest::newRow("end byte alone") << model << hex("F3") << hex("F3") << false << false << false;
    QTest::newRow("model reply without the model byte")
        << model << hex("FC F3") << hex("FC F3") << true << true << true;
    QTest::newRow("no end byte") << model << hex("FC 10 02") << hex("FC 10 02 00") << false << true
                                 << false;
    for (int length : {19, 22, 23}) {
        const QByteArray r = measureReply(length);
        QTest::addRow("VK514 live reply of %d bytes", length)
            << live << r << r << (length >= 23) << true << false;
    }
    QTest::newRow("live reply of another kind")
        << live << hex("FC 12") + measureReply(23).mid(2) << hex("FC 12") + measureReply(23).mid(2)
        << false << true << false;
    // A digit byte above 0x0F comes only from a corrupt frame: no reading is taken from it.
    for (const int at : {3, 21}) {
        QByteArray corrupt = measureReply(23);
        corrupt[at] = char(corrupt.at(at) + 0x10);
        QTest::addRow("live reply with a digit above 0x0F at byte %d", at)
            << live << corrupt << corrupt << false << true << false;
    }
    const QByteArray full(129, '\x01');
    QTest::newRow("129 bytes without end") << live << full << full + '\0' << false << true << false;
    QTest::newRow("longer than the receive buffer")
        << live << QByteArray(130, '\x01') << QByteArray(129, '\x01') << false << true << true;
    QByteArray lcd = hex("FC 12") + QByteArray(27, '\x0F') + char(FrameEnd);
    QTest::newRow("display reply") << display << lcd << lcd << true << true << false;
    QTest::newRow("display, end byte alone")
        << display << hex("F3") << hex("F3") << false << false << true;
}

void TestLink::replies()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, buffer);
    QFETCH(bool, accepted);
    QFETCH(bool, rxSuccess);
    QFETCH(bool, failed);
    const QByteArray request = mode == lmInit       ? hex("EC 80 F3")
                               : mode == lmRealTime ? hex("EC D0 F3")
                                                    : hex("EC 86 F3");
    PtyPeer peer(kPort,
                 [&](const QByteArray &r) { return r == request ? reply : hex("FC 10 03 F3"); });
    QVERIFY(peer.isOpen());
    Rig rig;
    if (mode != lmInit) {
        QVERIFY(rig.connectMeter());
        rig.link.AppMode = mode;
    }
    const int before = int(peer.requests().count(request));
    QVERIFY(rig.tickUntil([&] { return peer.requests().count(request) > before; }));
    if (!failed)
        QCOMPARE(rig.link.ReceivedBuffer().toHex(' '), buffer.toHex(' '));
    QCOMPARE(rig.link.LastRxSuccess, rxSuccess);
    QCOMPARE(rig.link.Semaphore(), accepted ? 0 : 1);
    QCOMPARE(rig.comm.PortOpen(), !failed);
    QCOMPARE(rig.link.LastTxSuccess, !failed);
    if (mode == lmInit)
        QCOMPARE(rig.link.Model(), accepted && reply.size() > 2 ? 2 : 0);
    if (mode == lmRealTime) {
        QCOMPARE(rig.link.T1(), accepted ? QStringLiteral("262.0") : QStringLiteral("0.0"));
        QCOMPARE(rig.link.T4(), accepted ? QStringLiteral("0.5") : QStringLiteral("0.0"));
        QCOMPARE(rig.link.RoomTemp(), accepted ? QStringLiteral("70.0") : QStringLiteral("0.0"));
    }
}

void TestLink::liveWithoutAnswerRunsErrorPath()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    QVERIFY(sim.command(QStringLiteral("set silent 1")));
    QSignalSpy updated(&rig.link, &clsComm::Updated);
    const int ticksBefore = rig.ticks;
    rig.link.AppMode = lmRealTime;
    QVERIFY(rig.tickUntil([&] { return !rig.comm.PortOpen(); }));
    QTRY_COMPARE(sim.receivedFrames().last(), QStringLiteral("EC D0 F3"));
    QVERIFY(!rig.link.LastTxSuccess);
    QVERIFY(!rig.link.LastRxSuccess);
    QCOMPARE(rig.link.ReceivedBuffer(), QByteArray(1, '\0'));
    QCOMPARE(updated.size(), rig.ticks - ticksBefore);

    // The meter answers again: the next ticks reopen the port and read it.
    QVERIFY(sim.command(QStringLiteral("set silent 0")));
    QVERIFY(rig.tickToMeasure());
    QVERIFY(rig.comm.PortOpen());
    QVERIFY(rig.link.LastTxSuccess);
    QCOMPARE(rig.link.Semaphore(), 0);
}

void TestLink::noPortDoesNothing()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    Rig rig(0);
    QSignalSpy updated(&rig.link, &clsComm::Updated);
    QVERIFY(rig.tick(3));
    QCOMPARE(updated.size(), 3);
    QVERIFY(!rig.comm.PortOpen());
    QCOMPARE(rig.link.Semaphore(), 0);
    QVERIFY(rig.link.ReceivedBuffer().isEmpty());
    Delay(100);
    QVERIFY(sim.receivedFrames().isEmpty());
}

void TestLink::serialErrors_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number");
    QTest::newRow("port number with no device") << 200 << QString() << int(MSComm::comPortInvalid);
    QTest::newRow("missing device") << 7 << "missing" << int(MSComm::comPortInvalid);
    QTest::newRow("not a serial line") << 7 << "file" << int(MSComm::comSetCommStateFailed);
}

void TestLink::serialErrors()
{
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(int, number);
    if (!path.isEmpty())
        mapPort(port, badPath(path));
    MSComm comm;
    comm.setCommPort(port);
    try {
        comm.setPortOpen(true);
        QFAIL("opening the port fails");
    } catch (const MSCommError &e) {
        QCOMPARE(e.number(), number);
    }
    QVERIFY(!comm.PortOpen());
    QVERIFY_THROWS_EXCEPTION(MSCommError, comm.Output(hex("EC 80 F3")));
    QVERIFY_THROWS_EXCEPTION(MSCommError, comm.InBufferCount());
    QVERIFY_THROWS_EXCEPTION(MSCommError, comm.setCommPort(0));
    QVERIFY_THROWS_EXCEPTION(MSCommError, comm.setSettings(QStringLiteral("9600,X,8,1")));
}

void TestLink::badDevices_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing device") << "missing";
    QTest::newRow("not a serial line") << "file";
    QTest::newRow("null device") << "/dev/null";
}

void TestLink::badDevices()
{
    QFETCH(QString, path);
    mapPort(kPort, badPath(path));
    Rig rig;
    QSignalSpy updated(&rig.link, &clsComm::Updated);
    QVERIFY(rig.tick(3));
    QCOMPARE(updated.size(), 3);
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.link.LastTxSuccess);
    QCOMPARE(rig.link.Model(), 0);
    QCOMPARE(rig.link.AppMode, int(lmInit));
}

void TestLink::busyPort()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    MSComm other;
    other.setCommPort(kPort);
    other.setPortOpen(true);
    MSComm second;
    second.setCommPort(kPort);
    try {
        second.setPortOpen(true);
        QFAIL("a port in use does not open twice");
    } catch (const MSCommError &e) {
        QCOMPARE(e.number(), int(MSComm::comPortAlreadyOpen));
    }

    Rig rig;
    QVERIFY(rig.tick(2));
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.link.LastTxSuccess);
    QCOMPARE(rig.link.Model(), 0);

    other.setPortOpen(false);
    QVERIFY(rig.tick());
    QCOMPARE(rig.link.Model(), 3);
    QCOMPARE(rig.link.AppMode, int(lmConnected));
}

void TestLink::deviceVanishesDuringReply()
{
    PtyPeer *peerPtr = nullptr;
    PtyPeer peer(kPort, [&](const QByteArray &r) {
        if (r == hex("EC D0 F3"))
            peerPtr->sendAndVanish(measureReply(23).left(9));
        return r == hex("EC 80 F3") ? hex("FC 10 03 F3") : QByteArray();
    });
    peerPtr = &peer;
    Rig rig;
    QVERIFY(rig.connectMeter());
    rig.link.AppMode = lmRealTime;
    QVERIFY(rig.tickUntil([&] { return !peer.isOpen(); }));
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.link.LastTxSuccess);
    QCOMPARE(rig.link.T1(), QStringLiteral("0.0"));
    // Later ticks find no device and end at once.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.tick(3));
    QVERIFY(clock.elapsed() < 2000);
}

void TestLink::meterStopsReading()
{
    PtyPeer peer(kPort, [](const QByteArray &) { return hex("FC 10 03 F3"); });
    Rig rig;
    QVERIFY(rig.connectMeter());
    peer.hang();
    // A request that cannot be written fails the tick without holding the window up.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.tick());
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY(!rig.comm.PortOpen());
    QVERIFY(!rig.link.LastTxSuccess);
    // Reopened, the line is empty again: the request goes out and waits for its answer.
    QVERIFY(rig.tick());
    QVERIFY(rig.link.LastTxSuccess);
    QCOMPARE(rig.link.Semaphore(), 1);
}

void TestLink::simulatorExits()
{
    MeterSimulator sim({"--exit-after", "2", "--pace"});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    // The meter answers the live request and is gone.
    rig.link.AppMode = lmRealTime;
    QVERIFY(rig.tickUntil([&] { return !rig.comm.PortOpen() && !rig.link.LastTxSuccess; }));
    QTRY_VERIFY(!sim.isRunning());
    QCOMPARE(rig.link.Model(), 3);
    // Later ticks find no device and end at once (a parallel run may reuse the terminal's
    // name, so whether the port opens again is not looked at).
    QElapsedTimer clock;
    clock.start();
    QVERIFY(rig.tick(3));
    QVERIFY(clock.elapsed() < 2000);
}

void TestLink::garbage()
{
    MeterSimulator sim({"--garble"});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.tick(3));
    QCOMPARE(rig.link.Model(), 0);
    QCOMPARE(rig.link.AppMode, int(lmInit));
    QCOMPARE(rig.link.Semaphore(), 3);
    QVERIFY(rig.link.LastRxSuccess);
    QVERIFY(rig.link.LastTxSuccess);
    QVERIFY(rig.comm.PortOpen());
    QCOMPARE(rig.link.ReceivedBuffer().back(), '\0');
    // Garbage while connected leaves the model and the mode alone.
    QVERIFY(sim.command(QStringLiteral("set garble 0")));
    QVERIFY(rig.connectMeter());
    QVERIFY(sim.command(QStringLiteral("set garble 1")));
    rig.link.AppMode = lmRealTime;
    const int before = int(sim.receivedFrames().size());
    QVERIFY(rig.tickUntil([&] { return rig.link.Semaphore() > 0; }));
    QCOMPARE(rig.link.Model(), 3);
    QCOMPARE(rig.link.AppMode, int(lmRealTime));
    QTRY_VERIFY(sim.receivedFrames().size() > before);
}

void TestLink::ticksNeverOverlap()
{
    MeterSimulator sim({"--silent"});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QElapsedTimer clock;
    clock.start();
    // The timer fires every 10 ms while each unanswered query waits out 240 ms.
    QVERIFY(rig.tickUntil([&] { return clock.elapsed() >= 1000; }, 10));
    QTRY_COMPARE(int(sim.receivedFrames().size()), rig.ticks);
    QVERIFY2(rig.ticks <= 1000 / 240 + 1, qPrintable(QStringLiteral("%1 ticks").arg(rig.ticks)));
}

void TestLink::disposeAndDisconnect()
{
    MeterSimulator sim;
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    rig.link.setTimerInterval(450);
    rig.link.setTimerEnable(true);
    QCOMPARE(rig.link.TimerInterval(), 450);
    rig.link.Dispose();
    QVERIFY(!rig.link.TimerEnable());
    QVERIFY(!rig.comm.PortOpen());
    QCOMPARE(rig.link.Model(), 3);

    QVERIFY(rig.connectMeter());
    rig.link.Disconnected();
    QCOMPARE(rig.link.Model(), 0);
    QCOMPARE(rig.link.PortNum, 0);
    QCOMPARE(rig.link.AppMode, int(lmInit));
    QVERIFY(!rig.comm.PortOpen());
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
