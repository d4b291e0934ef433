// CPU cost of the virtual meter: the main window linked to the meter simulator (paced at
// 9600 baud) with View > Virtual Meter open, the display polled twice a second and its
// readings changing every second. Prints the process CPU time over the run as a share of
// one core. Runs on the Qt platform of the environment: offscreen, or a display such as
// Xvfb (QT_QPA_PLATFORM=xcb DISPLAY=:NN) where the window is really drawn.
//
//   bench_vmeter_cpu [seconds] [model]      (defaults 30 and 3; goal: below 3 %)
//
// BENCH_STEADY=1 keeps the meter's display unchanged, for comparison.

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"
#include "vmeter/Segment.h"
#include "vmeter/VmActiveFlag.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace
{

using BenchSupport::cpuSeconds;

// Display replies whose readings differ: legends lit, minus signs, points, the colon.
const char *const kDisplays[] = {
    "FC1200011804010C1C3C060E06010203040F0108070F0F050601020300F3",
    "FC1200011804010C1C3C060E06010203050F0108060F0F050701020301F3",
    "FC1200011814010C1C3C060E06010203060F0108050F0F050801020302F3",
    "FC1200011814010C1C3C060E06010203070F0108040F0F050901020303F3",
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString model = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("3");

    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TempProgramFolder folder;
    folder.writeFile(QStringLiteral("bench.reg"), RegistryText::meterAtPort(3));
    const ScopedEnv registry("VK510_REGISTRY",
                             folder.filePath(QStringLiteral("bench.reg")).toUtf8());
    QLibrary library(QStringLiteral(VK510_SKINKEY_LIBRARY));
    const auto registerServer =
        reinterpret_cast<SkinKeyDllRegisterServer>(library.resolve("DllRegisterServer"));
    if (!registerServer || registerServer() != S_OK) {
        std::fprintf(stderr, "the picture-button library could not be registered\n");
        return 1;
    }
    MeterSimulator sim({"--pace", "--model", model, "--display", kDisplays[0]});
    if (!sim.start(3)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        return 1;
    }

    frmMdiMain window;
    if (!window.MDIForm_Load())
        return 1;
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (window.commManager()->Model() == 0 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    RawData.Model = static_cast<qint16>(window.commManager()->Model());
    if (RawData.Model == mcUnknown) {
        std::fprintf(stderr, "the meter did not answer\n");
        return 1;
    }

    double cpu0 = 0, cpu = 0, elapsed = 0;
    int draws = 0;
    QElapsedTimer wall;
    QTimer change;
    int shown = 0;
    QObject::connect(&change, &QTimer::timeout, [&] {
        shown = (shown + 1) % 4;
        sim.command(QStringLiteral("set display ") + QLatin1String(kDisplays[shown]));
    });
    // Starts measuring once the meter runs and has drawn its display; ends the run after.
    QTimer::singleShot(2000, &window, [&] {
        if (frmQ520Set *form = frmQ520Set::loadedInstance()) {
            for (Segment *digit : form->findChildren<Segment *>())
                QObject::connect(digit, &Segment::propertyChanged, [&] { ++draws; });
        }
        if (!qEnvironmentVariableIsSet("BENCH_STEADY"))
            change.start(1000);
        cpu0 = cpuSeconds();
        wall.start();
        QTimer::singleShot(seconds * 1000, &window, [&] {
            cpu = cpuSeconds() - cpu0;
            elapsed = double(wall.elapsed()) / 1000.0;
            change.stop();
            frmQ520Set::CloseForm();
        });
    });
    window.findChild<QAction *>(QStringLiteral("mnuViewSet"))->trigger();

    const QStringList frames = sim.receivedFrames();
    std::printf("platform %s, model %d, run %.1f s, %d digit writes (%.1f displays), %d display "
                "requests\n",
                qPrintable(QGuiApplication::platformName()), int(RawData.Model), elapsed, draws,
                draws / 16.0, int(frames.count(QStringLiteral("EC 86 F3"))));
    std::printf("CPU %.3f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    window.close();
    return 0;
}
