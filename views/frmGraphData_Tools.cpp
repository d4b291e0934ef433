// frmGraphData: the toolbar (zoom, pan, cursor modes, autoscale, copy, print), the scroll
// guard, picking a line near a click and the cursor read-out.
#include "views/frmGraphData.h"

#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/GraphCursorTool.h"
#include "views/rules/modGraph.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>

#include <cmath>

namespace
{
// Strict on both sides: a click at pixel y = 100 picks a point drawn at 96 to 104, but not one at
// 95 or 105.
constexpr int PickBand = 5; // a click picks a line whose point lies less than this above or below
} // namespace

QAction *frmGraphData::Button(int position) const
{
    // Positions are 1-based. QList::value gives nullptr for a position outside the list, so
    // Button(0) or a position past the last button yields null.
    return m_buttons.value(position - 1);
}

void frmGraphData::tlbMenu_ButtonClick(QAction *button)
{
    // The button is told apart by its tool tip, so the texts below must match the tool tips
    // exactly. A changed tool tip turns its button into a no-op. For a checkable button, isChecked
    // already holds the new state.
    const QString key = button->toolTip();
    const bool pressed = button->isChecked();
    if (key == QLatin1String("Zoom In"))
        ZoomBy(110);
    else if (key == QLatin1String("Zoom Out"))
        ZoomBy(90);
    else if (key == QLatin1String("Zoom Rect"))
        grpData->SetZoomRect(pressed);
    else if (key == QLatin1String("Pan"))
        grpData->SetPanning(pressed ? 3 : 0);
    else if (key == QLatin1String("Cursor"))
        CursorButton(pressed);
    else if (key == QLatin1String("Cursor Free"))
        CursorFreeButton(pressed);
    else if (key == QLatin1String("Autoscale"))
        AutoScaleGraph();
    else if (key == QLatin1String("CopytoClipboard"))
        CopyGraph();
    else if (key == QLatin1String("Print"))
        PrintGraph();
}

void frmGraphData::ZoomBy(double percent)
{
    grpData->ZoomPercent(percent);
    // The chart never shows sample numbers below 0.
    const QCPRange bottom = grpData->xAxis->range();
    // Zooming out can push the left edge below 0. For example, a range of -5 … 45 becomes 0 … 45,
    // with the right edge kept.
    if (bottom.lower < 0)
        grpData->SetAxisRange(GraphChart::AxisBottom, 0, bottom.upper);
}

void frmGraphData::CursorButton(bool pressed)
{
    GraphCursorTool *cursor = grpData->Cursor();
    if (!pressed) {
        cursor->SetActive(false);
        picCursor->hide();
        return;
    }
    // A cursor not inside the part of the chart in view comes to its middle, where it
    // can be seen and grabbed.
    const QCPRange bottom = grpData->xAxis->range();
    // The test is strict: with a range of 0 … 50, a cursor at exactly 50 counts as out of view and
    // moves to 25.
    const bool inView = cursor->XValue() > bottom.lower && cursor->XValue() < bottom.upper;
    cursor->SetFollowMouse(false);
    cursor->SetSnap(true);
    // Snap is set before the line is bound, and FollowCursorSeries also updates the name label for
    // the line.
    FollowCursorSeries();
    if (!inView)
        cursor->SetXValue(bottom.center());
    cursor->SetActive(true);
    // Turning on the snapping cursor unchecks button 7, and CursorFreeButton unchecks button 6.
    Button(7)->setChecked(false);
    lblPlotName->show();
    picCursor->show();
    // An empty line shows no value, so the read-out keeps whatever it showed before.
    if (cursor->Series() && cursor->Series()->Count() > 0)
        ShowCursorReadout(0, 0, 0, cursor->XValue(), cursor->YValue(), mnCursorSeries, 0);
}

void frmGraphData::FollowCursorSeries()
{
    // The followed line may have left the chart with a reset for a model with fewer
    // channels: the cursor then follows the first line.
    if (!grpData->Series(mnCursorSeries))
        mnCursorSeries = 0;
    // On an empty chart, series 0 is missing too, so the cursor gets a null line and the name
    // label keeps its text.
    FastLineSeries *line = grpData->Series(mnCursorSeries);
    grpData->Cursor()->SetSeries(line);
    if (line)
        lblPlotName->setText(line->name());
    LayoutReadout();
}

void frmGraphData::CursorFreeButton(bool pressed)
{
    GraphCursorTool *cursor = grpData->Cursor();
    if (!pressed) {
        cursor->SetActive(false);
        picCursor->hide();
        return;
    }
    cursor->SetFollowMouse(true);
    // With snap off, BindCursorToSeries ignores every click until the snapping cursor is chosen
    // again.
    cursor->SetSeries(nullptr);
    cursor->SetSnap(false);
    cursor->SetActive(true);
    Button(6)->setChecked(false);
    lblPlotName->hide();
    picCursor->show();
}

void frmGraphData::BlockNegativeScroll(int axis, double &newMin, double &, bool &allow)
{
    // Written as !(newMin >= 0) rather than newMin < 0 so that a NaN minimum is refused as well.
    if (axis == GraphChart::AxisBottom && !(newMin >= 0))
        allow = false;
}

void frmGraphData::PickSeriesNearClick(int, int, int x, int y)
{
    int found = -1;
    // The loop stops at the first line found, so where lines overlap the one with the lower index
    // wins.
    for (int i = 0; i < grpData->graphCount() && found < 0; ++i) {
        const FastLineSeries *series = grpData->Series(i);
        if (!series || series->Count() == 0)
            continue;
        // The click is turned into the nearest sample number, with halves going to even: 3.5 gives
        // 4 and 2.5 gives 2.
        const double v = RoundHalfEven(series->keyAxis()->pixelToCoord(x));
        const int point = series->IndexOfX(v);
        if (point < 0)
            continue;
        const double pixel = series->valueAxis()->coordToPixel(series->YValue(point));
        if (!std::isfinite(pixel))
            continue;
        const long py = std::lround(pixel);
        if (y - PickBand < py && py < y + PickBand)
            found = i;
    }
    if (found < 0)
        return;
    // Picking a line only binds the cursor while it snaps, because BindCursorToSeries returns
    // early otherwise.
    grpData->Cursor()->SetXValue(grpData->Series(found)->keyAxis()->pixelToCoord(x));
    BindCursorToSeries(found, 0, GraphChart::ButtonLeft, 0, x, y);
}

void frmGraphData::BindCursorToSeries(int series, int, int, int, int x, int)
{
    GraphCursorTool *cursor = grpData->Cursor();
    FastLineSeries *line = grpData->Series(series);
    if (!cursor->Snap() || !line)
        return;
    // The index is kept so that FollowCursorSeries can bind the same line again after a reset.
    mnCursorSeries = qint16(series);
    cursor->SetSeries(line);
    cursor->SetXValue(line->keyAxis()->pixelToCoord(x));
    ShowCursorReadout(0, 0, 0, cursor->XValue(), cursor->YValue(), mnCursorSeries, 0);
}

void frmGraphData::ShowCursorReadout(int, int, int, double xValue, double yValue, int series, int)
{
    // The line's name is updated even when the value is not finite; the value and time labels then
    // keep their old text.
    if (const FastLineSeries *line = grpData->Series(series))
        lblPlotName->setText(line->name());
    if (!std::isfinite(yValue))
        return;
    QString value =
        FormatChartValue(yValue) + QLatin1Char(' ') + frmMdiMain::DataUnitSymbol(RecordDesk);
    // Points are plotted at x = row index + 1, so the time sits at x - 1. For example, x = 3.4
    // gives 2.4, which rounds to index 2.
    const double k = RoundHalfEven(xValue - 1);
    if (k >= 0 && k < double(msPointTimes.Size()))
        lblTime->setText(msPointTimes.At(int(k)));
    const RangeLimit &high = RangeHighLimit();
    const RangeLimit &low = RangeLowLimit();
    // The high limit is tested first, and only limits that hold a number count. A value at or
    // above the high limit is marked (OFL); otherwise a value at or below the low limit is marked
    // (-OFL).
    if (high.Numeric && yValue >= high.Number)
        value += QStringLiteral(" (OFL)");
    else if (low.Numeric && yValue <= low.Number)
        value += QStringLiteral(" (-OFL)");
    lblValue->setText(value);
    LayoutReadout();
}

void frmGraphData::CopyGraph()
{
    QGuiApplication::clipboard()->setPixmap(grpData->toPixmap());
}

void frmGraphData::PrintGraph()
{
    CommonDialog dialog;
    if (!dialog.ShowPrinter())
        return;
    grpData->ClearTitle();
    // This is the text ShowIntervalReadout put in the label. For an opened file it is the file's
    // own interval, which may be empty.
    const QString interval = lblInterval->text();
    if (IsData()) {
        grpData->AddTitleLine(QStringLiteral("Real Time Data (Interval:") + interval +
                              QLatin1Char(')'));
    } else if (IsLogData()) {
        grpData->AddTitleLine(QStringLiteral("Logged Data"));
    } else if (IsFileOpen()) {
        const QString name = RecordDesk->msFileName;
        grpData->AddTitleLine(interval.isEmpty() ? name
                                                 : name + QStringLiteral(" (Interval:") + interval +
                                                       QLatin1Char(')'));
    }
    grpData->AddTitleLine(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    // The title and legend appear only for the print. Both are hidden again whether or not
    // printing succeeded, and the title lines stay until the next print clears them.
    grpData->SetTitleVisible(true);
    grpData->SetLegendVisible(true);
    const bool printed = grpData->PrintChart(CommonDialog::Printer());
    grpData->SetLegendVisible(false);
    grpData->SetTitleVisible(false);
    if (!printed)
        ShowMsg(QStringLiteral("The graph could not be printed."), vbExclamation);
}
