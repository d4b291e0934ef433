/*
 * Holds the cursor's position in axis units (m_x, m_y) and shows it as two straight-line items on
 * a buffered layer above "main". Each move sets the values, snaps them to the followed line's
 * nearest point when Snap is on, then calls Redraw and RaiseChange in that order, so Change
 * reports the position already drawn.
 */
#include "views/GraphCursorTool.h"

#include "views/FastLineSeries.h"

#include <qcustomplot.h>

#include <cmath>

namespace
{
constexpr int LineTolerance = 3; // pixels either side of the cursor line that grab it
} // namespace

GraphCursorTool::GraphCursorTool(QCustomPlot *chart) : QObject(chart), m_chart(chart)
{
    chart->addLayer(QStringLiteral("cursor"), chart->layer(QStringLiteral("main")),
                    QCustomPlot::limAbove);
    m_layer = chart->layer(QStringLiteral("cursor"));
    m_layer->setMode(QCPLayer::lmBuffered);
    const QPen pen(Qt::black, 2, Qt::DashDotLine, Qt::SquareCap);
    for (QCPItemStraightLine **line : {&m_vertical, &m_horizontal}) {
        *line = new QCPItemStraightLine(chart);
        (*line)->setLayer(m_layer);
        (*line)->setPen(pen);
        (*line)->setSelectable(false);
        (*line)->setVisible(false);
    }
}

void GraphCursorTool::SetActive(bool active)
{
    m_active = active;
    Redraw();
}

void GraphCursorTool::SetSeries(FastLineSeries *series)
{
    m_series = series;
    // Only snaps here; nothing is redrawn until the next move or Redraw.
    if (m_snap && series)
        SnapToSeries();
}

void GraphCursorTool::SetXValue(double x)
{
    m_x = x;
    if (m_snap)
        SnapToSeries();
    Redraw();
}

int GraphCursorTool::SnapToSeries()
{
    // With no followed line or no point, -1 comes back and m_x, m_y stay as given.
    const int point = m_series ? m_series->NearestIndex(m_x) : -1;
    if (point >= 0) {
        m_x = m_series->XValue(point);
        m_y = m_series->YValue(point);
    }
    return point;
}

void GraphCursorTool::MoveToPixel(const QPointF &pixel)
{
    m_x = m_chart->xAxis->pixelToCoord(pixel.x());
    m_y = m_chart->yAxis->pixelToCoord(pixel.y());
    const int point = m_snap ? SnapToSeries() : -1;
    Redraw();
    RaiseChange(point);
}

void GraphCursorTool::MoveTo(double x, double y)
{
    m_x = x;
    m_y = y;
    const int point = m_snap ? SnapToSeries() : -1;
    Redraw();
    RaiseChange(point);
}

void GraphCursorTool::RaiseChange(int point)
{
    const int px = int(std::lround(m_chart->xAxis->coordToPixel(m_x)));
    const int py = int(std::lround(m_chart->yAxis->coordToPixel(m_y)));
    // The line index is -1 without Snap, even while a line is followed.
    Q_EMIT Change(px, py, m_x, m_y, m_snap ? SeriesIndex() : -1, point);
}

int GraphCursorTool::SeriesIndex() const
{
    if (!m_series)
        return -1;
    // A linear search, so a line removed from the chart gives -1.
    for (int i = 0; i < m_chart->graphCount(); ++i) {
        if (m_chart->graph(i) == m_series)
            return i;
    }
    return -1;
}

bool GraphCursorTool::IsOverLine(const QPointF &pixel) const
{
    return m_active && std::fabs(m_chart->xAxis->coordToPixel(m_x) - pixel.x()) <= LineTolerance;
}

void GraphCursorTool::Redraw()
{
    // Two points one unit apart set only the direction, so each line spans the whole chart at any
    // axis range.
    m_vertical->point1->setCoords(m_x, 0);
    m_vertical->point2->setCoords(m_x, 1);
    m_horizontal->point1->setCoords(0, m_y);
    m_horizontal->point2->setCoords(1, m_y);
    m_vertical->setVisible(m_active);
    m_horizontal->setVisible(m_active);
    if (m_chart->isVisible())
        m_layer->replot();
    else
        m_chart->replot(QCustomPlot::rpQueuedReplot); // its layer may not be set up yet
}
