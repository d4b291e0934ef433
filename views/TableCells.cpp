#include "views/TableCells.h"

#include <cstdlib>
#include <limits>

static_assert(2 * TableValue::MaxTenths <= std::numeric_limits<TableCells::Code>::max(),
              "a cell's code holds twice its tenths");

namespace
{

/// The largest text number a code holds.
constexpr quint32 MaxTextIndex = quint32((std::numeric_limits<TableCells::Code>::max() - 1) / 2);

} // namespace

TableCells::Code TableCells::OfTenths(qint64 tenths)
{
    Q_ASSERT(std::abs(tenths) <= TableValue::MaxTenths);
    return Code(tenths * 2);
}

TableCells::Code TableCells::OfShownText(const QString &text)
{
    // A shown number is kept as its tenths when they write back to the very same text.
    const QString plain = PlainNumber(text);
    qint64 tenths = 0;
    if (TenthsOfText(plain, tenths) && std::abs(tenths) <= TableValue::MaxTenths &&
        WithThousands(TenthsText(tenths)) == text)
        return OfTenths(tenths);
    return TextCode(text);
}

TableCells::Code TableCells::OfMark(const QString &mark)
{
    return TextCode(mark);
}

TableCells::Code TableCells::TextCode(const QString &text)
{
    const quint32 index = m_texts.IndexOf(text);
    // A thousand million texts of one table would take far more memory than there is.
    Q_ASSERT(index <= MaxTextIndex);
    return Code(index * 2 + 1);
}

QString TableCells::Text(Code code) const
{
    if (code % 2 == 0)
        return WithThousands(TenthsText(code / 2));
    return m_texts.At(quint32((code - 1) / 2));
}

TableValue TableCells::Value(Code code) const
{
    if (code % 2 == 0)
        return TableValue::FromTenths(code / 2);
    return TableValue::FromText(PlainNumber(m_texts.At(quint32((code - 1) / 2))));
}

QString TableCells::DisplayText(const QString &value)
{
    if (!IsNumericText(value))
        return value;
    return WithThousands(OneDecimalText(value));
}

QString TableCells::PlainNumber(QStringView cell)
{
    QString text = cell.toString();
    if (text.contains(u','))
        text.remove(u',');
    return text;
}
