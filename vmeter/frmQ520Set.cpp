// frmQ520Set: loading and unloading, run control, the menus' commands and the lamp box.
#include "vmeter/frmQ520Set.h"

#include "link/modSettings.h"
#include "main/Twips.h"
#include "main/frmAbout.h"
#include "main/frmMdiMain.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellOpener.h"
#include "vmeter/VmActiveFlag.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace
{

QPointer<frmQ520Set> gInstance;

// The window's outer size; the frame a desktop typically draws around the client area
// (a fixed single border and the caption) is taken off, so the meter shows as designed.
constexpr int kOuterWidth = 5760;
constexpr int kOuterHeight = 10080;
constexpr int kBorderTwips = 60;
constexpr int kCaptionTwips = 345;

} // namespace

QString frmQ520Set::vmRUN;

frmQ520Set *frmQ520Set::instance()
{
    if (!gInstance)
        gInstance = new frmQ520Set;
    return gInstance;
}

frmQ520Set *frmQ520Set::loadedInstance()
{
    return gInstance;
}

void frmQ520Set::CloseForm()
{
    if (gInstance)
        gInstance->Unload();
    bVmActive = false;
    vmRUN = QStringLiteral("STOP");
}

frmMdiMain *frmQ520Set::mainWindow()
{
    return frmMdiMain::instance();
}

frmQ520Set::frmQ520Set()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmQ520Set"));
    setWindowTitle(QStringLiteral("Virtual Meter for USB"));
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/meter.svg")));
    createMenus();
    createStatusBar();
    createSurface();
    createKeys();
    Form_Load();
}

frmQ520Set::~frmQ520Set() = default;

// ---------------------------------------------------------------- loading and unloading

void frmQ520Set::Form_Load()
{
    setFixedSize(Twips::Px(kOuterWidth - 2 * kBorderTwips),
                 Twips::Px(kOuterHeight - 2 * kBorderTwips - kCaptionTwips));
    LoadSettings(); // a settings file that cannot be read leaves the settings as they are
    EnableMenu(0);
    m_panels[2]->setText(QStringLiteral("COM : %1").arg(gPort));
    mnuRunStart_Click(); // a freshly loaded window runs
}

void frmQ520Set::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Form_Unload();
    if (gInstance == this)
        gInstance = nullptr;
    hide();
    // A handler of this window may be on the stack: it goes once the event loop is back.
    deleteLater();
}

void frmQ520Set::Form_Unload()
{
    mnuRunStop_Click();
    bVmActive = false;
    vmRUN = QStringLiteral("STOP");
    // Help windows stay with the desktop's own viewer: there are none of ours to close.
}

void frmQ520Set::closeEvent(QCloseEvent *event)
{
    Unload(); // the close box always closes
    event->accept();
}

void frmQ520Set::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the main window, or on the screen when there is none to be seen.
    const QWidget *owner = mainWindow();
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    if (!area.isEmpty())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

// ---------------------------------------------------------------- run control

void frmQ520Set::EnableMenu(qint16 nState)
{
    if (nState != 0 && nState != 1)
        return;
    const bool running = nState == 1;
    mnuRunStart->setEnabled(!running);
    mnuRunStop->setEnabled(running);
    mnuRunExit->setEnabled(!running);
    mnuSetupComm->setEnabled(!running);
    mnuCal->setEnabled(running);
}

void frmQ520Set::mnuRunStart_Click()
{
    EnableMenu(1);
    bVmActive = true;
    m_panels[1]->setText(QStringLiteral("Start..."));
    vmRUN = QStringLiteral("START");
}

void frmQ520Set::mnuRunStop_Click()
{
    EnableMenu(0);
    bVmActive = false;
    m_panels[1]->setText(QStringLiteral("Stop"));
    vmRUN = QStringLiteral("STOP");
}

void frmQ520Set::mnuRunExit_Click()
{
    bVmActive = false;
    Unload();
}

void frmQ520Set::mnuSetupComm_Click() {}

void frmQ520Set::mnuCal_Click()
{
    if (frmMdiMain *w = mainWindow())
        w->ReqCal();
}

void frmQ520Set::mnuHelpIndex_Click()
{
    // Whatever goes wrong here (no help folder, no file manager) is not reported.
    const QString folder = QDir(ProgramFolder::path()).filePath(QStringLiteral("Help"));
    ShellOpener::Open(QUrl::fromLocalFile(folder + QLatin1Char('/')));
}

void frmQ520Set::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

// ---------------------------------------------------------------- status bar and lamps

void frmQ520Set::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

bool frmQ520Set::eventFilter(QObject *watched, QEvent *event)
{
    // The status bar lays its panels out after the window's own resize: follow them.
    if (watched == m_panels[3] &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

void frmQ520Set::Form_Resize()
{
    if (picCommState && sbrStatus)
        AddProgressBar(picCommState, sbrStatus, 3);
}

void frmQ520Set::AddProgressBar(QWidget *oControl, QStatusBar *oSBar, qint32 lPan)
{
    const auto *panel =
        oSBar->findChild<QLabel *>(QStringLiteral("%1_%2").arg(oSBar->objectName()).arg(lPan));
    QWidget *container = oControl->parentWidget();
    if (!panel || !container)
        return;
    // In twips, as the status bar and the control share the container's coordinates.
    const QPoint panelAt = panel->mapTo(container, QPoint(0, 0));
    const QPoint barAt = oSBar->mapTo(container, QPoint(0, 0));
    const int px = Twips::PerPixel;
    const int left = panelAt.x() * px + 25;
    const int width = panel->width() * px - 45;
    const int top = barAt.y() * px + 45;
    const int height = oSBar->height() * px - 75;
    oControl->setGeometry(Twips::Px(left), Twips::Px(top), Twips::Px(width), Twips::Px(height));
    oControl->raise();
}

void frmQ520Set::ShowLamp(int lamp, qint16 state)
{
    if (lamp < 0 || lamp > 1 || state < 0 || state > 2 || m_lampShown[lamp] == state)
        return; // the picture is up already
    m_lampShown[lamp] = state;
    (lamp == 0 ? imgTx : imgRx)->setPixmap(imgCommState[state]->pixmap());
}
