/*
 * The helpers chain: plugInAndConnect plugs the device in, loads the window and waits for a model.
 * takeSample sets all five readings in the simulator, waits until each value the link reports
 * equals readingText of it, then fires the recording timer until the file grid has gained a row.
 * Every wait is bounded by LinkWaitMs.
 */
#include "tests/support/MeterRecording.h"

#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/SwappableMeter.h"

#include <QTimer>
#include <QtTest>

#include <cstdlib>

QByteArray settings(const QByteArray &unit, const QByteArray &interval)
{
    // Both values go into the text unchecked; settings("0", "00:00:05") gives Unit=0 and
    // Interval=00:00:05.
    return "[COMM]\r\nPort=0\r\n[OPTION]\r\nUnit=" + unit + "\r\nInterval=" + interval + "\r\n";
}

bool connected(MainWindowRig &rig)
{
    // Model() stays mcUnknown until the link has identified the meter.
    return QTest::qWaitFor([&] { return rig.window().Model() != mcUnknown; }, LinkWaitMs);
}

bool plugInAndConnect(SwappableMeter &device, const QStringList &meter, MainWindowRig &rig)
{
    return device.plugIn(meter) && rig.load() && connected(rig);
}

QString readingText(const QString &tenths)
{
    if (tenths == QLatin1String("open"))
        return MarkOpen;
    // Tenths become degrees with one decimal: "723" gives "72.3", and "-5" gives "-" then 0 then
    // 5, that is "-0.5". Text that is not a number reads as 0 and gives "0.0".
    const int t = tenths.toInt();
    return QStringLiteral("%1%2.%3")
        .arg(t < 0 ? "-" : "")
        .arg(std::abs(t) / 10)
        .arg(std::abs(t) % 10);
}

bool takeSample(MeterSimulator &sim, MainWindowRig &rig, const Readings &readings)
{
    // Listed in the order of Readings, so readings[0] sets the room value.
    static const char *const names[] = {"room", "t1", "t2", "t3", "t4"};
    for (int i = 0; i < 5; ++i) {
        if (!sim.command(QStringLiteral("set %1 %2").arg(QLatin1String(names[i]), readings[i])))
            return false;
    }
    clsComm *link = rig.link();
    const auto holds = [&] {
        return link->RoomTemp() == readingText(readings[0]) &&
               link->T1() == readingText(readings[1]) && link->T2() == readingText(readings[2]) &&
               link->T3() == readingText(readings[3]) && link->T4() == readingText(readings[4]);
    };
    if (!QTest::qWaitFor(holds, LinkWaitMs))
        return false;
    frmMdiMain &w = rig.window();
    auto *timer = w.findChild<QTimer *>(QStringLiteral("GrpTimer"));
    // The row count is taken before the first tick, so success means exactly one new row.
    const int rows = w.grdFile.Rows();
    // A tick before the link has read the meter again since the start takes nothing.
    return QTest::qWaitFor(
        [&] {
            // The timeout is emitted directly instead of waiting out the interval, and again on
            // every poll until the row appears.
            QMetaObject::invokeMethod(timer, "timeout");
            return w.grdFile.Rows() == rows + 1;
        },
        LinkWaitMs);
}
