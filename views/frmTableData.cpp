#include "views/frmTableData.h"

frmTableData::frmTableData(QWidget *parent) : QWidget(parent) {}

void frmTableData::Show() {}
