#include "main/modDataStore.h"

#include "link/SampleChannels.h"
#include "link/SampleStamp.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"

namespace
{

const QString kDatePattern = QStringLiteral("yyyy/MM/dd");
const QString kTimePattern = QStringLiteral("hh:mm:ss");

void WriteHeader(FlexGrid &grid, qint16 dataMode, const QDateTime &now)
{
    const struct {
        int row;
        QString label;
        QString value;
    } header[] = {
        {SheetTitleRow, QStringLiteral("Title"),
         dataMode == dmLogData ? QStringLiteral("Logged Data") : QStringLiteral("Real Time Data")},
        {SheetDateRow, QStringLiteral("Date/Time"), now.toString(kDatePattern)},
        {SheetModelRow, QStringLiteral("Model"), ModelName()},
        {SheetIntervalRow, QStringLiteral("Interval"), gInterval},
        {SheetUnitRow, QStringLiteral("Unit"), UnitSymbol()},
        {SheetThTypeRow, QStringLiteral("ThType"), ThTypeName(RawData.ThType)},
        {SheetCountRow, QStringLiteral("Sample Points"), QStringLiteral("0")},
    };
    for (const auto &line : header) {
        grid.setTextMatrix(line.row, SheetNoCol, line.label);
        grid.setTextMatrix(line.row, SheetDateCol, line.value);
    }
    grid.setTextMatrix(SheetDateRow, SheetTimeCol, now.toString(kTimePattern));
}

void WriteStatisticsLabels(FlexGrid &grid, const QStringList &channels)
{
    for (int i = 0; i < channels.size(); ++i)
        grid.setTextMatrix(SheetChannelRow, SheetFirstChannelCol + i, channels[i]);
    const QString labels[] = {QStringLiteral("Func./Ch."), QStringLiteral("MAX Index"),
                              QStringLiteral("MAX Data"),  QStringLiteral("MIN Index"),
                              QStringLiteral("MIN Data"),  QStringLiteral("AVG Count"),
                              QStringLiteral("AVG Data")};
    for (int i = 0; i < 7; ++i)
        grid.setTextMatrix(SheetChannelRow + i, SheetSetCol, labels[i]);
}

void WriteColumnTitles(FlexGrid &grid, const QStringList &channels)
{
    grid.setTextMatrix(SheetTitlesRow, SheetNoCol, QStringLiteral("No"));
    grid.setTextMatrix(SheetTitlesRow, SheetDateCol, QStringLiteral("Date"));
    grid.setTextMatrix(SheetTitlesRow, SheetTimeCol, QStringLiteral("Time"));
    if (channels.isEmpty())
        return; // no model known: no Set, channel or Unit columns
    grid.setTextMatrix(SheetTitlesRow, SheetSetCol, QStringLiteral("Set"));
    for (int i = 0; i < channels.size(); ++i)
        grid.setTextMatrix(SheetTitlesRow, SheetFirstChannelCol + i, channels[i]);
    grid.setTextMatrix(SheetTitlesRow, grid.Cols() - 1, QStringLiteral("Unit"));
}

/// Number in a count cell, 0 when it holds none.
qint32 CountIn(QStringView cell)
{
    bool ok = false;
    const qint32 n = cell.trimmed().toInt(&ok);
    return ok ? n : 0;
}

/// Whether a channel column holds an input, whose cells the statistics read through the
/// over-range test as every view does; a difference column holds its marks already.
bool IsInputColumn(const FlexGrid &grid, int c)
{
    return c < SheetFirstChannelCol + SheetInputs(grid.Cols());
}

/// A channel cell as the statistics read it: an input's number at or beyond a limit is the
/// over-range mark it stands for, as in the tables and the graph.
QString StatisticsValue(const FlexGrid &grid, int r, int c)
{
    const QString v = grid.TextMatrix(r, c);
    return IsInputColumn(grid, c) ? DiffTemp(v, QString()) : v;
}

/// Makes the sheet's channel sums take in every data row before `end`. Mostly only the row
/// just added is new; after a file was loaded (whose own averages stand until a row is added)
/// or once the sums were emptied, they are made again from the first row.
void TakeInMeans(DataSheet &grid, int end)
{
    int from = SheetFirstDataRow + grid.MeanRows();
    if (grid.MeanRows() < 0 || from > end) {
        grid.ClearMeans();
        from = SheetFirstDataRow;
    }
    for (int r = from; r < end; ++r) {
        // An empty value ends the row for this and every later column, as it ends the
        // statistics pass.
        for (int c = SheetFirstChannelCol; c <= grid.Cols() - 2; ++c) {
            const QByteArrayView v = grid.cellUtf8(r, c);
            if (v.isEmpty())
                break;
            // Nearly every cell: a number of tenths, inside the limits for an input.
            qint64 tenths = 0;
            if (IsInputColumn(grid, c) ? TenthsInsideLimits(v, tenths) : TenthsOfText(v, tenths))
                grid.Mean(c).AddTenths(tenths);
            else
                grid.Mean(c).Add(StatisticsValue(grid, r, c));
        }
    }
    grid.SetMeanRows(end - SheetFirstDataRow);
}

/// Folds data row `row`, sample number n, into the statistics rows of every channel.
void FoldStatistics(DataSheet &grid, int row, qint32 n)
{
    TakeInMeans(grid, row + 1);
    const QString count = QString::number(n);
    for (int c = SheetFirstChannelCol; c <= grid.Cols() - 2; ++c) {
        const QString v = StatisticsValue(grid, row, c);
        if (v.isEmpty())
            return; // an empty value ends the pass for this and every later column
        if (IsMaxValue(grid.TextMatrix(SheetMaxDataRow, c), v)) {
            grid.setTextMatrix(SheetMaxDataRow, c, v);
            grid.setTextMatrix(SheetMaxIndexRow, c, count);
        }
        if (IsMinValue(grid.TextMatrix(SheetMinDataRow, c), v)) {
            grid.setTextMatrix(SheetMinDataRow, c, v);
            grid.setTextMatrix(SheetMinIndexRow, c, count);
        }
        // The count takes in the over-range marks too; the mean only the numbers.
        qint32 k = CountIn(grid.TextMatrix(SheetAvgCountRow, c));
        if (IsNumericText(v) || v == MarkOfl || v == MarkNegOfl)
            ++k;
        grid.setTextMatrix(SheetAvgCountRow, c, QString::number(k));
        grid.setTextMatrix(SheetAvgDataRow, c, grid.Mean(c).Text());
    }
}

/// The model whose sheet has this many inputs.
qint16 ModelOfInputs(int inputs)
{
    for (const qint16 model : {mcVK511, mcVK512, mcVK514}) {
        if (ModelInputs(model) == inputs)
            return model;
    }
    return mcUnknown;
}

/// The cells of a data row from the set value to the unit, for a model: the set value, the
/// model's channels and the unit symbol; none for an unknown model.
QStringList SampleCells(const MeterData &conv, qint16 model, int unit)
{
    const std::vector<SampleChannel> &channels = ModelChannels(model);
    if (channels.empty())
        return {};
    QStringList cells{conv.SetTemp};
    for (const SampleChannel &channel : channels)
        cells << ChannelValue(conv, channel);
    return cells << UnitSymbol(unit);
}

void WriteSampleCells(FlexGrid &grid, int row, const QStringList &cells)
{
    for (int i = 0; i < cells.size(); ++i)
        grid.setTextMatrix(row, SheetSetCol + i, cells[i]);
}

} // namespace

int SheetCols(qint16 model)
{
    switch (model) {
    case mcVK511:
        return 7;
    case mcVK512:
        return 9;
    default:
        return 12;
    }
}

int SheetInputs(int cols)
{
    return cols >= SheetCols(mcVK514)   ? 4
           : cols >= SheetCols(mcVK512) ? 2
           : cols >= SheetCols(mcVK511) ? 1
                                        : 0;
}

QStringList SheetChannelNames(qint16 model)
{
    return ModelChannelNames(model);
}

void InitDataGrid(DataSheet &grid, qint16 dataMode, const QDateTime &now)
{
    grid.Clear();
    grid.Forget();
    grid.SetFallbackUnit(gUnit);
    grid.setRows(SheetFirstDataRow);
    grid.setCols(SheetCols(RawData.Model));
    grid.setRowHeight(0, 0);
    grid.setColWidth(0, 0);
    const QStringList channels = SheetChannelNames(RawData.Model);
    WriteHeader(grid, dataMode, now);
    WriteStatisticsLabels(grid, channels);
    WriteColumnTitles(grid, channels);
}

void AddDataRow(DataSheet &grid)
{
    AddDataRow(grid, gUnit);
}

void AddDataRow(DataSheet &grid, int unit, const MeterData *reading)
{
    grid.AddItem(QString());
    const int row = grid.Rows() - 1;
    grid.setTextMatrix(row, SheetNoCol, QString::number(grid.Rows() - SheetFirstDataRow));
    QString date;
    QString time;
    // A stamp that does not read as a date and time is kept as it came, in both cells.
    if (!SampleStamp::Split(ConvData.DateTime, date, time))
        date = time = ConvData.DateTime;
    grid.setTextMatrix(row, SheetDateCol, date);
    grid.setTextMatrix(row, SheetTimeCol, time);
    WriteSampleCells(grid, row, SampleCells(ConvData, RawData.Model, unit));
    if (reading)
        grid.SetReading(row, *reading);
    UpdateStatistics(grid);
}

void UpdateStatistics(DataSheet &grid)
{
    const qint32 n = grid.Rows() - SheetFirstDataRow;
    if (n < 1)
        return;
    grid.setTextMatrix(SheetCountRow, SheetDateCol, QString::number(n));
    FoldStatistics(grid, grid.Rows() - 1, n);
}

QString RowStampText(QStringView date, QStringView time)
{
    if (date == time)
        return date.toString();
    return date.toString() + QLatin1Char(' ') + time.toString();
}

int SheetUnit(const DataSheet &grid)
{
    const int unit = UnitOfSymbol(grid.TextMatrix(SheetUnitRow, SheetDateCol));
    if (unit >= 0)
        return unit;
    return grid.FallbackUnit() >= 0 ? grid.FallbackUnit() : gUnit;
}

QString SheetUnitSymbol(const DataSheet &grid)
{
    return UnitSymbol(SheetUnit(grid));
}

int ConvertSheetUnit(DataSheet &grid, int unit)
{
    const QString symbol = UnitSymbol(unit);
    if (symbol.isEmpty())
        return 0;
    const qint16 thType = ThTypeIndex(grid.TextMatrix(SheetThTypeRow, SheetDateCol));
    const qint16 model = ModelOfInputs(SheetInputs(grid.Cols()));
    const int unitCol = grid.Cols() - 1;
    int converted = 0;
    MeterData reading;
    reading.ThType = thType;
    for (int r = SheetFirstDataRow; r < grid.Rows(); ++r) {
        if (!grid.Reading(r, reading))
            continue;
        if (grid.TextMatrix(r, unitCol) != symbol)
            ++converted;
        // The row as a recording in the unit takes it: the same routine, from the same readings.
        WriteSampleCells(grid, r, SampleCells(ConvertSample(reading, unit), model, unit));
    }
    // The limits of the sheet's thermocouple in the unit, as the rows were marked by them.
    SetTempRange(thType, unit);
    grid.setTextMatrix(SheetUnitRow, SheetDateCol, symbol);

    // The statistics are those of the rows as they now stand, folded in their order.
    for (int row = SheetMaxIndexRow; row <= SheetAvgDataRow; ++row) {
        for (int c = SheetFirstChannelCol; c <= grid.Cols() - 2; ++c)
            grid.setTextMatrix(row, c, QString());
    }
    grid.ClearMeans();
    for (int r = SheetFirstDataRow; r < grid.Rows(); ++r)
        FoldStatistics(grid, r, r - SheetFirstDataRow + 1);
    return converted;
}
