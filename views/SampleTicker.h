#pragma once
// Bottom-axis ticks of a chart against the sample number: whole sample numbers only, as
// many as the date labels fit side by side in the plot area, each labelled with the date
// and time of the sample plotted there.

#include <qcustomplot.h>

#include <functional>

class SampleTicker : public QCPAxisTicker
{
  public:
    /// Text under the tick at sample number x; empty when no point lies there.
    using LabelSource = std::function<QString(qint64 x)>;

    SampleTicker(QCPAxis *axis, LabelSource source);

  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

  private:
    QCPAxis *m_axis;
    LabelSource m_source;
};
