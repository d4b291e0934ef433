// frmMdiMain: bringing up the graph window when data are about to arrive.
#include "main/frmMdiMain.h"

#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QMdiSubWindow>

void frmMdiMain::CheckTableForm()
{
    // A table window of any channel already shows the data, also when it is minimized. One
    // that was closed is hidden until it is deleted: it no longer counts.
    const QList<frmTableData *> tables = findChildren<frmTableData *>();
    for (const frmTableData *table : tables) {
        const QWidget *frame = qobject_cast<const QMdiSubWindow *>(table->parentWidget());
        if (!(frame ? frame : table)->isHidden())
            return;
    }
    frmGraphData::instance()->Show();
}
