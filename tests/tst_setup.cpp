// The port, interval and unit dialogs, and the Setup commands of the main window.
#include "link/MeterProtocol.h"
#include "link/clsComm.h"
#include "link/frmZTCommSetup.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/TimePicker.h"
#include "main/frmMdiMain.h"
#include "main/frmSetupInterval.h"
#include "main/frmSetupUnit.h"
#include "platform/ShowMsg.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace
{

// ReadIni's fallback, chosen so that a missing key differs from any value the file could hold.
const QString kNone = QStringLiteral("<none>");
const QString kCaption = QStringLiteral("VK510 Logging Software for USB");

// Reads a key from the settings file, giving kNone when it is missing.
QString IniValue(const char *section, const char *key)
{
    return ReadIni(SettingsFile(), QLatin1String(section), QLatin1String(key), kNone);
}

// Clicks the dialog's button with this object name. A failed QVERIFY2 returns from this helper
// only, and the test records the failure.
void Click(QWidget &dialog, const char *button)
{
    auto *b = dialog.findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

QStringList Entries(const QComboBox &list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.itemText(i);
    return entries;
}

/// "COM 1" ... "COM n".
QStringList PortEntries(int n)
{
    QStringList entries;
    for (int i = 1; i <= n; ++i)
        entries << QStringLiteral("COM %1").arg(i);
    return entries;
}

/// OK, and Cancel when the dialog stays open after it (its question answered No).
void OkOrCancel(QWidget &dialog)
{
    Click(dialog, "cmdOK");
    if (dialog.isVisible())
        Click(dialog, "cmdCancel");
}

// Turns a queued word into a message box result; any other word answers vbOK.
int Answer(const QString &word)
{
    return word == QLatin1String("Yes") ? vbYes : word == QLatin1String("No") ? vbNo : vbOK;
}

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

  private:
    // Temporary folder that XDG_RUNTIME_DIR points to for the whole run.
    QTemporaryDir m_runtime;
    // A new program folder for each test, made in `init`.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Points VK510_REGISTRY at the test.reg file in the current program folder; it is optional so
    // that `init` can drop it before the folder it names.
    std::optional<ScopedEnv> m_registry;
    // One entry for each message box shown, e.g. "Unit Change?|36|Unit".
    QStringList m_messages; // "prompt|style|title"
    // The handler takes answers from the front; once the list is empty it answers vbOK.
    QStringList m_answers;  // "Yes" / "No" for the next questions, in order

    // The line settings are always reset to 9600,n,8,1.
    void setSettings(qint16 port, qint16 unit, const QString &interval)
    {
        gPort = port;
        gSettings = QStringLiteral("9600,n,8,1");
        gUnit = unit;
        gInterval = interval;
    }
    /// A loaded main window, with the settings given afterwards (the load reads the file).
    std::unique_ptr<frmMdiMain> loadedWindow()
    {
        // MDIForm_Load reads the settings file, so the globals are reset and the file removed
        // afterwards; the checks then see only what the command under test writes.
        auto w = std::make_unique<frmMdiMain>();
        if (!w->MDIForm_Load())
            return nullptr;
        setSettings(3, 2, QStringLiteral("00:00:01"));
        QFile::remove(SettingsFile());
        return w;
    }
    /// Shows the dialog and presses OK, with the answer to its question (none when empty).
    void pressOk(QWidget &dialog, const QString &answer)
    {
        // Queued before the click, because OK may ask its question at once.
        if (!answer.isEmpty())
            m_answers << answer;
        dialog.show();
        Click(dialog, "cmdOK");
    }
    static QTimer *timer(const frmMdiMain &w, const char *name)
    {
        return w.findChild<QTimer *>(QLatin1String(name));
    }
    /// One sample row in the store, not saved yet.
    static void addUnsavedSample(frmMdiMain &w, qint16 mode)
    {
        w.mnMode = mode;
        w.grdFile.AddItem(QString());
        w.mbChange = mode == dmRealTime || mode == dmLogData;
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Points XDG_RUNTIME_DIR at the temporary folder for the whole run.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // Every message box is recorded, and answered from m_answers.
        SetMsgHandler([this](const QString &prompt, int buttons, const QString &title) {
            m_messages << QStringLiteral("%1|%2|%3").arg(prompt).arg(buttons).arg(title);
            return m_answers.isEmpty() ? vbOK : Answer(m_answers.takeFirst());
        });
    }
    void init()
    {
        m_messages.clear();
        m_answers.clear();
        // Only the test that sets VK510_PORTS sees the extra devices.
        qunsetenv("VK510_PORTS");
        // The registry variable is dropped before the folder that holds test.reg.
        m_registry.reset();
        m_folder.reset();
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY(m_folder->writeFile(QStringLiteral("test.reg"), RegistryText::registry()));
        m_registry.emplace("VK510_REGISTRY",
                           m_folder->filePath(QStringLiteral("test.reg")).toUtf8());
        setSettings(3, 2, QStringLiteral("00:00:01"));
        RawData.Model = mcUnknown;
    }
    void cleanupTestCase()
    {
        m_registry.reset();
        m_folder.reset();
        // Removes the handler installed in initTestCase.
        SetMsgHandler({});
    }

    // ------------------------------------------------------------ port dialog

    void commListEntries()
    {
        frmZTCommSetup dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Comm Setup"));
        const auto *port = dialog.findChild<QComboBox *>(QStringLiteral("cboPort"));
        // Only the first 16 entries are fixed; devices found above 16 may follow them.
        QCOMPARE(Entries(*port).mid(0, 16), PortEntries(16));
        // Each list with its entries and the index selected on opening: 5 is "9600", 3 is "8".
        const struct {
            const char *name;
            QStringList entries;
            int selected;
        } lists[] = {
            {"cboBaud",
             {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
              "128000"},
             5},
            {"cboParity", {"N", "O", "E"}, 0},
            {"cboData", {"5", "6", "7", "8"}, 3},
            {"cboStop", {"1", "1.5", "2"}, 0},
        };
        for (const auto &l : lists) {
            const auto *list = dialog.findChild<QComboBox *>(QLatin1String(l.name));
            QVERIFY2(list, l.name);
            QCOMPARE(Entries(*list), l.entries);
            QCOMPARE(list->currentIndex(), l.selected);
        }
    }

    void commPreselection_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("selected");
        QTest::newRow("no port") << 0 << QString();
        QTest::newRow("COM 3") << 3 << QStringLiteral("COM 3");
        QTest::newRow("COM 16") << 16 << QStringLiteral("COM 16");
        QTest::newRow("negative") << -4 << QString();
        // A USB meter's number is above the fixed entries: the stored one is offered too.
        QTest::newRow("COM 17, the first USB meter") << 17 << QStringLiteral("COM 17");
        QTest::newRow("COM 60, no device") << 60 << QStringLiteral("COM 60");
    }
    void commPreselection()
    {
        QFETCH(int, port);
        QFETCH(QString, selected);
        gPort = qint16(port);
        // The stored settings differ from the defaults, yet the baud list still opens on 9600.
        gSettings = QStringLiteral("19200,E,7,2"); // never preselects the setting lists
        frmZTCommSetup dialog;
        const auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboPort"));
        QCOMPARE(list->currentText(), selected);
        QCOMPARE(list->currentIndex() < 0, selected.isEmpty());
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cboBaud"))->currentText(),
                 QStringLiteral("9600"));
    }

    void commListsPresentDevicesAboveSixteen()
    {
        QTemporaryFile device;
        QVERIFY(device.open());
        const QString missing = device.fileName() + QStringLiteral(".gone");
        // VK510_PORTS maps numbers to paths. COM 40 names the open temporary file, which exists;
        // COM 41 names a path that does not exist and must not be listed.
        const ScopedEnv ports(
            "VK510_PORTS", QStringLiteral("40=%1,41=%2").arg(device.fileName(), missing).toUtf8());
        frmZTCommSetup dialog;
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboPort"));
        const QStringList entries = Entries(*list);
        QVERIFY2(entries.contains(QStringLiteral("COM 40")), qPrintable(entries.join(',')));
        QVERIFY(!entries.contains(QStringLiteral("COM 41")));
        list->setCurrentIndex(frmZTCommSetup::FindListIndex(list, QStringLiteral("COM 40")));
        // The user sees which device the number stands for.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblDevice"))->text(),
                 device.fileName());
        dialog.show();
        Click(dialog, "cmdOK");
        // OK closes the dialog and stores the chosen number in gPort and in the file.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(gPort, qint16(40));
        QCOMPARE(IniValue("COMM", "Port"), QStringLiteral("40"));
    }

    void commOk_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("choice"); // empty: keep the preselection
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("portAfter");
        QTest::addColumn<QString>("filePort");
        QTest::addColumn<QString>("fileSettings");
        QTest::newRow("preselected COM 3")
            << 3 << QString() << true << 3 << QStringLiteral("3") << QStringLiteral("9600,N,8,1");
        QTest::newRow("COM 16 chosen") << 3 << QStringLiteral("COM 16") << true << 16
                                       << QStringLiteral("16") << QStringLiteral("9600,N,8,1");
        QTest::newRow("COM 17 kept") << 17 << QString() << true << 17 << QStringLiteral("17")
                                     << QStringLiteral("9600,N,8,1");
        // With no port chosen, OK leaves the dialog open, writes nothing and shows no message.
        QTest::newRow("no port chosen") << 0 << QString() << false << 0 << kNone << kNone;
    }
    void commOk()
    {
        QFETCH(int, port);
        QFETCH(QString, choice);
        QFETCH(bool, closed);
        QFETCH(int, portAfter);
        QFETCH(QString, filePort);
        QFETCH(QString, fileSettings);
        gPort = qint16(port);
        frmZTCommSetup dialog;
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboPort"));
        if (!choice.isEmpty())
            list->setCurrentIndex(frmZTCommSetup::FindListIndex(list, choice));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Focus starts on OK, so if the list has focus later, the dialog moved it there.
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->setFocus();
        Click(dialog, "cmdOK");
        QCOMPARE(!dialog.isVisible(), closed);
        if (!closed)
            QCOMPARE(QApplication::focusWidget(), list); // the port list asks for a choice
        else
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(gPort, qint16(portAfter));
        QCOMPARE(IniValue("COMM", "Port"), filePort);
        QCOMPARE(IniValue("COMM", "Settings"), fileSettings);
        QVERIFY(m_messages.isEmpty());
    }

    void commCancelChangesNothing()
    {
        frmZTCommSetup dialog;
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboPort"));
        // A change that Cancel must drop.
        list->setCurrentIndex(frmZTCommSetup::FindListIndex(list, QStringLiteral("COM 5")));
        dialog.show();
        Click(dialog, "cmdCancel");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(gPort, qint16(3));
        QCOMPARE(gSettings, QStringLiteral("9600,n,8,1"));
        QCOMPARE(IniValue("COMM", "Port"), kNone);
    }

    void findListIndex_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        const QStringList ports = PortEntries(16);
        QTest::newRow("first") << ports << QStringLiteral("COM 1") << 0;
        QTest::newRow("last") << ports << QStringLiteral("COM 16") << 15;
        // Only exact text matches: blanks, case and leading zeros all count.
        QTest::newRow("no blank") << ports << QStringLiteral("COM3") << -1;
        QTest::newRow("other case") << ports << QStringLiteral("com 3") << -1;
        QTest::newRow("leading zero") << ports << QStringLiteral("COM 03") << -1;
        QTest::newRow("empty text") << ports << QString() << -1;
        // Equal entries give the first index; an empty list gives -1.
        QTest::newRow("first of two equal")
            << QStringList{"8", "9", "8"} << QStringLiteral("8") << 0;
        QTest::newRow("empty list") << QStringList{} << QStringLiteral("8") << -1;
    }
    void findListIndex()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox list;
        list.addItems(entries);
        QCOMPARE(frmZTCommSetup::FindListIndex(&list, text), qint16(index));
    }

    void portOfEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("port");
        QTest::newRow("COM 3") << QStringLiteral("COM 3") << 3;
        QTest::newRow("COM 16") << QStringLiteral("COM 16") << 16;
        QTest::newRow("COM 17") << QStringLiteral("COM 17") << 17;
        QTest::newRow("COM 100") << QStringLiteral("COM 100") << 100;
        // No selection gives port 0.
        QTest::newRow("no selection") << QString() << 0;
    }
    void portOfEntry()
    {
        QFETCH(QString, entry);
        QFETCH(int, port);
        QCOMPARE(frmZTCommSetup::PortOfEntry(entry), port);
    }

    // ------------------------------------------------------------ interval dialog

    void intervalDialog_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QTime>("shown");  // what the picker shows on opening
        QTest::addColumn<QTime>("picked"); // invalid: leave it
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("fileInterval");
        // The question OK asks when the interval changes.
        const QString clear = QStringLiteral("Clear Data!|36|Interval");
        // Unchanged: no question, the dialog closes and mbChange stays false, yet the interval is
        // still written to the file.
        QTest::newRow("unchanged") << "00:00:01" << QTime(0, 0, 1) << QTime() << "" << QStringList{}
                                   << false << false << "00:00:01"
                                   << "00:00:01";
        QTest::newRow("ten seconds, Yes")
            << "00:00:01" << QTime(0, 0, 1) << QTime(0, 0, 10) << "Yes" << QStringList{clear}
            << false << true << "00:00:10"
            << "00:00:10";
        // Answering No keeps the dialog open with mbChange true; gInterval and the file keep the
        // old value.
        QTest::newRow("five minutes, No")
            << "00:00:01" << QTime(0, 0, 1) << QTime(0, 5, 0) << "No" << QStringList{clear} << true
            << true << "00:00:01" << kNone;
        QTest::newRow("zero refused")
            << "00:00:05" << QTime(0, 0, 5) << QTime(0, 0, 0) << ""
            << QStringList{"Interval must longer then 1 second!|16|Interval"} << true << false
            << "00:00:05" << kNone;
        // An empty setting opens at 1 s, and OK writes 00:00:01.
        QTest::newRow("empty setting") << "" << QTime(0, 0, 1) << QTime() << "" << QStringList{}
                                       << false << false << "00:00:01"
                                       << "00:00:01";
        // "0:0:5" is read as 5 s and written padded, as "00:00:05".
        QTest::newRow("unpadded setting") << "0:0:5" << QTime(0, 0, 5) << QTime() << ""
                                          << QStringList{} << false << false << "00:00:05"
                                          << "00:00:05";
        // Not a time: the picker opens at 1 s and is left there, yet OK asks the question and sets
        // mbChange. With Yes it stores 00:00:01.
        QTest::newRow("not a time, Yes") << "abc" << QTime(0, 0, 1) << QTime() << "Yes"
                                         << QStringList{clear} << false << true << "00:00:01"
                                         << "00:00:01";
    }
    void intervalDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QTime, shown);
        QFETCH(QTime, picked);
        QFETCH(QString, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, open);
        QFETCH(bool, change);
        QFETCH(QString, interval);
        QFETCH(QString, fileInterval);
        gInterval = stored;
        frmSetupInterval dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Interval"));
        auto *picker = dialog.findChild<TimePicker *>(QStringLiteral("dtpInterval"));
        QCOMPARE(picker->Value(), shown);
        if (picked.isValid())
            picker->SetValue(picked);
        pressOk(dialog, answer);
        QCOMPARE(m_messages, messages);
        QCOMPARE(dialog.isVisible(), open);
        QCOMPARE(dialog.mbChange, change);
        QCOMPARE(gInterval, interval);
        QCOMPARE(IniValue("OPTION", "Interval"), fileInterval);
        if (picked == QTime(0, 0, 0))
            QCOMPARE(picker->Value(), QTime(0, 0, 1));
    }

    void leaveAfterNo_data()
    {
        QTest::addColumn<bool>("unit"); // the unit dialog, else the interval dialog
        QTest::addColumn<QString>("how");
        // Four rows for each dialog: Cancel, the close box, Escape, and setting the value back
        // before pressing OK.
        for (const bool unit : {false, true}) {
            const char *name = unit ? "unit" : "interval";
            QTest::addRow("%s: Cancel", name) << unit << "Cancel";
            QTest::addRow("%s: close box", name) << unit << "close";
            QTest::addRow("%s: Escape", name) << unit << "Escape";
            QTest::addRow("%s: set back, OK", name) << unit << "back";
        }
    }
    void leaveAfterNo()
    {
        // A No to the question keeps the data: however the dialog is left afterwards without
        // a changed value, the main window must not clear them.
        QFETCH(bool, unit);
        QFETCH(QString, how);
        std::unique_ptr<frmSetupBase> dialog;
        std::function<void(bool)> change;
        if (unit) {
            auto *d = new frmSetupUnit;
            auto *list = d->findChild<QComboBox *>(QStringLiteral("cboUnit"));
            // Index 0 (˚C) differs from the stored unit 2; index 2 is the stored unit again.
            change = [list](bool on) { list->setCurrentIndex(on ? 0 : 2); };
            dialog.reset(d);
        } else {
            auto *d = new frmSetupInterval;
            auto *picker = d->findChild<TimePicker *>(QStringLiteral("dtpInterval"));
            // One minute differs from the stored 1 s; setting 1 s returns to it.
            change = [picker](bool on) { picker->SetValue(on ? QTime(0, 1, 0) : QTime(0, 0, 1)); };
            dialog.reset(d);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        change(true);
        m_answers << QStringLiteral("No");
        Click(*dialog, "cmdOK");
        // After No the dialog stays open and still reports a change.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->mbChange);
        if (how == QLatin1String("Cancel")) {
            Click(*dialog, "cmdCancel");
        } else if (how == QLatin1String("close")) {
            dialog->close();
        } else if (how == QLatin1String("Escape")) {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            // Back at the stored value, so the second OK must not ask again.
            change(false);
            Click(*dialog, "cmdOK");
        }
        QVERIFY(!dialog->isVisible());
        // Every way out must clear mbChange, so the main window keeps the data.
        QVERIFY2(!dialog->mbChange, "the dialog reports no accepted change");
        QCOMPARE(m_messages.size(), 1); // asked once only
        QCOMPARE(gUnit, qint16(2));
        QCOMPARE(gInterval, QStringLiteral("00:00:01"));
    }

    // ------------------------------------------------------------ unit dialog

    void unitDialog_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");  // selected position on opening, -1 none
        QTest::addColumn<int>("choice"); // -2: leave it
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("fileUnit");
        const QString ask = QStringLiteral("Unit Change?|36|Unit");
        QTest::newRow("˚F unchanged")
            << 2 << 2 << -2 << "" << QStringList{} << false << false << 2 << "2";
        QTest::newRow("˚F to ˚C, Yes")
            << 2 << 2 << 0 << "Yes" << QStringList{ask} << false << true << 0 << "0";
        QTest::newRow("˚F to K, No")
            << 2 << 2 << 1 << "No" << QStringList{ask} << true << true << 2 << kNone;
        QTest::newRow("K unchanged")
            << 1 << 1 << -2 << "" << QStringList{} << false << false << 1 << "1";
        // Unit 7 has no entry, so nothing is selected, and OK shows a message while the dialog
        // stays open.
        QTest::newRow("unit 7, nothing chosen")
            << 7 << -1 << -2 << "" << QStringList{"Please Select Unit!|16|Unit"} << true << false
            << 7 << kNone;
        QTest::newRow("unit 7, K chosen, Yes")
            << 7 << -1 << 1 << "Yes" << QStringList{ask} << false << true << 1 << "1";
    }
    void unitDialog()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, choice);
        QFETCH(QString, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, open);
        QFETCH(bool, change);
        QFETCH(int, unit);
        QFETCH(QString, fileUnit);
        gUnit = qint16(stored);
        frmSetupUnit dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Unit"));
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cboUnit"));
        // The index equals the stored unit: 0 is ˚C, 1 is K, 2 is ˚F.
        QCOMPARE(Entries(*list), (QStringList{"\u02DAC", "K", "\u02DAF"}));
        QCOMPARE(list->currentIndex(), shown);
        if (choice != -2)
            list->setCurrentIndex(choice);
        pressOk(dialog, answer);
        QCOMPARE(m_messages, messages);
        QCOMPARE(dialog.isVisible(), open);
        QCOMPARE(dialog.mbChange, change);
        QCOMPARE(gUnit, qint16(unit));
        QCOMPARE(IniValue("OPTION", "Unit"), fileUnit);
    }

    void dialogsHaveTheDesignedSize()
    {
        frmSetupInterval interval;
        frmSetupUnit unit;
        // 4680 x 1875 twips, unless the font needs more.
        QVERIFY(interval.width() >= 312 && interval.height() >= 125);
        // Both dialogs must have the same size.
        QCOMPARE(unit.size(), interval.size());
    }

    // ------------------------------------------------------------ main window commands

    void setupInterval_data()
    {
        QTest::addColumn<QTime>("picked");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("period");
        QTest::newRow("unchanged") << QTime(0, 0, 1) << "" << false << 0;
        QTest::newRow("ten seconds, Yes") << QTime(0, 0, 10) << "Yes" << true << 10000;
        QTest::newRow("five minutes, Yes") << QTime(0, 5, 0) << "Yes" << true << 300000;
        QTest::newRow("longest, Yes") << QTime(23, 59, 59) << "Yes" << true << 86399000;
        QTest::newRow("one minute, No, then Cancel") << QTime(0, 1, 0) << "No" << false << 0;
    }
    void setupInterval()
    {
        QFETCH(QTime, picked);
        QFETCH(QString, answer);
        QFETCH(bool, reset);
        QFETCH(int, period);
        auto w = loadedWindow();
        QVERIFY(w);
        RawData.Model = mcVK512;
        addUnsavedSample(*w, dmRealTime);
        // Zero, so any period the command sets shows.
        timer(*w, "GrpTimer")->setInterval(0);
        QSignalSpy modelChange(w.get(), &frmMdiMain::ModelChange);
        if (!answer.isEmpty())
            m_answers << answer;
        // Acts on the modal dialog that the menu command opens; `className` then tells which
        // dialog it was.
        ModalDialog dialog([picked](QDialog &d) {
            d.findChild<TimePicker *>(QStringLiteral("dtpInterval"))->SetValue(picked);
            OkOrCancel(d);
        });
        w->findChild<QAction *>(QStringLiteral("mnuSetupInterval"))->trigger();
        QCOMPARE(dialog.className(), QStringLiteral("frmSetupInterval"));
        // A reset clears the sample row: 21 rows become 20.
        QCOMPARE(w->grdFile.Rows(), reset ? 20 : 21);
        QCOMPARE(w->mbChange, !reset);
        QCOMPARE(timer(*w, "GrpTimer")->interval(), period);
        QCOMPARE(modelChange.size(), reset ? 1 : 0);
        if (reset) {
            QCOMPARE(modelChange[0][0].value<qint16>(), qint16(mcVK512));
            // After a reset the grid has 9 columns, and cell (4, 2) shows the new interval.
            QCOMPARE(w->grdFile.Cols(), 9);
            QCOMPARE(w->grdFile.TextMatrix(4, 2), picked.toString(QStringLiteral("hh:mm:ss")));
        }
        // OK without a change still writes the settings; a cancelled dialog writes nothing.
        QCOMPARE(IniValue("OPTION", "Interval"), answer == QLatin1String("No")
                                                     ? kNone
                                                     : picked.toString(QStringLiteral("hh:mm:ss")));
        w->close();
    }

    void setupUnit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("dialogAnswer");
        QTest::addColumn<QString>("mainAnswer");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<bool>("reset");
        const QString unitAsk = QStringLiteral("Unit Change?|36|Unit");
        // The main window's follow-up question depends on the mode: real-time data may be kept,
        // logged data are cleared.
        const QString realTime =
            QStringLiteral("Clear Data [YES], Continue Data[NO]|36|") + kCaption;
        const QString logged = QStringLiteral("Clear Data!|36|") + kCaption;
        QTest::newRow("real time, Yes")
            << int(dmRealTime) << "Yes"
            << "Yes" << QStringList{unitAsk, realTime} << "\u02DAC" << true;
        QTest::newRow("real time, No")
            << int(dmRealTime) << "Yes"
            << "No" << QStringList{unitAsk, realTime} << "\u02DAC" << false;
        QTest::newRow("log, Yes") << int(dmLogData) << "Yes"
                                  << "Yes" << QStringList{unitAsk, logged} << "\u02DAC" << true;
        // Kept data stay in their own unit, and the bar names it.
        QTest::newRow("log, No") << int(dmLogData) << "Yes"
                                 << "No" << QStringList{unitAsk, logged} << "\u02DAF" << false;
        // With file data there is no second question, and the bar keeps ˚F; with no data it shows
        // the new unit.
        QTest::newRow("file data") << int(dmFileData) << "Yes"
                                   << "" << QStringList{unitAsk} << "\u02DAF" << false;
        QTest::newRow("no data") << int(dmNone) << "Yes"
                                 << "" << QStringList{unitAsk} << "\u02DAC" << false;
        // No in the dialog, then Cancel: a single question, and nothing changes.
        QTest::newRow("dialog No, then Cancel") << int(dmRealTime) << "No"
                                                << "" << QStringList{unitAsk} << "\u02DAF" << false;
    }
    void setupUnit()
    {
        QFETCH(int, mode);
        QFETCH(QString, dialogAnswer);
        QFETCH(QString, mainAnswer);
        QFETCH(QStringList, prompts);
        QFETCH(QString, unitText);
        QFETCH(bool, reset);
        auto w = loadedWindow();
        QVERIFY(w);
        addUnsavedSample(*w, qint16(mode));
        const bool unsaved = w->mbChange;
        QSignalSpy modelChange(w.get(), &frmMdiMain::ModelChange);
        m_answers << dialogAnswer;
        if (!mainAnswer.isEmpty())
            m_answers << mainAnswer;
        ModalDialog dialog([](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(0);
            OkOrCancel(d);
        });
        w->findChild<QAction *>(QStringLiteral("mnuSetupUnit"))->trigger();
        QCOMPARE(dialog.className(), QStringLiteral("frmSetupUnit"));
        QCOMPARE(m_messages, prompts);
        // txtUnit shows the unit of the data on screen.
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), unitText);
        QCOMPARE(w->grdFile.Rows(), reset ? 20 : 21);
        QCOMPARE(modelChange.size(), reset ? 1 : 0);
        // Data that stay are still unsaved: closing or opening a file must still ask.
        QVERIFY2(w->mbChange == (unsaved && !reset),
                 "kept data keep their unsaved mark; cleared data have none");
        w->close();
    }

    void setupComm_data()
    {
        QTest::addColumn<QString>("choice"); // empty: Cancel
        QTest::addColumn<bool>("meter");     // a simulated meter behind COM 20
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("filePort");
        QTest::newRow("Cancel") << QString() << false << 5 << kNone;
        QTest::newRow("COM 7 chosen")
            << QStringLiteral("COM 7") << false << 7 << QStringLiteral("7");
        QTest::newRow("a USB meter above COM 16")
            << QStringLiteral("COM 20") << true << 20 << QStringLiteral("20");
    }
    void setupComm()
    {
        QFETCH(QString, choice);
        QFETCH(bool, meter);
        QFETCH(int, port);
        QFETCH(QString, filePort);
        std::unique_ptr<MeterSimulator> sim;
        if (meter) {
            // A simulated meter behind COM 20, only for the USB row.
            sim = std::make_unique<MeterSimulator>();
            QVERIFY(sim->start(20));
        }
        auto w = loadedWindow();
        QVERIFY(w);
        // The search found nothing.
        QCOMPARE(w->commManager()->PortNum, 0);
        // The port before the command, which the Cancel row must keep.
        gPort = 5;
        ModalDialog dialog([choice](QDialog &d) {
            auto *list = d.findChild<QComboBox *>(QStringLiteral("cboPort"));
            if (choice.isEmpty()) {
                // Index 0 is COM 1.
                list->setCurrentIndex(0); // a change that Cancel drops
                Click(d, "cmdCancel");
                return;
            }
            list->setCurrentIndex(frmZTCommSetup::FindListIndex(list, choice));
            Click(d, "cmdOK");
        });
        QElapsedTimer clock;
        clock.start();
        w->findChild<QAction *>(QStringLiteral("mnuSetupComm"))->trigger();
        // The command takes at least 500 ms before it returns.
        QVERIFY(clock.elapsed() >= 500);
        QCOMPARE(dialog.className(), QStringLiteral("frmZTCommSetup"));
        QCOMPARE(gPort, qint16(port));
        QCOMPARE(IniValue("COMM", "Port"), filePort);
        clsComm *link = w->commManager();
        // Whatever the choice, the link then uses gPort, its timer runs, and status pane 3 shows
        // the port and "9600,N,8,1".
        QCOMPARE(link->PortNum, port);
        QVERIFY(link->TimerEnable());
        QCOMPARE(w->StatusText(3), QStringLiteral("COM %1 9600,N,8,1").arg(port));
        if (meter) {
            // Waits until the link connects to the simulated meter, which reports model 3.
            QTRY_COMPARE(link->AppMode, qint32(lmConnected));
            QCOMPARE(link->Model(), 3);
        }
        w->close();
    }
};

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
