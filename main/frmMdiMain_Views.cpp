// frmMdiMain: bringing up the graph window when data are about to arrive.
#include "main/frmMdiMain.h"

#include "views/frmGraphData.h"
#include "views/frmTableData.h"

void frmMdiMain::CheckTableForm()
{
    // A table window of any channel already shows the data. One that was closed is hidden
    // until it is deleted: it no longer counts.
    const QList<frmTableData *> tables = findChildren<frmTableData *>();
    for (const frmTableData *table : tables) {
        if (table->isVisibleTo(this))
            return;
    }
    frmGraphData::instance()->Show();
}
