#pragma once
// The value cells of a table (set value and channel value), 32 bits each: a shown number as
// twice its tenths (an even code), any other shown text as twice its number among the texts
// kept here, plus one (an odd code). The texts are made when a cell is looked at.

#include "platform/TextTable.h"
#include "views/TableValue.h"

#include <QString>
#include <QStringView>

class TableCells
{
  public:
    using Code = qint32;
    /// The code of the empty text.
    static constexpr Code EmptyCode = 1;

    /// Forgets every text kept.
    void Clear() { m_texts.Clear(); }

    /// A shown number of tenths, at most TableValue::MaxTenths either way.
    static Code OfTenths(qint64 tenths);
    /// A shown text: as its tenths when they show as the very same text.
    Code OfShownText(const QString &text);
    /// A text taken as it is (a mark), without a look for a number in it.
    Code OfMark(const QString &mark);

    /// The text of a cell, as the table shows it.
    QString Text(Code code) const;
    /// A cell read back as the rules read it: thousands separators taken out.
    TableValue Value(Code code) const;

    /// Texts other than cells (a row's unit) kept with them.
    quint32 TextIndex(const QString &text) { return m_texts.IndexOf(text); }
    const QString &TextAt(quint32 index) const { return m_texts.At(index); }

    /// A value as the table shows it: "#,##0.0" for a number, any other text unchanged.
    static QString DisplayText(const QString &value);
    /// A cell's text with the thousands separators of a shown number taken out, so the
    /// number reads back; any other text unchanged.
    static QString PlainNumber(QStringView cell);

  private:
    Code TextCode(const QString &text);

    TextTable m_texts;
};
