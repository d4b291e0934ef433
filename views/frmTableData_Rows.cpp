// frmTableData: the table's rows and the chart's points, live or rebuilt from the data store.
#include "views/frmTableData.h"

#include "link/modZtComm.h"
#include "main/Twips.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/TableChart.h"
#include "views/TableDataModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QVarLengthArray>
#include <qcustomplot.h>

namespace
{

// Column widths of a fresh table in twips; the resize rule then shares out all but the
// first.
constexpr int DesignWidths[] = {540, 1530, 1530, 1530, 600};

/// Hourglass over the window for the life of the guard.
class WaitPointer
{
  public:
    explicit WaitPointer(QWidget *w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~WaitPointer() { m_w->unsetCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

  private:
    QWidget *m_w;
};

} // namespace

void frmTableData::InitGrid()
{
    m_rows.msInput = msInput;
    m_rows.msUnit = frmMdiMain::DataUnitSymbol(RecordDesk);
    m_rows.InitGrid();
    m_pointRow.clear();
    m_pointRow.shrink_to_fit();
    m_firstStoreRow = -1;
    m_model->Reload();
    for (int c = 0; c < int(std::size(DesignWidths)); ++c)
        grdData->setColumnWidth(c, Twips::Px(DesignWidths[c]));
    Form_Resize();
}

void frmTableData::SetPointLabel(qint64 x, int row)
{
    if (x < 0)
        return;
    if (std::size_t(x) >= m_pointRow.size())
        m_pointRow.resize(std::size_t(x) + 1, -1);
    m_pointRow[std::size_t(x)] = row;
}

QString frmTableData::PointLabel(qint64 x) const
{
    if (x < 0 || std::size_t(x) >= m_pointRow.size() || m_pointRow[std::size_t(x)] < 0)
        return QString();
    const int row = m_pointRow[std::size_t(x)];
    return m_rows.TextMatrix(row, TableRows::DateCol) + QLatin1Char('\n') +
           m_rows.TextMatrix(row, TableRows::TimeCol);
}

void frmTableData::FitNumberColumn()
{
    // The design's first column holds four digits; eleven days of samples number their rows in
    // seven, which must still be read. It widens as the numbers grow, never narrows.
    const int samples = m_rows.Rows() - TableRows::FirstSampleRow;
    const QFontMetrics metrics(grdData->font());
    const int needed =
        metrics.horizontalAdvance(QString::number(samples)) + metrics.averageCharWidth();
    if (needed > grdData->columnWidth(TableRows::NoCol)) {
        grdData->setColumnWidth(TableRows::NoCol, needed);
        Form_Resize();
    }
}

void frmTableData::ShowLastRow()
{
    const int last = TableDataModel::ModelRow(m_rows.Rows() - 1);
    if (last >= 0)
        grdData->scrollTo(m_model->index(last, TableRows::DateCol));
}

void frmTableData::AddRealData()
{
    m_rows.msInput = msInput;
    QString date;
    QString time;
    const QString dateTime = TableRows::SplitStamp(ConvData.DateTime, date, time)
                                 ? date + QLatin1Char(' ') + time
                                 : ConvData.DateTime;
    const QString value = TableRows::GetRealValue(msInput);
    const QString setValue = TableRows::GetRealValue(QStringLiteral("Set"));

    // The sample is the store's newest row.
    if (m_rows.Rows() == TableRows::FirstSampleRow && RecordDesk)
        m_firstStoreRow = RecordDesk->grdFile.Rows() - 1;
    m_rows.msUnit = frmMdiMain::DataUnitSymbol(RecordDesk);
    m_rows.UpdateSummaryRows(dateTime, value, setValue);
    m_rows.AppendSample(dateTime, value, setValue);
    const int row = m_rows.Rows() - 1;
    m_model->RowsChanged(TableRows::AvgRow, TableRows::MinRow);
    m_model->RowsAppended();
    FitNumberColumn();
    // Scrolling to the new row waits for the next repaint: one scroll per burst of rows.
    if (!m_showCell->isActive())
        m_showCell->start();

    double y = 0;
    if (TableRows::PointValue(TableRows::Value::FromText(value), y)) {
        // At its sample number, as a rebuild places it: a sample without a point leaves its
        // x free, and no later rebuild moves a point.
        const int x = TableRows::SampleNumber(row);
        m_chart->AddPoint(x, y);
        SetPointLabel(x, row);
    }
    m_chart->SetLeftTitle(m_rows.msUnit);
    ScaleAxis();
}

void frmTableData::LoadFileData(int first, int count)
{
    if (!RecordDesk)
        return;
    m_rows.msInput = msInput;
    m_rows.msUnit = frmMdiMain::DataUnitSymbol(RecordDesk);
    const FlexGrid &store = RecordDesk->grdFile;
    if (first < SheetFirstDataRow)
        first = SheetFirstDataRow;
    const int stored = std::max(0, store.Rows() - first);
    const int n = count < 0 ? stored : std::min(count, stored);
    m_firstStoreRow = n > 0 ? first : -1;
    // Sized once, then filled.
    m_rows.ReserveSamples(n);

    const WaitPointer hourglass(this);
    const QString status =
        QStringLiteral("Repair of the ") + windowTitle() + QStringLiteral(" table.");
    frmLogProcess *progress = n > 0 ? &frmLogProcess::Instance() : nullptr;
    // Nothing is painted before the rebuild ends, so the bar is moved in steps it can show.
    const int step = std::max(1, n / 1000);
    const QString set = QStringLiteral("Set");
    const int cols = std::min(store.Cols(), SheetFirstChannelCol + 6);
    QVarLengthArray<QByteArrayView, 16> cells(std::max(cols, 1));
    QVector<QCPGraphData> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i % step == 0 || i == n - 1)
            progress->StartProgress(i, n, status);
        // The row's cells are read in place; only unusual ones are made into text.
        store.rowUtf8(first + i, cells.data(), cols);
        const TableRows::Value value = m_rows.FileValue(msInput, cells.data(), store.Cols());
        const TableRows::Value setValue = m_rows.FileValue(set, cells.data(), store.Cols());
        const QByteArrayView date = cols > SheetDateCol ? cells[SheetDateCol] : QByteArrayView();
        const QByteArrayView time = cols > SheetTimeCol ? cells[SheetTimeCol] : QByteArrayView();
        m_rows.AddSample(date, time, value, setValue);
        // x is the sample number: a sample without a point leaves a gap.
        double y = 0;
        if (TableRows::PointValue(value, y)) {
            const int row = m_rows.Rows() - 1;
            points.append(QCPGraphData(TableRows::SampleNumber(row), y));
            SetPointLabel(TableRows::SampleNumber(row), row);
        }
    }
    m_chart->AddPoints(points);
    // The axes depend only on the extremes, so one rescale after the last point is the
    // same as one after each.
    ScaleAxis();
    m_model->Reload();
    // The view lays out its new rows when it next gets to it; the scroll range must take
    // them in now, or the scroll to the last row stops at the old end.
    grdData->doItemsLayout();
    FitNumberColumn();
    ShowLastRow();
}
