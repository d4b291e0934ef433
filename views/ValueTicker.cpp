#include "views/ValueTicker.h"

#include "views/TableRows.h"

double ValueTicker::getTickStep(const QCPRange &range)
{
    return std::max(0.1, QCPAxisTicker::getTickStep(range));
}

int ValueTicker::getSubTickCount(double)
{
    return 4;
}

QString ValueTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // Ticks sit on multiples of the step: snap away the floating-point dust first.
    const double tenths = std::round(tick * 10.0) / 10.0;
    return TableRows::DisplayText(QString::number(tenths, 'f', 1));
}
