// How a table window holds up with 100,000 samples: rebuilding it from the data store, the
// live append with many rows already shown, scrolling, and the memory it takes.
// Run a Release build by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_tables
// With --show table|top|chart|info it opens the windows over a short recording instead and
// stays up, for a look at them (under a display).

#include "bench/BenchSupport.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIdentityProxyModel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

int kSamples = 100000;       // --rows N for a shorter run
constexpr int kTimed = 2000; // appends timed at each mark

using BenchSupport::median;
using BenchSupport::residentMB;

/// This thread's processor time in milliseconds: waiting does not count.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void nextSample(int i)
{
    // Temperatures drift slowly with a tenth of jitter, as a thermocouple's do.
    const auto value = [i](int base) {
        return QString::number(base / 10.0 + 10.0 * std::sin((i + base) / 3000.0) +
                                   ((i * 7 + base) % 3) / 10.0,
                               'f', 1);
    };
    ConvData.DateTime = QStringLiteral("2026/01/%1 %2:%3:%4")
                            .arg(2 + i / 86400, 2, 10, QLatin1Char('0'))
                            .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                            .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0'));
    ConvData.SetTemp = value(200);
    ConvData.T1 = i % 1000 == 0 ? MarkOfl : value(230);
    ConvData.T2 = value(120);
    ConvData.T3 = value(310);
    ConvData.T4 = i % 997 == 0 ? MarkOpen : value(90);
}

void fillStore(frmMdiMain &w, int samples, qint16 mode)
{
    w.mnMode = mode;
    InitDataGrid(w.grdFile, mode, QDateTime::currentDateTime());
    for (int i = 1; i <= samples; ++i) {
        nextSample(i);
        AddDataRow(w.grdFile);
    }
}

frmTableData *openTable(const QString &channel)
{
    auto *t = new frmTableData;
    t->msInput = channel;
    t->Show();
    t->setWindowTitle(channel);
    t->parentWidget()->resize(533, 333);
    return t;
}

/// Measures the table window alone: the graph window it loads, hidden, for its line colour
/// would otherwise take every sample and every rebuild too (bench_graph measures that one).
void detachGraphWindow(frmMdiMain &w)
{
    if (frmGraphData *graph = frmGraphData::loaded())
        QObject::disconnect(&w, nullptr, graph, nullptr);
}

/// Counts the distinct rows a view reads while it paints.
class CountingProxy : public QIdentityProxyModel
{
  public:
    mutable QSet<int> rows;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            rows.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
};

/// Median processor time of live appends, each a stored sample and its DataArrive: the
/// best of five rounds of kTimed / 5, so other programs' load is shrugged off.
double timeAppends(frmMdiMain &w, int from)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        std::vector<double> us;
        for (int i = from; i < from + kTimed / 5; ++i) {
            nextSample(i);
            AddDataRow(w.grdFile);
            const double start = cpuMilliseconds();
            Q_EMIT w.DataArrive(w.grdFile.Rows() - SheetFirstDataRow);
            us.push_back((cpuMilliseconds() - start) * 1000.0);
            // The coalesced repaints and scrolls run as they would between samples.
            QApplication::processEvents();
        }
        from += kTimed / 5;
        best = std::min(best, median(us));
    }
    return best;
}

/// Median processor time of a sample with the scroll and the repaint it leads to, the
/// samples far enough apart for each to get its own repaint.
double timeShownSamples(frmMdiMain &w, int from)
{
    std::vector<double> ms;
    for (int i = from; i < from + 15; ++i) {
        nextSample(i);
        AddDataRow(w.grdFile);
        const double start = cpuMilliseconds();
        Q_EMIT w.DataArrive(w.grdFile.Rows() - SheetFirstDataRow);
        QTest::qWait(60);
        ms.push_back(cpuMilliseconds() - start);
    }
    return median(ms);
}

void benchRebuild(frmMdiMain &w)
{
    fillStore(w, kSamples, dmFileData);
    // Opened empty, as before a file is opened.
    w.mnMode = dmNone;
    frmTableData *t = openTable(QStringLiteral("T1"));
    detachGraphWindow(w);
    w.mnMode = dmFileData;
    QApplication::processEvents();
    malloc_trim(0);
    const double before = residentMB();
    QElapsedTimer clock;
    clock.start();
    Q_EMIT w.FileDataArrive(0);
    std::vector<double> ms{double(clock.nsecsElapsed()) / 1e6};
    QApplication::processEvents();
    malloc_trim(0);
    const double after = residentMB();
    // Again a few times: the median shrugs off other programs' noise.
    std::vector<double> cpu;
    for (int run = 0; run < 4; ++run) {
        clock.start();
        const double start = cpuMilliseconds();
        Q_EMIT w.FileDataArrive(0);
        cpu.push_back(cpuMilliseconds() - start);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
    }
    std::printf("LoadFileData (file opened), %d rows with chart: median %.0f ms, best %.0f ms "
                "of %d (processor time: median %.0f ms)\n",
                kSamples, median(ms), *std::min_element(ms.begin(), ms.end()), int(ms.size()),
                median(cpu));
    std::printf("memory of the window with %d rows over the empty window: %.1f MB\n", kSamples,
                after - before);

    // Scrolling: a second view over the same rows, counting which rows it reads.
    QTableView probe;
    CountingProxy proxy;
    proxy.setSourceModel(t->Table()->model());
    probe.setModel(&proxy);
    probe.resize(533, 300);
    probe.show();
    QApplication::processEvents();
    QScrollBar *bar = probe.verticalScrollBar();
    int most = 0;
    clock.start();
    for (int step = 0; step <= 100; ++step) {
        proxy.rows.clear();
        bar->setValue(bar->maximum() * step / 100);
        probe.viewport()->repaint();
        most = std::max(most, int(proxy.rows.size()));
    }
    std::printf("scrolling %d rows in 100 steps: %.1f ms per step, at most %d rows read "
                "per step\n",
                kSamples, double(clock.nsecsElapsed()) / 1e6 / 101, most);
    t->parentWidget()->close();
    QApplication::processEvents();
}

void benchAppend(frmMdiMain &w, bool chart)
{
    fillStore(w, 1000, dmRealTime);
    frmTableData *t = openTable(QStringLiteral("T1"));
    detachGraphWindow(w);
    w.show();
    if (chart)
        t->tlbMenuButton(4)->trigger();
    QApplication::processEvents();
    const double early = timeAppends(w, 1001);
    const double earlyShown = timeShownSamples(w, 1001 + kTimed);
    // Up to 100,000 rows shown, then time again.
    for (int i = 1016 + kTimed; i <= kSamples; ++i) {
        nextSample(i);
        AddDataRow(w.grdFile);
        Q_EMIT w.DataArrive(w.grdFile.Rows() - SheetFirstDataRow);
    }
    QApplication::processEvents();
    const double late = timeAppends(w, kSamples + 1);
    const double lateShown = timeShownSamples(w, kSamples + 1 + kTimed);
    std::printf("AddRealData (%s view), median: %.1f us at 1,000 rows, %.1f us at 100,000 "
                "rows (ratio %.2f)\n",
                chart ? "chart" : "table", early, late, late / early);
    std::printf("  a sample with its scroll and repaint (%s view), median processor time: "
                "%.2f ms at 1,000 rows, %.2f ms at 100,000 rows\n",
                chart ? "chart" : "table", earlyShown, lateShown);
    t->parentWidget()->close();
    QApplication::processEvents();
}

int show(frmMdiMain &w, const QString &what)
{
    w.resize(1000, 700);
    w.show();
    fillStore(w, 0, dmRealTime);
    frmTableData *t = openTable(QStringLiteral("T1"));
    t->parentWidget()->move(10, 10);
    Q_EMIT w.TestStart();
    for (int i = 1; i <= 60; ++i) {
        nextSample(i * 7);
        AddDataRow(w.grdFile);
        Q_EMIT w.DataArrive(w.grdFile.Rows() - SheetFirstDataRow);
    }
    if (what == QLatin1String("chart"))
        t->tlbMenuButton(4)->trigger();
    if (what == QLatin1String("top")) // the summary rows, once the last row was shown
        QTimer::singleShot(300, t, [t] { t->Table()->scrollToTop(); });
    if (what == QLatin1String("info")) {
        frmDataInfo info(&w);
        return info.exec();
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BenchSupport::useCelsiusVk514();
    frmMdiMain w;

    const QStringList args = app.arguments();
    const int rows = int(args.indexOf(QStringLiteral("--rows")));
    if (rows >= 0)
        kSamples = std::max(1000, args.value(rows + 1).toInt());
    const int at = int(args.indexOf(QStringLiteral("--show")));
    if (at >= 0)
        return show(w, args.value(at + 1));

    if (!args.contains(QStringLiteral("--append")))
        benchRebuild(w);
    if (args.contains(QStringLiteral("--rebuild")))
        return 0;
    benchAppend(w, false);
    benchAppend(w, true);
    frmLogProcess::Unload();
    frmGraphData::unload();
    return 0;
}
