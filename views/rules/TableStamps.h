#pragma once
// The date and time cells of a table's rows, one code per row: a sample's date-and-time
// text read as the table shows it, "yyyy/mm/dd" and "hh:mm:ss", or, when it is no real date
// and time, the text as it came in the date cell.

#include "views/rules/StampTexts.h"

#include <QByteArrayView>
#include <QString>

class TableStamps
{
  public:
    using Code = StampTexts::Code;

    /// Forgets every text kept.
    void Clear();

    /// A sample's date-and-time text as the table shows it.
    Code OfText(const QString &dateTime);
    /// A data store row's date and time cells.
    Code OfCells(QByteArrayView date, QByteArrayView time);

    QString Date(Code code) const { return m_texts.Date(code); }
    QString Time(Code code) const { return m_texts.Time(code); }

  private:
    StampTexts m_texts;
    // The last text read: a sample's stamp goes to its row and to the summary rows.
    QString m_lastText;
    Code m_last = StampTexts::NoText;
};
