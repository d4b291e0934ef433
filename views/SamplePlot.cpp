#include "views/SamplePlot.h"

SamplePlot::SamplePlot(QWidget *parent) : QCustomPlot(parent) {}

void SamplePlot::updateLayout()
{
    const int before = axisRect()->width();
    QCustomPlot::updateLayout();
    if (axisRect()->width() != before)
        QCustomPlot::updateLayout();
}
