#include "views/frmGraphData.h"

namespace
{
frmGraphData *gGraph = nullptr;
}

frmGraphData::frmGraphData(QWidget *parent) : QWidget(parent) {}

frmGraphData *frmGraphData::instance()
{
    if (!gGraph)
        gGraph = new frmGraphData;
    return gGraph;
}

frmGraphData *frmGraphData::loaded()
{
    return gGraph;
}

void frmGraphData::unload()
{
    delete gGraph;
    gGraph = nullptr;
}

void frmGraphData::Show() {}

QColor frmGraphData::SeriesColor(const QString &) const
{
    return QColor(255, 0, 0);
}
