/*
 * Drives the main window's file commands through Qt Test and checks what they leave behind: files
 * on disk, the store grdFile, the window title, the menu state and the signals the window emits.
 * Message boxes reach the handler set in initTestCase, which logs them in m_messages and answers
 * from m_answers. File and printer dialogs reach CommonDialog's handler, which logs them in
 * m_dialogs and answers from m_dialogAnswers. A test queues its answers first, then triggers a
 * menu action by object name and reads the logs; init builds a fresh program folder, registry
 * file, temporary folder and window for each test, and cleanup tears them down. main can also run
 * this same binary as a child with kKilledSaveSwitch, so that one save is ended by the file size
 * limit.
 */
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "tests/support/ChartPoints.h"
#include "tests/support/GridText.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/GraphCursorTool.h"
#include "views/TableChart.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <qcustomplot.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

// File > Open, Save, Save As, Printer Setup, Print and the close request of the main window,
// with the dialogs and message boxes answered by the test.

namespace
{

// Title the program gives its message boxes; the failure and question tests compare it exactly.
const QString kTitle = QStringLiteral("VK510 Logging Software");
// Start of the main window title; caption() adds the file path in brackets after it.
const QString kCaption = QStringLiteral("VK510 Logging Software for USB");
// Prompt of the question about unsaved data, asked by ConfirmSave and by the close request.
const QString kQuestion = QStringLiteral("Do you want to save changes?");
// Prompt for a file that Open refuses; a refusal that gives a reason puts this first, then a blank
// line and the reason.
const QString kUnknown = QStringLiteral("Unknown or Corrupt File Format!");
// Filter the program sets on the Save and Open dialogs: pairs of description and pattern joined by
// bars. Save As offers only the first pair.
const QString kBothTypes = QStringLiteral("CSV Files (*.csv)|*.csv|Text (*.txt)|*.txt");
// Switch that makes main run saveUntilKilled with the next argument as the path, instead of
// running the tests.
const char *const kKilledSaveSwitch = "--save-until-killed";

// One message box as the handler received it; buttons holds the program's value unchanged, and the
// tests compare it against plain numbers.
struct Message {
    QString prompt;
    int buttons;
    QString title;
};

// The settings a dialog carried when the handler saw it. They are taken before the queued answer
// writes FileName and FilterIndex, so the tests check what the program itself chose.
struct DialogSeen {
    CommonDialog::Kind kind;
    int flags;
    QString filter;
    int filterIndex;
};

/// How the test answers the next dialog: a file (with the type chosen), or Cancel.
struct DialogAnswer {
    // Brace lists such as {true, path(name)} build answers with filter index 1 and no hook.
    DialogAnswer(bool chosen, const QString &name, int index = 1, std::function<void()> run = {})
        : choose(chosen), fileName(name), filterIndex(index), before(std::move(run))
    {
    }
    // False makes the handler report Cancel; fileName and filterIndex are written into the dialog
    // in either case.
    bool choose;
    QString fileName;
    int filterIndex;
    // Empty for most answers; tests use it to change the file behind the chosen name, or to point
    // the shared printer at a PDF file.
    std::function<void()> before; // runs as the dialog closes
};

// Whole content of a file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare alike.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte went out in one write.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Samples of a model into a fresh store, as a stopped recording leaves it.
void fillStore(DataSheet &grid, qint16 model, qint16 mode, int samples)
{
    // The model is set first, then the sheet is started in mode with a fixed start stamp, so the
    // header and titles are those of that model. Sample i gets the time 03:mm:ss from i: 100
    // samples run from 03:00:00 to 03:01:39.
    RawData.Model = model;
    InitDataGrid(grid, mode, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
    // T2 cycles through a number and the three marks, so sample i gets marks[i % 4]: 23.4, then
    // MarkOfl, MarkNegOfl and MarkOpen.
    const QString marks[] = {QStringLiteral("23.4"), MarkOfl, MarkNegOfl, MarkOpen};
    for (int i = 0; i < samples; ++i) {
        ConvData.DateTime = QStringLiteral("2026/01/02 03:%1:%2")
                                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0'));
        // Worked sample i = 2: SetTemp is 20 + 2 / 10.0 = 20.2, T1 is 21.5 + 2 = 23.5, T2 is
        // MarkNegOfl and T3 is -7.0. The print test looks for exactly these values in its third
        // row.
        ConvData.SetTemp = QString::number(20 + i % 7 / 10.0, 'f', 1);
        ConvData.T1 = QString::number(21.5 + i % 13, 'f', 1);
        ConvData.T2 = marks[i % 4];
        ConvData.T3 = QString::number(-5.0 - i % 3, 'f', 1);
        ConvData.T4 = QStringLiteral("0.0");
        // AddDataRow is given only the grid, so the sample comes from the ConvData fields set just
        // above; they must be filled before each call.
        AddDataRow(grid);
    }
}

/// The child of killedDuringSave: saves a store too big for the file size limit it set,
/// so the kernel ends it in the middle of the write.
int saveUntilKilled(const QString &path)
{
    // Any message box ends the child at once with exit code 4. An error report about the save
    // therefore reaches the parent as a normal exit, not a crash.
    SetMsgHandler([](const QString &, int, const QString &) -> int { std::_Exit(4); });
    // The save dialog is answered with the parent's path, the file the parent saved earlier and
    // compares afterwards.
    CommonDialog::SetHandler([path](CommonDialog::Kind, CommonDialog &dlg) {
        dlg.FileName = path;
        return true;
    });
    gUnit = ucCelsius;
    frmMdiMain w;
    // 20000 samples make a file far larger than the 64 KiB limit set below, while the parent's
    // three-sample file stays under it.
    fillStore(w.grdFile, mcVK514, dmRealTime, 20000);
    w.mnMode = dmRealTime;
    // The same state recorded() gives a test window: unsaved changes in real-time mode after a
    // stopped recording.
    w.mbChange = true;
    w.SetMenuState(mstRecordStopped);
    // Only the soft limit is lowered; the hard limit read by getrlimit stays. Once a write would
    // pass 64 KiB, the kernel sends SIGXFSZ, whose default action ends the process.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The line is flushed before the save starts, so the parent can tell from its stderr pipe that
    // the child reached it.
    std::fputs("saving\n", stderr);
    std::fflush(stderr);
    w.findChild<QAction *>(QStringLiteral("mnuFileSave"))->trigger();
    // Reached only if the save finished. The parent then sees a normal exit with code 3, and its
    // CrashExit check fails.
    return 3; // not killed
}

/// Effective user "nobody" for a scope, so that folder permissions hold for root too.
class AsNobody
{
  public:
    // Switches user only when running as root; for any other user the folder permissions already
    // apply. If seteuid fails, m_root turns false, so the destructor will not try to switch back.
    AsNobody() : m_root(geteuid() == 0)
    {
        if (m_root && seteuid(65534) != 0)
            m_root = false;
    }
    // Returns to root at scope end; if that fails, qFatal ends the whole run.
    ~AsNobody()
    {
        if (m_root && seteuid(0) != 0)
            qFatal("cannot become root again");
    }
    // Not copyable: two objects would each try to switch back in their destructors.
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

  private:
    // True while the effective user is switched and must be restored.
    bool m_root;
};

/// A small file system mounted for one test, unmounted when it ends.
class SmallDisk
{
  public:
    // Mounting needs the right to call mount. Without it the exit code is not 0, mounted() reports
    // false and the test skips. The tmpfs is 128k in size.
    explicit SmallDisk(const QString &path) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=128k"), QStringLiteral("tmpfs"), path}) == 0;
    }
    // Unmounts only what this object mounted; the folder used as the mount point stays.
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    // Not copyable, so only one object unmounts the disk.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

  private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

// Qt Test class whose private slots run as tests, with init before each one and cleanup after it.
// The slots ending in _data supply the rows for the slot of the same name.
class TestFiles : public QObject
{
    Q_OBJECT

  private:
    // Folder given to XDG_RUNTIME_DIR for the whole run.
    QTemporaryDir m_runtime;
    // A new program folder for each test holds the registry file and the settings file the window
    // reads.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Holds VK510_REGISTRY pointing at this test's registry file while it is set.
    std::optional<ScopedEnv> m_registryEnv;
    // Folder for the files a test saves and opens; path() names files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The window under test, built and loaded in init.
    std::unique_ptr<frmMdiMain> m_w;
    // Log of message boxes, in the order they were asked.
    QList<Message> m_messages;
    QList<int> m_answers; // answers to the next message boxes; OK when none is left
    // Log of dialogs, in the order they were shown.
    QList<DialogSeen> m_dialogs;
    QList<DialogAnswer> m_dialogAnswers; // Cancel when none is left
    // ModelChange and FileDataArrive signals as text, for example "FileDataArrive 0".
    QStringList m_events;

    // Full path in m_dir; valid only between init and cleanup.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Expected window title for a file: for /tmp/d/run.csv it is kCaption followed by "
    // [/tmp/d/run.csv]".
    QString caption(const QString &name) const
    {
        return kCaption + QStringLiteral(" [") + name + QLatin1Char(']');
    }
    // Looks the action up by object name and triggers it only if it exists and is enabled. A
    // failed check returns from this helper only, so the calling test goes on to its own checks.
    void trigger(const char *item)
    {
        auto *action = m_w->findChild<QAction *>(QLatin1String(item));
        QVERIFY2(action && action->isEnabled(), item);
        action->trigger();
    }
    /// The window as a stopped recording of samples leaves it, unsaved.
    void recorded(qint16 model, int samples, qint16 mode = dmRealTime)
    {
        // The mode is set before SetMenuState, and mbChange is true only when there are samples,
        // so zero samples leave nothing unsaved. Logged data get the menu state of a finished
        // download; other modes get that of a stopped recording.
        fillStore(m_w->grdFile, model, mode, samples);
        m_w->mnMode = mode;
        m_w->mbChange = samples > 0;
        m_w->SetMenuState(mode == dmLogData ? mstDownloadDone : mstRecordStopped);
    }
    /// Saves the store through File > Save under name; the store as it was written.
    FlexGrid saved(const QString &name)
    {
        // One queued answer: the dialog chooses this name with the CSV type.
        m_dialogAnswers = {{true, path(name)}};
        trigger("mnuFileSave");
        // The store after the save, holding the header that Save rewrote, for comparison with the
        // file or a reload.
        return m_w->grdFile;
    }
    /// A VK514 recording in unit, its first T1 value t1, saved as comma-separated text.
    QString savedRecording(int unit, const QString &t1)
    {
        // The unit and the type K range are set first, as the program would have them while
        // recording.
        gUnit = qint16(unit);
        SetTempRange(ttK);
        RawData.Model = mcVK514;
        DataSheet sheet;
        InitDataGrid(sheet, dmRealTime, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
        // Two samples, each listing SetTemp and then T1 to T4. The first has the chosen T1, an OFL
        // in T3 and " -OFL" with its leading blank in T4. The second has numbers everywhere except
        // T2, which is OPEN. They are stamped 03:04:00 and 03:04:01.
        const QStringList samples[] = {{"100.0", t1, "100.0", "OFL", " -OFL"},
                                       {"100.0", "200.0", "OPEN", "300.0", "400.0"}};
        for (int i = 0; i < 2; ++i) {
            ConvData.DateTime = QStringLiteral("2026/01/02 03:04:0%1").arg(i);
            ConvData.SetTemp = samples[i][0];
            ConvData.T1 = samples[i][1];
            ConvData.T2 = samples[i][2];
            ConvData.T3 = samples[i][3];
            ConvData.T4 = samples[i][4];
            AddDataRow(sheet);
        }
        const QString name = path(QStringLiteral("run.csv"));
        // Empty name when the write fails; callers check for it with QVERIFY.
        return sheet.SaveGrid(name, FlexGrid::flexFileCommaText) ? name : QString();
    }
    /// A ˚F recording (savedRecording) as someone wrote it again: its unit cells, header and
    /// rows, hold cell.
    QString writtenWithUnitCell(const QString &cell, const QString &t1)
    {
        // Loads the ˚F file from savedRecording back as comma text; any failure gives an empty
        // name.
        FlexGrid sheet;
        if (!sheet.LoadGrid(savedRecording(ucFahrenheit, t1), FlexGrid::flexFileCommaText))
            return QString();
        sheet.setTextMatrix(SheetUnitRow, SheetDateCol, cell);
        for (int r = SheetFirstDataRow; r < sheet.Rows(); ++r)
            sheet.setTextMatrix(r, sheet.Cols() - 1, cell);
        // A name apart from run.csv, so the source file and the rewritten one both stay in the
        // folder.
        const QString name = path(QStringLiteral("written.csv"));
        return sheet.SaveGrid(name, FlexGrid::flexFileCommaText) ? name : QString();
    }
    /// The unit setting in the settings file and in gUnit, as the program started with it.
    void unitSetting(int setting)
    {
        // Writes the whole settings file as the program reads it, with the given Unit. A later
        // comparison of its bytes shows whether an open rewrote it.
        QVERIFY(m_folder->writeFile(QStringLiteral("Q520.ini"),
                                    "[COMM]\r\nPort=5\r\n[OPTION]\r\nUnit=" +
                                        QByteArray::number(setting) + "\r\nInterval=00:00:01\r\n"));
        // gUnit and the range are set by hand as well, since they hold what the program took from
        // the settings at start.
        gUnit = qint16(setting);
        SetTempRange(ttK);
    }
    frmTableData *tableOf(const QString &channel) const
    {
        // First table window whose msInput is the channel, or null when none is open.
        for (frmTableData *t : m_w->findChildren<frmTableData *>()) {
            if (t->msInput == channel)
                return t;
        }
        return nullptr;
    }
    /// Columns 1 to 5 of a table window's row r.
    static QString tableRow(const frmTableData *t, int r)
    {
        // Column 0 is left out. A row reads, for example, "2026/01/02|03:04:00|100.0|1,500.0|˚F":
        // date, time, set value, the channel and its unit.
        QStringList cells;
        for (int c = 1; c < 6; ++c)
            cells << t->Rows().TextMatrix(r, c);
        return cells.join(QLatin1Char('|'));
    }
    static QString pointsOf(const QCPGraph *series)
    {
        QStringList list;
        // x:y pairs in QString::arg's default number format, so 1500.0 appears as 1500, as in
        // "1:1500 2:200".
        for (const QPointF &p : chartPoints(series))
            list << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
        return list.join(QLatin1Char(' '));
    }
    /// Each line of the graph window: its name and its points.
    static QStringList graphLines(const GraphChart *chart)
    {
        QStringList lines;
        // One entry per graph in chart order, its name and then its points, such as "T2 1:100" for
        // a line with a single point.
        for (int i = 0; i < chart->graphCount(); ++i)
            lines << chart->graph(i)->name() + QLatin1Char(' ') + pointsOf(chart->graph(i));
        return lines;
    }
    /// The graph window's read-out with its free cursor at (x, y).
    static QString cursorReadout(frmGraphData *graph, double x, double y)
    {
        // Each toolbar action with the tooltip Cursor Free is triggered to put the cursor in free
        // mode before it moves. The label then holds the read-out for that point.
        for (QAction *action : graph->findChild<QToolBar *>(QStringLiteral("tlbMenu"))->actions()) {
            if (action->toolTip() == QLatin1String("Cursor Free"))
                action->trigger();
        }
        graph->findChild<GraphChart *>(QStringLiteral("grpData"))->Cursor()->MoveTo(x, y);
        return graph->findChild<QLabel *>(QStringLiteral("lblValue"))->text();
    }

    // Queues a printer answer whose hook switches the shared printer to PDF output at print.pdf
    // before Print goes on. The path is returned whether or not a file was made.
    QString printToPdf()
    {
        const QString pdf = path(QStringLiteral("print.pdf"));
        m_dialogAnswers = {{true, {}, 1, [pdf] {
                                QPrinter &printer = CommonDialog::Printer();
                                printer.setOutputFormat(QPrinter::PdfFormat);
                                printer.setOutputFileName(pdf);
                            }}};
        trigger("mnuFilePrint");
        return pdf;
    }

  private slots:
    void initTestCase()
    {
        // Points XDG_RUNTIME_DIR at a folder owned by this run.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qunsetenv("VK510_PORTS");
        // Both handlers capture this and stay in place until cleanupTestCase, while init clears
        // their queues and logs before each test. With no answer queued, a message box gets vbOK.
        SetMsgHandler([this](const QString &prompt, int buttons, const QString &title) {
            m_messages.append({prompt, buttons, title});
            return m_answers.isEmpty() ? vbOK : m_answers.takeFirst();
        });
        // The dialog is logged before the answer is applied, so m_dialogs shows the program's own
        // flags, filter and index. With nothing queued the handler returns false, which is Cancel.
        // Otherwise the hook runs, the name and type are written back, and choose decides between
        // OK and Cancel.
        CommonDialog::SetHandler([this](CommonDialog::Kind kind, CommonDialog &dlg) {
            m_dialogs.append({kind, dlg.Flags, dlg.Filter, dlg.FilterIndex});
            if (m_dialogAnswers.isEmpty())
                return false;
            const DialogAnswer answer = m_dialogAnswers.takeFirst();
            if (answer.before)
                answer.before();
            dlg.FileName = answer.fileName;
            dlg.FilterIndex = answer.filterIndex;
            return answer.choose;
        });
    }
    void init()
    {
        // Without this, queues and logs left by the last test would answer or count here.
        m_messages.clear();
        m_answers.clear();
        m_dialogs.clear();
        m_dialogAnswers.clear();
        m_events.clear();
        // The old folder goes before the new one is made, so the two never exist together.
        m_folder.reset();
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY(m_folder->writeFile(QStringLiteral("test.reg"), RegistryText::registry()));
        // Reset first, so the previous value is restored before the variable is set again for the
        // new registry file.
        m_registryEnv.reset();
        m_registryEnv.emplace("VK510_REGISTRY",
                              m_folder->filePath(QStringLiteral("test.reg")).toUtf8());
        // Each test starts with port 5, unit 0 and a one-second interval; unitSetting overwrites
        // these.
        QVERIFY(
            m_folder->writeFile(QStringLiteral("Q520.ini"),
                                "[COMM]\r\nPort=5\r\n[OPTION]\r\nUnit=0\r\nInterval=00:00:01\r\n"));
        m_dir = std::make_unique<QTemporaryDir>();
        // Each window starts with no model known, set before the constructor runs.
        RawData.Model = mcUnknown;
        m_w = std::make_unique<frmMdiMain>();
        // The test stops here if the load fails.
        QVERIFY(m_w->MDIForm_Load());
        // Connected after the load, so signals sent while loading are not logged.
        connect(m_w.get(), &frmMdiMain::ModelChange, this,
                [this](qint16 model) { m_events << QStringLiteral("ModelChange %1").arg(model); });
        connect(m_w.get(), &frmMdiMain::FileDataArrive, this, [this](qint32 index) {
            m_events << QStringLiteral("FileDataArrive %1").arg(index);
        });
    }
    void cleanup()
    {
        // The window is unloaded before it is destroyed.
        if (m_w)
            m_w->MDIForm_Unload();
        m_w.reset();
        // The graph and log process windows are unloaded too, so frmGraphData::loaded() tells a
        // test whether that test opened one.
        frmGraphData::unload();
        frmLogProcess::Unload();
        // Removes the saved files; failedSaveKeepsOldFile restores write permission before this
        // runs.
        m_dir.reset();
    }
    void cleanupTestCase()
    {
        // The handlers capture this, so clearing them leaves none pointing at the test object
        // after the run.
        CommonDialog::SetHandler({});
        SetMsgHandler({});
    }

    // ------------------------------------------------------------ Save

    void saveWritesByNameAndType_data()
    {
        // typed is the name chosen in the dialog, filterIndex the type, and written the file that
        // must exist. The extension of the name wins over the type: run.CSV with the text type is
        // still comma text. A name without .csv or .txt gets the type's extension added: run with
        // type 1 becomes run.csv, and run.dat with type 2 becomes run.dat.txt.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("tabs");
        QTest::newRow("csv name") << "run.csv" << 1 << "run.csv" << false;
        QTest::newRow("CSV in capitals, text type") << "run.CSV" << 2 << "run.CSV" << false;
        QTest::newRow("txt name in capitals") << "run.TXT" << 1 << "run.TXT" << true;
        QTest::newRow("no extension, CSV type") << "run" << 1 << "run.csv" << false;
        QTest::newRow("other extension, text type") << "run.dat" << 2 << "run.dat.txt" << true;
    }
    void saveWritesByNameAndType()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        QFETCH(bool, tabs);
        // Five unsaved samples in real time.
        recorded(mcVK514, 5);
        m_dialogAnswers = {{true, path(typed), filterIndex}};
        trigger("mnuFileSave");

        // One save dialog, opened with the CSV type selected whatever the answer picks.
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].kind, CommonDialog::dlgSave);
        QCOMPARE(m_dialogs[0].flags, 6);
        QCOMPARE(m_dialogs[0].filter, kBothTypes);
        QCOMPARE(m_dialogs[0].filterIndex, 1);
        QVERIFY(m_messages.isEmpty());
        // Only the written file exists; nothing else is left in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
        // Row 19 holds the titles. In tab text, Date and Time are padded with four blanks; in
        // comma text they are not.
        QCOMPARE(m_w->grdFile.TextMatrix(19, 2),
                 tabs ? QStringLiteral("Date    ") : QStringLiteral("Date"));
        QCOMPARE(m_w->grdFile.TextMatrix(19, 3),
                 tabs ? QStringLiteral("Time    ") : QStringLiteral("Time"));
        // The file holds exactly the store's text with the separator of its type.
        QCOMPARE(fileBytes(path(written)), m_w->grdFile.toText(tabs ? u'\t' : u','));
        QVERIFY(!m_w->mbChange);
        // The title names the typed path, not the written one, and msFileName stays empty after a
        // save.
        QCOMPARE(m_w->windowTitle(), caption(path(typed)));
        QCOMPARE(m_w->msFileName, QString());
    }

    // Save rewrites the header according to the mode: real time gets the time of the save, logged
    // data the span of their samples, and an opened file keeps its header.
    void saveRewritesHeader_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("real time") << int(dmRealTime);
        QTest::newRow("logged") << int(dmLogData);
        QTest::newRow("opened file") << int(dmFileData);
    }
    void saveRewritesHeader()
    {
        QFETCH(int, mode);
        // 100 samples run from 03:00:00 to 03:01:39, the span the logged header must name.
        recorded(mcVK512, 100, qint16(mode));
        const FlexGrid before = m_w->grdFile;
        // The save time is bracketed by two readings. The check allows a second on either side
        // because the header holds whole seconds.
        const QDateTime start = QDateTime::currentDateTime();
        const FlexGrid store = saved(QStringLiteral("header.csv"));
        const QDateTime end = QDateTime::currentDateTime();
        FlexGrid file;
        QVERIFY(file.LoadGrid(path(QStringLiteral("header.csv")), FlexGrid::flexFileCommaText));
        // The cast gives both pointers the same type, so the brace list can be iterated. Each
        // check runs on the store and on the file read back.
        for (const FlexGrid *grid : {&store, static_cast<const FlexGrid *>(&file)}) {
            const auto cell = [grid](int r, int c) { return grid->TextMatrix(r, c); };
            switch (mode) {
            case dmRealTime: {
                QCOMPARE(cell(1, 2), QStringLiteral("Real Time Data"));
                QCOMPARE(cell(2, 1), QStringLiteral("Date/Time"));
                const QDateTime stamp =
                    QDateTime::fromString(cell(2, 2) + QLatin1Char(' ') + cell(2, 3),
                                          QStringLiteral("yyyy/MM/dd hh:mm:ss"));
                QVERIFY2(stamp.isValid() && stamp >= start.addSecs(-1) && stamp <= end.addSecs(1),
                         "the date and time of the save");
                break;
            }
            case dmLogData:
                QCOMPARE(cell(1, 2), QStringLiteral("Logged Data"));
                QCOMPARE(cell(2, 2), QStringLiteral("From : 2026/01/02 03:00:00"));
                QCOMPARE(cell(2, 3), QString());
                QCOMPARE(cell(2, 5), QStringLiteral("To : 2026/01/02 03:01:39"));
                break;
            default:
                // Rows 0 to 19, header and titles, match what the store held before the save.
                for (int r = 0; r < 20; ++r)
                    QCOMPARE(gridRow(*grid, r), gridRow(before, r));
            }
        }
    }

    void saveRefusedWithoutSamples()
    {
        // recorded with no samples leaves mbChange false, so it is set by hand and the menu state
        // applied again to enable Save.
        recorded(mcVK511, 0);
        m_w->mbChange = true;
        m_w->SetMenuState(mstRecordStopped);
        trigger("mnuFileSave");
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].prompt, QStringLiteral("There is no data."));
        QCOMPARE(m_messages[0].buttons, 64);
        QCOMPARE(m_messages[0].title, QStringLiteral("Save"));
        // The refusal comes before any dialog, and the data stay marked unsaved.
        QVERIFY(m_dialogs.isEmpty());
        QVERIFY(m_w->mbChange);
    }

    void saveCancelledChangesNothing()
    {
        // No answer is queued, so the save dialog returns Cancel.
        recorded(mcVK514, 3);
        const FlexGrid before = m_w->grdFile;
        const QString title = m_w->windowTitle();
        trigger("mnuFileSave"); // Cancel
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(m_w->mbChange);
        QCOMPARE(m_w->windowTitle(), title);
        for (int r = 0; r < before.Rows(); ++r)
            QCOMPARE(gridRow(m_w->grdFile, r), gridRow(before, r));
        // No file is made.
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void failedSaveKeepsOldFile_data()
    {
        // where picks the cause, either a folder nobody may write or a 128k disk; item is Save or
        // Save As.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("item");
        QTest::newRow("read-only folder") << "read-only"
                                          << "mnuFileSave";
        QTest::newRow("disk full") << "full"
                                   << "mnuFileSave";
        QTest::newRow("Save As, read-only folder") << "read-only"
                                                   << "mnuFileSaveAs";
        QTest::newRow("Save As, disk full") << "full"
                                            << "mnuFileSaveAs";
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(QString, where);
        QFETCH(QString, item);
        // The failing folder lies inside m_dir, under the name given in where.
        const QString folder = path(where);
        std::optional<SmallDisk> disk;
        if (where == QLatin1String("full")) {
            // For a full disk the folder becomes the mount point, so the old file written below
            // lands on the small disk.
            disk.emplace(folder);
            if (!disk->mounted())
                QSKIP("a small file system cannot be mounted here");
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        // An older file at the chosen name must survive the failed save byte for byte.
        const QString name = folder + QStringLiteral("/old.csv");
        const QByteArray old = "an older file, kept byte for byte\r\n";
        QVERIFY(writeBytes(name, old));
        // m_dir is made traversable by others, so the unprivileged user can reach the folder.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        // The folder loses write permission for everyone, its owner included.
        if (where == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));

        recorded(mcVK514, 20000); // far more than the small disk holds
        const QString title = m_w->windowTitle();
        m_dialogAnswers = {{true, name}};
        {
            // Only the read-only case switches user, because root ignores permission bits. The
            // inner scope returns to root before permissions are put back and the checks run.
            std::optional<AsNobody> nobody;
            if (where == QLatin1String("read-only"))
                nobody.emplace();
            trigger(item.toLatin1().constData());
        }
        // Write permission comes back so cleanup can remove the folder and its file.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(fileBytes(name), old);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].buttons, 16);
        QCOMPARE(m_messages[0].title, kTitle);
        // The grid's own error description must open the message, followed by a sentence naming
        // the kept file.
        const QString description = m_w->grdFile.errorString();
        QVERIFY(!description.isEmpty());
        QVERIFY2(m_messages[0].prompt.startsWith(description), qPrintable(m_messages[0].prompt));
        QVERIFY2(m_messages[0].prompt.contains(QStringLiteral("The data were not saved; \"%1\" is "
                                                              "as it was before.")
                                                   .arg(name)),
                 qPrintable(m_messages[0].prompt));
        // The data stay unsaved and the title stays unchanged.
        QVERIFY(m_w->mbChange);
        QCOMPARE(m_w->windowTitle(), title);
    }

    // A three-sample save makes the old file. It stays under 64 KiB, so the child reaches its
    // limit only through its own larger save.
    void killedDuringSaveKeepsOldFile()
    {
        const QString name = path(QStringLiteral("old.csv"));
        recorded(mcVK514, 3);
        saved(QStringLiteral("old.csv"));
        const QByteArray old = fileBytes(name);
        QVERIFY(old.size() > 0 && old.size() < 64 * 1024);

        // The child is this binary, started with kKilledSaveSwitch and the path; see
        // saveUntilKilled.
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(kKilledSaveSwitch), name});
        child.start();
        // The child gets up to two minutes.
        QVERIFY(child.waitForFinished(120000));
        // The line proves the child reached the save. A crash exit means the file size signal
        // ended it, and the old bytes must be untouched.
        QVERIFY(child.readAllStandardError().contains("saving\n"));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(fileBytes(name), old);
    }

    // ------------------------------------------------------------ Open

    void openReadsBackWhatSaveWrote_data()
    {
        // model is recorded and saved under name; modelBefore is held when the file is opened, so
        // some rows change the model and some do not.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("modelBefore");
        QTest::newRow("VK511, csv, another model before")
            << int(mcVK511) << "a.csv" << int(mcVK514);
        QTest::newRow("VK512, txt, another model before")
            << int(mcVK512) << "b.txt" << int(mcUnknown);
        QTest::newRow("VK514, csv, same model") << int(mcVK514) << "c.csv" << int(mcVK514);
        QTest::newRow("VK514, TXT, another model before")
            << int(mcVK514) << "d.TXT" << int(mcVK511);
    }
    void openReadsBackWhatSaveWrote()
    {
        QFETCH(int, model);
        QFETCH(QString, name);
        QFETCH(int, modelBefore);
        // 250 samples. Row 6, column 2 is set to J, and row 18, column 1 gets blanks, quotes, a
        // comma, a tab and a line break, to test quoting on the way out and back in.
        recorded(qint16(model), 250);
        m_w->grdFile.setTextMatrix(6, 2, QStringLiteral("J"));
        m_w->grdFile.setTextMatrix(18, 1, QStringLiteral(" a \"quoted\",\ttabbed\r\nnote "));
        // The store as saved, the reference for the whole reload.
        const FlexGrid written = saved(name);
        QVERIFY(m_messages.isEmpty());
        // The high end of type J is noted, then type K is set. After the open the range must be
        // J's, taken from the cell set above.
        SetTempRange(ttJ);
        const QString jHigh = sRangeHigh;
        SetTempRange(ttK);

        // Two samples of the other model, marked saved, so no question comes before the open
        // dialog.
        fillStore(m_w->grdFile, qint16(modelBefore), dmRealTime, 2);
        m_w->mbChange = false;
        m_w->mnMode = dmRealTime;
        m_dialogs.clear();
        m_dialogAnswers = {{true, path(name)}};
        trigger("mnuFileOpen");

        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].kind, CommonDialog::dlgOpen);
        QCOMPARE(m_dialogs[0].flags, 4);
        QCOMPARE(m_dialogs[0].filter, kBothTypes);
        QVERIFY(m_messages.isEmpty());
        // The reloaded store equals the saved one, cell for cell.
        QCOMPARE(m_w->grdFile.Rows(), written.Rows());
        QCOMPARE(m_w->grdFile.Cols(), written.Cols());
        for (int r = 0; r < written.Rows(); ++r)
            QCOMPARE(gridRow(m_w->grdFile, r), gridRow(written, r));
        // The count shows the 250 samples, not the number of rows.
        QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("lblCount"))->text(),
                 QStringLiteral("250"));
        QCOMPARE(m_w->findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), UnitSymbol());
        // The status bar names the model taken from the file's row 3, column 2.
        QCOMPARE(m_w->StatusText(2), QStringLiteral("Model : ") + written.TextMatrix(3, 2));
        QCOMPARE(sRangeHigh, jHigh);
        QCOMPARE(m_w->mnMode, qint16(dmFileData));
        QVERIFY(m_w->IsFileOpen());
        QCOMPARE(m_w->windowTitle(), caption(path(name)));
        QCOMPARE(m_w->msFileName, name);
        QVERIFY(!m_w->mbChange);
        QCOMPARE(RawData.Model, qint16(model));
        // ModelChange is sent only when the file's model differs from the one held, and it brings
        // up the graph window. FileDataArrive 0 follows in each row.
        QStringList events;
        if (model != modelBefore) {
            events << QStringLiteral("ModelChange %1").arg(model);
            QVERIFY(frmGraphData::loaded());
        }
        events << QStringLiteral("FileDataArrive 0");
        QCOMPARE(m_events, events);
        // Opening a file starts no log process window, leaves Run/Stop disabled and leaves Save
        // enabled.
        QVERIFY(!frmLogProcess::Loaded());
        QVERIFY(!m_w->findChild<QAction *>(QStringLiteral("mnuRunStop"))->isEnabled());
        QVERIFY(m_w->findChild<QAction *>(QStringLiteral("mnuFileSave"))->isEnabled());
    }

    // Whatever the unit setting, an opened file is shown and judged in the unit it was
    // written in, and opening it leaves the setting alone.
    void openedFileShowsItsOwnUnit_data()
    {
        // fileUnit is the unit the file is written in; setting is the one in the program's
        // settings.
        QTest::addColumn<int>("fileUnit");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("high");     // a T1 value inside the range, not in the setting's
        QTest::addColumn<QString>("shown");    // as the table shows it
        QTest::addColumn<double>("limitHigh"); // where the file's OFL and -OFL are drawn
        QTest::addColumn<double>("limitLow");
        // Short names for the unit codes used in the rows below.
        const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit;
        // Type K reaches 2498.0 ˚F, 1370.0 ˚C and 1643.1 K.
        QTest::newRow("˚F file, setting ˚C") << F << C << "1500.0"
                                             << "1,500.0" << 2498.0 << -328.0;
        QTest::newRow("˚F file, setting K") << F << K << "1500.0"
                                            << "1,500.0" << 2498.0 << -328.0;
        QTest::newRow("˚F file, setting ˚F") << F << F << "1500.0"
                                             << "1,500.0" << 2498.0 << -328.0;
        QTest::newRow("˚C file, setting ˚F") << C << F << "1000.0"
                                             << "1,000.0" << 1370.0 << -200.0;
        QTest::newRow("K file, setting ˚C") << K << C << "1500.0"
                                            << "1,500.0" << 1643.1 << 73.1;
    }
    void openedFileShowsItsOwnUnit()
    {
        QFETCH(int, fileUnit);
        QFETCH(int, setting);
        QFETCH(QString, high);
        QFETCH(QString, shown);
        QFETCH(double, limitHigh);
        QFETCH(double, limitLow);
        // The file's own unit symbol, which each view checked below must show.
        const QString unit = UnitSymbol(fileUnit);
        // The file is written before the setting changes, so it carries the file's unit.
        const QString name = savedRecording(fileUnit, high);
        QVERIFY(!name.isEmpty());

        // The setting holds another unit; a T1 window is open before the file comes.
        unitSetting(setting);
        // A model is set so that the T1 table window can be opened before the file.
        RawData.Model = mcVK511;
        m_w->ShowTableForm(QStringLiteral("T1"));
        // The settings bytes before the open, compared afterwards.
        const QByteArray ini = m_folder->readFile(QStringLiteral("Q520.ini"));
        m_dialogAnswers = {{true, name}};
        trigger("mnuFileOpen");
        QVERIFY(m_messages.isEmpty());
        // A T3 window opened afterwards builds itself from the file.
        m_w->ShowTableForm(QStringLiteral("T3"));

        // The open changes neither the setting nor its file, while the unit field shows the file's
        // unit.
        QCOMPARE(gUnit, qint16(setting));
        QCOMPARE(m_folder->readFile(QStringLiteral("Q520.ini")), ini);
        QCOMPARE(m_w->findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), unit);

        // The first sample: date, time, set value 100.0, then the channel's value.
        const QString first = QStringLiteral("2026/01/02|03:04:00|100.0|");
        frmTableData *t1 = tableOf(QStringLiteral("T1"));
        frmTableData *t3 = tableOf(QStringLiteral("T3"));
        QVERIFY(t1 && t3);
        // Row 4 is the first sample and row 5 the second. For the ˚F file, T1 shows 1,500.0 with
        // ˚F, and T3 shows OFL.
        QCOMPARE(tableRow(t1, 4), first + shown + QLatin1Char('|') + unit);
        QCOMPARE(tableRow(t1, 2), first + shown + QLatin1Char('|') + unit); // the maximum
        QCOMPARE(tableRow(t1, 5), QStringLiteral("2026/01/02|03:04:01|100.0|200.0|") + unit);
        QCOMPARE(tableRow(t3, 4), first + QStringLiteral("OFL|") + unit);
        for (const frmTableData *t : {t1, t3})
            QCOMPARE(t->Chart().LeftTitle(), QStringLiteral("Temp(") + unit + QLatin1Char(')'));
        // T1 is drawn at its value, while T3's OFL at x=1 is drawn at the file unit's high limit,
        // 2498 for ˚F.
        QCOMPARE(pointsOf(t1->Chart().widget()->graph(0)),
                 QStringLiteral("1:%1 2:200").arg(high.toDouble()));
        QCOMPARE(pointsOf(t3->Chart().widget()->graph(0)),
                 QStringLiteral("1:%1 2:300").arg(limitHigh));

        frmGraphData *graph = frmGraphData::loaded();
        QVERIFY(graph);
        auto *chart = graph->findChild<GraphChart *>(QStringLiteral("grpData"));
        QCOMPARE(chart->yAxis->label(), QStringLiteral("Temp(") + unit + QLatin1Char(')'));
        // T2 has a point only at x=1, since its second sample is OPEN, so T1-T2 has one point too:
        // 1500 - 100 = 1400 for the ˚F file. T3-T4 is 300 - 400 = -100 at x=2, and the high limit
        // at x=1, where T3 is OFL.
        QCOMPARE(
            graphLines(chart),
            (QStringList{QStringLiteral("T1 1:%1 2:200").arg(high.toDouble()),
                         QStringLiteral("T2 1:100"), QStringLiteral("T3 1:%1 2:300").arg(limitHigh),
                         QStringLiteral("T4 1:%1 2:400").arg(limitLow),
                         QStringLiteral("T1-T2 1:%1").arg(high.toDouble() - 100),
                         QStringLiteral("T3-T4 1:%1 2:-100").arg(limitHigh)}));
        // With the cursor on T1's first point, the read-out gives the shown value and the file's
        // unit.
        QCOMPARE(cursorReadout(graph, 1, high.toDouble()), shown + QLatin1Char(' ') + unit);

        // The data information window names the file's unit and gives T1's maximum as written,
        // without the thousands separator.
        frmDataInfo info(m_w.get());
        QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblUnit"))->text(), unit);
        QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblMax_0"))->text(), high);
    }

    void openedFileUnitCellAsWritten_data()
    {
        QTest::addColumn<QString>("cell"); // every unit cell of the file: header and rows
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("shownIn");     // the unit every view names
        QTest::addColumn<QString>("t1");      // the first T1 value
        QTest::addColumn<QString>("t1Shown"); // as the T1 table shows it
        QTest::addColumn<QString>("cursor");  // the read-out with the cursor on it
        QTest::addColumn<QString>("message"); // told once at the open; empty for none
        const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit;
        // The ring ˚ and the degree sign ° both count as a degree in the rows below, and the views
        // show the ring in each of them.
        const QString ring = QStringLiteral("\u02DA"), degree = QStringLiteral("\u00B0");
        const QString degC = ring + u'C', degF = ring + u'F';
        // A value inside the limits of the file's unit and outside those of the setting
        // stays a number: type K reaches 1370.0 / -200.0 ˚C, 1643.1 / 73.1 K and
        // 2498.0 / -328.0 ˚F. Where no value can be (˚C or K under ˚F), the marks of T3 and
        // T4, drawn at the limits, tell whose limits are taken.
        QTest::newRow("˚C under ˚F") << degC << F << C << "1000.0"
                                     << "1,000.0"
                                     << "1,000.0 " + degC << "";
        // The degree sign reads as ˚C just like the ring; 1000.0 is inside ˚C's 1370.0.
        QTest::newRow("°C under ˚F") << degree + u'C' << F << C << "1000.0"
                                     << "1,000.0"
                                     << "1,000.0 " + degC << "";
        // 50.0 is below K's 73.1 but inside ˚C's range, so it stays a number only if the file's ˚C
        // holds.
        QTest::newRow("°C under K") << degree + u'C' << K << C << "50.0"
                                    << "50.0"
                                    << "50.0 " + degC << "";
        // A trailing blank after the unit is ignored.
        QTest::newRow("˚C and a blank under ˚F") << degC + u' ' << F << C << "1000.0"
                                                 << "1,000.0"
                                                 << "1,000.0 " + degC << "";
        QTest::newRow("˚C and a blank under K") << degC + u' ' << K << C << "50.0"
                                                << "50.0"
                                                << "50.0 " + degC << "";
        // The ordinal sign before C reads as ˚C as well.
        QTest::newRow("ordinal C under K") << QStringLiteral("\u00BAC") << K << C << "50.0"
                                           << "50.0"
                                           << "50.0 " + degC << "";
        // So does a lower-case c after the degree sign.
        QTest::newRow("°c under ˚F") << degree + u'c' << F << C << "1000.0"
                                     << "1,000.0"
                                     << "1,000.0 " + degC << "";
        // A blank before K is ignored; 1500.0 is over ˚C's 1370.0, yet it is shown as a number
        // because the file's K limits hold.
        QTest::newRow("blank K under ˚C") << " K" << C << K << "1500.0"
                                          << "1,500.0"
                                          << "1,500.0 K"
                                          << "";
        QTest::newRow("blank K under ˚F") << " K" << F << K << "1500.0"
                                          << "1,500.0"
                                          << "1,500.0 K"
                                          << "";
        // -250.0 is below ˚C's -200.0 and K's 73.1 but inside ˚F's -328.0, so in these three rows
        // it stays a number.
        QTest::newRow("°F under ˚C") << degree + u'F' << C << F << "-250.0"
                                     << "-250.0"
                                     << "-250.0 " + degF << "";
        QTest::newRow("°F under K") << degree + u'F' << K << F << "-250.0"
                                    << "-250.0"
                                    << "-250.0 " + degF << "";
        QTest::newRow("°F under ˚F") << degree + u'F' << F << F << "-250.0"
                                     << "-250.0"
                                     << "-250.0 " + degF << "";
        // No unit named: the values are the setting's, and judged by its limits.
        QTest::newRow("mV under ˚C")
            << "mV" << C << C << "1500.0"
            << "OFL"
            << "1,500.0 " + degC + " (OFL)"
            << "The file names no known unit (\"mV\"): its values are shown in " + degC + '.';
        // With no unit known, the setting's limits judge: -400.0 is below ˚F's -328.0, so T1 shows
        // -OFL, while the read-out keeps the number and adds the mark.
        QTest::newRow("Celsius under ˚F")
            << "Celsius" << F << F << "-400.0"
            << " -OFL"
            << "-400.0 " + degF + " (-OFL)"
            << "The file names no known unit (\"Celsius\"): its values are shown in " + degF + '.';
        // C alone is no known unit; 50.0 is below K's 73.1, hence -OFL.
        QTest::newRow("C alone under K")
            << "C" << K << K << "50.0"
            << " -OFL"
            << "50.0 K (-OFL)"
            << "The file names no known unit (\"C\"): its values are shown in K.";
        // An empty cell gives the shorter message.
        QTest::newRow("empty under ˚F")
            << "" << F << F << "1000.0"
            << "1,000.0"
            << "1,000.0 " + degF << "The file names no unit: its values are shown in " + degF + '.';
        // A long cell is cut in the message.
        QTest::newRow("long cell under ˚F")
            << QString(60, u'x') << F << F << "1000.0"
            << "1,000.0"
            << "1,000.0 " + degF
            << "The file names no known unit (\"" + QString(39, u'x') + QChar(0x2026) +
                   "\"): its values are shown in " + degF + '.';
        // A hand-edited setting outside the three units keeps the meter's own values, and
        // names no unit.
        QTest::newRow("empty under unit 3")
            << "" << 3 << 3 << "1000.0"
            << "1,000.0"
            << "1,000.0 "
            << "The file names no unit: its values are shown without a unit.";
        // Blanks alone count as no unit; 1500.0 is over ˚C's 1370.0, hence OFL.
        QTest::newRow("blanks under ˚C")
            << "  " << C << C << "1500.0"
            << "OFL"
            << "1,500.0 " + degC + " (OFL)"
            << "The file names no unit: its values are shown in " + degC + '.';
    }
    void openedFileUnitCellAsWritten()
    {
        QFETCH(QString, cell);
        QFETCH(int, setting);
        QFETCH(int, shownIn);
        QFETCH(QString, t1);
        QFETCH(QString, t1Shown);
        QFETCH(QString, cursor);
        QFETCH(QString, message);
        // Each view names the unit in shownIn: the file's when it names one, otherwise the
        // setting's.
        const QString unit = UnitSymbol(shownIn);
        // By UnitCode; a unit outside the three keeps the limits in ˚F.
        const double limitHigh[] = {1370.0, 1643.1, 2498.0, 2498.0};
        const double limitLow[] = {-200.0, 73.1, -328.0, -328.0};

        // The file's header and row unit cells all hold cell.
        const QString name = writtenWithUnitCell(cell, t1);
        QVERIFY(!name.isEmpty());

        unitSetting(setting);
        RawData.Model = mcVK511;
        m_w->ShowTableForm(QStringLiteral("T1"));
        const QByteArray ini = m_folder->readFile(QStringLiteral("Q520.ini"));
        m_dialogAnswers = {{true, name}};
        trigger("mnuFileOpen");

        // At most one message comes, at the open, with vbExclamation.
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
        } else {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].prompt, message);
            QCOMPARE(m_messages[0].buttons, vbExclamation);
            QCOMPARE(m_messages[0].title, kTitle);
        }
        // Neither the setting nor its file changes.
        QCOMPARE(gUnit, qint16(setting));
        QCOMPARE(m_folder->readFile(QStringLiteral("Q520.ini")), ini);
        QCOMPARE(m_w->findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), unit);

        frmTableData *table = tableOf(QStringLiteral("T1"));
        QVERIFY(table);
        QCOMPARE(tableRow(table, 4),
                 QStringLiteral("2026/01/02|03:04:00|100.0|") + t1Shown + u'|' + unit);
        QCOMPARE(tableRow(table, 5), QStringLiteral("2026/01/02|03:04:01|100.0|200.0|") + unit);
        QCOMPARE(table->Chart().LeftTitle(), QStringLiteral("Temp(") + unit + u')');

        frmGraphData *graph = frmGraphData::loaded();
        QVERIFY(graph);
        auto *chart = graph->findChild<GraphChart *>(QStringLiteral("grpData"));
        QCOMPARE(chart->yAxis->label(), QStringLiteral("Temp(") + unit + u')');
        // Six lines: T1 to T4, T1-T2 and T3-T4.
        const QStringList lines = graphLines(chart);
        QCOMPARE(lines.size(), 6);
        // The graph draws T1 as the table shows it: a number at or beyond a limit is over
        // range, drawn at that limit.
        const double t1y = t1Shown == MarkOfl      ? limitHigh[shownIn]
                           : t1Shown == MarkNegOfl ? limitLow[shownIn]
                                                   : t1.toDouble();
        // For mV under ˚C, T1 shows OFL, so its point at x=1 sits at limitHigh[C], 1370; where T1
        // shows a number, the point is that number.
        QCOMPARE(lines[0], QStringLiteral("T1 1:%1 2:200").arg(t1y));
        // T3 and T4 hold OFL and -OFL, drawn at the high and low limits of the unit shown, which
        // tells whose limits were taken.
        QCOMPARE(lines[2], QStringLiteral("T3 1:%1 2:300").arg(limitHigh[shownIn]));
        QCOMPARE(lines[3], QStringLiteral("T4 1:%1 2:400").arg(limitLow[shownIn]));
        // The read-out keeps the raw value and, where T1 is over range, adds the mark in brackets.
        QCOMPARE(cursorReadout(graph, 1, t1.toDouble()), cursor);

        {
            frmDataInfo info(m_w.get());
            QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblUnit"))->text(), unit);
        }

        // The store keeps the file's own cell: saved again, the file is as it was.
        QCOMPARE(m_w->grdFile.TextMatrix(SheetUnitRow, SheetDateCol), cell);
        // Saving the opened store under another name must give the same bytes, and the save adds
        // no message of its own.
        m_dialogAnswers = {{true, path(QStringLiteral("again.csv"))}};
        trigger("mnuFileSave");
        QCOMPARE(fileBytes(path(QStringLiteral("again.csv"))), fileBytes(name));
        QCOMPARE(m_messages.size(), message.isEmpty() ? 0 : 1);
    }

    void openedFileKeepsItsUnitThroughUnitChanges_data()
    {
        QTest::addColumn<QString>("cell");  // the file's unit cell
        QTest::addColumn<int>("setting");   // when the file is opened
        QTest::addColumn<int>("changedTo"); // Setup > Unit afterwards
        QTest::addColumn<int>("fileUnit");  // the unit every view must name
        QTest::addColumn<QString>("t1");    // the first T1 value
        QTest::addColumn<QString>("t1Shown");
        // In the first row, an mV file opened under ˚C shows 1500.0 as OFL, over ˚C's 1370.0, and
        // must still show OFL after K is chosen.
        const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit;
        // Type K reaches 1370.0 ˚C, 1643.1 K and 2498.0 ˚F: 1500.0 is over the range of the
        // unit the file was opened in, and inside that of the one chosen later.
        QTest::newRow("no unit named, opened in ˚C, then K") << "mV" << C << K << C << "1500.0"
                                                             << "OFL";
        // An empty cell opened under K stays in K after ˚F is chosen.
        QTest::newRow("empty cell, opened in K, then ˚F") << "" << K << F << K << "1500.0"
                                                          << "1,500.0";
        // A ˚F file stays in ˚F whatever the setting is before or after.
        QTest::newRow("˚F file, setting ˚C, then K")
            << QStringLiteral("\u02DAF") << C << K << F << "1500.0"
            << "1,500.0";
    }
    void openedFileKeepsItsUnitThroughUnitChanges()
    {
        // A file stays in the unit it was opened in: a later Setup > Unit changes the
        // setting for the next run, not the unit of the values shown, nor their limits.
        QFETCH(QString, cell);
        QFETCH(int, setting);
        QFETCH(int, changedTo);
        QFETCH(int, fileUnit);
        QFETCH(QString, t1);
        QFETCH(QString, t1Shown);
        // The unit the file was opened in, which the views must keep.
        const QString unit = UnitSymbol(fileUnit);
        const QString name = writtenWithUnitCell(cell, t1);
        QVERIFY(!name.isEmpty());
        unitSetting(setting);
        m_dialogAnswers = {{true, name}};
        trigger("mnuFileOpen");
        // Any unit message from the open is dropped, so that only the unit change is checked
        // below.
        m_messages.clear();

        m_answers = {vbYes}; // "Unit Change?"
        // The modal dialog is driven through this callback: the unit is chosen by combo index,
        // then OK is clicked. The index equals the unit code, as the gUnit check below requires.
        ModalDialog dialog([changedTo](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(changedTo);
            d.findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
        });
        trigger("mnuSetupUnit");
        // The dialog that came was frmSetupUnit, and the setting took the new unit.
        QCOMPARE(dialog.className(), QStringLiteral("frmSetupUnit"));
        QCOMPARE(gUnit, qint16(changedTo));

        // The unit field and a new info window keep the file's unit.
        QCOMPARE(m_w->findChild<QLineEdit *>(QStringLiteral("txtUnit"))->text(), unit);
        {
            frmDataInfo info(m_w.get());
            QCOMPARE(info.findChild<QLabel *>(QStringLiteral("lblUnit"))->text(), unit);
        }
        // A table opened now shows the file's values in the file's unit, judged by the
        // limits of that unit.
        m_w->ShowTableForm(QStringLiteral("T1"));
        frmTableData *table = tableOf(QStringLiteral("T1"));
        QVERIFY(table);
        QCOMPARE(tableRow(table, 4),
                 QStringLiteral("2026/01/02|03:04:00|100.0|") + t1Shown + u'|' + unit);
        QCOMPARE(table->Chart().LeftTitle(), QStringLiteral("Temp(") + unit + u')');
        // Shown anew, the graph names the same unit.
        m_w->findChild<QAction *>(QStringLiteral("mnuViewGraph"))->trigger();
        // The graph window reloaded by View > Graph.
        frmGraphData *graph = frmGraphData::loaded();
        QVERIFY(graph);
        QCOMPARE(graph->findChild<GraphChart *>(QStringLiteral("grpData"))->yAxis->label(),
                 QStringLiteral("Temp(") + unit + u')');
    }

    void openRefusesOtherFiles_data()
    {
        // An empty prompt means the file must open without a message.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("prompt"); // exact, or the reason after the first line
        // A file that names its unit opens without a word.
        QByteArray vk512 =
            QByteArray(",,,,,,,,\r\n").repeated(SheetUnitRow) + ",Unit,K,,,,,,\r\n" +
            QByteArray(",,,,,,,,\r\n").repeated(SheetTitlesRow - SheetUnitRow - 1) +
            ",No,Date,Time,Set,T1,T2,T1-T2,Unit\r\n,1,2026/01/02,03:04:05,1,2,3,4,K\r\n";
        // The sheet has SheetUnitRow blank rows, the unit row with K, blanks up to SheetTitlesRow,
        // titles with T1, T2 and T1-T2, and one sample. It loads as 21 rows.
        QTest::newRow("VK512 titles pass") << "vk512.csv" << vk512 << QString();
        // With T3 in place of T1-T2, the same sheet is refused with the plain prompt.
        vk512.replace("T1-T2", "T3");
        QTest::newRow("T3 in a VK512 sheet") << "t3.csv" << vk512 << kUnknown;
        // Tab-separated text under a .csv name gets the plain prompt.
        QTest::newRow("tab text under a csv name")
            << "tabs.csv"
            << QByteArray("\t\t\r\n").repeated(19) + "\tNo\tDate\tTime\tSet\tT1\tUnit\r\n"
            << kUnknown;
        // 17 bytes given with their length, so the zero bytes inside the literal are kept.
        QTest::newRow("binary junk")
            << "junk.csv" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF", 17)
            << "The file is not UTF-8 text.";
        QTest::newRow("unclosed quote")
            << "quote.txt" << QByteArray("a\t\"b\r\n") << "is not closed";
        // Two million bytes: a million commas on one line, then a million line ends.
        QTest::newRow("a million commas and line ends")
            << "wide.csv" << QByteArray(1000000, ',') + QByteArray(1000000, '\n') << "too wide";
    }
    void openRefusesOtherFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, prompt);
        QVERIFY(writeBytes(path(name), bytes));
        // Four samples, marked saved, so the open asks nothing first.
        recorded(mcVK514, 4);
        m_w->mbChange = false;
        m_dialogAnswers = {{true, path(name)}};
        trigger("mnuFileOpen");

        // Even a refused file leaves the window in file mode, with its name in the title and in
        // msFileName.
        QCOMPARE(m_w->mnMode, qint16(dmFileData));
        QCOMPARE(m_w->windowTitle(), caption(path(name)));
        QCOMPARE(m_w->msFileName, name);
        if (prompt.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            // The accepted sheet has 21 rows.
            QCOMPARE(m_w->grdFile.Rows(), 21);
            return;
        }
        QCOMPARE(m_messages.size(), 1);
        // The plain prompt must match exactly; otherwise the prompt must start with it and a blank
        // line, and contain the reason.
        if (prompt == kUnknown)
            QCOMPARE(m_messages[0].prompt, kUnknown);
        else
            QVERIFY2(m_messages[0].prompt.startsWith(kUnknown + QStringLiteral("\n\n")) &&
                         m_messages[0].prompt.contains(prompt),
                     qPrintable(m_messages[0].prompt));
        QCOMPARE(m_messages[0].buttons, 16);
        QCOMPARE(m_messages[0].title, kTitle);
        // An empty sheet for the model held before.
        QCOMPARE(m_w->grdFile.Rows(), 20);
        QCOMPARE(m_w->grdFile.Cols(), 12);
        QCOMPARE(m_w->grdFile.TextMatrix(19, 10), QStringLiteral("T3-T4"));
        QCOMPARE(RawData.Model, qint16(mcVK514));
        QVERIFY(m_events.isEmpty());
    }

    void openOfAFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("vanished after the dialog") << "vanished";
        QTest::newRow("became a folder after the dialog") << "folder";
        QTest::newRow("2 GB") << "huge";
    }
    void openOfAFileThatCannotBeRead()
    {
        // The file is saved properly, then changed after the dialog and before the program reads
        // it.
        QFETCH(QString, what);
        const QString name = path(QStringLiteral("data.csv"));
        recorded(mcVK512, 4);
        saved(QStringLiteral("data.csv"));
        const QString title = m_w->windowTitle();
        // The hook runs after the dialog's choice and before the read. It removes the file, then
        // may put a folder in its place or a sparse file of qint64(2) << 30 = 2147483648 bytes.
        m_dialogAnswers = {{true, name, 1, [name, what] {
                                QFile::remove(name);
                                if (what == QLatin1String("folder"))
                                    QDir().mkpath(name);
                                if (what == QLatin1String("huge")) {
                                    QFile huge(name);
                                    if (huge.open(QIODevice::WriteOnly))
                                        huge.resize(qint64(2) << 30); // sparse
                                }
                            }}};
        trigger("mnuFileOpen");

        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].buttons, 16);
        QCOMPARE(m_messages[0].title, kTitle);
        QCOMPARE(m_w->grdFile.Rows(), 20); // discarded as agreed, never half loaded
        // A file too large takes the refusal path: the prompt starts with the plain one and says
        // it is too large, and file mode is kept.
        if (what == QLatin1String("huge")) {
            QVERIFY2(m_messages[0].prompt.startsWith(kUnknown) &&
                         m_messages[0].prompt.contains(QStringLiteral("too large")),
                     qPrintable(m_messages[0].prompt));
            QCOMPARE(m_w->mnMode, qint16(dmFileData));
            return;
        }
        // For a file that cannot be read, the prompt names the path, and mode, title, msFileName
        // and events are as before the open.
        QVERIFY2(m_messages[0].prompt.contains(name), qPrintable(m_messages[0].prompt));
        // Nothing was opened: the window still names what it held.
        QCOMPARE(m_w->mnMode, qint16(dmRealTime));
        QCOMPARE(m_w->windowTitle(), title);
        QCOMPARE(m_w->msFileName, QString());
        QVERIFY(m_events.isEmpty());
    }

    void openDecidesByTheLastThreeCharacters_data()
    {
        // rows is the store's row count after the open; refused tells whether a message comes
        // instead of FileDataArrive.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        // runCSV has no dot but ends in CSV, so it is read as comma text: 3 samples plus 20 rows
        // of header and titles.
        QTest::newRow("CSV without a dot") << "runCSV" << int(mcVK514) << 23 << false;
        // With a model known, the .dat file is accepted, and the store ends with 20 rows.
        QTest::newRow(".dat with a model known") << "run.dat" << int(mcVK514) << 20 << false;
        // With no model known, the same file is refused with a message.
        QTest::newRow(".dat with no model known") << "run.dat" << int(mcUnknown) << 20 << true;
    }
    void openDecidesByTheLastThreeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(int, model);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        recorded(mcVK514, 3);
        // The grid writes the file directly, not through Save, so the name stays exactly as given.
        QVERIFY(m_w->grdFile.SaveGrid(path(name), FlexGrid::flexFileCommaText));
        // One sample of the model under test makes 21 rows, so the count afterwards comes from the
        // open.
        fillStore(m_w->grdFile, qint16(model), dmRealTime, 1);
        m_w->mbChange = false;
        m_dialogAnswers = {{true, path(name)}};
        trigger("mnuFileOpen");
        QCOMPARE(m_messages.size(), refused ? 1 : 0);
        QCOMPARE(m_w->grdFile.Rows(), rows);
        QCOMPARE(m_events.contains(QStringLiteral("FileDataArrive 0")), !refused);
    }

    // ------------------------------------------------------------ unsaved data

    void confirmSave_data()
    {
        // changed and samples set the state, answer replies to the question, and saveChosen
        // replies in the save dialog. goOn is ConfirmSave's result, and prompts lists the messages
        // in order.
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("changedAfter");
        QTest::addColumn<QStringList>("prompts");
        const QStringList asked = {kQuestion};
        QTest::newRow("nothing unsaved")
            << false << 3 << 0 << false << true << false << QStringList();
        QTest::newRow("Yes, saved") << true << 3 << vbYes << true << true << false << asked;
        QTest::newRow("Yes, save cancelled")
            << true << 3 << vbYes << false << false << true << asked;
        // Yes with no samples: the refusal follows the question, no dialog comes, and ConfirmSave
        // returns false.
        QTest::newRow("Yes, no sample to save") << true << 0 << vbYes << true << false << true
                                                << (asked + QStringList{"There is no data."});
        // No discards the changes: mbChange turns false and nothing is saved.
        QTest::newRow("No") << true << 3 << vbNo << false << true << false << asked;
        QTest::newRow("Cancel") << true << 3 << vbCancel << false << false << true << asked;
    }
    void confirmSave()
    {
        QFETCH(bool, changed);
        QFETCH(int, samples);
        QFETCH(int, answer);
        QFETCH(bool, saveChosen);
        QFETCH(bool, goOn);
        QFETCH(bool, changedAfter);
        QFETCH(QStringList, prompts);
        recorded(mcVK512, samples);
        m_w->mbChange = changed;
        m_answers = {answer};
        m_dialogAnswers = {{saveChosen, path(QStringLiteral("kept.csv"))}};
        // ConfirmSave is called directly, outside any menu action.
        QCOMPARE(m_w->ConfirmSave(), goOn);
        QCOMPARE(m_w->mbChange, changedAfter);
        QStringList seen;
        for (const Message &m : m_messages)
            seen << m.prompt;
        QCOMPARE(seen, prompts);
        if (!prompts.isEmpty()) {
            QCOMPARE(m_messages[0].buttons, 35);
            QCOMPARE(m_messages[0].title, kTitle);
        }
        // A file appears only for Yes, a chosen name and at least one sample.
        QCOMPARE(QFile::exists(path(QStringLiteral("kept.csv"))),
                 answer == vbYes && saveChosen && samples > 0);
    }

    void openAfterTheSaveQuestion_data()
    {
        QTest::addColumn<int>("answer");
        // dialogs counts the file dialogs shown before the open gives up.
        QTest::addColumn<int>("dialogs"); // dialogs shown
        QTest::addColumn<bool>("changedAfter");
        // Yes, then Cancel in the save dialog: the open dialog never comes.
        QTest::newRow("Yes, save cancelled") << vbYes << 1 << true;
        // No, then Cancel in the open dialog: nothing was discarded after all.
        QTest::newRow("No, open cancelled") << vbNo << 1 << true;
        // Cancel on the question shows no dialog.
        QTest::newRow("Cancel") << vbCancel << 0 << true;
    }
    void openAfterTheSaveQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, dialogs);
        QFETCH(bool, changedAfter);
        // Seven unsaved samples, with no dialog answer queued.
        recorded(mcVK514, 7);
        const FlexGrid before = m_w->grdFile;
        const QString title = m_w->windowTitle();
        m_answers = {answer};
        trigger("mnuFileOpen"); // every dialog cancelled
        QCOMPARE(m_dialogs.size(), dialogs);
        QCOMPARE(m_w->mbChange, changedAfter);
        QCOMPARE(m_w->windowTitle(), title);
        QCOMPARE(m_w->mnMode, qint16(dmRealTime));
        // The store, title and mode are as before.
        for (int r = 0; r < before.Rows(); ++r)
            QCOMPARE(gridRow(m_w->grdFile, r), gridRow(before, r));
        // The data are still guarded: closing asks again.
        m_messages.clear();
        m_answers = {vbCancel};
        // close() returns false when the window refuses to close.
        QVERIFY(!m_w->close());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].prompt, kQuestion);
    }

    void closeRequest_data()
    {
        // running sets mbRun; closes is what close() returns, and asked is whether the question
        // came.
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("asked");
        // During a run the window refuses to close without asking, even with unsaved changes.
        QTest::newRow("during a run") << true << true << 0 << false << false << false;
        QTest::newRow("nothing unsaved") << false << false << 0 << false << true << false;
        QTest::newRow("unsaved, No") << false << true << vbNo << false << true << true;
        QTest::newRow("unsaved, Cancel") << false << true << vbCancel << false << false << true;
        QTest::newRow("unsaved, Yes, save cancelled")
            << false << true << vbYes << false << false << true;
        QTest::newRow("unsaved, Yes, saved") << false << true << vbYes << true << true << true;
    }
    void closeRequest()
    {
        QFETCH(bool, running);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, saveChosen);
        QFETCH(bool, closes);
        QFETCH(bool, asked);
        recorded(mcVK511, 12);
        const FlexGrid before = m_w->grdFile;
        m_w->mbRun = running;
        m_w->mbChange = changed;
        m_answers = {answer};
        m_dialogAnswers = {{saveChosen, path(QStringLiteral("closing.csv"))}};
        // close() sends the close request and returns whether the window accepted it.
        QCOMPARE(m_w->close(), closes);
        QCOMPARE(m_messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_messages[0].prompt, kQuestion);
            QCOMPARE(m_messages[0].buttons, 35);
            QCOMPARE(m_messages[0].title, kTitle);
        }
        // The file exists only when the save dialog chose it.
        QCOMPARE(QFile::exists(path(QStringLiteral("closing.csv"))), saveChosen);
        // commManager() is null exactly when the window closed.
        QCOMPARE(m_w->commManager() == nullptr, closes);
        // A refused close keeps the changes flag and every row.
        if (!closes) {
            QCOMPARE(m_w->mbChange, changed);
            for (int r = 0; r < before.Rows(); ++r)
                QCOMPARE(gridRow(m_w->grdFile, r), gridRow(before, r));
        }
        // The run flag set for the first row is cleared before cleanup unloads the window.
        m_w->mbRun = false;
    }

    // ------------------------------------------------------------ Save As

    void saveAs_data()
    {
        // commaFiles must hold the store as comma text and tabFiles as tab text; together they are
        // all the files in the folder. x.csv gives both x.csv and x.txt.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("commaFiles");
        QTest::addColumn<QStringList>("tabFiles");
        QTest::newRow("csv name") << "x.csv" << QStringList{"x.csv"} << QStringList{"x.txt"};
        // A tab copy would replace the comma file that Open reads under this name.
        QTest::newRow("CSV name in capitals") << "y.CSV" << QStringList{"y.CSV"} << QStringList();
        // Without an extension both copies take the name z, and the tab copy replaces the comma
        // one, leaving a single tab file.
        QTest::newRow("no extension: the tab copy replaces the first")
            << "z" << QStringList() << QStringList{"z"};
    }
    void saveAs()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, commaFiles);
        QFETCH(QStringList, tabFiles);
        recorded(mcVK514, 6);
        const FlexGrid before = m_w->grdFile;
        m_dialogAnswers = {{true, path(typed)}};
        trigger("mnuFileSaveAs");
        QCOMPARE(m_dialogs.size(), 1);
        // A dialog that offers only the CSV type.
        QCOMPARE(m_dialogs[0].flags, 4);
        QCOMPARE(m_dialogs[0].filter, QStringLiteral("CSV Files (*.csv)|*.csv"));
        QVERIFY(m_messages.isEmpty());
        // Neither the header nor the titles change.
        for (int r = 0; r < before.Rows(); ++r)
            QCOMPARE(gridRow(m_w->grdFile, r), gridRow(before, r));
        // The expected files, sorted by name as entryList lists them.
        QStringList all = commaFiles + tabFiles;
        all.sort();
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), all);
        for (const QString &name : commaFiles)
            QCOMPARE(fileBytes(path(name)), before.toText(u','));
        for (const QString &name : tabFiles)
            QCOMPARE(fileBytes(path(name)), before.toText(u'\t'));
        // Save As clears mbChange and puts the typed name in the title.
        QVERIFY(!m_w->mbChange);
        QCOMPARE(m_w->windowTitle(), caption(path(typed)));
    }

    // ------------------------------------------------------------ printing

    void printPrintsTheSheet()
    {
        // Three samples, printed through a dialog answered OK, to a PDF file.
        recorded(mcVK514, 3);
        const QString pdf = printToPdf();
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs[0].kind, CommonDialog::dlgPrinter);
        QCOMPARE(m_dialogs[0].flags, 1310728);
        // The PDF is turned into text, layout kept, by the external pdftotext program, and read
        // from its standard output.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // Sample 3 is i = 2 in fillStore: 03:00:02, set value 20.2, T1 23.5 and T2 -OFL, all on
        // one line of the printed table.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("\\b3\\s+2026/01/02\\s+03:00:02\\s+20.2\\s+23.5\\s+-OFL"))
                     .match(printed)
                     .hasMatch(),
                 qPrintable(printed));
        // The page also carries the text Sample Points.
        QVERIFY(printed.contains(QStringLiteral("Sample Points")));
        QVERIFY(m_messages.isEmpty());
    }

    void printCancelledPrintsNothing()
    {
        recorded(mcVK514, 3);
        const QString pdf = path(QStringLiteral("never.pdf"));
        // The shared printer is set to PDF output first, so a print that went ahead would create
        // this file.
        QPrinter &printer = CommonDialog::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        trigger("mnuFilePrint"); // Cancel
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(!QFile::exists(pdf));
        // Printer Setup is cancelled too, since no answer is queued, and must not print either.
        trigger("mnuFilePrinterSetup");
        QCOMPARE(m_dialogs.size(), 2);
        QCOMPARE(m_dialogs[1].kind, CommonDialog::dlgPrinter);
        QCOMPARE(m_dialogs[1].flags, 64);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(m_messages.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // Set before any QApplication exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Child mode needs exactly the switch and a path. The child builds its own application and
    // returns saveUntilKilled's code without running any test.
    if (argc == 3 && qstrcmp(argv[1], kKilledSaveSwitch) == 0) {
        QApplication app(argc, argv);
        return saveUntilKilled(QString::fromLocal8Bit(argv[2]));
    }
    // Otherwise the test object runs under QTest with the command-line arguments.
    QApplication app(argc, argv);
    TestFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
