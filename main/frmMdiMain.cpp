#include "main/frmMdiMain.h"

#include "link/clsComm.h"
#include "link/modMain.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "platform/Delay.h"
#include "platform/MSComm.h"
#include "platform/ShowMsg.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThreadPool>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace
{

frmMdiMain *gMainWindow = nullptr;

} // namespace

frmMdiMain::frmMdiMain(QWidget *parent) : QMainWindow(parent)
{
    if (!gMainWindow)
        gMainWindow = this;
    setObjectName(QStringLiteral("frmMdiMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    createMenus();
    createToolbars();
    createInfoBar();
    createStatusBar();

    tmrDisplay = new QTimer(this);
    tmrDisplay->setObjectName(QStringLiteral("tmrDisplay"));
    connect(tmrDisplay, &QTimer::timeout, this, &frmMdiMain::tmrDisplay_Timer);
    GrpTimer = new QTimer(this);
    GrpTimer->setObjectName(QStringLiteral("GrpTimer"));
    vmTimer = new QTimer(this);
    vmTimer->setObjectName(QStringLiteral("vmTimer"));
    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    resize(1000, 700);
}

frmMdiMain::~frmMdiMain()
{
    // Closed without the unload: the link must not tick into a half-destroyed window.
    Timer1->stop();
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

frmMdiMain *frmMdiMain::instance()
{
    return gMainWindow;
}

QString frmMdiMain::DataUnitSymbol(const frmMdiMain *desk)
{
    if (!desk)
        desk = gMainWindow;
    return desk ? SheetUnitSymbol(desk->grdFile) : UnitSymbol();
}

qint16 frmMdiMain::Model() const
{
    return RawData.Model;
}

qint16 frmMdiMain::linkModel() const
{
    return CommManager ? qint16(CommManager->Model()) : qint16(mcUnknown);
}

// ---------------------------------------------------------------- start-up and shutdown

namespace
{

/// Held for the program's life by the running instance.
QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("VK510.lock"));
}

/// Hourglass pointer around a short pause that lets pending events run.
void PauseWithHourglass(int ms)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Delay(ms);
    QApplication::restoreOverrideCursor();
}

} // namespace

bool frmMdiMain::MDIForm_Load()
{
    m_instanceLock = std::make_unique<QLockFile>(instanceLockPath());
    // Only a lock whose owner has died is stale, however long the running instance lasts.
    m_instanceLock->setStaleLockTime(0);
    if (!m_instanceLock->tryLock(0)) {
        m_instanceLock.reset();
        ShowMsg(QStringLiteral("Record Desk is already running."), vbExclamation,
                QStringLiteral("VK510 Logging Software"));
        return false;
    }
    setWindowTitle(QStringLiteral("VK510 Logging Software for USB"));
    // Qt hands each fill of more than a few dozen lines (a scroll bar's groove, a chart's
    // area) to its thread pool in pieces. For windows of this size the hand-off costs more
    // than the fill: a recording's repaints, once a second for hours, took half again as
    // much processor time. One helper thread keeps the pool without the crowd.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    CommManager = std::make_unique<clsComm>();
    connect(CommManager.get(), &clsComm::Updated, this, &frmMdiMain::CommManager_Updated);
    connect(CommManager.get(), &clsComm::LogInfoUpdated, this,
            &frmMdiMain::commManager_LogInfoUpdated);
    CommManager->Initialize(0, MSComm1, Timer1);
    Init_StartForm();
    return true;
}

void frmMdiMain::Init_StartForm()
{
    if (!CommManager)
        return; // not loaded, or already unloaded
    ::DetectPort();
    LoadSettings();
    SetStatusText(1, QStringLiteral(" _Init"));
    txtUnit->setText(UnitSymbol());
    CommManager->Dispose();
    CommManager->PortNum = gUsbPort;
    CommManager->AppMode = lmInit;
    CommManager->setTimerInterval(450);
    CommManager->setTimerEnable(true);
    tmrDisplay->start(40);
    mbFirstConnect = false;
    InitDataGrid();
    SaveSettings();
    SetMenuState(mstNoData);
    SetTempRange(ttK);
    SetStatusText(3, QStringLiteral("COM %1 9600,N,8,1").arg(gPort));
    ForwardRxLamp(0);
    ForwardTxLamp(0);
}

void frmMdiMain::MDIForm_Unload()
{
    // The pauses yield, so a second close request could arrive in the middle.
    if (m_unloading)
        return;
    m_unloading = true;
    PauseWithHourglass(100);
    if (CommManager)
        CommManager->Dispose();
    tmrDisplay->stop();
    vmTimer->stop();
    GrpTimer->stop();
    frmQ520Set::CloseForm();
    // A close request that comes during one of the link's waits runs inside its tick, so
    // the link may still be on the stack below: it is cut off here and deleted with the
    // window.
    if (CommManager)
        CommManager->disconnect(this);
    m_releasedComm = std::move(CommManager);
    Delay(100);
    PauseWithHourglass(100);
}

// ---------------------------------------------------------------- data store

void frmMdiMain::InitDataGrid()
{
    ::InitDataGrid(grdFile, mnMode, QDateTime::currentDateTime());
    lblCount->setText(QStringLiteral("0"));
}

void frmMdiMain::AddDataRow(int unit)
{
    lblTime->setText(ConvData.DateTime);
    lblCount->setText(QStringLiteral("(%1/%2)")
                          .arg(grdFile.Rows() - SheetFirstDataRow)
                          .arg(CommManager ? CommManager->LogCount() : 0));
    // A recording's readings go with the row, for a later change of unit; a downloaded log
    // stays in the unit it was taken in, so its rows keep none.
    ::AddDataRow(grdFile, unit, mnMode == dmRealTime ? &RawData : nullptr);
}

void frmMdiMain::UpdateStatistics()
{
    ::UpdateStatistics(grdFile);
}

void frmMdiMain::closeEvent(QCloseEvent *event)
{
    if (MDIForm_QueryUnload()) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}
