// frmMdiMain: the Setup commands (interval, unit, port).
#include "main/frmMdiMain.h"

#include "link/clsComm.h"
#include "link/frmZTCommSetup.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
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
    txtUnit->setText(UnitSymbol());
    QString prompt;
    if (mnMode == dmRealTime)
        prompt = QStringLiteral("Clear Data [YES], Continue Data[NO]");
    else if (mnMode == dmLogData)
        prompt = QStringLiteral("Clear Data!");
    else
        return; // no data, or a file: nothing is cleared
    // Kept data stay unsaved until the user saves or discards them.
    if (qint16(ShowMsg(prompt, vbYesNo + vbQuestion, windowTitle())) != vbYes)
        return;
    mbChange = false;
    InitDataGrid();
    Q_EMIT ModelChange(RawData.Model);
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
