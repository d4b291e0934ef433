// How the data store holds up over a long recording: appending 100,000 VK514 samples,
// saving and loading them, and the memory the loaded store takes.
// Run a Release build by hand: ./build/bench/bench_datastore

#include "bench/BenchSupport.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

constexpr int kSamples = 100000;
constexpr int kWindow = 1000; // appends timed around each mark

using BenchSupport::median;
using BenchSupport::residentMB;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchSupport::useCelsiusVk514();

    auto grid = std::make_unique<DataSheet>();
    InitDataGrid(*grid, dmRealTime, QDateTime::currentDateTime());

    // Time each of kWindow appends centred on 1,000 samples and of the last kWindow up to
    // 100,000; the median of each window shrugs off other programs' noise.
    std::vector<double> early;
    std::vector<double> late;
    QElapsedTimer clock;
    for (int i = 1; i <= kSamples; ++i) {
        BenchSupport::steppedVk514Sample(i);
        clock.start();
        AddDataRow(*grid);
        const double us = double(clock.nsecsElapsed()) / 1000.0;
        if (i > 1000 - kWindow / 2 && i <= 1000 + kWindow / 2)
            early.push_back(us);
        else if (i > kSamples - kWindow)
            late.push_back(us);
    }
    const double earlyUs = median(early);
    const double lateUs = median(late);
    std::printf("append at 1,000 rows:   %.2f us per sample (median)\n", earlyUs);
    std::printf("append at 100,000 rows: %.2f us per sample (median, %.2fx)\n", lateUs,
                lateUs / earlyUs);

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bench.csv"));
    clock.start();
    if (!grid->SaveGrid(name, FlexGrid::flexFileCommaText)) {
        std::printf("save failed: %s\n", qPrintable(grid->errorString()));
        return 1;
    }
    const double saveMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("save %d rows: %.1f ms (%.1f MB file)\n", grid->Rows(), saveMs,
                double(QFile(name).size()) / 1048576.0);

    grid.reset();
    malloc_trim(0);
    const double before = residentMB();
    auto loaded = std::make_unique<FlexGrid>();
    clock.start();
    if (!loaded->LoadGrid(name, FlexGrid::flexFileCommaText)) {
        std::printf("load failed: %s\n", qPrintable(loaded->errorString()));
        return 1;
    }
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    const double after = residentMB();
    std::printf("load %d rows x %d cols: %.1f ms\n", loaded->Rows(), loaded->Cols(), loadMs);
    std::printf("loaded store memory (RSS delta): %.1f MB\n", after - before);

    const bool ok = lateUs <= 1.5 * earlyUs && saveMs < 500 && loadMs < 500 && after - before < 100;
    std::printf("%s\n", ok ? "within goals" : "OUTSIDE GOALS");
    return ok ? 0 : 1;
}
