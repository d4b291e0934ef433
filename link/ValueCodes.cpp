/*
 * Turns value texts into codes and back. A number of tenths becomes an even code, its doubled
 * value. Any other text becomes an odd code, index times two plus one, from its place in the text
 * table. Decoding halves an even code back to tenths, or looks up index (code − 1) / 2.
 */
#include "link/ValueCodes.h"

#include <QtGlobal>

namespace
{

/// The largest text number an odd code holds.
constexpr quint32 MaxTextIndex = quint32((std::numeric_limits<ValueCodes::Code>::max() - 1) / 2);

} // namespace

ValueCodes::Code ValueCodes::OfTenths(qint64 tenths)
{
    Q_ASSERT(HoldsTenths(tenths));
    return Code(tenths * 2);
}

bool ValueCodes::TenthsCode(QStringView text, Code &code)
{
    qint64 tenths = 0;
    if (!TenthsOfText(text, tenths) || !HoldsTenths(tenths))
        return false;
    code = OfTenths(tenths);
    return true;
}

ValueCodes::Code ValueCodes::OfText(const QString &text)
{
    const quint32 index = m_texts.IndexOf(text);
    // A thousand million texts of one store would take far more memory than there is.
    Q_ASSERT(index <= MaxTextIndex);
    // This holds only if the empty text sits at index 0, whose code is EmptyCode.
    Q_ASSERT(!text.isEmpty() || index * 2 + 1 == quint32(EmptyCode));
    return Code(index * 2 + 1);
}

ValueCodes::Code ValueCodes::OfValueText(const QString &text)
{
    Code code = 0;
    // A text TenthsOfText reads as 125 tenths gets code 250. A mark or any unreadable text is kept
    // as text instead.
    if (TenthsCode(text, code))
        return code;
    return OfText(text);
}

qint64 ValueCodes::Tenths(Code code)
{
    Q_ASSERT(IsTenths(code) && code != NoCode);
    // An even code halves exactly: −250 gives −125 tenths.
    return code / 2;
}

const QString &ValueCodes::KeptText(Code code) const
{
    Q_ASSERT(!IsTenths(code) && code > 0);
    // Odd code 7 maps back to kept text index 3.
    return m_texts.At(quint32((code - 1) / 2));
}

QString ValueCodes::Text(Code code) const
{
    if (IsTenths(code))
        return TenthsText(Tenths(code));
    return KeptText(code);
}
