#include "views/rules/modGraph.h"

#include "link/modZtComm.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstring>

AxisSpan FitLeftAxis(double min, double max)
{
    double margin = std::fabs(max - min) * 0.1;
    if (margin == 0 || std::isnan(margin))
        margin = max * 0.1;
    // A negative or tiny margin would squeeze flat data against the axis ends.
    if (!(margin >= 2.5))
        margin = 2.5;
    return {min - margin, max + margin};
}

QString FormatChartValue(double v)
{
    qint64 tenths = 0;
    // Beyond 1e13 the 15 digits no longer reach the tenths; no temperature gets there.
    if (!RoundToTenths(v, tenths))
        return QString::number(v, 'f', 1);
    return WithThousands(TenthsText(tenths));
}

namespace
{

/// Reads up to `count` unsigned numbers separated by one of `separators` (one kind for the
/// whole run); false when the text holds anything else.
bool ReadFields(QStringView text, const char *separators, int count, int *fields, int &found)
{
    found = 0;
    QChar separator;
    int value = -1;
    for (const QChar ch : text) {
        if (ch.unicode() >= u'0' && ch.unicode() <= u'9') {
            value = (value < 0 ? 0 : value) * 10 + (ch.unicode() - u'0');
            if (value > 99999)
                return false;
            continue;
        }
        const bool isSeparator =
            ch.unicode() < 128 && std::strchr(separators, char(ch.unicode())) != nullptr;
        if (!isSeparator || value < 0 || found + 1 >= count ||
            (!separator.isNull() && ch != separator))
            return false;
        separator = ch;
        fields[found++] = value;
        value = -1;
    }
    if (value < 0)
        return false;
    fields[found++] = value;
    return true;
}

} // namespace

QString PointLabelText(const QString &time)
{
    const QStringView text = QStringView(time).trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QStringView datePart = blank < 0 ? text : text.left(blank);
    const QStringView timePart = blank < 0 ? QStringView() : text.mid(blank + 1).trimmed();
    int date[3] = {};
    int clock[3] = {};
    int found = 0;
    if (!ReadFields(datePart, "/-", 3, date, found) || found != 3)
        return time;
    if (!timePart.isEmpty() && (!ReadFields(timePart, ":", 3, clock, found) || found < 2))
        return time;
    if (!QDate(date[0], date[1], date[2]).isValid() ||
        !QTime(clock[0], clock[1], clock[2]).isValid())
        return time;
    return QString::asprintf("%04d/%02d/%02d\r\n%02d:%02d:%02d", date[0], date[1], date[2],
                             clock[0], clock[1], clock[2]);
}

double RoundHalfEven(double v)
{
    // The default rounding mode rounds halves to even.
    return std::nearbyint(v);
}

bool MarkPlotValue(QStringView text, double &y)
{
    const RangeLimit *limit = text == MarkOfl      ? &RangeHighLimit()
                              : text == MarkNegOfl ? &RangeLowLimit()
                                                   : nullptr;
    if (!limit || !limit->Numeric)
        return false;
    y = limit->Number;
    return true;
}

namespace
{

bool IsPoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double Cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

/// Collects segments from a run start, keeping the directions from that start that pass
/// within the tolerance of every point taken since: a window between two direction vectors
/// that narrows with each point.
class SegmentRun
{
  public:
    SegmentRun(QVector<QLineF> &out, double tolerance) : m_out(out), m_tolerance(tolerance) {}

    void Start(const QPointF &p)
    {
        m_start = m_last = p;
        m_open = true;
        m_window = false;
        m_reach = 0;
    }

    void Add(const QPointF &p)
    {
        if (!Fits(p)) {
            m_out.append(QLineF(m_start, m_last));
            const QPointF from = m_last;
            Start(from);
            Fits(p); // from the new start any single point fits
        }
        m_last = p;
    }

    void Finish()
    {
        if (m_open)
            m_out.append(QLineF(m_start, m_last));
        m_open = false;
    }

  private:
    /// Whether the run can be stretched to p; narrows the window when it can.
    bool Fits(const QPointF &p)
    {
        const QPointF v = p - m_start;
        const double distance = std::hypot(v.x(), v.y());
        if (distance <= m_tolerance)
            return m_reach <= m_tolerance; // still at the start
        if (distance < m_reach)
            return false; // turning back: the segment would end short of earlier points
        if (m_window && (Cross(m_low, v) < 0 || Cross(v, m_high) < 0))
            return false;
        // The directions that pass within the tolerance of p: p's own, turned either way
        // by the angle whose sine is tolerance / distance.
        const QPointF u = v / distance;
        const double sine = m_tolerance / distance;
        const double cosine = std::sqrt(1 - sine * sine);
        const QPointF low(u.x() * cosine + u.y() * sine, u.y() * cosine - u.x() * sine);
        const QPointF high(u.x() * cosine - u.y() * sine, u.y() * cosine + u.x() * sine);
        if (!m_window || Cross(m_low, low) > 0)
            m_low = low;
        if (!m_window || Cross(high, m_high) > 0)
            m_high = high;
        m_window = true;
        m_reach = distance;
        return true;
    }

    QVector<QLineF> &m_out;
    double m_tolerance;
    QPointF m_start;
    QPointF m_last;
    QPointF m_low;  // clockwise edge of the window
    QPointF m_high; // counter-clockwise edge
    double m_reach = 0;
    bool m_open = false;
    bool m_window = false;
};

} // namespace

QVector<QLineF> PixelSegments(const QVector<QPointF> &points, double tolerance)
{
    QVector<QLineF> segments;
    SegmentRun run(segments, tolerance);
    bool inRun = false;
    for (const QPointF &p : points) {
        if (!IsPoint(p)) {
            run.Finish();
            inRun = false;
        } else if (!inRun) {
            run.Start(p);
            inRun = true;
        } else {
            run.Add(p);
        }
    }
    run.Finish();
    return segments;
}
