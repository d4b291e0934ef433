// One session of the whole program as a user has it: the main window started as at
// start-up against the meter simulator over a real pseudo-terminal, driven through its menu
// items, toolbar buttons and shortcuts, with the file and printer dialogs answered as a user
// would. Each step builds on the one before: record, look at the data in every view, save in
// both formats, download the meter's log, open each saved file again, print, press a key of
// the virtual meter, and leave.

#include "link/clsComm.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/GridText.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/SimulatorLog.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"
#include "vmeter/VmActiveFlag.h"
#include "vmeter/frmQ520Set.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

namespace
{

constexpr int kPort = 6;
constexpr int kLinkMs = 10000;
constexpr int kSamples = 4;
constexpr int kLogRecords = 20;
const QString kCaption = QStringLiteral("VK510 Logging Software for USB");
const QString kDegF = QStringLiteral("\u02DAF");
const QString kSaveQuestion = QStringLiteral("Do you want to save changes?");
// What the simulator reads on its inputs (tenths of a degree F); T1 climbs while recording.
constexpr int kT1 = 720, kT2 = 730, kT3 = 740, kT4 = 750, kRoom = 700, kT1Step = 25;

using Cells = QList<QStringList>;

/// Every cell of a grid, row 0 and column 0 included.
Cells AllCells(const FlexGrid &grid)
{
    Cells cells;
    for (int r = 0; r < grid.Rows(); ++r)
        cells << gridRow(grid, r);
    return cells;
}

QString Tenths(int raw)
{
    return QString::number(raw / 10.0, 'f', 1);
}

/// Columns No to Unit of a sample row of the store.
QStringList SampleRow(const FlexGrid &store, int sample)
{
    QStringList cells;
    for (int c = SheetNoCol; c < store.Cols(); ++c)
        cells << store.TextMatrix(SheetFirstDataRow + sample, c);
    return cells;
}

int StoreColumn(const FlexGrid &store, const QString &title)
{
    for (int c = SheetFirstChannelCol; c < store.Cols(); ++c) {
        if (store.TextMatrix(SheetTitlesRow, c) == title)
            return c;
    }
    return -1;
}

/// The text a table window shows for a sample, "No|Date|Time|Set|value|Unit".
QString ShownRow(const frmTableData &table, int sample)
{
    const QAbstractItemModel *model = table.Table()->model();
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->index(3 + sample, c).data().toString();
    return cells.join(QLatin1Char('|'));
}

/// What a table window should show for a sample of the store.
QString StoreRowFor(const FlexGrid &store, const QString &channel, int sample)
{
    const int row = SheetFirstDataRow + sample;
    return QStringList{QString::number(sample + 1), store.TextMatrix(row, SheetDateCol),
                       store.TextMatrix(row, SheetTimeCol), store.TextMatrix(row, SheetSetCol),
                       store.TextMatrix(row, StoreColumn(store, channel)),
                       store.TextMatrix(row, store.Cols() - 1)}
        .join(QLatin1Char('|'));
}

/// Presses a toolbar button with the mouse.
bool ClickButton(QToolBar *bar, QAction *button)
{
    auto *widget = bar ? qobject_cast<QToolButton *>(bar->widgetForAction(button)) : nullptr;
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton);
    return true;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<MeterSimulator> m_sim;
    std::unique_ptr<MainWindowRig> m_rig;
    QTemporaryDir m_files;
    QStringList m_messages;
    QList<int> m_answers;
    // How the next file dialog is answered: the path typed and the type chosen.
    QString m_fileName;
    int m_filterIndex = 1;
    QStringList m_dialogs;
    Cells m_savedCsv, m_savedTxt;

    frmMdiMain &w() { return m_rig->window(); }
    QToolBar *bar(const char *name) { return w().findChild<QToolBar *>(QLatin1String(name)); }
    QAction *item(const char *name) { return w().findChild<QAction *>(QLatin1String(name)); }
    bool choose(const char *name)
    {
        QAction *action = item(name);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    QAction *menuButton(const QString &key)
    {
        for (int i = 1; i <= frmMdiMain::tlbMenuButtons; ++i) {
            if (w().tlbMenuButton(i)->data().toString() == key)
                return w().tlbMenuButton(i);
        }
        return nullptr;
    }
    bool press(const QKeySequence &keys)
    {
        w().activateWindow();
        if (!QTest::qWaitForWindowActive(&w()))
            return false;
        QTest::keySequence(&w(), keys);
        return true;
    }

    frmTableData *table(const QString &channel)
    {
        for (QMdiSubWindow *sub : w().mdiArea()->subWindowList()) {
            auto *t = qobject_cast<frmTableData *>(sub->widget());
            if (t && !sub->isHidden() && t->windowTitle() == channel)
                return t;
        }
        return nullptr;
    }
    FastLineSeries *series(const QString &title)
    {
        const frmGraphData *graph = frmGraphData::loaded();
        const auto *chart = graph ? graph->findChild<GraphChart *>(QStringLiteral("grpData"))
                                  : nullptr;
        for (int i = 0; chart && i < chart->graphCount(); ++i) {
            if (chart->graph(i)->name() == title)
                return chart->Series(i);
        }
        return nullptr;
    }

    /// Every view shows every sample of the store: the open table windows their channel's
    /// rows, the graph window one point per sample on each channel's line.
    void viewsShowTheStore(const QStringList &tables)
    {
        const FlexGrid &store = w().grdFile;
        const int samples = store.Rows() - SheetFirstDataRow;
        for (const QString &channel : tables) {
            const frmTableData *t = table(channel);
            QVERIFY2(t, qPrintable(channel));
            QCOMPARE(t->Table()->model()->rowCount(), 3 + samples);
            for (int k = 0; k < samples; ++k)
                QCOMPARE(ShownRow(*t, k), StoreRowFor(store, channel, k));
        }
        QVERIFY(frmGraphData::loaded());
        for (const QString &title : SheetChannelNames(mcVK514)) {
            const FastLineSeries *line = series(title);
            QVERIFY2(line, qPrintable(title));
            QCOMPARE(line->Count(), samples);
            const int col = StoreColumn(store, title);
            for (int k = 0; k < samples; ++k) {
                const int row = SheetFirstDataRow + k;
                const QString point = QStringLiteral("%1 %2 %3").arg(line->XValue(k)).arg(
                    line->YValue(k), 0, 'f', 1).arg(line->Label(k));
                const QString expected =
                    QStringLiteral("%1 %2 %3\r\n%4")
                        .arg(k + 1)
                        .arg(store.TextMatrix(row, col), store.TextMatrix(row, SheetDateCol),
                             store.TextMatrix(row, SheetTimeCol));
                QCOMPARE(point, expected);
            }
        }
    }

    /// Opens a file through File > Open, answering its dialog with the file.
    void open(const QString &file, bool byButton)
    {
        m_fileName = m_files.filePath(file);
        if (byButton)
            QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("Open"))));
        else
            QVERIFY(press(QKeySequence(QStringLiteral("Ctrl+O"))));
        QCOMPARE(m_dialogs.takeLast(), QStringLiteral("open"));
        QCOMPARE(w().mnMode, qint16(dmFileData));
        QCOMPARE(w().windowTitle(), kCaption + QStringLiteral(" [") + m_fileName + "]");
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        qunsetenv("VK510_PORTS");
        m_sim = std::make_unique<MeterSimulator>(QStringList{
            "--model", "3", "--t1", QString::number(kT1), "--t2", QString::number(kT2), "--t3",
            QString::number(kT3), "--t4", QString::number(kT4), "--room", QString::number(kRoom),
            "--log-count", QString::number(kLogRecords)});
        QVERIFY(m_sim->start(kPort));
        m_rig = std::make_unique<MainWindowRig>(kPort);
        // The virtual meter's keys come from the picture-button library, registered in the
        // same registry file as the meter's device.
        QLibrary library(QStringLiteral(VK510_SKINKEY_LIBRARY));
        const auto registerServer =
            reinterpret_cast<SkinKeyDllRegisterServer>(library.resolve("DllRegisterServer"));
        QVERIFY(registerServer && registerServer() == S_OK);

        SetMsgHandler([this](const QString &prompt, int, const QString &) {
            m_messages << prompt;
            return m_answers.isEmpty() ? vbOK : m_answers.takeFirst();
        });
        CommonDialog::SetHandler([this](CommonDialog::Kind kind, CommonDialog &dlg) {
            const char *const names[] = {"open", "save", "printer"};
            m_dialogs << QLatin1String(names[kind]);
            if (kind == CommonDialog::dlgPrinter) {
                QPrinter &printer = CommonDialog::Printer();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(m_files.filePath(QStringLiteral("store.pdf")));
                return true;
            }
            dlg.FileName = m_fileName;
            dlg.FilterIndex = m_filterIndex;
            return true;
        });

        QVERIFY(m_rig->load());
        w().resize(1100, 800);
        w().show();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        QTRY_COMPARE_WITH_TIMEOUT(w().Model(), qint16(mcVK514), kLinkMs);
        QTRY_COMPARE_WITH_TIMEOUT(w().StatusText(1), QStringLiteral("USB Cable connected."),
                                  kLinkMs);
    }
    void cleanupTestCase()
    {
        CommonDialog::SetHandler({});
        frmGraphData::unload();
        m_rig.reset();
        m_sim.reset();
        SetMsgHandler({});
    }

    // A recording at one second: a table window open from the start follows it live, one
    // opened afterwards and the graph window show the same rows.
    void record()
    {
        QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("T1"))));
        QVERIFY(table(QStringLiteral("T1")));
        // The meter's T1 climbs after every sample.
        QSignalSpy samples(&w(), &frmMdiMain::DataArrive);
        const QMetaObject::Connection climb =
            connect(&w(), &frmMdiMain::DataArrive, this, [this](qint32 n) {
                QVERIFY(m_sim->command(QStringLiteral("set t1 %1").arg(kT1 + kT1Step * n)));
            });
        QVERIFY(ClickButton(bar("tlbRun"), w().tlbRunButton(1)));
        QCOMPARE(w().windowTitle(), kCaption + QStringLiteral(" - Start..."));
        QTRY_COMPARE_WITH_TIMEOUT(samples.count(), kSamples, kLinkMs);
        QVERIFY(press(QKeySequence(Qt::Key_F9)));
        disconnect(climb);
        QCOMPARE(w().windowTitle(), kCaption + QStringLiteral(" - Stop"));
        QVERIFY(!w().mbRun);
        QVERIFY(w().mbChange);

        // The rows hold what the meter read, in ˚F; T1 never goes back and has climbed. (A
        // busy machine may let one more sample in before the stop.)
        const FlexGrid &store = w().grdFile;
        const int rows = store.Rows() - SheetFirstDataRow;
        QVERIFY2(rows == samples.count() && rows >= kSamples && rows <= kSamples + 1,
                 qPrintable(QString::number(rows)));
        QCOMPARE(store.TextMatrix(SheetModelRow, SheetDateCol), QStringLiteral("VK514"));
        double previous = 0;
        for (int k = 0; k < rows; ++k) {
            const QStringList row = SampleRow(store, k);
            QCOMPARE(row[0], QString::number(k + 1));
            const double t1 = row[4].toDouble();
            const double steps = (t1 * 10 - kT1) / kT1Step;
            QVERIFY2(steps >= 0 && steps < rows && std::abs(steps - std::round(steps)) < 1e-6,
                     qPrintable(row.join(',')));
            QVERIFY2(t1 >= previous, qPrintable(row.join(',')));
            previous = t1;
            QCOMPARE(row.mid(3, 1), QStringList{Tenths(kRoom)});
            QCOMPARE(row.mid(5),
                     (QStringList{Tenths(kT2), Tenths(kT3), Tenths(kT4),
                                  QString::number(t1 - kT2 / 10.0, 'f', 1), QStringLiteral("-1.0"),
                                  kDegF}));
        }
        QCOMPARE(SampleRow(store, 0)[4], Tenths(kT1));
        QVERIFY2(previous > kT1 / 10.0, "the last sample has the meter's new reading");

        QVERIFY(choose("mnuViewT2"));
        QVERIFY(press(QKeySequence(QStringLiteral("Ctrl+G"))));
        QVERIFY(frmGraphData::loaded() && frmGraphData::loaded()->isVisible());
        viewsShowTheStore({QStringLiteral("T1"), QStringLiteral("T2")});
    }

    // The statistics window shows the store's count and, per channel, the highest and lowest
    // sample (the first of equals) and the average of the rows.
    void statistics()
    {
        const FlexGrid &store = w().grdFile;
        const int samples = store.Rows() - SheetFirstDataRow;
        QStringList shown, expected;
        ModalDialog dialog([&](QDialog &info) {
            const auto text = [&](const QString &name) {
                const auto *label = info.findChild<QLabel *>(name);
                return label ? label->text() : QStringLiteral("(no %1)").arg(name);
            };
            shown << text(QStringLiteral("lblRecord")) << text(QStringLiteral("lblUnit"));
            for (int i = 0; i < 6; ++i) {
                const QString n = QString::number(i);
                shown << QStringList{text("lblMaxH_" + n), text("lblMaxNo_" + n),
                                     text("lblMax_" + n),  text("lblMinNo_" + n),
                                     text("lblMin_" + n),  text("lblCnt_" + n)}
                             .join('|');
                shown << text("lblAvg_" + n);
            }
            QTest::mouseClick(info.findChild<QPushButton *>(QStringLiteral("cmdClose")),
                              Qt::LeftButton);
        });
        QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("DataInfo"))));
        QCOMPARE(dialog.className(), QStringLiteral("frmDataInfo"));

        expected << QString::number(samples) << kDegF;
        QList<double> averages;
        for (const QString &title : SheetChannelNames(mcVK514)) {
            const int col = StoreColumn(store, title);
            int maxAt = 0, minAt = 0;
            double sum = 0;
            for (int k = 0; k < samples; ++k) {
                const double v = store.TextMatrix(SheetFirstDataRow + k, col).toDouble();
                sum += v;
                if (v > store.TextMatrix(SheetFirstDataRow + maxAt, col).toDouble())
                    maxAt = k;
                if (v < store.TextMatrix(SheetFirstDataRow + minAt, col).toDouble())
                    minAt = k;
            }
            expected << QStringList{title,
                                    QString::number(maxAt + 1),
                                    store.TextMatrix(SheetFirstDataRow + maxAt, col),
                                    QString::number(minAt + 1),
                                    store.TextMatrix(SheetFirstDataRow + minAt, col),
                                    QString::number(samples)}
                            .join('|');
            expected << QString();
            averages << sum / samples;
        }
        QCOMPARE(shown.size(), expected.size());
        for (int i = 0; i < shown.size(); ++i) {
            if (i >= 2 && i % 2 == 1) {
                // The average is kept to one decimal from sample to sample.
                const double mean = averages[(i - 3) / 2];
                QVERIFY2(std::abs(shown[i].toDouble() - mean) <= 0.1 + 1e-9,
                         qPrintable(shown[i] + " for a mean of " + QString::number(mean)));
            } else {
                QCOMPARE(shown[i], expected[i]);
            }
        }
    }

    // Saved as comma-separated and as tab-separated text; each file holds the store.
    void save()
    {
        m_fileName = m_files.filePath(QStringLiteral("recording.csv"));
        m_filterIndex = 1;
        QVERIFY(choose("mnuFileSave"));
        QCOMPARE(m_dialogs.takeLast(), QStringLiteral("save"));
        m_savedCsv = AllCells(w().grdFile);
        QVERIFY(!w().mbChange);
        QCOMPARE(w().windowTitle(), kCaption + QStringLiteral(" [") + m_fileName + "]");

        // Typed without an ending, the type chosen in the dialog decides.
        m_fileName = m_files.filePath(QStringLiteral("recording"));
        m_filterIndex = 2;
        QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("Save"))));
        QCOMPARE(m_dialogs.takeLast(), QStringLiteral("save"));
        m_savedTxt = AllCells(w().grdFile);
        m_filterIndex = 1;

        QFile csv(m_files.filePath(QStringLiteral("recording.csv")));
        QFile txt(m_files.filePath(QStringLiteral("recording.txt")));
        QVERIFY(csv.open(QIODevice::ReadOnly) && txt.open(QIODevice::ReadOnly));
        const QList<QByteArray> csvLines = csv.readAll().split('\n');
        const QList<QByteArray> txtLines = txt.readAll().split('\n');
        QVERIFY(csvLines.at(SheetTitlesRow).startsWith(",No,Date,Time,Set,T1,T2,T3,T4,"));
        QVERIFY(txtLines.at(SheetTitlesRow)
                    .startsWith("\tNo\t\"Date    \"\t\"Time    \"\tSet\tT1\tT2\tT3\tT4\t"));
        QCOMPARE(m_messages, QStringList());
    }

    // The meter's stored log comes in record by record; every view shows the records.
    void download()
    {
        const int requestsBefore = int(m_sim->receivedFrames().size());
        QVERIFY(press(QKeySequence(Qt::CTRL | Qt::Key_F8)));
        QCOMPARE(w().windowTitle(), kCaption + QStringLiteral(" - Log Data"));
        QTRY_VERIFY_WITH_TIMEOUT(!w().mbRun, 20000);
        const FlexGrid &store = w().grdFile;
        QCOMPARE(store.TextMatrix(SheetTitleRow, SheetDateCol), QStringLiteral("Logged Data"));
        QCOMPARE(store.Rows() - SheetFirstDataRow, kLogRecords);
        for (int i = 0; i < kLogRecords; ++i)
            QCOMPARE(SampleRow(store, i), SimulatorLog::recordRow(i));
        int recordRequests = 0;
        for (const QString &frame : m_sim->receivedFrames().mid(requestsBefore))
            recordRequests += frame.startsWith(QLatin1String("EC D7")) ? 1 : 0;
        QCOMPARE(recordRequests, kLogRecords);
        viewsShowTheStore({QStringLiteral("T1"), QStringLiteral("T2")});
        QVERIFY(w().mbChange);
        QCOMPARE(m_messages, QStringList());
    }

    // Each file opened again gives the store exactly as it was saved, and the views show it
    // in place of the downloaded log, which the user was offered to save first.
    void openBoth()
    {
        m_answers << vbNo;
        open(QStringLiteral("recording.csv"), true);
        QCOMPARE(m_messages, QStringList{kSaveQuestion});
        m_messages.clear();
        QCOMPARE(AllCells(w().grdFile), m_savedCsv);
        viewsShowTheStore({QStringLiteral("T1"), QStringLiteral("T2")});

        open(QStringLiteral("recording.txt"), false);
        QCOMPARE(AllCells(w().grdFile), m_savedTxt);
        viewsShowTheStore({QStringLiteral("T1"), QStringLiteral("T2")});
        QCOMPARE(m_messages, QStringList());
    }

    // File > Print puts every sample of the store on paper.
    void print()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is needed");
        QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("Print"))));
        QCOMPARE(m_dialogs.takeLast(), QStringLiteral("printer"));
        QProcess text;
        text.start(pdftotext, {QStringLiteral("-layout"),
                               m_files.filePath(QStringLiteral("store.pdf")), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        const FlexGrid &store = w().grdFile;
        for (int k = 0; k < store.Rows() - SheetFirstDataRow; ++k) {
            const QString line = SampleRow(store, k).join(QStringLiteral("\\s+"));
            QVERIFY2(QRegularExpression(line).match(printed).hasMatch(),
                     qPrintable(line + "\n" + printed));
        }
    }

    // A key pressed on the virtual meter reaches the meter.
    void virtualMeterKey()
    {
        bool ran = false;
        int mark = 0;
        // View > Virtual Meter waits until its window stops: the key is pressed meanwhile.
        QTimer running;
        connect(&running, &QTimer::timeout, this, [&] {
            frmQ520Set *form = frmQ520Set::loadedInstance();
            if (!form || !form->isVisible() || !bVmActive)
                return;
            running.stop();
            ran = true;
            QVERIFY2(form->KeyError().isEmpty(), qPrintable(form->KeyError()));
            mark = int(m_sim->receivedFrames().size());
            auto *hold = form->findChild<QWidget *>(QStringLiteral("btnHold"));
            QVERIFY(hold);
            QTest::mouseClick(hold, Qt::LeftButton, {}, hold->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(
                m_sim->receivedFrames().mid(mark).contains(QStringLiteral("EC AB F3")), 5000);
            form->close();
        });
        running.start(20);
        QVERIFY(ClickButton(bar("tlbMenu"), menuButton(QStringLiteral("Set"))));
        QVERIFY2(ran, "View > Virtual Meter returned before its run began");
        QVERIFY(!bVmActive);
        const QStringList frames = m_sim->receivedFrames().mid(mark);
        QCOMPARE(frames.count(QStringLiteral("EC AB F3")), 1);
        // The display was asked for while the window ran.
        QVERIFY(frames.contains(QStringLiteral("EC 86 F3")));
        QCOMPARE(m_messages, QStringList());
    }

    // File > Exit with nothing unsaved closes the program without a question.
    void exitClosesTheProgram()
    {
        QVERIFY(!w().mbChange);
        QVERIFY(choose("mnuFileExit"));
        QCOMPARE(m_messages, QStringList());
        QVERIFY(!w().isVisible());
        QVERIFY(!w().commManager());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
