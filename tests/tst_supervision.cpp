// The main window's supervision of the link, against the meter simulator over a real
// pseudo-terminal: what the status bar tells, the port search while no meter answers, the
// lost modes of a run, and the link resuming by itself when the meter is back.

#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/MSComm.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/RegistryText.h"
#include "tests/support/SwappableMeter.h"
#include "views/frmGraphData.h"

#include <QListWidget>
#include <QPointer>
#include <QtTest>

namespace
{

constexpr int kPort = 7;
constexpr int kLinkMs = 10000; // a few poll ticks, with room for a busy machine

const QString kDisconnected =
    QStringLiteral("USB Cable disconnected or initialize failed. Please check the thermometer "
                   "of Power or USB Cable.");
const QString kDeviceState = QStringLiteral(
    "Device states is exclamation mark or Device not found. Please check the Windows Device "
    "Manager.");
const QString kConnected = QStringLiteral("USB Cable connected.");
const QString kPortText = QStringLiteral("COM 7 9600,N,8,1");

/// Lets the link tick n more times (each tick runs the supervision).
bool ticks(clsComm &link, int n)
{
    QSignalSpy spy(&link, &clsComm::Updated);
    return QTest::qWaitFor([&] { return spy.count() >= n; }, kLinkMs);
}

QByteArray deviceInErrorState()
{
    return RegistryText::registry(
        RegistryText::instance("5&2a1b&0&1", "dword:00000004", "VK510 USB Driver (COM7)"));
}

} // namespace

class TestSupervision : public QObject
{
    Q_OBJECT
  private slots:
    void init()
    {
        qunsetenv("VK510_PORTS");
        RawData.Model = mcUnknown;
    }

    void startUp_data();
    void startUp();
    void meterLost_data();
    void meterLost();
    void lamps_data();
    void lamps();
    void closedWhileTheLinkWaits();
    void graphWindowOfTheFirstConnection_data();
    void graphWindowOfTheFirstConnection();
};

void TestSupervision::startUp_data()
{
    QTest::addColumn<QByteArray>("registry");
    QTest::addColumn<QStringList>("meter"); // simulator switches; none: no simulator
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("portNum");

    QTest::newRow("no meter device")
        << RegistryText::registry() << QStringList() << kDisconnected << 0;
    QTest::newRow("meter switched off")
        << RegistryText::meterAtPort(kPort) << QStringList{"--silent"} << kDisconnected << kPort;
    QTest::newRow("device in an error state")
        << deviceInErrorState() << QStringList() << kDeviceState << 0;
}

// The hint shows while no meter answers and the port is searched again on every tick; the
// meter turns up, the status bar tells so, and the store is reset once, for the first
// connection only.
void TestSupervision::startUp()
{
    QFETCH(QByteArray, registry);
    QFETCH(QStringList, meter);
    QFETCH(QString, hint);
    QFETCH(int, portNum);
    SwappableMeter device(kPort);
    if (!meter.isEmpty())
        QVERIFY(device.plugIn(meter));
    MainWindowRig rig(0);
    QVERIFY(rig.setRegistry(registry));
    QVERIFY(rig.load());
    frmMdiMain &w = rig.window();
    QCOMPARE(w.StatusText(1), QStringLiteral(" _Init"));
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(1), hint, kLinkMs);
    QCOMPARE(w.StatusText(2), QString());
    QCOMPARE(rig.link()->PortNum, portNum);
    QCOMPARE(rig.link()->AppMode, int(lmInit));
    if (portNum)
        QCOMPARE(w.StatusText(3), kPortText);
    // Data that came before any meter answered (as a file opened at once).
    w.grdFile.AddItem(QString());
    QVERIFY(ticks(*rig.link(), 2));
    QCOMPARE(w.StatusText(1), hint);
    QCOMPARE(w.grdFile.Rows(), SheetFirstDataRow + 1);

    // The meter turns up: in the registry and on the line, or just switched on.
    QVERIFY(rig.setRegistry(RegistryText::meterAtPort(kPort)));
    if (meter.isEmpty())
        QVERIFY(device.plugIn({}));
    else
        QVERIFY(device.sim().command(QStringLiteral("set silent 0")));
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(2), QStringLiteral("VK514"), kLinkMs);
    QCOMPARE(w.StatusText(1), kConnected);
    QCOMPARE(w.StatusText(3), kPortText);
    QCOMPARE(rig.link()->PortNum, kPort);
    QCOMPARE(rig.link()->AppMode, int(lmConnected));
    QCOMPARE(w.Model(), qint16(mcVK514));
    // The first connection reset the store, laid out before the model was known.
    QCOMPARE(w.grdFile.Rows(), SheetFirstDataRow);
    QCOMPARE(w.grdFile.TextMatrix(SheetModelRow, 2), QStringLiteral("Unknown"));
    w.grdFile.AddItem(QString());
    QVERIFY(ticks(*rig.link(), 2));
    QCOMPARE(w.grdFile.Rows(), SheetFirstDataRow + 1);
}

void TestSupervision::meterLost_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("unplug"); // else the meter stops answering
    QTest::addColumn<int>("lostMode");

    QTest::newRow("idle, unplugged") << int(lmConnected) << true << int(lmInit);
    QTest::newRow("idle, switched off") << int(lmConnected) << false << int(lmInit);
    QTest::newRow("recording, unplugged") << int(lmRealTime) << true << int(lmRealTimeLost);
    QTest::newRow("recording, switched off") << int(lmRealTime) << false << int(lmRealTimeLost);
    QTest::newRow("virtual meter, unplugged")
        << int(lmVirtualMeter) << true << int(lmVirtualMeterLost);
    QTest::newRow("virtual meter, switched off")
        << int(lmVirtualMeter) << false << int(lmVirtualMeterLost);
}

// The meter goes away: the status bar says so on every tick while it is away, a run waits
// in its lost mode and an idle link forgets its port; then a VK512 answers at the same port
// number and the link takes up where it was, by itself.
void TestSupervision::meterLost()
{
    QFETCH(int, mode);
    QFETCH(bool, unplug);
    QFETCH(int, lostMode);
    SwappableMeter device(kPort);
    QVERIFY(device.plugIn({}));
    MainWindowRig rig(kPort);
    QVERIFY(rig.load());
    frmMdiMain &w = rig.window();
    clsComm &link = *rig.link();
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(2), QStringLiteral("VK514"), kLinkMs);
    link.AppMode = mode;
    QVERIFY(ticks(link, 2));
    QCOMPARE(w.StatusText(1), kConnected);

    if (unplug)
        device.unplug();
    else
        QVERIFY(device.sim().command(QStringLiteral("set silent 1")));
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(1), kDisconnected, kLinkMs);
    QCOMPARE(w.StatusText(2), QString());
    QCOMPARE(w.Model(), qint16(mcUnknown));
    QTRY_COMPARE_WITH_TIMEOUT(link.AppMode, lostMode, kLinkMs);
    // It stays lost, tick after tick, while nothing answers.
    QStringList seen;
    const auto watch = connect(&link, &clsComm::Updated, this, [&] {
        seen << QStringLiteral("%1 %2 %3").arg(link.AppMode).arg(w.StatusText(1)).arg(w.Model());
    });
    QVERIFY(ticks(link, 4));
    disconnect(watch);
    QCOMPARE(seen.filter(kConnected), QStringList());
    QCOMPARE(seen.last(), QStringLiteral("%1 %2 0").arg(lostMode).arg(kDisconnected));
    QCOMPARE(w.StatusText(3), kPortText);

    if (unplug)
        QVERIFY(device.plugIn({"--model", "2"}));
    else
        QVERIFY(device.sim().command(QStringLiteral("set model 2")) &&
                device.sim().command(QStringLiteral("set silent 0")));
    QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(2), QStringLiteral("VK512"), kLinkMs);
    QCOMPARE(w.StatusText(1), kConnected);
    QCOMPARE(link.AppMode, mode);
    QCOMPARE(link.PortNum, kPort);
    QCOMPARE(w.Model(), qint16(mcVK512));
}

void TestSupervision::lamps_data()
{
    QTest::addColumn<QStringList>("meter"); // none: no meter found at all
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");

    QTest::newRow("reply received") << QStringList{"--model", "1"} << 1 << 1;
    QTest::newRow("reply failed") << QStringList{"--model", "1", "--silent-after", "3"} << 1 << 2;
    QTest::newRow("no meter known") << QStringList() << 0 << 0;
}

// Both lamps follow every tick: transmit and receive lit, receive red for a failed reply,
// both dark while no model is known.
void TestSupervision::lamps()
{
    QFETCH(QStringList, meter);
    QFETCH(int, tx);
    QFETCH(int, rx);
    SwappableMeter device(kPort);
    if (!meter.isEmpty())
        QVERIFY(device.plugIn(meter));
    MainWindowRig rig(meter.isEmpty() ? 0 : kPort);
    QVERIFY(rig.load());
    frmMdiMain &w = rig.window();
    clsComm &link = *rig.link();
    int ticks = 0;
    QString lamps;
    // Looked at right after the window's own handler, before the lamp timer can dim them.
    connect(&link, &clsComm::Updated, this, [&] {
        ++ticks;
        lamps = QStringLiteral("%1 %2").arg(w.LampPicture(4)).arg(w.LampPicture(5));
    });
    const QString wanted = QStringLiteral("%1 %2").arg(tx).arg(rx);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2 && lamps == wanted, kLinkMs);
}

// The program's window deletes itself when it is closed. A close request that comes while
// the link waits for a reply runs inside the link's tick: the window, the serial control and
// the link must outlive that tick, and the program ends cleanly.
void TestSupervision::closedWhileTheLinkWaits()
{
    SwappableMeter device(kPort);
    QVERIFY(device.plugIn({"--model", "2", "--pace"}));
    MainWindowRig rig(kPort);
    QVERIFY(rig.load());
    QTRY_VERIFY_WITH_TIMEOUT(rig.window().Model() != mcUnknown, kLinkMs);
    QPointer<frmMdiMain> window = rig.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *port = window->findChild<MSComm *>(QStringLiteral("MSComm1"));
    QVERIFY(port);
    QPointer<clsComm> link = window->commManager();

    // The close request arrives as the desktop sends it, while a reply trickles in: handed
    // to the window at the first byte, so it is taken inside the link's wait however fast
    // the rest of the reply follows.
    struct CloseWatch : QObject {
        QPointer<clsComm> link;
        bool closeInTick = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close && link)
                closeInTick = link->InTick();
            return false;
        }
    } watch;
    watch.link = link;
    window->installEventFilter(&watch);
    bool tickOver = false;
    bool goneInsideTick = false;
    connect(link, &clsComm::Updated, this, [&] { tickOver = tickOver || watch.closeInTick; });
    connect(window, &QObject::destroyed, this, [&] { goneInsideTick = !tickOver; });
    QMetaObject::Connection once;
    once = connect(port, &MSComm::OnComm, this, [&] {
        disconnect(once);
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
    });
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kLinkMs);
    QVERIFY2(watch.closeInTick, "the close request came outside the link's tick");
    QVERIFY2(!goneInsideTick, "the window was deleted while the link's tick still ran");
}

void TestSupervision::graphWindowOfTheFirstConnection_data()
{
    QTest::addColumn<QString>("meterModel"); // the simulator's model switch
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("VK511") << "1"
                           << "VK511" << QStringList{"T1"};
    QTest::newRow("VK512") << "2"
                           << "VK512" << QStringList{"T1", "T2", "T1-T2"};
    QTest::newRow("VK514") << "3"
                           << "VK514" << QStringList{"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
}

// The first connection brings up the graph window. It is laid out, as the store is, before
// the meter's model is known: all seven lines of the design. The run's reset leaves the
// lines of the connected model, never the T1-T3 line.
void TestSupervision::graphWindowOfTheFirstConnection()
{
    QFETCH(QString, meterModel);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    SwappableMeter device(kPort);
    QVERIFY(device.plugIn({"--model", meterModel}));
    MainWindowRig rig(kPort);
    QVERIFY(rig.load());
    QTRY_VERIFY_WITH_TIMEOUT(frmGraphData::loaded(), kLinkMs);
    const auto *list =
        frmGraphData::loaded()->findChild<QListWidget *>(QStringLiteral("lstLegend"));
    QVERIFY(list);
    const auto legend = [list] {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    };
    QCOMPARE(legend(), QStringList({"T1", "T2", "T3", "T4", "T1-T2", "T1-T3", "T3-T4"}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.window().StatusText(2), name, kLinkMs);
    QVERIFY(rig.run("mnuRunStart"));
    QCOMPARE(legend(), lines);
    QVERIFY(rig.run("mnuRunStop"));
}

QTEST_MAIN(TestSupervision)
#include "tst_supervision.moc"
