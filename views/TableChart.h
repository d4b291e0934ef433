#pragma once
// The trend chart of a table window: one line of the channel's samples against the sample
// number, rescaled after every point from running extremes (never a pass over all points),
// repainted at most about 25 times a second, copied and printed with a header.

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <limits>

class QCPGraph;
class QCPGraphData;
class QCPRange;
class QCustomPlot;
class QPixmap;
class QPrinter;
class QTimer;
class QWidget;

class TableChart : public QObject
{
    Q_OBJECT

  public:
    /// Axis numbers of the chart's scroll permission check.
    static constexpr int LeftAxis = 2;
    static constexpr int BottomAxis = 3;

    /// parent owns the chart widget.
    TableChart(QWidget *parent, std::function<QString(qint64 x)> labelSource);

    QCustomPlot *widget() const { return m_plot; }

    /// Removes every point, sets the titles and fixes the empty chart's ranges.
    void InitGraph(const QColor &color, const QString &unitSymbol);
    void SetLeftTitle(const QString &unitSymbol);
    QString LeftTitle() const;
    QString BottomTitle() const;
    QColor SeriesColor() const;

    int PointCount() const;
    /// Adds one point at the end of the line (or in x order).
    void AddPoint(double x, double y);
    /// Adds points in ascending x at once.
    void AddPoints(const QVector<QCPGraphData> &points);
    /// Fits the axes to the points: the bottom axis to their x range, the left axis to
    /// their y range with a margin.
    void ScaleAxis();
    /// The left axis range that ScaleAxis sets for a y range from min to max.
    static void AxisRange(double min, double max, double &low, double &high);
    /// Refuses a scroll that would move the bottom axis below 0.
    static void BlockNegativeScroll(int axis, double &newMin, double &newMax, bool &allow);

    /// Range of the left and of the bottom axis as last set.
    QCPRange LeftRange() const;
    QCPRange BottomRange() const;

    /// Prints the chart onto the printer, header lines above it; false when the printer
    /// could not be started.
    bool Print(QPrinter &printer, const QStringList &titleLines);
    /// The chart as a picture.
    QPixmap Picture();

    /// Repaints now if a repaint is due (before the chart is shown).
    void Flush();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void scheduleReplot();
    void guardBottomAxis(const QCPRange &newRange, const QCPRange &oldRange);

    QCustomPlot *m_plot = nullptr;
    QCPGraph *m_series = nullptr;
    QTimer *m_replot = nullptr;
    bool m_guarding = false;
    // Points came while the chart was hidden: it repaints when shown again.
    bool m_stale = false;
    // Extremes of the points plotted since the last reset.
    double m_minX = std::numeric_limits<double>::infinity();
    double m_maxX = -std::numeric_limits<double>::infinity();
    double m_minY = std::numeric_limits<double>::infinity();
    double m_maxY = -std::numeric_limits<double>::infinity();
};
