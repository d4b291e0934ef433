#pragma once
// Plain rules of the trend chart, kept apart from the window so they can be checked
// without one: the left-axis fit, the value and point-label texts, the cursor's rounding
// and where a mark is drawn.

#include <QByteArrayView>
#include <QLineF>
#include <QString>
#include <QVector>

/// A range of an axis.
struct AxisSpan {
    double Min = 0;
    double Max = 0;
};

/// The left axis fitted to the extremes of the plotted values: a margin of a tenth of the
/// data range on both sides, a tenth of the maximum when the range is 0, and never less
/// than 2.5.
AxisSpan FitLeftAxis(double min, double max);

/// A value as "#,##0.0": thousands separated by commas, one decimal, rounded half away
/// from zero on its 15-significant-digit decimal form (1.15 gives "1.2"). A result of zero
/// carries no sign.
QString FormatChartValue(double v);

/// The label of a plotted point: its time text read as a date and time and written
/// "yyyy/mm/dd" CR LF "hh:mm:ss". A time text that is no date comes back unchanged, so a
/// damaged file still shows what it holds.
QString PointLabelText(const QString &time);

/// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double v);

/// Where a chart draws a mark: "OFL" at the upper limit, " -OFL" at the lower one, each as
/// the over-range tests read it (RangeHighLimit, RangeLowLimit); false for a limit that is
/// not numeric and for any other text ("OPEN", an empty or damaged cell), which leaves a gap.
bool MarkPlotValue(QStringView text, double &y);

/// The straight segments that draw a polyline of pixel points to within tolerance pixels:
/// runs of points that a straight line passes within tolerance of become one segment. A
/// point with a coordinate that is not a number breaks the line; a point alone between
/// breaks becomes a segment of no length, so it still shows.
QVector<QLineF> PixelSegments(const QVector<QPointF> &points, double tolerance);
