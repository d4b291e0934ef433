// Table windows: rows, summary rows, chart points and axes, buttons and printing, driven
// through the main window's events as a recording, a download or an opened file raise them.
#include "link/RunningMean.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/TimePicker.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "tests/support/ShownNumber.h"
#include "views/TableChart.h"
#include "views/TableDataModel.h"
#include "views/TableGridView.h"
#include "views/rules/TableRows.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>
#include <qcustomplot.h>

namespace
{

/// One sample of the meter: T1 to T4 and the set value, texts in the display unit.
struct Sample {
    QString t1, t2, t3, t4, set;
};

QString Stamp(int i)
{
    return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).addSecs(i).toString("yyyy/MM/dd hh:mm:ss");
}

/// The store row and ConvData of sample i, as a recording tick builds them.
void StoreSample(frmMdiMain &w, const Sample &s, int i)
{
    // ConvData is global state that AddDataRow reads, so every one of its fields is assigned
    // before the call; a field left out would carry the previous sample's text into the new store
    // row.
    ConvData.DateTime = Stamp(i);
    ConvData.T1 = s.t1;
    ConvData.T2 = s.t2;
    ConvData.T3 = s.t3;
    ConvData.T4 = s.t4;
    ConvData.SetTemp = s.set;
    AddDataRow(w.grdFile);
}

// Only the first text varies; the others stay at 20.0 and the set value at 21.0, which is why
// expected rows built from these samples show 21.0 in the set column.
Sample T1Sample(const QString &t1)
{
    return {t1, "20.0", "20.0", "20.0", "21.0"};
}

/// Row r of a table as "col1|col2|...|col5" (column 0 left out unless asked).
QString RowText(const frmTableData &t, int row, int firstCol = 1)
{
    // Reads from firstCol up to the last column TableRows declares, so by default the
    // sample-number column is left out and a sample row reads as date|time|set|value|unit.
    QStringList cells;
    for (int c = firstCol; c < TableRows::Cols; ++c)
        cells << t.Rows().TextMatrix(row, c);
    return cells.join('|');
}

QVector<QPointF> Points(const frmTableData &t)
{
    // Walks graph 0's data container, which QCustomPlot keeps sorted by key, so points come out by
    // ascending x whatever order they were added in; a chart with nothing plotted gives an empty
    // list.
    QVector<QPointF> points;
    const auto *plot = t.Chart().widget();
    for (auto it = plot->graph(0)->data()->constBegin(); it != plot->graph(0)->data()->constEnd();
         ++it)
        points.append(QPointF(it->key, it->value));
    return points;
}

QString PointsText(const frmTableData &t)
{
    QStringList out;
    for (const QPointF &p : Points(t))
        out << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
    return out.join(' ');
}

QString ButtonState(const frmTableData &t)
{
    // Yields three words in a fixed order, Start button, Stop button, interval entry, e.g. "off on
    // off" for a window that is appending.
    const auto on = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    return QStringLiteral("%1 %2 %3")
        .arg(on(t.tlbMenuButton(1)->isEnabled()), on(t.tlbMenuButton(2)->isEnabled()),
             on(t.IntervalEntry()->Enabled()));
}

/// The table rules read plainly, cell by cell on texts: the rows that a table window must
/// show for a run of samples, whatever it keeps inside.
class PlainTable
{
  public:
    // Restates the table rules on its own: it keeps four heading and summary rows plus one array
    // of six texts per sample, and asks TableRows only for the range test and the stamp split. The
    // rows it builds therefore come from the rules written here, not from the window's own row
    // code.
    PlainTable(const QString &channel, const QString &unit) : m_unit(unit)
    {
        // InitGrid is called once msInput is set, since the range test depends on the channel
        // (ownRangeTest shows differences are never flagged while single inputs are).
        m_rules.msInput = channel;
        m_rules.InitGrid();
    }
    // Order matters. The average row first takes the value mean, while the empty set text leaves
    // its set cell alone. The extremes are then decided against the shown maximum, the set mean
    // goes into the average row, and only after that is the sample row appended. Example: 20.0
    // then 25.0 leave the average at 22.5, stamped with the later sample.
    void Add(const QString &dateTime, const QString &value, const QString &setValue)
    {
        // The average row shows the mean of every number taken in, the texts as they came.
        m_valueMean.Add(value);
        m_setMean.Add(setValue);
        Set(1, dateTime, m_valueMean.Text(), QString());
        // The shown maximum is read back as a plain number text, so a cell such as "1,300.0"
        // compares as 1300.0, while an empty cell or a mark counts as no number.
        const QString max = Plain(2, 4);
        // While the maximum holds no number, whether empty at the start or a mark, any sample
        // takes both extremes, marks included: OPEN then OFL leaves OFL in both rows, and a later
        // 5.0 replaces it in both.
        if (!IsNumericText(max)) {
            Set(2, dateTime, value, setValue);
            Set(3, dateTime, value, setValue);
        } else if (IsNumericText(value)) {
            if (IsMaxValue(max, value))
                Set(2, dateTime, value, setValue);
            else if (IsMinValue(Plain(3, 4), value))
                Set(3, dateTime, value, setValue);
        }
        // The empty date and value leave the average row's date, time and value as the first write
        // set them; only its set cell and unit are written here.
        Set(1, QString(), QString(), m_setMean.Text());
        m_rows.append(Row());
        // The new row's index is the row count minus one: 4 for the first sample, matching
        // TextMatrix(4, ...) in the tests.
        Set(int(m_rows.size()) - 1, dateTime, value, setValue);
    }
    QString Text(int row, int col) const { return m_rows[row][col]; }
    int Rows() const { return int(m_rows.size()); }

  private:
    using Row = std::array<QString, 6>;
    // Running means fed with the raw texts; the expected summary rows show a mark adding nothing
    // to them and no numbers giving 0.0.
    RunningMean m_valueMean;
    RunningMean m_setMean;
    // Goes through plainShownNumber so the max and min comparisons work on a number text rather
    // than on the display form, as the "thousands read back" rows expect.
    QString Plain(int row, int col) const { return plainShownNumber(m_rows[row][col]); }
    QString Cell(const QString &v) const
    {
        // Values inside the range get the window's display form (thousands separators, one
        // decimal). Out-of-range ones become a mark chosen by comparing the number with the low
        // limit read from sRangeLow, both narrowed to float: at or below the limit gives
        // MarkNegOfl, anything else MarkOfl. With the type K limits, -200.0 shows the under-range
        // mark and 1370.0 the upper one; a text that ReadNumber rejects keeps number at 0 and
        // takes MarkOfl.
        if (!m_rules.IsOverRange(v))
            return TableCells::DisplayText(v);
        double number = 0;
        double low = 0;
        ReadNumber(v, &number);
        return ReadNumber(sRangeLow, &low) && float(number) <= float(low) ? MarkNegOfl : MarkOfl;
    }
    // An empty argument means "leave this cell as it is", which lets Add update the average row in
    // two calls; a non-empty unit is written on every call.
    void Set(int row, const QString &dateTime, const QString &value, const QString &setValue)
    {
        if (!dateTime.isEmpty()) {
            QString date;
            QString time;
            // A stamp that splits fills the date and time columns; one that does not, such as "not
            // a date", goes whole into the date column and the time column is cleared.
            const bool stamp = TableRows::SplitStamp(dateTime, date, time);
            m_rows[row][1] = stamp ? date : dateTime;
            m_rows[row][2] = stamp ? time : QString();
        }
        if (!setValue.isEmpty())
            m_rows[row][3] = Cell(setValue);
        if (!value.isEmpty())
            m_rows[row][4] = Cell(value);
        if (!m_unit.isEmpty())
            m_rows[row][5] = m_unit;
    }

    TableRows m_rules;
    QString m_unit;
    // Four rows before any sample: row 0 is never compared, and rows 1 to 3 stand for the average,
    // maximum and minimum rows whose labels summaryRows checks.
    QList<Row> m_rows = QList<Row>(4);
};

/// The pixels of a widget as they stand in its window's backing store or on screen, stale
/// ones included: what the user sees, not what the widget would paint now.
QImage ShownImage(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint at = w->mapTo(top, QPoint());
    // A widget whose window has no native handle yet, or no screen, gives a null image, which
    // PictureDifference then reports as a size mismatch.
    QScreen *screen = top->windowHandle() ? top->windowHandle()->screen() : nullptr;
    if (!screen)
        return QImage();
    // The grab is taken through the top-level window's id at the widget's offset, so it reads
    // pixels already on screen rather than calling the widget's paint code; converting to RGB32
    // gives both grabs the same 32-bit layout that the QRgb scanline comparison needs.
    return screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

/// Where two pictures of the same widget differ, as "n pixels from row y" or empty.
QString PictureDifference(const QImage &shown, const QImage &repainted)
{
    // A null or differently sized picture cannot be compared pixel by pixel, so the sizes
    // themselves become the difference text, e.g. "sizes 0x0 and 300x200".
    if (shown.isNull() || shown.size() != repainted.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(repainted.width())
            .arg(repainted.height());
    // Counts every differing pixel and keeps the first scanline holding one, so a stale stripe
    // reads as e.g. "300 pixels differ from pixel row 40"; equal pictures give an empty string.
    int count = 0;
    int first = -1;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(repainted.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] != b[x]) {
                ++count;
                if (first < 0)
                    first = y;
            }
        }
    }
    return count ? QStringLiteral("%1 pixels differ from pixel row %2").arg(count).arg(first)
                 : QString();
}

/// How the pixels shown of a widget differ from a repaint of all of it; empty when they
/// do not. The repaints already asked for run first. The two pictures of a difference are
/// left in the temporary folder.
QString StalePixels(QWidget *w)
{
    // Processing events and then sending the pending UpdateRequest events flushes the repaints the
    // widget had already scheduled, so the first grab shows what the user sees once Qt has caught
    // up, not a frame still waiting for its update.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const QImage shown = ShownImage(w);
    // repaint() paints the whole widget at once, so the second grab is what a full repaint gives;
    // any difference from the first means partial updates left stale pixels on screen.
    w->repaint();
    const QImage repainted = ShownImage(w);
    const QString difference = PictureDifference(shown, repainted);
    if (!difference.isEmpty()) {
        // Both pictures are saved under fixed names, each failure overwriting the files of the one
        // before, so only the latest difference can be looked at afterwards.
        shown.save(QDir::temp().filePath(QStringLiteral("stale-shown.png")));
        repainted.save(QDir::temp().filePath(QStringLiteral("stale-repainted.png")));
    }
    return difference;
}

/// The regions a widget paints, while it is watched.
class PaintWatch : public QObject
{
  public:
    // The filter goes on the widget passed in; the tests pass a table view's viewport, where the
    // cells are painted.
    explicit PaintWatch(QWidget *w) { w->installEventFilter(this); }
    QRegion painted;

  protected:
    // Each paint event's region is added to painted, and returning false lets the widget still
    // paint as usual, so the union tells which parts were repainted since the watch began.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
} // namespace

// Registers Sample with the meta-type system so QTest can keep a QList<Sample> in a data column.
Q_DECLARE_METATYPE(Sample)

class TestTables : public QObject
{
    Q_OBJECT

  private:
    // Recreated in init and destroyed in cleanup, so every test function starts with a fresh main
    // window and an empty grid.
    std::unique_ptr<frmMdiMain> m_main;

    // msInput is set before Show because a window shown while the store holds data rebuilds at
    // once: rebuildReportsProgressUnderTheCaption sees six rows right after opening. The window is
    // created without a parent, and later tests find it inside a QMdiSubWindow of the main window.
    // A window with no channel keeps its default title.
    frmTableData *OpenTable(const QString &channel)
    {
        auto *t = new frmTableData;
        t->msInput = channel;
        t->Show();
        if (!channel.isEmpty())
            t->setWindowTitle(channel);
        return t;
    }
    /// A fresh store for a model, of a kind of data, holding the given samples.
    void FillStore(qint16 model, qint16 mode, const QList<Sample> &samples)
    {
        // Model and mode are set before the grid is made anew and filled, and the samples are
        // stored with indices 0, 1, ..., so their stamps are one second apart. No arrival signal
        // is sent here: each caller emits the one its case needs.
        RawData.Model = model;
        m_main->mnMode = mode;
        InitDataGrid(m_main->grdFile, mode, QDateTime::currentDateTime());
        for (int i = 0; i < samples.size(); ++i)
            StoreSample(*m_main, samples[i], i);
    }
    /// A recording's sample: stored, then announced.
    void Record(const Sample &s, int i)
    {
        StoreSample(*m_main, s, i);
        // The signal carries the number of data rows now in the store, the row count less the
        // first data row, e.g. 1 after the first sample of a fresh grid.
        Q_EMIT m_main->DataArrive(m_main->grdFile.Rows() - SheetFirstDataRow);
    }
    // Buttons are addressed by toolbar index: 1 Start, 2 Stop, 3 a separator, 4 Graph, 5 copy, 6
    // Print, as graphButtonSwapsTableAndChart checks; trigger() runs the action as a click would.
    void Click(frmTableData &t, int button) { t.tlbMenuButton(button)->trigger(); }
    /// The "T1" window in chart view, appending a recording of these T1 values.
    frmTableData *ChartOfRecording(const QStringList &values)
    {
        // The main window is shown and Graph is clicked before any sample arrives, so every point
        // is added while the chart is the visible view; samples are recorded with indices from 0.
        m_main->show();
        m_main->mnMode = dmRealTime;
        frmTableData *t = OpenTable("T1");
        Q_EMIT m_main->TestStart();
        Click(*t, 4);
        for (int i = 0; i < values.size(); ++i)
            Record(T1Sample(values[i]), i);
        return t;
    }
    void RunSteps(frmTableData *&t, const QStringList &steps);

  private slots:
    void init();
    void cleanup();

    void liveRows_data();
    void liveRows();
    void summaryRows_data();
    void summaryRows();
    void rebuildFromStore_data();
    void rebuildFromStore();
    void rebuildReportsProgressUnderTheCaption();
    void rebuildEndsAtTheLastRow_data();
    void rebuildEndsAtTheLastRow();
    void rowsFollowTheRulesForAnyValues_data();
    void rowsFollowTheRulesForAnyValues();
    void liveRowAfterRebuildContinuesNumbering();
    void averageIsTheMeanOfTheRows_data();
    void averageIsTheMeanOfTheRows();
    void chartPointsKeepTheirPlacesAfterARebuild_data();
    void chartPointsKeepTheirPlacesAfterARebuild();
    void livePointsStayWhereARebuildPutsThem_data();
    void livePointsStayWhereARebuildPutsThem();
    void newRowInsertsOneRowWithoutReset();
    void newRowRepaintsWhereItChanged_data();
    void newRowRepaintsWhereItChanged();
    void growingTablesShowWhatAWholeRepaintShows_data();
    void growingTablesShowWhatAWholeRepaintShows();
    void gridViewShowsWhatAWholeRepaintShows_data();
    void gridViewShowsWhatAWholeRepaintShows();
    void ownRangeTest_data();
    void ownRangeTest();
    void displayText_data();
    void displayText();
    void buttonStates_data();
    void buttonStates();
    void graphButtonSwapsTableAndChart();
    void chartRedrawnWhenShownAgain();
    void chartDateLabelsKeepApartAfterAResize();
    void intervalEntryRepairedOnStart();
    void scaleAxis_data();
    void scaleAxis();
    void blockNegativeScroll_data();
    void blockNegativeScroll();
    void chartDragRefusedBelowZero();
    void chartLabelsFitAfterAResize_data();
    void chartLabelsFitAfterAResize();
    void chartTitlesAndColour();
    void columnWidthsFollowTheWindow();
    void printHeader_data();
    void printHeader();
    void printCancelledPrintsNothing();
    void closedWindowHearsNothing();
    void windowsGoWithTheMainWindow();
    void fileOpenedThroughTheFileMenu();
};

void TestTables::init()
{
    // Globals shared by all windows are put back before each test: Celsius, a five-second interval
    // (the value intervalEntryRepairedOnStart expects back) and the type K range whose limits,
    // 1370.0 and -200.0, appear in the expected marks and points.
    gUnit = ucCelsius;
    gInterval = QStringLiteral("00:00:05");
    SetTempRange(ttK);
    RawData = MeterData();
    RawData.Model = mcVK514;
    ConvData = MeterData();
    // The main window is created after the globals are set, and its grid starts with no data mode,
    // so no table window has anything to rebuild until a test fills the store.
    m_main = std::make_unique<frmMdiMain>();
    m_main->resize(1000, 700);
    InitDataGrid(m_main->grdFile, dmNone, QDateTime::currentDateTime());
}

void TestTables::cleanup()
{
    // The main window goes first, taking its table windows with it, then the graph and progress
    // windows the tests loaded are unloaded. The dialog and message handlers are cleared because
    // the tests' handlers capture locals by reference that no longer exist once the test function
    // returns.
    m_main.reset();
    frmGraphData::unload();
    frmLogProcess::Unload();
    CommonDialog::SetHandler({});
    SetMsgHandler({});
}

// ---------------------------------------------------------------- live rows

void TestTables::liveRows_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("t1");
    QTest::addColumn<QString>("t2");
    QTest::addColumn<QString>("t3");
    QTest::addColumn<QString>("t4");
    QTest::addColumn<QString>("set");
    // row holds date|time|set|value|unit of the one sample; points holds the chart as x:y pairs,
    // empty when nothing is plotted.
    QTest::addColumn<QString>("row");    // columns 1 to 5 of the sample row
    QTest::addColumn<QString>("points"); // x:y of the chart

    // The date and time of Stamp(0) with a trailing separator, put before every expected row since
    // each case records one sample at index 0.
    const QString day = "2026/01/02|03:04:05|";
    // Limits of type K in degrees Celsius: 1370.0 and -200.0.
    QTest::newRow("T1 value") << "T1"
                              << "23.4"
                              << "1.0"
                              << "2.0"
                              << "3.0"
                              << "21.0" << day + "21.0|23.4|˚C"
                              << "1:23.4";
    // The cell gets a thousands separator, while the chart keeps the plain number.
    QTest::newRow("T1 thousands") << "T1"
                                  << "1234.5"
                                  << "1.0"
                                  << "2.0"
                                  << "3.0"
                                  << "21.0" << day + "21.0|1,234.5|˚C"
                                  << "1:1234.5";
    // Reaching the upper limit already counts as over range: the cell shows OFL and the point sits
    // on the limit.
    QTest::newRow("T1 at upper limit") << "T1"
                                       << "1370.0"
                                       << "1.0"
                                       << "2.0"
                                       << "3.0"
                                       << "21.0" << day + "21.0|OFL|˚C"
                                       << "1:1370";
    QTest::newRow("T1 OFL") << "T1"
                            << "OFL"
                            << "1.0"
                            << "2.0"
                            << "3.0"
                            << "21.0" << day + "21.0|OFL|˚C"
                            << "1:1370";
    // The under-range mark keeps its leading blank in the cell, and its point sits on the lower
    // limit.
    QTest::newRow("T1 -OFL") << "T1"
                             << " -OFL"
                             << "1.0"
                             << "2.0"
                             << "3.0"
                             << "21.0" << day + "21.0| -OFL|˚C"
                             << "1:-200";
    QTest::newRow("T1 at lower limit") << "T1"
                                       << "-200.0"
                                       << "1.0"
                                       << "2.0"
                                       << "3.0"
                                       << "21.0" << day + "21.0| -OFL|˚C"
                                       << "1:-200";
    // An OPEN sample gets a row but no point.
    QTest::newRow("T1 OPEN") << "T1"
                             << "OPEN"
                             << "1.0"
                             << "2.0"
                             << "3.0"
                             << "21.0" << day + "21.0|OPEN|˚C"
                             << "";
    QTest::newRow("T2") << "T2"
                        << "1.0"
                        << "-12.5"
                        << "2.0"
                        << "3.0"
                        << "21.0" << day + "21.0|-12.5|˚C"
                        << "1:-12.5";
    QTest::newRow("T3") << "T3"
                        << "1.0"
                        << "2.0"
                        << "300.0"
                        << "3.0"
                        << "21.0" << day + "21.0|300.0|˚C"
                        << "1:300";
    QTest::newRow("T4") << "T4"
                        << "1.0"
                        << "2.0"
                        << "3.0"
                        << "0.0"
                        << "21.0" << day + "21.0|0.0|˚C"
                        << "1:0";
    // The difference window shows 23.4 - 12.3 = 11.1, formatted like any value.
    QTest::newRow("T1-T2") << "T1-T2"
                           << "23.4"
                           << "12.3"
                           << "2.0"
                           << "3.0"
                           << "21.0" << day + "21.0|11.1|˚C"
                           << "1:11.1";
    // An input beyond the range turns the difference into the upper mark, plotted at 1370.
    QTest::newRow("T1-T2 over range input") << "T1-T2"
                                            << "1400.0"
                                            << "12.3"
                                            << "2.0"
                                            << "3.0"
                                            << "21.0" << day + "21.0|OFL|˚C"
                                            << "1:1370";
    // An over-range second input yields the under-range mark for the difference, plotted at -200.
    QTest::newRow("T1-T2 minus OFL") << "T1-T2"
                                     << "20.0"
                                     << "OFL"
                                     << "2.0"
                                     << "3.0"
                                     << "21.0" << day + "21.0| -OFL|˚C"
                                     << "1:-200";
    QTest::newRow("T3-T4 OPEN") << "T3-T4"
                                << "1.0"
                                << "2.0"
                                << "OPEN"
                                << "3.0"
                                << "21.0" << day + "21.0|OPEN|˚C"
                                << "";
    // 1300.0 - (-150.0) = 1450.0 is shown as a number, with its separator, though it lies past the
    // upper limit of the inputs.
    QTest::newRow("T3-T4 large difference") << "T3-T4"
                                            << "1.0"
                                            << "2.0"
                                            << "1300.0"
                                            << "-150.0"
                                            << "21.0" << day + "21.0|1,450.0|˚C"
                                            << "1:1450";
    // The set column follows the same range rules as the value column: 1500.0 becomes OFL there.
    QTest::newRow("set value over range") << "T1"
                                          << "23.4"
                                          << "1.0"
                                          << "2.0"
                                          << "3.0"
                                          << "1500.0" << day + "OFL|23.4|˚C"
                                          << "1:23.4";
    QTest::newRow("set value open") << "T1"
                                    << "23.4"
                                    << "1.0"
                                    << "2.0"
                                    << "3.0"
                                    << "OPEN" << day + "OPEN|23.4|˚C"
                                    << "1:23.4";
    // A window with no channel still gets date, time, set value and unit, but its value cell is
    // empty and nothing is plotted.
    QTest::newRow("window of File > New") << ""
                                          << "23.4"
                                          << "1.0"
                                          << "2.0"
                                          << "3.0"
                                          << "21.0" << day + "21.0||˚C"
                                          << "";
}

void TestTables::liveRows()
{
    QFETCH(QString, channel);
    QFETCH(QString, t1);
    QFETCH(QString, t2);
    QFETCH(QString, t3);
    QFETCH(QString, t4);
    QFETCH(QString, set);
    QFETCH(QString, row);
    QFETCH(QString, points);

    // Mode and TestStart come before the sample so the window is appending when the arrival signal
    // reaches it.
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable(channel);
    Q_EMIT m_main->TestStart();
    Record({t1, t2, t3, t4, set}, 0);

    // Five rows: the four fixed ones plus the sample, whose number 1 sits in column 0 of row 4.
    QCOMPARE(t->Rows().Rows(), 5);
    QCOMPARE(t->Rows().TextMatrix(4, 0), QStringLiteral("1"));
    QCOMPARE(RowText(*t, 4), row);
    QCOMPARE(PointsText(*t), points);
    // The view sees the new row.
    QCOMPARE(t->Table()->model()->rowCount(), 4);
    QCOMPARE(t->Table()->model()->index(3, 4).data().toString(), row.section('|', 3, 3));
}

// ---------------------------------------------------------------- summary rows

void TestTables::summaryRows_data()
{
    QTest::addColumn<QStringList>("values"); // T1 of each sample; set values count 21.0, 22.0 ...
    QTest::addColumn<QString>("avg");        // columns 1 to 5 of the three summary rows
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("min");

    // Sample i is taken at 03:04:05 + i seconds with the set value 21.0 + i.
    QTest::newRow("first sample fills all three")
        << QStringList{"20.0"} << "2026/01/02|03:04:05|21.0|20.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C";
    // Values 20, 25, 25: the average is 70 / 3 = 23.3 at the last sample's time with the set mean
    // (21 + 22 + 23) / 3 = 22.0, while the maximum stays with the second sample because the third
    // only equals it.
    QTest::newRow("equal maximum keeps the earlier sample")
        << QStringList{"20.0", "25.0", "25.0"} << "2026/01/02|03:04:07|22.0|23.3|˚C"
        << "2026/01/02|03:04:06|22.0|25.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C";
    // The same for a minimum: 20, 18, 18 average 56 / 3 = 18.7, and the minimum stays with the
    // second sample.
    QTest::newRow("equal minimum keeps the earlier sample")
        << QStringList{"20.0", "18.0", "18.0"} << "2026/01/02|03:04:07|22.0|18.7|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C"
        << "2026/01/02|03:04:06|22.0|18.0|˚C";
    // A new maximum leaves the minimum where it was: two samples average (20 + 25) / 2 = 22.5 with
    // the set mean (21 + 22) / 2 = 21.5.
    QTest::newRow("new maximum leaves the minimum")
        << QStringList{"20.0", "25.0"} << "2026/01/02|03:04:06|21.5|22.5|˚C"
        << "2026/01/02|03:04:06|22.0|25.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C";
    // The average is the mean of the numbers: a mark adds nothing to it.
    QTest::newRow("OFL then 20.0 averages 20.0")
        << QStringList{"OFL", "20.0"} << "2026/01/02|03:04:06|21.5|20.0|˚C"
        << "2026/01/02|03:04:06|22.0|20.0|˚C"
        << "2026/01/02|03:04:06|22.0|20.0|˚C";
    // With no number at all the average shows 0.0 while its set mean is 21.5, and both extremes
    // hold the latest mark.
    QTest::newRow("marks follow until a number")
        << QStringList{"OPEN", "OFL"} << "2026/01/02|03:04:06|21.5|0.0|˚C"
        << "2026/01/02|03:04:06|22.0|OFL|˚C"
        << "2026/01/02|03:04:06|22.0|OFL|˚C";
    // The trailing under-range mark leaves the maximum 22.0, the minimum 20.0 and the average (20
    // + 22) / 2 = 21.0, yet its set value is still counted: (21 + 22 + 23) / 3 = 22.0.
    QTest::newRow("a mark after numbers changes no extreme nor the average")
        << QStringList{"20.0", "22.0", " -OFL"} << "2026/01/02|03:04:07|22.0|21.0|˚C"
        << "2026/01/02|03:04:06|22.0|22.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C";
    // The previous average and extremes are read back from cells with thousands separators.
    QTest::newRow("thousands read back")
        << QStringList{"1200.0", "1300.0", "1100.0", "1250.0"}
        << "2026/01/02|03:04:08|22.5|1,212.5|˚C" << "2026/01/02|03:04:06|22.0|1,300.0|˚C"
        << "2026/01/02|03:04:07|23.0|1,100.0|˚C";
    // A damaged cell is no number, however it looks: "1,2" is no 12 and "1,234.5" no
    // 1234.5 (the store counts neither); each yields to any number.
    QTest::newRow("damaged cell with a comma is no number")
        << QStringList{"1,2", "5.0"} << "2026/01/02|03:04:06|21.5|5.0|˚C"
        << "2026/01/02|03:04:06|22.0|5.0|˚C"
        << "2026/01/02|03:04:06|22.0|5.0|˚C";
    // As in the row before, but with a text shaped like a shown number; the set mean 21.5 still
    // counts both samples.
    QTest::newRow("damaged cell in a shown number's form is no number")
        << QStringList{"1,234.5", "5.0"} << "2026/01/02|03:04:06|21.5|5.0|˚C"
        << "2026/01/02|03:04:06|22.0|5.0|˚C"
        << "2026/01/02|03:04:06|22.0|5.0|˚C";
    // The average is the exact mean, not folded from the shown one: 20.05 shows 20.1, but
    // the next step goes on from 20.05, and the mean 20.03 shows 20.0.
    QTest::newRow("average keeps no display rounding")
        << QStringList{"20.0", "20.1", "20.0"} << "2026/01/02|03:04:07|22.0|20.0|˚C"
        << "2026/01/02|03:04:06|22.0|20.1|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C";
}

void TestTables::summaryRows()
{
    QFETCH(QStringList, values);
    QFETCH(QString, avg);
    QFETCH(QString, max);
    QFETCH(QString, min);

    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    Q_EMIT m_main->TestStart();
    // Sample i gets the set value 21 + i, e.g. "23.0" for the third, matching the set columns of
    // the expectations.
    for (int i = 0; i < values.size(); ++i)
        Record({values[i], "1.0", "1.0", "1.0", QString::number(21 + i) + ".0"}, i);

    // Rows 1 to 3 carry their labels in column 0; the sample rows start at row 4.
    QCOMPARE(t->Rows().TextMatrix(1, 0), QStringLiteral("Avg"));
    QCOMPARE(t->Rows().TextMatrix(2, 0), QStringLiteral("Max"));
    QCOMPARE(t->Rows().TextMatrix(3, 0), QStringLiteral("Min"));
    QCOMPARE(RowText(*t, 1), avg);
    QCOMPARE(RowText(*t, 2), max);
    QCOMPARE(RowText(*t, 3), min);
}

// ---------------------------------------------------------------- rebuild

void TestTables::rebuildFromStore_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QList<Sample>>("samples");
    // rows lists "number:value" for each sample row, the number taken from column 0.
    QTest::addColumn<QString>("rows"); // column 0 and 4 of each sample row
    QTest::addColumn<QString>("avg");  // columns 1 to 5 of the summary rows
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("points");

    // Three samples give the average (20 + 22 + 24) / 3 = 22.0 and the maximum 24.0, both at the
    // third sample's time.
    const QList<Sample> three = {T1Sample("20.0"), T1Sample("22.0"), T1Sample("24.0")};
    QTest::newRow("three samples from a file")
        << int(mcVK511) << int(dmFileData) << "T1" << three << "1:20.0 2:22.0 3:24.0"
        << "2026/01/02|03:04:07|21.0|22.0|˚C"
        << "2026/01/02|03:04:07|21.0|24.0|˚C"
        << "1:20 2:22 3:24";
    // An empty store still leaves the summary rows, with every compared cell empty.
    QTest::newRow("no samples") << int(mcVK511) << int(dmFileData) << "T1" << QList<Sample>() << ""
                                << "||||"
                                << "||||"
                                << "";
    // OPEN has a row but no point, and the average (40 + 44) / 2 = 42.0 leaves it out.
    QTest::newRow("downloaded log") << int(mcVK514) << int(dmLogData) << "T4"
                                    << QList<Sample>{{"1.0", "2.0", "3.0", "40.0", "21.0"},
                                                     {"1.0", "2.0", "3.0", "OPEN", "21.0"},
                                                     {"1.0", "2.0", "3.0", "44.0", "21.0"}}
                                    << "1:40.0 2:OPEN 3:44.0"
                                    << "2026/01/02|03:04:07|21.0|42.0|˚C"
                                    << "2026/01/02|03:04:07|21.0|44.0|˚C"
                                    << "1:40 3:44";
    // The difference is worked out from the two inputs: 30.0 - 10.5 = 19.5, while OFL - 10.0
    // becomes OFL, plotted at 1370. The maximum stays with the first sample and the average counts
    // only 19.5.
    QTest::newRow("difference computed from the inputs")
        << int(mcVK512) << int(dmFileData) << "T1-T2"
        << QList<Sample>{{"30.0", "10.5", "", "", "21.0"}, {"OFL", "10.0", "", "", "21.0"}}
        << "1:19.5 2:OFL"
        << "2026/01/02|03:04:06|21.0|19.5|˚C"
        << "2026/01/02|03:04:05|21.0|19.5|˚C"
        << "1:19.5 2:1370";
    // 30.0 - 10.0 = 20.0 from the third and fourth inputs of a four-input store.
    QTest::newRow("T3-T4 of a four-input store")
        << int(mcVK514) << int(dmFileData) << "T3-T4"
        << QList<Sample>{{"1.0", "2.0", "30.0", "10.0", "21.0"}} << "1:20.0"
        << "2026/01/02|03:04:05|21.0|20.0|˚C"
        << "2026/01/02|03:04:05|21.0|20.0|˚C"
        << "1:20";
    // A T3 window over a two-input store: its T3 column holds T1-T2, which is not T3.
    QTest::newRow("T3 window over a two-input store")
        << int(mcVK512) << int(dmFileData) << "T3"
        << QList<Sample>{{"30.0", "10.0", "", "", "21.0"}} << "1:"
        << "2026/01/02|03:04:05|21.0|0.0|˚C"
        << "2026/01/02|03:04:05|21.0||˚C"
        << "";
    // A channel the store's model lacks gives an empty value cell, an average of 0.0, an empty
    // maximum and no point.
    QTest::newRow("T2 window over a one-input store")
        << int(mcVK511) << int(dmFileData) << "T2" << QList<Sample>{T1Sample("30.0")} << "1:"
        << "2026/01/02|03:04:05|21.0|0.0|˚C"
        << "2026/01/02|03:04:05|21.0||˚C"
        << "";
}

void TestTables::rebuildFromStore()
{
    QFETCH(int, model);
    QFETCH(int, mode);
    QFETCH(QString, channel);
    QFETCH(QList<Sample>, samples);
    QFETCH(QString, rows);
    QFETCH(QString, avg);
    QFETCH(QString, max);
    QFETCH(QString, points);

    // The window opens before the store is filled, so its rows come from the rebuild the arrival
    // signal starts, not from opening.
    frmTableData *t = OpenTable(channel);
    FillStore(qint16(model), qint16(mode), samples);
    // A download is announced with -1 and a file with 0; buttonStates shows that a download signal
    // carrying 5 rebuilds nothing.
    if (mode == dmLogData)
        Q_EMIT m_main->LogDataArrive(-1);
    else
        Q_EMIT m_main->FileDataArrive(0);

    // Four fixed rows plus one per stored sample.
    QCOMPARE(t->Rows().Rows(), 4 + samples.size());
    QStringList shown;
    for (int r = 4; r < t->Rows().Rows(); ++r)
        shown << t->Rows().TextMatrix(r, 0) + ':' + t->Rows().TextMatrix(r, 4);
    QCOMPARE(shown.join(' '), rows);
    QCOMPARE(RowText(*t, 1), avg);
    QCOMPARE(RowText(*t, 2), max);
    QCOMPARE(PointsText(*t), points);
    // The view's model again holds one row fewer than Rows().
    QCOMPARE(t->Table()->model()->rowCount(), 3 + samples.size());
    // No samples, no progress report.
    QCOMPARE(frmLogProcess::Loaded() != nullptr, !samples.isEmpty());
}

void TestTables::rowsFollowTheRulesForAnyValues_data()
{
    // Runs of samples drawn from texts that stress the rules: numbers in every form, the
    // limits and values beside them, marks, empty cells, texts that are no number, dates
    // that are none. Each run goes through the live append and through a rebuild from the
    // store, and every cell must read as the rules give it.
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("seed");
    // Each of five channels, the empty one included, runs three seeds over a four-input model; two
    // more rows pair a channel with a model that lacks its inputs.
    for (const char *channel : {"T1", "T2", "T1-T2", "T3-T4", ""}) {
        for (int seed = 1; seed <= 3; ++seed)
            QTest::newRow(QByteArray(*channel ? channel : "no channel")
                              .append(" seed ")
                              .append(QByteArray::number(seed)))
                << QString(channel) << int(mcVK514) << seed;
    }
    QTest::newRow("T3 over a two-input store") << "T3" << int(mcVK512) << 4;
    QTest::newRow("T1-T2 over a one-input store") << "T1-T2" << int(mcVK511) << 5;
}

void TestTables::rowsFollowTheRulesForAnyValues()
{
    QFETCH(QString, channel);
    QFETCH(int, model);
    QFETCH(int, seed);
    // The pool mixes texts that strain a parser: exponents, signs, padding, leading zeros,
    // separators, a byte order mark, values at and beside both limits, and magnitudes past float
    // precision.
    const QStringList pool = {
        "20.0",    "20.1",      "20.2",
        "-0.0",    "0.05",      "-0.05",
        "12.34",   "1e3",       " 5 ",
        "24",      "OFL",       " -OFL",
        "OPEN",    "",          "1370.0",
        "1369.9",  "-200.0",    "-199.9",
        "1369.95", "9999999.9", "123456789.1",
        "1e39",    "abc",       "1,234.5",
        "+7.5",    "00012.5",   "-1234.5",
        "0.0",     "3.25",      "3.35",
        "1e-7",    "2.5E1",     QString(QChar(QChar::ByteOrderMark)) + "20.0"};
    // Besides two well-formed stamps, one is unpadded, one names an impossible day and one is no
    // date at all, to exercise how stamps are split.
    const QStringList dates = {"2026/01/02 03:04:05", "2026/1/2 3:4:5", "2026/02/30 00:00:00",
                               "not a date", "2026/12/31 23:59:59"};
    // The seed fixes the generator, so each data row replays the same 300 inputs on every run and
    // a failure can be reproduced from its row name.
    QRandomGenerator random{quint32(seed)};
    const auto pick = [&random](const QStringList &from) {
        // bounded(n) returns 0 to n - 1, always a valid index into the non-empty lists it is
        // given.
        return from[int(random.bounded(quint32(from.size())))];
    };
    struct Input {
        QString dateTime, set, t1, t2, t3, t4;
    };
    QList<Input> inputs;
    for (int i = 0; i < 300; ++i)
        inputs.append(
            Input{pick(dates), pick(pool), pick(pool), pick(pool), pick(pool), pick(pool)});

    // The store as a recording leaves it; the live values as the main window hands them on.
    RawData.Model = qint16(model);
    // The store is made by hand rather than through FillStore because each input's own date text
    // goes into the store, not Stamp(i).
    m_main->mnMode = dmRealTime;
    InitDataGrid(m_main->grdFile, dmRealTime, QDateTime::currentDateTime());
    frmTableData *live = OpenTable(channel);
    Q_EMIT m_main->TestStart();
    PlainTable plainLive(channel, UnitSymbol());
    QStringList stamps; // each sample's date and time as the live table takes it
    for (const Input &in : inputs) {
        ConvData.DateTime = in.dateTime;
        ConvData.SetTemp = in.set;
        ConvData.T1 = in.t1;
        ConvData.T2 = in.t2;
        ConvData.T3 = in.t3;
        ConvData.T4 = in.t4;
        AddDataRow(m_main->grdFile);
        Q_EMIT m_main->DataArrive(m_main->grdFile.Rows() - SheetFirstDataRow);
        // The live table's stamp of each sample is kept, as date and time joined by a blank when
        // it splits and the raw text otherwise; the reference takes its value and set texts
        // through TableRows::GetRealValue after each sample is stored and announced, and the
        // rebuild's reference reuses these stamps.
        QString date;
        QString time;
        stamps << (TableRows::SplitStamp(in.dateTime, date, time) ? date + ' ' + time
                                                                  : in.dateTime);
        plainLive.Add(stamps.last(), TableRows::GetRealValue(channel),
                      TableRows::GetRealValue("Set"));
    }
    // The rebuild reads the store's rows; each sample keeps its date and time, one that is
    // no date and time as it came.
    m_main->mnMode = dmFileData;
    // In file mode a window opened over a filled store rebuilds from it as it opens, so no arrival
    // signal is needed for the second window.
    frmTableData *rebuilt = OpenTable(channel);
    PlainTable plainStore(channel, UnitSymbol());
    const FlexGrid &store = m_main->grdFile;
    // Rows before SheetFirstDataRow are not samples; r - SheetFirstDataRow is the sample's index
    // into stamps.
    for (int r = SheetFirstDataRow; r < store.Rows(); ++r)
        plainStore.Add(stamps[r - SheetFirstDataRow], TableRows::GetFileValue(store, channel, r),
                       TableRows::GetFileValue(store, "Set", r));

    // Both windows are checked alike, each against its own reference; the first differing cell
    // fails the test, naming the window, row, column and both texts.
    for (const auto &[table, plain] :
         {std::pair<frmTableData *, const PlainTable *>{live, &plainLive},
          {rebuilt, &plainStore}}) {
        QCOMPARE(table->Rows().Rows(), plain->Rows());
        // Row 0 and column 0 are skipped, since the reference keeps neither.
        for (int r = 1; r < plain->Rows(); ++r) {
            for (int c = 1; c < TableRows::Cols; ++c) {
                if (table->Rows().TextMatrix(r, c) != plain->Text(r, c)) {
                    QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3: \"%4\", the rules give "
                                                    "\"%5\"")
                                         .arg(table == live ? "live" : "rebuilt")
                                         .arg(r)
                                         .arg(c)
                                         .arg(table->Rows().TextMatrix(r, c), plain->Text(r, c))));
                }
            }
        }
    }
}

void TestTables::rebuildEndsAtTheLastRow_data()
{
    QTest::addColumn<int>("samples");
    QTest::newRow("a few hundred") << 300;
    // A day of one-second samples makes the last sample number five digits wide, the widest the
    // number column must show here.
    QTest::newRow("a day of seconds") << 86400;
}

void TestTables::rebuildEndsAtTheLastRow()
{
    // After a rebuild the newest sample is in view, its number readable in full.
    QFETCH(int, samples);
    m_main->show();
    frmTableData *t = OpenTable("T1");
    // The small window makes the rows overflow the view, so the last row can only be visible if
    // the rebuild scrolled to it.
    t->parentWidget()->resize(420, 360);
    QList<Sample> rows;
    for (int i = 0; i < samples; ++i)
        rows.append(T1Sample(QString::number(20 + i % 10) + ".0"));
    FillStore(mcVK514, dmFileData, rows);
    Q_EMIT m_main->FileDataArrive(0);
    QTableView *view = t->Table();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
    // The last model row's column 0 holds the sample count, e.g. "300".
    QCOMPARE(last.data().toString(), QString::number(samples));
    const QRect cell = view->visualRect(last);
    QVERIFY2(view->viewport()->rect().contains(cell), "the last row is out of view");
    // The number's width in the view's font must fit inside the cell's width.
    const int text = view->fontMetrics().horizontalAdvance(QString::number(samples));
    QVERIFY2(
        text <= cell.width(),
        qPrintable(
            QStringLiteral("%1 pixels of number in a column of %2").arg(text).arg(cell.width())));
}

void TestTables::rebuildReportsProgressUnderTheCaption()
{
    // A window loaded while data are held rebuilds under its design caption.
    FillStore(mcVK511, dmFileData, {T1Sample("20.0"), T1Sample("21.0")});
    // Opened after the store is filled, the window rebuilds at once: six rows are two samples
    // under the four fixed rows. The progress window stays loaded but hidden, its label naming the
    // window by its design caption since no channel title was set.
    frmTableData *first = OpenTable(QString());
    QCOMPARE(first->Rows().Rows(), 6);
    QVERIFY(frmLogProcess::Loaded());
    const auto *status = frmLogProcess::Loaded()->findChild<QLabel *>("lblStatus");
    QCOMPARE(status->text(), QStringLiteral("Repair of the Data table."));
    QVERIFY(!frmLogProcess::Loaded()->isVisible());

    // FileDataArrive makes every open table rebuild; the report left showing names the T1 window.
    frmTableData *t1 = OpenTable("T1");
    Q_EMIT m_main->FileDataArrive(0);
    // The graph window (loaded for the tables' colours) closes the progress window after
    // its own rebuild, so the table's report may be in a window loaded anew.
    QVERIFY(frmLogProcess::Loaded());
    status = frmLogProcess::Loaded()->findChild<QLabel *>("lblStatus");
    QCOMPARE(status->text(), QStringLiteral("Repair of the T1 table."));
    QCOMPARE(t1->Rows().TextMatrix(5, 4), QStringLiteral("21.0"));
}

void TestTables::liveRowAfterRebuildContinuesNumbering()
{
    // A window opened during a recording shows the stored samples and goes on appending.
    FillStore(mcVK514, dmRealTime, {T1Sample("20.0"), T1Sample("OPEN")});
    // In real-time mode this window starts out appending over the stored samples, and the stored
    // OPEN gets a row but no point, so only x 1 is plotted.
    frmTableData *t = OpenTable("T1");
    QCOMPARE(ButtonState(*t), QStringLiteral("off on off"));
    QCOMPARE(PointsText(*t), QStringLiteral("1:20"));
    // Recorded with index 2 so its stamp follows the two stored samples.
    Record(T1Sample("26.0"), 2);
    QCOMPARE(t->Rows().Rows(), 7);
    QCOMPARE(t->Rows().TextMatrix(6, 0), QStringLiteral("3"));
    QCOMPARE(RowText(*t, 6), QStringLiteral("2026/01/02|03:04:07|21.0|26.0|˚C"));
    // The live point goes at its sample number: the stored OPEN keeps x 2 free.
    QCOMPARE(PointsText(*t), QStringLiteral("1:20 3:26"));
    // The average of the numbers, those rebuilt and the live one; the mark adds nothing.
    QCOMPARE(RowText(*t, 1), QStringLiteral("2026/01/02|03:04:07|21.0|23.0|˚C"));
}

void TestTables::averageIsTheMeanOfTheRows_data()
{
    QTest::addColumn<QList<QStringList>>("runs"); // {count, T1, T2, Set}: runs of equal samples
    // Each run is {count, first input, second input, set value}, so a few entries stand for
    // thousands of samples.
    const auto run = [](int n, const char *t1, const char *t2, const char *set) {
        return QStringList{QString::number(n), QString::fromLatin1(t1), QString::fromLatin1(t2),
                           QString::fromLatin1(set)};
    };
    // 50 samples then 58 others: a mean made again from its rounded text stops at 22.2 (T1)
    // and -0.5 (T1-T2), against 23.3 and 0.6.
    QTest::newRow("a step after 50 rows")
        << QList<QStringList>{run(50, "22.2", "22.7", "20.0"), run(58, "24.2", "22.4", "20.1")};
    // The T1 average must reach (2000 × 20.0 + 40 × 60.0) / 2040 = 20.78, shown as 20.8.
    QTest::newRow("a long steady run, then a step")
        << QList<QStringList>{run(2000, "20.0", "20.0", "21.0"), run(40, "60.0", "20.0", "21.2")};
    // Marks in the middle count in neither mean of their column, but the samples around them do.
    QTest::newRow("marks in the middle") << QList<QStringList>{
        run(3, "10.0", "5.0", "20.0"), run(2, "OFL", "5.0", "OPEN"), run(2, "OPEN", "OPEN", "20.0"),
        run(1, " -OFL", "1.0", "21.0"), run(3, "20.0", "OFL", "22.0")};
}

// The average row of a table window is the mean of the numbers in its rows, live and when
// the window is built again from the store.
void TestTables::averageIsTheMeanOfTheRows()
{
    QFETCH(QList<QStringList>, runs);
    // Both windows open before TestStart so they append every sample; the counter i keeps stamps
    // consecutive across runs.
    m_main->mnMode = dmRealTime;
    RawData.Model = mcVK514;
    InitDataGrid(m_main->grdFile, dmRealTime, QDateTime::currentDateTime());
    frmTableData *t1 = OpenTable("T1");
    frmTableData *diff = OpenTable("T1-T2");
    Q_EMIT m_main->TestStart();
    int i = 0;
    for (const QStringList &r : runs) {
        for (int k = r[0].toInt(); k > 0; --k)
            Record({r[1], r[2], "20.0", "20.0", r[3]}, i++);
    }
    // The mean of a column's numbers worked out from the rows shown, in whole tenths.
    const auto meanOfRows = [](const frmTableData &t, int col) {
        // Sums in whole tenths as 64-bit integers so thousands of samples add without floating
        // drift; separators are removed and only texts that parse are counted.
        qint64 sum = 0;
        qint64 numbers = 0;
        for (int r = TableRows::FirstSampleRow; r < t.Rows().Rows(); ++r) {
            QString text = t.Rows().TextMatrix(r, col);
            bool numeric = false;
            const double d = text.remove(u',').toDouble(&numeric);
            if (numeric) {
                sum += qRound64(d * 10);
                ++numbers;
            }
        }
        if (numbers == 0)
            return QStringLiteral("0.0");
        // (2|sum| + n) / (2n) rounds the mean to whole tenths, half away from zero, with the sign
        // put back after. Example: 20.0, 20.1, 20.0 give 601 tenths over 3, (1202 + 3) / 6 = 200,
        // shown as "20.0"; no numbers give "0.0".
        const qint64 tenths = (2 * std::abs(sum) + numbers) / (2 * numbers);
        return QString::number(double(sum < 0 ? -tenths : tenths) / 10.0, 'f', 1);
    };
    // Compares the average row's set and value cells of both windows with means worked out from
    // their shown rows; a failure names the window, the phase and the column.
    const auto check = [&](const char *when) {
        for (const frmTableData *t : {t1, diff}) {
            for (const int col : {TableRows::SetCol, TableRows::ValueCol}) {
                QVERIFY2(t->Rows().TextMatrix(TableRows::AvgRow, col) == meanOfRows(*t, col),
                         qPrintable(QStringLiteral("%1 %2, column %3: %4, the rows give %5")
                                        .arg(t->msInput, QLatin1String(when))
                                        .arg(col)
                                        .arg(t->Rows().TextMatrix(TableRows::AvgRow, col),
                                             meanOfRows(*t, col))));
            }
        }
    };
    // Checked first while appending; FileDataArrive then rebuilds both windows from the store,
    // which must leave the row count as it was and the averages still equal to the row means.
    check("live");
    QCOMPARE(t1->Rows().Rows(), TableRows::FirstSampleRow + i);
    Q_EMIT m_main->FileDataArrive(0);
    QCOMPARE(t1->Rows().Rows(), TableRows::FirstSampleRow + i);
    check("rebuilt");
}

void TestTables::chartPointsKeepTheirPlacesAfterARebuild_data()
{
    QTest::addColumn<QStringList>("stored"); // T1 values taken before the window opens
    QTest::addColumn<QStringList>("steps");  // live T1 values; "convert": a change of unit
    QTest::addColumn<QString>("points");     // x:y@sample whose date and time label x

    // Stored 20, OPEN, 22 and live 26, 27 give x 1, 3, 4, 5: the OPEN keeps x 2 free and each x is
    // the sample's own number.
    QTest::newRow("OPEN in the middle of the stored rows")
        << QStringList{"20.0", "OPEN", "22.0"} << QStringList{"26.0", "27.0"}
        << "1:20@1 3:22@3 4:26@4 5:27@5";
    // Live samples after a stored OPEN go on from its number, and the live OPEN leaves x 5 free as
    // well.
    QTest::newRow("OPEN as the last stored row")
        << QStringList{"20.0", "21.0", "OPEN"} << QStringList{"26.0", "OPEN", "27.0"}
        << "1:20@1 2:21@2 4:26@4 6:27@6";
    // A first stored OPEN makes the chart start at x 2.
    QTest::newRow("OPEN as the first stored row")
        << QStringList{"OPEN", "21.0"} << QStringList{"22.0"} << "2:21@2 3:22@3";
    // Each "convert" rebuilds the chart from the store mid-run, and the points must still sit at
    // their sample numbers.
    QTest::newRow("rebuilt after a change of unit, OPEN among the rows")
        << QStringList{"20.0", "OPEN", "22.0"}
        << QStringList{"24.0", "OPEN", "convert", "26.0", "convert", "28.0"}
        << "1:20@1 3:22@3 4:24@4 6:26@6 7:28@7";
    // With nothing stored, the live OPEN's x stays free after the rebuild too.
    QTest::newRow("nothing stored: a live OPEN leaves its x free")
        << QStringList() << QStringList{"20.0", "OPEN", "22.0", "convert", "23.0"}
        << "1:20@1 3:22@3 4:23@4";
}

void TestTables::chartPointsKeepTheirPlacesAfterARebuild()
{
    // However the chart was built, rebuilt from the store or point by point as samples come,
    // no two points share an x, and each x is labelled with the date and time of the sample
    // plotted there.
    QFETCH(QStringList, stored);
    QFETCH(QStringList, steps);
    QFETCH(QString, points);

    m_main->show();
    QList<Sample> samples;
    for (const QString &value : stored)
        samples.append(T1Sample(value));
    FillStore(mcVK514, dmRealTime, samples);
    frmTableData *t = OpenTable("T1");
    if (stored.isEmpty())
        Q_EMIT m_main->TestStart();
    // Live samples take indices after the stored ones, so their stamps continue the sequence.
    int taken = int(stored.size());
    for (const QString &step : steps) {
        // "convert" emits DataConverted, which rebuilds the window from the store, as
        // livePointsStayWhereARebuildPutsThem relies on.
        if (step == QLatin1String("convert"))
            Q_EMIT m_main->DataConverted();
        else
            Record(T1Sample(step), taken++);
    }

    // Shown wide enough for a label under every sample number.
    Click(*t, 4);
    // The chart is shown in its sub-window and widened until the axis rect passes 800 pixels,
    // enough for a tick at each sample number; replot brings ticks and labels up to date before
    // they are read.
    auto *frame = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    QVERIFY(frame);
    frame->resize(1200, 400);
    QCustomPlot *plot = t->Chart().widget();
    QTRY_VERIFY(plot->axisRect()->width() > 800);
    plot->replot();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();

    QStringList shown;
    for (const QPointF &p : Points(*t)) {
        // A point that sits on no tick fails the test, since its label could not be checked.
        const int at = int(ticks.indexOf(p.x()));
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("no tick at x %1").arg(p.x())));
        int sample = 0;
        // The label under the point's tick is matched against each sample's stamp written as date,
        // newline, time; sample stays 0 when no stamp matches, so a mislabelled point shows as @0.
        for (int i = 0; i < taken; ++i) {
            const QDateTime stamp = QDateTime::fromString(Stamp(i), "yyyy/MM/dd hh:mm:ss");
            if (labels[at] == stamp.toString("yyyy/MM/dd\nhh:mm:ss"))
                sample = i + 1;
        }
        shown << QStringLiteral("%1:%2@%3").arg(p.x()).arg(p.y()).arg(sample);
    }
    QCOMPARE(shown.join(' '), points);
}

void TestTables::livePointsStayWhereARebuildPutsThem_data()
{
    QTest::addColumn<QStringList>("stored"); // T1 values taken before the window opens
    QTest::addColumn<QStringList>("live");   // T1 values taken while it appends
    QTest::addColumn<QString>("points");     // x:y, live and after the rebuild alike

    // After a stored OPEN as third sample, the live point goes to x 4, not 3.
    QTest::newRow("OPEN as the last stored row")
        << QStringList{"20.0", "22.0", "OPEN"} << QStringList{"26.0"} << "1:20 2:22 4:26";
    // A first stored OPEN and a live one each keep their x free: 2, 3 and 5 are plotted.
    QTest::newRow("OPEN first, live OPEN between")
        << QStringList{"OPEN", "21.0"} << QStringList{"22.0", "OPEN", "24.0"} << "2:21 3:22 5:24";
    // OFL plots at the upper limit 1370, the under-range mark at -200, OPEN not at all, each at
    // its sample's x.
    QTest::newRow("marks and OPEN live")
        << QStringList{"20.0"} << QStringList{"OPEN", "OFL", "OPEN", " -OFL", "21.0"}
        << "1:20 3:1370 5:-200 6:21";
}

void TestTables::livePointsStayWhereARebuildPutsThem()
{
    // A point is drawn at its sample's number whether it comes live or from a rebuild, so a
    // rebuild moves no point and no x is taken twice.
    QFETCH(QStringList, stored);
    QFETCH(QStringList, live);
    QFETCH(QString, points);
    QList<Sample> samples;
    for (const QString &value : stored)
        samples.append(T1Sample(value));
    FillStore(mcVK514, dmRealTime, samples);
    frmTableData *t = OpenTable("T1");
    int taken = int(stored.size());
    for (const QString &value : live)
        Record(T1Sample(value), taken++);
    // The points as appended live must equal those after DataConverted rebuilds the chart.
    QCOMPARE(PointsText(*t), points);
    Q_EMIT m_main->DataConverted();
    QCOMPARE(PointsText(*t), points);
}

void TestTables::newRowRepaintsWhereItChanged_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("rows fill part of the table") << 3;
    QTest::newRow("rows fill more than the table") << 200;
}

void TestTables::newRowRepaintsWhereItChanged()
{
    // A new sample repaints the new row and what moved to make room for it, never the whole
    // table; and the new row is really painted.
    QFETCH(int, before);
    m_main->mnMode = dmRealTime;
    m_main->show();
    frmTableData *t = OpenTable("T1");
    // A small window, so with 200 rows the new one also makes the table scroll.
    t->parentWidget()->resize(420, 360);
    Q_EMIT m_main->TestStart();
    for (int i = 0; i < before; ++i)
        Record(T1Sample(QString::number(20 + i % 10) + ".0"), i);
    QTableView *view = t->Table();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Waiting lets the paints of the earlier rows and any scrolling finish before the watch
    // begins, so only the new sample's paints are collected.
    QTest::qWait(200);
    PaintWatch watch(view->viewport());
    Record(T1Sample("35.0"), before);
    QTest::qWait(200);

    // The new sample is model row before + 3: three summary rows, then the samples from 0.
    const QRect last = view->visualRect(view->model()->index(before + 3, 1));
    QVERIFY2(view->viewport()->rect().intersects(last), "the new row is out of view");
    // Only the part of the row inside the viewport must be in the painted region.
    QVERIFY2(watch.painted.contains(last.intersected(view->viewport()->rect())),
             "the new row was not painted");
    const QRect whole = view->viewport()->rect();
    const int rowHeight = view->rowHeight(0);
    // A QRegion yields non-overlapping rectangles, so summing their areas gives the repainted area
    // exactly; it must stay within three rows' height across the viewport's width.
    int area = 0;
    for (const QRect &r : watch.painted)
        area += r.width() * r.height();
    QVERIFY2(area <= 3 * rowHeight * whole.width(),
             qPrintable(QStringLiteral("%1 of %2 pixels repainted")
                            .arg(area)
                            .arg(whole.width() * whole.height())));
}

void TestTables::growingTablesShowWhatAWholeRepaintShows_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("dialog");

    const QStringList six{"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
    QTest::newRow("six tiled in 1600x1000") << QSize(1600, 1000) << six << 70 << false;
    QTest::newRow("six tiled in 1000x700") << QSize(1000, 700) << six << 50 << false;
    QTest::newRow("six tiled in 640x480, short and narrow")
        << QSize(640, 480) << six << 40 << false;
    // The dialog covers the windows from a third of the samples to two thirds.
    QTest::newRow("six tiled with a dialog over them part of the time")
        << QSize(1600, 1000) << six << 70 << true;
    QTest::newRow("one table filling 400x300")
        << QSize(400, 300) << QStringList{"T1"} << 40 << true;
}

void TestTables::growingTablesShowWhatAWholeRepaintShows()
{
    // Whatever a table window repaints of itself for a new row, the pixels shown are those
    // of a repaint of the whole table, at every step: before the new row is scrolled into
    // view and after, and with a dialog over the windows.
    QFETCH(QSize, mainSize);
    QFETCH(QStringList, channels);
    QFETCH(int, samples);
    QFETCH(bool, dialog);

    m_main->mnMode = dmRealTime;
    m_main->resize(mainSize);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QList<frmTableData *> tables;
    for (const QString &channel : channels)
        tables << OpenTable(channel);
    // Tiling gives each window a small share of the main window, so rows soon overflow their
    // views.
    m_main->mdiArea()->tileSubWindows();
    Q_EMIT m_main->TestStart();

    // An application-modal dialog shown and hidden over the tables mid-run tests their repaints
    // under and after an overlapping window.
    QDialog over(m_main.get());
    over.setWindowModality(Qt::ApplicationModal);
    over.resize(300, 120);
    // True when the last model row lies wholly inside the viewport.
    const auto lastRowShown = [](const frmTableData *t) {
        const QTableView *view = t->Table();
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 1);
        return view->viewport()->rect().contains(view->visualRect(last));
    };
    // Warns with the window, sample number and phase and returns false, leaving the failure to the
    // QVERIFY2 that called it; each table's viewport is grabbed in turn.
    const auto check = [&](int sample, const char *when) {
        for (frmTableData *t : tables) {
            const QString stale = StalePixels(t->Table()->viewport());
            if (!stale.isEmpty()) {
                qWarning("%s", qPrintable(QStringLiteral("%1 after sample %2, %3: %4")
                                              .arg(t->msInput)
                                              .arg(sample)
                                              .arg(QLatin1String(when), stale)));
                return false;
            }
        }
        return true;
    };

    for (int i = 0; i < samples; ++i) {
        // With 70 samples the dialog appears before the 24th sample (i = 23) and goes before the
        // 47th (i = 46).
        if (dialog && i == samples / 3) {
            over.show();
            QVERIFY(QTest::qWaitForWindowExposed(&over));
        } else if (dialog && i == 2 * samples / 3) {
            over.hide();
        }
        Record(T1Sample(QString::number(20 + i % 7) + ".0"), i);
        // Checked twice per sample: right after recording, then once qWaitFor sees every table
        // showing its last row.
        QVERIFY2(check(i + 1, "before it is scrolled into view"), "stale pixels on screen");
        QVERIFY(QTest::qWaitFor(
            [&] { return std::all_of(tables.begin(), tables.end(), lastRowShown); }));
        QVERIFY2(check(i + 1, "after it is scrolled into view"), "stale pixels on screen");
    }

    // Every row of every table is one line high, the same in all of them.
    const int height = tables.first()->Table()->rowHeight(0);
    // Every table must hold samples + 3 model rows, each as high as the first table's row 0.
    QVERIFY(height > 0);
    for (const frmTableData *t : tables) {
        const QTableView *view = t->Table();
        QCOMPARE(view->model()->rowCount(), samples + 3);
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->rowHeight(r) != height)
                QFAIL(qPrintable(QStringLiteral("%1: row %2 is %3 pixels high, row 0 %4")
                                     .arg(t->msInput)
                                     .arg(r)
                                     .arg(view->rowHeight(r))
                                     .arg(height)));
        }
    }
}

void TestTables::gridViewShowsWhatAWholeRepaintShows_data()
{
    QTest::addColumn<int>("rows");       // before the steps
    QTest::addColumn<bool>("followEnd"); // scrolled to the last row after each step
    QTest::addColumn<bool>("perRow");    // scrolled row by row instead of pixel by pixel
    QTest::addColumn<QString>("steps");  // per turn of the event loop: a append, c change

    // Three turns of one append each, below rows that fit the view, with no scrolling.
    QTest::newRow("appended below a table in view") << 2 << false << false << "a a a";
    QTest::newRow("appended and followed") << 30 << true << false << "a a a a";
    QTest::newRow("appended and followed, row by row") << 30 << true << true << "a a a a";
    QTest::newRow("appended, not followed") << 30 << false << false << "a a a";
    QTest::newRow("cell changed, then rows appended") << 2 << false << false << "ca ca";
    QTest::newRow("cell changed while an appended row waits") << 2 << false << false << "aca aca";
    QTest::newRow("the same, followed") << 30 << true << false << "aca aca";
}

void TestTables::gridViewShowsWhatAWholeRepaintShows()
{
    // The table windows' view by itself, over a plain model: rows appended and cells
    // changed in any order within a turn of the event loop leave no stale pixels.
    QFETCH(int, rows);
    QFETCH(bool, followEnd);
    QFETCH(bool, perRow);
    QFETCH(QString, steps);

    // A plain QStandardItemModel with three columns, so any stale pixels come from TableGridView
    // itself.
    QStandardItemModel model(0, 3);
    // Each appended row's texts name its row and column, so every row paints differently and a
    // stale one shows in the grab.
    const auto append = [&model] {
        QList<QStandardItem *> row;
        for (int c = 0; c < 3; ++c)
            row << new QStandardItem(QStringLiteral("r%1 c%2").arg(model.rowCount()).arg(c));
        model.appendRow(row);
    };
    for (int r = 0; r < rows; ++r)
        append();
    TableGridView view;
    view.setModel(&model);
    // perRow switches the view to scrolling by whole rows.
    if (perRow)
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (followEnd)
        view.scrollToBottom();
    // A stale picture before any step would spoil every later check, so the starting state is
    // checked first.
    QVERIFY2(StalePixels(view.viewport()).isEmpty(), "stale before the steps");

    int changes = 0;
    // Each space-separated turn is applied whole before StalePixels lets the event loop run, so
    // several changes share one round of repaints: "aca" appends, changes cell (0, 1), then
    // appends again.
    for (const QString &turn : steps.split(QLatin1Char(' '))) {
        for (const QChar step : turn) {
            if (step == QLatin1Char('a'))
                append();
            else
                model.item(0, 1)->setText(QStringLiteral("changed %1").arg(++changes));
        }
        const QString stale = StalePixels(view.viewport());
        QVERIFY2(stale.isEmpty(), qPrintable(turn + QStringLiteral(": ") + stale));
        // When following the end, the picture after scrolling to the bottom is checked as well.
        if (followEnd) {
            view.scrollToBottom();
            const QString scrolled = StalePixels(view.viewport());
            QVERIFY2(scrolled.isEmpty(),
                     qPrintable(turn + QStringLiteral(", scrolled: ") + scrolled));
        }
    }
}

void TestTables::newRowInsertsOneRowWithoutReset()
{
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    Q_EMIT m_main->TestStart();
    Record(T1Sample("20.0"), 0);
    const QAbstractItemModel *model = t->Table()->model();
    // The spies start after the first sample, so they see only what the second one announces.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    Record(T1Sample("21.0"), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    // rowsInserted carries parent, first and last: the second sample is model row 4, after three
    // summary rows and the first sample at row 3.
    QCOMPARE(inserts[0][1].toInt(), 4);
    QCOMPARE(inserts[0][2].toInt(), 4);
    // Only the summary cells whose text changed are announced, one by one, so a view
    // repaints no more than them: the new average with its time, and the new maximum with
    // its time (the date, the set value, the unit and the minimum row stay as they were).
    QStringList announced;
    // Each dataChanged must cover a single cell, top-left equal to bottom-right; cells are
    // gathered as "row,column" of the model, where row 0 is the average and row 1 the maximum.
    for (const QList<QVariant> &change : changes) {
        const QModelIndex first = change[0].toModelIndex();
        QCOMPARE(change[1].toModelIndex(), first);
        announced << QStringLiteral("%1,%2").arg(first.row()).arg(first.column());
    }
    announced.sort();
    // With 20.0 then 21.0, the average 20.5 and the new maximum 21.0 both change value (column 4)
    // and time (column 2).
    QCOMPARE(announced.join(' '), QStringLiteral("0,2 0,4 1,2 1,4"));
}

// ---------------------------------------------------------------- own range test

void TestTables::ownRangeTest_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("over");
    QTest::addColumn<QString>("cell");

    QTest::newRow("inside") << "T1"
                            << "1369.9" << false << "1,369.9";
    QTest::newRow("upper limit") << "T1"
                                 << "1370.0" << true << "OFL";
    QTest::newRow("above") << "T2"
                           << "1500.0" << true << "OFL";
    QTest::newRow("just above lower limit") << "T1"
                                            << "-199.9" << false << "-199.9";
    // Under the lower limit the cell says so: the under-range mark, not the upper one.
    QTest::newRow("lower limit") << "T1"
                                 << "-200.0" << true << " -OFL";
    QTest::newRow("below") << "T3"
                           << "-250.0" << true << " -OFL";
    QTest::newRow("difference never flagged") << "T1-T2"
                                              << "1500.0" << false << "1,500.0";
    QTest::newRow("difference below") << "T3-T4"
                                      << "-250.0" << false << "-250.0";
    QTest::newRow("mark") << "T1"
                          << "OPEN" << false << "OPEN";
    // A window with no channel name range-tests its values like a single input.
    QTest::newRow("empty channel name") << ""
                                        << "1500.0" << true << "OFL";
}

void TestTables::ownRangeTest()
{
    QFETCH(QString, channel);
    QFETCH(QString, value);
    QFETCH(bool, over);
    QFETCH(QString, cell);

    // TableRows on its own, without a window: the channel is set before InitGrid, and one sample
    // with no set value is appended, its value landing in row 4, column 4.
    TableRows rows;
    rows.msInput = channel;
    rows.InitGrid();
    rows.AppendSample(Stamp(0), value, QString());
    QCOMPARE(rows.IsOverRange(value), over);
    QCOMPARE(rows.TextMatrix(4, 4), cell);
}

void TestTables::displayText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one decimal") << "23.4"
                                 << "23.4";
    QTest::newRow("thousands") << "1234.5"
                               << "1,234.5";
    QTest::newRow("millions") << "-1234567.0"
                              << "-1,234,567.0";
    // Extra digits are rounded to the one decimal shown.
    QTest::newRow("rounded") << "11.09999"
                             << "11.1";
    QTest::newRow("whole number") << "24"
                                  << "24.0";
    // -0.05 rounds away from zero to -0.1, while -0.0 loses its sign.
    QTest::newRow("half away from zero") << "-0.05"
                                         << "-0.1";
    QTest::newRow("negative zero") << "-0.0"
                                   << "0.0";
    QTest::newRow("mark with blank") << " -OFL"
                                     << " -OFL";
    QTest::newRow("open") << "OPEN"
                          << "OPEN";
}

void TestTables::displayText()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(TableCells::DisplayText(value), shown);
}

// ---------------------------------------------------------------- buttons

void TestTables::RunSteps(frmTableData *&t, const QStringList &steps)
{
    // The counter gives recorded samples indices from 0 and values 20.0, 21.0, ... in order, so
    // expectations can name them: the third DataArrive of a run records 22.0.
    int sample = 0;
    for (const QString &step : steps) {
        // "realtime", "log" and "file" make the store anew in that mode without announcing
        // anything; "log" and "file" hold one sample of 30.0.
        if (step == "realtime") {
            FillStore(mcVK514, dmRealTime, {});
        } else if (step == "log") {
            FillStore(mcVK514, dmLogData, {T1Sample("30.0")});
        } else if (step == "file") {
            FillStore(mcVK514, dmFileData, {T1Sample("30.0")});
        } else if (step == "load") {
            // "load" assigns through the reference, so later button steps act on the window it
            // opened; they need a "load" before them.
            t = OpenTable("T1");
        } else if (step == "TestStart") {
            Q_EMIT m_main->TestStart();
        } else if (step == "TestStop") {
            Q_EMIT m_main->TestStop();
        } else if (step == "DataArrive") {
            Record(T1Sample(QString::number(20 + sample) + ".0"), sample);
            ++sample;
        } else if (step == "LogDataArrive") {
            Q_EMIT m_main->LogDataArrive(-1);
        } else if (step == "LogDataArrive 5") {
            Q_EMIT m_main->LogDataArrive(5);
        } else if (step == "FileDataArrive") {
            Q_EMIT m_main->FileDataArrive(0);
        } else if (step == "ModelChange") {
            Q_EMIT m_main->ModelChange(mcVK514);
        } else if (step == "Start") {
            Click(*t, 1);
        } else if (step == "Stop") {
            Click(*t, 2);
        } else if (step == "Graph") {
            Click(*t, 4);
        } else {
            // An unknown step fails the test rather than being skipped, so a misspelt step cannot
            // pass unnoticed.
            QFAIL(qPrintable("unknown step " + step));
        }
    }
}

void TestTables::buttonStates_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("state"); // Start, Stop, interval entry enabled
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("intervalShown");
    QTest::addColumn<QString>("rows"); // sample numbers and values shown

    // Each row gives the steps, then Start/Stop/interval entry, copy enabled, interval shown, and
    // "number:value" for each sample row.
    QTest::newRow("idle") << QStringList{"load"} << "off off on" << false << false << "";
    QTest::newRow("idle during a recording is appending")
        << QStringList{"realtime", "load"} << "off on off" << false << true << "";
    QTest::newRow("appending") << QStringList{"load", "realtime", "TestStart", "DataArrive",
                                              "DataArrive"}
                               << "off on off" << false << true << "1:20.0 2:21.0";
    QTest::newRow("paused by Stop")
        << QStringList{"load", "realtime", "TestStart", "DataArrive", "Stop"} << "off off on"
        << false << true << "1:20.0";
    QTest::newRow("ready after a sample while paused")
        << QStringList{"load", "realtime", "TestStart", "DataArrive", "Stop", "DataArrive"}
        << "on off on" << false << true << "1:20.0";
    QTest::newRow("ready while idle")
        << QStringList{"load", "realtime", "DataArrive"} << "on off on" << false << true << "";
    QTest::newRow("ready stays ready")
        << QStringList{"load", "DataArrive", "DataArrive"} << "on off on" << false << false << "";
    // Start empties the table: only the sample after it, 22.0, is shown, as number 1.
    QTest::newRow("Start from ready appends afresh")
        << QStringList{"load", "realtime",   "TestStart", "DataArrive",
                       "Stop", "DataArrive", "Start",     "DataArrive"}
        << "off on off" << false << true << "1:22.0";
    QTest::newRow("paused by the end of the run")
        << QStringList{"load", "realtime", "TestStart", "DataArrive", "TestStop"} << "off off on"
        << false << true << "1:20.0";
    QTest::newRow("graph while appending enables copy")
        << QStringList{"load", "realtime", "TestStart", "Graph"} << "off on off" << true << true
        << "";
    QTest::newRow("copy obeys the rule at the next state change")
        << QStringList{"load", "realtime", "TestStart", "Graph", "Stop"} << "off off on" << false
        << true << "";
    QTest::newRow("ready in chart view enables copy")
        << QStringList{"load", "realtime", "TestStart", "Graph", "Stop", "DataArrive"}
        << "on off on" << true << true << "";
    QTest::newRow("frozen by a download") << QStringList{"load", "log", "LogDataArrive"}
                                          << "off off off" << false << false << "1:30.0";
    QTest::newRow("frozen in chart view keeps copy off")
        << QStringList{"load", "Graph", "log", "LogDataArrive"} << "off off off" << false << false
        << "1:30.0";
    QTest::newRow("download end then TestStop in chart view")
        << QStringList{"load", "Graph", "log", "LogDataArrive", "TestStop"} << "off off on" << true
        << false << "1:30.0";
    // A download signal carrying 5 leaves the table empty and the window not frozen.
    QTest::newRow("only the end of a download rebuilds")
        << QStringList{"load", "log", "LogDataArrive 5"} << "off off on" << false << false << "";
    QTest::newRow("frozen by a file") << QStringList{"load", "file", "FileDataArrive"}
                                      << "off off off" << false << false << "1:30.0";
    QTest::newRow("file in chart view enables copy")
        << QStringList{"load", "Graph", "file", "FileDataArrive"} << "off off off" << true << false
        << "1:30.0";
    QTest::newRow("window opened over a file is frozen")
        << QStringList{"file", "load"} << "off off off" << false << false << "1:30.0";
    QTest::newRow("a sample while frozen offers Start")
        << QStringList{"load", "file", "FileDataArrive", "DataArrive"} << "on off on" << false
        << false << "1:30.0";
    // A model change empties the rows but keeps the paused state.
    QTest::newRow("model change empties and keeps the state")
        << QStringList{"load", "realtime", "TestStart", "DataArrive", "Stop", "ModelChange"}
        << "off off on" << false << true << "";
    QTest::newRow("model change while appending keeps appending")
        << QStringList{"load", "realtime", "TestStart", "DataArrive", "ModelChange", "DataArrive"}
        << "off on off" << false << true << "1:21.0";
    QTest::newRow("TestStart disables copy in chart view")
        << QStringList{"load", "Graph", "realtime", "TestStart"} << "off on off" << false << true
        << "";
}

void TestTables::buttonStates()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, state);
    QFETCH(bool, copy);
    QFETCH(bool, intervalShown);
    QFETCH(QString, rows);

    // RunSteps sets t once a "load" step runs; the QVERIFY catches a data row without one.
    frmTableData *t = nullptr;
    RunSteps(t, steps);
    QVERIFY(t);
    QCOMPARE(ButtonState(*t), state);
    // Copy is button 5; print, button 6, stays enabled in every case.
    QCOMPARE(t->tlbMenuButton(5)->isEnabled(), copy);
    QCOMPARE(t->IntervalShown(), intervalShown);
    QStringList shown;
    // Sample rows start at row 4, each shown as "number:value".
    for (int r = 4; r < t->Rows().Rows(); ++r)
        shown << t->Rows().TextMatrix(r, 0) + ':' + t->Rows().TextMatrix(r, 4);
    QCOMPARE(shown.join(' '), rows);
    // Print is never switched off.
    QVERIFY(t->tlbMenuButton(6)->isEnabled());
}

void TestTables::graphButtonSwapsTableAndChart()
{
    frmTableData *t = OpenTable("T1");
    QCOMPARE(t->tlbMenuButton(1)->toolTip(), QStringLiteral("Start"));
    QCOMPARE(t->tlbMenuButton(2)->toolTip(), QStringLiteral("Stop"));
    // Index 3 is a separator, so the buttons keep positions 1, 2, 4, 5 and 6.
    QVERIFY(t->tlbMenuButton(3)->isSeparator());
    QCOMPARE(t->tlbMenuButton(4)->toolTip(), QStringLiteral("Graph"));
    QCOMPARE(t->tlbMenuButton(5)->toolTip(), QStringLiteral("CopytoClipboard"));
    QCOMPARE(t->tlbMenuButton(6)->toolTip(), QStringLiteral("Print"));
    // Graph is checkable, so its checked state marks the chart view.
    QVERIFY(t->tlbMenuButton(4)->isCheckable());

    QVERIFY(!t->Table()->isHidden());
    QVERIFY(t->Chart().widget()->isHidden());
    Click(*t, 4);
    QVERIFY(t->Table()->isHidden());
    QVERIFY(!t->Chart().widget()->isHidden());
    QVERIFY(t->tlbMenuButton(5)->isEnabled());
    // The copy is the chart's picture.
    QApplication::clipboard()->clear();
    // Copy in chart view puts a picture of the chart on the clipboard; divided by the device pixel
    // ratio its size equals the chart widget's.
    Click(*t, 5);
    const QImage copied = QApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    QCOMPARE(copied.size() / copied.devicePixelRatio(), t->Chart().widget()->size());
    Click(*t, 4);
    QVERIFY(!t->Table()->isHidden());
    QVERIFY(t->Chart().widget()->isHidden());
    QVERIFY(!t->tlbMenuButton(5)->isEnabled());
}

void TestTables::chartRedrawnWhenShownAgain()
{
    // Points that came while the window was minimized are drawn once it is shown again,
    // not at the next sample.
    frmTableData *t = ChartOfRecording({"20.0", "30.0"});
    auto *frame = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    QVERIFY(frame);
    // The chart's first QTimer child is taken as its replot timer; waiting for it to go idle means
    // no replot is pending before each step.
    const QTimer *replot = t->Chart().findChild<QTimer *>();
    QVERIFY(replot);
    QTRY_VERIFY(!replot->isActive());
    // Two samples arrive while minimized, and the timer must settle again so that a replot due to
    // them cannot explain what shows later.
    frame->showMinimized();
    Record(T1Sample("80.0"), 2);
    Record(T1Sample("-40.0"), 3);
    QTRY_VERIFY(!replot->isActive());
    frame->showNormal();
    QCustomPlot *plot = t->Chart().widget();
    QTRY_VERIFY(plot->isVisible());
    QCoreApplication::processEvents();
    // The picture right after showing again must equal one taken after a fresh replot.
    const QImage shown = plot->grab().toImage();
    plot->replot();
    QVERIFY2(plot->grab().toImage() == shown, "the chart still shows the points of before");
}

void TestTables::chartDateLabelsKeepApartAfterAResize()
{
    // Made narrow after the last sample: nothing but the resize redraws the axis.
    frmTableData *t = ChartOfRecording(QStringList(40, QStringLiteral("20.0")));
    auto *frame = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    QVERIFY(frame);
    frame->resize(1000, 400);
    QCustomPlot *plot = t->Chart().widget();
    plot->replot();
    // After the replot at 1000 pixels wide, only the resize to 330 can change the tick spacing.
    frame->resize(330, 400);
    QTRY_VERIFY(plot->axisRect()->width() < 300);
    QCoreApplication::processEvents();
    const QVector<double> ticks = plot->xAxis->tickVector();
    // The width of a date-shaped text in the tick font stands for a label line; neighbouring ticks
    // must be at least that far apart.
    const int labelWidth =
        QFontMetrics(plot->xAxis->tickLabelFont()).horizontalAdvance(QStringLiteral("0000/00/00"));
    for (int i = 1; i < ticks.size(); ++i) {
        const double apart =
            plot->xAxis->coordToPixel(ticks[i]) - plot->xAxis->coordToPixel(ticks[i - 1]);
        QVERIFY2(apart >= labelWidth, "the date and time labels overlap");
    }
}

void TestTables::intervalEntryRepairedOnStart()
{
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    // A new window takes the five-second interval set in init.
    QCOMPARE(t->IntervalEntry()->Value(), QTime(0, 0, 5));
    Q_EMIT m_main->TestStart();
    Click(*t, 2);
    // After Stop, a zero interval is entered; the sample that follows makes the window ready, and
    // Start must put the interval back to five seconds and resume appending.
    t->IntervalEntry()->SetValue(QTime(0, 0, 0));
    Record(T1Sample("20.0"), 0);
    Click(*t, 1);
    QCOMPARE(t->IntervalEntry()->Value(), QTime(0, 0, 5));
    QCOMPARE(ButtonState(*t), QStringLiteral("off on off"));
}

// ---------------------------------------------------------------- chart

void TestTables::scaleAxis_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("bottomLow");
    QTest::addColumn<double>("bottomHigh");

    // Values 20 to 21 span 1; ten per cent of that is under 2.5, so 2.5 is added on each side,
    // 17.5 to 23.5, and the bottom axis spans sample numbers 1 to 2.
    QTest::newRow("small range takes 2.5")
        << QStringList{"20.0", "21.0"} << 17.5 << 23.5 << 1.0 << 2.0;
    // 0 to 100 spans 100, so ten per cent, 10, goes on each side.
    QTest::newRow("ten per cent of the range")
        << QStringList{"0.0", "100.0"} << -10.0 << 110.0 << 1.0 << 2.0;
    // One value has no span: ten per cent of it, 5, pads 50 to 45 and 55, and the bottom axis runs
    // 0 to 2 around the single sample.
    QTest::newRow("one value: ten per cent of it")
        << QStringList{"50.0"} << 45.0 << 55.0 << 0.0 << 2.0;
    // Ten per cent of 10 is 1, under 2.5, so 2.5 pads each side: 7.5 to 12.5.
    QTest::newRow("one small value takes 2.5") << QStringList{"10.0"} << 7.5 << 12.5 << 0.0 << 2.0;
    // Two equal negative values: 2.5 on each side, -42.5 to -37.5.
    QTest::newRow("one negative value takes 2.5")
        << QStringList{"-40.0", "-40.0"} << -42.5 << -37.5 << 1.0 << 2.0;
    // The marks plot at 1370 and -200, OPEN not at all: the span 1570 gives ten per cent 157, so
    // -357 to 1527, while the bottom axis still spans x 1 to 3.
    QTest::newRow("marks sit on the limits")
        << QStringList{"OFL", "OPEN", " -OFL"} << -357.0 << 1527.0 << 1.0 << 3.0;
}

void TestTables::scaleAxis()
{
    QFETCH(QStringList, values);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, bottomLow);
    QFETCH(double, bottomHigh);

    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    Q_EMIT m_main->TestStart();
    // Before the first point.
    QCOMPARE(t->Chart().LeftRange().lower, 0.0);
    QCOMPARE(t->Chart().LeftRange().upper, 20.0);
    for (int i = 0; i < values.size(); ++i)
        Record(T1Sample(values[i]), i);
    QCOMPARE(t->Chart().LeftRange().lower, low);
    QCOMPARE(t->Chart().LeftRange().upper, high);
    QCOMPARE(t->Chart().BottomRange().lower, bottomLow);
    QCOMPARE(t->Chart().BottomRange().upper, bottomHigh);

    // TableChart::AxisRange, given the lowest and highest plotted y, must yield the same range, so
    // the live scaling and the stand-alone rule agree.
    double lo = 0;
    double hi = 0;
    double min = 1e300;
    double max = -1e300;
    for (const QPointF &p : Points(*t)) {
        min = std::min(min, p.y());
        max = std::max(max, p.y());
    }
    TableChart::AxisRange(min, max, lo, hi);
    QCOMPARE(lo, low);
    QCOMPARE(hi, high);
}

void TestTables::blockNegativeScroll_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("newMin");
    QTest::addColumn<bool>("allow");
    // Axis 3 and axis 2 are the bottom and left axes as the row names call them; only a bottom
    // range starting below zero is refused.
    QTest::newRow("bottom below zero") << 3 << -0.5 << false;
    QTest::newRow("bottom at zero") << 3 << 0.0 << true;
    QTest::newRow("left below zero") << 2 << -50.0 << true;
}

void TestTables::blockNegativeScroll()
{
    QFETCH(int, axis);
    QFETCH(double, newMin);
    QFETCH(bool, allow);
    // A range 10 wide starting at newMin; allowed starts true so only a refusal can change it.
    double min = newMin;
    double max = newMin + 10;
    bool allowed = true;
    TableChart::BlockNegativeScroll(axis, min, max, allowed);
    QCOMPARE(allowed, allow);
}

void TestTables::chartDragRefusedBelowZero()
{
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    Q_EMIT m_main->TestStart();
    // Ten samples 20.0 to 29.0 span 9, so the left axis is padded by 2.5 to 17.5 and 31.5, and the
    // bottom spans 1 to 10.
    for (int i = 0; i < 10; ++i)
        Record(T1Sample(QString::number(20 + i) + ".0"), i);
    Click(*t, 4);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    t->parentWidget()->resize(600, 400);
    QTRY_VERIFY(t->Chart().widget()->width() > 400);
    QCustomPlot *plot = t->Chart().widget();
    plot->replot();
    // Dragging from the centre by half the axis rect's width and a third of its height moves the
    // view towards lower x and higher y.
    const QRect area = plot->axisRect()->rect();
    const QPoint from = area.center();
    // Drag the contents right and down: the bottom axis would start below 0, the left may.
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, from + QPoint(area.width() / 2, area.height() / 3));
    QTest::mouseRelease(plot, Qt::LeftButton, {},
                        from + QPoint(area.width() / 2, area.height() / 3));
    // The bottom range keeps its lower end at 1 since the move below zero was refused, while the
    // left range did move: its upper end passes 31.5.
    QCOMPARE(t->Chart().BottomRange().lower, 1.0);
    QVERIFY(t->Chart().LeftRange().upper > 29.0 + 2.5);
}

void TestTables::chartLabelsFitAfterAResize_data()
{
    // The sizes a tiled window gets: a column of three, a row of three.
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::newRow("wide to narrow") << QSize(1000, 400) << QSize(330, 580);
    QTest::newRow("tall to short") << QSize(1000, 580) << QSize(1000, 190);
}

void TestTables::chartLabelsFitAfterAResize()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    Q_EMIT m_main->TestStart();
    // Values -300.0 to 258.0 in steps of 62 give the left axis signed labels several digits wide.
    for (int i = 0; i < 10; ++i)
        Record(T1Sample(QString::number(-300 + 62 * i) + ".0"), i);
    Click(*t, 4);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QCustomPlot *plot = t->Chart().widget();
    t->parentWidget()->resize(before);
    // Waits until the chart's width is on the same side of 600 pixels as the size the window was
    // given.
    QTRY_COMPARE(plot->width() > 600, before.width() > 600);
    plot->replot();
    // The spy starts after the first replot, so any entry proves the chart replotted by itself
    // after the second resize.
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    t->parentWidget()->resize(after);
    QTRY_VERIFY(!replots.isEmpty()); // the chart redraws at its new size by itself

    // No two labels of an axis on top of one another, once the chart has settled.
    const auto overlaps = [plot]() -> QString {
        // Bottom labels hold date and time on separate lines, so the widest line decides how far
        // apart ticks must be; left ticks need one font height between them, and no ticks on
        // either axis counts as a failure.
        const QFontMetrics bottomFont(plot->xAxis->tickLabelFont());
        int widest = 0;
        for (const QString &label : plot->xAxis->tickVectorLabels()) {
            for (const QString &line : label.split(QLatin1Char('\n')))
                widest = std::max(widest, bottomFont.horizontalAdvance(line));
        }
        const QVector<double> bottom = plot->xAxis->tickVector();
        for (int i = 1; i < bottom.size(); ++i) {
            const double apart =
                plot->xAxis->coordToPixel(bottom[i]) - plot->xAxis->coordToPixel(bottom[i - 1]);
            if (apart < widest)
                return QStringLiteral("bottom labels %1 px apart, %2 px wide")
                    .arg(apart)
                    .arg(widest);
        }
        const QVector<double> left = plot->yAxis->tickVector();
        const int high = QFontMetrics(plot->yAxis->tickLabelFont()).height();
        for (int i = 1; i < left.size(); ++i) {
            const double apart =
                plot->yAxis->coordToPixel(left[i - 1]) - plot->yAxis->coordToPixel(left[i]);
            if (apart < high)
                return QStringLiteral("left labels %1 px apart, %2 px high").arg(apart).arg(high);
        }
        return bottom.isEmpty() || left.isEmpty() ? QStringLiteral("no labels") : QString();
    };
    // QTRY_COMPARE polls, giving the chart time to settle after the resize.
    QTRY_COMPARE(overlaps(), QString());
}

void TestTables::chartTitlesAndColour()
{
    // The titles name the unit of the data held: a store laid out under each setting.
    gUnit = ucKelvin;
    // The grid is laid out anew under Kelvin before the window opens; the bottom title's leading
    // newline is part of the expected text.
    InitDataGrid(m_main->grdFile, dmNone, QDateTime::currentDateTime());
    frmTableData *t = OpenTable("T2");
    QCOMPARE(t->Chart().BottomTitle(), QStringLiteral("\nDate/Time"));
    QCOMPARE(t->Chart().LeftTitle(), QStringLiteral("Temp(K)"));
    // The colour is the graph window's for the channel; asking loaded it, hidden.
    QVERIFY(frmGraphData::loaded());
    QVERIFY(!frmGraphData::loaded()->isVisible());
    // The chart's series colour equals the colour the graph window gives the same channel.
    QCOMPARE(t->Chart().SeriesColor(), frmGraphData::loaded()->SeriesColor("T2"));

    gUnit = ucFahrenheit;
    InitDataGrid(m_main->grdFile, dmNone, QDateTime::currentDateTime());
    // A model change makes the window take the new unit and the colour again.
    Q_EMIT m_main->ModelChange(mcVK514);
    QCOMPARE(t->Chart().LeftTitle(), QStringLiteral("Temp(˚F)"));
    QCOMPARE(t->Chart().SeriesColor(), frmGraphData::loaded()->SeriesColor("T2"));
}

void TestTables::columnWidthsFollowTheWindow()
{
    frmTableData *t = OpenTable("T1");
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    QVERIFY(sub);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Three widths, each waited for until the table window fills the sub-window's contents.
    for (const int width : {533, 800, 420}) {
        sub->resize(width, 333);
        QTRY_COMPARE(t->width(), sub->contentsRect().width());
        const QTableView *view = t->Table();
        const int inner = view->viewport()->width();
        // Column 0 is 36 pixels, columns 1 to 4 share the rest equally within 2 pixels, and column
        // 5 takes what is left. Example: a 500-pixel viewport gives share (500 - 40) / 5 = 92 and
        // column 5 500 - 36 - 368 - 4 = 92.
        QCOMPARE(view->columnWidth(0), 36);
        const int share = view->columnWidth(1);
        QVERIFY2(std::abs((inner - 36 - 4) - 5 * share) <= 2, qPrintable(QString::number(share)));
        for (int c = 2; c <= 4; ++c)
            QCOMPARE(view->columnWidth(c), share);
        QCOMPARE(view->columnWidth(5), inner - 36 - 4 * share - 4);
        // The table and the chart follow the window.
        QCOMPARE(view->width(), t->width());
    }
    // Sized as the opener sizes it: the document window follows.
    t->resize(600, 380);
    // Resizing the table window itself makes the sub-window's contents follow to the same size.
    QTRY_COMPARE(sub->contentsRect().size(), QSize(600, 380));
    QCOMPARE(t->size(), QSize(600, 380));
}

// ---------------------------------------------------------------- print

void TestTables::printHeader_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("header"); // first line; empty: the date line only
    QTest::addColumn<bool>("chartView");

    // A recording's header names the interval, a download its kind, a file its name; with no data
    // the date line comes first.
    QTest::newRow("recording") << int(dmRealTime) << "T1"
                               << ""
                               << "Real Time Data - T1 (Interval:00:00:05)" << false;
    QTest::newRow("downloaded log") << int(dmLogData) << "T1-T2"
                                    << ""
                                    << "Logged Data - T1-T2" << true;
    QTest::newRow("opened file") << int(dmFileData) << "T2"
                                 << "run1.csv"
                                 << "run1.csv - T2" << false;
    QTest::newRow("no data") << int(dmNone) << "T3"
                             << ""
                             << "" << false;
}

void TestTables::printHeader()
{
    QFETCH(int, mode);
    QFETCH(QString, channel);
    QFETCH(QString, fileName);
    QFETCH(QString, header);
    QFETCH(bool, chartView);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    int asked = 0;
    // Counts every dialog asked for; only the printer dialog is accepted, printing to a PDF in the
    // temporary folder so the output can be read back as text.
    CommonDialog::SetHandler([&](CommonDialog::Kind kind, CommonDialog &) {
        ++asked;
        if (kind != CommonDialog::dlgPrinter)
            return false;
        CommonDialog::Printer().setOutputFormat(QPrinter::PdfFormat);
        CommonDialog::Printer().setOutputFileName(pdf);
        return true;
    });
    QStringList messages;
    // Every message is collected and answered OK, so a message during printing fails the test with
    // its text instead of waiting for an answer.
    SetMsgHandler([&](const QString &prompt, int, const QString &) {
        messages << prompt;
        return vbOK;
    });

    FillStore(mcVK514, qint16(mode),
              mode == dmNone ? QList<Sample>() : QList<Sample>{T1Sample("20.0"), T1Sample("25.0")});
    m_main->msFileName = fileName;
    frmTableData *t = OpenTable(channel);
    if (chartView)
        Click(*t, 4);
    // The minute is read before and after the click, so the printed time matches one of them even
    // if the minute turns while printing.
    const QString before = QDateTime::currentDateTime().toString("yyyy/MM/dd hh:mm");
    Click(*t, 6);
    const QString after = QDateTime::currentDateTime().toString("yyyy/MM/dd hh:mm");
    QCOMPARE(asked, 1);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));

    QProcess text;
    // The PDF is turned into text with its layout kept, and the non-empty lines are trimmed; an
    // environment variable prints them for inspection.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(text.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString &line : lines)
        trimmed << line.trimmed();
    QVERIFY(!trimmed.isEmpty());
    if (qEnvironmentVariableIsSet("VK510_SHOW_PDF"))
        qDebug().noquote() << trimmed.join('\n');
    int first = 0;
    if (!header.isEmpty()) {
        QCOMPARE(trimmed[0], header);
        first = 1;
    }
    // Right under the header, or first when there is none, must come the printing time with its
    // seconds.
    const QRegularExpression dateLine("^(\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}):\\d{2}$");
    const auto match = dateLine.match(trimmed[first]);
    QVERIFY2(match.hasMatch(), qPrintable(trimmed[first]));
    QVERIFY(match.captured(1) == before || match.captured(1) == after);
    // The chart itself is on the page below the header: its axis titles.
    QVERIFY2(trimmed.contains("Date/Time"), qPrintable(trimmed.join('\n')));
    QVERIFY(trimmed.join(' ').contains("Temp(˚C)"));
    // The title is for the paper only.
    QCOMPARE(t->Chart().widget()->plotLayout()->rowCount(), 1);
}

void TestTables::printCancelledPrintsNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    // Every dialog is refused, though a PDF target is set first, so a file appearing would mean
    // printing went on after the cancel.
    CommonDialog::SetHandler([&](CommonDialog::Kind, CommonDialog &) {
        CommonDialog::Printer().setOutputFormat(QPrinter::PdfFormat);
        CommonDialog::Printer().setOutputFileName(pdf);
        return false;
    });
    frmTableData *t = OpenTable("T1");
    Click(*t, 6);
    QVERIFY(!QFile::exists(pdf));
}

void TestTables::closedWindowHearsNothing()
{
    m_main->mnMode = dmRealTime;
    frmTableData *t = OpenTable("T1");
    // The QPointer becomes null once the window is deleted, which closing its sub-window leads to.
    QPointer<frmTableData> watch(t);
    Q_EMIT m_main->TestStart();
    Record(T1Sample("20.0"), 0);
    QVERIFY(t->parentWidget()->close());
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 0);
    // A sample and a stop arriving after the window is gone must reach nothing.
    Record(T1Sample("21.0"), 1);
    Q_EMIT m_main->TestStop();
}

void TestTables::windowsGoWithTheMainWindow()
{
    // Closing the program with table windows open: each lets go of a main window that is
    // being destroyed (the sanitizer build checks how).
    m_main->mnMode = dmRealTime;
    // The QPointers watch the windows without owning them; resetting the main window must delete
    // both before it returns and unload the graph window.
    const QPointer<frmTableData> t1(OpenTable("T1"));
    const QPointer<frmTableData> t2(OpenTable("T2"));
    Q_EMIT m_main->TestStart();
    Record(T1Sample("20.0"), 0);
    m_main.reset();
    QVERIFY(t1.isNull());
    QVERIFY(t2.isNull());
    QCOMPARE(frmGraphData::loaded(), nullptr);
}

void TestTables::fileOpenedThroughTheFileMenu()
{
    // A two-input recording saved as run1.csv, opened again while a T2 window is open.
    FillStore(mcVK512, dmRealTime,
              {{"20.0", "1234.5", "", "", "21.0"}, {"21.0", "OPEN", "", "", "21.0"}});
    // The recording is saved as comma text, then the store is emptied under a one-input model with
    // no data mode, so the T2 window opens empty and the file must bring in its rows.
    QTemporaryDir dir;
    const QString csv = dir.filePath("run1.csv");
    QVERIFY(m_main->grdFile.SaveGrid(csv, FlexGrid::flexFileCommaText));
    RawData.Model = mcVK511;
    m_main->mnMode = dmNone;
    InitDataGrid(m_main->grdFile, dmNone, QDateTime::currentDateTime());
    frmTableData *t = OpenTable("T2");

    const QString pdf = dir.filePath("table.pdf");
    // The open dialog is answered with the CSV's path and the printer dialog with a PDF target;
    // any other dialog is refused.
    CommonDialog::SetHandler([&](CommonDialog::Kind kind, CommonDialog &dlg) {
        if (kind == CommonDialog::dlgOpen) {
            dlg.FileName = csv;
            return true;
        }
        CommonDialog::Printer().setOutputFormat(QPrinter::PdfFormat);
        CommonDialog::Printer().setOutputFileName(pdf);
        return kind == CommonDialog::dlgPrinter;
    });
    QStringList messages;
    SetMsgHandler([&](const QString &prompt, int, const QString &) {
        messages << prompt;
        return vbOK;
    });
    // The File > Open action is found by its object name and triggered as a menu click would.
    m_main->findChild<QAction *>("mnuFileOpen")->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));

    // The window shows the file's second-input texts; the OPEN row has no point, the maximum is
    // the first sample, and every button is off as after any file.
    QCOMPARE(RowText(*t, 4), QStringLiteral("2026/01/02|03:04:05|21.0|1,234.5|˚C"));
    QCOMPARE(RowText(*t, 5), QStringLiteral("2026/01/02|03:04:06|21.0|OPEN|˚C"));
    QCOMPARE(RowText(*t, 2), QStringLiteral("2026/01/02|03:04:05|21.0|1,234.5|˚C"));
    QCOMPARE(ButtonState(*t), QStringLiteral("off off off"));
    QCOMPARE(PointsText(*t), QStringLiteral("1:1234.5"));

    Click(*t, 6);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    // The printed page's first text line is the header naming the file and the channel.
    QCOMPARE(QString::fromUtf8(text.readAllStandardOutput()).split('\n').first().trimmed(),
             QStringLiteral("run1.csv - T2"));
}

// Creates the application and runs every private slot of TestTables, with init before and cleanup
// after each.
QTEST_MAIN(TestTables)
#include "tst_tables.moc"
