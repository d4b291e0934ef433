#include "link/RunningMean.h"

#include "link/NumberText.h"

#include <cmath>

void RunningMean::Clear()
{
    *this = RunningMean();
}

template <class View> void RunningMean::AddText(View value)
{
    __int128 units = 0;
    if (ReadExactDecimal(value, units)) {
        m_units += units;
        ++m_count;
        return;
    }
    // A value beyond an exact reading (far outside any temperature): its nearest double.
    // Single precision holds every value, so no sum of them leaves a double's range.
    double d = 0;
    if (!ReadValueNumber(value, d))
        return;
    m_far += d;
    ++m_count;
}

void RunningMean::Add(QStringView value)
{
    AddText(value);
}

void RunningMean::Add(QByteArrayView value)
{
    AddText(value);
}

void RunningMean::AddTenths(qint64 tenths)
{
    m_units += __int128(tenths) * ExactUnitsPerTenth;
    ++m_count;
}

bool RunningMean::MeanTenths(qint64 &tenths) const
{
    if (m_count == 0)
        return false;
    if (m_far == 0) {
        tenths = RoundedTenths(m_units, __int128(m_count) * ExactUnitsPerTenth * 10);
        return true;
    }
    return RoundToTenths(NearestMean(), tenths);
}

double RunningMean::NearestMean() const
{
    return (double(m_units) / double(ExactUnitsPerTenth * 10) + m_far) / double(m_count);
}

QString RunningMean::Text() const
{
    qint64 tenths = 0;
    if (MeanTenths(tenths))
        return TenthsText(tenths);
    if (m_count == 0)
        return QStringLiteral("0.0");
    // Beyond the tenths "#0.0" can write exactly: as a value that far is written.
    return FormatFixed1(NearestMean());
}
