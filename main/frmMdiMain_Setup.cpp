// frmMdiMain: the Setup commands (interval, unit, port).
#include "main/frmMdiMain.h"

void frmMdiMain::mnuSetupOption_Click() {}
void frmMdiMain::mnuSetupInterval_Click() {}
void frmMdiMain::mnuSetupUnit_Click() {}
void frmMdiMain::mnuSetupComm_Click() {}
