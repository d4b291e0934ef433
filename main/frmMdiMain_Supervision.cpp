// frmMdiMain: link supervision, on every tick of the link.
#include "main/frmMdiMain.h"

void frmMdiMain::CommManager_Updated()
{
}

void frmMdiMain::CheckCommState()
{
}
