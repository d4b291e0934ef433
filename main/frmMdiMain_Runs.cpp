// frmMdiMain: recording and log download runs.
#include "main/frmMdiMain.h"

#include "link/clsComm.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/modRuns.h"
#include "platform/Delay.h"
#include "platform/MSComm.h"
#include "platform/ShowMsg.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTime>
#include <QTimer>

namespace
{

const QString kBaseCaption = QStringLiteral("VK510 Logging Software for USB");
const QString kNoModelMessage =
    QStringLiteral("Don't load model name. Please Initialize or Restart Program.");
const QString kRunTitle = QStringLiteral("Run");
const QString kDownloadStatus = QStringLiteral("To download a log of the material.");
constexpr int kStartPauseMs = 1000;

QString NowStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

} // namespace

// ---------------------------------------------------------------- recording

void frmMdiMain::mnuRunStart_Click()
{
    if (!CommManager)
        return;
    if (!IsKnownModel(CommManager->Model())) {
        ShowMsg(kNoModelMessage, vbExclamation, kRunTitle);
        return;
    }
    if (!CheckSettings() || !ConfirmSave())
        return;
    CommManager->AppMode = lmRealTime;
    mbRun = true;
    mnMode = dmRealTime;
    SetMenuState(mnMode);
    setWindowTitle(kBaseCaption + QStringLiteral(" - Start..."));
    Label1[3]->setText(QStringLiteral("Count:"));
    txtUnit->setText(UnitSymbol());
    lblCount->setText(QStringLiteral("0"));
    InitDataGrid();
    // One sample per interval: a coarse timer may run up to 5 % late on every tick.
    GrpTimer->setTimerType(Qt::PreciseTimer);
    GrpTimer->setInterval(IntervalSeconds(gInterval) * 1000);
    connect(GrpTimer, &QTimer::timeout, this, &frmMdiMain::GrpTimer_Timer, Qt::UniqueConnection);
    RawData.DateTime = NowStamp();
    ConvData.DateTime = RawData.DateTime;
    // Values held from before the run are not this run's samples.
    mbLiveFresh = false;
    CheckTableForm();
    Q_EMIT TestStart();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Delay(kStartPauseMs);
    QApplication::restoreOverrideCursor();
    // The pause lets commands run: a Stop in it has ended this recording already.
    if (mbRun && mnMode == dmRealTime && CommManager)
        GrpTimer->start();
}

bool frmMdiMain::CheckSettings()
{
    // The window has no interval picker or unit box of its own that could take the focus:
    // the settings are changed through the Setup dialogs.
    if (!IsValidInterval(gInterval)) {
        ShowMsg(QStringLiteral("Please Select Interval!"), vbCritical);
        return false;
    }
    if (gUnit < ucCelsius || gUnit > ucFahrenheit) {
        ShowMsg(QStringLiteral("Please Select Unit!"), vbCritical);
        return false;
    }
    return true;
}

void frmMdiMain::GrpTimer_Timer()
{
    // No sample while the meter is lost, nor until it has sent readings again.
    if (!CommManager || CommManager->AppMode != lmRealTime)
        return;
    // The link is held up inside one of its waits (by a message opened there, say): what it
    // holds grows old, and stays so until it has read the meter again.
    if (CommManager->TickHeldUp())
        mbLiveFresh = false;
    if (!mbLiveFresh)
        return;
    RawData.DateTime = NowStamp();
    RawData.T1 = CommManager->T1();
    RawData.T2 = CommManager->T2();
    RawData.T3 = CommManager->T3();
    RawData.T4 = CommManager->T4();
    RawData.SetTemp = CommManager->RoomTemp();
    // A sample takes the unit of the sheet it joins: while Setup > Unit asks what becomes of
    // the data, the setting is new but the sheet still holds the old unit, and answering
    // Continue Data brings every row, these included, into the new one.
    const int unit = SheetUnit(grdFile);
    PrepareRecord(unit);
    mbChange = true;
    AddDataRow(unit);
    const qint32 samples = grdFile.Rows() - SheetFirstDataRow;
    lblCount->setText(QString::number(samples));
    // The views' handlers yield; a unit change run meanwhile tells them once they are done.
    const QPointer<frmMdiMain> self(this);
    ++mnAnnouncing;
    Q_EMIT DataArrive(samples);
    if (!self)
        return;
    --mnAnnouncing;
    if (mnAnnouncing == 0 && mbConvertedPending)
        AnnounceConverted();
}

void frmMdiMain::PrepareRecord(int unit)
{
    ConvData = ConvertSample(RawData, unit);
    lblSetTemp->setText(ConvData.SetTemp + QLatin1Char(' ') + UnitSymbol(unit));
}

void frmMdiMain::mnuRunStop_Click()
{
    if (!CommManager)
        return;
    CommManager->AppMode = lmConnected;
    GrpTimer->stop();
    mbRun = false;
    SetMenuState(mstRecordStopped);
    setWindowTitle(kBaseCaption + QStringLiteral(" - Stop"));
    Q_EMIT TestStop();
}

// ---------------------------------------------------------------- log download

void frmMdiMain::mnuRunLogStart_Click()
{
    if (!CommManager)
        return;
    // Chosen during one of the link's waits, perhaps in the tick of a download just stopped
    // that still reads its last record: that download's loop would take the new run's mode
    // for its own and go on from there into the new sheet. The command runs after the tick.
    if (CommManager->InTick()) {
        if (!mbLogStartPending) {
            mbLogStartPending = true;
            CommManager->AfterTick(this, [this] {
                mbLogStartPending = false;
                if (mnuRunLogStart->isEnabled()) // no other run began meanwhile
                    mnuRunLogStart_Click();
            });
        }
        return;
    }
    if (!IsKnownModel(RawData.Model)) {
        ShowMsg(kNoModelMessage, vbExclamation, kRunTitle);
        return;
    }
    if (!ConfirmSave())
        return;
    mnMode = dmLogData;
    mbRun = true;
    SetMenuState(mnMode);
    setWindowTitle(kBaseCaption + QStringLiteral(" - Log Data"));
    txtUnit->setText(UnitSymbol());
    InitDataGrid();
    CheckTableForm();
    Q_EMIT TestStart();
    const double secondsOfDay = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    lblErr->setText(QString::number(secondsOfDay, 'f', 2));
    mDownloadClock.start();
    // The next link tick reads the whole log.
    CommManager->AppMode = lmLogDownload;
}

void frmMdiMain::commManager_LogInfoUpdated(int idx, const QByteArray &rData, bool stoped)
{
    if (stoped) {
        mnuRunLogStop_Click();
        return;
    }
    // A record still in hand when the user stopped the download: the views were reloaded
    // at the stop and would never show it, so the store does not take it either.
    if (!mbRun || !CommManager)
        return;
    if (idx == 0)
        frmLogProcess::Instance().ShowModeless(this);
    if (CommManager->LogCount() == 0)
        return;
    mbChange = true;
    if (!MSComm1->PortOpen() || CommManager->Semaphore() > 0) {
        // The record's request went unanswered: the download ends with what came so far.
        CommManager->AppMode = lmConnected;
        return;
    }
    DecodeLogRecord(rData);
    // A log is stored wholly in the unit its sheet was started in, whatever unit the setting
    // took meanwhile.
    const int unit = SheetUnit(grdFile);
    PrepareRecord(unit);
    AddDataRow(unit);
    frmLogProcess::Instance().StartProgress(idx, CommManager->LogCount(), kDownloadStatus);
}

void frmMdiMain::mnuRunLogStop_Click()
{
    // The end call that follows a user's Stop Download finds the run finished.
    if (!mbRun || !CommManager)
        return;
    CommManager->AppMode = lmConnected;
    mbRun = false;
    unsetCursor();
    if (CommManager->LogCount() != 0) {
        // No poll may run while the views reload the whole store.
        CommManager->setTimerEnable(false);
        Q_EMIT LogDataArrive(-1);
        CommManager->setTimerEnable(true);
    }
    Q_EMIT TestStop();
    SetMenuState(mstDownloadDone);
    Label1[3]->setText(QStringLiteral("Count:"));
    lblCount->setText(QStringLiteral("(%1/%2)")
                          .arg(grdFile.Rows() - SheetFirstDataRow)
                          .arg(CommManager->LogCount()));
    Label1[3]->repaint();
    lblCount->repaint();
    frmLogProcess::Unload();
    lblErr->setText(QString::number(mDownloadClock.elapsed() / 1000.0, 'f', 2));
}
