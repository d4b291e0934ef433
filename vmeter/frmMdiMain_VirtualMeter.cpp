// frmMdiMain: View > Virtual Meter, the display poll and the key members.
#include "main/frmMdiMain.h"

void frmMdiMain::mnuViewSet_Click() {}
