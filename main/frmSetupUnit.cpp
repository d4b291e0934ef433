#include "main/frmSetupUnit.h"

#include "link/modSettings.h"

#include <QComboBox>

frmSetupUnit::frmSetupUnit(QWidget *parent)
    : frmSetupBase(QStringLiteral("Unit"), new QComboBox, parent)
{
    setObjectName(QStringLiteral("frmSetupUnit"));
    cboUnit = findChild<QComboBox *>();
    cboUnit->setObjectName(QStringLiteral("cboUnit"));
    Form_Load();
}

void frmSetupUnit::Form_Load()
{
    mbChange = false;
    InitControl();
}

void frmSetupUnit::InitControl()
{
    // The position in the list is the unit code.
    cboUnit->addItems({QStringLiteral("\u02DAC"), QStringLiteral("K"), QStringLiteral("\u02DAF")});
    // A unit code the list does not hold selects nothing: the user has to choose one.
    cboUnit->setCurrentIndex(gUnit >= 0 && gUnit < cboUnit->count() ? gUnit : -1);
}

bool frmSetupUnit::CheckInput()
{
    if (cboUnit->currentIndex() < 0) {
        Refuse(QStringLiteral("Please Select Unit!"));
        return false;
    }
    return true;
}

void frmSetupUnit::cmdOK_Click()
{
    if (!CheckInput())
        return;
    // Set from this answer alone: a unit changed back after a No clears nothing.
    mbChange = cboUnit->currentIndex() != gUnit;
    if (mbChange && !AskYes(QStringLiteral("Unit Change?")))
        return;
    SaveUnit();
    accept();
}

void frmSetupUnit::SaveUnit()
{
    gUnit = qint16(cboUnit->currentIndex());
    SaveSettings();
}
