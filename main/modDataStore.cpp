#include "main/modDataStore.h"

#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "platform/FlexGrid.h"

namespace
{

const QString kDatePattern = QStringLiteral("yyyy/MM/dd");
const QString kTimePattern = QStringLiteral("hh:mm:ss");

/// A value text formatted "#0.0"; marks and other non-numeric texts stay as they are.
QString FormatValue(const QString &s)
{
    // The running mean of a first value is that value formatted "#0.0".
    return IsNumericText(s) ? CalcAverage(QString(), s, 1) : s;
}

struct Stamp {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};

/// Reads a sample's time stamp, padded ("2026/01/02 03:04:05") or not ("2012/3/5 7:8:9");
/// invalid when it is not a real date and time. Date and time stay apart: a QDateTime would
/// consult the time zone on every sample for nothing.
Stamp ReadStamp(const QString &text)
{
    // Parsed by hand: QDateTime::fromString costs more than the rest of a sample's row.
    int parts[6] = {};
    int count = 0;
    bool inNumber = false;
    const QChar separators[] = {u'/', u'/', u' ', u':', u':'};
    for (const QChar ch : QStringView(text).trimmed()) {
        if (ch.isDigit() && ch.unicode() < 128) {
            if (!inNumber && count == 6)
                return {};
            if (!inNumber)
                ++count;
            inNumber = true;
            parts[count - 1] = parts[count - 1] * 10 + (ch.unicode() - u'0');
            if (parts[count - 1] > 99999)
                return {};
        } else if (inNumber && count < 6 && ch == separators[count - 1]) {
            inNumber = false;
        } else if (!(ch == u' ' && count == 3 && !inNumber)) {
            return {};
        }
    }
    if (count != 6 || !inNumber)
        return {};
    return {QDate(parts[0], parts[1], parts[2]), QTime(parts[3], parts[4], parts[5])};
}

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

/// Folds data row `row`, sample number n, into the statistics rows of every channel.
void FoldStatistics(FlexGrid &grid, int row, qint32 n)
{
    const QString count = QString::number(n);
    for (int c = SheetFirstChannelCol; c <= grid.Cols() - 2; ++c) {
        const QString v = grid.TextMatrix(row, c);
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
        qint32 k = CountIn(grid.TextMatrix(SheetAvgCountRow, c));
        if (IsNumericText(v) || v == MarkOfl || v == MarkNegOfl)
            ++k;
        grid.setTextMatrix(SheetAvgCountRow, c, QString::number(k));
        grid.setTextMatrix(SheetAvgDataRow, c,
                           CalcAverage(grid.TextMatrix(SheetAvgDataRow, c), v, k));
    }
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
    switch (model) {
    case mcVK511:
        return {QStringLiteral("T1")};
    case mcVK512:
        return {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T1-T2")};
    case mcVK514:
        return {QStringLiteral("T1"), QStringLiteral("T2"),    QStringLiteral("T3"),
                QStringLiteral("T4"), QStringLiteral("T1-T2"), QStringLiteral("T3-T4")};
    default:
        return {};
    }
}

void InitDataGrid(FlexGrid &grid, qint16 dataMode, const QDateTime &now)
{
    grid.Clear();
    grid.setRows(SheetFirstDataRow);
    grid.setCols(SheetCols(RawData.Model));
    grid.setRowHeight(0, 0);
    grid.setColWidth(0, 0);
    const QStringList channels = SheetChannelNames(RawData.Model);
    WriteHeader(grid, dataMode, now);
    WriteStatisticsLabels(grid, channels);
    WriteColumnTitles(grid, channels);
}

void AddDataRow(FlexGrid &grid)
{
    AddDataRow(grid, gUnit);
}

void AddDataRow(FlexGrid &grid, int unit)
{
    grid.AddItem(QString());
    const int row = grid.Rows() - 1;
    grid.setTextMatrix(row, SheetNoCol, QString::number(grid.Rows() - SheetFirstDataRow));
    const Stamp stamp = ReadStamp(ConvData.DateTime);
    // A stamp that does not read as a date and time is kept as it came.
    grid.setTextMatrix(row, SheetDateCol,
                       stamp.isValid() ? stamp.date.toString(kDatePattern) : ConvData.DateTime);
    grid.setTextMatrix(row, SheetTimeCol,
                       stamp.isValid() ? stamp.time.toString(kTimePattern) : ConvData.DateTime);

    QStringList values;
    switch (RawData.Model) {
    case mcVK511:
        values = {ConvData.T1};
        break;
    case mcVK512:
        values = {ConvData.T1, ConvData.T2, FormatValue(DiffTemp(ConvData.T1, ConvData.T2))};
        break;
    case mcVK514:
        values = {ConvData.T1,
                  ConvData.T2,
                  ConvData.T3,
                  ConvData.T4,
                  FormatValue(DiffTemp(ConvData.T1, ConvData.T2)),
                  FormatValue(DiffTemp(ConvData.T3, ConvData.T4))};
        break;
    default:
        UpdateStatistics(grid);
        return;
    }
    grid.setTextMatrix(row, SheetSetCol, ConvData.SetTemp);
    for (int i = 0; i < values.size(); ++i)
        grid.setTextMatrix(row, SheetFirstChannelCol + i, values[i]);
    grid.setTextMatrix(row, SheetFirstChannelCol + int(values.size()), UnitSymbol(unit));
    UpdateStatistics(grid);
}

void UpdateStatistics(FlexGrid &grid)
{
    const qint32 n = grid.Rows() - SheetFirstDataRow;
    if (n < 1)
        return;
    grid.setTextMatrix(SheetCountRow, SheetDateCol, QString::number(n));
    FoldStatistics(grid, grid.Rows() - 1, n);
}

int SheetUnit(const FlexGrid &grid)
{
    const int unit = UnitOfSymbol(grid.TextMatrix(SheetUnitRow, SheetDateCol));
    return unit >= 0 ? unit : gUnit;
}

QString SheetUnitSymbol(const FlexGrid &grid)
{
    return UnitSymbol(SheetUnit(grid));
}

int ConvertSheetUnit(FlexGrid &grid, int unit)
{
    const QString symbol = UnitSymbol(unit);
    if (symbol.isEmpty())
        return 0;
    SetTempRange(ThTypeIndex(grid.TextMatrix(SheetThTypeRow, SheetDateCol)), unit);
    // The inputs stand from SheetFirstChannelCol, their differences after them, the unit last.
    const int inputs = SheetInputs(grid.Cols());
    const int unitCol = grid.Cols() - 1;
    int converted = 0;
    for (int r = SheetFirstDataRow; r < grid.Rows(); ++r) {
        const int from = UnitOfSymbol(grid.TextMatrix(r, unitCol));
        if (from < 0 || from == unit)
            continue; // already in the unit, or a row that names none
        const auto convert = [&](int c) {
            const QString v = grid.TextMatrix(r, c);
            // A ˚F text is the meter's own reading: it takes the new unit exactly as a
            // recording in that unit takes it. Others are worked out and rounded.
            grid.setTextMatrix(r, c,
                               from == ucFahrenheit ? DiffTemp(FormatTemp(v, unit), QString())
                                                    : ConvertTemp(v, from, unit));
        };
        convert(SheetSetCol);
        for (int i = 0; i < inputs; ++i)
            convert(SheetFirstChannelCol + i);
        // A difference is not a temperature: it is taken again from the converted inputs.
        for (int d = 0; d < inputs / 2; ++d) {
            const int a = SheetFirstChannelCol + 2 * d;
            grid.setTextMatrix(
                r, SheetFirstChannelCol + inputs + d,
                FormatValue(DiffTemp(grid.TextMatrix(r, a), grid.TextMatrix(r, a + 1))));
        }
        grid.setTextMatrix(r, unitCol, symbol);
        ++converted;
    }
    grid.setTextMatrix(SheetUnitRow, SheetDateCol, symbol);

    // The statistics are those of the rows as they now stand, folded in their order.
    for (int row = SheetMaxIndexRow; row <= SheetAvgDataRow; ++row) {
        for (int c = SheetFirstChannelCol; c <= grid.Cols() - 2; ++c)
            grid.setTextMatrix(row, c, QString());
    }
    for (int r = SheetFirstDataRow; r < grid.Rows(); ++r)
        FoldStatistics(grid, r, r - SheetFirstDataRow + 1);
    return converted;
}
