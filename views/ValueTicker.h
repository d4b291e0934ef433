#pragma once
// Left-axis ticks of a temperature chart: steps of at least a tenth, four minor ticks
// between, labels "#,##0.0" like the table's values.

#include <qcustomplot.h>

class ValueTicker : public QCPAxisTicker
{
  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
};
