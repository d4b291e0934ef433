// frmMdiMain: menus, toolbars and the command states.
#include "main/frmMdiMain.h"

#include "link/modZtComm.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// Creates a top-level menu and gives both the menu and its menu action the same object name. The
// menu action goes into m_menuControls, so SetMenuState re-enables the menu heading together with
// its items.
QMenu *frmMdiMain::addMenu(const char *name, const QString &caption)
{
    QMenu *menu = menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    m_menuControls.append(menu->menuAction());
    return menu;
}

// A hidden item belongs to its menu but is never put in it: Qt treats an invisible action
// as disabled, while the command states keep its enabled state like any other's. It is
// added to the window instead, which shows no actions, so its shortcut still works.
QAction *frmMdiMain::addItem(QMenu *menu, const char *name, const QString &caption,
                             const QKeySequence &shortcut, bool hidden)
{
    QAction *item = hidden ? new QAction(caption, menu) : menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    if (hidden)
        addAction(item);
    // Every item, hidden or not, is recorded in m_menuControls in creation order. SetMenuState
    // enables this whole list before it switches individual commands off.
    m_menuControls.append(item);
    return item;
}

// Separators are recorded too, so the blanket enable in SetMenuState reaches them as well.
QAction *frmMdiMain::addSeparator(QMenu *menu, const char *name)
{
    QAction *line = menu->addSeparator();
    line->setObjectName(QLatin1String(name));
    m_menuControls.append(line);
    return line;
}

// Each item is also stored in its member. SetMenuState and SetViewMenus call setEnabled on those
// members without a null check, so this must run before either of them.
void frmMdiMain::createMenus()
{
    // Connects an item's triggered signal to a parameterless handler of this window. Because
    // addItem returns the action, assigning the member and connecting fit into one call.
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
    // The window list is rebuilt each time the menu opens, so it always shows the current child
    // windows and marks the one that is active at that moment.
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
    // Only the actions added by the previous fill are in m_windowList, so deleting them leaves the
    // fixed Window items in place. Deleting a QAction also takes it out of the menu.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    // With no child windows, not even the separator is added, and the menu ends at Arrange Icons.
    if (windows.isEmpty())
        return;
    m_windowList.append(mnuWindow->addSeparator());
    int number = 0;
    for (QMdiSubWindow *child : windows) {
        QAction *item =
            mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++number).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == m_mdi->activeSubWindow());
        // The child is the connection's context object, so closing that window drops the
        // connection. An entry left over from it then does nothing until the next fill deletes it.
        connect(item, &QAction::triggered, child,
                [this, child] { m_mdi->setActiveSubWindow(child); });
        m_windowList.append(item);
    }
}

// One toolbar button of the design; a null key stands for a separator.
struct frmMdiMain::ButtonSpec {
    // Stored as the button's data and left empty for a separator.
    const char *key;
    // Goes through tr() in addButtons. Entries wrapped in QT_TR_NOOP are only marked for
    // translation at the point where they are listed.
    const char *tip;
    const char *picture; // resource name under :/toolbar/, null for none
    bool hidden;
};

// Appends one action per spec to list in order, separators and hidden buttons included. A button's
// 1-based position in the initializer list is therefore the index that tlbMenuButton and
// tlbRunButton take.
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
        }
        // The index is taken before the append, so it is 1-based. The third entry on tlbMenu, for
        // example, is named "tlbMenu_3". The bar's object name must already be set at this point.
        button->setObjectName(QStringLiteral("%1_%2").arg(bar->objectName()).arg(list.size() + 1));
        list.append(button);
    }
}

void frmMdiMain::createToolbars()
{
    // The object names are set before addButtons runs, because button names are built from them.
    tlbMenu = addToolBar(tr("Menu"));
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbRun = addToolBar(tr("Run"));
    tlbRun->setObjectName(QStringLiteral("tlbRun"));
    // Both bars get the same fixed look: icons only, 24 by 24 pixels, and they cannot be moved.
    for (QToolBar *bar : {tlbMenu, tlbRun}) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(false);
    }

    constexpr ButtonSpec separator{nullptr, nullptr, nullptr, false};
    // The resulting indexes are Open 1, Save 2, Page Preview 4, Print 5, T1 to T4 7 to 10, T1-T2
    // 12, T1-T3 13, T3-T4 14, Data Info 16, Show Graph 17, Virtual Meter 19 and Help 21.
    // SetMenuState and SetViewMenus use these numbers directly, so inserting or removing an entry
    // shifts them.
    addButtons(
        tlbMenu, m_tlbMenuButtons,
        {
            {"Open", QT_TR_NOOP("Open"), "open", false},
            {"Save", QT_TR_NOOP("Save"), "save", false},
            separator,
            {"PagePreview", QT_TR_NOOP("Page Preview"), nullptr, true},
            {"Print", QT_TR_NOOP("Print"), "print", false},
            separator,
            {"T1", "T1", "t1", false},
            {"T2", "T2", "t2", false},
            {"T3", "T3", "t3", false},
            {"T4", "T4", "t4", false},
            separator,
            {"T1-T2", "T1-T2", "t1t2", false},
            {"T1-T3", "T1-T3", "t1t3", true},
            {"T3-T4", "T3-T4", "t3t4", false},
            separator,
            {"DataInfo", QT_TR_NOOP("Data Info"), "datainfo", false},
            {"ShowGraph", QT_TR_NOOP("Show Graph"), "graph", false},
            separator,
            {"Set", QT_TR_NOOP("Virtual Meter"), "meter", false},
            separator,
            {"Help", QT_TR_NOOP("Help"), "help", false},
        });
    // The resulting indexes are Start 1, Stop 2, Start Download 4 and Stop Download 5, which the
    // Run entries in SetMenuState rely on.
    addButtons(tlbRun, m_tlbRunButtons,
               {
                   {"Start", QT_TR_NOOP("Start"), "start", false},
                   {"Stop", QT_TR_NOOP("Stop"), "stop", false},
                   separator,
                   {"Start Download", QT_TR_NOOP("Start Download"), "download", false},
                   {"Stop Download", QT_TR_NOOP("Stop Download"), "stopdownload", false},
                   separator,
               });

    // Only actions that are on the bar have a button there to click. Hidden buttons are created
    // with the bar as parent but are never added to it.
    connect(tlbMenu, &QToolBar::actionTriggered, this, &frmMdiMain::tlbMenu_ButtonClick);
    connect(tlbRun, &QToolBar::actionTriggered, this, &frmMdiMain::tlbRun_ButtonClick);
}

QAction *frmMdiMain::tlbMenuButton(int index) const
{
    // Takes a 1-based index. Zero or anything past the end returns nullptr; for example, 21 gives
    // Help and 22 gives null.
    return index >= 1 && index <= m_tlbMenuButtons.size() ? m_tlbMenuButtons[index - 1] : nullptr;
}

QAction *frmMdiMain::tlbRunButton(int index) const
{
    return index >= 1 && index <= m_tlbRunButtons.size() ? m_tlbRunButtons[index - 1] : nullptr;
}

// ---------------------------------------------------------------- command states

void frmMdiMain::SetMenuState(qint16 state)
{
    // Every menu control, hidden ones and separators included, starts enabled.
    for (QAction *control : std::as_const(m_menuControls))
        control->setEnabled(true);
    // Buttons with no entry in the table below stay enabled, such as Show Graph, Help and the
    // hidden Page Preview. The T view buttons stay enabled until SetViewMenus decides them.
    for (QAction *button : std::as_const(m_tlbMenuButtons))
        button->setEnabled(true);
    for (QAction *button : std::as_const(m_tlbRunButtons))
        button->setEnabled(true);

    // The states (bit n = state n) in which a command is on.
    constexpr unsigned kIdle =
        1u << mstNoData | 1u << mstFileOpen | 1u << mstRecordStopped | 1u << mstDownloadDone;
    // kHasData is the idle set minus the no-data state. Save, Print and Data Info are therefore
    // off until something is loaded or recorded.
    constexpr unsigned kHasData = kIdle & ~(1u << mstNoData);
    constexpr unsigned kRecording = 1u << mstRecording;
    constexpr unsigned kDownloading = 1u << mstDownloading;
    // Pairs a menu item with its toolbar twin, or with null where there is none, and gives the bit
    // mask of the states in which both are enabled.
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
    // A state outside this range applies no table entry, so every command stays enabled after the
    // reset above. The range check also keeps the shift below within the mask's bits.
    if (state >= mstNoData && state <= mstDownloadDone) {
        for (const Command &command : commands) {
            // Example with state mstRecording: Stop's mask is kRecording, so its bit is set and
            // Stop is enabled. Start's mask is kIdle, which lacks that bit, so Start and its
            // button are disabled.
            const bool on = command.on >> state & 1u;
            command.item->setEnabled(on);
            if (command.button)
                command.button->setEnabled(on);
        }
    }
    // This runs last so that the model check has the final word on the view items. Menu items and
    // buttons that are not on the command table keep the blanket enable.
    SetViewMenus();
}

void frmMdiMain::SetViewMenus()
{
    // Each view needs a model with enough inputs.
    struct View {
        QAction *item;
        QAction *button;
        // A view is enabled when the link's model value is at least this one. The check relies on
        // how the model codes compare with each other.
        int model; // the first model that has it
    };
    const View views[] = {
        {mnuViewT1, tlbMenuButton(7), mcVK511},     {mnuViewT2, tlbMenuButton(8), mcVK512},
        {mnuViewT3, tlbMenuButton(9), mcVK514},     {mnuViewT4, tlbMenuButton(10), mcVK514},
        {mnuViewT1mT2, tlbMenuButton(12), mcVK512}, {mnuViewT1mT4, tlbMenuButton(14), mcVK514},
    };
    const int model = linkModel();
    // The reset in SetMenuState has already enabled every view item and button. So with an unknown
    // model, all views are left enabled, including the hidden T1-T3, which is not on this table at
    // all.
    if (!IsKnownModel(model))
        return; // no meter known: the views keep their state
    for (const View &view : views) {
        view.item->setEnabled(model >= view.model);
        // The button is used without a null check, so createToolbars must have filled
        // m_tlbMenuButtons first. Otherwise tlbMenuButton returns nullptr for these indexes.
        view.button->setEnabled(model >= view.model);
    }
}

