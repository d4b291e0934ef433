#pragma once
// The statistics window: the data store's record, maximum, minimum and average figures.

#include <QDialog>

class frmDataInfo : public QDialog
{
    Q_OBJECT

  public:
    explicit frmDataInfo(QWidget *parent = nullptr);
};
