#pragma once
// The value cells of a table (set value and channel value) as value codes (ValueCodes): a
// shown number as its tenths, any other shown text as it is. A number is shown "#,##0.0";
// the texts are made when a cell is looked at.

#include "link/ValueCodes.h"
#include "views/TableValue.h"

#include <QString>
#include <QStringView>

class TableCells
{
  public:
    using Code = ValueCodes::Code;
    /// The code of the empty text.
    static constexpr Code EmptyCode = ValueCodes::EmptyCode;

    /// Forgets every text kept.
    void Clear() { m_codes.Clear(); }

    /// A shown number of tenths, at most TableValue::MaxTenths either way.
    static Code OfTenths(qint64 tenths) { return ValueCodes::OfTenths(tenths); }
    /// A shown text: as its tenths when they show as the very same text.
    Code OfShownText(const QString &text);
    /// A text taken as it is (a mark, a unit), without a look for a number in it.
    Code OfText(const QString &text) { return m_codes.OfText(text); }

    /// The text of a cell, as the table shows it.
    QString Text(Code code) const;
    /// A cell read back as the rules read it: a shown number without its thousands
    /// separators.
    TableValue Value(Code code) const;

    /// A value as the table shows it: "#,##0.0" for a number, any other text unchanged.
    static QString DisplayText(const QString &value);
    /// A cell's text without its thousands separators when it is a number exactly as
    /// DisplayText shows one ("-1,234,567.3" gives "-1234567.3"); any other text unchanged
    /// ("1,2" stays "1,2").
    static QString PlainNumber(QStringView cell);

  private:
    ValueCodes m_codes;
};
