// frmMdiMain: the Setup commands (interval, unit, port).
#include "main/frmMdiMain.h"

#include "link/clsComm.h"
#include "link/frmZTCommSetup.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/frmSetupInterval.h"
#include "main/frmSetupUnit.h"
#include "platform/Delay.h"
#include "platform/ShowMsg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTime>
#include <QTimer>

namespace
{

/// The recording period of an "hh:mm:ss" interval, in milliseconds.
int IntervalMs(const QString &interval)
{
    const QTime time = QTime::fromString(interval.trimmed(), QStringLiteral("h:m:s"));
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

} // namespace

void frmMdiMain::mnuSetupOption_Click() {}

void frmMdiMain::mnuSetupInterval_Click()
{
    frmSetupInterval dialog(this);
    dialog.exec();
    if (!dialog.mbChange)
        return;
    // The user agreed to clear the data for the new interval.
    mbChange = false;
    InitDataGrid();
    GrpTimer->setInterval(IntervalMs(gInterval));
    Q_EMIT ModelChange(RawData.Model);
}

void frmMdiMain::mnuSetupUnit_Click()
{
    frmSetupUnit dialog(this);
    dialog.exec();
    if (!dialog.mbChange)
        return;
    // The bar names the unit of the data held: a file or a kept log stays in its own; with
    // no data, the unit the next run takes.
    const auto showUnit = [this] {
        txtUnit->setText(mnMode == dmNone ? UnitSymbol() : SheetUnitSymbol(grdFile));
    };
    showUnit();
    QString prompt;
    if (mnMode == dmRealTime)
        prompt = QStringLiteral("Clear Data [YES], Continue Data[NO]");
    else if (mnMode == dmLogData)
        prompt = QStringLiteral("Clear Data!");
    else
        return; // no data, or a file: nothing is cleared
    if (qint16(ShowMsg(prompt, vbYesNo + vbQuestion, windowTitle())) == vbYes) {
        mbChange = false;
        InitDataGrid();
        showUnit();
        Q_EMIT ModelChange(RawData.Model);
        return;
    }
    // Kept data stay unsaved until the user saves or discards them. A downloaded log stays
    // in the unit it was taken in. A recording goes on in the new unit, so the rows it holds,
    // those that came while the question was open included, are brought into that unit too:
    // one sheet never mixes two units.
    if (mnMode != dmRealTime)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (ConvertSheetUnit(grdFile, gUnit) > 0)
        mbChange = true; // the store no longer matches a file saved before
    showUnit();
    QApplication::restoreOverrideCursor();
    // A sample's handlers may be on the stack below this command: they finish first.
    mbConvertedPending = true;
    if (mnAnnouncing == 0)
        AnnounceConverted();
}

void frmMdiMain::AnnounceConverted()
{
    mbConvertedPending = false;
    // The views' rebuild reports to the progress window, loading it unseen when needed.
    const bool progressLoaded = frmLogProcess::Loaded() != nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Q_EMIT DataConverted();
    QApplication::restoreOverrideCursor();
    if (!progressLoaded)
        frmLogProcess::Unload();
}

void frmMdiMain::mnuSetupComm_Click()
{
    {
        frmZTCommSetup dialog(this);
        dialog.exec(); // OK or Cancel: the link restarts on the settings port either way
    }
    if (CommManager) {
        CommManager->setTimerEnable(false);
        CommManager->PortNum = gPort;
        CommManager->PortClose();
        CommManager->setTimerEnable(true);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Delay(500);
    QApplication::restoreOverrideCursor();
    SetStatusText(3, QStringLiteral("COM %1 9600,N,8,1").arg(gPort));
}
