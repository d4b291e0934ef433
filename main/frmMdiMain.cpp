#include "main/frmMdiMain.h"

#include "link/clsComm.h"
#include "link/modMain.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "platform/Delay.h"
#include "platform/MSComm.h"
#include "platform/ShowMsg.h"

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
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace
{

frmMdiMain *gMainWindow = nullptr;

const char *const kLampPictures[] = {":/status/lamp_grey.svg", ":/status/lamp_green.svg",
                                     ":/status/lamp_red.svg"};

/// Time of day in seconds, with fractions.
double secondsOfDay()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

/// A lamp's off time has passed. An off time more than a second ahead can only be one set
/// before midnight (or before the clock was put back): it has passed too.
bool offTimePassed(double offTime, double now)
{
    if (offTime == 0)
        return false;
    return float(now) > float(offTime) || offTime - now > 1.0;
}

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

qint16 frmMdiMain::Model() const
{
    return RawData.Model;
}

qint16 frmMdiMain::linkModel() const
{
    return CommManager ? qint16(CommManager->Model()) : qint16(mcUnknown);
}

// ---------------------------------------------------------------- menus and toolbars

QMenu *frmMdiMain::addMenu(const char *name, const QString &caption)
{
    QMenu *menu = menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    m_menuControls.append(menu->menuAction());
    return menu;
}

// A hidden item belongs to its menu but is never put in it: Qt treats an invisible action
// as disabled, while the command states keep its enabled state like any other's.
QAction *frmMdiMain::addItem(QMenu *menu, const char *name, const QString &caption,
                             const QKeySequence &shortcut, bool hidden)
{
    QAction *item = hidden ? new QAction(caption, menu) : menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    m_menuControls.append(item);
    return item;
}

QAction *frmMdiMain::addSeparator(QMenu *menu, const char *name)
{
    QAction *line = menu->addSeparator();
    line->setObjectName(QLatin1String(name));
    m_menuControls.append(line);
    return line;
}

void frmMdiMain::createMenus()
{
    const auto on = [this](QAction *item, void (frmMdiMain::*handler)()) {
        connect(item, &QAction::triggered, this, handler);
    };

    mnuFile = addMenu("mnuFile", tr("&File"));
    on(mnuFileNew = addItem(mnuFile, "mnuFileNew", tr("&New"), QKeySequence(tr("Ctrl+N")), true),
       &frmMdiMain::mnuFileNew_Click);
    on(mnuFileOpen = addItem(mnuFile, "mnuFileOpen", tr("&Open..."), QKeySequence(tr("Ctrl+O"))),
       &frmMdiMain::mnuFileOpen_Click);
    addSeparator(mnuFile, "mnuFileS1");
    on(mnuFileSave = addItem(mnuFile, "mnuFileSave", tr("&Save..."), QKeySequence(tr("Ctrl+S"))),
       &frmMdiMain::mnuFileSave_Click);
    on(mnuFileSaveAs = addItem(mnuFile, "mnuFileSaveAs", tr("Save &As..."), {}, true),
       &frmMdiMain::mnuFileSaveAs_Click);
    addSeparator(mnuFile, "mnuFileS2");
    on(mnuFilePrinterSetup = addItem(mnuFile, "mnuFilePrinterSetup", tr("Printer Setup...")),
       &frmMdiMain::mnuFilePrinterSetup_Click);
    on(mnuFilePrint = addItem(mnuFile, "mnuFilePrint", tr("Print..."), QKeySequence(tr("Ctrl+P"))),
       &frmMdiMain::mnuFilePrint_Click);
    addSeparator(mnuFile, "mnuFileS3");
    on(mnuFileExit = addItem(mnuFile, "mnuFileExit", tr("E&xit")), &frmMdiMain::mnuFileExit_Click);

    mnuRun = addMenu("mnuRun", tr("&Run"));
    on(mnuRunStart = addItem(mnuRun, "mnuRunStart", tr("&Start"), QKeySequence(Qt::Key_F8)),
       &frmMdiMain::mnuRunStart_Click);
    on(mnuRunStop = addItem(mnuRun, "mnuRunStop", tr("S&top"), QKeySequence(Qt::Key_F9)),
       &frmMdiMain::mnuRunStop_Click);
    addSeparator(mnuRun, "mnuRunS1");
    on(mnuRunLogStart = addItem(mnuRun, "mnuRunLogStart", tr("Start Download"),
                                QKeySequence(Qt::CTRL | Qt::Key_F8)),
       &frmMdiMain::mnuRunLogStart_Click);
    on(mnuRunLogStop = addItem(mnuRun, "mnuRunLogStop", tr("Stop Download"),
                               QKeySequence(Qt::CTRL | Qt::Key_F9)),
       &frmMdiMain::mnuRunLogStop_Click);
    addSeparator(mnuRun, "line");
    on(mnuInit = addItem(mnuRun, "mnuInit", tr("&Initialize")), &frmMdiMain::mnuInit_Click);

    mnuView = addMenu("mnuView", tr("&View"));
    on(mnuViewT1 = addItem(mnuView, "mnuViewT1", QStringLiteral("T1")),
       &frmMdiMain::mnuViewT1_Click);
    on(mnuViewT2 = addItem(mnuView, "mnuViewT2", QStringLiteral("T2")),
       &frmMdiMain::mnuViewT2_Click);
    on(mnuViewT3 = addItem(mnuView, "mnuViewT3", QStringLiteral("T3")),
       &frmMdiMain::mnuViewT3_Click);
    on(mnuViewT4 = addItem(mnuView, "mnuViewT4", QStringLiteral("T4")),
       &frmMdiMain::mnuViewT4_Click);
    on(mnuViewT1mT2 = addItem(mnuView, "mnuViewT1mT2", QStringLiteral("T1-T2")),
       &frmMdiMain::mnuViewT1mT2_Click);
    on(mnuViewT1mT3 = addItem(mnuView, "mnuViewT1mT3", QStringLiteral("T1-T3"), {}, true),
       &frmMdiMain::mnuViewT1mT3_Click);
    // This item stands for the difference T3-T4.
    on(mnuViewT1mT4 = addItem(mnuView, "mnuViewT1mT4", QStringLiteral("T3-T4")),
       &frmMdiMain::mnuViewT1mT4_Click);
    addSeparator(mnuView, "mnuViewS1");
    on(mnuViewDataInfo = addItem(mnuView, "mnuViewDataInfo", tr("&Data Information...")),
       &frmMdiMain::mnuViewDataInfo_Click);
    addSeparator(mnuView, "mnuViewS2");
    on(mnuViewGraph =
           addItem(mnuView, "mnuViewGraph", tr("Show &Graph"), QKeySequence(tr("Ctrl+G"))),
       &frmMdiMain::mnuViewGraph_Click);
    addSeparator(mnuView, "mnuViewS3");
    on(mnuViewSet = addItem(mnuView, "mnuViewSet", tr("Virtual &Meter")),
       &frmMdiMain::mnuViewSet_Click);

    mnuSetup = addMenu("mnuSetup", tr("&Setup"));
    on(mnuSetupOption = addItem(mnuSetup, "mnuSetupOption", tr("&Option..."), {}, true),
       &frmMdiMain::mnuSetupOption_Click);
    on(mnuSetupInterval = addItem(mnuSetup, "mnuSetupInterval", tr("&Interval")),
       &frmMdiMain::mnuSetupInterval_Click);
    on(mnuSetupUnit = addItem(mnuSetup, "mnuSetupUnit", tr("&Unit...")),
       &frmMdiMain::mnuSetupUnit_Click);
    on(mnuSetupComm = addItem(mnuSetup, "mnuSetupComm", tr("&Comm Setup...")),
       &frmMdiMain::mnuSetupComm_Click);

    mnuWindow = addMenu("mnuWindow", tr("&Window"));
    on(mnuWindowCascade = addItem(mnuWindow, "mnuWindowCascade", tr("&Cascade")),
       &frmMdiMain::mnuWindowCascade_Click);
    on(mnuWindowTileInRows = addItem(mnuWindow, "mnuWindowTileInRows", tr("&Tile In Rows")),
       &frmMdiMain::mnuWindowTileInRows_Click);
    on(mnuWindowTileInColumns =
           addItem(mnuWindow, "mnuWindowTileInColumns", tr("Tile In C&olumns")),
       &frmMdiMain::mnuWindowTileInColumns_Click);
    on(mnuWindowArrangeIcons = addItem(mnuWindow, "mnuWindowArrangeIcons", tr("&Arrange Icons")),
       &frmMdiMain::mnuWindowArrangeIcons_Click);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMdiMain::fillWindowList);

    mnuHelp = addMenu("mnuHelp", tr("&Help"));
    on(mnuHelpIndex =
           addItem(mnuHelp, "mnuHelpIndex", tr("Using Help..."), QKeySequence(Qt::Key_F1)),
       &frmMdiMain::mnuHelpIndex_Click);
    addSeparator(mnuHelp, "mnuHelpS1");
    on(mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", tr("About...")),
       &frmMdiMain::mnuHelpAbout_Click);
}

// The Window menu ends with the open child windows; choosing one brings it up.
void frmMdiMain::fillWindowList()
{
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowList.append(mnuWindow->addSeparator());
    int number = 0;
    for (QMdiSubWindow *child : windows) {
        QAction *item =
            mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++number).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == m_mdi->activeSubWindow());
        connect(item, &QAction::triggered, child,
                [this, child] { m_mdi->setActiveSubWindow(child); });
        m_windowList.append(item);
    }
}

// One toolbar button of the design; a null key stands for a separator.
struct frmMdiMain::ButtonSpec {
    const char *key;
    const char *tip;
    const char *picture; // resource name under :/toolbar/, null for none
    bool hidden;
    void (frmMdiMain::*click)(); // the command the button gives, null for none
};

void frmMdiMain::addButtons(QToolBar *bar, QVector<QAction *> &list,
                            std::initializer_list<ButtonSpec> buttons)
{
    for (const ButtonSpec &spec : buttons) {
        QAction *button = nullptr;
        if (!spec.key) {
            button = bar->addSeparator();
        } else {
            const QIcon icon =
                spec.picture
                    ? QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(spec.picture)))
                    : QIcon();
            const QString tip = tr(spec.tip);
            // A hidden button keeps its index but is not put on the bar (see addItem).
            button = spec.hidden ? new QAction(icon, tip, bar) : bar->addAction(icon, tip);
            button->setData(QLatin1String(spec.key));
            button->setToolTip(tip);
            if (spec.click)
                m_buttonClicks.insert(button, spec.click);
        }
        button->setObjectName(QStringLiteral("%1_%2").arg(bar->objectName()).arg(list.size() + 1));
        list.append(button);
    }
}

void frmMdiMain::createToolbars()
{
    tlbMenu = addToolBar(tr("Menu"));
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbRun = addToolBar(tr("Run"));
    tlbRun->setObjectName(QStringLiteral("tlbRun"));
    for (QToolBar *bar : {tlbMenu, tlbRun}) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(false);
    }

    constexpr ButtonSpec separator{nullptr, nullptr, nullptr, false, nullptr};
    addButtons(
        tlbMenu, m_tlbMenuButtons,
        {
            {"Open", QT_TR_NOOP("Open"), "open", false, &frmMdiMain::mnuFileOpen_Click},
            {"Save", QT_TR_NOOP("Save"), "save", false, &frmMdiMain::mnuFileSave_Click},
            separator,
            {"PagePreview", QT_TR_NOOP("Page Preview"), nullptr, true, nullptr},
            {"Print", QT_TR_NOOP("Print"), "print", false, &frmMdiMain::mnuFilePrint_Click},
            separator,
            {"T1", "T1", "t1", false, &frmMdiMain::mnuViewT1_Click},
            {"T2", "T2", "t2", false, &frmMdiMain::mnuViewT2_Click},
            {"T3", "T3", "t3", false, &frmMdiMain::mnuViewT3_Click},
            {"T4", "T4", "t4", false, &frmMdiMain::mnuViewT4_Click},
            separator,
            {"T1-T2", "T1-T2", "t1t2", false, &frmMdiMain::mnuViewT1mT2_Click},
            {"T1-T3", "T1-T3", "t1t3", true, nullptr},
            {"T3-T4", "T3-T4", "t3t4", false, &frmMdiMain::mnuViewT1mT4_Click},
            separator,
            {"DataInfo", QT_TR_NOOP("Data Info"), "datainfo", false,
             &frmMdiMain::mnuViewDataInfo_Click},
            {"ShowGraph", QT_TR_NOOP("Show Graph"), "graph", false,
             &frmMdiMain::mnuViewGraph_Click},
            separator,
            {"Set", QT_TR_NOOP("Virtual Meter"), "meter", false, &frmMdiMain::mnuViewSet_Click},
            separator,
            {"Help", QT_TR_NOOP("Help"), "help", false, &frmMdiMain::mnuHelpIndex_Click},
        });
    addButtons(tlbRun, m_tlbRunButtons,
               {
                   {"Start", QT_TR_NOOP("Start"), "start", false, &frmMdiMain::mnuRunStart_Click},
                   {"Stop", QT_TR_NOOP("Stop"), "stop", false, &frmMdiMain::mnuRunStop_Click},
                   separator,
                   {"Start Download", QT_TR_NOOP("Start Download"), "download", false,
                    &frmMdiMain::mnuRunLogStart_Click},
                   {"Stop Download", QT_TR_NOOP("Stop Download"), "stopdownload", false,
                    &frmMdiMain::mnuRunLogStop_Click},
                   separator,
               });

    connect(tlbMenu, &QToolBar::actionTriggered, this, &frmMdiMain::tlbMenu_ButtonClick);
    connect(tlbRun, &QToolBar::actionTriggered, this, &frmMdiMain::tlbRun_ButtonClick);
}

QAction *frmMdiMain::tlbMenuButton(int index) const
{
    return index >= 1 && index <= m_tlbMenuButtons.size() ? m_tlbMenuButtons[index - 1] : nullptr;
}

QAction *frmMdiMain::tlbRunButton(int index) const
{
    return index >= 1 && index <= m_tlbRunButtons.size() ? m_tlbRunButtons[index - 1] : nullptr;
}

void frmMdiMain::tlbMenu_ButtonClick(const QAction *button)
{
    runButtonCommand(button);
}

void frmMdiMain::tlbRun_ButtonClick(const QAction *button)
{
    runButtonCommand(button);
}

void frmMdiMain::runButtonCommand(const QAction *button)
{
    if (const auto click = m_buttonClicks.value(button))
        (this->*click)();
}

// ---------------------------------------------------------------- command states

void frmMdiMain::SetMenuState(qint16 state)
{
    // Every menu control, hidden ones and separators included, starts enabled.
    for (QAction *control : std::as_const(m_menuControls))
        control->setEnabled(true);
    for (QAction *button : std::as_const(m_tlbMenuButtons))
        button->setEnabled(true);
    for (QAction *button : std::as_const(m_tlbRunButtons))
        button->setEnabled(true);

    // The states (bit n = state n) in which a command is on.
    constexpr unsigned kIdle =
        1u << mstNoData | 1u << mstFileOpen | 1u << mstRecordStopped | 1u << mstDownloadDone;
    constexpr unsigned kHasData = kIdle & ~(1u << mstNoData);
    constexpr unsigned kRecording = 1u << mstRecording;
    constexpr unsigned kDownloading = 1u << mstDownloading;
    struct Command {
        QAction *item;
        QAction *button;
        unsigned on;
    };
    const Command commands[] = {
        {mnuRunStart, tlbRunButton(1), kIdle},
        {mnuRunStop, tlbRunButton(2), kRecording},
        {mnuRunLogStart, tlbRunButton(4), kIdle},
        {mnuRunLogStop, tlbRunButton(5), kDownloading},
        {mnuFileOpen, tlbMenuButton(1), kIdle},
        {mnuFileSave, tlbMenuButton(2), kHasData},
        {mnuFileSaveAs, nullptr, kHasData},
        {mnuFilePrint, tlbMenuButton(5), kHasData},
        {mnuFileExit, nullptr, kIdle},
        {mnuViewDataInfo, tlbMenuButton(16), kHasData},
        {mnuViewSet, tlbMenuButton(19), kIdle},
        {mnuSetupOption, nullptr, kIdle},
        {mnuSetupComm, nullptr, kIdle},
        {mnuInit, nullptr, kIdle},
        {mnuSetupInterval, nullptr, kIdle},
    };
    if (state >= mstNoData && state <= mstDownloadDone) {
        for (const Command &command : commands) {
            const bool on = command.on >> state & 1u;
            command.item->setEnabled(on);
            if (command.button)
                command.button->setEnabled(on);
        }
    }
    SetViewMenus();
}

void frmMdiMain::SetViewMenus()
{
    // Each view needs a model with enough inputs.
    struct View {
        QAction *item;
        QAction *button;
        int model; // the first model that has it
    };
    const View views[] = {
        {mnuViewT1, tlbMenuButton(7), mcVK511},     {mnuViewT2, tlbMenuButton(8), mcVK512},
        {mnuViewT3, tlbMenuButton(9), mcVK514},     {mnuViewT4, tlbMenuButton(10), mcVK514},
        {mnuViewT1mT2, tlbMenuButton(12), mcVK512}, {mnuViewT1mT4, tlbMenuButton(14), mcVK514},
    };
    const int model = linkModel();
    if (model < mcVK511 || model > mcVK514)
        return; // no meter known: the views keep their state
    for (const View &view : views) {
        view.item->setEnabled(model >= view.model);
        view.button->setEnabled(model >= view.model);
    }
}

// ---------------------------------------------------------------- information bar

void frmMdiMain::createInfoBar()
{
    addToolBarBreak();
    QToolBar *bar = addToolBar(tr("Information"));
    bar->setObjectName(QStringLiteral("tlbInfo"));
    bar->setMovable(false);
    auto *panel = new QWidget(bar);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    const QString captions[] = {tr("Time:"), tr("Set:"), tr("Unit:"), tr("Count:")};
    for (const QString &caption : captions) {
        auto *label = new QLabel(caption, panel);
        label->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        Label1.append(label);
    }
    const auto valueLabel = [panel](const char *name, int width) {
        auto *label = new QLabel(panel);
        label->setObjectName(QLatin1String(name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(width);
        return label;
    };
    lblTime = valueLabel("lblTime", 130);
    lblSetTemp = valueLabel("lblSetTemp", 80);
    lblCount = valueLabel("lblCount", 80);
    txtUnit = new QLineEdit(panel);
    txtUnit->setObjectName(QStringLiteral("txtUnit"));
    txtUnit->setReadOnly(true);
    txtUnit->setFixedWidth(40);
    txtUnit->setAlignment(Qt::AlignCenter);

    const QList<QWidget *> order = {Label1[0], lblTime, Label1[1], lblSetTemp,
                                    Label1[2], txtUnit, Label1[3], lblCount};
    for (QWidget *w : order)
        layout->addWidget(w);
    layout->addStretch(1);
    bar->addWidget(panel);
}

// ---------------------------------------------------------------- status bar and lamps

void frmMdiMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrStatus"));
    bar->setSizeGripEnabled(true);
    m_panels.fill(nullptr, 6);
    for (int panel = 1; panel <= 5; ++panel) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("sbrStatus_%1").arg(panel));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        m_panels[panel] = label;
    }
    // Panel 1 takes what the others leave; 2 is about an inch wide, 3 about 1.25 inch.
    bar->addWidget(m_panels[1], 1);
    m_panels[2]->setMinimumWidth(96);
    m_panels[3]->setMinimumWidth(120);
    bar->addPermanentWidget(m_panels[2]);
    bar->addPermanentWidget(m_panels[3]);
    for (int state = 0; state < 3; ++state)
        m_lampPixmaps[state] = QIcon(QLatin1String(kLampPictures[state])).pixmap(16, 16);
    for (int panel : {4, 5}) {
        m_panels[panel]->setAlignment(Qt::AlignCenter);
        m_panels[panel]->setFixedWidth(16 + 12);
        bar->addPermanentWidget(m_panels[panel]);
        showLamp(panel, 0);
    }
    m_panels[4]->setToolTip(tr("Transmit"));
    m_panels[5]->setToolTip(tr("Receive"));
}

void frmMdiMain::SetStatusText(qint16 panel, const QString &text)
{
    if (panel >= 1 && panel <= 5)
        m_panels[panel]->setText(text);
}

QString frmMdiMain::StatusText(int panel) const
{
    return panel >= 1 && panel <= 5 ? m_panels[panel]->text() : QString();
}

void frmMdiMain::showLamp(int panel, qint16 state)
{
    if (state < 0 || state > 2)
        state = 0;
    int &shown = m_lampShown[panel - 4];
    if (shown == state)
        return; // the picture is up already
    shown = state;
    m_panels[panel]->setPixmap(m_lampPixmaps[state]);
}

int frmMdiMain::LampPicture(int panel) const
{
    return panel == 4 || panel == 5 ? m_lampShown[panel - 4] : -1;
}

void frmMdiMain::SetTxLamp(qint16 state)
{
    showLamp(4, state);
    CommTxDisplayEnd = state == 1 ? secondsOfDay() + 0.2 : 0;
}

void frmMdiMain::SetRxLamp(qint16 state)
{
    showLamp(5, state);
    CommRxDisplayEnd = state == 1 ? secondsOfDay() + 0.2 : 0;
}

void frmMdiMain::tmrDisplay_Timer()
{
    const double now = secondsOfDay();
    if (offTimePassed(CommTxDisplayEnd, now))
        showLamp(4, 0);
    if (offTimePassed(CommRxDisplayEnd, now))
        showLamp(5, 0);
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

void frmMdiMain::AddDataRow()
{
    lblTime->setText(ConvData.DateTime);
    lblCount->setText(QStringLiteral("(%1/%2)")
                          .arg(grdFile.Rows() - SheetFirstDataRow)
                          .arg(CommManager ? CommManager->LogCount() : 0));
    ::AddDataRow(grdFile);
}

void frmMdiMain::UpdateStatistics()
{
    ::UpdateStatistics(grdFile);
}

bool frmMdiMain::MDIForm_QueryUnload()
{
    return false;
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
