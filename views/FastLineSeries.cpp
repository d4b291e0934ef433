#include "views/FastLineSeries.h"

#include "views/rules/modGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Consecutive samples lie one x apart; a wider step means samples without a point between.
constexpr double GapStep = 1.5;

double DistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = 0;
    if (length2 > 0)
        t = std::clamp(((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

} // namespace

FastLineSeries::FastLineSeries(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis)
{
    setLineStyle(lsLine);
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    setSelectable(QCP::stNone);
    setAntialiased(false);
}

// ---------------------------------------------------------------- points

std::size_t FastLineSeries::RunOf(int index) const
{
    // Nearly always one run, or the newest.
    if (m_runs.size() == 1 || index >= m_runs.back().First)
        return m_runs.size() - 1;
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](int i, const Run &run) { return i < run.First; });
    return std::size_t(after - m_runs.begin()) - 1;
}

double FastLineSeries::XValue(int index) const
{
    const Run &run = m_runs[RunOf(index)];
    return run.X + (index - run.First);
}

int FastLineSeries::LowerBound(double x) const
{
    if (m_values.empty() || std::isnan(x))
        return Count();
    // The first run whose last x is at or after x holds the answer.
    const auto lastX = [this](std::size_t r) {
        const int end = r + 1 < m_runs.size() ? m_runs[r + 1].First : Count();
        return m_runs[r].X + (end - 1 - m_runs[r].First);
    };
    std::size_t lo = 0;
    std::size_t hi = m_runs.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (lastX(mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == m_runs.size())
        return Count();
    const Run &run = m_runs[lo];
    const double steps = std::ceil(x - run.X);
    return run.First + (steps > 0 ? int(steps) : 0);
}

void FastLineSeries::AddPoint(double x, double y, bool labelled)
{
    const double lastX = m_values.empty() ? 0 : XValue(Count() - 1); // in the newest run
    if (m_values.empty() || x >= lastX) {
        if (m_values.empty() || x != lastX + 1)
            m_runs.push_back({Count(), x});
        m_values.push_back(y);
        m_index.Append(y);
    } else {
        // Out of order: before the first point of equal or larger x.
        std::vector<double> keys(m_values.size());
        for (int i = 0; i < Count(); ++i)
            keys[std::size_t(i)] = XValue(i);
        const auto at = std::lower_bound(keys.begin(), keys.end(), x) - keys.begin();
        keys.insert(keys.begin() + at, x);
        m_values.insert(m_values.begin() + at, y);
        RebuildRuns(keys);
        RebuildIndex();
    }
    if (!labelled)
        m_unlabelledXs.insert(std::upper_bound(m_unlabelledXs.begin(), m_unlabelledXs.end(), x), x);
    if (Count() == 1) {
        m_min = m_max = y;
    } else {
        m_min = std::min(m_min, y);
        m_max = std::max(m_max, y);
    }
}

void FastLineSeries::Reserve(int n)
{
    m_values.reserve(std::size_t(Count() + n));
    m_index.Reserve(Count() + n);
}

void FastLineSeries::RebuildRuns(const std::vector<double> &keys)
{
    m_runs.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == 0 || keys[i] != keys[i - 1] + 1)
            m_runs.push_back({int(i), keys[i]});
    }
}

void FastLineSeries::RebuildIndex()
{
    m_index.Clear();
    m_index.Reserve(Count());
    for (const double v : m_values)
        m_index.Append(v);
}

bool FastLineSeries::HasLabel(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    // A line has one point per sample, so the x tells.
    const double x = XValue(index);
    return !std::binary_search(m_unlabelledXs.begin(), m_unlabelledXs.end(), x);
}

QString FastLineSeries::Label(int index) const
{
    if (!HasLabel(index) || !m_times || !*m_times)
        return QString();
    const QString time = (*m_times)(qint64(XValue(index)));
    return time.isEmpty() ? QString() : PointLabelText(time);
}

int FastLineSeries::IndexOfX(double x) const
{
    const int at = LowerBound(x);
    return at < Count() && XValue(at) == x ? at : -1;
}

int FastLineSeries::NearestIndex(double x) const
{
    if (m_values.empty())
        return -1;
    const int after = LowerBound(x);
    if (after == Count())
        return Count() - 1;
    if (after == 0)
        return 0;
    return x - XValue(after - 1) <= XValue(after) - x ? after - 1 : after;
}

bool FastLineSeries::ValueExtremes(double &min, double &max) const
{
    if (m_values.empty())
        return false;
    min = m_min;
    max = m_max;
    return true;
}

QCPRange FastLineSeries::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const
{
    foundRange = false;
    QCPRange range;
    for (int i = 0; i < Count(); ++i) {
        // The first and the last point suffice unless a sign is asked for.
        const int at = inSignDomain == QCP::sdBoth && i > 0 ? Count() - 1 : i;
        const double x = XValue(at);
        if ((inSignDomain == QCP::sdPositive && x <= 0) ||
            (inSignDomain == QCP::sdNegative && x >= 0))
            continue;
        range = foundRange ? QCPRange(std::min(range.lower, x), std::max(range.upper, x))
                           : QCPRange(x, x);
        foundRange = true;
        if (at == Count() - 1 && inSignDomain == QCP::sdBoth)
            break;
    }
    return range;
}

QCPRange FastLineSeries::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                       const QCPRange &inKeyRange) const
{
    foundRange = false;
    int first = 0;
    int last = Count();
    if (inKeyRange != QCPRange()) {
        first = LowerBound(inKeyRange.lower);
        last = LowerBound(std::nextafter(inKeyRange.upper, std::numeric_limits<double>::max()));
    }
    QCPRange range;
    if (inSignDomain == QCP::sdBoth) {
        double lo = 0;
        double hi = 0;
        const auto leaf = [this](int i) { return m_values[std::size_t(i)]; };
        foundRange = m_index.Range(first, last, leaf, lo, hi);
        return foundRange ? QCPRange(lo, hi) : range;
    }
    for (int i = first; i < last; ++i) {
        const double v = m_values[std::size_t(i)];
        if ((inSignDomain == QCP::sdPositive && v <= 0) ||
            (inSignDomain == QCP::sdNegative && v >= 0))
            continue;
        range = foundRange ? QCPRange(std::min(range.lower, v), std::max(range.upper, v))
                           : QCPRange(v, v);
        foundRange = true;
    }
    return range;
}

// ---------------------------------------------------------------- drawing

QVector<QPointF> FastLineSeries::VisibleLines() const
{
    const QCPRange keys = mKeyAxis->range();
    int first = LowerBound(keys.lower);
    if (first > 0)
        --first; // the line comes in from beyond the edge
    int last = LowerBound(keys.upper);
    while (last < Count() && XValue(last) <= keys.upper)
        ++last;
    if (last < Count())
        ++last; // and goes out beyond the other
    if (first >= last)
        return {};
    return dataToLines(LineData(first, last));
}

void FastLineSeries::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis || mKeyAxis->range().size() <= 0 || m_values.empty() ||
        mLineStyle == lsNone)
        return;
    const QVector<QPointF> lines = VisibleLines();
    if (lines.isEmpty())
        return;
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    drawLinePlot(painter, lines);
}

double FastLineSeries::selectTest(const QPointF &pos, bool onlySelectable, QVariant *) const
{
    if ((onlySelectable && mSelectable == QCP::stNone) || m_values.empty() || !mKeyAxis ||
        !mValueAxis || !mKeyAxis->axisRect()->rect().contains(pos.toPoint()))
        return -1;
    // The distance to the line as it is drawn.
    const QVector<QPointF> lines = VisibleLines();
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < lines.size(); ++i) {
        const QPointF &a = lines[i];
        if (std::isnan(a.x()) || std::isnan(a.y()))
            continue;
        const bool joined =
            i + 1 < lines.size() && !std::isnan(lines[i + 1].x()) && !std::isnan(lines[i + 1].y());
        best = std::min(best, DistanceToSegment(pos, a, joined ? lines[i + 1] : a));
    }
    return best == std::numeric_limits<double>::max() ? -1 : best;
}

void FastLineSeries::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    if (painter->modes().testFlag(QCPPainter::pmVectorized) || mPen.style() != Qt::SolidLine ||
        lines.size() < 2) {
        QCPGraph::drawLinePlot(painter, lines); // one path per run, as a printout wants it
        return;
    }
    // On screen the line goes to the painter as one batch of separate segments: wide
    // segments are rasterized directly, a wide polyline goes through the far slower stroker.
    // Runs that a straight segment draws to within half a pixel become that one segment.
    // Upright segments (the columns of a dense line, a jump to an over-range mark) are
    // filled as rectangles, which costs less than half of rasterizing them as lines.
    QVector<QLineF> segments = PixelSegments(lines, 0.5);
    const double half = mPen.widthF() / 2;
    applyDefaultAntialiasingHint(painter);
    int kept = 0;
    for (const QLineF &segment : std::as_const(segments)) {
        if (segment.x1() == segment.x2() && std::fabs(segment.dy()) > 4) {
            painter->fillRect(QRectF(segment.x1() - half,
                                     std::min(segment.y1(), segment.y2()) - half, 2 * half,
                                     std::fabs(segment.dy()) + 2 * half),
                              mPen.color());
        } else {
            segments[kept++] = segment;
        }
    }
    segments.resize(kept);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(mPen);
    painter->drawLines(segments);
}

QVector<QCPGraphData> FastLineSeries::LineData(int first, int last) const
{
    QVector<QCPGraphData> lineData;
    const QCPAxis *keyAxis = mKeyAxis.data();
    if (!keyAxis || first >= last)
        return lineData;
    const double pixelSpan =
        std::fabs(keyAxis->coordToPixel(XValue(first)) - keyAxis->coordToPixel(XValue(last - 1)));
    const bool linear = keyAxis->scaleType() == QCPAxis::stLinear && !keyAxis->rangeReversed() &&
                        mValueAxis && mValueAxis->scaleType() == QCPAxis::stLinear;
    if (!linear || double(last - first) < pixelSpan + 2) {
        lineData.reserve(last - first + 16);
        for (int i = first; i < last; ++i)
            AppendGapped(&lineData, i, first);
        return lineData;
    }
    SampleByPixel(&lineData, first, last);
    return lineData;
}

void FastLineSeries::AppendGapped(QVector<QCPGraphData> *lineData, int i, int first) const
{
    const double x = XValue(i);
    if (i != first && x - XValue(i - 1) > GapStep)
        lineData->append(QCPGraphData(x, std::numeric_limits<double>::quiet_NaN()));
    lineData->append(QCPGraphData(x, m_values[std::size_t(i)]));
}

void FastLineSeries::SampleByPixel(QVector<QCPGraphData> *lineData, int first, int last) const
{
    // Each pixel column shows the span of its values as one vertical stroke, or a single
    // point when the span fits in a pixel; the span comes from the block index, so a column
    // of a thousand points costs no more than one of ten. Fewer segments, faster painting.
    // Both axes are linear: one scale factor each instead of an axis lookup per point.
    const QCPAxis *keyAxis = mKeyAxis.data();
    const QCPAxis *valueAxis = mValueAxis.data();
    const double keyOrigin = keyAxis->range().lower;
    const double pixelOrigin = keyAxis->coordToPixel(keyOrigin);
    const double pixelsPerKey = keyAxis->coordToPixel(keyOrigin + 1) - pixelOrigin;
    const double pixelsPerValue =
        std::fabs(valueAxis->coordToPixel(1) - valueAxis->coordToPixel(0));
    if (pixelsPerKey * 2 * MinMaxIndex::BlockSize <= 1) {
        SampleByBlocks(lineData, first, last);
        return;
    }
    const auto leaf = [this](int i) { return m_values[std::size_t(i)]; };
    lineData->reserve(int(2 * std::fabs(pixelsPerKey * (XValue(last - 1) - XValue(first)))) + 16);
    int i = first;
    while (i < last) {
        const double key = XValue(i);
        const double column = std::floor(pixelOrigin + (key - keyOrigin) * pixelsPerKey);
        const double columnStart = keyOrigin + (column - pixelOrigin) / pixelsPerKey;
        const double columnEnd = columnStart + 1 / pixelsPerKey;
        const int next = std::clamp(LowerBound(columnEnd), i + 1, last);
        if (i != first && key - XValue(i - 1) > GapStep)
            lineData->append(QCPGraphData(key, std::numeric_limits<double>::quiet_NaN()));
        const double value = m_values[std::size_t(i)];
        double lo = value;
        double hi = value;
        if (next - i > 1)
            m_index.Range(i, next, leaf, lo, hi);
        if ((hi - lo) * pixelsPerValue < 1) {
            lineData->append(QCPGraphData(key, value));
        } else {
            // The stroke starts at the end nearer the column's first value.
            const bool upward = value - lo <= hi - value;
            const double width = columnEnd - columnStart;
            lineData->append(QCPGraphData(columnStart + width * 0.25, upward ? lo : hi));
            lineData->append(QCPGraphData(columnStart + width * 0.75, upward ? hi : lo));
        }
        i = next;
    }
}

void FastLineSeries::SampleByBlocks(QVector<QCPGraphData> *lineData, int first, int last) const
{
    // Many points to a pixel: columns start and end on whole blocks of the index (at most
    // half a pixel off), so a column's span comes from the blocks alone and drawing reads no
    // point at all. A run of missing samples a pixel wide or more still breaks the line.
    constexpr int B = MinMaxIndex::BlockSize;
    const QCPAxis *keyAxis = mKeyAxis.data();
    const double keyOrigin = keyAxis->range().lower;
    const double pixelOrigin = keyAxis->coordToPixel(keyOrigin);
    const double pixelsPerKey = keyAxis->coordToPixel(keyOrigin + 1) - pixelOrigin;
    const double pixelsPerValue =
        std::fabs(mValueAxis->coordToPixel(1) - mValueAxis->coordToPixel(0));
    const auto leaf = [this](int i) { return m_values[std::size_t(i)]; };
    const int blocks = (Count() + B - 1) / B;
    const auto blockKey = [this](int b) { return XValue(b * B); };
    int b = first / B;
    const int bEnd = std::min(blocks, (last + B - 1) / B);
    if (b >= bEnd)
        return;
    lineData->reserve(2 * int(pixelsPerKey * (blockKey(bEnd - 1) - blockKey(b))) + 16);
    double previous = std::numeric_limits<double>::quiet_NaN();
    while (b < bEnd) {
        const double key = blockKey(b);
        const double column = std::floor(pixelOrigin + (key - keyOrigin) * pixelsPerKey);
        const double columnStart = keyOrigin + (column - pixelOrigin) / pixelsPerKey;
        const double columnEnd = columnStart + 1 / pixelsPerKey;
        // The first block starting at or after the column's end.
        const int next = std::clamp((LowerBound(columnEnd) + B - 1) / B, b + 1, bEnd);
        if (b > 0 && key - blockKey(b - 1) - B > 1 / pixelsPerKey)
            lineData->append(QCPGraphData(key, std::numeric_limits<double>::quiet_NaN()));
        double lo = 0;
        double hi = 0;
        m_index.Range(b * B, next * B, leaf, lo, hi);
        const double width = columnEnd - columnStart;
        if ((hi - lo) * pixelsPerValue < 1) {
            lineData->append(QCPGraphData(columnStart + width * 0.5, lo));
            previous = lo;
        } else {
            // The stroke starts at the end nearer where the line came from.
            const bool upward =
                std::isnan(previous) || std::fabs(previous - lo) <= std::fabs(previous - hi);
            lineData->append(QCPGraphData(columnStart + width * 0.25, upward ? lo : hi));
            lineData->append(QCPGraphData(columnStart + width * 0.75, upward ? hi : lo));
            previous = upward ? hi : lo;
        }
        b = next;
    }
}
