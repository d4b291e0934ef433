#pragma once
// The rows of a table window: a title row, the average, maximum and minimum rows of one
// channel, then one row per sample. Kept apart from the window so the rules for rows and
// summaries are plain logic.
//
// Eleven days of one-second samples are a million rows, so a row is not kept as text: it holds
// its time stamp packed, and its set value and channel value as the tenths of the number
// shown, or as an index into the few other texts a table shows (marks, damaged cells). The
// texts are made when a row is looked at. The summary rows are kept the same way, and
// every rule reads them as the text they show.

#include <QByteArrayView>
#include <QHash>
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

    /// A value text as the rules take it in: the text itself where it is needed, and its
    /// number read once.
    class Value
    {
      public:
        Value() = default;
        static Value FromText(const QString &text);
        /// A cell of a data store as DiffTemp(cell, "") returns it: the cell, or the
        /// over-range mark that a number at or beyond a limit becomes.
        static Value FromStoreCell(QByteArrayView cell);

        bool IsEmpty() const { return m_kind == Empty; }
        /// The text (made on demand for a value read from a cell).
        QString Text() const;

      private:
        friend class TableRows;
        enum Kind : quint8 { Empty, Tenths, Other };
        Kind m_kind = Empty;
        qint64 m_tenths = 0; // Tenths: the text is the one-decimal number of these tenths
        QString m_text;      // Other: the text
    };

    /// The channel shown: "T1" ... "T4", "T1-T2", "T3-T4"; empty for a window of File > New.
    QString msInput;
    /// The unit symbol written beside each value: the unit of the data shown. Empty leaves
    /// the unit cells as they are.
    QString msUnit;

    /// Empties the table down to the title row and the three labelled summary rows.
    void InitGrid();

    int Rows() const { return FirstSampleRow + int(m_samples.size()); }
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
    /// Folds one sample into the average, maximum and minimum rows; n counts the sample.
    void UpdateSummaryRows(const QString &dateTime, const QString &value, const QString &setValue,
                           qint32 n);
    /// Appends a sample row (numbered by its place) written as SetRowData writes a row.
    void AppendSample(const QString &dateTime, const QString &value, const QString &setValue);

    /// The same for a sample read from a data store row (date and time cells, the channel's
    /// value and the set value): folds it into the summary rows, n counting it, and appends
    /// its row.
    void AddSample(QByteArrayView date, QByteArrayView time, const Value &value,
                   const Value &setValue, qint32 n);
    /// The channel's value in one row of a data store; empty for an input the store's model
    /// does not have. The cells of the row come in, as FlexGrid::rowUtf8 gives them.
    Value FileValue(const QString &name, const QByteArrayView *cells, int storeCols) const;

    /// The chart's y for a value: the value, or the limit an over-range mark stands for;
    /// false for a value without a point.
    static bool PointValue(const Value &value, double &y);

    /// The channel's value in the live sample, with the over-range marks.
    static QString GetRealValue(const QString &name);
    /// The channel's value in one row of a data store, with the over-range marks; empty for
    /// an input the store's model does not have.
    static QString GetFileValue(const FlexGrid &store, const QString &name, int r);

    /// Reads a numeric text (as the measurement routines count one numeric); false for a
    /// mark, an empty text or anything else that is not a number.
    static bool ReadValue(const QString &text, double &value);
    /// A value as the table shows it: "#,##0.0" for a number, any other text unchanged.
    static QString DisplayText(const QString &value);
    /// A cell's text with the thousands separators of a shown number taken out, so the
    /// number reads back; any other text unchanged.
    static QString PlainNumber(QStringView cell);
    /// A date-and-time text read as a sample's time stamp: "yyyy/mm/dd" and "hh:mm:ss".
    /// False when it is not a real date and time.
    static bool SplitStamp(QStringView text, QString &date, QString &time);

  private:
    // A shown value: even, a number of tenths (the code is twice them); odd, an index
    // into m_texts (the code is twice it plus one). The empty text is index 0.
    using Cell = qint32;
    // A row's date and time: 0 both empty; a packed stamp (StampCode); or two text indices.
    using Stamp = quint64;

    struct Row {
        Stamp stamp = 0;
        Cell set = 1;
        Cell value = 1;
        quint32 unit = 0; // index into m_texts
    };

    // What the measurement routines read from a value, once per use.
    struct Reading {
        bool numeric = false; // a number by the grammar
        double d = 0;         // its value (infinite beyond a double)
    };
    static Reading Read(const Value &v);
    static Value TenthsValue(qint64 tenths);
    static Value DifferenceValue(float difference);
    /// CalcAverage of two values: the running mean after the n-th value, "#0.0".
    static Value Average(const Value &prev, const Value &value, qint32 n);
    /// IsMaxValue and IsMinValue of two values: whether value replaces current.
    template <class Beyond>
    static bool Replaces(const Value &current, const Value &value, Beyond beyond);

    bool IsDifference() const;
    Cell MarkCell(const QString &mark) const;
    // What a value becomes in its cell: the window's own range mark, or the shown text.
    Cell CellOf(const Value &value) const;
    Cell TextCell(const QString &text) const;
    QString CellText(Cell cell) const;
    // A shown cell read as the rules read it back (thousands separators taken out).
    Value CellValue(Cell cell) const;
    Stamp StampOf(const QString &dateTime) const;
    Stamp StampOf(QByteArrayView date, QByteArrayView time) const;
    Stamp TwoTexts(const QString &date, const QString &time) const;
    QString StampDate(Stamp stamp) const;
    QString StampTime(Stamp stamp) const;
    quint32 TextIndex(const QString &text) const;

    // A sample's shown cells, for its row and the summary rows it lands in.
    struct Cells {
        Cell value = 1;
        Cell set = 1;
        bool hasValue = false;
        bool hasSet = false;
    };
    Cells CellsOf(const Value &value, const Value &setValue) const;
    void Put(Row &row, const Stamp *stamp, const Cells &cells);
    void WriteRow(Row &row, const Stamp *stamp, const Value &value, const Value &setValue);
    void Fold(const Stamp &stamp, const Value &value, const Value &setValue, qint32 n,
              const Cells &cells);
    Row &RowAt(int row);
    const Row *RowAtOrNull(int row) const;

    Row m_summary[3]; // the average, maximum and minimum rows
    std::vector<Row> m_samples;
    // Texts other than numbers, once each; they grow only with unusual cells.
    mutable std::vector<QString> m_texts;
    mutable QHash<QString, quint32> m_textIndex;

    // The last time stamp read: a sample's stamp goes to its row and to the summary rows.
    mutable QString m_stampText;
    mutable Stamp m_stamp = 0;
    QString m_unitText;
    quint32 m_unitIndex = 0;
};
