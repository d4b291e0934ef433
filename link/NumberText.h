#pragma once
// The texts of numbers, read and written the same way by every part of the program: the
// grammar of a number, the one rule of which numbers are values, the "#0.0" text of tenths
// and its "#,##0.0" form, and the exact reading of a decimal.
//
// A value text is "numeric" when it reads as a number by the grammar and single precision
// holds it: the measurement routines compare and subtract values in single precision, so a
// text beyond it ("1e39", "1e999") is no value, as a damaged cell ("abc", "nan") is none.
// Every statistic, table, chart and graph reads values by that one rule.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// --- Reading ------------------------------------------------------------------------------

/// True when the text reads as a decimal number: optional ASCII blanks, a sign, digits with
/// an optional point (at least one digit on either side), an optional exponent with at least
/// one digit, optional blanks; the value when value is given (as QString::toDouble reads the
/// text, so it may be infinite). The grammar alone: a value is read by ReadValueNumber.
bool ReadNumber(const QString &s, double *value);
bool ReadNumber(QStringView text, double *value);
bool ReadNumber(QByteArrayView text, double *value);

/// Whether a number read by the grammar is one that single precision holds.
bool IsSingleRange(double value);

/// The one rule of value texts: a number by the grammar whose value single precision
/// holds (finite, at most FLT_MAX in size); its value, in double precision, when it is.
bool ReadValueNumber(QStringView text, double &value);
bool ReadValueNumber(QByteArrayView text, double &value);
bool ReadValueNumber(const QString &s, double &value);
/// Whether a text is numeric: a value by ReadValueNumber.
bool IsNumericText(const QString &s);
/// A numeric text read as single precision; false when it is not numeric.
bool ReadSingle(const QString &s, float &value);
/// A number read by the grammar in single precision, a number beyond it as the infinity of
/// its sign: how a range test takes a number far outside every limit.
float SaturatedSingle(double value);

/// A text as the measurement routines read it: whether it is numeric, and then its value.
struct NumberReading {
    bool Numeric = false;
    double Value = 0;
};
/// The text read once by the rule, for the routines that take readings.
NumberReading ReadNumberText(const QString &s);

/// Fewer tenths than this have a text that TenthsOfText takes: their value, the tenths
/// divided by ten, is then rounded once, as reading the text rounds it.
constexpr qint64 TenthsOfTextLimit = 1000000000000000; // 10^15, below 2^53
/// The tenths of a text exactly as TenthsText writes them ("12.3", "-0.5", "1370.0") for
/// fewer than TenthsOfTextLimit tenths; false for any other text ("-0.0", "012.3", "+1.0",
/// " 1.0", "1.25", "1,234.5", "1e3", more digits). Such a text is numeric and reads as
/// tenths / 10.0: the short way past the general reading for the cells nearly every sample
/// holds.
bool TenthsOfText(QStringView text, qint64 &tenths);
bool TenthsOfText(QByteArrayView text, qint64 &tenths);

/// The fraction digits ReadExactDecimal keeps: it reads in units of 10^-12.
constexpr int ExactDecimalDigits = 12;
/// Those units in a tenth: 10^(ExactDecimalDigits - 1).
constexpr qint64 ExactUnitsPerTenth = [] {
    qint64 u = 1;
    for (int i = 1; i < ExactDecimalDigits; ++i)
        u *= 10;
    return u;
}();
/// A numeric text's exact value in units of 10^-ExactDecimalDigits. False when the text is
/// not numeric, has a digit past that decimal, or is 10^13 or more in size: far beyond any
/// temperature, where no sum of a channel's values can overflow.
bool ReadExactDecimal(QStringView text, __int128 &units);
bool ReadExactDecimal(QByteArrayView text, __int128 &units);
/// Tenths of an exact value num / den (den > 0), rounded half away from zero.
qint64 RoundedTenths(__int128 num, __int128 den);

// --- Writing ------------------------------------------------------------------------------

/// The tenths of v as "#0.0" writes it: rounded half away from zero on its 15-significant-
/// digit decimal form. False for a value that is not finite or at or beyond 1e13.
bool RoundToTenths(double v, qint64 &tenths);
/// A number of tenths written "#0.0": at least one digit before the point, a minus sign
/// only when the number is below zero.
QString TenthsText(qint64 tenths);
/// A value formatted "#0.0": rounded half away from zero on its 15-significant-digit
/// decimal form (RoundToTenths), at least one digit before the point; a zero result has no
/// sign. Far beyond any temperature, where the digits no longer reach the tenths, the value
/// with one decimal as it is.
QString FormatFixed1(double v);
/// A value text formatted "#0.0" as the data store and the tables write a value: a numeric
/// text by FormatFixed1, any other text (a mark, an empty or damaged cell) unchanged.
QString OneDecimalText(const QString &value);
/// A number written "#0.0" (as TenthsText or FormatFixed1 write it) written "#,##0.0": a
/// comma between each three digits before the point ("-1,234,567.3").
QString WithThousands(const QString &oneDecimal);
/// The inverse of WithThousands: the "#0.0" text of a number shown "#,##0.0", exactly as
/// WithThousands writes it ("-1,234,567.3" gives "-1234567.3"); false for any other text
/// ("1,2", "12,34.5", ",123.0", "1234,567.0", "-0.0", a mark).
bool WithoutThousands(QStringView shown, QString &oneDecimal);

/// A single-precision number with at most 7 significant digits, no trailing zeros ("11.1",
/// "24", "1E-05"), as DiffTemp writes a difference. Written into buffer; the result views it.
QByteArrayView SingleDigits(float f, char (&buffer)[32]);
/// The same as a text.
QString SingleText(float f);
