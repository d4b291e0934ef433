#pragma once
// Left-axis ticks of the trend chart: steps of at least a tenth of a degree, four minor
// ticks between, values written "#,##0.0".

#include <qcustomplot.h>

class ValueTicker : public QCPAxisTicker
{
  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
};
