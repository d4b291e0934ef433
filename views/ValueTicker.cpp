#include "views/ValueTicker.h"

#include "views/modGraph.h"

#include <algorithm>

double ValueTicker::getTickStep(const QCPRange &range)
{
    // Labels carry one decimal: a finer step would repeat them.
    return std::max(0.1, QCPAxisTicker::getTickStep(range));
}

int ValueTicker::getSubTickCount(double)
{
    return 4;
}

QString ValueTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return FormatChartValue(tick);
}
