// A recording through the main window as a user runs it: a VK514 simulator paced at 9600
// baud, interval 00:00:01, Run > Start, then Run > Stop after the given time. Prints the
// rows stored and the process CPU time as a share of one core.
//
//   QT_QPA_PLATFORM=offscreen bench_recording [seconds]    (default 60; goal: 60 rows
//   plus or minus one, CPU below 2 %)

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>
#include <QTimer>

#include <cstdio>

namespace
{

constexpr int kPort = 3;

using BenchSupport::cpuSeconds;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    MeterSimulator sim({"--pace", "--model", "3"});
    MainWindowRig rig(kPort);
    if (!BenchSupport::startLinked(sim, kPort, rig, 3))
        return 1;
    frmMdiMain &w = rig.window();
    w.show();

    int samples = 0;
    QObject::connect(&w, &frmMdiMain::DataArrive, &app, [&](qint32 n) { samples = n; });
    QElapsedTimer wall;
    double cpu0 = 0;
    QTime startedAt;
    QTimer::singleShot(0, &app, [&] {
        cpu0 = cpuSeconds();
        wall.start();
        // Start waits a second inside itself before its timer runs; the stop falls half an
        // interval after the last sample due, so no sample races it.
        rig.run("mnuRunStart");
        startedAt = QTime::currentTime();
        QTimer::singleShot(seconds * 1000 + 500, Qt::PreciseTimer, &app, [&] {
            rig.run("mnuRunStop");
            // Not quit(): that asks the windows to close, and the unsaved recording refuses.
            QCoreApplication::exit(0);
        });
    });
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const int rows = w.grdFile.Rows() - SheetFirstDataRow;
    std::printf("recorded %.1f s at 00:00:01 from %s (after the one-second start pause): %d "
                "rows, %d DataArrive; first row %s, last row %s, T1 %s\n",
                elapsed - 1.0, qPrintable(startedAt.toString(QStringLiteral("hh:mm:ss.zzz"))), rows,
                samples, qPrintable(w.grdFile.TextMatrix(SheetFirstDataRow, 3)),
                qPrintable(w.grdFile.TextMatrix(w.grdFile.Rows() - 1, 3)),
                qPrintable(w.grdFile.TextMatrix(w.grdFile.Rows() - 1, 5)));
    std::printf("CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    rig.close();
    return 0;
}
