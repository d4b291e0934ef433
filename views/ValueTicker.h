#pragma once
// Left-axis ticks of a temperature chart: steps of at least a tenth, four minor ticks
// between, labels "#,##0.0" like the table's values, and no more labels than the axis has
// room for.

#include <qcustomplot.h>

class ValueTicker : public QCPAxisTicker
{
  public:
    /// The axis the ticks are for; without one the tick count stays as set.
    explicit ValueTicker(const QCPAxis *axis = nullptr) : m_axis(axis) {}

  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

  private:
    const QCPAxis *m_axis;
};
