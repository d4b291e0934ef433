// How the graph window holds up with a VK514 recording of 100,000 samples (six lines,
// 600,000 points): rebuilding from the data store with its progress reports, one repaint
// after a zoom, a pan and a cursor move, and the live path sample by sample, each sample's
// handling timed together with the repaint it causes.
// Run a Release build by hand: ./build/bench/bench_graph

#include "bench/BenchSupport.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/GraphChart.h"
#include "views/frmGraphData.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace
{

int kSamples = 100000;        // a smaller count may be given as the first argument
constexpr int kWindow = 1000; // samples timed around each mark of the live path
constexpr int kRepeats = 21;  // repaints timed per interaction

using BenchSupport::median;
using BenchSupport::residentMB;

/// A sample of a plausible recording: each input drifts slowly (an hour-long swing of a few
/// degrees) with a little noise; every 20,000 samples T3 goes over range for 30 samples and
/// T4 reads open for 60 (a probe pulled out), and a single T4 sample in 997 reads open.
void nextSample(int i)
{
    const auto value = [i](double base, double swing, int period, int seed) {
        const double noise = double((i * 7919 + seed * 104729) % 101 - 50) / 250.0;
        return QString::number(base + swing * std::sin(6.283185307 * i / period) + noise, 'f', 1);
    };
    ConvData.DateTime = QDateTime(QDate(2026, 1, 2), QTime(0, 0))
                            .addSecs(i)
                            .toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    ConvData.SetTemp = value(20, 1, 5000, 0);
    ConvData.T1 = value(25, 4, 3600, 1);
    ConvData.T2 = value(21, 3, 4100, 2);
    const int phase = i % 20000;
    ConvData.T3 = phase >= 10000 && phase < 10030 ? MarkOfl : value(60, 12, 2900, 3);
    ConvData.T4 = (phase >= 5000 && phase < 5060) || i % 997 == 0 ? MarkOpen : value(8, 2, 5300, 4);
}

QAction *button(const QString &tip)
{
    const auto *bar = frmGraphData::loaded()->findChild<QToolBar *>(QStringLiteral("tlbMenu"));
    for (QAction *action : bar->actions()) {
        if (action->toolTip() == tip)
            return action;
    }
    return nullptr;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

/// Median of kRepeats runs of one action followed by the repaint it causes.
double timeRepaint(GraphChart *chart, const std::function<void(int)> &action)
{
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < kRepeats; ++i) {
        QApplication::processEvents();
        clock.start();
        action(i);
        chart->replot(QCustomPlot::rpImmediateRefresh);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        kSamples = std::max(2 * kWindow, atoi(argv[1]));
    BenchSupport::useCelsiusVk514();

    frmMdiMain main;
    main.resize(1100, 700);
    main.show();
    InitDataGrid(main.grdFile, dmRealTime, QDateTime::currentDateTime());
    for (int i = 1; i <= kSamples; ++i) {
        nextSample(i);
        AddDataRow(main.grdFile);
    }
    frmGraphData::instance()->Show();
    auto *chart = frmGraphData::loaded()->findChild<GraphChart *>(QStringLiteral("grpData"));
    QApplication::processEvents();

    // Rebuild from the store, as after File > Open.
    main.mnMode = dmFileData;
    malloc_trim(0);
    const double before = residentMB();
    QElapsedTimer clock;
    clock.start();
    Q_EMIT main.FileDataArrive(0);
    const double rebuildMs = double(clock.nsecsElapsed()) / 1e6;
    const double extraMB = residentMB() - before;
    std::printf("rebuild of %d VK514 rows (FileDataArrive): %.0f ms, %.1f MB more resident\n",
                kSamples, rebuildMs, extraMB);
    chart->replot(QCustomPlot::rpImmediateRefresh);

    // Interaction on the 600,000 points.
    const double zoomMs = timeRepaint(chart, [](int i) {
        button(i % 2 ? QStringLiteral("Zoom Out") : QStringLiteral("Zoom In"))->trigger();
    });
    button(QStringLiteral("Autoscale"))->trigger();
    const QPointF middle = chart->axisRect()->rect().center();
    const double panMs = timeRepaint(chart, [chart, middle](int i) {
        const QPointF to = middle + QPointF(i % 2 ? -40 : 40, i % 2 ? 10 : -10);
        sendMouse(chart, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
        sendMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
        sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    });
    button(QStringLiteral("Autoscale"))->trigger();
    button(QStringLiteral("Cursor Free"))->trigger();
    std::vector<double> cursorMs;
    for (int i = 0; i < kRepeats; ++i) {
        QApplication::processEvents();
        clock.start();
        sendMouse(chart, QEvent::MouseMove, middle + QPointF(i * 5 - 50, i), Qt::NoButton,
                  Qt::NoButton);
        chart->repaint();
        cursorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    button(QStringLiteral("Cursor Free"))->trigger();
    std::printf("one repaint on %d points: zoom %.1f ms, pan %.1f ms, cursor move %.1f ms\n",
                kSamples * 6, zoomMs, panMs, median(cursorMs));

    // The live path: each DataArrive with the repaint it causes.
    main.mnMode = dmRealTime;
    Q_EMIT main.TestStart();
    const double emptyMs = timeRepaint(chart, [](int) {});
    std::vector<double> early;
    std::vector<double> late;
    std::vector<double> handlerOnly;
    for (int i = 1; i <= kSamples; ++i) {
        nextSample(i);
        const bool timed =
            (i > 1000 - kWindow / 2 && i <= 1000 + kWindow / 2) || i > kSamples - kWindow;
        if (!timed) {
            Q_EMIT main.DataArrive(i);
            continue;
        }
        QApplication::processEvents();
        clock.start();
        Q_EMIT main.DataArrive(i);
        if (i > 1000 + kWindow / 2)
            handlerOnly.push_back(double(clock.nsecsElapsed()) / 1e6);
        chart->FlushReplot();
        QApplication::processEvents(); // the widget's paint
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        (i <= 1000 + kWindow / 2 ? early : late).push_back(ms);
    }
    const double m1 = median(early);
    const double m2 = median(late);
    std::printf("live DataArrive with its repaint, median: %.3f ms at 1,000 samples, "
                "%.3f ms at %d (ratio %.2f)\n",
                m1, m2, kSamples, m1 > 0 ? m2 / m1 : 0);
    std::printf("  of which: the handler alone %.3f ms; a repaint of the empty chart %.3f ms, "
                "of the full chart %.3f ms\n",
                median(handlerOnly), emptyMs, timeRepaint(chart, [](int) {}));
    frmGraphData::unload();
    return 0;
}
