// Recording and log download runs through the main window's Run commands, against the meter
// simulator over a real pseudo-terminal: the rows the data store takes, the messages,
// captions, labels and command states, and the events the views are told.

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/TimePicker.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/MSComm.h"
#include "platform/ShowMsg.h"
#include "tests/support/ChartPoints.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterRecording.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/RecordingView.h"
#include "tests/support/SimulatorLog.h"
#include "tests/support/SwappableMeter.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/TableChart.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

#include <qcustomplot.h>

namespace
{

constexpr int kPort = 5;
constexpr int kLinkMs = LinkWaitMs;
const QString kBase = QStringLiteral("VK510 Logging Software for USB");
const QString kDegF = QStringLiteral("\u02DAF");

// What the views are told, in order.
struct ViewEvents {
    QStringList seen;
    void watch(frmMdiMain &w)
    {
        QObject::connect(&w, &frmMdiMain::TestStart, &w, [this] { seen << "TestStart"; });
        QObject::connect(&w, &frmMdiMain::TestStop, &w, [this] { seen << "TestStop"; });
        QObject::connect(&w, &frmMdiMain::DataArrive, &w,
                         [this](qint32 n) { seen << QStringLiteral("DataArrive %1").arg(n); });
        QObject::connect(&w, &frmMdiMain::LogDataArrive, &w,
                         [this](qint32 n) { seen << QStringLiteral("LogDataArrive %1").arg(n); });
    }
};

QString infoLabel(frmMdiMain &w, const char *name)
{
    const auto *bar = w.findChild<QToolBar *>(QStringLiteral("tlbInfo"));
    const auto *label = bar ? bar->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

bool enabled(frmMdiMain &w, const char *item)
{
    const auto *action = w.findChild<QAction *>(QLatin1String(item));
    return action && action->isEnabled();
}

QStringList rowCells(const frmMdiMain &w, int row)
{
    QStringList cells;
    for (int col = 1; col < w.grdFile.Cols(); ++col)
        cells << w.grdFile.TextMatrix(row, col);
    return cells;
}

// The date and time of a row, from its cells as rowCells() gives them.
QDateTime rowTime(const QStringList &cells)
{
    return QDateTime::fromString(cells[1] + QLatin1Char(' ') + cells[2],
                                 QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

int recordRequests(const MeterSimulator &sim)
{
    int n = 0;
    for (const QString &f : sim.receivedFrames())
        n += f.startsWith(QLatin1String("EC D7")) ? 1 : 0;
    return n;
}

// Start, Stop and interval entry of a table window: "on off on".
QString buttonState(const frmTableData &t)
{
    const auto on = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    return QStringList{on(t.tlbMenuButton(1)->isEnabled()), on(t.tlbMenuButton(2)->isEnabled()),
                       on(t.IntervalEntry()->Enabled())}
        .join(QLatin1Char(' '));
}

// The same value, "#0.0", at x = 1 ... n.
QString flatLine(int n, const QString &y)
{
    QStringList points;
    for (int x = 1; x <= n; ++x)
        points << QStringLiteral("%1:%2").arg(x).arg(y);
    return points.join(QLatin1Char(' '));
}

void compareViews(const RecordingView &actual, const RecordingView &expected)
{
    QCOMPARE(actual.store, expected.store);
    QCOMPARE(actual.info, expected.info);
    QCOMPARE(actual.tables, expected.tables);
    QCOMPARE(actual.graph, expected.graph);
}

// Setup > Unit to another unit, answered Continue Data; whileAsked runs while the question
// is open.
bool changeUnit(MainWindowRig &rig, int unit, const std::function<void()> &whileAsked = {})
{
    QStringList prompts;
    const MsgHandler kept = SetMsgHandler([&](const QString &prompt, int, const QString &) {
        prompts << prompt;
        if (prompt == QLatin1String("Unit Change?"))
            return vbYes;
        if (whileAsked)
            whileAsked();
        return vbNo;
    });
    ModalDialog dialog([unit](QDialog &d) {
        d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(unit);
        d.findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
    });
    const bool ran = rig.run("mnuSetupUnit");
    SetMsgHandler(kept);
    return ran && prompts == QStringList{"Unit Change?", "Clear Data [YES], Continue Data[NO]"};
}

const QByteArray kUnitSetting[] = {"0", "1", "2"};

} // namespace

class TestRuns : public QObject
{
    Q_OBJECT
  private slots:
    void init()
    {
        qunsetenv("VK510_PORTS");
        RawData.Model = mcUnknown;
    }

    void recording_data();
    void recording();
    void startRefused_data();
    void startRefused();
    void meterLostDuringRecording_data();
    void meterLostDuringRecording();
    void recordingWhileTheLinkIsHeldUp();
    void stopWithinStartsPause();
    void unitChangedDuringRecording_data();
    void unitChangedDuringRecording();
    void unitChangesGiveTheNativeRecording();
    void downloads_data();
    void downloads();
    void stopDownloadMidway();
    void unitChangedDuringDownload();
    void downloadStartedAgainMidway();
};

void TestRuns::recording_data()
{
    QTest::addColumn<QStringList>("meter");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QStringList>("values"); // Set, the channels, the differences, the unit
    QTest::addColumn<QString>("setLabel");

    QTest::newRow("VK511 in K") << QStringList{"--model", "1", "--t1", "2620", "--room", "700"}
                                << QByteArray("1") << QStringList{"294.2", "400.9", "K"}
                                << "294.2 K";
    QTest::newRow("VK512 in ˚C") << QStringList{"--model", "2",    "--t1",   "2620",
                                                "--t2",    "-100", "--room", "700"}
                                 << QByteArray("0")
                                 << QStringList{"21.1", "127.7", "-23.3", "151.0",
                                                QStringLiteral("\u02DAC")}
                                 << QStringLiteral("21.1 \u02DAC");
    QTest::newRow("VK514 in ˚F, open and over range")
        << QStringList{"--model", "3",    "--t1", "open", "--t2",   "25000",
                       "--t3",    "-100", "--t4", "5",    "--room", "700"}
        << QByteArray("2")
        << QStringList{"70.0", "OPEN", "OFL", "-10.0", "0.5", "OPEN", "-10.5", kDegF}
        << QStringLiteral("70.0 ") + kDegF;
}

// A recording at 00:00:01: one row a second with the meter's values in the chosen unit,
// the caption, labels and command states of a running and a stopped recording, and the
// events the views are told.
void TestRuns::recording()
{
    QFETCH(QStringList, meter);
    QFETCH(QByteArray, unit);
    QFETCH(QStringList, values);
    QFETCH(QString, setLabel);
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort, settings(unit, "00:00:01"));
    QVERIFY(plugInAndConnect(device, meter, rig));
    frmMdiMain &w = rig.window();
    ViewEvents events;
    events.watch(w);

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(rig.run("mnuRunStart"));
    QCOMPARE(w.windowTitle(), kBase + QStringLiteral(" - Start..."));
    QVERIFY(w.mbRun && w.IsData());
    QCOMPARE(rig.link()->AppMode, int(lmRealTime));
    QVERIFY(enabled(w, "mnuRunStop") && !enabled(w, "mnuRunStart") &&
            !enabled(w, "mnuRunLogStart"));
    QTRY_COMPARE_WITH_TIMEOUT(w.grdFile.Rows(), SheetFirstDataRow + 3, kLinkMs);
    QVERIFY(rig.run("mnuRunStop"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(w.windowTitle(), kBase + QStringLiteral(" - Stop"));
    QVERIFY(!w.mbRun && w.mbChange);
    QCOMPARE(rig.link()->AppMode, int(lmConnected));
    QVERIFY(!enabled(w, "mnuRunStop") && enabled(w, "mnuRunStart") && enabled(w, "mnuFileSave"));
    QCOMPARE(events.seen, (QStringList{"TestStart", "DataArrive 1", "DataArrive 2", "DataArrive 3",
                                       "TestStop"}));
    QCOMPARE(infoLabel(w, "lblCount"), QStringLiteral("3"));
    QCOMPARE(infoLabel(w, "lblSetTemp"), setLabel);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), values.last());

    QCOMPARE(w.grdFile.TextMatrix(SheetTitleRow, 2), QStringLiteral("Real Time Data"));
    QCOMPARE(w.grdFile.TextMatrix(SheetIntervalRow, 2), QStringLiteral("00:00:01"));
    QCOMPARE(w.grdFile.TextMatrix(SheetCountRow, 2), QStringLiteral("3"));
    QCOMPARE(w.grdFile.Cols(), values.size() + 4);
    QDateTime previous = before;
    for (int n = 1; n <= 3; ++n) {
        const QStringList cells = rowCells(w, SheetFirstDataRow + n - 1);
        QCOMPARE(cells.mid(3), values);
        QCOMPARE(cells[0], QString::number(n));
        const QDateTime at = rowTime(cells);
        QVERIFY2(at > previous && at <= after, qPrintable(cells.join(QLatin1Char(','))));
        QVERIFY2(n == 1 || previous.secsTo(at) <= 2, qPrintable(cells.join(QLatin1Char(','))));
        previous = at;
        // The row keeps what the meter said, for a change of unit: its room 700 tenths of a
        // degree Fahrenheit.
        MeterData reading;
        QVERIFY(w.grdFile.Reading(SheetFirstDataRow + n - 1, reading));
        QCOMPARE(reading.SetTemp, QStringLiteral("70.0"));
    }
}

void TestRuns::startRefused_data()
{
    QTest::addColumn<bool>("meter");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");

    const QString noModel =
        QStringLiteral("Don't load model name. Please Initialize or Restart Program.");
    QTest::newRow("Start, no meter") << false << settings("2", "00:00:01")
                                     << QByteArray("mnuRunStart") << noModel << 48 << "Run";
    QTest::newRow("Start Download, no meter")
        << false << settings("2", "00:00:01") << QByteArray("mnuRunLogStart") << noModel << 48
        << "Run";
    QTest::newRow("interval not a time")
        << true << settings("2", "abc") << QByteArray("mnuRunStart")
        << QStringLiteral("Please Select Interval!") << 16 << "VK510";
    QTest::newRow("interval of no time")
        << true << settings("2", "00:00:00") << QByteArray("mnuRunStart")
        << QStringLiteral("Please Select Interval!") << 16 << "VK510";
    QTest::newRow("unit unknown") << true << settings("7", "00:00:05") << QByteArray("mnuRunStart")
                                  << QStringLiteral("Please Select Unit!") << 16 << "VK510";
}

void TestRuns::startRefused()
{
    QFETCH(bool, meter);
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, command);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(QString, title);
    SwappableMeter device(kPort);
    if (meter)
        QVERIFY(device.plugIn({}));
    MainWindowRig rig(meter ? kPort : 0, ini);
    QVERIFY(rig.load());
    frmMdiMain &w = rig.window();
    if (meter)
        QVERIFY(connected(rig));
    const int mode = rig.link()->AppMode;
    QVERIFY(rig.run(command.constData()));
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].prompt, message);
    QCOMPARE(rig.messages[0].buttons, style);
    QCOMPARE(rig.messages[0].title, title);
    // Nothing started.
    QVERIFY(!w.mbRun);
    QCOMPARE(w.mnMode, qint16(dmNone));
    QCOMPARE(rig.link()->AppMode, mode);
    QCOMPARE(w.windowTitle(), kBase);
    QVERIFY(enabled(w, "mnuRunStart") && !enabled(w, "mnuRunStop"));
}

void TestRuns::meterLostDuringRecording_data()
{
    QTest::addColumn<bool>("unplug"); // else the meter stops answering
    QTest::newRow("unplugged") << true;
    QTest::newRow("switched off") << false;
}

// While the meter is lost no row is stored; the rows before stay as they were, and rows
// resume by themselves with their own times and the meter's new values, none with the
// values held from before the loss.
void TestRuns::meterLostDuringRecording()
{
    QFETCH(bool, unplug);
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, {"--model", "2", "--t1", "720"}, rig));
    frmMdiMain &w = rig.window();
    QVERIFY(rig.run("mnuRunStart"));
    QTRY_VERIFY_WITH_TIMEOUT(w.grdFile.Rows() >= SheetFirstDataRow + 2, kLinkMs);

    if (unplug) {
        device.unplug();
    } else {
        QVERIFY(device.sim().command(QStringLiteral("set silent 1")));
        QVERIFY(device.sim().command(QStringLiteral("set t1 900")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.link()->AppMode, int(lmRealTimeLost), kLinkMs);
    const int rowsAtLoss = w.grdFile.Rows();
    QList<QStringList> before;
    for (int row = SheetFirstDataRow; row < rowsAtLoss; ++row)
        before << rowCells(w, row);
    // Several recording intervals pass while the meter is lost.
    QSignalSpy linkTicks(rig.link(), &clsComm::Updated);
    QTRY_VERIFY_WITH_TIMEOUT(linkTicks.count() >= 7, kLinkMs);
    QCOMPARE(w.grdFile.Rows(), rowsAtLoss);
    QVERIFY(w.mbRun);

    if (unplug)
        QVERIFY(device.plugIn({"--model", "2", "--t1", "900"}));
    else
        QVERIFY(device.sim().command(QStringLiteral("set silent 0")));
    QTRY_VERIFY_WITH_TIMEOUT(w.grdFile.Rows() >= rowsAtLoss + 2, kLinkMs);
    QVERIFY(rig.run("mnuRunStop"));
    for (int row = SheetFirstDataRow; row < rowsAtLoss; ++row)
        QCOMPARE(rowCells(w, row), before[row - SheetFirstDataRow]);
    const QDateTime lastBefore = rowTime(before.last());
    for (int row = rowsAtLoss; row < w.grdFile.Rows(); ++row) {
        const QStringList cells = rowCells(w, row);
        QCOMPARE(cells[0], QString::number(row - SheetFirstDataRow + 1));
        QCOMPARE(cells[4], QStringLiteral("90.0"));
        const QDateTime at = rowTime(cells);
        QVERIFY2(lastBefore.secsTo(at) >= 3, qPrintable(cells.join(QLatin1Char(','))));
    }
}

// A command run inside one of the link's waits holds the link up for as long as it lasts
// (here a message the user reads for a few seconds). The recording takes no row with the
// readings held from before: none while the link is held up, and afterwards only rows with
// what the meter sends now.
void TestRuns::recordingWhileTheLinkIsHeldUp()
{
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, {"--model", "2", "--t1", "720"}, rig));
    frmMdiMain &w = rig.window();
    QVERIFY(rig.run("mnuRunStart"));
    QTRY_VERIFY_WITH_TIMEOUT(w.grdFile.Rows() >= SheetFirstDataRow + 2, kLinkMs);

    auto *port = w.findChild<MSComm *>(QStringLiteral("MSComm1"));
    QVERIFY(port);
    QVERIFY(device.sim().command(QStringLiteral("set t1 900")));
    int rowsAtHold = -1;
    int rowsAfterHold = -1;
    QMetaObject::Connection once;
    once = connect(port, &MSComm::OnComm, this, [&] {
        disconnect(once);
        QVERIFY(rig.link()->InTick());
        rowsAtHold = w.grdFile.Rows();
        QEventLoop reading;
        QTimer::singleShot(3500, &reading, &QEventLoop::quit);
        reading.exec();
        rowsAfterHold = w.grdFile.Rows();
    });
    QTRY_VERIFY_WITH_TIMEOUT(rowsAfterHold >= 0, kLinkMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.grdFile.Rows() >= rowsAfterHold + 2, kLinkMs);
    QVERIFY(rig.run("mnuRunStop"));
    // At most the sample due in the first second, when the readings were still recent.
    QVERIFY2(rowsAfterHold - rowsAtHold <= 1,
             qPrintable(QStringLiteral("%1 rows while held up").arg(rowsAfterHold - rowsAtHold)));
    for (int row = rowsAfterHold; row < w.grdFile.Rows(); ++row)
        QCOMPARE(rowCells(w, row)[4], QStringLiteral("90.0"));
}

// Start pauses a second with the hourglass while the program goes on; a Stop in that second
// ends the recording, and Start does not set its recording timer going after it.
void TestRuns::stopWithinStartsPause()
{
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, {"--model", "2"}, rig));
    frmMdiMain &w = rig.window();
    ViewEvents events;
    events.watch(w);
    bool stopped = false;
    QTimer::singleShot(300, this, [&] { stopped = rig.run("mnuRunStop"); });
    QVERIFY(rig.run("mnuRunStart"));
    QVERIFY(stopped);
    QVERIFY(!w.mbRun);
    QVERIFY(!w.findChild<QTimer *>(QStringLiteral("GrpTimer"))->isActive());
    QCOMPARE(rig.link()->AppMode, int(lmConnected));
    QSignalSpy linkTicks(rig.link(), &clsComm::Updated);
    QTRY_VERIFY_WITH_TIMEOUT(linkTicks.count() >= 4, kLinkMs); // time for rows that must not come
    QCOMPARE(w.grdFile.Rows(), SheetFirstDataRow);
    QCOMPARE(events.seen, (QStringList{"TestStart", "TestStop"}));
}

void TestRuns::unitChangedDuringRecording_data()
{
    QTest::addColumn<QByteArray>("unit");    // the setting the recording starts in
    QTest::addColumn<int>("pick");           // the unit chosen in Setup > Unit
    QTest::addColumn<bool>("inSample");      // chosen while the views take in a sample
    QTest::addColumn<QStringList>("values"); // Set, T1 to T4, T1-T2, T3-T4, unit of every row

    // The meter reads 70.0, 72.0, 50.0 and 212.0 ˚F, T4 open.
    QTest::newRow("˚F to ˚C") << QByteArray("2") << int(ucCelsius) << false
                              << QStringList{"21.1", "22.2", "10.0", "100.0",
                                             "OPEN", "12.2", "OPEN", QStringLiteral("\u02DAC")};
    QTest::newRow("˚F to K") << QByteArray("2") << int(ucKelvin) << false
                             << QStringList{"294.2", "295.3", "283.1", "373.1",
                                            "OPEN",  "12.2",  "OPEN",  "K"};
    QTest::newRow("˚C to ˚F") << QByteArray("0") << int(ucFahrenheit) << false
                              << QStringList{"70.0", "72.0", "50.0", "212.0",
                                             "OPEN", "22.0", "OPEN", kDegF};
    // The command runs inside a sample's event, before the table windows have that sample
    // (as when it is chosen while the graph window lets the message loop run).
    QTest::newRow("˚F to ˚C, chosen inside a sample")
        << QByteArray("2") << int(ucCelsius) << true
        << QStringList{"21.1", "22.2", "10.0", "100.0",
                       "OPEN", "12.2", "OPEN", QStringLiteral("\u02DAC")};
}

// Setup > Unit during a recording, answered Continue Data: every row, those taken before,
// the one that came while the question was open and those after, stands in the new unit,
// as do the header, the statistics, the table windows (each keeping its rows and its
// buttons) and the graph, which goes on drawing the recording.
void TestRuns::unitChangedDuringRecording()
{
    QFETCH(QByteArray, unit);
    QFETCH(int, pick);
    QFETCH(bool, inSample);
    QFETCH(QStringList, values);
    const QString symbol = values.last();
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort, settings(unit, "00:00:01"));
    QVERIFY(plugInAndConnect(device,
                             {"--model", "3", "--t1", "720", "--t2", "500", "--t3", "2120", "--t4",
                              "open", "--room", "700"},
                             rig));
    frmMdiMain &w = rig.window();
    bool armed = false;
    connect(&w, &frmMdiMain::DataArrive, this, [&] {
        if (armed) {
            armed = false;
            QVERIFY(rig.run("mnuSetupUnit"));
        }
    });
    w.ShowTableForm(QStringLiteral("T1"));
    w.ShowTableForm(QStringLiteral("T2"));
    frmTableData *t1 = tableWindow(w, QStringLiteral("T1"));
    frmTableData *t2 = tableWindow(w, QStringLiteral("T2"));
    QVERIFY(t1 && t2);

    QVERIFY(rig.run("mnuRunStart"));
    QTRY_COMPARE_WITH_TIMEOUT(w.grdFile.Rows(), SheetFirstDataRow + 2, kLinkMs);
    // The T2 window stops after two rows; the next sample offers it Start again.
    t2->tlbMenuButton(2)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(buttonState(*t2), QStringLiteral("on off on"), kLinkMs);

    QStringList prompts;
    int rowsAsked = 0;
    SetMsgHandler([&](const QString &prompt, int, const QString &) {
        prompts << prompt;
        if (prompt == QLatin1String("Unit Change?"))
            return vbYes;
        // The recording goes on while the question is open, in the sheet's unit until the
        // answer (not inside a sample: the recording timer waits for its own tick to end).
        rowsAsked = w.grdFile.Rows();
        if (!inSample && !QTest::qWaitFor([&] { return w.grdFile.Rows() > rowsAsked; }, kLinkMs))
            rowsAsked = -1; // no row came
        return vbNo;
    });
    ModalDialog dialog([pick](QDialog &d) {
        d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(pick);
        d.findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
    });
    if (inSample) {
        armed = true;
        QTRY_COMPARE_WITH_TIMEOUT(prompts.size(), 2, kLinkMs);
    } else {
        QVERIFY(rig.run("mnuSetupUnit"));
    }
    QCOMPARE(prompts, (QStringList{"Unit Change?", "Clear Data [YES], Continue Data[NO]"}));
    QVERIFY(rowsAsked > 0 && (inSample || w.grdFile.Rows() > rowsAsked));
    QCOMPARE(gUnit, qint16(pick));
    QCOMPARE(buttonState(*t1), QStringLiteral("off on off")); // still appending
    QCOMPARE(buttonState(*t2), QStringLiteral("on off on"));  // still offering Start
    const int converted = w.grdFile.Rows();
    QTRY_VERIFY_WITH_TIMEOUT(w.grdFile.Rows() > converted, kLinkMs);
    QVERIFY(rig.run("mnuRunStop"));

    // The store: header, rows and statistics, all in the new unit.
    const int n = w.grdFile.Rows() - SheetFirstDataRow;
    QCOMPARE(w.grdFile.TextMatrix(SheetUnitRow, 2), symbol);
    for (int r = 0; r < n; ++r)
        QCOMPARE(rowCells(w, SheetFirstDataRow + r).mid(3), values);
    for (int c = SheetFirstChannelCol; c < w.grdFile.Cols() - 1; ++c) {
        const QString v = values[c - SheetSetCol];
        QStringList statistics;
        for (int row = SheetMaxIndexRow; row <= SheetAvgDataRow; ++row)
            statistics << w.grdFile.TextMatrix(row, c);
        const QStringList expected = v == QLatin1String("OPEN")
                                         ? QStringList{"", "", "", "", "0", "0.0"}
                                         : QStringList{"1", v, "1", v, QString::number(n), v};
        QCOMPARE(statistics, expected);
    }
    frmDataInfo info(&w);
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblUnit"))->text(), symbol);
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblMax_0"))->text(), values[1]);
    QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblAvg_0"))->text(), values[1]);

    // The T1 window: every row, numbered from 1, and its chart, all in the new unit.
    const auto tableRow = [](const frmTableData &t, int r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << t.Rows().TextMatrix(r, c);
        return cells;
    };
    QCOMPARE(t1->Rows().Rows(), 4 + n);
    for (int r = 0; r < n; ++r) {
        const QStringList cells = tableRow(*t1, 4 + r);
        QCOMPARE(cells[0], QString::number(r + 1));
        QCOMPARE(cells.mid(3), (QStringList{values[0], values[1], symbol}));
    }
    QCOMPARE(tableRow(*t1, 1).mid(3), (QStringList{values[0], values[1], symbol})); // Avg
    QCOMPARE(t1->Chart().LeftTitle(), QStringLiteral("Temp(") + symbol + QLatin1Char(')'));
    QCOMPARE(linePoints(t1->Chart().widget()->graph(0)), flatLine(n, values[1]));
    // The T2 window: the two rows it had, no more.
    QCOMPARE(t2->Rows().Rows(), 4 + 2);
    for (int r = 4; r < 6; ++r)
        QCOMPARE(tableRow(*t2, r).mid(3), (QStringList{values[0], values[2], symbol}));
    QCOMPARE(linePoints(t2->Chart().widget()->graph(0)), flatLine(2, values[2]));

    // The graph: every sample in the new unit, at x 1 ... n with no gap or overlap.
    frmGraphData *graph = frmGraphData::loaded();
    QVERIFY(graph);
    auto *chart = graph->findChild<GraphChart *>(QStringLiteral("grpData"));
    QCOMPARE(chart->yAxis->label(), QStringLiteral("Temp(") + symbol + QLatin1Char(')'));
    QStringList lines;
    for (int i = 0; i < chart->graphCount(); ++i)
        lines << chart->graph(i)->name() + QLatin1Char(' ') + linePoints(chart->graph(i));
    QCOMPARE(lines, (QStringList{"T1 " + flatLine(n, values[1]), "T2 " + flatLine(n, values[2]),
                                 "T3 " + flatLine(n, values[3]), "T4 ",
                                 "T1-T2 " + flatLine(n, values[5]), "T3-T4 "}));
}

// Setup > Unit answered Continue Data, five times over, against the meter simulator: after
// each change the store, its statistics, the table windows with their charts and the graph
// are what a recording made in that unit from the start shows, with readings that no unit
// takes exactly, the thermocouple's limits and the marks among them. A sample taken while
// the question is open is stored in the sheet's unit until the answer.
void TestRuns::unitChangesGiveTheNativeRecording()
{
    const QList<Readings> readings = {
        {"700", "999", "1000", "320", "-400"},   {"700", "24979", "24980", "-3279", "-3280"},
        {"752", "15000", "-401", "open", "377"}, {"-100", "1", "339", "-1", "26000"},
        {"999", "1000", "999", "-400", "-401"}, // taken while the first question is open
        {"320", "open", "0", "1000", "2120"},   // taken after the last change
    };
    const int before = 4;
    const QStringList channels = {"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
    const QStringList meter = {"--model", "3"};
    const QByteArray day = "23:59:59"; // no tick but the test's own

    // Recordings made in each unit from the start: the first five samples, the table windows
    // opened after them (so they are built from the store, as after a change of unit).
    RecordingView native[3];
    RecordingView nativeAsked; // in ˚C, up to the sample taken while the question is open
    RecordingView nativeLast;  // in ˚F, all six samples
    for (int unit = ucCelsius; unit <= ucFahrenheit; ++unit) {
        // The model of the recording before is no sign of this meter.
        RawData.Model = mcUnknown;
        SwappableMeter device(kPort);
        MainWindowRig rig(kPort, settings(kUnitSetting[unit], day));
        QVERIFY(plugInAndConnect(device, meter, rig));
        QVERIFY(rig.run("mnuRunStart"));
        for (int i = 0; i <= before; ++i)
            QVERIFY(takeSample(device.sim(), rig, readings[i]));
        for (const QString &channel : channels)
            rig.window().ShowTableForm(channel);
        native[unit] = viewOf(rig.window());
        if (unit == ucCelsius)
            nativeAsked = native[unit];
        if (unit == ucFahrenheit) {
            QVERIFY(takeSample(device.sim(), rig, readings[before + 1]));
            nativeLast = viewOf(rig.window());
        }
        QVERIFY(rig.run("mnuRunStop"));
    }

    // One recording in ˚C, the table windows open from the start, its unit changed five times.
    RawData.Model = mcUnknown;
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort, settings(kUnitSetting[ucCelsius], day));
    QVERIFY(plugInAndConnect(device, meter, rig));
    frmMdiMain &w = rig.window();
    for (const QString &channel : channels)
        w.ShowTableForm(channel);
    QVERIFY(rig.run("mnuRunStart"));
    for (int i = 0; i < before; ++i)
        QVERIFY(takeSample(device.sim(), rig, readings[i]));
    QStringList asked;
    QVERIFY(changeUnit(rig, ucKelvin, [&] {
        // The setting is K already, but the sheet is ˚C until the answer.
        if (takeSample(device.sim(), rig, readings[before]))
            asked = viewOf(w).store;
    }));
    QCOMPARE(asked, nativeAsked.store);
    compareViews(viewOf(w), native[ucKelvin]);
    for (const int unit : {ucFahrenheit, ucCelsius, ucKelvin, ucFahrenheit}) {
        QVERIFY(changeUnit(rig, unit));
        QCOMPARE(gUnit, qint16(unit));
        compareViews(viewOf(w), native[unit]);
    }
    QVERIFY(takeSample(device.sim(), rig, readings[before + 1]));
    compareViews(viewOf(w), nativeLast);
    QVERIFY(rig.run("mnuRunStop"));
}

void TestRuns::downloads_data()
{
    QTest::addColumn<QStringList>("meter");
    QTest::addColumn<int>("unplugAfter"); // the meter goes away after this record; -1 never
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("requests"); // record requests; -1 not looked at
    QTest::addColumn<QStringList>("told");

    const QStringList reloaded = {"TestStart", "LogDataArrive -1", "TestStop"};
    const QStringList nothing = {"TestStart", "TestStop"};
    QTest::newRow("three records")
        << QStringList{"--log-count", "3"} << -1 << 3 << "(3/3)" << 3 << reloaded;
    QTest::newRow("empty log") << QStringList{"--log-count", "0"} << -1 << 0 << "(0/0)" << 0
                               << nothing;
    QTest::newRow("10000 records refused")
        << QStringList{"--log-count", "10000"} << -1 << 0 << "(0/0)" << 0 << nothing;
    QTest::newRow("second record fails") << QStringList{"--log-count", "3", "--fail-record", "1"}
                                         << -1 << 1 << "(1/3)" << 7 << reloaded;
    QTest::newRow("meter unplugged after two records")
        << QStringList{"--log-count", "5"} << 1 << 2 << "(2/5)" << -1 << reloaded;
    QTest::newRow("records holding end bytes, at 9600 baud")
        << QStringList{"--log-count", "60", "--pace"} << -1 << 60 << "(60/60)" << 60 << reloaded;
}

// Start Download: the whole log is read inside one link tick, each record becomes a row
// equal to the meter's record, the progress window comes up at the first record and goes
// at the end, and the run ends by itself with the count of rows and records.
void TestRuns::downloads()
{
    QFETCH(QStringList, meter);
    QFETCH(int, unplugAfter);
    QFETCH(int, rows);
    QFETCH(QString, count);
    QFETCH(int, requests);
    QFETCH(QStringList, told);
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, meter, rig));
    frmMdiMain &w = rig.window();
    ViewEvents events;
    events.watch(w);
    QString progress;
    connect(rig.link(), &clsComm::LogInfoUpdated, this, [&](int idx, const QByteArray &, bool end) {
        const frmLogProcess *window = frmLogProcess::Loaded();
        if (idx == 0 && !end && window && window->isVisible())
            progress = window->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
        if (idx == unplugAfter && !end)
            device.unplug();
    });

    QVERIFY(rig.run("mnuRunLogStart"));
    QCOMPARE(w.windowTitle(), kBase + QStringLiteral(" - Log Data"));
    QVERIFY(w.mbRun && w.IsLogData());
    QVERIFY(enabled(w, "mnuRunLogStop") && !enabled(w, "mnuRunLogStart"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.mbRun, 20000);

    QCOMPARE(events.seen, told);
    QCOMPARE(w.grdFile.TextMatrix(SheetTitleRow, 2), QStringLiteral("Logged Data"));
    QCOMPARE(w.grdFile.Rows() - SheetFirstDataRow, rows);
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(rowCells(w, SheetFirstDataRow + i), SimulatorLog::recordRow(i));
        // A log never changes its unit: its rows keep no readings.
        MeterData reading;
        QVERIFY(!w.grdFile.Reading(SheetFirstDataRow + i, reading));
    }
    QCOMPARE(infoLabel(w, "lblCount"), count);
    bool seconds = false;
    QVERIFY(infoLabel(w, "lblErr").toDouble(&seconds) >= 0 && seconds);
    QCOMPARE(progress, rows ? QStringLiteral("To download a log of the material.") : QString());
    QVERIFY(!frmLogProcess::Loaded());
    QCOMPARE(w.windowTitle(), kBase + QStringLiteral(" - Log Data"));
    QVERIFY(enabled(w, "mnuRunLogStart") && !enabled(w, "mnuRunLogStop") &&
            enabled(w, "mnuFileSave"));
    if (requests >= 0)
        QCOMPARE(recordRequests(device.sim()), requests);
    // The link polls again once the download is over.
    QTRY_VERIFY(rig.link()->TimerEnable());
}

// Stop Download ends the run at once; the link stops before the next record, and the
// store keeps exactly the rows the views were given when they reloaded.
void TestRuns::stopDownloadMidway()
{
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, {"--log-count", "300", "--pace"}, rig));
    frmMdiMain &w = rig.window();
    ViewEvents events;
    events.watch(w);
    int rowsReloaded = -1;
    connect(&w, &frmMdiMain::LogDataArrive, this,
            [&] { rowsReloaded = w.grdFile.Rows() - SheetFirstDataRow; });
    bool linkEnded = false;
    connect(rig.link(), &clsComm::LogInfoUpdated, this, [&](int idx, const QByteArray &, bool end) {
        linkEnded = end;
        // The user's command comes in while the link waits for the next record.
        if (idx == 10 && !end)
            QTimer::singleShot(0, this, [&] { QVERIFY(rig.run("mnuRunLogStop")); });
    });

    QVERIFY(rig.run("mnuRunLogStart"));
    QTRY_VERIFY_WITH_TIMEOUT(linkEnded, 20000);
    QVERIFY(!w.mbRun);
    QCOMPARE(events.seen, (QStringList{"TestStart", "LogDataArrive -1", "TestStop"}));
    QVERIFY2(rowsReloaded >= 11 && rowsReloaded < 300, qPrintable(QString::number(rowsReloaded)));
    QCOMPARE(w.grdFile.Rows() - SheetFirstDataRow, rowsReloaded);
    QVERIFY(recordRequests(device.sim()) <= rowsReloaded + 1);
    QCOMPARE(infoLabel(w, "lblCount"), QStringLiteral("(%1/300)").arg(rowsReloaded));
    QVERIFY(enabled(w, "mnuRunLogStart") && !enabled(w, "mnuRunLogStop"));
    QVERIFY(!frmLogProcess::Loaded());
    QCOMPARE(rig.link()->AppMode, int(lmConnected));
}

// Setup > Unit during a download, answered No to "Clear Data!": the log is kept and read to
// its end wholly in the unit it was started in, and the views label it so.
void TestRuns::unitChangedDuringDownload()
{
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort); // ˚F
    QVERIFY(plugInAndConnect(device, {"--log-count", "40", "--pace"}, rig));
    frmMdiMain &w = rig.window();
    QStringList prompts;
    SetMsgHandler([&](const QString &prompt, int, const QString &) {
        prompts << prompt;
        return prompt == QLatin1String("Unit Change?") ? vbYes : vbNo;
    });
    ModalDialog dialog([](QDialog &d) {
        d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(ucCelsius);
        d.findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
    });
    connect(rig.link(), &clsComm::LogInfoUpdated, this, [&](int idx, const QByteArray &, bool end) {
        // The user's command comes in while the link waits for the next record.
        if (idx == 10 && !end)
            QTimer::singleShot(0, this, [&] { QVERIFY(rig.run("mnuSetupUnit")); });
    });

    QVERIFY(rig.run("mnuRunLogStart"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.mbRun, 20000);
    QCOMPARE(prompts, (QStringList{"Unit Change?", "Clear Data!"}));
    QCOMPARE(gUnit, qint16(ucCelsius));
    QCOMPARE(w.grdFile.TextMatrix(SheetUnitRow, 2), kDegF);
    QCOMPARE(w.grdFile.Rows() - SheetFirstDataRow, 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(rowCells(w, SheetFirstDataRow + i), SimulatorLog::recordRow(i));
    frmGraphData *graph = frmGraphData::loaded();
    QVERIFY(graph);
    QCOMPARE(graph->findChild<GraphChart *>(QStringLiteral("grpData"))->yAxis->label(),
             QStringLiteral("Temp(") + kDegF + QLatin1Char(')'));
}

// Stop Download and at once Start Download, both while the link still reads a record of the
// first download: the second download reads the whole log from its first record into its
// own sheet, not the rest of the first one.
void TestRuns::downloadStartedAgainMidway()
{
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort);
    QVERIFY(plugInAndConnect(device, {"--log-count", "40", "--pace"}, rig));
    frmMdiMain &w = rig.window();
    // The records of the stopped download are let go.
    SetMsgHandler([](const QString &, int, const QString &) { return vbNo; });
    ViewEvents events;
    events.watch(w);
    connect(rig.link(), &clsComm::LogInfoUpdated, this, [&](int idx, const QByteArray &, bool end) {
        if (idx == 10 && !end && events.seen.count(QStringLiteral("TestStart")) == 1)
            QTimer::singleShot(0, this, [&] {
                QVERIFY(rig.link()->InTick());
                QVERIFY(rig.run("mnuRunLogStop"));
                QVERIFY(rig.run("mnuRunLogStart"));
            });
    });

    QVERIFY(rig.run("mnuRunLogStart"));
    const QStringList twoRuns = {"TestStart", "LogDataArrive -1", "TestStop",
                                 "TestStart", "LogDataArrive -1", "TestStop"};
    QTRY_COMPARE_WITH_TIMEOUT(events.seen, twoRuns, 20000);
    QVERIFY(!w.mbRun);
    QCOMPARE(w.grdFile.Rows() - SheetFirstDataRow, 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(rowCells(w, SheetFirstDataRow + i), SimulatorLog::recordRow(i));
    QCOMPARE(infoLabel(w, "lblCount"), QStringLiteral("(40/40)"));
    QCOMPARE(rig.link()->AppMode, int(lmConnected));
}

QTEST_MAIN(TestRuns)
#include "tst_runs.moc"
