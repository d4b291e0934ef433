#pragma once
// One line of the trend chart: points in ascending x, and a drawing that costs per pixel,
// not per point, so a million samples redraw at once. A missing x (a sample whose value
// could not be drawn) leaves a gap in the line. A point carries the date-and-time label of
// its x unless it stands for an over-range mark; the chart keeps the texts, once for all
// lines.

#include "views/MinMaxIndex.h"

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

    int Count() const { return data()->size(); }
    double XValue(int index) const { return (data()->constBegin() + index)->key; }
    double YValue(int index) const { return (data()->constBegin() + index)->value; }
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

  protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
                              const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;

  private:
    class Points;

    void AppendGapped(QVector<QCPGraphData> *lineData, QCPGraphDataContainer::const_iterator it,
                      QCPGraphDataContainer::const_iterator first) const;
    void SampleByPixel(QVector<QCPGraphData> *lineData,
                       const QCPGraphDataContainer::const_iterator &begin,
                       const QCPGraphDataContainer::const_iterator &end) const;
    void SampleByBlocks(QVector<QCPGraphData> *lineData, int first, int last) const;
    void RebuildIndex();

    QSharedPointer<Points> m_points;
    std::vector<double> m_unlabelledXs; // ascending; marks are few
    const std::function<QString(qint64 x)> *m_times = nullptr;
    MinMaxIndex m_index;
    std::vector<double> m_blockKeys; // x of the first point of each block of the index
    double m_min = 0;
    double m_max = 0;
};
