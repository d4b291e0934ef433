#include "views/TableChart.h"

#include "views/SamplePlot.h"
#include "views/SampleTicker.h"
#include "views/ValueTicker.h"
#include "views/rules/modGraph.h"

#include <QEvent>
#include <QPrinter>
#include <QTimer>

#include <qcustomplot.h>

namespace
{

// The empty chart's ranges, until its first point.
constexpr double EmptyBottomMax = 50.0;
constexpr double EmptyLeftMax = 20.0;
// Repaints at most this often, whatever the sample rate.
constexpr int ReplotMs = 40;
// Print margins in per cent of the page: left, top, right, bottom.
constexpr double PrintMargins[4] = {5, 15, 10, 10};

} // namespace

TableChart::TableChart(QWidget *parent, std::function<QString(qint64)> labelSource)
    : QObject(parent)
{
    m_plot = new SamplePlot(parent);
    m_plot->setObjectName(QStringLiteral("grpData"));
    m_plot->setBackground(m_plot->palette().button());
    m_plot->axisRect()->setBackground(Qt::white);
    m_plot->setInteractions(QCP::iRangeDrag);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    m_plot->setNoAntialiasingOnDrag(true);
    // A 2-pixel line stroked as one polyline costs a tenth of a second over 100,000 points
    // with spikes in them; drawn segment by segment it costs a few milliseconds.
    m_plot->setPlottingHint(QCP::phFastPolylines, true);

    QCPAxis *bottom = m_plot->xAxis;
    bottom->setTicker(QSharedPointer<SampleTicker>::create(bottom, std::move(labelSource)));
    bottom->setSubTicks(false);
    bottom->setLabel(QStringLiteral("\nDate/Time"));

    QCPAxis *left = m_plot->yAxis;
    left->setTicker(QSharedPointer<QCPAxisTicker>(new ValueTicker(left)));
    left->setTickLength(0, 5);
    left->setSubTickLength(0, 3);
    left->setLabel(QStringLiteral("Temp(Cel)"));

    m_series = m_plot->addGraph(bottom, left);
    m_series->setName(QStringLiteral("T1"));
    m_series->setPen(QPen(Qt::red, 2));
    m_series->setLineStyle(QCPGraph::lsLine);
    m_series->setScatterStyle(QCPScatterStyle::ssNone);
    m_series->setAdaptiveSampling(true);

    m_replot = new QTimer(this);
    m_replot->setSingleShot(true);
    m_replot->setInterval(ReplotMs);
    connect(m_replot, &QTimer::timeout, this, [this] {
        m_stale = !m_plot->isVisible();
        if (!m_stale)
            m_plot->replot();
    });
    m_plot->installEventFilter(this);
    connect(bottom, qOverload<const QCPRange &, const QCPRange &>(&QCPAxis::rangeChanged), this,
            &TableChart::guardBottomAxis);
}

void TableChart::InitGraph(const QColor &color, const QString &unitSymbol)
{
    m_series->data()->clear();
    m_minX = m_minY = std::numeric_limits<double>::infinity();
    m_maxX = m_maxY = -std::numeric_limits<double>::infinity();
    m_plot->xAxis->setLabel(QStringLiteral("\nDate/Time"));
    SetLeftTitle(unitSymbol);
    m_plot->xAxis->setRange(0.0, EmptyBottomMax);
    m_plot->yAxis->setRange(0.0, EmptyLeftMax);
    QPen pen = m_series->pen();
    pen.setColor(color);
    m_series->setPen(pen);
    scheduleReplot();
}

void TableChart::SetLeftTitle(const QString &unitSymbol)
{
    m_plot->yAxis->setLabel(QStringLiteral("Temp(") + unitSymbol + QLatin1Char(')'));
}

QString TableChart::LeftTitle() const
{
    return m_plot->yAxis->label();
}

QString TableChart::BottomTitle() const
{
    return m_plot->xAxis->label();
}

QColor TableChart::SeriesColor() const
{
    return m_series->pen().color();
}

int TableChart::PointCount() const
{
    return m_series->data()->size();
}

void TableChart::AddPoint(double x, double y)
{
    m_series->addData(x, y);
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y);
}

void TableChart::AddPoints(const QVector<QCPGraphData> &points)
{
    if (points.isEmpty())
        return;
    // Handed over whole: the chart shares the list rather than copying it.
    m_series->data()->add(points, true);
    for (const QCPGraphData &p : points) {
        m_minX = std::min(m_minX, p.key);
        m_maxX = std::max(m_maxX, p.key);
        m_minY = std::min(m_minY, p.value);
        m_maxY = std::max(m_maxY, p.value);
    }
}

void TableChart::AxisRange(double min, double max, double &low, double &high)
{
    // The same fit as the graph window's left axis.
    const AxisSpan span = FitLeftAxis(min, max);
    low = span.Min;
    high = span.Max;
}

void TableChart::ScaleAxis()
{
    if (PointCount() == 0)
        return; // no points: the empty chart keeps its ranges
    double low = 0;
    double high = 0;
    AxisRange(m_minY, m_maxY, low, high);
    m_plot->yAxis->setRange(low, high);
    // A single sample number still needs a width to stand in.
    const double pad = m_minX == m_maxX ? 1.0 : 0.0;
    m_plot->xAxis->setRange(m_minX - pad, m_maxX + pad);
    scheduleReplot();
}

void TableChart::BlockNegativeScroll(int axis, double &newMin, double &, bool &allow)
{
    if (axis == BottomAxis && newMin < 0)
        allow = false;
}

void TableChart::guardBottomAxis(const QCPRange &newRange, const QCPRange &oldRange)
{
    // Only dragging can ask for it: the program's own ranges never start below 0.
    if (m_guarding)
        return;
    double lower = newRange.lower;
    double upper = newRange.upper;
    bool allow = true;
    BlockNegativeScroll(BottomAxis, lower, upper, allow);
    if (allow || oldRange.lower < 0)
        return;
    m_guarding = true;
    m_plot->xAxis->setRange(oldRange);
    m_guarding = false;
}

QCPRange TableChart::LeftRange() const
{
    return m_plot->yAxis->range();
}

QCPRange TableChart::BottomRange() const
{
    return m_plot->xAxis->range();
}

void TableChart::scheduleReplot()
{
    if (!m_replot->isActive())
        m_replot->start();
}

void TableChart::Flush()
{
    m_replot->stop();
    m_stale = false;
    m_plot->replot();
}

bool TableChart::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden (window minimized, table view) the chart skips its repaints; shown again it
    // catches up at once instead of at the next sample.
    if (watched == m_plot && event->type() == QEvent::Show && m_stale)
        Flush();
    return QObject::eventFilter(watched, event);
}

QPixmap TableChart::Picture()
{
    return m_plot->toPixmap();
}

bool TableChart::Print(QPrinter &printer, const QStringList &titleLines)
{
    // The title is the print header only: shown for the print, removed afterwards.
    QCPLayoutGrid *layout = m_plot->plotLayout();
    layout->insertRow(0);
    QFont titleFont = m_plot->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    auto *title = new QCPTextElement(m_plot, titleLines.join(QLatin1Char('\n')), titleFont);
    layout->addElement(0, 0, title);

    // Drawn at screen resolution, so fonts and pens keep their sizes on paper; the output
    // stays vector drawing.
    const int oldResolution = printer.resolution();
    printer.setResolution(96);
    QCPPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
        const double left = page.width() * PrintMargins[0] / 100;
        const double top = page.height() * PrintMargins[1] / 100;
        const double width = page.width() * (100 - PrintMargins[0] - PrintMargins[2]) / 100;
        const double height = page.height() * (100 - PrintMargins[1] - PrintMargins[3]) / 100;
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        painter.translate(left, top);
        m_plot->toPainter(&painter, int(width), int(height));
        painter.end();
    }
    printer.setResolution(oldResolution);

    layout->remove(title);
    layout->simplify();
    scheduleReplot();
    return started;
}
