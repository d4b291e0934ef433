#pragma once
// One line of the trend chart: points in ascending x, and a drawing that costs per pixel,
// not per point, so a million samples redraw at once. A missing x (a sample whose value
// could not be drawn) leaves a gap in the line. A point carries the date-and-time label of
// its x unless it stands for an over-range mark; the chart keeps the texts, once for all
// lines.
//
// The points are kept here rather than in the chart kit's container, in about 10.3 bytes
// each: the value's 8, its share of the block index's 2.3 (MinMaxIndex), and the x positions
// as runs of consecutive sample numbers, which one recording or file makes a single run of.
// The kit's line then draws, hit-tests and ranges from them.

#include "views/rules/MinMaxIndex.h"

#include <qcustomplot.h>

#include <functional>
#include <vector>

class FastLineSeries : public QCPGraph
{
    Q_OBJECT

  public:
    FastLineSeries(QCPAxis *keyAxis, QCPAxis *valueAxis);

    /// Adds one point; labelled is false for a point without label (an over-range mark).
    /// Points stay in ascending x.
    void AddPoint(double x, double y, bool labelled);
    /// Room for n more points.
    void Reserve(int n);

    int Count() const { return int(m_values.size()); }
    double XValue(int index) const;
    double YValue(int index) const { return m_values[std::size_t(index)]; }
    /// Whether the point carries the label of its x.
    bool HasLabel(int index) const;
    /// The point's label: "yyyy/mm/dd" CR LF "hh:mm:ss", or empty for a point without one.
    QString Label(int index) const;
    /// Where the date-and-time texts of the x positions come from; owned by the chart.
    void SetPointTimes(const std::function<QString(qint64 x)> *times) { m_times = times; }

    /// Index of the point whose x is exactly x, or -1.
    int IndexOfX(double x) const;
    /// Index of the point nearest to x along the bottom axis, or -1 when there is none.
    int NearestIndex(double x) const;

    /// Smallest and largest y of all points; false when there are none.
    bool ValueExtremes(double &min, double &max) const;

    double selectTest(const QPointF &pos, bool onlySelectable,
                      QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

  protected:
    void draw(QCPPainter *painter) override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

  private:
    /// Points from index First on lie one x apart, starting at X.
    struct Run {
        int First;
        double X;
    };

    /// Index of the first point at or after x (Count() when none).
    int LowerBound(double x) const;
    /// Index of the run that holds point index.
    std::size_t RunOf(int index) const;
    void RebuildRuns(const std::vector<double> &keys);
    void RebuildIndex();

    /// The points [first, last) as the line to draw, in axis coordinates.
    QVector<QCPGraphData> LineData(int first, int last) const;
    void AppendGapped(QVector<QCPGraphData> *lineData, int i, int first) const;
    void SampleByPixel(QVector<QCPGraphData> *lineData, int first, int last) const;
    void SampleByBlocks(QVector<QCPGraphData> *lineData, int first, int last) const;
    /// The visible points as pixel points, with a point beyond each edge.
    QVector<QPointF> VisibleLines() const;

    std::vector<double> m_values;
    static_assert(sizeof(double) == 8, "a point's value takes 8 bytes");
    std::vector<Run> m_runs;
    std::vector<double> m_unlabelledXs; // ascending; marks are few
    const std::function<QString(qint64 x)> *m_times = nullptr;
    MinMaxIndex m_index;
    double m_min = 0;
    double m_max = 0;
};
