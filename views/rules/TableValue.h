#pragma once
// A value text as a table window's rules take it in: the tenths of the number where the text
// is exactly how its tenths are written ("12.3"), as nearly every sample's value is, else
// the text itself. The rules read it as the measurement routines read the text.

#include "link/RunningMean.h"
#include "link/ValueCodes.h"
#include "link/modZtComm.h"

#include <QByteArrayView>
#include <QString>

class TableValue
{
  public:
    /// The most tenths a value keeps as a number either way: those a table cell's code holds.
    static constexpr qint64 MaxTenths = ValueCodes::MaxTenths;

    TableValue() = default;
    static TableValue FromText(const QString &text);
    /// The value of a number of tenths, held as its text beyond MaxTenths.
    static TableValue FromTenths(qint64 tenths);
    /// A data store cell as DiffTemp(cell, "") returns it: the cell, or the over-range mark
    /// that a number at or beyond a limit becomes.
    static TableValue FromStoreCell(QByteArrayView cell);
    /// A data store cell as it stands, as a difference column's cell is read.
    static TableValue FromStoreText(QByteArrayView cell);
    /// DifferenceText(a, b) of two data store cells.
    static TableValue FromStoreDifference(QByteArrayView a, QByteArrayView b);
    /// A running mean as the average row shows it: "#0.0", "0.0" before any number.
    static TableValue FromMean(const RunningMean &mean);
    /// Takes the value into a running mean as its text would be taken in: a number counts,
    /// a mark or an empty value adds nothing.
    void AddTo(RunningMean &mean) const;

    bool IsEmpty() const { return m_kind == NoValue; }
    /// Whether the value is a number held as its tenths.
    bool HasTenths() const { return m_kind == Number; }
    qint64 Tenths() const { return m_tenths; }
    /// The text (made on demand for a number held as tenths).
    QString Text() const;
    /// The value as the measurement routines read its text.
    NumberReading Read() const;
    /// The chart's y for the value: the number, or the limit an over-range mark stands for;
    /// false for a value without a point. labelled tells a number (whose point carries its
    /// date and time) from a mark.
    bool ChartY(double &y, bool *labelled = nullptr) const;

  private:
    enum Kind : quint8 { NoValue, Number, Other };

    Kind m_kind = NoValue;
    qint64 m_tenths = 0; // Number: the text is TenthsText of these
    QString m_text;      // Other: the text
};
