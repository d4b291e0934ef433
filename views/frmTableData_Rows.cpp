// frmTableData: the table's rows and the chart's points, live or rebuilt from the data store.
#include "views/frmTableData.h"

#include "link/modZtComm.h"
#include "main/Twips.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "views/TableChart.h"
#include "views/TableDataModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTimer>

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

QString frmTableData::DataUnitSymbol() const
{
    const frmMdiMain *desk = RecordDesk ? RecordDesk.data() : frmMdiMain::instance();
    return desk ? SheetUnitSymbol(desk->grdFile) : UnitSymbol();
}

void frmTableData::InitGrid()
{
    m_rows.msInput = msInput;
    m_rows.msUnit = DataUnitSymbol();
    m_rows.InitGrid();
    m_firstStoreRow = -1;
    m_model->Reload();
    for (int c = 0; c < int(std::size(DesignWidths)); ++c)
        grdData->setColumnWidth(c, Twips::Px(DesignWidths[c]));
    Form_Resize();
}

bool frmTableData::PointValue(const QString &value, double &y)
{
    if (TableRows::ReadValue(value, y))
        return true;
    const QString *limit = value == MarkOfl      ? &sRangeHigh
                           : value == MarkNegOfl ? &sRangeLow
                                                 : nullptr;
    // "OPEN" and empty values have no point; a range mark sits on its limit.
    return limit && TableRows::ReadValue(*limit, y);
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
    const FlexGrid &grid = m_rows.grdData;
    return grid.TextMatrix(row, TableRows::DateCol) + QLatin1Char('\n') +
           grid.TextMatrix(row, TableRows::TimeCol);
}

void frmTableData::ShowLastRow()
{
    const int last = TableDataModel::ModelRow(m_rows.grdData.Rows() - 1);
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

    FlexGrid &grid = m_rows.grdData;
    // The sample is the store's newest row.
    if (grid.Rows() == TableRows::FirstSampleRow && RecordDesk)
        m_firstStoreRow = RecordDesk->grdFile.Rows() - 1;
    m_rows.msUnit = DataUnitSymbol();
    m_rows.UpdateSummaryRows(dateTime, value, setValue, grid.Rows() - 3);
    grid.AddItem(QString::number(grid.Rows() - 3));
    const int row = grid.Rows() - 1;
    m_rows.SetRowData(row, dateTime, value, setValue);
    m_model->RowsChanged(TableRows::AvgRow, TableRows::MinRow);
    m_model->RowsAppended();
    // Scrolling to the new row waits for the next repaint: one scroll per burst of rows.
    if (!m_showCell->isActive())
        m_showCell->start();

    double y = 0;
    if (PointValue(value, y)) {
        const double x = m_chart->PointCount() + 1;
        m_chart->AddPoint(x, y);
        SetPointLabel(qint64(x), row);
    }
    m_chart->SetLeftTitle(m_rows.msUnit);
    ScaleAxis();
}

void frmTableData::LoadFileData(int first, int count)
{
    if (!RecordDesk)
        return;
    m_rows.msInput = msInput;
    m_rows.msUnit = DataUnitSymbol();
    const FlexGrid &store = RecordDesk->grdFile;
    if (first < SheetFirstDataRow)
        first = SheetFirstDataRow;
    const int stored = std::max(0, store.Rows() - first);
    const int n = count < 0 ? stored : std::min(count, stored);
    m_firstStoreRow = n > 0 ? first : -1;
    FlexGrid &grid = m_rows.grdData;
    // Sized once, then filled.
    grid.setRows(n + TableRows::FirstSampleRow);

    const WaitPointer hourglass(this);
    const QString status =
        QStringLiteral("Repair of the ") + windowTitle() + QStringLiteral(" table.");
    frmLogProcess *progress = n > 0 ? &frmLogProcess::Instance() : nullptr;
    const QString set = QStringLiteral("Set");
    QVector<double> xs;
    QVector<double> ys;
    xs.reserve(n);
    ys.reserve(n);
    for (int i = 0; i < n; ++i) {
        progress->StartProgress(i, n, status);
        const int r = first + i;
        const QString dateTime = store.TextMatrix(r, SheetDateCol) + QLatin1Char(' ') +
                                 store.TextMatrix(r, SheetTimeCol);
        const QString value = TableRows::GetFileValue(store, msInput, r);
        const QString setValue = TableRows::GetFileValue(store, set, r);
        m_rows.UpdateSummaryRows(dateTime, value, setValue, i + 1);
        const int row = TableRows::FirstSampleRow + i;
        grid.setTextMatrix(row, TableRows::NoCol, QString::number(i + 1));
        m_rows.SetRowData(row, dateTime, value, setValue);
        // x is the sample number: a sample without a point leaves a gap.
        double y = 0;
        if (PointValue(value, y)) {
            xs.append(i + 1);
            ys.append(y);
            SetPointLabel(i + 1, row);
        }
    }
    m_chart->AddPoints(xs, ys);
    // The axes depend only on the extremes, so one rescale after the last point is the
    // same as one after each.
    ScaleAxis();
    m_model->Reload();
    ShowLastRow();
}
