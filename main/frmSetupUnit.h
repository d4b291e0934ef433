#pragma once
// The dialog of the display unit: ˚C, K or ˚F.

#include "main/frmSetupBase.h"

class QComboBox;

class frmSetupUnit : public frmSetupBase
{
    Q_OBJECT

  public:
    explicit frmSetupUnit(QWidget *parent = nullptr);

  private:
    void Form_Load();
    void InitControl();
    bool CheckInput();
    void SaveUnit();
    void cmdOK_Click() override;

    QComboBox *cboUnit = nullptr;
};
