#pragma once
// A chart against the sample number. Its date labels are spaced by the plot area's width,
// but the chart sets up its ticks before it gives the plot area a new size: when the width
// changed, the chart is laid out once more, so the labels are spaced for the width they
// are drawn in (after a resize, and on paper).

#include <qcustomplot.h>

class SamplePlot : public QCustomPlot
{
    Q_OBJECT

  public:
    explicit SamplePlot(QWidget *parent = nullptr);

  protected:
    void updateLayout() override;
};
