#pragma once
// The trend chart: fast lines against the sample number, a cursor, and the chart's own
// mouse tools: dragging a rectangle with the left button zooms into it, dragging with the
// right button pans, and a click picks a line or reports the background. Repaints after
// data changes are coalesced to at most 25 a second.

#include "views/SamplePlot.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class FastLineSeries;
class GraphCursorTool;
class QPrinter;
class QRubberBand;

class GraphChart : public SamplePlot
{
    Q_OBJECT

  public:
    /// Axes numbered as the chart's scroll question names them.
    enum ChartAxis { AxisLeft = 0, AxisTop = 1, AxisRight = 2, AxisBottom = 3 };
    /// Mouse buttons and shift keys as the click reports carry them.
    enum { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4 };
    enum { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

    explicit GraphChart(QWidget *parent = nullptr);

    /// Where the date-and-time text of the samples at x comes from (the window keeps it
    /// once for all lines).
    void SetPointTimes(std::function<QString(qint64 x)> source) { m_pointTime = std::move(source); }

    FastLineSeries *AddSeries(const QString &title, const QColor &color);
    /// The line at index, or nullptr.
    FastLineSeries *Series(int index) const;
    GraphCursorTool *Cursor() const { return m_cursor; }

    /// An automatic axis follows the data: the bottom axis spans the points' x, the left
    /// axis their values.
    void SetAutomatic(ChartAxis axis, bool automatic);
    /// Fixes an axis to a range; it stays there until set otherwise.
    void SetAxisRange(ChartAxis axis, double min, double max);
    /// Smallest and largest value of all lines' points; false when there is no point.
    bool ValueExtremes(double &min, double &max) const;
    /// After points were added: automatic axes follow and a repaint is queued.
    void PointsAdded();

    /// Zooms both axes in (above 100) or out (below 100) about their middle: each end
    /// moves by (percent − 100) per cent of the range.
    void ZoomPercent(double percent);
    void SetZoomRect(bool on) { m_zoomRect = on; }
    /// 0 none, 3 both directions.
    void SetPanning(int mode) { m_panning = mode; }

    /// Queues one repaint; many calls within 40 ms give one repaint.
    void ScheduleReplot();
    /// Runs a queued repaint now.
    void FlushReplot();

    // The header and legend shown for printing only.
    void ClearTitle() { m_titleLines.clear(); }
    void AddTitleLine(const QString &line) { m_titleLines.append(line); }
    void SetTitleVisible(bool visible);
    void SetLegendVisible(bool visible);
    /// Prints the chart onto the printer inside margins of 5, 10, 7 and 5 per cent of the
    /// printable area (left, top, right, bottom), with the header and the legend when they
    /// are visible; false when the printer cannot be painted on.
    bool PrintChart(QPrinter &printer);

  Q_SIGNALS:
    /// A click on or within 3 pixels of a line; the lowest index wins.
    void ClickSeries(int series, int point, int button, int shift, int x, int y);
    /// A click that hit no line.
    void ClickBackground(int button, int shift, int x, int y);
    /// Asks before panning moves an axis to a new range; a receiver may clear allow.
    void AllowScroll(int axis, double &newMin, double &newMax, bool &allow);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    /// Label of the point at x: that of the first line with a point there.
    QString PointLabel(qint64 x) const;
    QCPAxis *AxisOf(ChartAxis axis) const;
    void ApplyAutomaticRanges();
    void Click(const QMouseEvent *event);
    void PanTo(const QPoint &pos);
    void ZoomToRubberBand();
    /// Breaks the header's lines to the room a chart of that width leaves it.
    void FitTitle(int chartWidth);

    GraphCursorTool *m_cursor = nullptr;
    std::function<QString(qint64 x)> m_pointTime;
    QTimer m_replotTimer;
    bool m_hiddenChanges = false;
    bool m_bottomAutomatic = false;
    bool m_leftAutomatic = false;
    bool m_zoomRect = true;
    int m_panning = 3;

    // Mouse state between press and release.
    enum class Drag { None, Rectangle, Pan, Cursor };
    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QCPRange m_pressBottom;
    QCPRange m_pressLeft;
    QRubberBand *m_rubberBand = nullptr;

    QStringList m_titleLines;
    QCPTextElement *m_title = nullptr;
    QCPLayoutGrid *m_legendColumn = nullptr;
};
