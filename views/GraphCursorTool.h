#pragma once
// The chart's cursor: a dash-dot cross of a vertical and a horizontal line. It either
// follows the mouse and reads wherever it is, or sits on the points of one line (snap) and
// is dragged along it. It is drawn on a layer of its own, so moving it repaints only itself.

#include "views/FastLineSeries.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

class QCPItemStraightLine;
class QCPLayer;
class QCustomPlot;

class GraphCursorTool : public QObject
{
    Q_OBJECT

  public:
    explicit GraphCursorTool(QCustomPlot *chart);

    bool Active() const { return m_active; }
    void SetActive(bool active);
    bool FollowMouse() const { return m_followMouse; }
    void SetFollowMouse(bool follow) { m_followMouse = follow; }
    bool Snap() const { return m_snap; }
    void SetSnap(bool snap) { m_snap = snap; }

    /// The line followed, or nullptr (also once that line has left the chart).
    FastLineSeries *Series() const { return m_series.data(); }
    void SetSeries(FastLineSeries *series);

    double XValue() const { return m_x; }
    double YValue() const { return m_y; }
    /// Puts the cursor at x; with Snap and a followed line holding points it moves to that
    /// line's point nearest to x and takes its value.
    void SetXValue(double x);

    /// Moves the cursor as the mouse does at a chart pixel: to the pixel's position, or to
    /// the followed line's nearest point with Snap; then raises Change.
    void MoveToPixel(const QPointF &pixel);
    /// Moves the cursor to a position in axis units as a mouse would, then raises Change.
    void MoveTo(double x, double y);

    /// Whether a pixel lies on the vertical cursor line (within 3 pixels) while it shows.
    bool IsOverLine(const QPointF &pixel) const;

    /// Places the lines where the values say and repaints the cursor's layer alone.
    void Redraw();

  Q_SIGNALS:
    /// The cursor moved: its pixel, its values, the followed line's index and the point's
    /// index (-1 for none).
    void Change(int x, int y, double xValue, double yValue, int series, int point);

  private:
    int SnapToSeries();
    int SeriesIndex() const;
    void RaiseChange(int point);

    QCustomPlot *m_chart;
    QCPLayer *m_layer = nullptr;
    QCPItemStraightLine *m_vertical = nullptr;
    QCPItemStraightLine *m_horizontal = nullptr;
    bool m_active = false;
    bool m_followMouse = true;
    bool m_snap = true;
    QPointer<FastLineSeries> m_series;
    double m_x = 0;
    double m_y = 0;
};
