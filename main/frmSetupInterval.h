#pragma once
// The dialog of the recording interval: hours, minutes and seconds between two samples.

#include "main/frmSetupBase.h"

#include <QTime>

class TimePicker;

class frmSetupInterval : public frmSetupBase
{
    Q_OBJECT

  public:
    explicit frmSetupInterval(QWidget *parent = nullptr);

  private:
    void Form_Load();
    void InitControl();
    bool CheckInput();
    void SaveInterval();
    void cmdOK_Click() override;

    TimePicker *dtpInterval = nullptr;
};
