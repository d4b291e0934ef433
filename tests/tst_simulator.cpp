// The meter simulator answers like the meter, byte for byte, over its pseudo-terminal.

#include "tests/support/HexBytes.h"
#include "tests/support/MeterSimulator.h"

#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Many tests send this query after their request and wait for its reply, as a marker that
// everything before it was handled.
const QByteArray kModelQuery = hex("EC 80 F3");

// A raw client on the simulator's device, as the link opens it.
class RawPort
{
  public:
    // O_NOCTTY stops the device from becoming the test's controlling terminal, and cfmakeraw turns
    // off echo, line editing and byte translation so frame bytes pass unchanged; if tcgetattr
    // fails the settings are left alone, and isOpen reports only whether the open worked.
    explicit RawPort(const QString &path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY))
    {
        termios tio{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    // Closes only a descriptor that opened; copying is deleted so the same descriptor is never
    // closed twice.
    ~RawPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPort(const RawPort &) = delete;
    RawPort &operator=(const RawPort &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool send(const QByteArray &bytes)
    {
        // A short or failed write counts as failure; exitAfterHangsUp expects this once the
        // simulator has gone.
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Collects bytes until `count` arrived or nothing more came for `quietMs`.
    QByteArray receive(int count, int quietMs = 2000)
    {
        QByteArray got;
        // Each poll waits up to quietMs for more bytes; a timeout, error or end of file ends the
        // loop with what came so far, so callers compare a possibly short result instead of
        // blocking. Reads take up to 256 bytes, so the result can exceed `count` when extra bytes
        // arrive together.
        while (got.size() < count) {
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got;
    }

  private:
    // Negative when the open failed, which isOpen and the destructor check.
    int m_fd;
};

} // namespace

// Each test starts its own simulator with command-line style arguments and talks to it through a
// RawPort on the device it creates.
class TestSimulator : public QObject
{
    Q_OBJECT
  private slots:
    void replies_data();
    void replies();
    void keysGetNoReplyAndAreLogged();
    void faults_data();
    void faults();
    void commandsChangeReadings();
    void exitAfterHangsUp();
    void pacedAtLineSpeed();
};

void TestSimulator::replies_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("model VK511") << QStringList{"--model", "1"} << kModelQuery
                                 << hex("FC 10 01 F3");
    QTest::newRow("model VK512") << QStringList{"--model", "2"} << kModelQuery
                                 << hex("FC 10 02 F3");
    // The bytes before the frame start are dropped, so only the query is answered, with the
    // default model.
    QTest::newRow("noise before a request is ignored")
        << QStringList{} << hex("00 55 F3 EC 80 F3") << hex("FC 10 03 F3");
    QTest::newRow("measure VK511") << QStringList{"--model", "1", "--t1", "2620"} << hex("EC D0 F3")
                                   << hex("FC 13 00 0A 03 0C 00 02 0B 0C F3");
    QTest::newRow("measure VK512") << QStringList{"--model", "2", "--room", "-1"} << hex("EC D0 F3")
                                   << hex("FC 13 00 02 0D 00 00 02 0D 0A 0F 0F 0F 0F F3");
    QTest::newRow("measure VK514, open and negative")
        << QStringList{"--t2", "open", "--t3", "-100"} << hex("EC D0 F3")
        << hex("FC 13 00 02 0D 00 07 0F 0F 0F 0F 0F 09 0C 00 02 0E 0E 00 02 0B 0C F3");
    QTest::newRow("log count 786")
        << QStringList{"--log-count", "786"} << hex("EC D6 F3") << hex("FC 18 01 02 00 03 F3");
    QTest::newRow("log record 300")
        << QStringList{"--log-count", "301"} << hex("EC D7 00 01 02 0C F3")
        << hex("FC 19 E8 03 F2 03 FC 03 06 04 1A 01 02 08 04 05 B6 03 F3");
    // With a count of 300, record 300 lies past the last record, so no reply comes; the same
    // request with a count of 301 is answered, as the row above shows.
    QTest::newRow("log record past the count")
        << QStringList{"--log-count", "300"} << hex("EC D7 00 01 02 0C F3") << QByteArray();
    QTest::newRow("log record that fails")
        << QStringList{"--log-count", "301", "--fail-record", "300"} << hex("EC D7 00 01 02 0C F3")
        << QByteArray();
    QTest::newRow("display of T1 to T4")
        << QStringList{} << hex("EC 86 F3")
        << hex("FC 12 00 01 18 00 00 02 1C 0A 00 0F 00"
               " 0F 07 02 00 0F 07 03 00 0F 07 04 00 0F 07 05 00 F3");
    QTest::newRow("display of a negative and an open input")
        << QStringList{"--t1", "-5", "--t2", "open"} << hex("EC 86 F3")
        << hex("FC 12 00 01 18 00 00 02 1C 0A 08 0B 00"
               " 0F 0F 00 05 07 0F 0F 0F 0F 07 04 00 0F 07 05 00 F3");
    // The same byte string, with its spaces removed, is passed to --display and must come back
    // unchanged as the reply.
    const char *display = "FC 12 01 02 03 04 05 06 07 08 09 0A 0B"
                          " 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F F3";
    QTest::newRow("display given") << QStringList{"--display", QString(display).remove(' ')}
                                   << hex("EC 86 F3") << hex(display);
}

// Every request is followed by a model query, so a reply of the wrong length shows up as
// a mismatch in the bytes that follow it.
void TestSimulator::replies()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    MeterSimulator sim(args);
    QVERIFY(sim.start());
    RawPort port(sim.devicePath());
    QVERIFY(port.isOpen());
    QVERIFY(port.send(request + kModelQuery));
    // The model byte is taken from --model, or 3 when that is absent, and inserted at index 2;
    // e.g. --model 2 gives FC 10 02 F3.
    const int at = args.indexOf("--model");
    const QByteArray modelReply =
        hex("FC 10 F3").insert(2, char(at < 0 ? 3 : args[at + 1].toInt()));
    const QByteArray expected = reply + modelReply;
    // Comparing hex text makes a failure print both byte sequences in readable form.
    QCOMPARE(port.receive(int(expected.size())).toHex(' '), expected.toHex(' '));
}

void TestSimulator::keysGetNoReplyAndAreLogged()
{
    MeterSimulator sim;
    QVERIFY(sim.start());
    RawPort port(sim.devicePath());
    QStringList sent;
    QByteArray frames;
    // All of these codes are sent as frames that the simulator must log but not answer, so the
    // first four bytes back must be the model query's reply.
    QList<int> codes = {0x84};
    for (int code = 0xA1; code <= 0xAB; ++code)
        codes << code;
    for (int code = 0xB0; code <= 0xB7; ++code)
        codes << code;
    for (const int code : codes) {
        const QByteArray frame = QByteArray("\xEC") + char(code) + QByteArray("\xF3");
        frames += frame;
        // Logged frames are compared as upper-case hex text with spaces, the form receivedFrames
        // is expected to give.
        sent << QString::fromLatin1(frame.toHex(' ').toUpper());
    }
    QVERIFY(port.send(frames + kModelQuery));
    QCOMPARE(port.receive(4).toHex(' '), hex("FC 10 03 F3").toHex(' '));
    sent << "EC 80 F3";
    // QTRY_COMPARE retries while the event loop runs, so the log need not be complete when the
    // reply arrives.
    QTRY_COMPARE(sim.receivedFrames(), sent);
}

void TestSimulator::faults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QByteArray>("reply");

    // frames is how many request frames must be logged before the reply is read; --silent-after 1
    // answers only the first of two queries, --cut 5 sends only the first five bytes of the
    // measure reply, and with --garble the six bytes given come back in place of the model reply.
    QTest::newRow("silent") << QStringList{"--silent"} << kModelQuery << 1 << QByteArray();
    QTest::newRow("silent after one") << QStringList{"--silent-after", "1"}
                                      << kModelQuery + kModelQuery << 2 << hex("FC 10 03 F3");
    QTest::newRow("cut to 5") << QStringList{"--cut", "5"} << hex("EC D0 F3") << 1
                              << hex("FC 13 00 02 0D");
    QTest::newRow("garbled") << QStringList{"--garble"} << kModelQuery << 1
                             << hex("55 AA 00 7E 96 3C");
}

// Once every request is logged the simulator has answered or decided not to; the reply
// due comes whole, and a short quiet spell after it shows that nothing more follows.
void TestSimulator::faults()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, frames);
    QFETCH(QByteArray, reply);
    MeterSimulator sim(args);
    QVERIFY(sim.start());
    RawPort port(sim.devicePath());
    QVERIFY(port.send(request));
    // Waiting on the logged count first means an empty expected reply is checked after the
    // simulator has handled the request, not before.
    QTRY_COMPARE(sim.receivedFrames().size(), frames);
    QByteArray got = port.receive(int(reply.size()));
    // Adds any byte that arrives within 200 ms, so a reply longer than expected makes the
    // comparison fail.
    got += port.receive(1, 200);
    QCOMPARE(got.toHex(' '), reply.toHex(' '));
}

void TestSimulator::commandsChangeReadings()
{
    MeterSimulator sim({"--model", "1"});
    QVERIFY(sim.start());
    QVERIFY(sim.command("set t1 open"));
    QVERIFY(sim.command("set room -100"));
    // An unknown input such as t5 and a value such as hot are rejected, while the accepted
    // settings must show in the next measure reply.
    QVERIFY(!sim.command("set t5 1"));
    QVERIFY(!sim.command("set t1 hot"));
    RawPort port(sim.devicePath());
    QVERIFY(port.send(hex("EC D0 F3")));
    QCOMPARE(port.receive(11).toHex(' '), hex("FC 13 07 0F 0F 0F 0F 0F 09 0C F3").toHex(' '));
}

// The client keeps its port open and finds the line hung up, as when a meter is unplugged.
void TestSimulator::exitAfterHangsUp()
{
    MeterSimulator sim({"--exit-after", "1"});
    QVERIFY(sim.start());
    RawPort port(sim.devicePath());
    QVERIFY(port.send(kModelQuery));
    QCOMPARE(port.receive(4).toHex(' '), hex("FC 10 03 F3").toHex(' '));
    // The simulator must stop on its own after answering one request, while the port is still
    // open.
    QTRY_VERIFY(!sim.isRunning());
    QVERIFY(!port.send(kModelQuery));
}

// Paced, a record exchange takes as long as its 26 bytes take on a 9600 baud line: the
// reply starts once the request's seven bytes are in, and each byte follows the one before.
void TestSimulator::pacedAtLineSpeed()
{
    MeterSimulator sim({"--pace", "--log-count", "1"});
    QVERIFY(sim.start());
    RawPort port(sim.devicePath());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(port.send(hex("EC D7 00 00 00 00 F3")));
    const QByteArray first = port.receive(1);
    const qint64 firstNs = clock.nsecsElapsed();
    const QByteArray rest = port.receive(18);
    const qint64 allNs = clock.nsecsElapsed();
    // The reply to this record request is 19 bytes; it is read as one byte and then 18, so the
    // first byte's arrival time can be taken.
    QCOMPARE(first.size() + rest.size(), 19);
    // One byte on a 9600 baud line takes 10 bit times, 1041666 ns after integer division.
    constexpr qint64 kByteNs = 10LL * 1000000000LL / 9600;
    // The first reply byte cannot arrive before the seven request bytes and itself have crossed
    // the line, so at least 8 byte times.
    QVERIFY2(firstNs >= 8 * kByteNs, qPrintable(QString::number(firstNs)));
    // 7 request bytes plus 19 reply bytes make 26.
    QVERIFY2(allNs >= 26 * kByteNs, qPrintable(QString::number(allNs)));
}

// Runs with a QCoreApplication, since these tests show no window.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
