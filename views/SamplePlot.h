#pragma once
// A chart against the sample number, with date labels under its bottom axis.
// - The labels are spaced by the plot area's size, but the chart sets up its ticks before
//   it gives the plot area a new size: when the size changed, the chart is laid out once
//   more, so the labels are spaced for the room they are drawn in (after a resize, and on
//   paper).
// - The bottom axis ends at the newest sample, whose label is centred under the plot
//   area's right edge: room is kept there for half a label, which the chart would otherwise
//   leave out as clipped.

#include <qcustomplot.h>

class SamplePlot : public QCustomPlot
{
    Q_OBJECT

  public:
    explicit SamplePlot(QWidget *parent = nullptr);

  protected:
    void updateLayout() override;

  private:
    void KeepRoomForTheLastLabel();
};
