/*
 * Holds one 8-byte code per chart position and turns it back into text on read; stamp-shaped texts
 * pack into the code itself, others are stored once and referenced.
 */
#include "views/PointTimes.h"

#include "platform/FlexGrid.h"
#include "views/StampCode.h"

void PointTimes::Reset()
{
    Clear();
    // Code 0 is the empty text, so Reset leaves exactly one entry that reads back empty.
    m_codes.push_back(0);
}

void PointTimes::Clear()
{
    m_codes.clear();
    // Releases the codes' memory.
    m_codes.shrink_to_fit();
    m_texts.clear();
}

void PointTimes::Reserve(int n)
{
    m_codes.reserve(std::size_t(n));
}

QString PointTimes::At(int k) const
{
    if (k < 0 || k >= Size())
        return QString();
    const quint64 code = m_codes[std::size_t(k)];
    if (code == 0)
        return QString();
    if (StampCode::IsStamp(code))
        return StampCode::Text(code);
    // Neither empty nor a stamp: code 1 is the first kept text.
    return m_texts[std::size_t(code - 1)];
}

quint64 PointTimes::Code(const QString &text)
{
    if (text.isEmpty())
        return 0;
    quint64 code = 0;
    if (StampCode::Pack(text, code))
        return code;
    m_texts.push_back(text);
    // The new size is 1 + the pushed text's index: the first kept text gets code 1.
    return m_texts.size();
}

void PointTimes::Set(int k, const QString &text)
{
    if (k >= 0 && k < Size())
        m_codes[std::size_t(k)] = Code(text);
}

void PointTimes::Append(const QString &text)
{
    m_codes.push_back(Code(text));
}

void PointTimes::Append(QByteArrayView date, QByteArrayView time)
{
    quint64 code = 0;
    // Packed straight from the UTF-8 cells; only cells that fail to pack are joined into a text.
    if (StampCode::Pack(date, time, code))
        m_codes.push_back(code);
    else
        Append(FlexGrid::TextOf(date) + QLatin1Char(' ') + FlexGrid::TextOf(time));
}
