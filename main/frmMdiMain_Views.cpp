// frmMdiMain: bringing up the graph window when data are about to arrive.
#include "main/frmMdiMain.h"

void frmMdiMain::CheckTableForm() {}
