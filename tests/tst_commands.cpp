// The main window's view, window and help commands, and what each menu item, toolbar
// button and shortcut reaches.
#include "link/modZtComm.h"
#include "main/MdiArrange.h"
#include "main/frmMdiMain.h"
#include "platform/CommonDialog.h"
#include "platform/ShellOpener.h"
#include "platform/ShowMsg.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QLibrary>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <optional>

namespace
{

// Collects the sub-windows in creation order and skips hidden ones, so the graph window that a
// table loads hidden is not counted, and index 0 is the first window opened.
QList<QMdiSubWindow *> OpenWindows(const frmMdiMain &w)
{
    QList<QMdiSubWindow *> open;
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden())
            open << sub;
    }
    return open;
}

// Only windows holding a frmTableData are listed. An empty title becomes "(untitled)", so a
// nameless table still shows up in a comparison instead of vanishing.
QStringList TableCaptions(const frmMdiMain &w)
{
    QStringList captions;
    for (QMdiSubWindow *sub : OpenWindows(w)) {
        if (const auto *table = qobject_cast<frmTableData *>(sub->widget()))
            captions << (table->windowTitle().isEmpty() ? QStringLiteral("(untitled)")
                                                        : table->windowTitle());
    }
    return captions;
}

// Null when the sub-window holds something other than a table, such as the graph window.
frmTableData *Table(const QMdiSubWindow *sub)
{
    return qobject_cast<frmTableData *>(sub->widget());
}

// Buttons are numbered from 1 up to and including tlbMenuButtons and are matched by the key kept
// in each one's data. nullptr means no button carries that key, and trigger fails on that.
QAction *MenuButton(const frmMdiMain &w, const QString &key)
{
    for (int i = 1; i <= frmMdiMain::tlbMenuButtons; ++i) {
        if (w.tlbMenuButton(i)->data().toString() == key)
            return w.tlbMenuButton(i);
    }
    return nullptr;
}

/// A command as the user gives it and what it was seen to do.
struct CommandRow {
    // The prefix picks the branch in trigger. Only the text after the first colon is passed on, so
    // "shortcut:Ctrl+N" gives "Ctrl+N".
    QString how;    // "menu:<item>", "key:<tlbMenu key>", "run:<tlbRun index>",
                    // "shortcut:<keys>" or "window:<number in the Window menu's list>"
    QString before; // "", "recording", "downloading", "two tables" (T1 and T2, both at the
                    // top left corner) or "a table and an icon" (T2 minimised, out of place)
    QString effect; // "" for nothing
};

// A table window takes its chart colour from the graph window, which it loads (hidden) for
// that. No meter is connected, so runs and the virtual meter are refused ("refused" and
// "virtual meter" stand for what is then seen).
QList<CommandRow> CommandRows()
{
    // This message comes up whenever a command needs the meter model, which init leaves unknown.
    const QString noModel =
        QStringLiteral("message Don't load model name. Please Initialize or Restart Program.");
    // The virtual meter form loads but stays hidden, and then the same message follows, in that
    // order of the seen list.
    const QString virtualMeter = QStringLiteral("virtual meter hidden; ") + noModel;
    // Several effects are "; "-joined in the fixed order that commandReachesItsHandler collects
    // them: new tables, dialog, graph, meter, opened paths, initialize, closed, run ended,
    // caption, common dialogs, messages, arrangement, front. An example is "table T1; graph". An
    // empty effect means nothing at all was seen.
    const struct {
        const char *how, *before, *effect;
    } rows[] = {
        {"menu:mnuFileNew", "", "table Data; graph"},
        {"menu:mnuFileOpen", "", "common open 4"},
        {"menu:mnuFileSave", "", "message There is no data."},
        {"menu:mnuFileSaveAs", "", "common save 4"},
        {"menu:mnuFilePrinterSetup", "", "common printer 64"},
        {"menu:mnuFilePrint", "", "common printer 1310728"},
        {"menu:mnuFileExit", "", "closed"},
        {"menu:mnuRunStart", "", "refused"},
        {"menu:mnuRunStop", "recording", "run ended; caption - Stop"},
        {"menu:mnuRunLogStart", "", "refused"},
        {"menu:mnuRunLogStop", "downloading", "run ended"},
        {"menu:mnuInit", "", "initialize"},
        {"menu:mnuViewT1", "", "table T1; graph"},
        {"menu:mnuViewT2", "", "table T2; graph"},
        {"menu:mnuViewT3", "", "table T3; graph"},
        {"menu:mnuViewT4", "", "table T4; graph"},
        {"menu:mnuViewT1mT2", "", "table T1-T2; graph"},
        {"menu:mnuViewT1mT3", "", ""},
        {"menu:mnuViewT1mT4", "", "table T3-T4; graph"},
        {"menu:mnuViewDataInfo", "", "dialog frmDataInfo"},
        {"menu:mnuViewGraph", "", "graph"},
        {"menu:mnuViewSet", "", "virtual meter"},
        {"menu:mnuSetupOption", "", ""},
        {"menu:mnuSetupInterval", "", "dialog frmSetupInterval (owned)"},
        {"menu:mnuSetupUnit", "", "dialog frmSetupUnit (owned)"},
        {"menu:mnuSetupComm", "", "dialog frmZTCommSetup (owned)"},
        {"menu:mnuWindowCascade", "two tables", "windows cascaded"},
        {"menu:mnuWindowTileInRows", "two tables", "windows in rows"},
        {"menu:mnuWindowTileInColumns", "two tables", "windows in columns"},
        {"menu:mnuWindowArrangeIcons", "a table and an icon", "icon lined up"},
        {"menu:mnuWindowCascade", "", ""},
        {"menu:mnuWindowTileInRows", "", ""},
        {"menu:mnuWindowTileInColumns", "", ""},
        {"menu:mnuWindowArrangeIcons", "", ""},
        {"menu:mnuHelpIndex", "", "open <program>/Help/"},
        {"menu:mnuHelpAbout", "", "dialog frmAbout"},
        {"window:1", "two tables", "front T1"},
        {"window:2", "two tables", ""},
        {"key:Open", "", "common open 4"},
        {"key:Save", "", "message There is no data."},
        {"key:Print", "", "common printer 1310728"},
        {"key:T1", "", "table T1; graph"},
        {"key:T2", "", "table T2; graph"},
        {"key:T3", "", "table T3; graph"},
        {"key:T4", "", "table T4; graph"},
        {"key:T1-T2", "", "table T1-T2; graph"},
        {"key:T1-T3", "", ""},
        {"key:T3-T4", "", "table T3-T4; graph"},
        {"key:PagePreview", "", ""},
        {"key:DataInfo", "", "dialog frmDataInfo"},
        {"key:ShowGraph", "", "graph"},
        {"key:Set", "", "virtual meter"},
        {"key:Help", "", "open <program>/Help/"},
        {"run:1", "", "refused"},
        {"run:2", "recording", "run ended; caption - Stop"},
        {"run:3", "", ""},
        {"run:4", "", "refused"},
        {"run:5", "downloading", "run ended"},
        {"run:6", "", ""},
        {"shortcut:Ctrl+N", "", "table Data; graph"},
        {"shortcut:Ctrl+O", "", "common open 4"},
        {"shortcut:Ctrl+S", "", "message There is no data."},
        {"shortcut:Ctrl+P", "", "common printer 1310728"},
        {"shortcut:F8", "", "refused"},
        {"shortcut:F9", "recording", "run ended; caption - Stop"},
        {"shortcut:Ctrl+F8", "", "refused"},
        {"shortcut:Ctrl+F9", "downloading", "run ended"},
        {"shortcut:F1", "", "open <program>/Help/"},
        {"shortcut:Ctrl+G", "", "graph"},
    };
    // Rows repeat a how only with a different before, so the test tags built from both stay
    // distinct.
    QList<CommandRow> table;
    for (const auto &row : rows) {
        QString effect = QString::fromLatin1(row.effect);
        // Only a whole effect of "virtual meter" or "refused" is swapped for its full text; any
        // other effect is taken as written.
        if (effect == QLatin1String("virtual meter"))
            effect = virtualMeter;
        else if (effect == QLatin1String("refused"))
            effect = noModel;
        table.append({QString::fromLatin1(row.how), QString::fromLatin1(row.before), effect});
    }
    return table;
}

/// How two table windows lie in the area after a window command.
QString Arrangement(const QRect &area, QRect a, QRect b)
{
    // Orders the pair so that a is the upper window, or the left one when both tops are equal. The
    // checks below can then assume a comes first.
    if (a.top() > b.top() || (a.top() == b.top() && a.left() > b.left()))
        std::swap(a, b);
    // Rows: both windows span the full width, a starts at the top, b starts on the pixel after a's
    // bottom (QRect's bottom is inclusive) and b ends at the bottom. For example, in an area
    // 0..699, a covers 0..349 and b covers 350..699.
    if (a.left() == area.left() && b.left() == area.left() && a.width() == area.width() &&
        b.width() == area.width() && a.top() == area.top() && b.top() == a.bottom() + 1 &&
        b.bottom() == area.bottom())
        return QStringLiteral("windows in rows");
    // Columns follow the same test turned sideways: full height, side by side without a gap,
    // together reaching the right edge.
    if (a.top() == area.top() && b.top() == area.top() && a.height() == area.height() &&
        b.height() == area.height() && a.left() == area.left() && b.left() == a.right() + 1 &&
        b.right() == area.right())
        return QStringLiteral("windows in columns");
    // Cascaded means b is strictly right of and below a. Since both windows started at the same
    // corner, any such step counts.
    if (b.left() > a.left() && b.top() > a.top())
        return QStringLiteral("windows cascaded");
    // Any other change of either frame.
    return QStringLiteral("windows moved");
}

/// A new table window's frame: 8000 x 5000 twips.
const QSize kTableSize(533, 333);

} // namespace

// A Qt Test class. initTestCase swaps message boxes, shell opens and common dialogs for recorders,
// init gives every test a fresh program folder and registry file, and each test then reads what
// the recorders caught.
class TestCommands : public QObject
{
    Q_OBJECT

  private:
    // Serves as XDG_RUNTIME_DIR for the whole run.
    QTemporaryDir m_runtime;
    // Recreated in each init. Its path is replaced by "<program>" in the opened paths that are
    // reported.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Names the registry file in the program folder. It is emptied before m_folder in both init
    // and cleanupTestCase, so it never outlives the folder that holds the file.
    std::optional<ScopedEnv> m_registry;
    // The prompt of each message box, in the order they came up.
    QStringList m_messages;
    // Queued answers for message boxes, taken first in, first out. When the queue is empty, a box
    // is answered vbOK.
    QList<int> m_answers;
    // Each URL handed to the shell opener, in order.
    QList<QUrl> m_opened;
    // What the shell opener reports back to the program; helpFailureIsIgnored sets it false.
    bool m_openResult = true;
    QStringList m_commonDialogs; // each shown as "<kind> <flags>", and cancelled

    /// A loaded main window, shown, with every command but the stops enabled.
    std::unique_ptr<frmMdiMain> loadedWindow()
    {
        // Returns nullptr when loading fails or the window never becomes active, and every caller
        // checks for that with QVERIFY.
        auto w = std::make_unique<frmMdiMain>();
        if (!w->MDIForm_Load())
            return nullptr;
        // This menu state enables the commands, so trigger's check that an item is enabled passes
        // for all but the stops.
        w->SetMenuState(mstFileOpen);
        // Every test starts from the same window size, and so from the same document area.
        w->resize(1000, 700);
        w->show();
        // Key sequences sent by QTest go to the active window, so the shortcut rows need this.
        if (!QTest::qWaitForWindowActive(w.get()))
            return nullptr;
        return w;
    }
    void trigger(frmMdiMain &w, const QString &how)
    {
        // Everything after the first colon, for example "T1-T2" from "key:T1-T2".
        const QString what = how.section(QLatin1Char(':'), 1);
        if (how.startsWith(QLatin1String("menu:"))) {
            // Menu items are found by object name. A disabled action does nothing when triggered,
            // so that case is failed here rather than seen as "no effect". A failed QVERIFY
            // returns only from trigger; the caller carries on, but the test is already marked
            // failed.
            auto *item = w.findChild<QAction *>(what);
            QVERIFY2(item, qPrintable(what));
            QVERIFY2(item->isEnabled(), qPrintable(what));
            item->trigger();
        } else if (how.startsWith(QLatin1String("key:"))) {
            QAction *button = MenuButton(w, what);
            QVERIFY2(button, qPrintable(what));
            // Emits the toolbar's actionTriggered signal directly, which reaches whatever is
            // connected to that signal without clicking a widget.
            Q_EMIT w.findChild<QToolBar *>(QStringLiteral("tlbMenu"))->actionTriggered(button);
        } else if (how.startsWith(QLatin1String("window:"))) {
            // The Window menu lists the open windows when it opens.
            auto *menu = w.findChild<QMenu *>(QStringLiteral("mnuWindow"));
            // The list of windows is built only when the menu is about to show, so the signal is
            // sent first. Items read "&<n> <title>". The space after the number keeps "&1 " from
            // matching "&10 ...". When several items match, the last one wins.
            Q_EMIT menu->aboutToShow();
            QAction *chosen = nullptr;
            for (QAction *item : menu->actions()) {
                if (item->text().startsWith(QLatin1Char('&') + what + QLatin1Char(' ')))
                    chosen = item;
            }
            QVERIFY2(chosen, qPrintable(how));
            chosen->trigger();
        } else if (how.startsWith(QLatin1String("run:"))) {
            // Run buttons are numbered from 1; a null button fails the check.
            QAction *button = w.tlbRunButton(what.toInt());
            QVERIFY(button);
            Q_EMIT w.findChild<QToolBar *>(QStringLiteral("tlbRun"))->actionTriggered(button);
        } else {
            // Any other prefix is taken as keys, typed at the main window.
            QTest::keySequence(&w, QKeySequence(what));
        }
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Points the runtime directory at a private temporary folder for the whole run.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // Removed, so no value from the calling environment reaches the program.
        qunsetenv("VK510_PORTS");
        // Records each prompt and answers from m_answers. A test queues its answers before the
        // command that asks.
        SetMsgHandler([this](const QString &prompt, int, const QString &) {
            m_messages << prompt;
            return m_answers.isEmpty() ? vbOK : m_answers.takeFirst();
        });
        ShellOpener::SetHandler([this](const QUrl &url) {
            m_opened << url;
            return m_openResult;
        });
        // names is indexed by the kind, so the Kind values are taken as open, save and printer, in
        // that order from 0. Returning false cancels every common dialog, and Flags is recorded as
        // a decimal number.
        CommonDialog::SetHandler([this](CommonDialog::Kind kind, CommonDialog &dlg) {
            const char *const names[] = {"open", "save", "printer"};
            m_commonDialogs
                << QStringLiteral("%1 %2").arg(QLatin1String(names[kind])).arg(dlg.Flags);
            return false;
        });
    }
    void init()
    {
        // Clears everything the handlers recorded in the previous test, and restores a succeeding
        // shell opener.
        m_messages.clear();
        m_answers.clear();
        m_opened.clear();
        m_openResult = true;
        m_commonDialogs.clear();
        // The registry variable goes before the folder it points into; then a new folder is made.
        m_registry.reset();
        m_folder.reset();
        m_folder = std::make_unique<TempProgramFolder>();
        // A fresh registry file is written into the new folder for every test, and the environment
        // variable names it.
        QVERIFY(m_folder->writeFile(QStringLiteral("test.reg"), RegistryText::registry()));
        m_registry.emplace("VK510_REGISTRY",
                           m_folder->filePath(QStringLiteral("test.reg")).toUtf8());
        // The virtual meter's keys are picture buttons of the registered library.
        QLibrary library(QStringLiteral(VK510_SKINKEY_LIBRARY));
        // The virtual meter's keys come from this library, so its registration must succeed before
        // any test runs; a null resolve or any result other than S_OK fails init.
        const auto registerServer =
            reinterpret_cast<SkinKeyDllRegisterServer>(library.resolve("DllRegisterServer"));
        QVERIFY(registerServer && registerServer() == S_OK);
        // Every test starts with no meter model, the state in which runs and the virtual meter are
        // refused.
        RawData.Model = mcUnknown;
    }
    void cleanup()
    {
        // Both forms are reached through static calls, not through the main window, so they are
        // closed here. Otherwise the next test's checks of frmGraphData::loaded and
        // frmQ520Set::loadedInstance would see them.
        frmGraphData::unload();
        frmQ520Set::CloseForm();
    }
    void cleanupTestCase()
    {
        // Same order as in init: registry before folder. The handlers are then given empty
        // functions.
        m_registry.reset();
        m_folder.reset();
        ShellOpener::SetHandler({});
        CommonDialog::SetHandler({});
        SetMsgHandler({});
    }

    // ------------------------------------------------------------ what each command reaches

    void commandReachesItsHandler_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("effect");
        for (const CommandRow &row : CommandRows()) {
            // The tag is how alone, or "how, before", so rows sharing a command stay apart.
            const QString tag =
                row.before.isEmpty() ? row.how : QStringLiteral("%1, %2").arg(row.how, row.before);
            QTest::newRow(qPrintable(tag)) << row.how << row.before << row.effect;
        }
    }
    void commandReachesItsHandler()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, effect);
        auto w = loadedWindow();
        QVERIFY(w);
        // A known status text, so a change to " _Init" can be seen as "initialize".
        w->SetStatusText(1, QStringLiteral("-"));
        const bool run = before == QLatin1String("recording") ||
                         before == QLatin1String("downloading");
        if (before == QLatin1String("recording")) {
            // A run is faked by setting the mode, the menu state and mbRun directly, so that Stop
            // is enabled with no meter connected.
            w->mnMode = dmRealTime;
            w->SetMenuState(mstRecording);
        } else if (before == QLatin1String("downloading")) {
            w->mnMode = dmLogData;
            w->SetMenuState(mstDownloading);
        }
        // Set for every row, so a row with no run starts with mbRun false.
        w->mbRun = run;
        QList<QMdiSubWindow *> windows;
        if (before == QLatin1String("two tables") ||
            before == QLatin1String("a table and an icon")) {
            // Both tables are put at the top left corner, so any arrangement command changes at
            // least one frame. In the icon case, T2 is minimised and moved away so that lining it
            // up is visible.
            w->findChild<QAction *>(QStringLiteral("mnuViewT1"))->trigger();
            w->findChild<QAction *>(QStringLiteral("mnuViewT2"))->trigger();
            windows = OpenWindows(*w);
            QCOMPARE(windows.size(), 2);
            for (QMdiSubWindow *sub : std::as_const(windows))
                sub->move(0, 0);
            if (before == QLatin1String("a table and an icon")) {
                windows[1]->showMinimized();
                windows[1]->move(200, 100);
            }
        }
        // The frames before the command, to tell moved windows from untouched ones.
        QList<QRect> frames;
        for (const QMdiSubWindow *sub : std::as_const(windows))
            frames << sub->geometry();
        const QMdiSubWindow *front = w->mdiArea()->activeSubWindow();
        const bool graphBefore = frmGraphData::loaded();
        const QString caption = w->windowTitle();
        // Opening a table loads the graph window, so with windows open the graph is already
        // loaded, and "graph" cannot show up for window commands.
        QVERIFY(windows.isEmpty() || graphBefore);
        QVERIFY(!frmQ520Set::loadedInstance());
        const QStringList tablesBefore = TableCaptions(*w);

        // Made before the command, so a modal dialog that the command opens can be read afterwards
        // through className and owned.
        ModalDialog dialog;
        trigger(*w, how);
        QTest::qWait(20); // a dialog that would come up later than the command returns

        // Built in the same fixed order as the expected effect strings, joined by "; " at the end.
        QStringList seen;
        const QStringList tables = TableCaptions(*w);
        // New tables come last in creation order, so only captions past the earlier count are
        // reported.
        for (const QString &caption : tables.mid(tablesBefore.size()))
            seen << QStringLiteral("table ") + caption;
        if (!dialog.className().isEmpty())
            seen << QStringLiteral("dialog ") + dialog.className() +
                        (dialog.owned() ? QStringLiteral(" (owned)") : QString());
        // Reported only when the command loaded the graph; one that was already there is not.
        if (frmGraphData::loaded() && !graphBefore)
            seen << QStringLiteral("graph");
        if (const frmQ520Set *meter = frmQ520Set::loadedInstance())
            seen << (meter->isVisible() ? QStringLiteral("virtual meter")
                                        : QStringLiteral("virtual meter hidden"));
        // The program folder becomes "<program>". The help index gives "<program>/Help/".
        for (const QUrl &url : std::as_const(m_opened))
            seen << QStringLiteral("open ") +
                        url.toLocalFile().replace(m_folder->path(), QStringLiteral("<program>"));
        // Initialization is known by this status text replacing the "-" set above.
        if (w->StatusText(1) == QLatin1String(" _Init"))
            seen << QStringLiteral("initialize");
        // Closed means the window is hidden and no longer has a comm manager.
        if (!w->isVisible() && !w->commManager())
            seen << QStringLiteral("closed");
        // Only meaningful for the faked runs; mbRun dropping to false is the end of the run.
        if (run && !w->mbRun)
            seen << QStringLiteral("run ended");
        // Only a suffix added to the old caption is reported. "X" becoming "X - Stop" gives
        // "caption - Stop".
        if (w->windowTitle().startsWith(caption) && w->windowTitle() != caption)
            seen << QStringLiteral("caption") + w->windowTitle().mid(caption.size());
        for (const QString &common : std::as_const(m_commonDialogs))
            seen << QStringLiteral("common ") + common;
        for (const QString &prompt : std::as_const(m_messages))
            seen << QStringLiteral("message ") + prompt;
        // Viewport coordinates, the same ones sub-window geometry uses.
        const QRect area = w->mdiArea()->viewport()->rect();
        // Only a minimised T2 that moved is reported. Its bottom left on the area's bottom left is
        // "icon lined up"; anything else is "icon moved".
        if (windows.size() == 2 && windows[1]->isMinimized()) {
            if (windows[1]->geometry() != frames[1])
                seen << (windows[1]->geometry().bottomLeft() == area.bottomLeft()
                             ? QStringLiteral("icon lined up")
                             : QStringLiteral("icon moved"));
        } else if (windows.size() == 2 &&
                   (windows[0]->geometry() != frames[0] || windows[1]->geometry() != frames[1])) {
            // Either frame changing counts; Arrangement names the result.
            seen << Arrangement(area, windows[0]->geometry(), windows[1]->geometry());
        }
        // Reports the title of whichever window became active. "window:2" reports nothing, because
        // T2, opened last, is already in front.
        if (!windows.isEmpty() && w->mdiArea()->activeSubWindow() != front)
            seen << QStringLiteral("front ") + w->mdiArea()->activeSubWindow()->windowTitle();
        QCOMPARE(seen.join(QStringLiteral("; ")), effect);
    }

    void everyCommandHasARow()
    {
        // Every item of the menus, every toolbar button and every shortcut is in the table
        // above, so a command added later cannot go untried.
        auto w = loadedWindow();
        QVERIFY(w);
        QStringList tried;
        for (const CommandRow &row : CommandRows())
            tried << row.how;
        QStringList missing;
        const auto need = [&](const QString &how) {
            if (!tried.contains(how))
                missing << how;
        };
        // Only actions named "mnu..." count. Separators and items that open a submenu are skipped,
        // since they do nothing themselves.
        for (const QAction *item : w->findChildren<QAction *>()) {
            if (!item->objectName().startsWith(QLatin1String("mnu")) || item->isSeparator() ||
                item->menu())
                continue;
            need(QStringLiteral("menu:") + item->objectName());
            // toString gives text such as "Ctrl+N", the same form the table's shortcut rows use.
            if (!item->shortcut().isEmpty())
                need(QStringLiteral("shortcut:") + item->shortcut().toString());
        }
        for (int i = 1; i <= frmMdiMain::tlbMenuButtons; ++i) {
            if (!w->tlbMenuButton(i)->isSeparator())
                need(QStringLiteral("key:") + w->tlbMenuButton(i)->data().toString());
        }
        // Run buttons are counted until tlbRunButton returns null, so a new button needs a row.
        for (int i = 1; w->tlbRunButton(i); ++i)
            need(QStringLiteral("run:%1").arg(i));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Commands without a row: ") +
                                               missing.join(QStringLiteral(", "))));
    }

    // ------------------------------------------------------------ table windows

    void tableWindowOncePerChannel()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        auto *viewT1 = w->findChild<QAction *>(QStringLiteral("mnuViewT1"));
        auto *viewT2 = w->findChild<QAction *>(QStringLiteral("mnuViewT2"));
        // Opening T2 first checks that the caption and input come from the item chosen, not from
        // the order of opening.
        viewT2->trigger();
        QCOMPARE(TableCaptions(*w), QStringList{"T2"});
        QMdiSubWindow *t2 = OpenWindows(*w).constFirst();
        QCOMPARE(Table(t2)->msInput, QStringLiteral("T2"));
        QCOMPARE(t2->windowTitle(), QStringLiteral("T2"));
        QCOMPARE(t2->size(), kTableSize);

        viewT1->trigger();
        QCOMPARE(Table(w->mdiArea()->activeSubWindow())->msInput, QStringLiteral("T1"));
        // The second time brings the open window to the front, as it is.
        t2->resize(300, 200);
        viewT2->trigger();
        // Still two tables, in creation order, and T2 comes to the front with the size the user
        // gave it.
        QCOMPARE(TableCaptions(*w), (QStringList{"T2", "T1"}));
        QCOMPARE(w->mdiArea()->activeSubWindow(), t2);
        QCOMPARE(t2->size(), QSize(300, 200));
    }

    void tableWindowAfterClose()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        auto *viewT2 = w->findChild<QAction *>(QStringLiteral("mnuViewT2"));
        viewT2->trigger();
        // QPointer becomes null once the window is deleted.
        QPointer<QMdiSubWindow> first = OpenWindows(*w).constFirst();
        QVERIFY(first->close());
        // At once, before the closed window is deleted, it is no longer found.
        viewT2->trigger();
        QCOMPARE(TableCaptions(*w), QStringList{"T2"});
        QVERIFY(OpenWindows(*w).constFirst() != first);
        // Waits until the deferred deletion runs.
        QTRY_VERIFY(!first); // closed windows are released
    }

    void newTableWindowLiesInsideTheDocumentArea()
    {
        // The graph window takes the top left; the table window placed beside it at its
        // first size must still lie whole inside the document area at its own size.
        auto w = loadedWindow();
        QVERIFY(w);
        // The graph window is opened first, so the table must be placed beside it.
        w->findChild<QAction *>(QStringLiteral("mnuViewGraph"))->trigger();
        w->findChild<QAction *>(QStringLiteral("mnuViewT1"))->trigger();
        QMdiSubWindow *t1 = w->mdiArea()->activeSubWindow();
        QVERIFY(t1 && Table(t1));
        QCOMPARE(t1->size(), kTableSize);
        // contains checks the whole frame, edges included.
        QVERIFY2(w->mdiArea()->viewport()->rect().contains(t1->geometry()),
                 "the new table window hangs out of the document area");
    }

    void newWindowsAreNotFoundByChannel()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        auto *fileNew = w->findChild<QAction *>(QStringLiteral("mnuFileNew"));
        // Two File > New windows must both open, since neither has a channel to be found by.
        fileNew->trigger();
        fileNew->trigger();
        w->findChild<QAction *>(QStringLiteral("mnuViewT1"))->trigger();
        // File > New keeps the window's design caption "Data" and no channel.
        QCOMPARE(TableCaptions(*w), (QStringList{"Data", "Data", "T1"}));
        for (QMdiSubWindow *sub : OpenWindows(*w)) {
            QCOMPARE(sub->size(), kTableSize);
            const QString caption = Table(sub)->windowTitle();
            // A "Data" window has an empty input; a channel window's input matches its caption.
            QCOMPARE(Table(sub)->msInput, caption == QLatin1String("Data") ? QString() : caption);
        }
    }

    // ------------------------------------------------------------ window arrangement

    void tile_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("special"); // "", "minimised" or "maximised"
        QTest::newRow("rows of two") << true << 2 << "";
        QTest::newRow("rows of three") << true << 3 << "";
        QTest::newRow("columns of two") << false << 2 << "";
        QTest::newRow("columns of four") << false << 4 << "";
        QTest::newRow("rows above an icon") << true << 3 << "minimised";
        QTest::newRow("columns above an icon") << false << 3 << "minimised";
        QTest::newRow("rows, one maximised") << true << 2 << "maximised";
    }
    void tile()
    {
        QFETCH(bool, rows);
        QFETCH(int, count);
        QFETCH(QString, special);
        auto w = loadedWindow();
        QVERIFY(w);
        const char *views[] = {"mnuViewT1", "mnuViewT2", "mnuViewT3", "mnuViewT4"};
        for (int i = 0; i < count; ++i)
            w->findChild<QAction *>(QLatin1String(views[i]))->trigger();
        QList<QMdiSubWindow *> windows = OpenWindows(*w);
        QCOMPARE(windows.size(), count);
        const QRect area = w->mdiArea()->viewport()->rect();
        int bottom = area.bottom(); // the tiled windows end here
        if (special == QLatin1String("minimised")) {
            // The icon is taken out of the list, so only the tiled windows are checked. Tiling
            // then has to leave room for it: the tiled windows end one icon height above the
            // area's bottom.
            QMdiSubWindow *icon = windows.takeAt(1);
            icon->showMinimized();
            icon->move(200, 100);
            bottom = area.bottom() - icon->height();
        } else if (special == QLatin1String("maximised")) {
            // A maximised window must come back to normal state when tiled, as the check below
            // requires.
            windows[1]->showMaximized();
        }
        w->findChild<QAction *>(
             QLatin1String(rows ? "mnuWindowTileInRows" : "mnuWindowTileInColumns"))
            ->trigger();

        // Rows: one above the other, each the area's width. Columns: side by side, each
        // the area's height. Together they fill the area without gap or overlap.
        int edge = rows ? area.top() : area.left();
        for (const QMdiSubWindow *sub : std::as_const(windows)) {
            const QRect frame = sub->geometry();
            QVERIFY(!sub->isMaximized() && !sub->isMinimized());
            if (rows) {
                QCOMPARE(frame.left(), area.left());
                QCOMPARE(frame.width(), area.width());
                QCOMPARE(frame.top(), edge);
                edge = frame.bottom() + 1;
            } else {
                QCOMPARE(frame.top(), area.top());
                QCOMPARE(frame.bottom(), bottom);
                QCOMPARE(frame.left(), edge);
                edge = frame.right() + 1;
            }
        }
        // The last window ends exactly at the far edge, so no space is left over.
        QCOMPARE(edge - 1, rows ? bottom : area.right());
        if (special == QLatin1String("minimised")) {
            // Taken again from the window list; in creation order the icon is still second.
            const QMdiSubWindow *icon = OpenWindows(*w).at(1);
            QVERIFY(icon->isMinimized());
            QCOMPARE(icon->geometry().bottomLeft(), area.bottomLeft());
        }
    }

    void arrangeIcons()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        for (const char *view : {"mnuViewT1", "mnuViewT2", "mnuViewT3", "mnuViewT4"})
            w->findChild<QAction *>(QLatin1String(view))->trigger();
        const QList<QMdiSubWindow *> windows = OpenWindows(*w);
        // The three icons are scattered at (300,20), (210,90) and (120,160) before arranging.
        QPoint spot(300, 20);
        for (int i = 0; i < 3; ++i) {
            windows[i]->showMinimized();
            windows[i]->move(spot);
            spot += QPoint(-90, 70);
        }
        windows[3]->move(100, 100);
        w->findChild<QAction *>(QStringLiteral("mnuWindowArrangeIcons"))->trigger();
        const QRect area = w->mdiArea()->viewport()->rect();
        // Lined up along the bottom from the left; the open window stays where it was.
        int left = area.left();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(windows[i]->geometry().bottom(), area.bottom());
            QCOMPARE(windows[i]->x(), left);
            left += windows[i]->width();
        }
        // The window that was not minimised is not moved by arranging icons.
        QCOMPARE(windows[3]->pos(), QPoint(100, 100));
    }

    void cascade()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        for (const char *view : {"mnuViewT1", "mnuViewT2", "mnuViewT3"})
            w->findChild<QAction *>(QLatin1String(view))->trigger();
        const QList<QMdiSubWindow *> windows = OpenWindows(*w);
        // All three start at one corner, so every step has to come from the cascade.
        for (QMdiSubWindow *sub : windows)
            sub->move(0, 0);
        w->findChild<QAction *>(QStringLiteral("mnuWindowCascade"))->trigger();
        // Each window a step right of and below the one before.
        QList<QPoint> corners;
        for (const QMdiSubWindow *sub : windows)
            corners << sub->pos();
        // Sorted by y, so each later window must also lie further right.
        std::sort(corners.begin(), corners.end(),
                  [](const QPoint &a, const QPoint &b) { return a.y() < b.y(); });
        for (int i = 1; i < corners.size(); ++i) {
            QVERIFY(corners[i].x() > corners[i - 1].x());
            QVERIFY(corners[i].y() > corners[i - 1].y());
        }
    }

    void tileGeometry_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QList<QRect>>("frames");
        QTest::newRow("three rows")
            << QRect(0, 0, 100, 90) << 3 << true
            << QList<QRect>{{0, 0, 100, 30}, {0, 30, 100, 30}, {0, 60, 100, 30}};
        QTest::newRow("rows that do not divide evenly")
            << QRect(10, 20, 100, 100) << 3 << true
            << QList<QRect>{{10, 20, 100, 33}, {10, 53, 100, 33}, {10, 86, 100, 34}};
        QTest::newRow("two columns")
            << QRect(0, 0, 101, 50) << 2 << false << QList<QRect>{{0, 0, 50, 50}, {50, 0, 51, 50}};
        QTest::newRow("one window fills the area")
            << QRect(5, 5, 80, 60) << 1 << false << QList<QRect>{{5, 5, 80, 60}};
        // No windows give an empty list.
        QTest::newRow("no window") << QRect(0, 0, 80, 60) << 0 << true << QList<QRect>{};
    }
    void tileGeometry()
    {
        QFETCH(QRect, area);
        QFETCH(int, count);
        QFETCH(bool, rows);
        QFETCH(QList<QRect>, frames);
        // Qt::Vertical stacks the windows one above the other, which is rows.
        QCOMPARE(MdiArrange::Tile(area, count, rows ? Qt::Vertical : Qt::Horizontal).toList(),
                 frames);
    }

    void iconGeometry_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("icon");
        QTest::addColumn<QList<QPoint>>("corners");
        QTest::addColumn<int>("height");
        // Corners are top lefts: 200 high minus a 30-high icon puts the row at y 170.
        QTest::newRow("one row") << QRect(0, 0, 300, 200) << QSize(100, 30)
                                 << QList<QPoint>{{0, 170}, {100, 170}} << 30;
        QTest::newRow("a full row goes on above")
            << QRect(0, 0, 300, 200) << QSize(100, 30)
            << QList<QPoint>{{0, 170}, {100, 170}, {200, 170}, {0, 140}} << 60;
        QTest::newRow("icon wider than the area")
            << QRect(0, 0, 50, 100) << QSize(80, 20) << QList<QPoint>{{0, 80}, {0, 60}} << 40;
        // No icons give no corners and a height of 0.
        QTest::newRow("none") << QRect(0, 0, 300, 200) << QSize(100, 30) << QList<QPoint>{} << 0;
    }
    void iconGeometry()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, icon);
        QFETCH(QList<QPoint>, corners);
        QFETCH(int, height);
        QCOMPARE(MdiArrange::Icons(area, icon, int(corners.size())).toList(), corners);
        QCOMPARE(MdiArrange::IconRowsHeight(area, icon, int(corners.size())), height);
    }

    // ------------------------------------------------------------ help and program

    void helpFailureIsIgnored()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        // The opener reports failure, yet no message box may follow.
        m_openResult = false;
        w->findChild<QAction *>(QStringLiteral("mnuHelpIndex"))->trigger();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened[0].isLocalFile());
        // Help opens the Help folder of the program folder as a local path.
        QCOMPARE(m_opened[0].toLocalFile(), m_folder->path() + QStringLiteral("/Help/"));
        QVERIFY(m_messages.isEmpty());
    }

    void initializeOffersToSaveFirst()
    {
        auto w = loadedWindow();
        QVERIFY(w);
        w->mnMode = dmRealTime;
        // One unsaved row, with the change flag set and real-time mode, is the case in which
        // initializing asks about saving first.
        w->grdFile.AddItem(QString());
        w->mbChange = true;
        w->SetStatusText(1, QStringLiteral("-"));
        // Answers the save question with Cancel, which must stop initialization.
        m_answers << vbCancel;
        w->findChild<QAction *>(QStringLiteral("mnuInit"))->trigger();
        QCOMPARE(m_messages, QStringList{"Do you want to save changes?"});
        // The row count the grid has after AddItem must be unchanged.
        QVERIFY2(w->grdFile.Rows() == 21, "Cancel keeps the unsaved sample");
        // The status text is unchanged, so initialization never ran.
        QCOMPARE(w->StatusText(1), QStringLiteral("-"));
    }
};

// Builds the application the widgets need and runs each private slot, with init and cleanup around
// each test.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
