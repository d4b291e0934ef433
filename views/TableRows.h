#pragma once
// The text of a table window: a title row, the average, maximum and minimum rows of one
// channel, then one row per sample. Kept apart from the window so the rules for rows and
// summaries are plain text logic.

#include "platform/FlexGrid.h"

#include <QString>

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

    /// The channel shown: "T1" ... "T4", "T1-T2", "T3-T4"; empty for a window of File > New.
    QString msInput;
    /// The unit symbol written beside each value: the unit of the data shown. Empty leaves
    /// the unit cells as they are.
    QString msUnit;
    /// The table's cells.
    FlexGrid grdData;

    /// Empties the table down to the title row and the three labelled summary rows.
    void InitGrid();

    /// Writes columns 1 to 5 of a row; an empty argument leaves its cells as they were.
    void SetRowData(int row, const QString &dateTime, const QString &value,
                    const QString &setValue);
    /// Whether the window's own range test flags a value: not for the difference channels,
    /// never for a text that is not a number, else when it is not strictly inside the limits.
    bool IsOverRange(const QString &value) const;
    /// Folds one sample into the average, maximum and minimum rows; n counts the sample.
    void UpdateSummaryRows(const QString &dateTime, const QString &value, const QString &setValue,
                           qint32 n);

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
    void Put(int row, int col, const QString &text);

    // The last time stamp split: a sample's stamp goes to its row and to the summary rows.
    QString m_stamp;
    QString m_stampDate;
    QString m_stampTime;
    bool m_stampValid = false;
};
