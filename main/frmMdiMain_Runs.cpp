// frmMdiMain: recording and log download runs.
#include "main/frmMdiMain.h"

void frmMdiMain::mnuRunStart_Click() {}
void frmMdiMain::mnuRunStop_Click() {}
void frmMdiMain::mnuRunLogStart_Click() {}
void frmMdiMain::mnuRunLogStop_Click() {}
void frmMdiMain::commManager_LogInfoUpdated(int, const QByteArray &, bool) {}
