#include "views/SamplePlot.h"

#include <QFontMetrics>

SamplePlot::SamplePlot(QWidget *parent) : QCustomPlot(parent)
{
    axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
}

void SamplePlot::KeepRoomForTheLastLabel()
{
    // From the label font as it is now: the owner may set it after construction.
    const int room =
        QFontMetrics(xAxis->tickLabelFont()).horizontalAdvance(QStringLiteral("0000/00/00")) / 2 +
        8;
    if (axisRect()->margins().right() != room)
        axisRect()->setMargins(QMargins(0, 0, room, 0));
}

void SamplePlot::updateLayout()
{
    KeepRoomForTheLastLabel();
    const QSize before = axisRect()->size();
    QCustomPlot::updateLayout();
    if (axisRect()->size() != before)
        QCustomPlot::updateLayout();
}
