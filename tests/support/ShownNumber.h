#pragma once
// A table's shown cell read back as the table's rules read it, worked out plainly for the
// tests' models: a number shown "#,##0.0" loses its thousands separators, any other text
// ("1,2", "1234.5", a mark) stays as it is.

#include <QRegularExpression>
#include <QString>

/// Whether a text is a number as "#,##0.0" shows one: a first group of one to three digits
/// without a leading zero, then groups of three after commas; one decimal; a minus sign
/// only below zero.
inline bool isShownNumber(const QString &text)
{
    // Anchored at the very end: "$" would also take a text that ends in a line end.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("-?(0|[1-9][0-9]{0,2}(,[0-9]{3})*)\\.[0-9]")));
    return form.match(text).hasMatch() && text != QLatin1String("-0.0");
}

inline QString plainShownNumber(const QString &shown)
{
    return isShownNumber(shown) ? QString(shown).remove(u',') : shown;
}
