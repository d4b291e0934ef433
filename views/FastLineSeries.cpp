#include "views/FastLineSeries.h"

#include "views/modGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

/// The point container with room that can be made ahead of a long rebuild.
class FastLineSeries::Points : public QCPGraphDataContainer
{
  public:
    void Reserve(int n) { mData.reserve(mPreallocSize + n); }
};

namespace
{

bool KeyBefore(const QCPGraphData &point, double key)
{
    return point.key < key;
}

// Consecutive samples lie one x apart; a wider step means samples without a point between.
constexpr double GapStep = 1.5;

/// First point in [from, end) at or after key, from is before it. Samples lie one x apart,
/// so the count of whole x steps is a close guess, corrected by the few samples missing; a
/// guess far off (points at repeated x) falls back to halving the rest.
QCPGraphDataContainer::const_iterator FindFrom(QCPGraphDataContainer::const_iterator from,
                                               QCPGraphDataContainer::const_iterator end,
                                               double key)
{
    const double steps = std::ceil(key - (from - 1)->key) - 1;
    auto at = from + std::ptrdiff_t(std::clamp(steps, 0.0, double(end - from)));
    for (int tries = 0; tries < 64; ++tries) {
        if (at > from && (at - 1)->key >= key)
            --at;
        else if (at < end && at->key < key)
            ++at;
        else
            return at;
    }
    return std::lower_bound(from, end, key, KeyBefore);
}

} // namespace

FastLineSeries::FastLineSeries(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis), m_points(QSharedPointer<Points>::create())
{
    setData(m_points);
    setLineStyle(lsLine);
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    setSelectable(QCP::stNone);
    setAntialiased(false);
}

void FastLineSeries::AddPoint(double x, double y, bool labelled)
{
    const bool inOrder = m_points->isEmpty() || x >= (m_points->constEnd() - 1)->key;
    if (inOrder) {
        m_points->add(QCPGraphData(x, y));
        if (m_index.Count() % MinMaxIndex::BlockSize == 0)
            m_blockKeys.push_back(x);
        m_index.Append(y);
    } else {
        m_points->add(QCPGraphData(x, y));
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
    m_points->Reserve(Count() + n);
    m_index.Reserve(Count() + n);
    m_blockKeys.reserve(std::size_t((Count() + n) / MinMaxIndex::BlockSize + 1));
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
    const auto at = std::lower_bound(m_points->constBegin(), m_points->constEnd(), x, KeyBefore);
    return at != m_points->constEnd() && at->key == x ? int(at - m_points->constBegin()) : -1;
}

int FastLineSeries::NearestIndex(double x) const
{
    if (m_points->isEmpty())
        return -1;
    const auto begin = m_points->constBegin();
    const auto at = std::lower_bound(begin, m_points->constEnd(), x, KeyBefore);
    if (at == m_points->constEnd())
        return Count() - 1;
    if (at == begin)
        return 0;
    const int after = int(at - begin);
    return x - (at - 1)->key <= at->key - x ? after - 1 : after;
}

bool FastLineSeries::ValueExtremes(double &min, double &max) const
{
    if (m_points->isEmpty())
        return false;
    min = m_min;
    max = m_max;
    return true;
}

void FastLineSeries::RebuildIndex()
{
    m_index.Clear();
    m_index.Reserve(Count());
    m_blockKeys.clear();
    for (auto it = m_points->constBegin(); it != m_points->constEnd(); ++it) {
        if (m_index.Count() % MinMaxIndex::BlockSize == 0)
            m_blockKeys.push_back(it->key);
        m_index.Append(it->value);
    }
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

void FastLineSeries::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                          const QCPGraphDataContainer::const_iterator &begin,
                                          const QCPGraphDataContainer::const_iterator &end) const
{
    if (!lineData)
        return;
    lineData->clear();
    const QCPAxis *keyAxis = mKeyAxis.data();
    if (!keyAxis || begin == end)
        return;
    const double pixelSpan =
        std::fabs(keyAxis->coordToPixel(begin->key) - keyAxis->coordToPixel((end - 1)->key));
    const bool linear = keyAxis->scaleType() == QCPAxis::stLinear && !keyAxis->rangeReversed() &&
                        mValueAxis && mValueAxis->scaleType() == QCPAxis::stLinear;
    if (!linear || double(end - begin) < pixelSpan + 2) {
        lineData->reserve(int(end - begin) + 16);
        for (auto it = begin; it != end; ++it)
            AppendGapped(lineData, it, begin);
        return;
    }
    SampleByPixel(lineData, begin, end);
}

void FastLineSeries::AppendGapped(QVector<QCPGraphData> *lineData,
                                  QCPGraphDataContainer::const_iterator it,
                                  QCPGraphDataContainer::const_iterator first) const
{
    if (it != first && it->key - (it - 1)->key > GapStep)
        lineData->append(QCPGraphData(it->key, std::numeric_limits<double>::quiet_NaN()));
    lineData->append(*it);
}

void FastLineSeries::SampleByPixel(QVector<QCPGraphData> *lineData,
                                   const QCPGraphDataContainer::const_iterator &begin,
                                   const QCPGraphDataContainer::const_iterator &end) const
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
    const auto base = m_points->constBegin();
    if (pixelsPerKey * 2 * MinMaxIndex::BlockSize <= 1) {
        SampleByBlocks(lineData, int(begin - base), int(end - base));
        return;
    }
    const auto leaf = [base](int i) { return (base + i)->value; };
    lineData->reserve(int(2 * std::fabs(pixelsPerKey * ((end - 1)->key - begin->key))) + 16);
    auto it = begin;
    while (it != end) {
        const double column = std::floor(pixelOrigin + (it->key - keyOrigin) * pixelsPerKey);
        const double columnStart = keyOrigin + (column - pixelOrigin) / pixelsPerKey;
        const double columnEnd = columnStart + 1 / pixelsPerKey;
        const auto next = FindFrom(it + 1, end, columnEnd);
        if (it != begin && it->key - (it - 1)->key > GapStep)
            lineData->append(QCPGraphData(it->key, std::numeric_limits<double>::quiet_NaN()));
        double lo = it->value;
        double hi = it->value;
        if (next - it > 1)
            m_index.Range(int(it - base), int(next - base), leaf, lo, hi);
        if ((hi - lo) * pixelsPerValue < 1) {
            lineData->append(*it);
        } else {
            // The stroke starts at the end nearer the column's first value.
            const bool upward = it->value - lo <= hi - it->value;
            const double width = columnEnd - columnStart;
            lineData->append(QCPGraphData(columnStart + width * 0.25, upward ? lo : hi));
            lineData->append(QCPGraphData(columnStart + width * 0.75, upward ? hi : lo));
        }
        it = next;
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
    const auto base = m_points->constBegin();
    const auto leaf = [base](int i) { return (base + i)->value; };
    const int blocks = int(m_blockKeys.size());
    int b = first / B;
    const int bEnd = std::min(blocks, (last + B - 1) / B);
    if (b >= bEnd)
        return;
    lineData->reserve(
        2 * int(pixelsPerKey * (m_blockKeys[std::size_t(bEnd - 1)] - m_blockKeys[std::size_t(b)])) +
        16);
    double previous = std::numeric_limits<double>::quiet_NaN();
    while (b < bEnd) {
        const double key = m_blockKeys[std::size_t(b)];
        const double column = std::floor(pixelOrigin + (key - keyOrigin) * pixelsPerKey);
        const double columnStart = keyOrigin + (column - pixelOrigin) / pixelsPerKey;
        const double columnEnd = columnStart + 1 / pixelsPerKey;
        // The first block starting at or after the column's end: a close guess, corrected.
        int next = std::min(bEnd, b + std::max(1, int((columnEnd - key) / B)));
        while (next > b + 1 && m_blockKeys[std::size_t(next - 1)] >= columnEnd)
            --next;
        while (next < bEnd && m_blockKeys[std::size_t(next)] < columnEnd)
            ++next;
        if (b > 0 && key - m_blockKeys[std::size_t(b - 1)] - B > 1 / pixelsPerKey)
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
