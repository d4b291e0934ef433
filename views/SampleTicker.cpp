#include "views/SampleTicker.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

SampleTicker::SampleTicker(QCPAxis *axis, LabelSource source)
    : m_axis(axis), m_source(std::move(source))
{
}

double SampleTicker::getTickStep(const QCPRange &range)
{
    const int pixels = std::max(1, m_axis->axisRect() ? m_axis->axisRect()->width() : 1);
    const int labelWidth =
        QFontMetrics(m_axis->tickLabelFont()).horizontalAdvance(QStringLiteral("0000/00/00")) + 12;
    const double needed = range.size() * labelWidth / pixels;
    if (!(needed > 1))
        return 1; // every sample has room for its label
    // The next of 1, 2, 5 times a power of ten, so the labels stay readable while zooming.
    const double magnitude = std::pow(10.0, std::floor(std::log10(needed)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        if (mantissa * magnitude >= needed)
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

int SampleTicker::getSubTickCount(double)
{
    return 0;
}

QString SampleTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return m_source ? m_source(qint64(std::llround(tick))) : QString();
}
