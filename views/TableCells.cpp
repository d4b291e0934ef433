/*
 * Encodes table cells as value codes, numbers as tenths and any other text kept by ValueCodes, and
 * decodes them to shown text or a TableValue.
 */
#include "views/TableCells.h"

TableCells::Code TableCells::OfShownText(const QString &text)
{
    // A shown number is kept as its tenths when they show as the very same text.
    QString plain;
    Code code = 0;
    // A text not in the shown number form, or whose tenths fail, is kept as text.
    if (WithoutThousands(text, plain) && ValueCodes::TenthsCode(plain, code))
        return code;
    return m_codes.OfText(text);
}

QString TableCells::Text(Code code) const
{
    if (ValueCodes::IsTenths(code))
        return WithThousands(TenthsText(ValueCodes::Tenths(code)));
    return m_codes.KeptText(code);
}

TableValue TableCells::Value(Code code) const
{
    if (ValueCodes::IsTenths(code))
        return TableValue::FromTenths(ValueCodes::Tenths(code));
    // A kept text is read as a number only after its thousands separators are stripped.
    return TableValue::FromText(PlainNumber(m_codes.KeptText(code)));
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
    // WithoutThousands fails on any text not in the shown number form, which then comes back
    // unchanged.
    if (WithoutThousands(cell, plain))
        return plain;
    return cell.toString();
}
