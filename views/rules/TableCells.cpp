#include "views/rules/TableCells.h"

#include <limits>

TableCells::Code TableCells::OfShownNumber(const QString &shown)
{
    // Kept as its tenths when they show as the very same text, else as its "#0.0" text.
    const QString plain = PlainNumber(shown);
    Code code = 0;
    if (ValueCodes::TenthsCode(plain, code))
        return code;
    const quint32 index = m_numbers.IndexOf(plain);
    // As many numbers as texts a value code holds would take far more memory than there is.
    Q_ASSERT(index <= quint32(std::numeric_limits<Code>::max() - 1) / 2);
    return -Code(index * 2 + 1);
}

QString TableCells::Text(Code code) const
{
    if (ValueCodes::IsTenths(code))
        return WithThousands(TenthsText(ValueCodes::Tenths(code)));
    if (IsNumberText(code))
        return WithThousands(m_numbers.At(quint32((-code - 1) / 2)));
    return m_codes.KeptText(code);
}

TableValue TableCells::Value(Code code) const
{
    if (ValueCodes::IsTenths(code))
        return TableValue::FromTenths(ValueCodes::Tenths(code));
    if (IsNumberText(code))
        return TableValue::FromText(m_numbers.At(quint32((-code - 1) / 2)));
    return TableValue::FromText(m_codes.KeptText(code));
}

QString TableCells::DisplayText(const QString &value)
{
    if (!IsNumericText(value))
        return value;
    return WithThousands(OneDecimalText(value));
}

QString TableCells::PlainNumber(QStringView cell)
{
    QString plain;
    if (WithoutThousands(cell, plain))
        return plain;
    return cell.toString();
}
