// frmMdiMain: bringing up the graph window when data are about to arrive.
#include "main/frmMdiMain.h"

#include "views/frmGraphData.h"
#include "views/frmTableData.h"

void frmMdiMain::CheckTableForm()
{
    // A table window of any channel already shows the data.
    if (!findChildren<frmTableData *>().isEmpty())
        return;
    frmGraphData::instance()->Show();
}
