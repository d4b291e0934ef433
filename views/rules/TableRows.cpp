#include "views/rules/TableRows.h"

#include "link/SampleChannels.h"
#include "link/modZtComm.h"
#include "platform/FlexGrid.h"
#include "views/rules/StoreChannel.h"

// ---------------------------------------------------------------- the table

void TableRows::InitGrid()
{
    m_summary[0] = m_summary[1] = m_summary[2] = Row();
    m_valueMean.Clear();
    m_setMean.Clear();
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_cells.Clear();
    m_stamps.Clear();
    m_unitText.clear();
    m_unitCode = TableCells::EmptyCode;
}

void TableRows::ReserveSamples(int n)
{
    m_samples.reserve(m_samples.size() + std::size_t(std::max(0, n)));
}

QString TableRows::TextMatrix(int row, int col) const
{
    if (col < 0 || col >= Cols || row < 0)
        return QString();
    if (row == TitleRow) {
        static const char *const titles[Cols] = {"",         "Date",        "Time",
                                                 "Set.Temp", "Temperature", "Unit"};
        return QString::fromLatin1(titles[col]);
    }
    if (col == NoCol) {
        static const char *const labels[] = {"", "Avg", "Max", "Min"};
        if (row < FirstSampleRow)
            return QString::fromLatin1(labels[row]);
        return row < Rows() ? QString::number(SampleNumber(row)) : QString();
    }
    const Row *r = RowAtOrNull(row);
    if (!r)
        return QString();
    switch (col) {
    case DateCol:
        return m_stamps.Date(r->stamp);
    case TimeCol:
        return m_stamps.Time(r->stamp);
    case SetCol:
        return m_cells.Text(r->set);
    case ValueCol:
        return m_cells.Text(r->value);
    default:
        return m_cells.Text(r->unit);
    }
}

const TableRows::Row *TableRows::RowAtOrNull(int row) const
{
    if (row >= AvgRow && row <= MinRow)
        return &m_summary[row - AvgRow];
    if (row >= FirstSampleRow && row < Rows())
        return &m_samples[std::size_t(row - FirstSampleRow)];
    return nullptr;
}

TableRows::Row &TableRows::RowAt(int row)
{
    static Row nowhere;
    const Row *r = RowAtOrNull(row);
    if (!r) {
        nowhere = Row();
        return nowhere;
    }
    return *const_cast<Row *>(r);
}

// ---------------------------------------------------------------- the window's range test

bool TableRows::IsDifference() const
{
    const SampleChannel *channel = ChannelNamed(msInput);
    return channel && channel->IsDifference();
}

const QString *TableRows::OwnRangeMark(const NumberReading &value) const
{
    if (!value.Numeric || IsDifference())
        return nullptr;
    // A number not strictly inside the limits is flagged with the mark the store's own
    // test gives it, so a table never marks a value otherwise than the store does.
    return RangeMarkOf(float(value.Value));
}

bool TableRows::IsOverRange(const QString &value) const
{
    return OwnRangeMark(ReadNumberText(value)) != nullptr;
}

TableRows::Cell TableRows::CellOf(const Value &value)
{
    const NumberReading r = value.Read();
    if (const QString *mark = OwnRangeMark(r))
        return m_cells.OfText(*mark);
    if (value.HasTenths())
        return TableCells::OfTenths(value.Tenths());
    // A text that is no value stands as it came, never taken for a number.
    if (!r.Numeric)
        return m_cells.OfText(value.Text());
    // Another number is shown "#0.0", which the tenths give.
    qint64 shown = 0;
    if (RoundToTenths(r.Value, shown) && ValueCodes::HoldsTenths(shown))
        return TableCells::OfTenths(shown);
    return m_cells.OfShownNumber(TableCells::DisplayText(value.Text()));
}

// ---------------------------------------------------------------- writing rows

TableRows::Cells TableRows::CellsOf(const Value &value, const Value &setValue)
{
    Cells cells;
    cells.hasSet = !setValue.IsEmpty();
    if (cells.hasSet)
        cells.set = CellOf(setValue);
    cells.hasValue = !value.IsEmpty();
    if (cells.hasValue)
        cells.value = CellOf(value);
    return cells;
}

void TableRows::WriteRow(Row &row, const Stamp *stamp, const Value &value, const Value &setValue)
{
    Put(row, stamp, CellsOf(value, setValue));
}

void TableRows::Put(Row &row, const Stamp *stamp, const Cells &cells)
{
    if (stamp)
        row.stamp = *stamp;
    if (cells.hasSet)
        row.set = cells.set;
    if (cells.hasValue)
        row.value = cells.value;
    if (!msUnit.isEmpty()) {
        // Mostly the very same string: its data pointer tells without a comparison.
        if (msUnit.constData() != m_unitText.constData() || msUnit.size() != m_unitText.size()) {
            m_unitText = msUnit;
            m_unitCode = m_cells.OfText(msUnit);
        }
        row.unit = m_unitCode;
    }
}

void TableRows::SetRowData(int row, const QString &dateTime, const QString &value,
                           const QString &setValue)
{
    const Stamp stamp = dateTime.isEmpty() ? StampTexts::NoText : m_stamps.OfText(dateTime);
    WriteRow(RowAt(row), dateTime.isEmpty() ? nullptr : &stamp, Value::FromText(value),
             Value::FromText(setValue));
}

void TableRows::AppendSample(const QString &dateTime, const QString &value, const QString &setValue)
{
    m_samples.emplace_back();
    SetRowData(Rows() - 1, dateTime, value, setValue);
}

void TableRows::AddSample(QByteArrayView date, QByteArrayView time, const Value &value,
                          const Value &setValue)
{
    // The sample's stamp and cells, made once for the summary rows and for its own row.
    const Stamp stamp = m_stamps.OfCells(date, time);
    const Cells cells = CellsOf(value, setValue);
    Fold(stamp, value, setValue, cells);
    m_samples.emplace_back();
    Put(m_samples.back(), &stamp, cells);
}

// ---------------------------------------------------------------- summary rows

void TableRows::Fold(const Stamp &stamp, const Value &value, const Value &setValue,
                     const Cells &cells)
{
    Row &avg = m_summary[0];
    Row &max = m_summary[1];
    Row &min = m_summary[2];
    // The mean of every number the table has taken in, kept exactly: a mean made again
    // from its own rounded cell would stop moving once a sample shifts it by less than
    // half a tenth.
    value.AddTo(m_valueMean);
    setValue.AddTo(m_setMean);
    WriteRow(avg, &stamp, Value::FromMean(m_valueMean), Value());

    const Value shownMax = m_cells.Value(max.value);
    if (!shownMax.Read().Numeric) {
        Put(max, &stamp, cells);
        Put(min, &stamp, cells);
    } else if (value.Read().Numeric) {
        // Strict: an equal value leaves the earlier sample in the row.
        if (IsMaxValue(shownMax.Read(), value.Read()))
            Put(max, &stamp, cells);
        else if (IsMinValue(m_cells.Value(min.value).Read(), value.Read()))
            Put(min, &stamp, cells);
    }

    WriteRow(avg, nullptr, Value(), Value::FromMean(m_setMean));
}

void TableRows::UpdateSummaryRows(const QString &dateTime, const QString &value,
                                  const QString &setValue)
{
    const Value v = Value::FromText(value);
    const Value set = Value::FromText(setValue);
    if (dateTime.isEmpty()) {
        // No time stamp: the rows keep theirs.
        const Stamp kept[3] = {m_summary[0].stamp, m_summary[1].stamp, m_summary[2].stamp};
        Fold(StampTexts::NoText, v, set, CellsOf(v, set));
        for (int i = 0; i < 3; ++i)
            m_summary[i].stamp = kept[i];
        return;
    }
    Fold(m_stamps.OfText(dateTime), v, set, CellsOf(v, set));
}

// ---------------------------------------------------------------- channel values

TableRows::Value TableRows::FileValue(const QString &name, const QByteArrayView *cells,
                                      int storeCols)
{
    const StoreChannel channel = StoreChannel::Of(name, storeCols);
    const auto cell = [cells, storeCols](int c) {
        return c < storeCols ? cells[c] : QByteArrayView();
    };
    if (!channel.HasValue())
        return Value();
    if (!channel.IsDifference())
        return Value::FromStoreCell(cell(channel.First));
    return Value::FromStoreDifference(cell(channel.First), cell(channel.Second));
}

QString TableRows::GetRealValue(const QString &name)
{
    const SampleChannel *channel = ChannelNamed(name);
    return channel ? ChannelReading(ConvData, *channel) : QString();
}

QString TableRows::GetFileValue(const FlexGrid &store, const QString &name, int r)
{
    // The plain form of FileValue: the cells as texts, DiffTemp on them.
    const StoreChannel channel = StoreChannel::Of(name, store.Cols());
    if (!channel.HasValue())
        return QString();
    if (channel.IsDifference())
        return DifferenceText(store.TextMatrix(r, channel.First),
                              store.TextMatrix(r, channel.Second));
    return DiffTemp(store.TextMatrix(r, channel.First), QString());
}
