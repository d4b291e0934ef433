#pragma once
// Bottom-axis ticks of the trend chart: whole sample numbers only, as many as the point
// labels fit side by side, each labelled with the date and time of the point at that x.

#include <qcustomplot.h>

class PointLabelTicker : public QCPAxisTicker
{
  public:
    explicit PointLabelTicker(QCPAxis *axis);

  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

  private:
    QCPAxis *m_axis;
};
