// frmMdiMain: the view, window and help commands.
#include "main/frmMdiMain.h"

void frmMdiMain::ShowTableForm(const QString &) {}
void frmMdiMain::mnuFileNew_Click() {}
void frmMdiMain::mnuFileExit_Click() {}
void frmMdiMain::mnuViewT1_Click() {}
void frmMdiMain::mnuViewT2_Click() {}
void frmMdiMain::mnuViewT3_Click() {}
void frmMdiMain::mnuViewT4_Click() {}
void frmMdiMain::mnuViewT1mT2_Click() {}
void frmMdiMain::mnuViewT1mT3_Click() {}
void frmMdiMain::mnuViewT1mT4_Click() {}
void frmMdiMain::mnuViewDataInfo_Click() {}
void frmMdiMain::mnuViewGraph_Click() {}
void frmMdiMain::mnuWindowCascade_Click() {}
void frmMdiMain::mnuWindowTileInRows_Click() {}
void frmMdiMain::mnuWindowTileInColumns_Click() {}
void frmMdiMain::mnuWindowArrangeIcons_Click() {}
void frmMdiMain::mnuHelpIndex_Click() {}
void frmMdiMain::mnuHelpAbout_Click() {}
