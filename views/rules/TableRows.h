#pragma once
// The rows of a table window: a title row, the average, maximum and minimum rows of one
// channel, then one row per sample. Kept apart from the window so the rules for rows and
// summaries are plain logic.
//
// Eleven days of one-second samples are a million rows, so a row is not kept as text: it holds
// its date and time as one code (TableStamps), and its set value and channel value as cell
// codes (TableCells). The texts are made when a row is looked at. The summary rows are kept
// the same way, and every rule reads them as the text they show.

#include "link/SampleStamp.h"
#include "views/rules/TableCells.h"
#include "views/rules/TableStamps.h"
#include "views/rules/TableValue.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

class FlexGrid;

class TableRows
{
  public:
    static constexpr int Cols = 6;
    static constexpr int TitleRow = 0;
    static constexpr int AvgRow = 1;
    static constexpr int MaxRow = 2;
    static constexpr int MinRow = 3;
    static constexpr int FirstSampleRow = 4;
    static constexpr int NoCol = 0;
    static constexpr int DateCol = 1;
    static constexpr int TimeCol = 2;
    static constexpr int SetCol = 3;
    static constexpr int ValueCol = 4;
    static constexpr int UnitCol = 5;

    using Value = TableValue;

    /// The channel shown: "T1" ... "T4", "T1-T2", "T3-T4"; empty for a window of File > New.
    QString msInput;
    /// The unit symbol written beside each value: the unit of the data shown. Empty leaves
    /// the unit cells as they are.
    QString msUnit;

    /// Empties the table down to the title row and the three labelled summary rows.
    void InitGrid();

    int Rows() const { return FirstSampleRow + int(m_samples.size()); }
    /// The number of the sample in a row, as its first cell shows it: 1 for the first sample
    /// row. The chart draws the sample at this x, live or rebuilt alike.
    static int SampleNumber(int row) { return row - FirstSampleRow + 1; }
    /// The text of a cell, as the table shows it.
    QString TextMatrix(int row, int col) const;
    /// Room for n more sample rows.
    void ReserveSamples(int n);

    /// Writes columns 1 to 5 of a row; an empty argument leaves its cells as they were.
    void SetRowData(int row, const QString &dateTime, const QString &value,
                    const QString &setValue);
    /// Whether the window's own range test flags a value: not for the difference channels,
    /// never for a text that is not a number, else when it is not strictly inside the limits.
    bool IsOverRange(const QString &value) const;
    /// Folds one sample into the average, maximum and minimum rows. The average row is the
    /// mean of every number the table has taken in (marks and empty values add nothing).
    void UpdateSummaryRows(const QString &dateTime, const QString &value, const QString &setValue);
    /// Appends a sample row (numbered by its place) written as SetRowData writes a row.
    void AppendSample(const QString &dateTime, const QString &value, const QString &setValue);

    /// The same for a sample read from a data store row (date and time cells, the channel's
    /// value and the set value): folds it into the summary rows and appends its row.
    void AddSample(QByteArrayView date, QByteArrayView time, const Value &value,
                   const Value &setValue);
    /// The channel's value in one row of a data store, as GetFileValue has it. The cells of
    /// the row come in, as FlexGrid::rowUtf8 gives them.
    static Value FileValue(const QString &name, const QByteArrayView *cells, int storeCols);

    /// The chart's y for a value: the value, or the limit an over-range mark stands for;
    /// false for a value without a point.
    static bool PointValue(const Value &value, double &y) { return value.ChartY(y); }

    /// The channel's value in the live sample, with the over-range marks.
    static QString GetRealValue(const QString &name);
    /// The channel's value in one row of a data store, with the over-range marks; empty for
    /// an input the store's model does not have.
    static QString GetFileValue(const FlexGrid &store, const QString &name, int r);

    /// A date-and-time text read as a sample's time stamp: "yyyy/mm/dd" and "hh:mm:ss".
    /// False when it is not a real date and time.
    static bool SplitStamp(QStringView text, QString &date, QString &time)
    {
        return SampleStamp::Split(text, date, time);
    }

  private:
    using Cell = TableCells::Code;
    using Stamp = TableStamps::Code;

    struct Row {
        Stamp stamp = StampTexts::NoText;
        Cell set = TableCells::EmptyCode;
        Cell value = TableCells::EmptyCode;
        Cell unit = TableCells::EmptyCode; // the unit's text
    };
    // A million rows: 24 bytes each, the stamp's 8 setting the alignment.
    static_assert(sizeof(Row) == 24, "a table row takes 24 bytes");

    bool IsDifference() const;
    // The window's own range test of a value read as a number: the mark its cell shows, or
    // nullptr for none.
    const QString *OwnRangeMark(const NumberReading &value) const;
    // What a value becomes in its cell: the window's own range mark, or the shown text.
    Cell CellOf(const Value &value);

    // A sample's shown cells, for its row and the summary rows it lands in.
    struct Cells {
        Cell value = TableCells::EmptyCode;
        Cell set = TableCells::EmptyCode;
        bool hasValue = false;
        bool hasSet = false;
    };
    Cells CellsOf(const Value &value, const Value &setValue);
    void Put(Row &row, const Stamp *stamp, const Cells &cells);
    void WriteRow(Row &row, const Stamp *stamp, const Value &value, const Value &setValue);
    void Fold(const Stamp &stamp, const Value &value, const Value &setValue, const Cells &cells);
    Row &RowAt(int row);
    const Row *RowAtOrNull(int row) const;

    Row m_summary[3];        // the average, maximum and minimum rows
    RunningMean m_valueMean; // of the channel's numbers, for the average row
    RunningMean m_setMean;   // of the set values' numbers
    std::vector<Row> m_samples;
    TableCells m_cells;
    TableStamps m_stamps;
    QString m_unitText;
    Cell m_unitCode = TableCells::EmptyCode;
};
