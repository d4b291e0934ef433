// CPU cost of the main window while no meter answers: no meter device on the system, so the
// link has no port and the supervision searches the system's serial devices (the live
// registry) on every poll tick. Prints the process CPU time as a share of one core.
//
//   QT_QPA_PLATFORM=offscreen bench_supervision_cpu [seconds]    (default 30; goal: below 2 %)

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "main/frmMdiMain.h"
#include "tests/support/MainWindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using BenchSupport::cpuSeconds;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    qunsetenv("VK510_PORTS");

    MainWindowRig rig(0);
    rig.useLiveRegistry();
    if (!rig.load())
        return 1;
    frmMdiMain &w = rig.window();
    w.show();
    int ticks = 0;
    int searches = 0;
    QObject::connect(rig.link(), &clsComm::Updated, &app, [&] {
        ++ticks;
        // The supervision handed the port 0 of a failed search back: it searched.
        if (rig.link()->PortNum == 0)
            ++searches;
    });
    // Not quit(): that would close the window first.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [] { QCoreApplication::exit(0); });

    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("run %.1f s, %d link ticks, %d with a port search; panel 1: \"%s\"\n", elapsed,
                ticks, searches, qPrintable(w.StatusText(1)));
    std::printf("CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    rig.close();
    return 0;
}
