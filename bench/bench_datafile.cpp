// Data files of a long recording: File > Save and File > Open of 100,000 VK514 samples on
// the main window with the graph window and the T1 table window open, and the load alone
// beside Python's csv.reader reading the same file into a list.
// Run a Release build by hand: ./build/bench/bench_datafile  (python3 on the PATH)

#include "bench/BenchSupport.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "views/frmGraphData.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace
{

constexpr int kSamples = 100000;
constexpr int kRuns = 5;

using BenchSupport::median;

void fillStore(DataSheet &grid)
{
    RawData.Model = mcVK514;
    InitDataGrid(grid, dmRealTime, QDateTime::currentDateTime());
    for (int i = 1; i <= kSamples; ++i) {
        BenchSupport::steppedVk514Sample(i);
        AddDataRow(grid);
    }
}

double timeCommand(frmMdiMain &w, const char *item)
{
    QElapsedTimer clock;
    clock.start();
    w.findChild<QAction *>(QLatin1String(item))->trigger();
    return double(clock.nsecsElapsed()) / 1e6;
}

/// Median milliseconds of Python's csv.reader reading the file into a list; -1 without Python.
double pythonMs(const QString &file)
{
    const QString script =
        QStringLiteral("import csv, sys, time\n"
                       "best = []\n"
                       "for _ in range(%1):\n"
                       "    t = time.perf_counter()\n"
                       "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "        rows = list(csv.reader(f))\n"
                       "    best.append((time.perf_counter() - t) * 1000)\n"
                       "    assert len(rows) == %2\n"
                       "best.sort()\n"
                       "print(best[len(best) // 2])\n")
            .arg(kRuns)
            .arg(kSamples + 20);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gUnit = ucCelsius;
    gInterval = QStringLiteral("00:00:01");
    SetTempRange(ttK);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("samples.csv"));
    BenchSupport::answerDialogsWith(file);

    frmMdiMain w;
    w.show();
    // The views a user would have open, as far as they exist in this build.
    w.findChild<QAction *>(QStringLiteral("mnuViewGraph"))->trigger();
    frmGraphData::instance()->Show();
    w.findChild<QAction *>(QStringLiteral("mnuViewT1"))->trigger();
    QCoreApplication::processEvents();

    std::vector<double> saves;
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
        fillStore(w.grdFile);
        w.mnMode = dmRealTime;
        w.mbChange = true;
        w.SetMenuState(mstRecordStopped);
        saves.push_back(timeCommand(w, "mnuFileSave"));
        if (w.mbChange)
            return 1;
        // Another model before, so that Open also rebuilds the graph window for the file's.
        RawData.Model = mcVK512;
        opens.push_back(timeCommand(w, "mnuFileOpen"));
        if (w.grdFile.Rows() != kSamples + 20)
            return 1;
        QCoreApplication::processEvents();
    }

    std::vector<double> loads;
    for (int run = 0; run < kRuns; ++run) {
        FlexGrid grid;
        QElapsedTimer clock;
        clock.start();
        if (!grid.LoadGrid(file, FlexGrid::flexFileCommaText))
            return 1;
        loads.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double python = pythonMs(file);

    std::printf("file: %d samples, %.1f MB\n", kSamples,
                double(QFileInfo(file).size()) / 1048576.0);
    std::printf("File > Save:  median %.0f ms of %d (goal below 500 ms)\n", median(saves), kRuns);
    std::printf("File > Open:  median %.0f ms of %d (goal below 1000 ms)\n", median(opens), kRuns);
    std::printf("LoadGrid:     median %.0f ms of %d\n", median(loads), kRuns);
    if (python < 0)
        std::printf("csv.reader:   python3 not found\n");
    else
        std::printf("csv.reader:   median %.0f ms of %d; load / csv.reader = %.2f\n", python, kRuns,
                    median(loads) / python);
    w.MDIForm_Unload();
    return 0;
}
