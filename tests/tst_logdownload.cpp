// Reading the meter's stored log: how a reply is collected from bytes as they trickle in,
// and the link's download of the count and every record against the meter simulator.

#include "link/MeterProtocol.h"
#include "link/ReplyCollector.h"
#include "link/clsComm.h"
#include "platform/MSComm.h"
#include "tests/support/HexBytes.h"
#include "tests/support/MeterSimulator.h"

#include <QDateTime>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace
{

constexpr int kPort = 3;

// Bytes that come in pieces: a piece is there once the collector has looked at the input
// `afterLooks` times, so a piece can arrive between any two looks. The reply window closes
// after `pausesAllowed` pauses (120 pauses of 2 ms: the 240 ms window).
class ScheduledBytes : public ReplySource
{
  public:
    struct Piece {
        int afterLooks;
        QByteArray bytes;
    };
    explicit ScheduledBytes(QList<Piece> pieces, int pausesAllowed = 120)
        : m_pieces(std::move(pieces)), m_pausesAllowed(pausesAllowed)
    {
    }
    int waiting() override
    {
        ++m_looks;
        while (!m_pieces.isEmpty() && m_pieces.first().afterLooks <= m_looks)
            m_line += m_pieces.takeFirst().bytes;
        return int(m_line.size());
    }
    quint8 readByte() override
    {
        const auto b = quint8(m_line.at(0));
        m_line.remove(0, 1);
        return b;
    }
    bool timeLeft() override { return m_pauses < m_pausesAllowed; }
    void pause(int) override { ++m_pauses; }

  private:
    QList<Piece> m_pieces;
    QByteArray m_line;
    int m_looks = 0;
    int m_pauses = 0;
    int m_pausesAllowed;
};

// The simulator's stored record i: readings 700+i, 710+i, 720+i, 730+i and fifth 650+i,
// taken 2026-01-02 03:04:05 plus i minutes. Readings of 755 (0x02F3) put an end-byte value
// inside records 25, 35, 45, 55 and 105.
QByteArray simulatorRecord(int i)
{
    QByteArray r = hex("FC 19");
    const auto word = [&r](int v) {
        r.append(char(v & 0xFF));
        r.append(char((v >> 8) & 0xFF));
    };
    for (int k = 0; k < 4; ++k)
        word(700 + 10 * k + i);
    const QDateTime at = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).addSecs(qint64(i) * 60);
    for (const int v : {at.date().year() - 2000, at.date().month(), at.date().day(),
                        at.time().hour(), at.time().minute(), at.time().second()})
        r.append(char(v));
    word(650 + i);
    r.append(char(FrameEnd));
    return r;
}

struct Event {
    int idx;
    QByteArray record;
    bool stoped;
};

// The main window's serial control and poll timer with the link, at the real poll period.
struct Rig {
    MSComm comm;
    QTimer timer;
    clsComm link;
    QList<Event> events;

    Rig()
    {
        link.Initialize(0, &comm, &timer);
        link.PortNum = kPort;
        link.setTimerInterval(450);
        QObject::connect(&link, &clsComm::LogInfoUpdated, &link,
                         [this](int idx, const QByteArray &r, bool stoped) {
                             events.append({idx, r, stoped});
                         });
    }
    bool connectMeter()
    {
        link.setTimerEnable(true);
        return QTest::qWaitFor([this] { return link.AppMode == lmConnected; }, 5000);
    }
    /// Starts the download at the next tick and waits for its end event.
    bool download(int timeoutMs = 20000)
    {
        link.AppMode = lmLogDownload;
        return QTest::qWaitFor([this] { return !events.isEmpty() && events.last().stoped; },
                               timeoutMs);
    }
};

int recordRequests(const MeterSimulator &sim)
{
    int n = 0;
    for (const QString &f : sim.receivedFrames())
        n += f.startsWith(QLatin1String("EC D7")) ? 1 : 0;
    return n;
}

} // namespace

class TestLogDownload : public QObject
{
    Q_OBJECT
  private slots:
    void init() { qunsetenv("VK510_PORTS"); }

    void collect_data();
    void collect();
    void collectBeyondTheBuffer();
    void pacedRecordsHoldingEndBytes();
    void downloads_data();
    void downloads();
};

void TestLogDownload::collect_data()
{
    QTest::addColumn<int>("minLength");
    QTest::addColumn<QList<ScheduledBytes::Piece>>("pieces");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");

    using Pieces = QList<ScheduledBytes::Piece>;
    const QByteArray rec = simulatorRecord(25); // T4 755: bytes 8-9 are F3 02
    QCOMPARE(quint8(rec.at(8)), FrameEnd);
    Pieces byteByByte;
    for (int i = 0; i < rec.size(); ++i)
        byteByByte.append({3 * i, rec.mid(i, 1)});

    QTest::newRow("model reply whole")
        << 0 << Pieces{{0, hex("FC 10 02 F3")}} << hex("FC 10 02 F3") << 3;
    QTest::newRow("end byte alone") << 0 << Pieces{{0, hex("F3")}} << hex("F3") << 0;
    QTest::newRow("nothing at all") << 0 << Pieces{} << hex("00") << 0;
    QTest::newRow("no end byte: cut by the window")
        << 0 << Pieces{{0, hex("FC 10 02")}} << hex("FC 10 02 00") << 3;
    QTest::newRow("end byte of a reply that trickles in")
        << 0 << Pieces{{0, hex("FC 10")}, {4, hex("02")}, {8, hex("F3")}} << hex("FC 10 02 F3")
        << 3;
    // A byte that arrives after the end byte was taken but before the reply is closed
    // comes after it: nothing is stored over another byte.
    QTest::newRow("byte right behind an end byte is kept after it")
        << 0 << Pieces{{0, hex("FC 10 F3")}, {5, hex("55 F3")}} << hex("FC 10 F3 55 F3") << 4;
    QTest::newRow("record in one piece") << 19 << Pieces{{0, rec}} << rec << 18;
    QTest::newRow("record cut right after its inner end byte")
        << 19 << Pieces{{0, rec.left(9)}, {30, rec.mid(9)}} << rec << 18;
    QTest::newRow("record byte by byte, as at 9600 baud") << 19 << byteByByte << rec << 18;
    QTest::newRow("record of 18 bytes cut by the window")
        << 19 << Pieces{{0, rec.left(9)}, {30, rec.mid(9, 9)}} << rec.left(18) + '\0' << 18;
    QTest::newRow("record ending in its inner end byte, the meter silent after it")
        << 19 << Pieces{{0, rec.left(9)}} << rec.left(9) + '\0' << 9;
}

void TestLogDownload::collect()
{
    QFETCH(int, minLength);
    QFETCH(QList<ScheduledBytes::Piece>, pieces);
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    ScheduledBytes source(pieces);
    ReplyCollector collector(minLength);
    QCOMPARE(collector.collect(source).toHex(' '), reply.toHex(' '));
    QCOMPARE(collector.count(), count);
}

void TestLogDownload::collectBeyondTheBuffer()
{
    // 128 bytes and the end byte fill the receive buffer exactly; one more is an error.
    const QByteArray full = QByteArray(128, '\x01') + char(FrameEnd);
    ScheduledBytes fits({{0, full}});
    ReplyCollector collector;
    QCOMPARE(collector.collect(fits), full);
    ScheduledBytes over({{0, QByteArray(129, '\x01') + char(FrameEnd)}});
    QVERIFY_THROWS_EXCEPTION(std::length_error, collector.collect(over));
}

// At the real line speed a record's bytes come one by one, so a reading that holds the
// end byte's value is often the last byte in when the link looks: the record is still
// taken whole, at the first request.
void TestLogDownload::pacedRecordsHoldingEndBytes()
{
    constexpr int kRecords = 60;
    MeterSimulator sim({"--pace", "--log-count", QString::number(kRecords)});
    QVERIFY(sim.start(kPort));
    Rig rig;
    QVERIFY(rig.connectMeter());
    QVERIFY(rig.download());
    QCOMPARE(rig.events.size(), kRecords + 1);
    for (int i = 0; i < kRecords; ++i) {
        QCOMPARE(rig.events[i].idx, i);
        QCOMPARE(rig.events[i].record.toHex(' '), simulatorRecord(i).toHex(' '));
    }
    QCOMPARE(recordRequests(sim), kRecords);
    QCOMPARE(rig.link.LogCount(), kRecords);
}

void TestLogDownload::downloads_data()
{
    QTest::addColumn<QStringList>("args");
    // "index:record length" for a record, "index:end" for the end of the download.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("logCount");
    QTest::addColumn<int>("requests");

    QTest::newRow("three records") << QStringList{"--log-count", "3"}
                                   << QStringList{"0:19", "1:19", "2:19", "3:end"} << 3 << 3;
    QTest::newRow("empty log") << QStringList{"--log-count", "0"} << QStringList{"0:end"} << 0 << 0;
    QTest::newRow("largest count taken") << QStringList{"--log-count", "9999", "--exit-after", "2"}
                                         << QStringList{"0:19", "1:end"} << 9999 << 1;
    QTest::newRow("count of 10000 refused")
        << QStringList{"--log-count", "10000"} << QStringList{"0:end"} << 0 << 0;
    // A count that did not come from the meter now is not used.
    QTest::newRow("count not answered")
        << QStringList{"--silent"} << QStringList{"0:end"} << 0 << 0;
    QTest::newRow("count garbled") << QStringList{"--garble"} << QStringList{"0:end"} << 0 << 0;
    // Six tries for the second record, then it is handed on as it came; the link goes on
    // while nobody ends the download.
    QTest::newRow("second record unanswered")
        << QStringList{"--log-count", "2", "--silent-after", "2"}
        << QStringList{"0:19", "1:1", "2:end"} << 2 << 7;
    QTest::newRow("meter gone after the first record")
        << QStringList{"--log-count", "5", "--exit-after", "2"} << QStringList{"0:19", "1:end"} << 5
        << 1;
}

void TestLogDownload::downloads()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, events);
    QFETCH(int, logCount);
    QFETCH(int, requests);
    MeterSimulator sim(args);
    QVERIFY(sim.start(kPort));
    // The first tick is the download's, so the meter's answers count from the log count on.
    Rig rig;
    rig.link.setTimerEnable(true);
    QVERIFY(rig.download());
    QStringList got;
    for (const Event &e : rig.events)
        got << QStringLiteral("%1:%2").arg(e.idx).arg(e.stoped ? QStringLiteral("end")
                                                               : QString::number(e.record.size()));
    QCOMPARE(got, events);
    for (const Event &e : rig.events) {
        if (!e.stoped && e.record.size() == LogRecordReplyLength)
            QCOMPARE(e.record.toHex(' '), simulatorRecord(e.idx).toHex(' '));
    }
    QCOMPARE(rig.link.LogCount(), logCount);
    QTRY_COMPARE(recordRequests(sim), requests);
    // The poll timer runs again as it did before the download.
    QVERIFY(rig.link.TimerEnable());
    QCOMPARE(rig.link.TimerInterval(), 450);
}

QTEST_GUILESS_MAIN(TestLogDownload)
#include "tst_logdownload.moc"
