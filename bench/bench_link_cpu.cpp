// CPU cost of the link while it polls a meter: the simulator on a pseudo-terminal, the
// 450 ms poll timer, live readings for the first half of the run, keep-alive model
// queries for the second. Prints the process CPU time as a share of one core.
//
//   bench_link_cpu [seconds]      (default 30; goal: below 2 %)

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "platform/MSComm.h"
#include "tests/support/MeterSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using BenchSupport::cpuSeconds;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    MeterSimulator sim({"--pace"});
    if (!sim.start(3)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        return 1;
    }
    MSComm comm;
    QTimer timer;
    clsComm link;
    link.Initialize(0, &comm, &timer);
    link.PortNum = sim.port();
    link.AppMode = lmInit;
    link.setTimerInterval(450);

    int ticks = 0;
    int unanswered = 0;
    QObject::connect(&link, &clsComm::Updated, &link, [&] {
        ++ticks;
        if (link.Semaphore() > 0 || !link.LastTxSuccess)
            ++unanswered;
        if (link.AppMode == lmConnected && ticks == 1)
            link.AppMode = lmRealTime;
    });
    QTimer::singleShot(seconds * 500, &link, [&] { link.AppMode = lmConnected; });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);

    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    link.setTimerEnable(true);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    link.Dispose();

    const QStringList frames = sim.receivedFrames();
    std::printf("run %.1f s, %d ticks (%d without an answer), model %d, %d model queries, "
                "%d live requests\n",
                elapsed, ticks, unanswered, link.Model(),
                int(frames.count(QStringLiteral("EC 80 F3"))),
                int(frames.count(QStringLiteral("EC D0 F3"))));
    std::printf("CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    return 0;
}
