// A long recording as a user watches it: a VK514 simulator paced at 9600 baud, interval
// 00:00:01, the graph window and three table windows (T1, T2, T3) shown side by side, with
// many rows already taken (the graph draws them as after a change of unit, the tables as
// when opened during a recording). Prints the process's processor time per slice of the run as a
// share of one core, so a cost that grows with the rows shows as a rising figure.
//
// Run a Release build by hand under a display, so the windows are really drawn:
//   Xvfb :99 -screen 0 1600x1000x24 &
//   DISPLAY=:99 QT_QPA_PLATFORM=xcb ./build/bench/bench_liveviews [--preload N]
//       [--seconds S] [--slice S] [--views all|graph|tables|none]
// (defaults: 1,000 rows before the measurement, 90 s measured in slices of 30 s; goal: at most
// 2 % of one core, the same with --preload 100000 as with 1000)

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace
{

constexpr int kPort = 3;

using BenchSupport::cpuSeconds;

bool trigger(frmMdiMain &w, const char *item)
{
    QAction *action = w.findChild<QAction *>(QLatin1String(item));
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char *name, int fallback) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int preload = option("--preload", 1000);
    const int seconds = std::max(1, option("--seconds", 90));
    const int slice = std::max(1, option("--slice", 30));
    // --views graph|tables|none: only some of the windows, to tell their costs apart
    const int viewsAt = int(args.indexOf(QStringLiteral("--views")));
    const QString views =
        viewsAt >= 0 && viewsAt + 1 < args.size() ? args[viewsAt + 1] : QStringLiteral("all");
    const bool graph = views == QLatin1String("all") || views == QLatin1String("graph");
    const bool tables = views == QLatin1String("all") || views == QLatin1String("tables");

    MeterSimulator sim({"--pace", "--model", "3"});
    MainWindowRig rig(kPort);
    if (!BenchSupport::startLinked(sim, kPort, rig, 3))
        return 1;
    frmMdiMain &w = rig.window();
    w.resize(1500, 950);
    w.show();
    if ((graph && !trigger(w, "mnuViewGraph"))) {
        std::fprintf(stderr, "View > Show Graph is missing or disabled\n");
        return 1;
    }
    if (!rig.run("mnuRunStart")) {
        std::fprintf(stderr, "Run > Start is disabled\n");
        return 1;
    }

    // Rows taken before the measurement: stored, then drawn again by the graph window as
    // after a change of unit, and shown by table windows opened now, as a user opens them
    // during a recording.
    QElapsedTimer clock;
    clock.start();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-preload);
    for (int i = 0; i < preload; ++i) {
        BenchSupport::driftingVk514Sample(start.addSecs(i), i, false);
        AddDataRow(w.grdFile);
    }
    Q_EMIT w.DataConverted();
    if ((tables &&
         (!trigger(w, "mnuViewT1") || !trigger(w, "mnuViewT2") || !trigger(w, "mnuViewT3"))) ||
        !trigger(w, "mnuWindowTileInColumns")) {
        std::fprintf(stderr, "a view command is missing or disabled\n");
        return 1;
    }
    std::printf("preloaded %d rows in %.1f s\n", preload, double(clock.elapsed()) / 1000.0);
    std::fflush(stdout);

    // QT_DEBUG_PAINT=1: what the first table repaints per sample.
    struct PaintLog : QObject {
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                std::fprintf(stderr, "paint %s %s\n", o->metaObject()->className(),
                             qPrintable(QDebug::toString(static_cast<QPaintEvent *>(e)->region())));
            return false;
        }
    };
    PaintLog paintLog;
    if (qEnvironmentVariableIsSet("QT_DEBUG_PAINT")) {
        if (auto *table = w.findChild<QTableView *>()) {
            table->viewport()->installEventFilter(&paintLog);
            table->verticalScrollBar()->installEventFilter(&paintLog);
        }
    }

    // Settle, then measure slice by slice.
    BenchSupport::waitFor([] { return false; }, 5000);
    const int rows0 = w.grdFile.Rows();
    QElapsedTimer wall;
    wall.start();
    double cpuTotal = 0;
    for (int done = 0; done < seconds; done += slice) {
        const int length = std::min(slice, seconds - done);
        const double cpu0 = cpuSeconds();
        const qint64 wall0 = wall.elapsed();
        BenchSupport::waitFor([] { return false; }, length * 1000);
        const double cpu = cpuSeconds() - cpu0;
        const double elapsed = double(wall.elapsed() - wall0) / 1000.0;
        cpuTotal += cpu;
        std::printf("  %3d-%3d s: %.2f %% of one core (%d rows in the store)\n", done,
                    done + length, 100.0 * cpu / elapsed, w.grdFile.Rows() - SheetFirstDataRow);
        std::fflush(stdout);
    }
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("%d rows preloaded, %d recorded in %.0f s: CPU %.2f %% of one core\n", preload,
                w.grdFile.Rows() - rows0, elapsed, 100.0 * cpuTotal / elapsed);
    rig.run("mnuRunStop");
    rig.close();
    return 0;
}
