#include "views/LabelTicker.h"

#include <cmath>

double LabelTicker::getTickStep(const QCPRange &range)
{
    // Labels stand only under whole sample numbers, and no more of them than the tick
    // count asks: the first step of 1, 2, 5, 10, 20 ... that keeps them apart.
    const double least = std::max(1.0, range.size() / std::max(1, tickCount()));
    double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (;; magnitude *= 10.0) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            if (mantissa * magnitude >= least)
                return mantissa * magnitude;
        }
    }
}

int LabelTicker::getSubTickCount(double)
{
    return 0;
}

QString LabelTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return m_source ? m_source(qint64(std::llround(tick))) : QString();
}
