#include "views/rules/TableStamps.h"

#include "link/SampleStamp.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "views/rules/StampCode.h"

void TableStamps::Clear()
{
    m_texts.Clear();
    m_lastText.clear();
    m_last = StampTexts::NoText;
}

TableStamps::Code TableStamps::OfText(const QString &dateTime)
{
    if (dateTime == m_lastText && !m_lastText.isNull())
        return m_last;
    m_lastText = dateTime;
    QString date;
    QString time;
    // Not a date: shown as it came rather than lost.
    m_last = SampleStamp::Split(dateTime, date, time) ? m_texts.OfPair(date, time)
                                                      : m_texts.KeepWhole(dateTime);
    return m_last;
}

TableStamps::Code TableStamps::OfCells(QByteArrayView date, QByteArrayView time)
{
    // The store's own cells, padded, are read once: their numbers tell a real date and time
    // and make the code.
    SampleStamp read;
    Code stamp = 0;
    if (read.ReadCells(date, time) && read.IsReal() && StampCode::Pack(read, stamp))
        return stamp;
    return OfText(RowStampText(FlexGrid::TextOf(date), FlexGrid::TextOf(time)));
}
