/*
 * Drives the main window against a temporary program folder, a registry text and the meter
 * simulator: start-up with and without a meter, the single-instance lock, a close that arrives
 * while the link waits for a reply, status panels, lamps, menus and toolbars, and which commands
 * each menu state and model leaves enabled. Every message box goes to a handler that records it
 * and answers OK, so tests read the prompts instead of blocking. QtTest runs the slots in the
 * order declared, and the later ones lean on that: instanceFreeAfterClose needs the earlier
 * windows gone, and viewsFollowModelOnlyAtNextState uses the window and simulator that the last
 * commandStates row left behind.
 */
#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "platform/ShowMsg.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace
{

// One captured message box: the prompt, the buttons value it was called with and its title.
struct Message {
    QString prompt;
    int buttons;
    QString title;
};

// A command: its menu item and, where it has one, its toolbar button.
struct Command {
    // Object name of the menu QAction; disabledCommands finds it with findChild and commandStates
    // matches it against objectName.
    const char *item;
    bool runBar; // the button is on tlbRun, else on tlbMenu
    int button;  // 0: no button
};

// Maps each command's key, the text the tests list, to its menu item and button. It is built once
// on the first call and returned by reference, so every caller walks the same map. It iterates in
// key order, which is why results are sorted before they are compared.
const QMap<QString, Command> &commands()
{
    static const QMap<QString, Command> map = {
        {"Start", {"mnuRunStart", true, 1}},
        {"Stop", {"mnuRunStop", true, 2}},
        {"Start Download", {"mnuRunLogStart", true, 4}},
        {"Stop Download", {"mnuRunLogStop", true, 5}},
        {"Open", {"mnuFileOpen", false, 1}},
        {"Save", {"mnuFileSave", false, 2}},
        {"Save As", {"mnuFileSaveAs", false, 0}},
        {"Print", {"mnuFilePrint", false, 5}},
        {"Exit", {"mnuFileExit", false, 0}},
        {"Data Information", {"mnuViewDataInfo", false, 16}},
        {"Virtual Meter", {"mnuViewSet", false, 19}},
        {"Option", {"mnuSetupOption", false, 0}},
        {"Comm Setup", {"mnuSetupComm", false, 0}},
        {"Initialize", {"mnuInit", false, 0}},
        {"Interval", {"mnuSetupInterval", false, 0}},
        {"T1", {"mnuViewT1", false, 7}},
        {"T2", {"mnuViewT2", false, 8}},
        {"T3", {"mnuViewT3", false, 9}},
        {"T4", {"mnuViewT4", false, 10}},
        {"T1-T2", {"mnuViewT1mT2", false, 12}},
        {"T3-T4", {"mnuViewT1mT4", false, 14}},
    };
    return map;
}

// Commands that are off while recording or downloading: every command of the map except Stop, Stop
// Download and the six view commands. Rows add the stop that is also off and any views the model
// lacks, so a recording row expects Stop Download off and a downloading row expects Stop off.
const QStringList kRunOff = {"Start",         "Start Download", "Open",       "Save",
                             "Save As",       "Print",          "Exit",       "Data Information",
                             "Virtual Meter", "Option",         "Comm Setup", "Initialize",
                             "Interval"};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

  private:
    // Given to the process as XDG_RUNTIME_DIR in initTestCase, so the run uses a fresh directory;
    // QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_runtime;
    // Every message box the handler caught; init empties it, so each test sees only its own.
    QList<Message> m_messages;
    // Program folder for the settings and the registry text. init replaces it only while no shared
    // window exists, so the commandStates window keeps the folder it loaded from.
    std::unique_ptr<TempProgramFolder> m_folder;
    // While engaged, holds the VK510_REGISTRY setting that points at the folder's test.reg.
    std::optional<ScopedEnv> m_registryEnv;
    // The shared window of the command-state table, with its simulator once a model is needed.
    std::unique_ptr<frmMdiMain> m_window;
    // Started on port 8 at the first commandStates row that has a model, and kept for the
    // remaining rows and for viewsFollowModelOnlyAtNextState.
    std::unique_ptr<MeterSimulator> m_sim;

    // Writes the registry text to test.reg, overwriting the previous one, and points
    // VK510_REGISTRY at it; a window loaded afterwards reads the new text, as
    // startupFindsSimulator relies on.
    void useRegistry(const QByteArray &text)
    {
        QVERIFY(m_folder->writeFile(QStringLiteral("test.reg"), text));
        // The earlier ScopedEnv ends before the new one is made, so the two never exist at the
        // same time.
        m_registryEnv.reset();
        m_registryEnv.emplace("VK510_REGISTRY",
                              m_folder->filePath(QStringLiteral("test.reg")).toUtf8());
    }
    // Names every command whose menu item is disabled. Where a command's toolbar button is not in
    // the same state as its item, it also adds "key (button differs)". A result that matches the
    // expected off list therefore also proves that each button follows its item. Example: with
    // Save off on both, the list holds only "Save"; with the item off but button 2 of tlbMenu on,
    // it holds "Save" and "Save (button differs)".
    static QStringList disabledCommands(const frmMdiMain &w)
    {
        QStringList off;
        for (auto it = commands().cbegin(); it != commands().cend(); ++it) {
            const auto *item = w.findChild<QAction *>(QLatin1String(it->item));
            // Button 0 means no button; runBar picks tlbRun, else tlbMenu, both numbered from 1.
            const QAction *button = it->button == 0 ? nullptr
                                    : it->runBar    ? w.tlbRunButton(it->button)
                                                    : w.tlbMenuButton(it->button);
            if (!item->isEnabled())
                off << it.key();
            if (button && button->isEnabled() != item->isEnabled())
                off << it.key() + QStringLiteral(" (button differs)");
        }
        return off;
    }
    // Sorts a copy and joins it with commas, so comparisons ignore order and a failure prints both
    // lists readably.
    static QString sorted(QStringList list)
    {
        list.sort();
        return list.join(QStringLiteral(", "));
    }

  private slots:
    // Runs once before all tests: it sets up the runtime directory, clears VK510_PORTS and
    // installs the handler that stands in for every message box.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qunsetenv("VK510_PORTS");
        // Records the call and answers vbOK, so a test that expects a box goes on as if the user
        // had pressed OK; cleanupTestCase removes the handler.
        SetMsgHandler([this](const QString &prompt, int buttons, const QString &title) {
            m_messages.append({prompt, buttons, title});
            return vbOK;
        });
    }
    // RawData.Model goes back to unknown, so a model read by an earlier test does not carry into
    // the next one.
    void init()
    {
        m_messages.clear();
        RawData.Model = mcUnknown;
        if (!m_window) {
            m_folder.reset(); // restores the environment before the next folder sets it
            m_folder = std::make_unique<TempProgramFolder>();
            useRegistry(RegistryText::registry());
        }
    }
    // The window, with its link, is destroyed before the simulator it polls, and then the message
    // handler is removed.
    void cleanupTestCase()
    {
        m_window.reset();
        m_sim.reset();
        SetMsgHandler({});
    }

    // With an ini naming port 5 and the default registry text, the window loads without any
    // message and shows port 5 in the status bar. It keeps the link at port 0 in its initial mode
    // with the 450 ms poll running, and leaves on only the commands that need no data.
    void startupWithoutMeter()
    {
        QVERIFY(
            m_folder->writeFile(QStringLiteral("Q520.ini"),
                                "[COMM]\r\nPort=5\r\n[OPTION]\r\nUnit=0\r\nInterval=00:00:02\r\n"));
        frmMdiMain w;
        QVERIFY(w.MDIForm_Load());
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("VK510 Logging Software for USB"));
        QCOMPARE(w.StatusText(1), QStringLiteral(" _Init"));
        QCOMPARE(w.StatusText(3), QStringLiteral("COM 5 9600,N,8,1"));
        QCOMPARE(w.LampPicture(4), 0);
        QCOMPARE(w.LampPicture(5), 0);
        const auto *lampTimer = w.findChild<QTimer *>(QStringLiteral("tmrDisplay"));
        QVERIFY(lampTimer && lampTimer->isActive());
        QCOMPARE(lampTimer->interval(), 40);

        clsComm *link = w.commManager();
        QVERIFY(link);
        // The link has no port, although the status bar and the ini still say 5.
        QCOMPARE(link->PortNum, 0);
        QCOMPARE(link->AppMode, qint32(lmInit));
        QCOMPARE(link->TimerInterval(), 450);
        QVERIFY(link->TimerEnable());

        // The file grid starts at 20 rows by 12 columns; cell (4,2) holds the ini's interval and
        // cell (3,2) holds "Unknown", the text ModelName gives for model 0.
        QCOMPARE(w.grdFile.Rows(), 20);
        QCOMPARE(w.grdFile.Cols(), 12);
        QCOMPARE(w.grdFile.TextMatrix(3, 2), QStringLiteral("Unknown"));
        QCOMPARE(w.grdFile.TextMatrix(4, 2), QStringLiteral("00:00:02"));
        QCOMPARE(sorted(disabledCommands(w)),
                 sorted({"Stop", "Stop Download", "Save", "Save As", "Print", "Data Information"}));
        QVERIFY(!w.IsData() && !w.IsLogData() && !w.IsFileOpen());
        QCOMPARE(w.Model(), qint16(0));
        // 1370.0 is type K's high limit in Celsius, as setTempRange in tst_measure lists it, and
        // Celsius is the ini's Unit=0.
        QCOMPARE(sRangeHigh, QStringLiteral("1370.0"));
        QCOMPARE(ReadIni(SettingsFile(), QStringLiteral("COMM"), QStringLiteral("Port"), {}),
                 QStringLiteral("5"));

        // Closing stops and releases the link.
        QVERIFY(w.close());
        QVERIFY(!w.commManager());
    }

    // Here a meter is declared at port 7 and a simulator with model 2 answers there. Loading takes
    // port 7 over the ini and writes it back, and the link connects and learns model 2 after
    // sending the frame checked below.
    void startupFindsSimulator()
    {
        useRegistry(RegistryText::meterAtPort(7));
        MeterSimulator sim({QStringLiteral("--model"), QStringLiteral("2")});
        QVERIFY(sim.start(7));
        frmMdiMain w;
        QVERIFY(w.MDIForm_Load());
        QCOMPARE(gPort, qint16(7));
        QCOMPARE(ReadIni(SettingsFile(), QStringLiteral("COMM"), QStringLiteral("Port"), {}),
                 QStringLiteral("7"));
        QCOMPARE(w.StatusText(3), QStringLiteral("COM 7 9600,N,8,1"));
        clsComm *link = w.commManager();
        QCOMPARE(link->PortNum, 7);
        QCOMPARE(link->TimerInterval(), 450);
        // The link connects on its own poll ticks after loading returns, so this waits for it.
        QTRY_COMPARE(link->AppMode, qint32(lmConnected));
        QCOMPARE(link->Model(), 2);
        QVERIFY(sim.receivedFrames().contains(QStringLiteral("EC 80 F3")));
        // The store keeps the layout of the start-up until the first connection resets it.
        QCOMPARE(w.grdFile.Cols(), 12);
        w.close();
        // Clears VK510_PORTS, so later tests start as initTestCase left them.
        qunsetenv("VK510_PORTS");
    }

    // While one window holds the instance, a second one refuses to load, shows one message with
    // buttons value 48 and makes no link.
    void secondInstanceRefused()
    {
        frmMdiMain first;
        QVERIFY(first.MDIForm_Load());
        {
            frmMdiMain second;
            QVERIFY(!second.MDIForm_Load());
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].prompt, QStringLiteral("Record Desk is already running."));
            QCOMPARE(m_messages[0].buttons, 48);
            QCOMPARE(m_messages[0].title, QStringLiteral("VK510 Logging Software"));
            QVERIFY(!second.commManager());
        }
        // Destroying the refused window leaves the first window's link running and keeps the first
        // window registered as the instance.
        QVERIFY(first.commManager()->TimerEnable());
        QCOMPARE(frmMdiMain::instance(), &first);
        first.close();
    }

    // Relies on running after the earlier tests, whose windows are all destroyed by now.
    void instanceFreeAfterClose()
    {
        // The previous tests' windows are gone, so their lock is too.
        frmMdiMain w;
        QVERIFY(w.MDIForm_Load());
        QVERIFY(m_messages.isEmpty());
    }

    // Closes the window from a 5 ms probe timer at the first moment the event loop is nested. It
    // then checks that the link is already released and waits for the interrupted tick before
    // destroying the window.
    void closeDuringLinkWait()
    {
        // A meter that never answers keeps every link tick waiting for its reply, and the
        // message loop runs during that wait: a close request is handled inside the tick.
        useRegistry(RegistryText::meterAtPort(9));
        MeterSimulator sim({QStringLiteral("--silent")});
        QVERIFY(sim.start(9));
        auto w = std::make_unique<frmMdiMain>();
        QVERIFY(w->MDIForm_Load());
        bool closed = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            // A loopLevel above zero means the probe fires inside a nested event loop, which here
            // is the tick's wait for the silent meter; the flag makes the close happen only once.
            if (!closed && QThread::currentThread()->loopLevel() > 0) {
                closed = true;
                QVERIFY(w->close());
            }
        });
        probe.start(5);
        QTRY_VERIFY(closed);
        probe.stop();
        QVERIFY(!w->commManager());
        // The interrupted tick runs to its end on a link that was let go.
        QTest::qWait(400);
        w.reset();
        // Restores the state later tests expect: no VK510_PORTS and the default registry text.
        qunsetenv("VK510_PORTS");
        useRegistry(RegistryText::registry());
    }

    // Works on a window that was never loaded. Setting panel 9 changes none of the panels the
    // window keeps, so panel 1 is still empty.
    void statusTexts()
    {
        frmMdiMain w;
        w.SetStatusText(3, QStringLiteral("COM 3 9600,N,8,1"));
        QCOMPARE(w.StatusText(3), QStringLiteral("COM 3 9600,N,8,1"));
        w.SetStatusText(2, QStringLiteral("Model : VK512"));
        QCOMPARE(w.StatusText(2), QStringLiteral("Model : VK512"));
        w.SetStatusText(9, QStringLiteral("nowhere"));
        QCOMPARE(w.StatusText(1), QString());
    }

    // LampPicture(4) is the transmit lamp and LampPicture(5) the receive lamp, as SetTxLamp and
    // SetRxLamp show; picture 0 is dark.
    void lamps()
    {
        frmMdiMain w;
        QVERIFY(w.MDIForm_Load());
        // A green transmit lamp goes dark by itself; a red receive lamp stays red.
        w.SetRxLamp(2);
        w.SetTxLamp(1);
        QCOMPARE(w.LampPicture(4), 1);
        // A green transmit lamp gets an off time, so the display timer darkens it; the red receive
        // lamp gets none and keeps its picture.
        QVERIFY(w.CommTxDisplayEnd > 0);
        QTRY_COMPARE(w.LampPicture(4), 0);
        QCOMPARE(w.LampPicture(5), 2);
        QCOMPARE(w.CommRxDisplayEnd, 0.0);

        // Set to 0 after 1: dark at once, nothing pending.
        w.SetTxLamp(1);
        w.SetTxLamp(0);
        QCOMPARE(w.LampPicture(4), 0);
        QCOMPARE(w.CommTxDisplayEnd, 0.0);

        // An off time from before midnight is long past after it.
        w.SetRxLamp(1);
        // An off time an hour ahead of now, in seconds since midnight, stands for such an off
        // time. The lamp must go dark within QTRY_COMPARE's wait of a few seconds, not an hour
        // later.
        w.CommRxDisplayEnd = QTime::currentTime().msecsSinceStartOfDay() / 1000.0 + 3600;
        QTRY_COMPARE(w.LampPicture(5), 0);
    }

    // Writes each top menu as "caption: items", where items are their text plus shortcut and
    // separators are "-", and compares the lot. It then checks the hidden items, the buttons of
    // both toolbars, and that every shown button has an icon.
    void menusAndToolbars()
    {
        frmMdiMain w;
        QStringList menus;
        for (QAction *top : w.menuBar()->actions()) {
            QStringList items;
            for (QAction *item : top->menu()->actions()) {
                QString text = item->isSeparator() ? QStringLiteral("-") : item->text();
                if (!item->shortcut().isEmpty())
                    text += QLatin1Char(' ') + item->shortcut().toString();
                items << text;
            }
            menus << top->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
        }
        // The first five menus are compared together and Help on its own below.
        QCOMPARE(menus.mid(0, 5),
                 (QStringList{
                     "&File: &Open... Ctrl+O, -, &Save... Ctrl+S, -, Printer Setup..., "
                     "Print... Ctrl+P, -, E&xit",
                     "&Run: &Start F8, S&top F9, -, Start Download Ctrl+F8, Stop Download Ctrl+F9, "
                     "-, &Initialize",
                     "&View: T1, T2, T3, T4, T1-T2, T3-T4, -, &Data Information..., -, "
                     "Show &Graph Ctrl+G, -, Virtual &Meter",
                     "&Setup: &Interval, &Unit..., &Comm Setup...",
                     "&Window: &Cascade, &Tile In Rows, Tile In C&olumns, &Arrange Icons"}));
        QCOMPARE(menus[5], QStringLiteral("&Help: Using Help... F1, -, About..."));
        // Hidden items: part of their menu, never shown.
        const struct {
            const char *name, *menu, *caption, *shortcut;
        } hidden[] = {{"mnuFileNew", "mnuFile", "&New", "Ctrl+N"},
                      {"mnuFileSaveAs", "mnuFile", "Save &As...", ""},
                      {"mnuViewT1mT3", "mnuView", "T1-T3", ""},
                      {"mnuSetupOption", "mnuSetup", "&Option...", ""}};
        for (const auto &h : hidden) {
            const auto *item = w.findChild<QAction *>(QLatin1String(h.name));
            QVERIFY2(item, h.name);
            // A hidden item's parent is the menu it belongs to, though no menu widget shows it.
            QCOMPARE(item->parent()->objectName(), QLatin1String(h.menu));
            QCOMPARE(item->text(), QLatin1String(h.caption));
            QCOMPARE(item->shortcut().toString(), QLatin1String(h.shortcut));
            // In no menu and on no toolbar; only the window holds it, for its shortcut.
            for (const QObject *holder : item->associatedObjects())
                QCOMPARE(holder, static_cast<const QObject *>(&w));
        }

        QStringList buttons;
        for (int i = 1; i <= frmMdiMain::tlbMenuButtons; ++i) {
            const QAction *b = w.tlbMenuButton(i);
            // A button without associated widgets is on no toolbar and is marked "(hidden)";
            // data() holds the button's key and toolTip its text.
            buttons << (b->isSeparator()
                            ? QStringLiteral("-")
                            : b->data().toString() + QLatin1Char('/') + b->toolTip() +
                                  (b->associatedObjects().isEmpty() ? QStringLiteral(" (hidden)")
                                                                    : QString()));
        }
        QCOMPARE(buttons.join(QStringLiteral(", ")),
                 QStringLiteral(
                     "Open/Open, Save/Save, -, PagePreview/Page Preview (hidden), Print/Print, -, "
                     "T1/T1, T2/T2, T3/T3, T4/T4, -, T1-T2/T1-T2, T1-T3/T1-T3 (hidden), "
                     "T3-T4/T3-T4, -, DataInfo/Data Info, ShowGraph/Show Graph, -, "
                     "Set/Virtual Meter, -, Help/Help"));
        QStringList run;
        for (int i = 1; i <= frmMdiMain::tlbRunButtons; ++i) {
            const QAction *b = w.tlbRunButton(i);
            run << (b->isSeparator() ? QStringLiteral("-")
                                     : b->data().toString() + QLatin1Char('/') + b->toolTip());
        }
        QCOMPARE(run.join(QStringLiteral(", ")),
                 QStringLiteral("Start/Start, Stop/Stop, -, Start Download/Start Download, "
                                "Stop Download/Stop Download, -"));
        // The list above has 21 entries, so asking for the 22nd gives no button.
        QVERIFY(!w.tlbMenuButton(22));
        // Every shown button has a picture.
        for (int i = 1; i <= frmMdiMain::tlbMenuButtons; ++i) {
            const QAction *b = w.tlbMenuButton(i);
            if (!b->isSeparator() && !b->associatedObjects().isEmpty())
                QVERIFY2(!b->icon().pixmap(24, 24).isNull(), qPrintable(b->toolTip()));
        }
    }

    // Each row holds a model (0 none, 1 VK511, 2 VK512, 3 VK514, as modelName maps them), a state
    // for SetMenuState, and the commands expected off. States 0 to 5 at model 0 each have their
    // own off list; states 6, 9 and -1 leave every command on except the views the model lacks.
    void commandStates_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("off");
        const QStringList noData = {"Stop",    "Stop Download", "Save",
                                    "Save As", "Print",         "Data Information"};
        const QStringList stopsOnly = {"Stop", "Stop Download"};
        // Rows without a meter come first: the simulator joins at the first model.
        QTest::newRow("no meter, no data") << 0 << 0 << noData;
        QTest::newRow("no meter, recording") << 0 << 1 << kRunOff + QStringList{"Stop Download"};
        QTest::newRow("no meter, downloading") << 0 << 2 << kRunOff + QStringList{"Stop"};
        QTest::newRow("no meter, file open") << 0 << 3 << stopsOnly;
        QTest::newRow("no meter, recording stopped") << 0 << 4 << stopsOnly;
        QTest::newRow("no meter, download done") << 0 << 5 << stopsOnly;
        QTest::newRow("no meter, unknown state") << 0 << 9 << QStringList{};
        QTest::newRow("no meter, negative state") << 0 << -1 << QStringList{};
        // VK511 turns off every view but T1, VK512 turns off the views involving T3 or T4, and
        // VK514 turns off none.
        QTest::newRow("VK511, no data")
            << 1 << 0 << noData + QStringList{"T2", "T3", "T4", "T1-T2", "T3-T4"};
        QTest::newRow("VK511, downloading")
            << 1 << 2 << kRunOff + QStringList{"Stop", "T2", "T3", "T4", "T1-T2", "T3-T4"};
        QTest::newRow("VK511, unknown state")
            << 1 << 6 << QStringList{"T2", "T3", "T4", "T1-T2", "T3-T4"};
        QTest::newRow("VK512, recording")
            << 2 << 1 << kRunOff + QStringList{"Stop Download", "T3", "T4", "T3-T4"};
        QTest::newRow("VK512, file open") << 2 << 3 << stopsOnly + QStringList{"T3", "T4", "T3-T4"};
        QTest::newRow("VK514, recording") << 3 << 1 << kRunOff + QStringList{"Stop Download"};
        QTest::newRow("VK514, download done") << 3 << 5 << stopsOnly;
    }
    // On its first row it loads one shared window with the meter declared at port 8, and it starts
    // the simulator at the first row that has a model. It sets the model by a simulator command
    // and waits for the link to report it. It then applies the row's state and checks three
    // things: the off list, that every other named menu action is on, and that the toolbar buttons
    // outside the command map are on.
    void commandStates()
    {
        QFETCH(int, model);
        QFETCH(int, state);
        QFETCH(QStringList, off);
        if (!m_window) {
            // The meter is declared at port 8, but nothing answers there until a model row.
            useRegistry(RegistryText::meterAtPort(8));
            m_window = std::make_unique<frmMdiMain>();
            QVERIFY(m_window->MDIForm_Load());
        }
        if (model > 0) {
            if (!m_sim) {
                m_sim = std::make_unique<MeterSimulator>();
                QVERIFY(m_sim->start(8));
            }
            QVERIFY(m_sim->command(QStringLiteral("set model %1").arg(model)));
            // The link learns the new model on a later poll, so this waits for it.
            QTRY_COMPARE(m_window->commManager()->Model(), model);
        }
        m_window->SetMenuState(qint16(state));
        QCOMPARE(sorted(disabledCommands(*m_window)), sorted(off));
        // Everything else of the menus is on: top-level menus, New, Show Graph, Unit, Help...
        for (QAction *a : m_window->menuBar()->findChildren<QAction *>()) {
            const bool listed =
                std::any_of(commands().cbegin(), commands().cend(), [a](const Command &c) {
                    return a->objectName() == QLatin1String(c.item);
                });
            if (!listed && !a->objectName().isEmpty())
                QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        // These are the tlbMenu entries that no command owns, going by the list in
        // menusAndToolbars: the separators, Page Preview, T1-T3, Show Graph and Help.
        for (int i : {3, 4, 6, 11, 13, 15, 17, 18, 20, 21})
            QVERIFY2(m_window->tlbMenuButton(i)->isEnabled(), qPrintable(QString::number(i)));
    }

    // Starts from the last commandStates row, which leaves model 3. A model change reaches the
    // link at once, but the view commands stay as SetMenuState set them until SetViewMenus runs.
    // SetViewMenus then turns off T4 both in the menu and on button 10.
    void viewsFollowModelOnlyAtNextState()
    {
        QVERIFY(m_window && m_sim);
        m_window->SetMenuState(mstNoData);
        QCOMPARE(m_window->commManager()->Model(), 3);
        QVERIFY(m_sim->command(QStringLiteral("set model 1")));
        QTRY_COMPARE(m_window->commManager()->Model(), 1);
        QVERIFY(m_window->findChild<QAction *>(QStringLiteral("mnuViewT4"))->isEnabled());
        m_window->SetViewMenus();
        QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("mnuViewT4"))->isEnabled());
        QVERIFY(!m_window->tlbMenuButton(10)->isEnabled());
        // The hidden T1-T3 view is never touched.
        QVERIFY(m_window->findChild<QAction *>(QStringLiteral("mnuViewT1mT3"))->isEnabled());
    }
};

// QTEST_MAIN makes a full QApplication, which the window's widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
