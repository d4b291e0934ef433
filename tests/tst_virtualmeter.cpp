/*
 * Tests the virtual-meter window (frmQ520Set) of the main MDI window against a MeterSimulator
 * answering on COM3. Each case first calls connectMeter, which reuses the running window and
 * simulator when the arguments match and otherwise starts both again. The case then calls
 * runVirtualMeter, which queues its checks on a zero-delay timer and chooses View > Virtual Meter;
 * that command stays inside its own wait, so the checks run within the run. Results are read from
 * three places: the frames the simulator received, the segment digits and legend labels, and
 * message boxes, which a handler records and answers OK. The global RawData.Model, bVmActive and
 * frmQ520Set::vmRUN carry state from one case to the next.
 */
#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "platform/MSComm.h"
#include "platform/ShellOpener.h"
#include "platform/ShowMsg.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"
#include "vmeter/Segment.h"
#include "vmeter/VmActiveFlag.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace
{

// Display replies as the meter sends them (see the frame layout of the display reply).
// A calm display: the four readings, USB mark only.
const char kCalmDisplay[] = "FC1200010000000000000000000F0702050F0703000F0704000F070500F3";
// The same with the three arrow marks lit: the adjust keys repeat.
const char kArrowsDisplay[] = "FC120E010000000000000000000F0702050F0703000F0704000F070500F3";
// Every legend, minus sign, point and the colon lit, backlight on, eights everywhere.
const char kAllLit[] = "FC120F0F1F1F0F071F3F0F0F0708080808080808080808080808080808F3";
// Nothing lit, four blanks in every section.
const char kDark[] = "FC1200000000000000000000000F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0FF3";

// One recorded message box: the three arguments the message handler received, kept in the order
// the handler got them.
struct Message {
    QString prompt;
    int buttons;
    QString title;
};

/// Key frames (anything but the model, live-reading and display requests) among frames.
QStringList keyFrames(const QStringList &frames)
{
    // Matching is by exact text, and order and repeats are kept; for example {"EC 86 F3", "EC AB
    // F3", "EC 86 F3"} becomes {"EC AB F3"}.
    QStringList keys;
    for (const QString &f : frames) {
        if (f != QLatin1String("EC 80 F3") && f != QLatin1String("EC 86 F3") &&
            f != QLatin1String("EC D0 F3"))
            keys << f;
    }
    return keys;
}

/// The lit controls of a display layout: legends, minus signs, points, colon; without the
/// layout suffix of control-array elements.
QStringList litControls(const QFrame *frame)
{
    QStringList lit;
    // Only direct children are searched, so labels nested inside child widgets of the layout are
    // never counted.
    for (const QLabel *image : frame->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        QString name = image->objectName();
        // Background images are skipped even when shown, and so is any hidden label; every other
        // label counts as lit.
        if (name.startsWith(QLatin1String("imgLcdBg")) || image->isHidden())
            continue;
        // Stripping the suffix lets both layouts compare against one list of names: "imgSec1Dot_1"
        // and "imgSec1Dot_0" both become "imgSec1Dot".
        if (name.endsWith(QLatin1String("_0")) || name.endsWith(QLatin1String("_1")))
            name.chop(2);
        lit << name;
    }
    // Sorted so that the expected lists, also passed through sorted(), compare equal whatever the
    // widget order is.
    lit.sort();
    return lit;
}

// Takes the list by value, so the caller's list is left as it was.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

/// Every legend image of a layout, the single images of the four-input layout included.
QStringList everyLegend(int layout)
{
    // The base list holds 41 names and is used for any layout other than 1; layout 1 adds 8 more,
    // giving 49.
    QStringList names = {
        "imgEnter",     "imgDown",      "imgUp",      "imgLeft",    "imgClear",   "imgUSB",
        "imgRecall",    "imgMemory",    "imgBattery", "imgType",    "imgTypeK",   "imgTypeJ",
        "imgTypeE",     "imgTypeT",     "imgSetup",   "imgOffset",  "imgLog",     "imgHold",
        "imgAvg",       "imgMin",       "imgMax",     "imgHi",      "imgLo",      "imgRel",
        "imgThCel",     "imgThFar",     "imgThKel",   "imgSec1T1",  "imgSec2T2",  "imgSec3T1",
        "imgSec3T2",    "imgSec3Bar",   "imgHM",      "imgMS",      "imgSec4Col", "imgSec1Minus",
        "imgSec3Minus", "imgSec4Minus", "imgSec1Dot", "imgSec3Dot", "imgSec4Dot"};
    if (layout == 1)
        names << QStringList{"imgSec2Minus", "imgSec2Dot", "imgSec2T",  "imgSec2T3",
                             "imgSec2T4",    "imgSec3T",   "imgSec3T3", "imgSec3T4"};
    return names;
}

} // namespace

// The slots run in declaration order and share one main window and one simulator. State a case
// leaves behind, such as the simulator's display or RawData.Model, is seen by the next case unless
// connectMeter resets it.
class TestVirtualMeter : public QObject
{
    Q_OBJECT

  private:
    // Serves as XDG_RUNTIME_DIR for the whole run; it must stay valid for as long as the windows
    // exist.
    QTemporaryDir m_runtime;
    // Program folder holding test.reg and the Help folder that the Help command opens.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Keeps VK510_REGISTRY pointed at test.reg for as long as it is engaged.
    std::optional<ScopedEnv> m_registryEnv;
    // The simulated meter; the main window talks to it through COM3.
    std::unique_ptr<MeterSimulator> m_sim;
    // Arguments the running simulator was started with; connectMeter compares against them to
    // decide whether to reuse it.
    QStringList m_simArgs;
    // Owned here until mainWindowClosedWhileRunning hands it to delete-on-close.
    std::unique_ptr<frmMdiMain> m_window;
    // Filled by the handler installed in initTestCase and emptied by init before each case.
    QList<Message> m_messages;

    /// The registry: the meter's USB device at COM3 and, when asked, the picture-button
    /// library registered as regsvr registers it.
    bool writeRegistry(bool withKeys)
    {
        // The registry file is rewritten on every call, so a call with withKeys false replaces an
        // earlier registration with a registry that only names the port.
        const QString file = m_folder->filePath(QStringLiteral("test.reg"));
        if (!m_folder->writeFile(QStringLiteral("test.reg"), RegistryText::meterAtPort(3)))
            return false;
        // Ends the previous environment scope before a new one is made for the same file.
        m_registryEnv.reset();
        m_registryEnv.emplace("VK510_REGISTRY", file.toUtf8());
        if (!withKeys)
            return true;
        // Registration happens in this process; it fails if the library cannot be loaded or lacks
        // the entry point, because resolve then gives null.
        QLibrary library(QStringLiteral(VK510_SKINKEY_LIBRARY));
        const auto registerServer =
            reinterpret_cast<SkinKeyDllRegisterServer>(library.resolve("DllRegisterServer"));
        // Returns false if the file could not be written, the entry point is missing, or
        // registration does not return S_OK.
        return registerServer && registerServer() == S_OK;
    }

    /// The main window linked to a simulated meter started with args, its model known.
    void connectMeter(const QStringList &args)
    {
        // The reuse path. A QVERIFY failing here returns from this helper only, and the case still
        // goes on to run with whatever state it has.
        if (m_window && m_sim && m_sim->isRunning() && args == m_simArgs) {
            // A case may have changed what the meter sends: back to what it was started with.
            const int display = int(args.indexOf(QStringLiteral("--display")));
            const int model = int(args.indexOf(QStringLiteral("--model")));
            // Cut 0 undoes any shortened replies left by otherFrameLengthsIgnored.
            QVERIFY(m_sim->command(QStringLiteral("set cut 0")));
            QVERIFY(model < 0 ||
                    m_sim->command(QStringLiteral("set model ") + args.value(model + 1)));
            QVERIFY(display < 0 ||
                    m_sim->command(QStringLiteral("set display ") + args.value(display + 1)));
            // Waits up to 5 s for the link to report the restored model, because
            // anotherModelConnected switches the simulator to another one.
            if (model >= 0)
                QTRY_COMPARE_WITH_TIMEOUT(link()->Model(), args.value(model + 1).toInt(), 5000);
            // Copied from the link each time, because unknownModel and anotherModelConnected
            // overwrite RawData.Model.
            RawData.Model = static_cast<qint16>(m_window->commManager()->Model());
            return;
        }
        // The old window goes first, while the old simulator still exists; the assignment below
        // then replaces the simulator.
        m_window.reset();
        m_sim = std::make_unique<MeterSimulator>(args);
        m_simArgs = args;
        // Port 3 matches the port written into the registry by RegistryText::meterAtPort(3).
        QVERIFY(m_sim->start(3));
        m_window = std::make_unique<frmMdiMain>();
        QVERIFY(m_window->MDIForm_Load());
        m_window->show();
        // The model stays 0 until the meter has answered; allow up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->commManager()->Model() != 0, 10000);
        // What the link supervision does once the meter answers.
        RawData.Model = static_cast<qint16>(m_window->commManager()->Model());
    }

    QAction *viewSet() const
    {
        // Every helper here looks its object up by name on each call, so it always finds the
        // current window's object.
        return m_window->findChild<QAction *>(QStringLiteral("mnuViewSet"));
    }
    QTimer *vmTimer() const { return m_window->findChild<QTimer *>(QStringLiteral("vmTimer")); }
    clsComm *link() const { return m_window->commManager(); }
    // Returns a fresh copy of everything the simulator has received so far; indices into it act as
    // marks.
    QStringList frames() const { return m_sim->receivedFrames(); }
    int displayRequestsSince(int mark) const
    {
        // Counts only the display request frame "EC 86 F3" after index mark; for example, a mark
        // of 10 with requests at 12 and 15 gives 2.
        return int(frames().mid(mark).count(QStringLiteral("EC 86 F3")));
    }

    /// Chooses View > Virtual Meter and runs `script` inside its wait. Unless the script
    /// ended the run, the window's close box ends it. Returns when the command returned.
    void runVirtualMeter(const std::function<void(frmQ520Set &)> &script)
    {
        // Set inside the timer so the check below can tell that the script ran inside the
        // command's wait rather than after it.
        bool ran = false;
        // Queued before trigger(); trigger() does not return until the run ends, so the timer
        // fires from inside the command's wait. The references captured stay valid because this
        // function does not return before then.
        QTimer::singleShot(0, m_window.get(), [&] {
            ran = true;
            // The script is skipped when no form is loaded; the check below still ends any active
            // run.
            if (frmQ520Set *form = frmQ520Set::loadedInstance())
                script(*form);
            // Only when the script left the run active: it closes the form as the close box would,
            // or calls CloseForm when no form is loaded.
            if (bVmActive) {
                if (frmQ520Set *form = frmQ520Set::loadedInstance())
                    form->close();
                else
                    frmQ520Set::CloseForm();
            }
        });
        viewSet()->trigger();
        // Fails the case when the command returned without ever entering its wait.
        QVERIFY2(ran, "View > Virtual Meter returned before its run began");
    }

    /// Waits until the poll has drawn the display: the first digit shows the character
    /// `first` (at design it holds the number 8).
    static bool drawn(const frmQ520Set &form, const QString &first)
    {
        // The layout suffix comes from RawData.Model, so this must only be called after
        // connectMeter or the poll has set the model.
        const auto *digit =
            form.findChild<Segment *>(QStringLiteral("segSec1P1_%1").arg(RawData.Model > 2));
        // qWaitFor processes events while it waits, so the poll keeps drawing; it gives up after 5
        // s and returns false.
        return QTest::qWaitFor(
            [&] {
                // At design the digit holds the number 8 rather than a string, so drawn(form, "8")
                // is true only once the poll has replaced it with the string "8".
                return digit && digit->Value().metaType() == QMetaType::fromType<QString>() &&
                       digit->Value().toString() == first;
            },
            5000);
    }

  private slots:
    void initTestCase()
    {
        // The test's own runtime directory keeps platform files out of the user's.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // Unset so that port discovery depends only on the registry file written next.
        qunsetenv("VK510_PORTS");
        m_folder = std::make_unique<TempProgramFolder>();
        // Registers the key library once for all cases; keysNotRegistered removes it and then
        // registers it again.
        QVERIFY(writeRegistry(true));
        // Every message box is recorded instead of shown and answered vbOK, so no case ever blocks
        // on a dialog.
        SetMsgHandler([this](const QString &prompt, int buttons, const QString &title) {
            m_messages.append({prompt, buttons, title});
            return vbOK;
        });
    }
    // Each case checks m_messages from empty.
    void init() { m_messages.clear(); }
    void cleanup()
    {
        // Each case starts with the virtual meter unloaded.
        frmQ520Set::CloseForm();
        // Runs the deferred deletions now, so the form closed above is really destroyed before the
        // next case asks for a loaded instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        // The window is destroyed before the simulator; the handler is cleared last, after both
        // are gone.
        m_window.reset();
        m_sim.reset();
        SetMsgHandler({});
    }

    // Each name ending in _data supplies the rows for the slot of the same name without that
    // suffix.
    void freshWindowRuns();
    void modelLayout_data();
    void modelLayout();
    void unknownModel();
    void display_data();
    void display();
    void unchangedDisplayDrawsNothing();
    void anotherModelConnected();
    void otherFrameLengthsIgnored_data();
    void otherFrameLengthsIgnored();
    void keys_data();
    void keys();
    void twoQuickPressesSendTheSecond();
    void calibration();
    void adjustKeysRepeatWhileArrowsShow();
    void stopFreezesTheDisplay();
    void closeBoxEndsTheRun();
    void chosenWhileTheLinkWaits();
    void lampsMirrored();
    void keysNotRegistered();
    void mainWindowClosedWhileRunning();
};

// ---------------------------------------------------------------- the window

void TestVirtualMeter::freshWindowRuns()
{
    // The first case to run, so it takes the fresh path of connectMeter.
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Virtual Meter for USB"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.minimumSize(), form.maximumSize()); // the user cannot resize it
        QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("START"));
        QVERIFY(bVmActive);
        const auto enabled = [&](const char *name) {
            return form.findChild<QAction *>(QLatin1String(name))->isEnabled();
        };
        // During a run only Stop and Calibration are enabled out of these menu items, and the
        // Setup menu is hidden altogether.
        QVERIFY(!enabled("mnuRunStart"));
        QVERIFY(enabled("mnuRunStop"));
        QVERIFY(!enabled("mnuRunExit"));
        QVERIFY(!enabled("mnuSetupComm"));
        QVERIFY(enabled("mnuCal"));
        QVERIFY(!form.findChild<QMenu *>(QStringLiteral("mnuSetup"))->menuAction()->isVisible());
        // Hidden menus are left out, so the bar shows three items.
        QStringList bar;
        for (const QAction *item : form.menuBar()->actions()) {
            if (item->isVisible())
                bar << item->text();
        }
        QCOMPARE(bar, QStringList({"&Run", "&Calibration", "&Help"}));
        const auto shortcut = [&](const char *name) {
            return form.findChild<QAction *>(QLatin1String(name))->shortcut();
        };
        QCOMPARE(shortcut("mnuRunStart"), QKeySequence(Qt::Key_F5));
        QCOMPARE(shortcut("mnuRunStop"), QKeySequence(Qt::Key_F9));
        QCOMPARE(shortcut("mnuHelpIndex"), QKeySequence(Qt::Key_F1));

        const auto panel = [&](int n) {
            return form.findChild<QLabel *>(QStringLiteral("sbrStatus_%1").arg(n));
        };
        QCOMPARE(panel(1)->text(), QStringLiteral("Start..."));
        QCOMPARE(panel(2)->text(), QStringLiteral("COM : 3"));
        // The lamp box lies inside panel 3.
        const QWidget *box = form.findChild<QWidget *>(QStringLiteral("picCommState"));
        QTRY_VERIFY(box->isVisible());
        // Both rectangles are mapped into form coordinates so the box can be compared with the
        // panel it lies in.
        const QRect panelRect(panel(3)->mapTo(&form, QPoint(0, 0)), panel(3)->size());
        const QRect boxRect(box->mapTo(&form, QPoint(0, 0)), box->size());
        // The box must start 1 to 3 pixels inside the panel's left edge, end within 3 pixels of
        // its right edge, and be 5 pixels shorter than the status bar.
        QVERIFY2(boxRect.left() >= panelRect.left() + 1 && boxRect.left() <= panelRect.left() + 3,
                 "the lamp box starts 25 twips inside panel 3");
        QVERIFY(panelRect.right() - boxRect.right() <= 3);
        QCOMPARE(box->height(), form.statusBar()->height() - 5);

        // Help > Using Help opens the help folder beside the program.
        QList<QUrl> opened;
        // The opener is swapped for one that records the URL and reports success; the previous
        // handler is restored right after the trigger.
        const ShellOpener::Handler previous = ShellOpener::SetHandler([&](const QUrl &url) {
            opened << url;
            return true;
        });
        form.findChild<QAction *>(QStringLiteral("mnuHelpIndex"))->trigger();
        ShellOpener::SetHandler(previous);
        QCOMPARE(opened.size(), 1);
        // The result is a folder URL, hence the trailing slash after the Help path.
        QCOMPARE(opened[0].toLocalFile(), m_folder->filePath(QStringLiteral("Help")) + '/');

        // F9 stops the run like Run > Stop.
        form.activateWindow();
        // The F9 shortcut is only delivered once the form is the active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F9);
        // Stopping switches the state at once: the status panel reads Stop, Start is enabled again
        // and Calibration is disabled.
        QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("STOP"));
        QCOMPARE(panel(1)->text(), QStringLiteral("Stop"));
        QVERIFY(enabled("mnuRunStart"));
        QVERIFY(!enabled("mnuCal"));
    });
    // Stopping also ends the command's wait, so runVirtualMeter finds no active run left to close.
    QVERIFY(!bVmActive);
}

void TestVirtualMeter::modelLayout_data()
{
    // Each row gives the model code, the model label expected, the one display frame that must be
    // shown, and the one channel key that must be shown.
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("key");
    QTest::newRow("VK511") << 1 << "VK511"
                           << "fraT1T2"
                           << "btnT1";
    QTest::newRow("VK512") << 2 << "VK512"
                           << "fraT1T2"
                           << "btnT1T2";
    QTest::newRow("VK514") << 3 << "VK514"
                           << "fraT1T4"
                           << "btnT1T4";
}

void TestVirtualMeter::modelLayout()
{
    QFETCH(int, model);
    QFETCH(QString, label);
    QFETCH(QString, frame);
    QFETCH(QString, key);
    connectMeter({"--model", QString::number(model), "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        // lblModel and the two frames are reached through members of the form, not by name lookup.
        QCOMPARE(form.lblModel->text(), label);
        QCOMPARE(form.fraT1T2->isHidden(), frame != QLatin1String("fraT1T2"));
        QCOMPARE(form.fraT1T4->isHidden(), frame != QLatin1String("fraT1T4"));
        // The one shown display sits where the four-input display was designed.
        const QFrame *shown = frame == QLatin1String("fraT1T2") ? form.fraT1T2 : form.fraT1T4;
        // Both layouts must sit at the same place, (46, 74), whichever of them is shown.
        QCOMPARE(shown->pos(), QPoint(46, 74));
        // Exactly one of the three channel keys is visible: the one that matches the row.
        for (const char *name : {"btnT1", "btnT1T2", "btnT1T4"})
            QCOMPARE(!form.findChild<QWidget *>(QLatin1String(name))->isHidden(),
                     key == QLatin1String(name));
    });
}

void TestVirtualMeter::unknownModel()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    // Overrides the model the connection just set, so the command sees it as unknown; the next
    // connectMeter restores it from the link.
    RawData.Model = mcUnknown;
    const qint32 mode = link()->AppMode;
    viewSet()->trigger(); // returns at once: there is nothing to wait for
    // A single message box with these arguments is the only sign of the refusal.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].prompt,
             QStringLiteral("Don't load model name. Please Initialize or Restart Program."));
    QCOMPARE(m_messages[0].buttons, 48);
    QCOMPARE(m_messages[0].title, QStringLiteral("Run"));
    // The form is still loaded but never shown and never filled, the link's mode is unchanged and
    // the poll timer stays off.
    frmQ520Set *form = frmQ520Set::loadedInstance();
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    QVERIFY(form->lblModel->text().isEmpty());
    QCOMPARE(link()->AppMode, mode);
    QVERIFY(!vmTimer()->isActive());
}

// ---------------------------------------------------------------- the display

void TestVirtualMeter::display_data()
{
    // The columns are the model, the display reply, the lit labels (sorted, without the layout
    // suffix), the digits of each section joined by '|', the total of lit segments, and whether
    // the backlight picture is shown.
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lit");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("backlight");

    // With kAllLit, every legend of the layout is lit except imgClear, imgHi and imgLo.
    QStringList allBut = everyLegend(1);
    allBut.removeAll(QStringLiteral("imgClear"));
    allBut.removeAll(QStringLiteral("imgHi"));
    allBut.removeAll(QStringLiteral("imgLo"));
    // 112 lit segments over 16 eights and 84 over 12 eights both work out to seven for each eight.
    QTest::newRow("VK514 everything lit")
        << 3 << kAllLit << sorted(allBut) << "8888|8888|8888|8888" << 112 << true;
    // A dark reply draws blanks in every digit, lights no segment and shows the background without
    // backlight.
    QTest::newRow("VK514 dark") << 3 << kDark << QStringList() << "    |    |    |    " << 0
                                << false;
    // Whole words reach the digits one character each: OFL_, ----, A:d and blanks.
    QTest::newRow("VK514 words") << 3
                                 << "FC1200000000000000000000000703030C070F0F0F07050F0007050500F3"
                                 << QStringList() << "OFL_|----|A:d |    " << 26 << false;
    // The one-input meter names no channel in its readings; the bar still shows.
    QTest::newRow("VK511 channel labels dark")
        << 1 << "FC120000000000021F100000000C0702050F0F0F0F0F0F0F0F0F0F0F0FF3"
        << QStringList({"imgSec3Bar", "imgThFar"}) << "-725|    |    " << 14 << false;
    // The two-input layout has no section 2, so its digit string has three parts.
    QTest::newRow("VK512 second channel")
        << 2 << "FC1200000000000004240000060F0703000F0F0F0F0F0F010201020300F3"
        << QStringList({"imgHM", "imgSec2T2", "imgSec3T1", "imgSec3T2", "imgSec4Col"})
        << " 730|  12|1230" << 39 << false;
    // The same rule as above, applied to the two-input layout's names.
    QStringList allBut0 = everyLegend(0);
    allBut0.removeAll(QStringLiteral("imgClear"));
    allBut0.removeAll(QStringLiteral("imgHi"));
    allBut0.removeAll(QStringLiteral("imgLo"));
    QTest::newRow("VK512 everything lit")
        << 2 << kAllLit << sorted(allBut0) << "8888|8888|8888" << 84 << true;
}

void TestVirtualMeter::display()
{
    QFETCH(int, model);
    QFETCH(QString, reply);
    QFETCH(QStringList, lit);
    QFETCH(QString, digits);
    QFETCH(int, segments);
    QFETCH(bool, backlight);
    connectMeter({"--model", QString::number(model), "--display", reply});
    runVirtualMeter([&](frmQ520Set &form) {
        // Model 3 uses layout 1, the four-input display; models 1 and 2 use layout 0.
        const int layout = model == 3 ? 1 : 0;
        const QFrame *frame = layout == 1 ? form.fraT1T4 : form.fraT1T2;
        // Waits until the first digit matches before anything is read, so a display from an
        // earlier poll is not checked.
        QVERIFY(drawn(form, digits.left(1)));
        QStringList shown;
        int segmentsLit = 0;
        // The loop reads sections 1 to 4 and digits 1 to 4 of each by name; section 2 does not
        // exist in layout 0 and is skipped.
        for (int s = 1; s <= 4; ++s) {
            if (s == 2 && layout == 0)
                continue;
            QString text;
            for (int p = 1; p <= 4; ++p) {
                const auto *digit = frame->findChild<Segment *>(
                    QStringLiteral("segSec%1P%2_%3").arg(s).arg(p).arg(layout));
                QVERIFY(digit);
                text += digit->Value().toString();
                // Every segment of every digit in the shown sections is added up, so the total
                // also counts segments of blank or word characters.
                for (int n = 0; n < Segment::SegmentCount; ++n)
                    segmentsLit += digit->SegmentShown(n);
            }
            shown << text;
        }
        QCOMPARE(shown.join(QLatin1Char('|')), digits);
        QCOMPARE(segmentsLit, segments);
        // Only labels in the shown frame are compared.
        QCOMPARE(litControls(frame), lit);
        const auto picture = [&](const QString &name) {
            return form.findChild<QLabel *>(name)->pixmap().cacheKey();
        };
        // The cache keys are equal only when the background label shows the very pixmap of the
        // chosen source label.
        QCOMPARE(picture(QStringLiteral("imgLcdBg_%1").arg(layout)),
                 picture(QStringLiteral("imgLcdBgSrc_%1").arg(backlight ? 1 : 0)));
    });
}

void TestVirtualMeter::unchangedDisplayDrawsNothing()
{
    connectMeter({"--model", "3", "--display", kAllLit});
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral("8")));
        // The counter only observes: it counts paint events and returns false, so every event
        // still reaches its widget.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;

                return false;
            }
        } counter;
        QWidget *surface = form.centralWidget();
        // Installed on the central widget and on every descendant, so a repaint of any single
        // digit or label is counted.
        surface->installEventFilter(&counter);
        for (QWidget *w : surface->findChildren<QWidget *>())
            w->installEventFilter(&counter);
        // Paints still pending from the first draw are flushed and then the count is set back to
        // zero, so only later paints count.
        QCoreApplication::processEvents();
        counter.paints = 0;
        // Three more polls draw the same display again.
        QSignalSpy polls(vmTimer(), &QTimer::timeout);
        // The spy counts timeouts of the poll timer from now on; three polls of the same kAllLit
        // reply must trigger no repaint.
        QTRY_VERIFY_WITH_TIMEOUT(polls.count() >= 3, 5000);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
    });
}

void TestVirtualMeter::anotherModelConnected()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        // A one-input meter takes the place of the four-input one: while the link looks
        // for it, it asks the model, and the poll finds the model reply.
        QVERIFY(m_sim->command(QStringLiteral("set model 1")));
        // The mode is checked on every wait step, so it is set back to lost whenever the link
        // returns to lmVirtualMeter before the new label appears; the wait allows 10 s.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (link()->AppMode == lmVirtualMeter)
                    link()->AppMode = lmVirtualMeterLost;
                return form.lblModel->text() == QLatin1String("VK511");
            },
            10000));
        // The poll itself updates the global model, not connectMeter.
        QCOMPARE(RawData.Model, qint16(mcVK511));
        QVERIFY(!form.fraT1T2->isHidden());
        QVERIFY(form.fraT1T4->isHidden());
        QVERIFY(!form.btnT1->isHidden());
        QVERIFY(form.btnT1T4->isHidden());
        // The two-input layout now sits at the same place the four-input one did.
        QCOMPARE(form.fraT1T2->pos(), QPoint(46, 74));
        // The display goes on, in the other layout.
        QVERIFY(drawn(form, QStringLiteral(" ")));
    });
}

void TestVirtualMeter::otherFrameLengthsIgnored_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("reply");
    // Full displays of eights whose end byte comes early, sent cut to that length.
    QTest::newRow("19 bytes") << 19
                              << "FC1200000000000000000000000808080808F308080808080808080808F3";
    QTest::newRow("29 bytes") << 29
                              << "FC120000000000000000000000080808080808080808080808080808F3F3";
}

void TestVirtualMeter::otherFrameLengthsIgnored()
{
    QFETCH(int, length);
    QFETCH(QString, reply);
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        // The second digit of section 1 in layout 1; the calm display draws "7" there.
        const auto *digit = form.findChild<Segment *>(QStringLiteral("segSec1P2_1"));
        QCOMPARE(digit->Value(), QVariant(QStringLiteral("7")));
        QVERIFY(m_sim->command(QStringLiteral("set display ") + reply));
        // From now on, every display reply is cut to the given length.
        QVERIFY(m_sim->command(QStringLiteral("set cut %1").arg(length)));
        // Waits until the link has taken in exactly the cut reply.
        QTRY_COMPARE_WITH_TIMEOUT(link()->ReceivedBuffer().size(), length, 5000);
        const int mark = int(frames().size());
        // Three more display requests give the poll time to act on the short reply; the buffer
        // still holds the same length and the digit has not changed.
        QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(mark) >= 3, 5000);
        QCOMPARE(link()->ReceivedBuffer().size(), length);
        QCOMPARE(digit->Value(), QVariant(QStringLiteral("7"))); // still the last full display
        // Restores the full calm reply before the run ends, so later polls in this run get full
        // frames.
        QVERIFY(m_sim->command(QStringLiteral("set cut 0")));
        QVERIFY(m_sim->command(QStringLiteral("set display ") + kCalmDisplay));
    });
}

// ---------------------------------------------------------------- the keys

void TestVirtualMeter::keys_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("sent"); // the key frame, or empty for none

    // Each entry holds a key's object name with the frame sent by a click and the frame sent by a
    // hold; an empty hold frame means holding sends nothing.
    const struct {
        int model;
        const char *key;
        const char *click, *hold;
    } keys[] = {
        {3, "btnPower", "EC A1 F3", ""}, // a long press of the power key sends nothing
        {3, "btnT1T4", "EC A3 F3", "EC A2 F3"},
        {3, "btnMinMax_0", "EC A7 F3", "EC A6 F3"},
        {3, "btnHold", "EC AB F3", "EC AA F3"},
        {3, "btnCancel", "EC A5 F3", "EC A4 F3"},
        {3, "btnLog", "EC A9 F3", "EC A8 F3"},
        {3, "btnF1", "EC B1 F3", "EC B1 F3"}, // no long press: held, it still clicks
        {3, "btnF2", "EC B3 F3", "EC B2 F3"},
        {3, "btnF3", "EC B5 F3", "EC B4 F3"},
        {3, "btnF4", "EC B7 F3", "EC B7 F3"},
        {1, "btnT1", "EC A3 F3", "EC A2 F3"},
        {2, "btnT1T2", "EC A3 F3", "EC A2 F3"},
    };
    // Two rows per entry, named for example "btnHold click" and "btnHold held".
    for (const auto &k : keys) {
        QTest::newRow(qPrintable(QStringLiteral("%1 click").arg(QLatin1String(k.key))))
            << k.model << k.key << false << k.click;
        QTest::newRow(qPrintable(QStringLiteral("%1 held").arg(QLatin1String(k.key))))
            << k.model << k.key << true << k.hold;
    }
}

void TestVirtualMeter::keys()
{
    QFETCH(int, model);
    QFETCH(QString, key);
    QFETCH(bool, held);
    QFETCH(QString, sent);
    connectMeter({"--model", QString::number(model), "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        // A key is queued whatever the link is doing and goes out at the first display step.
        // The adjust keys are held only once the display is drawn: it decides whether they
        // repeat while held.
        const bool adjustKey = key == QLatin1String("btnF2") || key == QLatin1String("btnF3");
        if (held && adjustKey)
            QVERIFY(drawn(form, QStringLiteral(" ")));
        // Keys are looked up by object name; the F keys and btnMinMax_0 are only in the table for
        // model 3.
        auto *button = form.findChild<QWidget *>(key);
        QVERIFY(button);
        const QPoint centre = button->rect().center();
        // Frames before this mark are ignored, so earlier polling and keys do not affect the
        // result.
        const int mark = int(frames().size());
        if (!held) {
            QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        } else {
            QTest::mousePress(button, Qt::LeftButton, {}, centre);
            QElapsedTimer pressed;
            pressed.start();
            // Keys with no long code, power, F1 and F4, are held for a fixed time instead of until
            // a frame appears.
            if (sent.isEmpty() || key == QLatin1String("btnF1") || key == QLatin1String("btnF4")) {
                // Held past the one-second long-press time and one display step more, which
                // would have carried a long code had the key one.
                QTRY_VERIFY_WITH_TIMEOUT(pressed.elapsed() > 1100, 5000);
                // One display request after the long-press time shows that no long code went out
                // at that step.
                const int late = int(frames().size());
                QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(late) >= 1, 5000);
            } else {
                // Held until its long code went out.
                QTRY_VERIFY_WITH_TIMEOUT(frames().mid(mark).contains(sent), 5000);
            }
            QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        }
        // A queued key goes out before the next display request; one more shows it once.
        const int released = int(frames().size());
        // The second display request after the release is what makes sure the queued frame has
        // been sent.
        QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(released) >= 2, 5000);
        // Exactly one key frame is expected, the row's own; for power held, none at all.
        QCOMPARE(keyFrames(frames().mid(mark)), sent.isEmpty() ? QStringList() : QStringList{sent});
    });
}

void TestVirtualMeter::twoQuickPressesSendTheSecond()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        const int mark = int(frames().size());
        // Both clicks fall before the next display step, so only Log's frame goes out and Hold's
        // "EC AB F3" is never sent.
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("btnHold")), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("btnLog")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(mark) >= 2, 5000);
        QCOMPARE(keyFrames(frames().mid(mark)), QStringList{"EC A9 F3"});
    });
}

void TestVirtualMeter::calibration()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        const int mark = int(frames().size());
        // Calibration goes through the same key queue, so its frame is expected before the second
        // display request.
        form.findChild<QAction *>(QStringLiteral("mnuCal"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(mark) >= 2, 5000);
        QCOMPARE(keyFrames(frames().mid(mark)), QStringList{"EC 84 F3"});
    });
}

void TestVirtualMeter::adjustKeysRepeatWhileArrowsShow()
{
    // The arrow marks of this display are what make the adjust keys repeat.
    connectMeter({"--model", "3", "--display", kArrowsDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        auto *f3 = form.findChild<QWidget *>(QStringLiteral("btnF3"));
        // The poll sets this property from the drawn display; it must already be true before the
        // press.
        QCOMPARE(f3->property("ClickContinue").toBool(), true);
        const int mark = int(frames().size());
        QTest::mousePress(f3, Qt::LeftButton);
        // The long code goes out again on every display step while the key is held.
        QTRY_VERIFY_WITH_TIMEOUT(frames().mid(mark).count(QStringLiteral("EC B4 F3")) >= 2, 8000);
        QTest::mouseRelease(f3, Qt::LeftButton);
        const int released = int(frames().size());
        QTRY_VERIFY_WITH_TIMEOUT(displayRequestsSince(released) >= 2, 5000);
        // While held, only the long and short codes of F3 are sent, and the short code is the last
        // of them.
        const QStringList sent = keyFrames(frames().mid(mark));
        QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()),
                 (QSet<QString>{"EC B4 F3", "EC B5 F3"}));
        QCOMPARE(sent.last(), QStringLiteral("EC B5 F3")); // the release clicks as well

        // The arrows go out: no more repeating.
        QVERIFY(m_sim->command(QStringLiteral("set display ") + kCalmDisplay));
        // Once the arrows go out, the next poll clears repeating on F3, and on F2 as well.
        QTRY_COMPARE_WITH_TIMEOUT(f3->property("ClickContinue").toBool(), false, 5000);
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("btnF2"))->property("ClickContinue"),
                 QVariant(false));
    });
}

// ---------------------------------------------------------------- ending a run

void TestVirtualMeter::stopFreezesTheDisplay()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    // Index of the frame list when Stop was chosen, for the in-flight check after the run.
    int stoppedAt = 0;
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        // While the run is active the link is in virtual-meter mode; after Stop it goes back to
        // lmConnected.
        QCOMPARE(link()->AppMode, qint32(lmVirtualMeter));
        stoppedAt = int(frames().size());
        form.findChild<QAction *>(QStringLiteral("mnuRunStop"))->trigger();
    });
    // The command has returned: the link is back to asking the model, the poll is off.
    QCOMPARE(link()->AppMode, qint32(lmConnected));
    QVERIFY(!vmTimer()->isActive());
    QVERIFY(!bVmActive);
    QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("STOP"));
    frmQ520Set *form = frmQ520Set::loadedInstance();
    QVERIFY(form && form->isVisible()); // the window stays open

    // A new display is set so that any redraw after Stop would show up.
    QVERIFY(m_sim->command(QStringLiteral("set display ") + kAllLit));
    const int mark = int(frames().size());
    // Three model requests show the link is still polling; none of the frames since the mark is a
    // display request.
    QTRY_VERIFY_WITH_TIMEOUT(frames().mid(mark).count(QStringLiteral("EC 80 F3")) >= 3, 5000);
    QCOMPARE(displayRequestsSince(mark), 0);
    // At most one display request may follow the Stop, one already sent before it took effect.
    QVERIFY(frames().mid(stoppedAt).count(QStringLiteral("EC 86 F3")) <= 1); // one in flight
    const auto *digit = form->findChild<Segment *>(QStringLiteral("segSec1P2_1"));
    // The digit still shows the calm display's "7", not kAllLit's eights.
    QCOMPARE(digit->Value(), QVariant(QStringLiteral("7"))); // frozen
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("sbrStatus_1"))->text(),
             QStringLiteral("Stop"));
}

void TestVirtualMeter::closeBoxEndsTheRun()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    // Becomes null once the form is deleted.
    QPointer<frmQ520Set> closed;
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        closed = &form;
        // Closing by the close box ends the run; runVirtualMeter then finds no active run left.
        QVERIFY(form.close());
    });
    // Unlike Stop, closing unloads the form: no instance is loaded and the deletion follows later.
    QVERIFY(!frmQ520Set::loadedInstance());
    QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("STOP"));
    QVERIFY(!bVmActive);
    QCOMPARE(link()->AppMode, qint32(lmConnected));
    QVERIFY(!vmTimer()->isActive());
    QTRY_VERIFY(closed.isNull()); // unloaded

    // Opened again, the window is a fresh one that runs.
    runVirtualMeter([&](frmQ520Set &form) {
        // The new form starts in the START state and its poll draws again.
        QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("START"));
        QVERIFY(drawn(form, QStringLiteral(" ")));
    });
}

// The command comes in while the link waits for a reply, inside its tick. The run must not
// hold that tick up, or nothing would poll the display or send a key for as long as it runs.
void TestVirtualMeter::chosenWhileTheLinkWaits()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    // The main window's port; its OnComm signal marks a reply arriving while the link is in its
    // tick.
    auto *port = m_window->findChild<MSComm *>(QStringLiteral("MSComm1"));
    QVERIFY(port);
    // Results are written from inside the nested run and checked after the trigger has returned.
    bool drawnInRun = false;
    QStringList sent;
    bool done = false;
    // The checks run inside the run, from its first poll, and end it.
    connect(
        vmTimer(), &QTimer::timeout, this,
        [&] {
            // Deferred once more with a zero timer, so the checks run outside the delivery of the
            // timeout; the run keeps polling while they wait.
            QTimer::singleShot(0, this, [&] {
                // A QPointer, because closing the form can delete it.
                QPointer<frmQ520Set> form = frmQ520Set::loadedInstance();
                if (form) {
                    drawnInRun = drawn(*form, QStringLiteral(" "));
                    const int mark = int(frames().size());
                    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("btnHold")),
                                      Qt::LeftButton);
                    // Records the key frames only if two display requests followed the Hold click
                    // within 5 s; otherwise sent stays empty and the comparison below fails.
                    if (QTest::qWaitFor([&] { return displayRequestsSince(mark) >= 2; }, 5000))
                        sent = keyFrames(frames().mid(mark));
                }
                if (form)
                    form->close();
                // Set even when no form was loaded, so the wait below ends either way.
                done = true;
            });
        },
        Qt::SingleShotConnection);
    QMetaObject::Connection once;
    // Disconnects itself first, so the trigger happens only on the first OnComm.
    once = connect(port, &MSComm::OnComm, this, [&] {
        disconnect(once);
        QVERIFY(link()->InTick());
        // trigger() does not return until the run ends, so the whole run takes place inside this
        // OnComm handler.
        viewSet()->trigger();
    });
    // Allows up to 20 s for the nested run to finish.
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY2(drawnInRun, "the display was never drawn");
    QCOMPARE(sent, QStringList{"EC AB F3"});
    // The mode, the timer and bVmActive are checked after the command returns, as they are after a
    // normal close.
    QTRY_COMPARE(link()->AppMode, qint32(lmConnected));
    QTRY_VERIFY(!vmTimer()->isActive());
    QVERIFY(!bVmActive);
}

void TestVirtualMeter::lampsMirrored()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        // Lamps are compared by pixmap cache key against the lamp source images, imgCommState_0,
        // _1 and so on.
        const auto picture = [&](const QString &name) {
            return form.findChild<QLabel *>(name)->pixmap().cacheKey();
        };
        const auto lamp = [&](int state) {
            return picture(QStringLiteral("imgCommState_%1").arg(state));
        };
        // A lamp set on the main window shows at once on the form's matching image.
        m_window->SetTxLamp(1);
        QCOMPARE(picture(QStringLiteral("imgTx")), lamp(1));
        m_window->SetRxLamp(2);
        QCOMPARE(picture(QStringLiteral("imgRx")), lamp(2));
        // A lit lamp goes dark on both windows together.
        QTRY_COMPARE(m_window->LampPicture(4), 0);
        QCOMPARE(picture(QStringLiteral("imgTx")), lamp(0));
        // The Rx lamp need not be dark yet; it only has to match whatever picture the main window
        // shows.
        QCOMPARE(picture(QStringLiteral("imgRx")), lamp(m_window->LampPicture(5)));

        // A stopped window keeps what it showed last.
        form.findChild<QAction *>(QStringLiteral("mnuRunStop"))->trigger();
        // After Stop the form keeps its last image, while the main window's lamp 4 still follows
        // SetTxLamp.
        const qint64 shown = picture(QStringLiteral("imgTx"));
        m_window->SetTxLamp(2);
        QCOMPARE(m_window->LampPicture(4), 2);
        QCOMPARE(picture(QStringLiteral("imgTx")), shown);
    });
}

void TestVirtualMeter::keysNotRegistered()
{
    // Rewrites the registry without the key library, and connectMeter keeps the same window and
    // simulator because the arguments match.
    QVERIFY(writeRegistry(false));
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    runVirtualMeter([&](frmQ520Set &form) {
        // Exactly one message, naming the library's ProgID and the regsvr command.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].prompt.contains(QLatin1String("SkinKeyLib.SkinKey")),
                 qPrintable(m_messages[0].prompt));
        QVERIFY2(m_messages[0].prompt.contains(QLatin1String("regsvr ")),
                 qPrintable(m_messages[0].prompt));
        QVERIFY(form.isVisible());
        // Without the library no key buttons are made, but the form is shown and draws.
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("btnHold")));
        // The display still works.
        QVERIFY(drawn(form, QStringLiteral(" ")));
    });
    // Runs even when a check inside the run failed, because a failed check only returns from the
    // lambda.
    QVERIFY(writeRegistry(true));
}

void TestVirtualMeter::mainWindowClosedWhileRunning()
{
    connectMeter({"--model", "3", "--display", kCalmDisplay});
    QPointer<frmMdiMain> window;
    QPointer<frmQ520Set> meter;
    // Both pointers become null when their objects are deleted.
    runVirtualMeter([&](frmQ520Set &form) {
        QVERIFY(drawn(form, QStringLiteral(" ")));
        meter = &form;
        // The program's main window deletes itself when closed.
        window = m_window.release();
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the main window from inside the run ends the run as well.
        QVERIFY(window->close());
    });
    // The window still exists when the command returns; it and the form are deleted later, so both
    // waits use QTRY.
    QVERIFY(window);
    QVERIFY(!bVmActive);
    QCOMPARE(frmQ520Set::vmRUN, QStringLiteral("STOP"));
    QVERIFY(!frmQ520Set::loadedInstance());
    QTRY_VERIFY(window.isNull());
    QTRY_VERIFY(meter.isNull());
    m_sim.reset(); // the next case starts a new window and meter
}

// Creates the application and runs the slots in declaration order, with init and cleanup around
// each case.
QTEST_MAIN(TestVirtualMeter)
#include "tst_virtualmeter.moc"
