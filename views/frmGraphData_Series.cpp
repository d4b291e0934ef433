// frmGraphData: the series per model, the live path, the rebuild from the data store and
// the left-axis fit.
#include "views/frmGraphData.h"

#include "link/SampleChannels.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/FastLineSeries.h"
#include "views/GraphChart.h"
#include "views/GraphCursorTool.h"
#include "views/rules/TableValue.h"
#include "views/rules/modGraph.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QVarLengthArray>

namespace
{

struct DesignSeries {
    const char *title;
    QColor color;
};

// The seven lines of the design, in index order.
const DesignSeries kDesignSeries[7] = {
    {"T1", QColor(255, 0, 0)},      {"T2", QColor(0, 128, 0)},
    {"T3", QColor(253, 169, 66)},   {"T4", QColor(0, 0, 255)},
    {"T1-T2", QColor(128, 64, 64)}, {"T1-T3", QColor(128, 128, 128)},
    {"T3-T4", QColor(255, 0, 255)},
};

const QString kRebuildStatus = QStringLiteral("The graph of repair.");

struct Channel {
    QString title;
    QString value;
};

/// The channels of one sample for a model, in drawing order.
QVector<Channel> SampleChannels(qint16 model, const MeterData &sample)
{
    QVector<Channel> channels;
    for (const SampleChannel &channel : ModelChannels(model))
        channels.append({channel.NameText(), ChannelReading(sample, channel)});
    return channels;
}

/// Counts a routine that lets the message loop run, so an unload from inside waits; the
/// count belongs to the window and is left alone once the window is gone.
class YieldScope
{
  public:
    YieldScope(QObject *owner, int &depth) : m_owner(owner), m_depth(depth) { ++m_depth; }
    ~YieldScope()
    {
        if (m_owner)
            --m_depth;
    }
    YieldScope(const YieldScope &) = delete;
    YieldScope &operator=(const YieldScope &) = delete;

  private:
    QPointer<QObject> m_owner;
    int &m_depth;
};

} // namespace

void frmGraphData::AddDesignSeries()
{
    for (const DesignSeries &design : kDesignSeries)
        grpData->AddSeries(QLatin1String(design.title), design.color);
}

void frmGraphData::RemoveSeriesForModel(qint16 model)
{
    const auto removeAt = [this](int count, int index) {
        if (grpData->graphCount() == count)
            grpData->removeGraph(index);
    };
    switch (model) {
    case mcVK511:
        while (grpData->graphCount() > 1)
            grpData->removeGraph(grpData->graphCount() - 1);
        break;
    case mcVK512:
        removeAt(7, 6);
        removeAt(6, 5);
        removeAt(5, 3);
        removeAt(4, 2);
        break;
    case mcVK514:
        removeAt(7, 5);
        break;
    default:
        break;
    }
}

void frmGraphData::FillLegendList()
{
    lstLegend->clear();
    for (int i = 0; i < grpData->graphCount(); ++i) {
        const QCPGraph *series = grpData->graph(i);
        auto *item = new QListWidgetItem(series->name(), lstLegend);
        item->setForeground(series->pen().color());
        item->setSizeHint(QSize(0, 24));
    }
}

int frmGraphData::SeriesIndexOf(const QString &title) const
{
    for (int i = 0; i < grpData->graphCount(); ++i) {
        if (grpData->graph(i)->name() == title)
            return i;
    }
    return -1;
}

void frmGraphData::ResetGraph()
{
    // Live samples from now on are the store's next rows.
    m_firstStoreRow = RecordDesk ? RecordDesk->grdFile.Rows() : SheetFirstDataRow;
    // Every reset starts from the seven design lines, so a model with more channels than
    // the one before gets all its lines back.
    grpData->clearGraphs();
    AddDesignSeries();
    RemoveSeriesForModel(CurrentModel());
    FillLegendList();
    if (grpData->Cursor()->Active() && grpData->Cursor()->Snap())
        FollowCursorSeries();

    // The empty first line puts the title below the two-line point labels.
    grpData->xAxis->setLabel(QStringLiteral("\nDate/Time"));
    grpData->yAxis->setLabel(QStringLiteral("Temp(") + frmMdiMain::DataUnitSymbol(RecordDesk) +
                             QLatin1Char(')'));
    grpData->SetAxisRange(GraphChart::AxisBottom, 0, 50);
    grpData->SetAxisRange(GraphChart::AxisLeft, 0, 20);
    ShowIntervalReadout();
}

void frmGraphData::ShowIntervalReadout()
{
    const bool realTime = IsData();
    if (realTime)
        lblInterval->setText(gInterval);
    else if (IsFileOpen()) // an opened file names its own interval, for the print header
        lblInterval->setText(RecordDesk->grdFile.TextMatrix(SheetIntervalRow, SheetDateCol));
    Label1[2]->setVisible(realTime);
    lblInterval->setVisible(realTime);
    PlacePanels();
}

void frmGraphData::AutoScaleGraph()
{
    grpData->SetAutomatic(GraphChart::AxisLeft, true);
    grpData->SetAutomatic(GraphChart::AxisBottom, true);
    double min = 0;
    double max = 0;
    grpData->ValueExtremes(min, max); // an empty chart fits 0 … 0
    const AxisSpan span = FitLeftAxis(min, max);
    grpData->SetAxisRange(GraphChart::AxisLeft, span.Min, span.Max);
}

void frmGraphData::InitToolbar()
{
    Button(3)->setChecked(true);
    Button(4)->setChecked(true);
}

void frmGraphData::SetCopyEnabled(qint16 n)
{
    if (n == 0 || n == 1)
        Button(11)->setEnabled(n == 0);
}

bool frmGraphData::AddRealTimePoint(qint32)
{
    YieldScope scope(this, m_yielding);
    // The sample as it is now: a sample taken while this one is drawn must not mix into it.
    const MeterData sample = ConvData;
    if (msPointTimes.IsEmpty())
        msPointTimes.Append(QString());
    const int n = msPointTimes.Size() - 1;
    msPointTimes.Set(n, sample.DateTime);
    msPointTimes.Append(QString());
    const qint32 x = n + 1;
    for (const Channel &channel : SampleChannels(CurrentModel(), sample)) {
        if (!AddGraphPointYield(qint16(SeriesIndexOf(channel.title)), x, channel.value,
                                sample.DateTime))
            return false;
    }
    grpData->yAxis->setLabel(QStringLiteral("Temp(") + frmMdiMain::DataUnitSymbol(RecordDesk) +
                             QLatin1Char(')'));
    return true;
}

bool frmGraphData::AddGraphPointYield(qint16 series, qint32 x, const QString &value,
                                      const QString &time)
{
    const QPointer<frmGraphData> self(this);
    QCoreApplication::processEvents();
    if (!self || loaded() != this)
        return false; // unloaded meanwhile
    AddGraphPoint(series, x, value, time);
    return true;
}

void frmGraphData::AddGraphPoint(qint16 series, qint32 x, const QString &value, const QString &)
{
    // The time text labels x through msPointTimes, which holds it once for all lines.
    if (PlotPoint(grpData->Series(series), x, TableValue::FromText(value)))
        grpData->PointsAdded();
}

bool frmGraphData::PlotPoint(FastLineSeries *series, qint32 x, const TableValue &value)
{
    // Where a table window's chart draws the value: a number with its label, an over-range
    // mark at its limit without one; anything else leaves a gap.
    double y = 0;
    bool labelled = false;
    if (!series || !value.ChartY(y, &labelled))
        return false;
    series->AddPoint(x, y, labelled);
    return true;
}

void frmGraphData::LoadGraphFromGrid(int first)
{
    if (!RecordDesk)
        return;
    const FlexGrid &grid = RecordDesk->grdFile;
    if (first < SheetFirstDataRow)
        first = SheetFirstDataRow;
    m_firstStoreRow = first;
    const int n = std::max(0, grid.Rows() - first);
    msPointTimes.Clear();
    msPointTimes.Reserve(n);
    setCursor(Qt::WaitCursor);

    struct Column {
        int column;
        FastLineSeries *series;
        bool input; // read through the over-range test, as the tables read it
    };
    QVector<Column> columns;
    const std::vector<SampleChannel> &channels = ModelChannels(RawData.Model);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        FastLineSeries *series = grpData->Series(SeriesIndexOf(channels[i].NameText()));
        if (series)
            series->Reserve(n);
        columns.append({SheetFirstChannelCol + int(i), series, !channels[i].IsDifference()});
    }
    const int cells = SheetFirstChannelCol + int(columns.size());
    QVarLengthArray<QByteArrayView, 16> row(cells);
    frmLogProcess &progress = frmLogProcess::Instance();
    // Nothing is painted before the rebuild ends, so the bar is moved in steps it can show.
    const int step = std::max(1, n / 1000);
    for (int k = 0; k < n; ++k) {
        if (k % step == 0 || k == n - 1)
            progress.StartProgress(k, n, kRebuildStatus);
        // Cells are read in place, as UTF-8; the time is kept packed.
        grid.rowUtf8(first + k, row.data(), cells);
        msPointTimes.Append(row[SheetDateCol], row[SheetTimeCol]);
        for (const Column &c : columns) {
            const QByteArrayView cell = row[c.column];
            PlotPoint(c.series, k + 1,
                      c.input ? TableValue::FromStoreCell(cell) : TableValue::FromStoreText(cell));
        }
    }
    unsetCursor();
    grpData->PointsAdded();
}
