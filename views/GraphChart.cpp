#include "views/GraphChart.h"

#include "views/FastLineSeries.h"
#include "views/GraphCursorTool.h"
#include "views/SampleTicker.h"
#include "views/ValueTicker.h"

#include <QPrinter>
#include <QRubberBand>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int ClickSlack = 3;    // pixels a press may move and still count as a click
constexpr int LineTolerance = 3; // pixels around a line that count as a click on it
constexpr int ReplotPeriod = 40; // ms: at most 25 repaints a second
constexpr double ScreenDpi = 96; // the chart's own pixels, also when printed
// Print margins in per cent of the printable area: left, top, right, bottom.
constexpr double PrintMargins[4] = {5, 10, 7, 5};
// The least room, in the chart's own pixels, the chart is laid out in on paper: a smaller
// page gets it shrunk rather than its parts squeezed over one another.
constexpr double LeastPrintWidth = 480;
constexpr double LeastPrintHeight = 360;
constexpr int PrintPadding = 8; // pixels between the printed chart's edge and what it holds

/// Fonts sized in pixels, so a printout scales them with the lines.
QFont PixelFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font(base);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

/// The text broken into lines no wider than width: at spaces where it can, anywhere in a
/// word longer than that.
QStringList WrapToWidth(const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

int ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return GraphChart::ButtonLeft;
    case Qt::RightButton:
        return GraphChart::ButtonRight;
    case Qt::MiddleButton:
        return GraphChart::ButtonMiddle;
    default:
        return 0;
    }
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? GraphChart::ShiftKey : 0) |
           (modifiers & Qt::ControlModifier ? GraphChart::CtrlKey : 0) |
           (modifiers & Qt::AltModifier ? GraphChart::AltKey : 0);
}

} // namespace

GraphChart::GraphChart(QWidget *parent) : SamplePlot(parent)
{
    setInteractions(QCP::Interactions());
    // Lines drawn segment by segment: one long wide polyline costs the stroker far more.
    setPlottingHint(QCP::phFastPolylines, true);
    setAutoAddPlottableToLegend(true);
    setMouseTracking(true); // the free cursor follows the mouse without a button held
    axisRect()->setBackground(Qt::white);

    const QFont labels = PixelFont(font(), 11);
    for (QCPAxis *axis : {xAxis, yAxis}) {
        axis->setTickLabelFont(labels);
        axis->setLabelFont(labels);
        axis->setTickLength(0, 5);
        axis->setSubTickLength(0, 3);
    }
    xAxis->setTicker(
        QSharedPointer<SampleTicker>::create(xAxis, [this](qint64 x) { return PointLabel(x); }));
    xAxis->setSubTicks(false);
    yAxis->setTicker(QSharedPointer<ValueTicker>::create(yAxis));

    // The legend is printed beside the chart, never shown on screen.
    axisRect()->insetLayout()->take(legend);
    legend->setVisible(false);
    legend->setFont(labels);

    m_cursor = new GraphCursorTool(this);
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_replotTimer.setSingleShot(true);
    m_replotTimer.setInterval(ReplotPeriod);
    connect(&m_replotTimer, &QTimer::timeout, this, &GraphChart::FlushReplot);
}

FastLineSeries *GraphChart::AddSeries(const QString &title, const QColor &color)
{
    auto *series = new FastLineSeries(xAxis, yAxis); // owned by the chart
    series->SetPointTimes(&m_pointTime);
    series->setName(title);
    series->setPen(QPen(color, 2));
    return series;
}

FastLineSeries *GraphChart::Series(int index) const
{
    return index >= 0 && index < graphCount() ? qobject_cast<FastLineSeries *>(graph(index))
                                              : nullptr;
}

QString GraphChart::PointLabel(qint64 x) const
{
    // A plain number while the chart holds no point at all, so an empty chart still reads
    // as an axis.
    bool anyPoint = false;
    for (int i = 0; i < graphCount(); ++i) {
        const FastLineSeries *series = Series(i);
        if (!series || series->Count() == 0)
            continue;
        anyPoint = true;
        const int index = series->IndexOfX(double(x));
        if (index >= 0)
            return series->Label(index).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return anyPoint ? QString() : QString::number(x);
}

QCPAxis *GraphChart::AxisOf(ChartAxis axis) const
{
    switch (axis) {
    case AxisLeft:
        return yAxis;
    case AxisBottom:
        return xAxis;
    case AxisTop:
        return xAxis2;
    case AxisRight:
        return yAxis2;
    }
    return nullptr;
}

void GraphChart::SetAutomatic(ChartAxis axis, bool automatic)
{
    if (axis == AxisBottom)
        m_bottomAutomatic = automatic;
    else if (axis == AxisLeft)
        m_leftAutomatic = automatic;
    ApplyAutomaticRanges();
}

void GraphChart::SetAxisRange(ChartAxis axis, double min, double max)
{
    if (axis == AxisBottom)
        m_bottomAutomatic = false;
    else if (axis == AxisLeft)
        m_leftAutomatic = false;
    if (QCPAxis *target = AxisOf(axis))
        target->setRange(min, max);
    ScheduleReplot();
}

bool GraphChart::ValueExtremes(double &min, double &max) const
{
    bool found = false;
    for (int i = 0; i < graphCount(); ++i) {
        double lo = 0;
        double hi = 0;
        const FastLineSeries *series = Series(i);
        if (!series || !series->ValueExtremes(lo, hi))
            continue;
        min = found ? std::min(min, lo) : lo;
        max = found ? std::max(max, hi) : hi;
        found = true;
    }
    return found;
}

void GraphChart::ApplyAutomaticRanges()
{
    // Kept as points arrive, so following the data costs nothing per sample.
    if (m_bottomAutomatic) {
        bool found = false;
        double lo = 0;
        double hi = 0;
        for (int i = 0; i < graphCount(); ++i) {
            const FastLineSeries *series = Series(i);
            if (!series || series->Count() == 0)
                continue;
            const double first = series->XValue(0);
            const double last = series->XValue(series->Count() - 1);
            lo = found ? std::min(lo, first) : first;
            hi = found ? std::max(hi, last) : last;
            found = true;
        }
        if (found)
            xAxis->setRange(lo == hi ? lo - 1 : lo, lo == hi ? hi + 1 : hi);
    }
    double lo = 0;
    double hi = 0;
    if (m_leftAutomatic && ValueExtremes(lo, hi))
        yAxis->setRange(lo == hi ? lo - 1 : lo, lo == hi ? hi + 1 : hi);
}

void GraphChart::PointsAdded()
{
    ApplyAutomaticRanges();
    ScheduleReplot();
}

void GraphChart::ZoomPercent(double percent)
{
    for (QCPAxis *axis : {xAxis, yAxis}) {
        const QCPRange range = axis->range();
        const double delta = range.size() * (percent - 100.0) * 0.01;
        axis->setRange(range.lower + delta, range.upper - delta);
    }
    m_bottomAutomatic = false;
    m_leftAutomatic = false;
    replot(rpQueuedReplot);
}

void GraphChart::ScheduleReplot()
{
    if (!m_replotTimer.isActive())
        m_replotTimer.start();
}

void GraphChart::FlushReplot()
{
    m_replotTimer.stop();
    if (!isVisible()) {
        m_hiddenChanges = true; // drawn when the window shows again
        return;
    }
    m_hiddenChanges = false;
    replot(rpQueuedRefresh);
}

void GraphChart::showEvent(QShowEvent *event)
{
    SamplePlot::showEvent(event);
    if (m_hiddenChanges)
        FlushReplot();
}

// ---------------------------------------------------------------- mouse tools

void GraphChart::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressBottom = xAxis->range();
    m_pressLeft = yAxis->range();
    m_drag = Drag::None;
    if (event->button() == Qt::LeftButton) {
        if (m_cursor->Active() && !m_cursor->FollowMouse() &&
            m_cursor->IsOverLine(event->position())) {
            m_drag = Drag::Cursor;
        } else if (m_zoomRect && axisRect()->rect().contains(m_pressPos)) {
            m_drag = Drag::Rectangle;
            m_rubberBand->setGeometry(QRect(m_pressPos, QSize()));
        }
    } else if (event->button() == Qt::RightButton && m_panning != 0) {
        m_drag = Drag::Pan;
    }
    event->accept();
}

void GraphChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_drag) {
    case Drag::Cursor:
        m_cursor->MoveToPixel(event->position());
        break;
    case Drag::Rectangle:
        m_rubberBand->setGeometry(QRect(m_pressPos, pos).normalized());
        if ((pos - m_pressPos).manhattanLength() > ClickSlack)
            m_rubberBand->show();
        break;
    case Drag::Pan:
        PanTo(pos);
        break;
    case Drag::None:
        break;
    }
    if (m_cursor->Active() && m_cursor->FollowMouse() && axisRect()->rect().contains(pos))
        m_cursor->MoveToPixel(event->position());
    event->accept();
}

void GraphChart::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = (event->position().toPoint() - m_pressPos).manhattanLength() <= ClickSlack;
    if (m_drag == Drag::Rectangle && !click)
        ZoomToRubberBand();
    m_rubberBand->hide();
    m_drag = Drag::None;
    if (click)
        Click(event);
    event->accept();
}

void GraphChart::Click(const QMouseEvent *event)
{
    const QPointF pos = event->position();
    const int button = ButtonCode(event->button());
    const int shift = ShiftCode(event->modifiers());
    const int x = int(std::lround(pos.x()));
    const int y = int(std::lround(pos.y()));
    for (int i = 0; i < graphCount(); ++i) {
        FastLineSeries *series = Series(i);
        if (!series || series->Count() == 0)
            continue;
        const double distance = series->selectTest(pos, false);
        if (distance >= 0 && distance <= LineTolerance) {
            Q_EMIT ClickSeries(i, series->NearestIndex(xAxis->pixelToCoord(pos.x())), button, shift,
                               x, y);
            return;
        }
    }
    Q_EMIT ClickBackground(button, shift, x, y);
}

void GraphChart::PanTo(const QPoint &pos)
{
    // The chart follows the mouse: dragging right shows earlier samples.
    const QPoint moved = pos - m_pressPos;
    struct Step {
        ChartAxis axis;
        QCPAxis *target;
        QCPRange from;
        double pixels;
    };
    const Step steps[] = {{AxisBottom, xAxis, m_pressBottom, double(moved.x())},
                          {AxisLeft, yAxis, m_pressLeft, double(moved.y())}};
    for (const Step &step : steps) {
        const double shift = step.target->pixelToCoord(0) - step.target->pixelToCoord(step.pixels);
        double newMin = step.from.lower + shift;
        double newMax = step.from.upper + shift;
        bool allow = true;
        Q_EMIT AllowScroll(step.axis, newMin, newMax, allow);
        if (!allow)
            continue;
        step.target->setRange(newMin, newMax);
        if (step.axis == AxisBottom)
            m_bottomAutomatic = false;
        else
            m_leftAutomatic = false;
    }
    replot(rpQueuedReplot);
}

void GraphChart::ZoomToRubberBand()
{
    const QRect band = m_rubberBand->geometry().normalized();
    if (band.width() < 2 || band.height() < 2)
        return;
    xAxis->setRange(xAxis->pixelToCoord(band.left()), xAxis->pixelToCoord(band.right()));
    yAxis->setRange(yAxis->pixelToCoord(band.bottom()), yAxis->pixelToCoord(band.top()));
    m_bottomAutomatic = false;
    m_leftAutomatic = false;
    replot(rpQueuedReplot);
}

// ---------------------------------------------------------------- title, legend and print

void GraphChart::SetTitleVisible(bool visible)
{
    if (visible && !m_title) {
        m_title = new QCPTextElement(this, m_titleLines.join(QLatin1Char('\n')),
                                     PixelFont(font(), 13, true));
        m_title->setTextColor(Qt::black);
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, m_title);
    } else if (!visible && m_title) {
        plotLayout()->remove(m_title);
        m_title = nullptr;
        plotLayout()->simplify();
    }
}

void GraphChart::SetLegendVisible(bool visible)
{
    if (visible && !m_legendColumn) {
        int row = 0;
        for (int r = 0; r < plotLayout()->rowCount(); ++r) {
            if (plotLayout()->element(r, 0) == axisRect())
                row = r;
        }
        // The legend at the top of a column beside the chart; an empty element below it
        // takes the rest of the height.
        m_legendColumn = new QCPLayoutGrid;
        plotLayout()->addElement(row, 1, m_legendColumn);
        plotLayout()->setColumnStretchFactor(1, 0.01);
        m_legendColumn->addElement(0, 0, legend);
        m_legendColumn->addElement(1, 0, new QCPLayoutElement(this));
        m_legendColumn->setRowStretchFactor(0, 0.01);
        legend->setVisible(true);
    } else if (!visible && m_legendColumn) {
        m_legendColumn->take(legend);
        legend->setVisible(false);
        plotLayout()->remove(m_legendColumn);
        m_legendColumn = nullptr;
        plotLayout()->simplify();
    }
}

bool GraphChart::PrintChart(QPrinter &printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
    // The painter's origin is the printable area's corner and the margins are shares of that
    // area, so the chart lies where the printer can print whatever its paper.
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    const QRectF target(page.width() * PrintMargins[0] / 100, page.height() * PrintMargins[1] / 100,
                        page.width() * (100 - PrintMargins[0] - PrintMargins[2]) / 100,
                        page.height() * (100 - PrintMargins[1] - PrintMargins[3]) / 100);
    // Drawn at screen size and scaled onto the page, so lines and text keep their weight.
    const double scale =
        std::min({printer.resolution() / ScreenDpi, target.width() / LeastPrintWidth,
                  target.height() / LeastPrintHeight});
    const int width = int(target.width() / scale);
    const int height = int(target.height() / scale);
    // Off the chart's edges, where the legend's frame and the header would touch or be cut.
    const QMargins screenMargins = plotLayout()->margins();
    plotLayout()->setMargins(QMargins(PrintPadding, PrintPadding, PrintPadding, PrintPadding));
    FitTitle(width);
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    toPainter(&painter, width, height);
    painter.end();
    plotLayout()->setMargins(screenMargins);
    replot(rpQueuedReplot); // the screen layout again
    return true;
}

void GraphChart::FitTitle(int chartWidth)
{
    if (!m_title)
        return;
    // The header has the chart's width less the legend's column: a longer line (a long file
    // name) goes on over more lines rather than push the legend off the paper.
    const QMargins outer = plotLayout()->margins();
    const QMargins margins = m_title->margins();
    double room = chartWidth - outer.left() - outer.right() - margins.left() - margins.right();
    if (m_legendColumn)
        room -= m_legendColumn->minimumOuterSizeHint().width() + plotLayout()->columnSpacing();
    QStringList lines;
    for (const QString &line : std::as_const(m_titleLines))
        lines += WrapToWidth(line, m_title->font(), std::max(room, 1.0));
    m_title->setText(lines.join(QLatin1Char('\n')));
}
