// The graph window driven as the program drives it: through the main window's data events,
// with samples in ConvData and stores in grdFile prepared here.
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "tests/support/PrintedPage.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/GraphCursorTool.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{

// Equals SampleTime(0), the stamp of the first sample. On the chart it appears as a point label
// with the space replaced by a carriage return and line feed, as the expected texts in the live
// tests show.
const QString kTime1 = QStringLiteral("2026/01/02 03:04:05");

// The four channel readings of one sample as text, the way the store holds them. A reading can be
// a number, an over-range mark such as "OFL" or " -OFL", "OPEN", unreadable text or empty, and the
// tests expect each kind to be drawn differently.
struct Sample {
    QString t1, t2, t3, t4;
};

/// "x y label" per point of a line; label "-" when the point has none.
QStringList Points(const FastLineSeries *series)
{
    // The null check sits in the loop condition, so a title the model does not draw gives an empty
    // list instead of a crash. QString::arg formats the numbers, so 25.3 stays "25.3" while 10.0
    // prints as "10", which is why the expected texts mix both forms.
    QStringList points;
    for (int i = 0; series && i < series->Count(); ++i) {
        const QString label = series->Label(i);
        points << QStringLiteral("%1 %2 %3")
                      .arg(series->XValue(i))
                      .arg(series->YValue(i))
                      .arg(label.isEmpty() ? QStringLiteral("-") : label);
    }
    return points;
}

// Sample k is stamped k seconds after 2026/01/02 03:04:05, so k = 9 gives 03:04:14. The format
// matches the stamps written into ConvData.DateTime and the text the cursor's time label is
// expected to show.
QString SampleTime(int k)
{
    return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))
        .addSecs(k)
        .toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

/// Whether a pixel is part of a black line (an axis), not of a coloured one.
bool IsBlackLine(QRgb pixel)
{
    // A pixel counts only when it is dark (brightest channel under 110) and nearly grey (channels
    // within 30 of each other). None of the seven line colours in designOfTheWindow passes: the
    // grey 128,128,128 and the brown 128,64,64 both fail the darkness test, so only axes and
    // similar black ink are found.
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high < 110 && high - low < 30;
}

/// The printed plot frame in points: its left edge is the longest vertical black line on the
/// page (the left axis), its bottom edge the longest horizontal one (the bottom axis).
QRectF PlotFrame(const PrintedPage &page)
{
    const QImage &picture = page.picture();
    // First pass, row by row: the longest run of consecutive black pixels anywhere on the page.
    // rowY is its row and rowEnd its last pixel, so the bottom axis yields both the frame's bottom
    // and its right edge. The strict comparison keeps the first of equally long runs.
    int rowLength = 0, rowY = 0, rowEnd = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = IsBlackLine(picture.pixel(x, y)) ? run + 1 : 0;
            if (run > rowLength) {
                rowLength = run;
                rowY = y;
                rowEnd = x;
            }
        }
    }
    // Second pass, column by column, finds the left axis the same way. columnTop is the pixel
    // where that run began, found by stepping back run - 1 pixels from where the run was at its
    // longest.
    int columnLength = 0, columnX = 0, columnTop = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int run = 0;
        for (int y = 0; y < picture.height(); ++y) {
            run = IsBlackLine(picture.pixel(x, y)) ? run + 1 : 0;
            if (run > columnLength) {
                columnLength = run;
                columnX = x;
                columnTop = y - run + 1;
            }
        }
    }
    // The rectangle runs from the top of the left axis to the right end of the bottom axis, and
    // the page converts it from image pixels to points so it can be compared with the page layout.
    return page.toPoints(QRect(QPoint(columnX, columnTop), QPoint(rowEnd, rowY)));
}

// Formats a rectangle with one decimal place, used only in failure messages.
QString Describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2)-(%3, %4) pt")
        .arg(r.left(), 0, 'f', 1)
        .arg(r.top(), 0, 'f', 1)
        .arg(r.right(), 0, 'f', 1)
        .arg(r.bottom(), 0, 'f', 1);
}

/// Whether inner lies inside outer, give or take slack points.
bool Inside(const QRectF &inner, const QRectF &outer, double slack = 0.5)
{
    // Grows outer by slack on every side before testing containment. Slack 0 demands strict
    // containment, 1.0 lets an edge stick out by one point, and the default half point is used for
    // ink against the printable area.
    return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
}

} // namespace

// Each slot drives the one graph window through the main window's signals and the shared globals
// RawData, ConvData, gUnit and gInterval. Because those globals and the grid outlive a test, init
// and cleanup reset them so no test depends on the order the others run in.
class TestGraph : public QObject
{
    Q_OBJECT

  private:
    // Owns the main window for the whole run. cleanupTestCase destroys it explicitly so it can
    // check that the graph window is destroyed along with it.
    std::unique_ptr<frmMdiMain> m_main;
    // Every prompt passed to the message handler installed in initTestCase. init clears it, and
    // tests expect it either empty or holding exactly the one message they provoke.
    QList<QString> m_messages;
    // Restored in cleanup, because printFitsThePage changes the paper, orientation and margins of
    // that shared printer and later print tests must start from the same page.
    QPageLayout m_printerLayout; // the shared printer's page as the program starts

    // Returns the loaded graph form, or null when none is loaded. The helpers below dereference it
    // without checking, so they are only used after load, record or instance has created the
    // window.
    frmGraphData *window() const { return frmGraphData::loaded(); }
    GraphChart *chart() const
    {
        // The chart is looked up by object name on every call, so it follows a window that was
        // unloaded and loaded again.
        return window()->findChild<GraphChart *>(QStringLiteral("grpData"));
    }
    // Matches each graph's name against the title and returns the FastLineSeries at the same
    // index. The result is nullptr when the current model draws no line with that title.
    FastLineSeries *series(const QString &title) const
    {
        for (int i = 0; i < chart()->graphCount(); ++i) {
            if (chart()->graph(i)->name() == title)
                return chart()->Series(i);
        }
        return nullptr;
    }
    // Titles in chart order, which the tests also expect as the legend order.
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < chart()->graphCount(); ++i)
            list << chart()->graph(i)->name();
        return list;
    }
    // Toolbar buttons are found by tooltip. Separators carry no tip and are never returned, and an
    // unknown tip gives nullptr.
    QAction *button(const QString &tip) const
    {
        for (QAction *action :
             window()->findChild<QToolBar *>(QStringLiteral("tlbMenu"))->actions()) {
            if (action->toolTip() == tip)
                return action;
        }
        return nullptr;
    }
    QLabel *label(const char *name) const
    {
        return window()->findChild<QLabel *>(QLatin1String(name));
    }
    QWidget *panel(const char *name) const
    {
        return window()->findChild<QWidget *>(QLatin1String(name));
    }

    /// Loads the graph window for a model and a kind of data and shows it.
    void load(qint16 model, qint16 mode = dmNone)
    {
        RawData.Model = model;
        m_main->mnMode = mode;
        frmGraphData::instance()->Show();
        chart()->replot();
    }
    /// One live sample through DataArrive.
    void live(const Sample &s, const QString &time)
    {
        // Fills the same globals and grid row that stored data uses, then signals the main
        // window's data event. The argument is the grid's row count less SheetFirstDataRow, taken
        // after the row is added.
        ConvData.DateTime = time;
        ConvData.T1 = s.t1;
        ConvData.T2 = s.t2;
        ConvData.T3 = s.t3;
        ConvData.T4 = s.t4;
        ::AddDataRow(m_main->grdFile);
        Q_EMIT m_main->DataArrive(m_main->grdFile.Rows() - SheetFirstDataRow);
    }
    /// A recording: TestStart, then samples k = 0.. with T1 = values[k], T2 one more, T3
    /// three more and T4 two more (so T1-T2 is -1 and T3-T4 is +1).
    void record(qint16 model, const QList<double> &values)
    {
        // Loads for a recording, empties the store and sends TestStart, so sample numbers restart
        // at x = 1 for the model in RawData.Model. For example, values {20.0} give T1 20.0, T2
        // 21.0, T3 23.0 and T4 22.0. The final replot applies whatever ranges the samples left.
        load(model, dmRealTime);
        ::InitDataGrid(m_main->grdFile, dmRealTime, QDateTime::currentDateTime());
        Q_EMIT m_main->TestStart();
        for (int k = 0; k < values.size(); ++k) {
            // Formats every channel with one decimal place, so the value 20 is stored as "20.0".
            const auto text = [&](double add) { return QString::number(values[k] + add, 'f', 1); };
            live({text(0), text(1), text(3), text(2)}, SampleTime(k));
        }
        chart()->replot();
    }
    /// A store of rows for a model, as an opened file leaves it.
    void fillStore(qint16 model, int rows, const std::function<Sample(int)> &sample)
    {
        // Writes the same rows as live but sends no signal. The caller then emits FileDataArrive
        // or LogDataArrive, or loads with a mode that draws the store. The callback receives the
        // zero-based row number k.
        RawData.Model = model;
        ::InitDataGrid(m_main->grdFile, dmFileData, QDateTime::currentDateTime());
        for (int k = 0; k < rows; ++k) {
            const Sample s = sample(k);
            ConvData.DateTime = SampleTime(k);
            ConvData.T1 = s.t1;
            ConvData.T2 = s.t2;
            ConvData.T3 = s.t3;
            ConvData.T4 = s.t4;
            ::AddDataRow(m_main->grdFile);
        }
    }
    void sendMouse(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
    {
        // Supplies the global position next to the local one, as a QMouseEvent needs. sendEvent
        // delivers it to the chart synchronously, so its effect can be checked on the very next
        // line.
        QMouseEvent event(type, pos, chart()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart(), &event);
    }
    /// Presses button at from, moves to to with it held and releases it there.
    void drag(const QPointF &from, const QPointF &to, Qt::MouseButton button)
    {
        // Sends a single move between press and release, so the chart sees one jump to the target.
        // The release reports no buttons held, which ends the gesture.
        sendMouse(QEvent::MouseButtonPress, from, button, button);
        sendMouse(QEvent::MouseMove, to, Qt::NoButton, button);
        sendMouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    QPoint pixelOf(const FastLineSeries *line, int point) const
    {
        // Rounded to whole pixels, since a mouse click can only land on a pixel. Two lines at the
        // same value therefore yield the same point, which nearTwoLinesTheLowerIndexWins checks.
        return QPoint(int(std::lround(chart()->xAxis->coordToPixel(line->XValue(point)))),
                      int(std::lround(chart()->yAxis->coordToPixel(line->YValue(point)))));
    }
    QString printedText(const QString &pdf) const
    {
        QProcess pdftotext;
        // The "-" argument sends pdftotext's text to standard output. If the process cannot start
        // or does not finish within 30 seconds, the result is empty, and the print header test
        // reports that case as nothing being read.
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void designOfTheWindow();
    void seriesAfterAResetPerModel_data();
    void seriesAfterAResetPerModel();
    void aLargerModelGetsAllItsLinesBack();
    void livePointsPerModelAndMark_data();
    void livePointsPerModelAndMark();
    void liveSamplesFollowOneAnother();
    void hiddenWindowFollowsTheData();
    void unloadInsideTheLivePathEndsIt();
    void rebuildFromTheStore();
    void labelsFollowTheDataAfterEachReload_data();
    void labelsFollowTheDataAfterEachReload();
    void rebuildReportsProgress();
    void rebuildSkipsWhatCannotBeRead();
    void logDataOtherThanTheEndChangesNothing();
    void loadShowsStoredDataUnscaled();
    void autoScaleAfterLiveSamples_data();
    void autoScaleAfterLiveSamples();
    void denseLineKeepsSpikesAndGaps();
    void zoomNeverShowsNegativeSamples_data();
    void zoomNeverShowsNegativeSamples();
    void panningStopsAtSampleZero();
    void draggingARectangleZoomsIntoIt();
    void cursorReadout_data();
    void cursorReadout();
    void cursorFollowsTheClickedLine();
    void cursorFreeClickChangesNothing();
    void cursorIsDraggedOrFollowsTheMouse();
    void cursorOnALineThatWasRemoved();
    void clickPicksALineWithinFourPixels_data();
    void clickPicksALineWithinFourPixels();
    void nearTwoLinesTheLowerIndexWins();
    void closeHidesAndShowBringsBack();
    void resizeKeepsTheLegendBesideTheChart();
    void dateLabelsKeepApartAfterAResize();
    void newestSampleKeepsItsDateLabel();
    void tickLabelsFitAfterAResize_data();
    void tickLabelsFitAfterAResize();
    void copyIsOffDuringARunAndCopiesThePicture();
    void printHeaderByKindOfData_data();
    void printHeaderByKindOfData();
    void printCancelledPrintsNothing();
    void printFitsThePage_data();
    void printFitsThePage();
    void printerThatDoesNotStartIsReported();
    void checkTableFormShowsGraphOnlyWithoutTables();
    void checkTableFormCountsEveryOpenTable_data();
    void checkTableFormCountsEveryOpenTable();
    void tableColourComesFromTheSeries();
};

void TestGraph::initTestCase()
{
    // Celsius gives the "˚C" unit seen in the axis title and the read-outs. gInterval is the
    // interval the window shows for recordings and prints in their header.
    gUnit = ucCelsius;
    gInterval = QStringLiteral("00:00:05");
    SetTempRange(ttK); // 1370.0 and -200.0
    // Answers every prompt with vbOK and records its text, so no modal box can stop the run and
    // tests can assert on the messages afterwards.
    SetMsgHandler([this](const QString &prompt, int, const QString &) {
        m_messages << prompt;
        return vbOK;
    });
    // Read once, before the main window exists, so cleanup can put back the printer's starting
    // page after each test.
    m_printerLayout = CommonDialog::Printer().pageLayout();
    // The main window is created, sized and shown once for all tests. The resize tests only resize
    // the graph's own sub-window.
    m_main = std::make_unique<frmMdiMain>();
    m_main->resize(1100, 700);
    m_main->show();
}

void TestGraph::init()
{
    // Clears the messages, the model, the mode, the file name and the store. All of them persist
    // between tests otherwise, and a leftover value would change which lines and headers a test
    // sees.
    m_messages.clear();
    RawData.Model = mcUnknown;
    m_main->mnMode = dmNone;
    m_main->msFileName.clear();
    ::InitDataGrid(m_main->grdFile, dmNone, QDateTime::currentDateTime());
}

void TestGraph::cleanup()
{
    // Unloads the graph and progress windows and drops any dialog handler, so the next Print does
    // not reuse one. It also deletes every remaining sub-window, such as tables, so the
    // CheckTableForm tests start with an empty area.
    frmGraphData::unload();
    frmLogProcess::Unload();
    CommonDialog::SetHandler({});
    CommonDialog::Printer().setPageLayout(m_printerLayout);
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        delete sub;
}

void TestGraph::cleanupTestCase()
{
    // The graph window goes with the main window.
    load(mcVK514, dmRealTime);
    Q_EMIT m_main->TestStart();
    m_main.reset();
    QCOMPARE(frmGraphData::loaded(), nullptr);
    SetMsgHandler({});
}

void TestGraph::designOfTheWindow()
{
    // With no known model the chart is expected to hold all seven lines.
    load(mcUnknown);
    QCOMPARE(window()->windowTitle(), QStringLiteral("Graph"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(window()->parentWidget()));

    const QStringList design = {"T1", "T2", "T3", "T4", "T1-T2", "T1-T3", "T3-T4"};
    // Listed in the same order as design, so index i pairs a title with its pen colour and its
    // legend text colour.
    const QList<QColor> colours = {QColor(255, 0, 0),  QColor(0, 128, 0),   QColor(253, 169, 66),
                                   QColor(0, 0, 255),  QColor(128, 64, 64), QColor(128, 128, 128),
                                   QColor(255, 0, 255)};
    QCOMPARE(titles(), design);
    const auto *legend = window()->findChild<QListWidget *>(QStringLiteral("lstLegend"));
    QCOMPARE(legend->count(), 7);
    // Each line is expected to be 2 pixels wide without point markers, and its legend entry to be
    // coloured text without an icon.
    for (int i = 0; i < 7; ++i) {
        const QCPGraph *line = chart()->graph(i);
        QCOMPARE(line->pen().color(), colours[i]);
        QCOMPARE(line->pen().widthF(), 2.0);
        QCOMPARE(line->scatterStyle().shape(), QCPScatterStyle::ssNone);
        QCOMPARE(legend->item(i)->text(), design[i]);
        QCOMPARE(legend->item(i)->foreground().color(), colours[i]);
        QVERIFY(legend->item(i)->icon().isNull());
    }
    // The bottom axis title is expected to be two lines: an empty first line, then "Date/Time".
    QCOMPARE(chart()->xAxis->label().split(QLatin1Char('\n')), QStringList({"", "Date/Time"}));
    QCOMPARE(chart()->yAxis->label(), QStringLiteral("Temp(˚C)"));
    // These are the reset ranges. loadShowsStoredDataUnscaled and
    // logDataOtherThanTheEndChangesNothing expect the same values after their steps.
    QCOMPARE(chart()->xAxis->range(), QCPRange(0, 50));
    QCOMPARE(chart()->yAxis->range(), QCPRange(0, 20));

    const auto actions = window()->findChild<QToolBar *>(QStringLiteral("tlbMenu"))->actions();
    QCOMPARE(actions.size(), 12);
    // An empty tip marks a separator, so the loop checks where the separators sit as well as each
    // button's text and icon.
    const QStringList tips = {"Zoom In",   "Zoom Out", "Zoom Rect",       "Pan",
                              "",          "Cursor",   "Cursor Free",     "",
                              "Autoscale", "",         "CopytoClipboard", "Print"};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(actions[i]->isSeparator(), tips[i].isEmpty());
        // An empty tooltip is mapped to a null QString on both sides, so the comparison does not
        // trip over the difference between an empty string and a null one.
        QCOMPARE(actions[i]->toolTip().isEmpty() ? QString() : actions[i]->toolTip(),
                 tips[i].isEmpty() ? QString() : tips[i]);
        if (!tips[i].isEmpty())
            QVERIFY2(!actions[i]->icon().isNull(), qPrintable(tips[i] + " has no picture"));
    }
    // The rectangle zoom and panning start switched on, both cursors off. Later tests toggle them
    // with trigger and rely on these starting states.
    QVERIFY(button("Zoom Rect")->isChecked() && button("Pan")->isChecked());
    QVERIFY(!button("Cursor")->isChecked() && !button("Cursor Free")->isChecked());
    QVERIFY(button("Cursor")->isCheckable() && button("Cursor Free")->isCheckable());
    QVERIFY(!button("Zoom In")->isCheckable());
    // The read-out appears with the first cursor mode; the interval only for a recording.
    QVERIFY(panel("picCursor")->isHidden());
    QVERIFY(label("lblInterval")->isHidden());
}

void TestGraph::seriesAfterAResetPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("VK511") << int(mcVK511) << QStringList{"T1"};
    QTest::newRow("VK512") << int(mcVK512) << QStringList{"T1", "T2", "T1-T2"};
    QTest::newRow("VK514") << int(mcVK514) << QStringList{"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
    QTest::newRow("unknown") << int(mcUnknown)
                             << QStringList{"T1", "T2", "T3", "T4", "T1-T2", "T1-T3", "T3-T4"};
}

void TestGraph::seriesAfterAResetPerModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, expected);
    // The window is loaded for an unknown model first, so all seven lines exist. The model then
    // changes and TestStart must drop the lines the new model lacks.
    load(mcUnknown);
    RawData.Model = qint16(model);
    Q_EMIT m_main->TestStart();
    QCOMPARE(titles(), expected);
    QCOMPARE(window()->findChild<QListWidget *>(QStringLiteral("lstLegend"))->count(),
             expected.size());
}

void TestGraph::aLargerModelGetsAllItsLinesBack()
{
    // A VK514 connected after a VK512 recording: all six of its channels are drawn.
    record(mcVK512, {20.0, 21.0});
    QCOMPARE(titles().size(), 3);
    record(mcVK514, {30.0});
    QCOMPARE(titles(), QStringList({"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"}));
    QCOMPARE(Points(series("T3")), QStringList{"1 33 2026/01/02\r\n03:04:05"});
    QCOMPARE(series("T3-T4")->Count(), 1);
}

void TestGraph::livePointsPerModelAndMark_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("values");   // T1 .. T4
    QTest::addColumn<QStringList>("expected"); // "title: x y label" per point
    // kTime1 with its space replaced by a carriage return and line feed, the form every labelled
    // point carries.
    const QString label = QStringLiteral("2026/01/02\r\n03:04:05");
    QTest::newRow("VK511 one line")
        << int(mcVK511) << QStringList{"25.3", "", "", ""} << QStringList{"T1: 1 25.3 " + label};
    QTest::newRow("VK512 and its difference")
        << int(mcVK512) << QStringList{"25.3", "20.1", "", ""}
        << QStringList{"T1: 1 25.3 " + label, "T2: 1 20.1 " + label, "T1-T2: 1 5.2 " + label};
    // Only the first four values reach live, so the fifth is ignored. The differences are T1-T2 =
    // 10 - 4 = 6 and T3-T4 = 30.5 - 0.5 = 30.
    QTest::newRow("VK514 six lines")
        << int(mcVK514) << QStringList{"10.0", "4.0", "30.5", "0.5", ""}
        << QStringList{"T1: 1 10 " + label,  "T2: 1 4 " + label,    "T3: 1 30.5 " + label,
                       "T4: 1 0.5 " + label, "T1-T2: 1 6 " + label, "T3-T4: 1 30 " + label};
    // An over-range reading is expected at the limit set in initTestCase with no label. "OFL" goes
    // to 1370, and " -OFL", despite its leading space, to -200.
    QTest::newRow("OFL at the upper limit without label")
        << int(mcVK511) << QStringList{"OFL", "", "", ""} << QStringList{"T1: 1 1370 -"};
    QTest::newRow("-OFL at the lower limit without label")
        << int(mcVK511) << QStringList{" -OFL", "", "", ""} << QStringList{"T1: 1 -200 -"};
    QTest::newRow("OPEN leaves a gap, the others are drawn")
        << int(mcVK512) << QStringList{"OPEN", "20.0", "", ""} << QStringList{"T2: 1 20 " + label};
    // When either input of a difference is open, the difference gets no point. The readable input
    // is still drawn.
    QTest::newRow("an open input's difference is no point")
        << int(mcVK512) << QStringList{"25.3", "OPEN", "", ""}
        << QStringList{"T1: 1 25.3 " + label};
    // A difference with an over-range side is expected at the upper limit without a label, just
    // like the over-range channel itself.
    QTest::newRow("over range against a number")
        << int(mcVK512) << QStringList{"OFL", "20.0", "", ""}
        << QStringList{"T1: 1 1370 -", "T2: 1 20 " + label, "T1-T2: 1 1370 -"};
    // Unreadable text and an empty reading both add no point to any line.
    QTest::newRow("text that is no value")
        << int(mcVK511) << QStringList{"abc", "", "", ""} << QStringList{};
    QTest::newRow("empty value") << int(mcVK511) << QStringList{"", "", "", ""} << QStringList{};
}

void TestGraph::livePointsPerModelAndMark()
{
    QFETCH(int, model);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    load(qint16(model), dmRealTime);
    Q_EMIT m_main->TestStart();
    live({values[0], values[1], values[2], values[3]}, kTime1);
    QStringList drawn;
    for (const QString &title : titles()) {
        for (const QString &point : Points(series(title)))
            drawn << title + QStringLiteral(": ") + point;
    }
    QCOMPARE(drawn, expected);
    // T1-T3 is not among the lines of VK511, VK512 or VK514, so none of these rows may have it in
    // the chart.
    QCOMPARE(series("T1-T3"), nullptr);
}

void TestGraph::liveSamplesFollowOneAnother()
{
    // Each live sample takes the next whole x, starting at 1, and is labelled with its own time.
    load(mcVK511, dmRealTime);
    Q_EMIT m_main->TestStart();
    for (int k = 0; k < 3; ++k)
        live({QString::number(20 + k), "", "", ""}, SampleTime(k));
    QCOMPARE(Points(series("T1")),
             QStringList({"1 20 2026/01/02\r\n03:04:05", "2 21 2026/01/02\r\n03:04:06",
                          "3 22 2026/01/02\r\n03:04:07"}));
    // The next recording starts again at x = 1.
    Q_EMIT m_main->TestStart();
    // TestStart empties the lines, so the next sample is drawn at x = 1 again.
    QCOMPARE(series("T1")->Count(), 0);
    live({"30", "", "", ""}, SampleTime(9));
    QCOMPARE(Points(series("T1")), QStringList({"1 30 2026/01/02\r\n03:04:14"}));
    // During a recording the interval label shows gInterval and is visible. In designOfTheWindow
    // it starts hidden.
    QCOMPARE(label("lblInterval")->text(), QStringLiteral("00:00:05"));
    QVERIFY(!label("lblInterval")->isHidden());
}

void TestGraph::hiddenWindowFollowsTheData()
{
    load(mcVK511, dmRealTime);
    Q_EMIT m_main->TestStart();
    // Closing the frame only hides the window. The check accepts either the form not being visible
    // or its frame being hidden.
    window()->parentWidget()->close();
    QVERIFY(!window()->isVisibleTo(m_main.get()) || window()->parentWidget()->isHidden());
    live({"21.5", "", "", ""}, kTime1);
    // The window is hidden, yet the sample must still reach its line.
    QCOMPARE(series("T1")->Count(), 1);
}

void TestGraph::unloadInsideTheLivePathEndsIt()
{
    // File > Open may unload the window while a sample is being drawn (the live path lets
    // the message loop run before each point): the program must carry on.
    load(mcVK514, dmRealTime);
    Q_EMIT m_main->TestStart();
    // The zero-delay timer fires the first time the live path lets the event loop run, so the
    // window is unloaded in the middle of drawing the sample.
    QTimer::singleShot(0, [] { frmGraphData::unload(); });
    live({"1.0", "2.0", "3.0", "4.0"}, kTime1);
    QCOMPARE(frmGraphData::loaded(), nullptr);
    // Retried because the sub-window may be deleted after this point rather than at once.
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // Loading again must build a complete window with all six lines of a VK514.
    load(mcVK514, dmRealTime);
    QCOMPARE(titles().size(), 6);
}

void TestGraph::rebuildFromTheStore()
{
    // T1 cycles through 20 to 26 and T2 through 10 to 14, T3 is always over range and T4 always
    // open.
    fillStore(mcVK514, 100, [](int k) {
        return Sample{QString::number(20 + k % 7), QString::number(10 + k % 5), "OFL", "OPEN"};
    });
    // Loaded with dmNone, so Show draws none of the store. The file mode is set only afterwards,
    // so the rows are drawn by FileDataArrive.
    load(mcVK514, dmNone);
    m_main->mnMode = dmFileData;
    // The progress window is shown before the rebuild, and the rebuild is expected to close it
    // again.
    frmLogProcess::Instance().ShowModeless(m_main.get());
    Q_EMIT m_main->ModelChange(mcVK514);
    Q_EMIT m_main->FileDataArrive(0);
    QCOMPARE(series("T1")->Count(), 100);
    QCOMPARE(series("T1")->XValue(0), 1.0);
    QCOMPARE(series("T1")->XValue(99), 100.0);
    QCOMPARE(series("T1")->Label(0), QStringLiteral("2026/01/02\r\n03:04:05"));
    QCOMPARE(series("T3")->Label(5), QString());
    // Every T3 point is an over-range mark: drawn at 1370 with no label.
    QCOMPARE(series("T3")->YValue(5), 1370.0);
    // An open input on every row leaves T4 without a single point.
    QCOMPARE(series("T4")->Count(), 0);
    QCOMPARE(series("T1-T2")->Count(), 100);
    // Rescaled to the plotted values (the over-range marks at 1370 among them), and the
    // progress window is gone.
    QCOMPARE(chart()->yAxis->range(), QCPRange(6 - 136.4, 1370 + 136.4)); // T1-T2 down to 6
    QCOMPARE(chart()->xAxis->range(), QCPRange(1, 100));
    QCOMPARE(frmLogProcess::Loaded(), nullptr);
    // The file's own interval is kept for the print header; the read-out stays hidden.
    QCOMPARE(label("lblInterval")->text(), gInterval);
    QVERIFY(label("lblInterval")->isHidden());
}

void TestGraph::labelsFollowTheDataAfterEachReload_data()
{
    // What comes after a file of 30 samples dated 2026/01/02 from 03:04:05: each later source
    // of data dates its samples from 2026/06/30 23:59:50 on.
    QTest::addColumn<QString>("next");
    QTest::newRow("another file, fewer rows") << "file";
    QTest::newRow("a downloaded log") << "log";
    QTest::newRow("a recording") << "live";
}

void TestGraph::labelsFollowTheDataAfterEachReload()
{
    QFETCH(QString, next);
    // The dates and times of the points are kept once per sample number, apart from the
    // lines: every label must come from the data that are drawn now.
    fillStore(mcVK512, 30, [](int k) {
        // Sample 4 of the first store is over range, so T1 has no label there while T2 keeps its
        // label.
        return Sample{k == 4 ? "OFL" : QString::number(20 + k % 7), "10.0", "", ""};
    });
    load(mcVK512, dmFileData);
    Q_EMIT m_main->FileDataArrive(0);
    QCOMPARE(series("T1")->Label(0), QStringLiteral("2026/01/02\r\n03:04:05"));
    QCOMPARE(series("T1")->Label(4), QString()); // an over-range mark has no label
    QCOMPARE(series("T2")->Label(4), QStringLiteral("2026/01/02\r\n03:04:09"));

    const QDateTime later(QDate(2026, 6, 30), QTime(23, 59, 50));
    const auto stamp = [&later](int k) {
        return later.addSecs(k).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    };
    const auto sampleOf = [](int k) {
        // In the next data, sample 2 is over range on T1, and T2 stays at 10.0 throughout.
        return Sample{k == 2 ? "OFL" : QString::number(30 + k), "10.0", "", ""};
    };
    const int samples = 12;
    if (next == QLatin1String("live")) {
        m_main->mnMode = dmRealTime;
        ::InitDataGrid(m_main->grdFile, dmRealTime, QDateTime::currentDateTime());
        Q_EMIT m_main->TestStart();
        for (int k = 0; k < samples; ++k)
            live(sampleOf(k), stamp(k));
    } else {
        // A downloaded log needs TestStart before LogDataArrive(-1), while a file is drawn by
        // FileDataArrive alone.
        m_main->mnMode = next == QLatin1String("log") ? dmLogData : dmFileData;
        ::InitDataGrid(m_main->grdFile, m_main->mnMode, QDateTime::currentDateTime());
        if (next == QLatin1String("log"))
            Q_EMIT m_main->TestStart();
        for (int k = 0; k < samples; ++k) {
            const Sample s = sampleOf(k);
            ConvData.DateTime = stamp(k);
            ConvData.T1 = s.t1;
            ConvData.T2 = s.t2;
            ::AddDataRow(m_main->grdFile);
        }
        if (next == QLatin1String("log"))
            Q_EMIT m_main->LogDataArrive(-1);
        else
            Q_EMIT m_main->FileDataArrive(0);
    }
    // Replotting refreshes the tick vectors and their labels from the new data before they are
    // read below.
    chart()->replot();

    // Every point: its own sample's date and time, or none for the mark.
    for (const char *title : {"T1", "T2", "T1-T2"}) {
        const FastLineSeries *line = series(QLatin1String(title));
        QCOMPARE(line->Count(), samples);
        for (int k = 0; k < samples; ++k) {
            QCOMPARE(line->XValue(k), double(k + 1));
            // title[1] is '2' only for "T2". So at k = 2 the over-range T1 and its difference
            // T1-T2 have no label, while T2 keeps its label. Labels use a carriage return and line
            // feed.
            const QString expected =
                k == 2 && title[1] != '2' ? QString() : stamp(k).replace(' ', "\r\n");
            QCOMPARE(line->Label(k), expected);
        }
    }
    // The bottom axis and the cursor read the same texts.
    const QVector<double> ticks = chart()->xAxis->tickVector();
    const QVector<QString> tickLabels = chart()->xAxis->tickVectorLabels();
    QVERIFY(!ticks.isEmpty());
    for (int i = 0; i < ticks.size(); ++i) {
        // Tick value 1 is sample k = 0. This assumes the ticks fall on whole sample numbers.
        const int k = int(ticks[i]) - 1;
        const QString expected = k == 2 ? QString() : stamp(k).replace(' ', '\n');
        QCOMPARE(tickLabels[i], expected);
    }
    button("Cursor Free")->trigger();
    // x = 12 reads the last of the 12 samples. x = 22 lies past all samples, so the time label is
    // expected to keep its previous text.
    chart()->Cursor()->MoveTo(samples, 40.0);
    QCOMPARE(label("lblTime")->text(), stamp(samples - 1));
    chart()->Cursor()->MoveTo(samples + 10, 40.0); // beyond the samples: the text stays
    QCOMPARE(label("lblTime")->text(), stamp(samples - 1));
}

void TestGraph::rebuildReportsProgress()
{
    // T1 equals k, so the values run from 0 to 99.
    fillStore(mcVK511, 100, [](int k) { return Sample{QString::number(k), "", "", ""}; });
    load(mcVK511, dmLogData);
    Q_EMIT m_main->TestStart();
    Q_EMIT m_main->LogDataArrive(-1);
    QCOMPARE(series("T1")->Count(), 100);
    // After LogDataArrive(-1) the progress window is still loaded, showing a status text and a
    // count of 99 for 100 rows.
    frmLogProcess *progress = frmLogProcess::Loaded();
    QVERIFY(progress);
    QCOMPARE(progress->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
             QStringLiteral("The graph of repair."));
    QCOMPARE(progress->findChild<QLabel *>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("99"));
    // The span is 99, and a tenth of it, 9.9, is added on each side.
    QCOMPARE(chart()->yAxis->range(), QCPRange(0 - 9.9, 99 + 9.9));
}

void TestGraph::rebuildSkipsWhatCannotBeRead()
{
    fillStore(mcVK514, 6, [](int k) { return Sample{QString::number(k), "", "", ""}; });
    FlexGrid &grid = m_main->grdFile;
    // The expected points below show where these cells land. Samples 0 and 1 get an unreadable T1
    // ("abc", and "12,5" with a comma) and no point. Sample 2 gets a number that overflows. Sample
    // 3 gets an unreadable date and an empty time, and sample 4 a date that does not exist.
    grid.setTextMatrix(20, 5, QStringLiteral("abc"));
    grid.setTextMatrix(21, 5, QStringLiteral("12,5"));
    grid.setTextMatrix(22, 5, QStringLiteral("1e999"));
    grid.setTextMatrix(23, 2, QStringLiteral("not a date"));
    grid.setTextMatrix(23, 3, QString());
    grid.setTextMatrix(24, 2, QStringLiteral("2026/02/30"));
    load(mcVK514, dmFileData);
    Q_EMIT m_main->FileDataArrive(0);
    // "1e999" is a number far beyond the upper limit: over range, drawn there unlabelled.
    const QString high = QString::number(RangeHighLimit().Number);
    // An unreadable date or time is kept as text joined with a space, so "not a date" is followed
    // by a space and the empty time. Only the fully readable stamp of sample 5 is split over two
    // lines.
    QCOMPARE(Points(series("T1")),
             QStringList({"3 " + high + " -", "4 3 not a date ", "5 4 2026/02/30 03:04:09",
                          "6 5 2026/01/02\r\n03:04:10"}));
    // A VK514 store that lost its later columns: those channels get no point, nothing fails.
    grid.setCols(7);
    // With the grid cut to seven columns, T1 keeps its four points and T4 gets none. The
    // expectation is that nothing fails.
    Q_EMIT m_main->FileDataArrive(0);
    QCOMPARE(series("T1")->Count(), 4);
    QCOMPARE(series("T4")->Count(), 0);
}

void TestGraph::logDataOtherThanTheEndChangesNothing()
{
    fillStore(mcVK511, 5, [](int k) { return Sample{QString::number(k), "", "", ""}; });
    load(mcVK511, dmLogData);
    Q_EMIT m_main->TestStart();
    // Only the end marker -1 draws the store, as rebuildReportsProgress shows. Here the lines stay
    // empty and the left axis keeps its reset range.
    Q_EMIT m_main->LogDataArrive(3);
    QCOMPARE(series("T1")->Count(), 0);
    QCOMPARE(chart()->yAxis->range(), QCPRange(0, 20));
}

void TestGraph::loadShowsStoredDataUnscaled()
{
    // Show Graph on a downloaded log draws it at once, on the reset ranges until a rescale.
    fillStore(mcVK511, 10, [](int k) { return Sample{QString::number(100 + k), "", "", ""}; });
    // Loading with dmLogData draws the stored rows at once, while the axes keep their reset
    // ranges.
    load(mcVK511, dmLogData);
    QCOMPARE(series("T1")->Count(), 10);
    QCOMPARE(chart()->xAxis->range(), QCPRange(0, 50));
    QCOMPARE(chart()->yAxis->range(), QCPRange(0, 20));
    button("Autoscale")->trigger();
    // The values run from 100 to 109, a span of 9. A tenth of that would be 0.9, yet the margin is
    // 2.5 on each side, giving 97.5 to 111.5.
    QCOMPARE(chart()->yAxis->range(), QCPRange(97.5, 111.5));
}

void TestGraph::autoScaleAfterLiveSamples_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The rows fit a margin of a tenth of the span, but at least 2.5. So 20 to 30 gets 2.5 and 100
    // to 300 gets 20. Flat lines at 0 and -10 get 2.5, while a flat line at 100 expects 90 to 110.
    QTest::newRow("20 to 30") << QList<double>{20.0, 25.0, 30.0} << 17.5 << 32.5;
    QTest::newRow("100 to 300") << QList<double>{100.0, 300.0} << 80.0 << 320.0;
    QTest::newRow("all 100") << QList<double>{100.0, 100.0} << 90.0 << 110.0;
    QTest::newRow("all 0") << QList<double>{0.0, 0.0, 0.0} << -2.5 << 2.5;
    QTest::newRow("all -10") << QList<double>{-10.0} << -12.5 << -7.5;
}

void TestGraph::autoScaleAfterLiveSamples()
{
    QFETCH(QList<double>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    record(mcVK511, values);
    QCOMPARE(chart()->yAxis->range(), QCPRange(low, high));
    const double last = values.size();
    // The bottom axis is expected to run from sample 1 to the last sample. With a single sample it
    // spans 0 to 2 around it.
    QCOMPARE(chart()->xAxis->range(), values.size() == 1 ? QCPRange(0, 2) : QCPRange(1, last));
}

void TestGraph::denseLineKeepsSpikesAndGaps()
{
    // 100,000 samples on a few hundred pixels: a one-sample spike is still drawn, and a
    // stretch of open input still breaks the line.
    fillStore(mcVK511, 100000, [](int k) {
        if (k == 50000)
            return Sample{"90.0", "", "", ""};
        if (k >= 70000 && k < 72000)
            return Sample{"OPEN", "", "", ""};
        return Sample{"20.0", "", "", ""};
    });
    load(mcVK511, dmFileData);
    Q_EMIT m_main->FileDataArrive(0);
    chart()->replot();
    FastLineSeries *t1 = series("T1");
    // 100,000 rows less the 2,000 open ones leave 98,000 points.
    QCOMPARE(t1->Count(), 98000);
    // Row 50000 is drawn at x = 50001 because sample numbers start at 1.
    const QPointF spikeTop(chart()->xAxis->coordToPixel(50001), chart()->yAxis->coordToPixel(90));
    // The thresholds read selectTest's result as a distance in pixels from the drawn line. It must
    // be under 3 at the spike's top, and over 5 at x = 71000, in the middle of the gap from 70001
    // to 72000.
    QVERIFY2(t1->selectTest(spikeTop, false) < 3, "the spike of one sample is not drawn");
    const QPointF inGap(chart()->xAxis->coordToPixel(71000), chart()->yAxis->coordToPixel(20));
    QVERIFY2(t1->selectTest(inGap, false) > 5, "the open stretch is bridged by a line");
    const QPointF onLine(chart()->xAxis->coordToPixel(30000), chart()->yAxis->coordToPixel(20));
    QVERIFY(t1->selectTest(onLine, false) < 2);
}

void TestGraph::zoomNeverShowsNegativeSamples_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QCPRange>("before");
    QTest::addColumn<QCPRange>("after");
    // The span 48.5 around centre 25.9, widened by a fifth to 58.2, would be -3.2 to 55.0. The
    // lower end is cut to 0 and the upper end is kept.
    QTest::newRow("zoom out below 0 is cut at 0")
        << "Zoom Out" << QCPRange(1.65, 50.15) << QCPRange(0, 55.0);
    // Zooming in keeps four fifths of the span: 0 to 20 becomes 2 to 18. The range -10 to 40 would
    // become -5 to 35, and its lower end is cut to 0.
    QTest::newRow("zoom in keeps its range") << "Zoom In" << QCPRange(0, 20) << QCPRange(2, 18);
    QTest::newRow("zoom in from below 0") << "Zoom In" << QCPRange(-10, 40) << QCPRange(0, 35);
}

void TestGraph::zoomNeverShowsNegativeSamples()
{
    QFETCH(QString, tip);
    QFETCH(QCPRange, before);
    QFETCH(QCPRange, after);
    load(mcVK511);
    chart()->SetAxisRange(GraphChart::AxisBottom, before.lower, before.upper);
    // The left axis starts at 0 to 100, which becomes 10 to 90 when zoomed in and -10 to 110 when
    // zoomed out. No cut at 0 applies there.
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 100);
    button(tip)->trigger();
    QCOMPARE(chart()->xAxis->range().lower, after.lower);
    // Compared with a tolerance, because the computed upper end need not equal the literal
    // exactly.
    QVERIFY(qAbs(chart()->xAxis->range().upper - after.upper) < 1e-9);
    // The left axis zooms alike, below 0 as well.
    const double side = tip == QLatin1String("Zoom In") ? 10 : -10;
    QCOMPARE(chart()->yAxis->range(), QCPRange(0 + side, 100 - side));
}

void TestGraph::panningStopsAtSampleZero()
{
    load(mcVK511);
    chart()->SetAxisRange(GraphChart::AxisBottom, 0, 50);
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 20);
    chart()->replot();
    const QPointF from = chart()->axisRect()->rect().center();
    // The size of one sample and one degree in pixels is measured, so each drag moves the view by
    // a known number of units.
    const double pixelsPerSample =
        chart()->xAxis->coordToPixel(1) - chart()->xAxis->coordToPixel(0);
    const double pixelsPerDegree =
        chart()->yAxis->coordToPixel(0) - chart()->yAxis->coordToPixel(1);
    // Dragging right would show sample -1: refused; dragging up shows lower values, below 0
    // as well.
    const QPointF to = from + QPointF(pixelsPerSample, -pixelsPerDegree);
    // The right button pans, while the left one draws the zoom rectangle in
    // draggingARectangleZoomsIntoIt.
    drag(from, to, Qt::RightButton);
    QCOMPARE(chart()->xAxis->range(), QCPRange(0, 50));
    // (the mouse moves in whole pixels)
    QVERIFY2(qAbs(chart()->yAxis->range().lower + 1) < 0.05,
             qPrintable(QString::number(chart()->yAxis->range().lower)));
    // Dragging left shows later samples.
    drag(from, from - QPointF(2 * pixelsPerSample, 0), Qt::RightButton);
    // Dragging left by two samples' worth of pixels moves the view to start near sample 2.
    QVERIFY(qAbs(chart()->xAxis->range().lower - 2) < 0.05);
    // With Pan released the chart does not move.
    button("Pan")->trigger();
    drag(from, from - QPointF(2 * pixelsPerSample, 0), Qt::RightButton);
    QVERIFY(qAbs(chart()->xAxis->range().lower - 2) < 0.05);
}

void TestGraph::draggingARectangleZoomsIntoIt()
{
    load(mcVK511);
    chart()->SetAxisRange(GraphChart::AxisBottom, 0, 50);
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 20);
    chart()->replot();
    const auto pixel = [this](double x, double y) {
        return QPointF(chart()->xAxis->coordToPixel(x), chart()->yAxis->coordToPixel(y));
    };
    // Dragging from the corner at 10, 15 to the one at 20, 5 should zoom to 10 to 20 by 5 to 15.
    // The 0.2 tolerance allows for the drag landing on whole pixels.
    drag(pixel(10, 15), pixel(20, 5), Qt::LeftButton);
    QVERIFY(qAbs(chart()->xAxis->range().lower - 10) < 0.2 &&
            qAbs(chart()->xAxis->range().upper - 20) < 0.2);
    QVERIFY(qAbs(chart()->yAxis->range().lower - 5) < 0.2 &&
            qAbs(chart()->yAxis->range().upper - 15) < 0.2);
    // Released, the button turns the rectangle off.
    button("Zoom Rect")->trigger();
    chart()->replot();
    const QCPRange zoomed = chart()->xAxis->range();
    drag(pixel(12, 12), pixel(18, 8), Qt::LeftButton);
    QCOMPARE(chart()->xAxis->range(), zoomed);
}

void TestGraph::cursorReadout_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("value");
    const QString third = SampleTime(2);
    // After record, the four samples sit at x = 1 to 4, and x = 3 reads the third of them, stamped
    // SampleTime(2).
    QTest::newRow("x 3: the third sample") << 3.0 << 25.3 << third << "25.3 ˚C";
    QTest::newRow("x 2.6") << 2.6 << 25.3 << third << "25.3 ˚C";
    QTest::newRow("x 3.4") << 3.4 << 25.3 << third << "25.3 ˚C";
    // These rows imply the sample index is x - 1 rounded half to even: 1.5 and 2.5 both become 2,
    // and 0.5 becomes 0.
    QTest::newRow("x 2.5: 1.5 rounds to 2") << 2.5 << 25.3 << third << "25.3 ˚C";
    QTest::newRow("x 3.5: 2.5 rounds to 2") << 3.5 << 25.3 << third << "25.3 ˚C";
    QTest::newRow("x 1.5: 0.5 rounds to 0") << 1.5 << 25.3 << SampleTime(0) << "25.3 ˚C";
    // The value is expected with one decimal place, a thousands separator and the unit. At either
    // limit the over-range mark is added.
    QTest::newRow("thousands") << 1.0 << 1234.5 << SampleTime(0) << "1,234.5 ˚C";
    QTest::newRow("at the upper limit") << 1.0 << 1370.0 << SampleTime(0) << "1,370.0 ˚C (OFL)";
    QTest::newRow("at the lower limit") << 1.0 << -200.0 << SampleTime(0) << "-200.0 ˚C (-OFL)";
    QTest::newRow("just inside") << 1.0 << 1369.9 << SampleTime(0) << "1,369.9 ˚C";
    // Past the samples the time label keeps whatever it held, so the test writes "(kept)" into it
    // first.
    QTest::newRow("past the samples: time kept") << 40.0 << 20.0 << "(kept)"
                                                 << "20.0 ˚C";
}

void TestGraph::cursorReadout()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, time);
    QFETCH(QString, value);
    record(mcVK511, {25.3, 25.3, 25.3, 25.3});
    button("Cursor Free")->trigger();
    // Cursor Free shows the read-out panel but not the line name.
    QVERIFY(!panel("picCursor")->isHidden());
    QVERIFY(label("lblPlotName")->isHidden());
    label("lblTime")->setText(QStringLiteral("(kept)"));
    chart()->Cursor()->MoveTo(x, y);
    QCOMPARE(label("lblTime")->text(), time);
    QCOMPARE(label("lblValue")->text(), value);
}

void TestGraph::cursorFollowsTheClickedLine()
{
    // All lines are flat, with T3 at 13. A left axis of 0 to 40 keeps every line in view for the
    // click.
    record(mcVK514, {10.0, 10.0, 10.0, 10.0, 10.0});
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 40);
    chart()->replot();
    button("Cursor")->trigger();
    QVERIFY(!panel("picCursor")->isHidden() && !label("lblPlotName")->isHidden());
    // The Cursor button binds the cursor to T1 first and shows the name of that line.
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T1"));
    QCOMPARE(chart()->Cursor()->Series(), series("T1"));
    // A click on the T3 line moves the cursor there.
    const QPoint onT3 = pixelOf(series("T3"), 3);
    QTest::mouseClick(chart(), Qt::LeftButton, {}, onT3);
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T3"));
    QCOMPARE(chart()->Cursor()->XValue(), 4.0);
    QCOMPARE(label("lblValue")->text(), QStringLiteral("13.0 ˚C"));
    QCOMPARE(label("lblTime")->text(), SampleTime(3));
    // Released and pressed again, the cursor still follows T3.
    button("Cursor")->trigger();
    // Unchecking Cursor hides the read-out panel. Checking it again must bring back the same bound
    // line.
    QVERIFY(panel("picCursor")->isHidden());
    button("Cursor")->trigger();
    QCOMPARE(chart()->Cursor()->Series(), series("T3"));
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T3"));
    // Cursor Free releases Cursor and reads wherever the mouse is.
    button("Cursor Free")->trigger();
    // Cursor Free unchecks Cursor and leaves the cursor bound to no line.
    QVERIFY(!button("Cursor")->isChecked());
    QCOMPARE(chart()->Cursor()->Series(), nullptr);
}

void TestGraph::cursorFreeClickChangesNothing()
{
    record(mcVK514, {10.0, 10.0, 10.0});
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 40);
    chart()->replot();
    button("Cursor Free")->trigger();
    // A click on T3 in free mode must not rebind the cursor: once Cursor is turned on again, it is
    // still on T1.
    QTest::mouseClick(chart(), Qt::LeftButton, {}, pixelOf(series("T3"), 1));
    button("Cursor Free")->trigger();
    button("Cursor")->trigger();
    QCOMPARE(chart()->Cursor()->Series(), series("T1"));
}

void TestGraph::cursorIsDraggedOrFollowsTheMouse()
{
    record(mcVK511, {20.0, 21.0, 22.0, 23.0, 24.0, 25.0, 26.0});
    button("Cursor")->trigger();
    // After record, seven samples span x = 1 to 7, so the middle of the view is at 4, stamped
    // SampleTime(3).
    QCOMPARE(chart()->Cursor()->XValue(), 4.0); // brought to the middle of the view
    QCOMPARE(label("lblTime")->text(), SampleTime(3));
    // Dragged by its line, it moves from point to point of its line.
    const QPointF grab(chart()->xAxis->coordToPixel(4), chart()->axisRect()->rect().center().y());
    const QPointF drop(chart()->xAxis->coordToPixel(5.8), grab.y());
    drag(grab, drop, Qt::LeftButton);
    // Dropped at x = 5.8, it settles on the nearest point, x = 6, which holds values[5] = 25.0.
    QCOMPARE(chart()->Cursor()->XValue(), 6.0);
    QCOMPARE(label("lblValue")->text(), QStringLiteral("25.0 ˚C"));
    QCOMPARE(label("lblTime")->text(), SampleTime(5));
    // The free cursor follows the mouse without a button.
    button("Cursor Free")->trigger();
    // A move with no button held is enough for the free cursor. At x = 2 it reads sample 1's time
    // and a value between 21 and 22.
    sendMouse(QEvent::MouseMove,
              QPointF(chart()->xAxis->coordToPixel(2), chart()->yAxis->coordToPixel(21.5)),
              Qt::NoButton, Qt::NoButton);
    QVERIFY(qAbs(chart()->Cursor()->XValue() - 2) < 0.05);
    QCOMPARE(label("lblTime")->text(), SampleTime(1));
    QVERIFY(label("lblValue")->text().startsWith(QStringLiteral("21.")));
}

void TestGraph::cursorOnALineThatWasRemoved()
{
    // The cursor bound to T3-T4 of a VK514; then the settings reset the chart for a VK511.
    record(mcVK514, {10.0, 10.0, 10.0});
    chart()->SetAxisRange(GraphChart::AxisLeft, -10, 40);
    chart()->replot();
    button("Cursor")->trigger();
    QTest::mouseClick(chart(), Qt::LeftButton, {}, pixelOf(series("T3-T4"), 1));
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T3-T4"));
    RawData.Model = mcVK511;
    // ModelChange resets the chart to a VK511's one line, so the cursor bound to T3-T4 is expected
    // to move to T1.
    Q_EMIT m_main->ModelChange(mcVK511);
    QCOMPARE(titles(), QStringList{"T1"});
    QCOMPARE(chart()->Cursor()->Series(), series("T1"));
    // Switching Cursor off and on again must keep T1 and its name instead of the removed line.
    button("Cursor")->trigger();
    button("Cursor")->trigger();
    QCOMPARE(chart()->Cursor()->Series(), series("T1"));
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T1"));
}

void TestGraph::clickPicksALineWithinFourPixels_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("picked");
    QTest::newRow("4 above") << -4 << "T2";
    QTest::newRow("4 below") << 4 << "T2";
    QTest::newRow("5 above") << -5 << "";
    QTest::newRow("5 below") << 5 << "";
}

void TestGraph::clickPicksALineWithinFourPixels()
{
    QFETCH(int, offset);
    QFETCH(QString, picked);
    // The click comes without the Cursor button. The name label shows the picked line, and the
    // test expects it empty when no line lies within 4 pixels.
    record(mcVK512, {10.0, 10.0, 10.0, 10.0, 10.0});    // flat lines: T1 at 10, T2 at 11
    chart()->SetAxisRange(GraphChart::AxisLeft, 5, 15); // many pixels between the lines
    chart()->replot();
    // This is the pixel of T2's point at x = 3. The click lands straight above or below it by the
    // row's offset.
    const QPoint point = pixelOf(series("T2"), 2);
    QTest::mouseClick(chart(), Qt::LeftButton, {}, point + QPoint(0, offset));
    QCOMPARE(label("lblPlotName")->text(), picked);
}

void TestGraph::nearTwoLinesTheLowerIndexWins()
{
    // Two probes at the same temperature: their lines lie on each other.
    load(mcVK512, dmRealTime);
    Q_EMIT m_main->TestStart();
    for (int k = 0; k < 3; ++k)
        live({"10.0", "10.0", "", ""}, SampleTime(k));
    chart()->SetAxisRange(GraphChart::AxisLeft, 0, 20);
    chart()->replot();
    QCOMPARE(pixelOf(series("T1"), 1), pixelOf(series("T2"), 1));
    QTest::mouseClick(chart(), Qt::LeftButton, {}, pixelOf(series("T2"), 1) + QPoint(0, -4));
    QCOMPARE(label("lblPlotName")->text(), QStringLiteral("T1"));
}

void TestGraph::closeHidesAndShowBringsBack()
{
    // Three samples of a VK514 are recorded before the window is closed.
    record(mcVK514, {10.0, 11.0, 12.0});
    QWidget *sub = window()->parentWidget();
    frmGraphData *before = window();
    QVERIFY(sub->isVisible());
    sub->close();
    QVERIFY(sub->isHidden());
    // A closed graph window leaves the area's list of sub-windows, but the form itself stays
    // loaded.
    QVERIFY2(m_main->mdiArea()->subWindowList().isEmpty(),
             "a closed graph window is listed as open");
    QCOMPARE(frmGraphData::loaded(), before);
    // This sample arrives while the window is hidden and becomes T1's fourth point, at 13.0.
    live({"13.0", "1.0", "2.0", "3.0"}, SampleTime(3));
    // Show brings back the same form as a sub-window again, with its lines and points intact.
    frmGraphData::instance()->Show();
    QCOMPARE(frmGraphData::loaded(), before);
    QVERIFY(sub->isVisible());
    QCOMPARE(sub->windowType(), Qt::SubWindow);
    QCOMPARE(m_main->mdiArea()->subWindowList(),
             QList<QMdiSubWindow *>{qobject_cast<QMdiSubWindow *>(sub)});
    QCOMPARE(titles().size(), 6);
    QCOMPARE(series("T1")->Count(), 4);
    QCOMPARE(series("T1")->YValue(3), 13.0);
}

void TestGraph::resizeKeepsTheLegendBesideTheChart()
{
    load(mcVK511);
    QWidget *sub = window()->parentWidget();
    auto *legend = window()->findChild<QListWidget *>(QStringLiteral("lstLegend"));
    // A width of 900 leaves the chart 808 pixels: the legend is 82 wide, there is a 10-pixel gap,
    // and the legend is flush with the window's right edge.
    sub->resize(900, 400);
    QCOMPARE(chart()->width(), 900 - 82 - 10);
    QCOMPARE(legend->width(), 82);
    QCOMPARE(legend->geometry().right(), window()->width() - 1);
    const int last = chart()->width();
    // Narrower than the legend and the gap together (92), so the chart is expected to keep its
    // last width instead of shrinking further.
    sub->resize(60, 300); // narrower than the legend and the gap
    QCOMPARE(chart()->width(), last);
}

void TestGraph::dateLabelsKeepApartAfterAResize()
{
    // Forty equal samples give a bottom axis with many dated ticks.
    record(mcVK511, QList<double>(40, 20.0));
    QWidget *sub = window()->parentWidget();
    sub->resize(1000, 400);
    chart()->replot();
    // Made narrow with the run stopped: no sample comes to redraw the axis.
    sub->resize(330, 400);
    const auto labelsApart = [this] {
        const QVector<double> ticks = chart()->xAxis->tickVector();
        // The width of a date line stands in for a label's width. Ticks closer together than that
        // would overlap.
        const int width = QFontMetrics(chart()->xAxis->tickLabelFont())
                              .horizontalAdvance(QStringLiteral("0000/00/00"));
        for (int i = 1; i < ticks.size(); ++i) {
            if (chart()->xAxis->coordToPixel(ticks[i]) -
                    chart()->xAxis->coordToPixel(ticks[i - 1]) <
                width)
                return false;
        }
        return true;
    };
    // Once the chart has been laid out at its new width, the labels drawn there must fit.
    QTRY_VERIFY(chart()->axisRect()->width() < 330);
    // Lets any pending layout or replot run, so the check sees the axis as drawn at the new width.
    QCoreApplication::processEvents();
    QVERIFY2(labelsApart(), "the date and time labels overlap");
}

void TestGraph::newestSampleKeepsItsDateLabel()
{
    // The bottom axis ends at the newest sample: its label, centred under the chart's right
    // edge, must fit inside the chart, or the chart leaves it out.
    record(mcVK511, {20.0, 21.0});
    // The bottom axis ends at the newest sample, 2, which carries the last tick.
    QCOMPARE(chart()->xAxis->tickVector().last(), 2.0);
    // Half the width of a date line, because the label is centred under its tick.
    const int halfLabel = QFontMetrics(chart()->xAxis->tickLabelFont())
                              .horizontalAdvance(QStringLiteral("0000/00/00")) /
                          2;
    QVERIFY2(chart()->xAxis->coordToPixel(2.0) + halfLabel <= chart()->width(),
             "the newest sample's date and time are left out under the chart");
}

void TestGraph::tickLabelsFitAfterAResize_data()
{
    // The sizes a tiled window gets: a column of three, a row of three.
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::newRow("wide to narrow") << QSize(1000, 400) << QSize(330, 580);
    QTest::newRow("tall to short") << QSize(1000, 580) << QSize(1000, 190);
}

void TestGraph::tickLabelsFitAfterAResize()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    // Values from -300 to 262 give the left axis wide labels, including negative ones.
    record(mcVK514, {-300, -100, 0, 100, 262});
    QWidget *sub = window()->parentWidget();
    sub->resize(before);
    chart()->replot();
    // The spy is created after the first replot, so it only counts redraws caused by the resize.
    QSignalSpy replots(chart(), &QCustomPlot::afterReplot);
    sub->resize(after);
    QTRY_VERIFY(!replots.isEmpty()); // the chart redraws at its new size by itself

    // No two labels of an axis on top of one another.
    const QFontMetrics metrics(chart()->xAxis->tickLabelFont());
    // The widest single line of any bottom label. Labels hold a date and a time on separate lines.
    int widest = 0;
    for (const QString &label : chart()->xAxis->tickVectorLabels()) {
        for (const QString &line : label.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QVector<double> bottom = chart()->xAxis->tickVector();
    QVERIFY(!bottom.isEmpty());
    for (int i = 1; i < bottom.size(); ++i) {
        const double apart =
            chart()->xAxis->coordToPixel(bottom[i]) - chart()->xAxis->coordToPixel(bottom[i - 1]);
        QVERIFY2(
            apart >= widest,
            qPrintable(
                QStringLiteral("bottom labels %1 px apart, %2 px wide").arg(apart).arg(widest)));
    }
    // On the left axis the pixel y falls as values rise, so the previous tick's pixel minus the
    // current one gives the spacing.
    const QVector<double> left = chart()->yAxis->tickVector();
    QVERIFY(!left.isEmpty());
    const int high = QFontMetrics(chart()->yAxis->tickLabelFont()).height();
    for (int i = 1; i < left.size(); ++i) {
        const double apart =
            chart()->yAxis->coordToPixel(left[i - 1]) - chart()->yAxis->coordToPixel(left[i]);
        QVERIFY2(
            apart >= high,
            qPrintable(QStringLiteral("left labels %1 px apart, %2 px high").arg(apart).arg(high)));
    }
}

void TestGraph::copyIsOffDuringARunAndCopiesThePicture()
{
    load(mcVK511, dmRealTime);
    // Copy is enabled before a run, off once TestStart arrives, and on again after TestStop.
    QVERIFY(button("CopytoClipboard")->isEnabled());
    Q_EMIT m_main->TestStart();
    QVERIFY(!button("CopytoClipboard")->isEnabled());
    live({"20.0", "", "", ""}, kTime1);
    Q_EMIT m_main->TestStop();
    QVERIFY(button("CopytoClipboard")->isEnabled());
    // The clipboard is cleared first, so a picture left from earlier cannot make the test pass.
    QGuiApplication::clipboard()->clear();
    button("CopytoClipboard")->trigger();
    const QImage picture = QGuiApplication::clipboard()->image();
    QVERIFY(!picture.isNull());
    // The copied picture is expected to be exactly the size of the chart widget.
    QCOMPARE(picture.size(), chart()->size());
}

void TestGraph::printHeaderByKindOfData_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("interval"); // the store's interval row
    QTest::addColumn<QString>("header");
    // A recording's header uses gInterval, a log has a fixed title, a file shows its name with the
    // store's interval when it has one, and with no data only the date is checked.
    QTest::newRow("recording") << int(dmRealTime) << ""
                               << "Real Time Data (Interval:00:00:05)";
    QTest::newRow("downloaded log") << int(dmLogData) << ""
                                    << "Logged Data";
    QTest::newRow("file with interval") << int(dmFileData) << "00:01:00"
                                        << "run7.csv (Interval:00:01:00)";
    QTest::newRow("file without interval") << int(dmFileData) << ""
                                           << "run7.csv";
    QTest::newRow("no data: date alone") << int(dmNone) << ""
                                         << "";
}

void TestGraph::printHeaderByKindOfData()
{
    QFETCH(int, mode);
    QFETCH(QString, interval);
    QFETCH(QString, header);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    // Any dialog other than the printer dialog is cancelled. The printer dialog is accepted with
    // PDF output into the temporary folder.
    CommonDialog::SetHandler([&](CommonDialog::Kind kind, CommonDialog &) {
        if (kind != CommonDialog::dlgPrinter)
            return false;
        CommonDialog::Printer().setOutputFormat(QPrinter::PdfFormat);
        CommonDialog::Printer().setOutputFileName(pdf);
        return true;
    });
    fillStore(mcVK512, 5, [](int k) { return Sample{QString::number(20 + k), "15.0", "", ""}; });
    // Writes this row's interval into the store, where the reset on ModelChange reads it.
    m_main->grdFile.setTextMatrix(SheetIntervalRow, SheetDateCol, interval);
    m_main->msFileName = QStringLiteral("run7.csv");
    load(mcVK512, qint16(mode));
    Q_EMIT m_main->ModelChange(mcVK512); // the reset takes the file's interval
    Q_EMIT m_main->FileDataArrive(0);
    // Sets this row's mode again right before Print, so it is the mode in force when the header is
    // chosen.
    m_main->mnMode = qint16(mode);
    // Taken before printing, so the printed date and time can be checked to lie within 5 seconds
    // of it.
    const QDateTime before = QDateTime::currentDateTime();
    button("Print")->trigger();
    QVERIFY2(QFileInfo::exists(pdf), "nothing was printed");
    const QString text = printedText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing (is poppler-utils installed?)");
    // The no-data row has no header text, so only the date line is checked for it.
    if (!header.isEmpty())
        QVERIFY2(text.contains(header),
                 qPrintable(QStringLiteral("no header \"%1\" in:\n%2").arg(header, text)));
    // Takes the first date and time in the text, which is expected to be the print stamp.
    const QRegularExpression stamp(QStringLiteral("(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)"));
    const QRegularExpressionMatch match = stamp.match(text);
    QVERIFY2(match.hasMatch(), "no date and time line");
    const QDateTime printed =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    QVERIFY(qAbs(printed.secsTo(before)) <= 5);
    // The legend is printed although the window never shows it; the read-out is not.
    QVERIFY(text.contains(QStringLiteral("T1-T2")));
    // The legend's titles are printed, but the cursor read-out's text is not.
    QVERIFY(!text.contains(QStringLiteral("Temp:")));
    QVERIFY(text.contains(QStringLiteral("Date/Time")));
    QVERIFY(m_messages.isEmpty());
    // Printing leaves the window's chart as it was: no title, no legend.
    QVERIFY(!chart()->legend->visible());
    QCOMPARE(chart()->plotLayout()->rowCount(), 1);
    QCOMPARE(chart()->plotLayout()->columnCount(), 1);
}

void TestGraph::printCancelledPrintsNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
    // The file name is set on the printer directly. The handler then cancels the dialog, so no
    // file may appear and no message may be shown.
    CommonDialog::Printer().setOutputFileName(pdf);
    CommonDialog::SetHandler([](CommonDialog::Kind, CommonDialog &) { return false; });
    load(mcVK511, dmRealTime);
    button("Print")->trigger();
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(m_messages.isEmpty());
}

void TestGraph::printFitsThePage_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("fileName"); // a file's data when set, else a recording
    const struct {
        const char *name;
        QPageSize::PageSizeId id;
    } papers[] = {{"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}};
    const struct {
        const char *name;
        QPageLayout::Orientation orientation;
    } orientations[] = {{"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}};
    const struct {
        const char *name;
        qint16 model;
    } models[] = {
        {"VK511", mcVK511}, {"VK512", mcVK512}, {"VK514", mcVK514}, {"no model", mcUnknown}};
    for (const auto &paper : papers) {
        for (const auto &orientation : orientations) {
            for (const auto &model : models) {
                QTest::addRow("%s %s, %s", paper.name, orientation.name, model.name)
                    << int(paper.id) << int(orientation.orientation) << int(model.model)
                    << QString();
            }
        }
    }
    QTest::newRow("A6 portrait, VK514: the chart is shrunk onto the small page")
        << int(QPageSize::A6) << int(QPageLayout::Portrait) << int(mcVK514) << QString();
    QTest::newRow("A4 portrait, a file name wider than the page")
        << int(QPageSize::A4) << int(QPageLayout::Portrait) << int(mcVK512)
        << QStringLiteral("boiler_room_north_wall_trial_run_with_all_thermocouples_fitted_"
                          "and_the_burner_cycling_every_ten_minutes_recorded_overnight_"
                          "by_the_second_shift_2026_week_07.csv");
}

void TestGraph::printFitsThePage()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(int, model);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    CommonDialog::SetHandler([&](CommonDialog::Kind kind, CommonDialog &) {
        if (kind != CommonDialog::dlgPrinter)
            return false;
        // A printer that cannot print near the paper's edges, less so at the bottom.
        QPrinter &printer = CommonDialog::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
        // The margins are given as left, top, right and bottom in millimetres, with the bottom the
        // largest.
        printer.setPageMargins(QMarginsF(12, 8, 16, 18), QPageLayout::Millimeter);
        return true;
    });
    QStringList header; // the words of the first header line
    if (!fileName.isEmpty()) {
        // The file case stores T1 cycling through 20 to 26 and T2 from -150 in steps of 9,
        // reaching 111 at k = 29.
        fillStore(qint16(model), 30, [](int k) {
            return Sample{QString::number(20 + k % 7), QString::number(-150 + 9 * k), "", ""};
        });
        m_main->grdFile.setTextMatrix(SheetIntervalRow, SheetDateCol, QStringLiteral("00:01:00"));
        m_main->msFileName = fileName;
        load(qint16(model), dmFileData);
        Q_EMIT m_main->ModelChange(qint16(model));
        Q_EMIT m_main->FileDataArrive(0);
    } else if (model != mcUnknown) {
        // Wide value labels on the left axis, dates along the bottom.
        record(qint16(model), {20.0, -150.5, 1200.0, 35.0, 36.5, 980.0});
        // The words of a recording's first header line, with gInterval in the interval.
        header = QStringList{"Real", "Time", "Data", "(Interval:00:00:05)"};
    } else {
        // Without a model and without data, the header is expected to hold only the date and time.
        load(mcUnknown);
    }
    // The titles are taken before printing, to check the printed legend entry by entry.
    const QStringList legend = titles();
    button("Print")->trigger();
    QVERIFY(m_messages.isEmpty());

    PrintedPage page;
    QVERIFY2(page.read(pdf), qPrintable(page.error()));
    // The layout is read back from the printer, so the checks use the page that was actually
    // printed.
    const QPageLayout layout = CommonDialog::Printer().pageLayout();
    const QSizeF paperSize = layout.fullRect(QPageLayout::Point).size();
    QVERIFY2(qAbs(page.size().width() - paperSize.width()) < 1 &&
                 qAbs(page.size().height() - paperSize.height()) < 1,
             "the PDF's page is not the paper chosen");
    // The printable area, and in it the chart with its margins: 5, 10, 7 and 5 per cent.
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    // For A4 portrait, 595.3 by 841.9 pt, the 28 mm of side margins leave about 516 pt, giving
    // about 25.8 pt on the left and 36.1 pt on the right. The 26 mm at top and bottom leave about
    // 768 pt, giving 76.8 pt at the top and 38.4 pt at the bottom.
    const QRectF chart = printable.adjusted(printable.width() * 0.05, printable.height() * 0.10,
                                            -printable.width() * 0.07, -printable.height() * 0.05);

    // Everything printed lies in the printable area, and the chart's panel fills the frame
    // its margins leave.
    const QRectF ink = page.boundsOf(&PrintedPage::isInk);
    QVERIFY2(Inside(ink, printable), qPrintable(QStringLiteral("printed %1, printable area %2")
                                                    .arg(Describe(ink), Describe(printable))));
    // Checked both ways within one point, so the printed ink must fill the chart frame, not merely
    // sit inside it.
    QVERIFY2(Inside(chart, ink, 1.0) && Inside(ink, chart, 1.0),
             qPrintable(QStringLiteral("printed %1, chart frame with its margins %2")
                            .arg(Describe(ink), Describe(chart))));
    // Nothing drawn reaches the frame's edge, where it would touch or be cut: within 2 points
    // of it only the panel, and its edge blending into the paper.
    const QRgb panel = QApplication::palette().color(QPalette::Button).rgb();
    const auto drawn = [panel](QRgb pixel) {
        return qRed(pixel) < qRed(panel) - 8 || qGreen(pixel) < qGreen(panel) - 8 ||
               qBlue(pixel) < qBlue(panel) - 8;
    };
    const QRectF content = page.boundsOf(drawn);
    QVERIFY2(
        Inside(content, chart.adjusted(2, 2, -2, -2), 0),
        qPrintable(
            QStringLiteral("drawn %1, chart frame %2").arg(Describe(content), Describe(chart))));

    const QRectF plot = PlotFrame(page);
    // The frame found must exceed a third of the chart in each direction, so that a short stray
    // dark line is not mistaken for the axes.
    QVERIFY2(plot.width() > chart.width() / 3 && plot.height() > chart.height() / 3,
             qPrintable(QStringLiteral("no plot frame found: %1").arg(Describe(plot))));
    QVERIFY2(
        Inside(plot, chart, 0),
        qPrintable(
            QStringLiteral("plot frame %1, chart frame %2").arg(Describe(plot), Describe(chart))));

    // The legend: one entry per line, in order, beside the plot frame inside the chart.
    double below = 0;
    // Each legend title must be printed exactly once, right of the plot frame, inside the chart,
    // and below the entry before it.
    for (const QString &title : legend) {
        const QList<PrintedPage::Word> found = page.words(title);
        QVERIFY2(found.size() == 1,
                 qPrintable(QStringLiteral("legend entry \"%1\" printed %2 times")
                                .arg(title)
                                .arg(found.size())));
        const QRectF box = found.first().box;
        QVERIFY2(Inside(box, chart, 0) && box.left() > plot.right() && box.top() > below,
                 qPrintable(QStringLiteral("legend entry \"%1\" at %2; plot frame %3")
                                .arg(title, Describe(box), Describe(plot))));
        below = box.top();
    }

    // The header above the plot frame, inside the chart: the first line's words, a long
    // file name broken over lines with nothing left out, and the date and time.
    QList<PrintedPage::Word> above;
    // Words above the plot frame that are not legend titles make up the header. No first-line
    // header word may appear below the top of the frame.
    for (const PrintedPage::Word &word : page.words()) {
        if (word.box.bottom() <= plot.top() && !legend.contains(word.text))
            above.append(word);
        QVERIFY2(!header.contains(word.text) || word.box.bottom() <= plot.top(),
                 qPrintable(QStringLiteral("header word \"%1\" at %2; plot frame %3")
                                .arg(word.text, Describe(word.box), Describe(plot))));
    }
    // Sorted into reading order: words whose tops are within one point count as one line and are
    // read left to right.
    std::sort(above.begin(), above.end(), [](const auto &a, const auto &b) {
        return qAbs(a.box.top() - b.box.top()) < 1 ? a.box.left() < b.box.left()
                                                   : a.box.top() < b.box.top();
    });
    QString headerText;
    for (const PrintedPage::Word &word : above) {
        QVERIFY2(Inside(word.box, chart, 0),
                 qPrintable(QStringLiteral("header word \"%1\" at %2, chart frame %3")
                                .arg(word.text, Describe(word.box), Describe(chart))));
        // The words are joined without spaces, so a file name broken over several lines joins back
        // into one piece. For a recording the expected text is "RealTimeData(Interval:00:00:05)".
        headerText += word.text;
    }
    const QString expected = fileName.isEmpty() ? header.join(QString())
                                                : fileName + QStringLiteral("(Interval:00:01:00)");
    // The date and time must follow the first line directly, with nothing after them.
    QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(expected) +
                                QStringLiteral("\\d{4}/\\d\\d/\\d\\d\\d\\d:\\d\\d:\\d\\d$"))
                 .match(headerText.normalized(QString::NormalizationForm_KC)) // ligatures
                 .hasMatch(),
             qPrintable(QStringLiteral("above the plot frame: \"%1\"").arg(headerText)));
}

void TestGraph::printerThatDoesNotStartIsReported()
{
    QTemporaryDir dir;
    // Output goes into a folder that does not exist, so the painter cannot begin the page.
    CommonDialog::SetHandler([&](CommonDialog::Kind, CommonDialog &) {
        CommonDialog::Printer().setOutputFormat(QPrinter::PdfFormat);
        CommonDialog::Printer().setOutputFileName(
            dir.filePath(QStringLiteral("no/such/folder.pdf")));
        return true;
    });
    record(mcVK514, {20.0, 21.0});
    // ignoreMessage expects exactly this warning and keeps it out of the test output.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    button("Print")->trigger();
    // The failure is reported through the message handler as this one prompt.
    QCOMPARE(m_messages, QList<QString>{QStringLiteral("The graph could not be printed.")});
    // Even after a failed print, the chart is expected back without a legend and with its one-cell
    // layout.
    QVERIFY(!chart()->legend->visible());
    QCOMPARE(chart()->plotLayout()->rowCount(), 1);
    QCOMPARE(chart()->plotLayout()->columnCount(), 1);
}

void TestGraph::checkTableFormShowsGraphOnlyWithoutTables()
{
    QCOMPARE(frmGraphData::loaded(), nullptr);
    // With no table open, CheckTableForm loads and shows the graph window. It shows it again after
    // its frame has been closed.
    m_main->CheckTableForm();
    QVERIFY(frmGraphData::loaded());
    QVERIFY(window()->parentWidget()->isVisible());
    window()->parentWidget()->close();
    m_main->CheckTableForm();
    QVERIFY(window()->parentWidget()->isVisible());
    frmGraphData::unload();

    // A shown table window keeps CheckTableForm from loading the graph window.
    QMdiSubWindow *table = m_main->mdiArea()->addSubWindow(new frmTableData);
    table->show();
    m_main->CheckTableForm();
    QCOMPARE(frmGraphData::loaded(), nullptr);
    // A table window just closed (deleted a moment later) no longer counts.
    table->close();
    m_main->CheckTableForm();
    QVERIFY(frmGraphData::loaded());
}

void TestGraph::checkTableFormCountsEveryOpenTable_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("graphShown");
    QTest::newRow("table shown") << "shown" << false;
    QTest::newRow("table minimized") << "minimized" << false;
    QTest::newRow("table closed") << "closed" << true;
}

void TestGraph::checkTableFormCountsEveryOpenTable()
{
    QFETCH(QString, state);
    QFETCH(bool, graphShown);
    // A VK514 model and input T1 give the table a line whose colour it can take from the graph
    // window.
    RawData.Model = mcVK514;
    auto *table = new frmTableData;
    table->msInput = QStringLiteral("T1");
    table->Show(); // loads the graph window hidden, for its colour
    // Cleanup removed every other sub-window, so the table's frame is the first and only one.
    QMdiSubWindow *frame = m_main->mdiArea()->subWindowList().value(0);
    QVERIFY(frame);
    if (state == QLatin1String("minimized"))
        frame->showMinimized();
    else if (state == QLatin1String("closed"))
        frame->close();
    m_main->CheckTableForm();
    QVERIFY(frmGraphData::loaded());
    // Only a closed table lets the graph window come up. A minimized one still counts as open.
    QVERIFY2(window()->isVisibleTo(m_main.get()) == graphShown,
             graphShown ? "the graph window did not come up" : "the graph window came up");
}

void TestGraph::tableColourComesFromTheSeries()
{
    RawData.Model = mcVK514;
    // instance() loads the window without showing it. T3-T4 has the magenta of the design list's
    // seventh entry.
    QCOMPARE(frmGraphData::instance()->SeriesColor(QStringLiteral("T3-T4")), QColor(255, 0, 255));
    // Loaded, not shown, and no child window of the main window yet.
    QVERIFY(window()->isHidden());
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    RawData.Model = mcVK512;
    // After ModelChange to a VK512, T1-T2 has its brown. T3, which a VK512 does not draw, is
    // expected to take red, the colour of T1.
    Q_EMIT m_main->ModelChange(mcVK512);
    QCOMPARE(window()->SeriesColor(QStringLiteral("T1-T2")), QColor(128, 64, 64));
    QCOMPARE(window()->SeriesColor(QStringLiteral("T3")),
             QColor(255, 0, 0)); // not drawn: the first line's
}

QTEST_MAIN(TestGraph)
#include "tst_graph.moc"
