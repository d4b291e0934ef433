#pragma once
// The value cells of a table (set value and channel value) as value codes (ValueCodes): a
// shown number as its tenths, any other shown text as it is. A number is shown "#,##0.0";
// the texts are made when a cell is looked at. The few numbers beyond the tenths a code
// holds are kept as their "#0.0" texts apart, under negative odd codes, which no value code
// takes: so a kept text never reads back as a number, however much it looks like one.

#include "link/ValueCodes.h"
#include "platform/TextTable.h"
#include "views/rules/TableValue.h"

#include <QString>
#include <QStringView>

class TableCells
{
  public:
    using Code = ValueCodes::Code;
    /// The code of the empty text.
    static constexpr Code EmptyCode = ValueCodes::EmptyCode;

    /// Forgets every text kept.
    void Clear()
    {
        m_codes.Clear();
        m_numbers.Clear();
    }

    /// A shown number of tenths, at most TableValue::MaxTenths either way.
    static Code OfTenths(qint64 tenths) { return ValueCodes::OfTenths(tenths); }
    /// A number as DisplayText shows it: its tenths where they show as the very same text,
    /// else that text, kept as a number's so that it reads back as the number.
    Code OfShownNumber(const QString &shown);
    /// A text taken as it is (a mark, a unit, a damaged cell): it never reads back as a
    /// number, however much it looks like one ("1,234.5").
    Code OfText(const QString &text) { return m_codes.OfText(text); }

    /// The text of a cell, as the table shows it.
    QString Text(Code code) const;
    /// A cell read back as the rules read it: a shown number without its thousands
    /// separators, any other text as it is.
    TableValue Value(Code code) const;

    /// A value as the table shows it: "#,##0.0" for a number, any other text unchanged.
    static QString DisplayText(const QString &value);
    /// A cell's text without its thousands separators when it is a number exactly as
    /// DisplayText shows one ("-1,234,567.3" gives "-1234567.3"); any other text unchanged
    /// ("1,2" stays "1,2").
    static QString PlainNumber(QStringView cell);

  private:
    static bool IsNumberText(Code code) { return code < 0 && code % 2 != 0; }

    ValueCodes m_codes;
    TextTable m_numbers; // "#0.0" texts of numbers beyond the tenths a code holds
};
