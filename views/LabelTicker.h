#pragma once
// Bottom-axis ticks of a sample chart: whole sample numbers only, each labelled with the
// date and time of the sample plotted there.

#include <qcustomplot.h>

#include <functional>

class LabelTicker : public QCPAxisTicker
{
  public:
    /// Text under the tick at sample number x; empty when no point lies there.
    using LabelSource = std::function<QString(qint64 x)>;

    explicit LabelTicker(LabelSource source) : m_source(std::move(source)) {}

  protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

  private:
    LabelSource m_source;
};
