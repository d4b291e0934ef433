/*
 * Turns date-and-time texts into 64-bit codes: a packed StampCode where the text fits its pattern,
 * else a TextFlag code numbering a text kept in m_texts, or a PairFlag code holding a date number
 * and a time number. Pairs whose numbers do not both fit in m_pairIndexBits go to m_widePairs, and
 * the code holds their position there. Text, Date and Time test the flags from the highest bit
 * down.
 */
#include "views/rules/StampTexts.h"

#include "views/rules/StampCode.h"

#include <algorithm>

static_assert(StampCode::Flag > (quint64(1) << 61), "packed stamps lie above every text code");
static_assert(2 * StampTexts::PairIndexBits < 59, "a pair's two numbers lie below the flags");

StampTexts::StampTexts(int pairIndexBits)
    : m_pairIndexBits(std::clamp(pairIndexBits, 1, PairIndexBits))
{
}

void StampTexts::Clear()
{
    m_texts.Clear();
    m_widePairs.clear();
    m_widePairs.shrink_to_fit();
}

StampTexts::Code StampTexts::OfText(const QString &text)
{
    Code code = 0;
    if (StampCode::Pack(text, code))
        return code;
    return KeepWhole(text);
}

StampTexts::Code StampTexts::KeepWhole(const QString &text)
{
    if (text.isEmpty())
        return NoText;
    // TextFlag keeps text number 0 apart from NoText.
    return TextFlag | m_texts.IndexOf(text);
}

StampTexts::Code StampTexts::OfPair(const QString &date, const QString &time)
{
    Code code = 0;
    if (StampCode::Pack(QString(date + QLatin1Char(' ') + time), code))
        return code;
    const quint32 d = m_texts.IndexOf(date);
    const quint32 t = m_texts.IndexOf(time);
    const quint32 limit = quint32(1) << m_pairIndexBits;
    // With 24 bits, date number 5 and time number 3 give low bits 5 | 3 << 24.
    if (d < limit && t < limit)
        return TextFlag | PairFlag | Code(d) | Code(t) << m_pairIndexBits;
    // Past the numbers a code holds: two numbers of their own, never another pair's.
    m_widePairs.emplace_back(d, t);
    // The low bits are the position in m_widePairs, read back through PairOf.
    return TextFlag | PairFlag | WideFlag | Code(m_widePairs.size() - 1);
}

std::pair<quint32, quint32> StampTexts::PairOf(Code code) const
{
    if (code & WideFlag)
        return m_widePairs[std::size_t(code & (WideFlag - 1))];
    const Code mask = (Code(1) << m_pairIndexBits) - 1;
    return {quint32(code & mask), quint32(code >> m_pairIndexBits & mask)};
}

QString StampTexts::Text(Code code) const
{
    if (StampCode::IsStamp(code))
        return StampCode::Text(code);
    if (!(code & TextFlag))
        return QString();
    if (!(code & PairFlag))
        return m_texts.At(quint32(code & ~TextFlag));
    const auto [d, t] = PairOf(code);
    return m_texts.At(d) + QLatin1Char(' ') + m_texts.At(t);
}

QString StampTexts::Date(Code code) const
{
    if (StampCode::IsStamp(code))
        return StampCode::Date(code);
    if (!(code & TextFlag))
        return QString();
    if (!(code & PairFlag))
        return m_texts.At(quint32(code & ~TextFlag));
    return m_texts.At(PairOf(code).first);
}

QString StampTexts::Time(Code code) const
{
    if (StampCode::IsStamp(code))
        return StampCode::Time(code);
    // Only PairFlag is tested: a whole kept text and NoText both give an empty time.
    if (!(code & PairFlag))
        return QString();
    return m_texts.At(PairOf(code).second);
}
