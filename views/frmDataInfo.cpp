#include "views/frmDataInfo.h"

frmDataInfo::frmDataInfo(QWidget *parent) : QDialog(parent) {}
