// frmMdiMain: data files (open, save, print) and the close request.
#include "main/frmMdiMain.h"

void frmMdiMain::mnuFileOpen_Click() {}
void frmMdiMain::mnuFileSave_Click() {}
void frmMdiMain::mnuFileSaveAs_Click() {}
void frmMdiMain::mnuFilePrinterSetup_Click() {}
void frmMdiMain::mnuFilePrint_Click() {}

bool frmMdiMain::ConfirmSave()
{
    return true;
}

bool frmMdiMain::CheckFileFormat()
{
    return false;
}

bool frmMdiMain::MDIForm_QueryUnload()
{
    return false;
}
