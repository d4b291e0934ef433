#include "link/NumberText.h"

#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{

template <class Char> bool IsAsciiBlank(Char c)
{
    return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

template <class Char> bool IsAsciiDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

/// Moves p past a run of ASCII digits; the number of digits passed.
template <class Char> int SkipDigits(const Char *&p, const Char *end)
{
    const Char *start = p;
    while (p < end && IsAsciiDigit(*p))
        ++p;
    return int(p - start);
}

/// Whether [p, end) reads as a decimal number: optional ASCII blanks, a sign, digits with an
/// optional point (at least one digit on either side), an optional exponent with at least one
/// digit, optional blanks. Scanned by hand: it runs dozens of times per stored sample. On
/// success [p, end) is narrowed to the number without its blanks. Plain ASCII, so UTF-16
/// units and UTF-8 bytes read alike.
template <class Char> bool ScanNumber(const Char *&p, const Char *&end)
{
    while (p < end && IsAsciiBlank(*p))
        ++p;
    while (end > p && IsAsciiBlank(end[-1]))
        --end;
    const Char *q = p;
    if (q < end && (*q == Char('+') || *q == Char('-')))
        ++q;
    int digits = SkipDigits(q, end);
    if (q < end && *q == Char('.')) {
        ++q;
        digits += SkipDigits(q, end);
    }
    if (digits == 0)
        return false;
    if (q < end && (*q == Char('e') || *q == Char('E'))) {
        ++q;
        if (q < end && (*q == Char('+') || *q == Char('-')))
            ++q;
        if (SkipDigits(q, end) == 0)
            return false;
    }
    return q == end;
}

/// The value of a number's characters [first, end) (blanks already cut off), correctly
/// rounded like QString::toDouble of the text, but converted from a plain character copy:
/// QString::toDouble costs more than all the rest of a stored sample's statistics.
template <class Char> double NumberValue(const Char *first, const Char *end)
{
    const auto library = [first, end] {
        QString text;
        for (const Char *c = first; c < end; ++c)
            text += QLatin1Char(char(*c)); // a number is plain ASCII
        return text.toDouble();
    };
    char buf[64] = {};
    std::size_t n = 0;
    for (const Char *c = first; c < end; ++c) {
        if (*c == Char('+'))
            continue; // from_chars takes none, and it changes nothing
        if (n == sizeof buf)
            return library();
        buf[n++] = char(*c);
    }
    double d = 0;
    const auto [stop, ec] = std::from_chars(buf, buf + n, d);
    // Out of range: leave overflow and underflow to the library's own rules.
    if (ec != std::errc() || stop != buf + n)
        return library();
    return d;
}

template <class Char> bool ReadNumberChars(const Char *p, const Char *end, double *value)
{
    if (!ScanNumber(p, end))
        return false;
    if (value)
        *value = NumberValue(p, end);
    return true;
}

} // namespace

bool ReadNumber(const QString &s, double *value)
{
    return ReadNumber(QStringView(s), value);
}

bool ReadNumber(QStringView text, double *value)
{
    return ReadNumberChars(text.utf16(), text.utf16() + text.size(), value);
}

bool ReadNumber(QByteArrayView text, double *value)
{
    return ReadNumberChars(text.data(), text.data() + text.size(), value);
}

namespace
{

/// TenthsOfText on UTF-16 units or UTF-8 bytes: "-?(0|[1-9][0-9]*)[.][0-9]", no negative
/// zero, fewer than TenthsOfTextLimit tenths. Every such text is numeric by ScanNumber.
template <class Char> bool TenthsOfChars(const Char *s, qsizetype n, qint64 &tenths)
{
    constexpr int MaxWholeDigits = 14; // 14 digits and the tenth stay below the limit
    static_assert(TenthsOfTextLimit == 1000000000000000 && MaxWholeDigits + 1 == 15);
    static_assert(TenthsOfTextLimit < (qint64(1) << 53), "tenths / 10.0 rounds once");
    const qsizetype first = n > 0 && s[0] == Char('-') ? 1 : 0;
    const qsizetype whole = n - first - 2; // digits before the point
    if (whole < 1 || whole > MaxWholeDigits || s[n - 2] != Char('.') || !IsAsciiDigit(s[n - 1]))
        return false;
    if (whole > 1 && s[first] == Char('0'))
        return false; // TenthsText writes no leading zero
    qint64 t = 0;
    for (qsizetype i = first; i < first + whole; ++i) {
        if (!IsAsciiDigit(s[i]))
            return false;
        t = t * 10 + (s[i] - Char('0'));
    }
    t = t * 10 + (s[n - 1] - Char('0'));
    if (first && t == 0)
        return false; // nor a negative zero
    tenths = first ? -t : t;
    return true;
}

} // namespace

bool TenthsOfText(QStringView text, qint64 &tenths)
{
    return TenthsOfChars(text.utf16(), text.size(), tenths);
}

bool TenthsOfText(QByteArrayView text, qint64 &tenths)
{
    return TenthsOfChars(text.data(), text.size(), tenths);
}

bool IsSingleRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

namespace
{

template <class View> bool ReadValueText(View text, double &value)
{
    double v = 0;
    if (!ReadNumber(text, &v) || !IsSingleRange(v))
        return false;
    value = v;
    return true;
}

} // namespace

bool ReadValueNumber(QStringView text, double &value)
{
    return ReadValueText(text, value);
}

bool ReadValueNumber(QByteArrayView text, double &value)
{
    return ReadValueText(text, value);
}

bool ReadValueNumber(const QString &s, double &value)
{
    return ReadValueNumber(QStringView(s), value);
}

bool ReadSingle(const QString &s, float &value)
{
    double d = 0;
    if (!ReadValueNumber(s, d))
        return false;
    value = static_cast<float>(d);
    return true;
}

float SaturatedSingle(double value)
{
    // A cast of a double beyond single precision is undefined, not infinite.
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

NumberReading ReadNumberText(const QString &s)
{
    NumberReading r;
    r.Numeric = ReadValueNumber(s, r.Value);
    return r;
}

namespace
{

/// The exact value of a number's characters [p, end) (blanks already cut off, so the
/// grammar has passed them) in units of 10^-ExactDecimalDigits.
template <class Char> bool ExactUnits(const Char *p, const Char *end, __int128 &units)
{
    bool negative = false;
    if (p < end && (*p == Char('+') || *p == Char('-')))
        negative = *p++ == Char('-');
    __int128 digits = 0;
    int kept = 0;  // significant digits in digits: 30 still fit
    int scale = 0; // the value is digits × 10^-scale
    bool afterPoint = false;
    for (; p < end && *p != Char('e') && *p != Char('E'); ++p) {
        if (*p == Char('.')) {
            afterPoint = true;
            continue;
        }
        const int d = *p - Char('0');
        if (kept < 30) {
            if (kept > 0 || d != 0)
                ++kept;
            digits = digits * 10 + d;
            if (afterPoint)
                ++scale;
        } else if (d != 0) {
            return false; // no value read exactly has that many significant digits
        } else if (!afterPoint) {
            --scale; // a zero past those kept, before the point: ten times the value
        }
    }
    if (p < end) {
        ++p;
        bool minus = false;
        if (p < end && (*p == Char('+') || *p == Char('-')))
            minus = *p++ == Char('-');
        int exponent = 0;
        for (; p < end; ++p)
            exponent = std::min(exponent * 10 + (*p - Char('0')), 100000);
        scale += minus ? exponent : -exponent;
    }
    if (digits == 0) {
        units = 0; // zero, whatever its exponent
        return true;
    }
    // Shift to the unit: digits × 10^(ExactDecimalDigits - scale).
    int shift = ExactDecimalDigits - scale;
    if (shift < 0) {
        for (; shift < 0; ++shift) {
            if (digits % 10 != 0)
                return false; // a digit past the last decimal kept
            digits /= 10;
        }
    }
    constexpr __int128 limit = __int128(10000000000000LL) * 1000000000000LL; // 10^13 in units
    for (; shift > 0; --shift) {
        if (digits >= limit)
            return false;
        digits *= 10;
    }
    if (digits >= limit)
        return false;
    units = negative ? -digits : digits;
    return true;
}

} // namespace

bool ReadExactDecimal(QStringView text, __int128 &units)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    return ScanNumber(p, end) && ExactUnits(p, end, units);
}

bool ReadExactDecimal(QByteArrayView text, __int128 &units)
{
    const char *p = text.data();
    const char *end = p + text.size();
    return ScanNumber(p, end) && ExactUnits(p, end, units);
}

qint64 RoundedTenths(__int128 num, __int128 den)
{
    const __int128 n = 10 * num;
    const __int128 a = n < 0 ? -n : n;
    const __int128 q = (2 * a + den) / (2 * den);
    return static_cast<qint64>(n < 0 ? -q : q);
}

QString TenthsText(qint64 tenths)
{
    // Written backwards into a buffer: a table shows thousands of these per screen.
    const quint64 a = tenths < 0 ? 0 - quint64(tenths) : quint64(tenths);
    char buf[32];
    char *p = buf + sizeof buf;
    *--p = char('0' + a % 10);
    *--p = '.';
    quint64 whole = a / 10;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (tenths < 0)
        *--p = '-';
    return QString::fromLatin1(p, buf + sizeof buf - p);
}

namespace
{

/// "#0.0" of a finite value at or beyond 1e13, from the fewest digits that read back as the
/// very value: written out with zeros past them, rounded half away from zero at the tenths
/// where they reach beyond. So the text reads as the value it was written from, and a value
/// by the rule stays one (the 15 digits of the nearer values would take the largest one
/// past what single precision holds).
QString FarFixed1(double v)
{
    char buf[64] = {};
    const auto end =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific).ptr;
    const char *e = std::find(buf, end, 'e');
    QByteArray digits(buf, 1);
    if (e - buf > 2)
        digits += QByteArray(buf + 2, int(e - buf - 2));
    const int whole = std::atoi(e + 1) + 1; // digits before the point
    Q_ASSERT(whole >= 14);
    if (digits.size() <= whole) {
        digits += QByteArray(whole + 1 - digits.size(), '0');
    } else if (digits.size() > whole + 1) {
        bool up = digits[whole + 1] >= '5';
        digits.truncate(whole + 1);
        for (int i = digits.size() - 1; up; --i) {
            if (i < 0) {
                digits.prepend('1');
                break;
            }
            up = digits[i] == '9';
            digits[i] = up ? '0' : char(digits[i] + 1);
        }
    }
    const int point = int(digits.size()) - 1;
    return QString::fromLatin1((v < 0 ? "-" : "") + digits.left(point) + '.' + digits.mid(point));
}

} // namespace

QString FormatFixed1(double v)
{
    qint64 tenths = 0;
    if (RoundToTenths(v, tenths))
        return TenthsText(tenths);
    if (!std::isfinite(v))
        return QString::number(v, 'f', 1); // no value of the program's rule is
    return FarFixed1(v);
}

QString WithThousands(const QString &oneDecimal)
{
    const int first = oneDecimal.startsWith(u'-') ? 1 : 0;
    const int digits = int(oneDecimal.size()) - first - 2;
    if (digits <= 3)
        return oneDecimal;
    QString out;
    out.reserve(oneDecimal.size() + digits / 3);
    if (first)
        out += u'-';
    for (int i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += u',';
        out += oneDecimal[first + i];
    }
    out += QStringView(oneDecimal).right(2);
    return out;
}

bool WithoutThousands(QStringView shown, QString &oneDecimal)
{
    // "#0.0" has a digit after the point, no leading zero and no negative zero; the
    // separators stand where WithThousands puts them, which writing the plain text again
    // tells.
    const qsizetype first = shown.startsWith(u'-') ? 1 : 0;
    const qsizetype n = shown.size();
    if (n - first < 3 || shown[n - 2] != u'.' || !IsAsciiDigit(shown[n - 1].unicode()))
        return false;
    QString plain;
    plain.reserve(n);
    if (first)
        plain += u'-';
    for (qsizetype i = first; i < n - 2; ++i) {
        const char16_t c = shown[i].unicode();
        if (IsAsciiDigit(c))
            plain += QChar(c);
        else if (c != u',')
            return false;
    }
    const qsizetype whole = plain.size() - first;
    if (whole < 1 || (whole > 1 && plain[first] == u'0'))
        return false;
    plain += shown.right(2);
    if (plain == QLatin1String("-0.0"))
        return false; // "#0.0" writes a zero without a sign
    if (WithThousands(plain) != shown)
        return false;
    oneDecimal = plain;
    return true;
}

bool RoundToTenths(double v, qint64 &tenths)
{
    const double a = std::fabs(v);
    if (!std::isfinite(v) || a >= 1e13)
        return false;
    // Below a million the 15 digits (and x) lie within 1e-8 tenths of the value, so away
    // from a half tenth rounding x gives what rounding the digits gives: the statistics of
    // every stored sample take this way, not the decimal form.
    const double x = a * 10;
    if (x < 1e7) {
        const double whole = std::floor(x);
        const double part = x - whole;
        if (std::fabs(part - 0.5) > 1e-6) {
            const qint64 t = qint64(whole) + (part > 0.5 ? 1 : 0);
            tenths = v < 0 ? -t : t;
            return true;
        }
    }
    char buf[40] = {};
    // d.dddddddddddddde±XX, as printf's "%.14e" writes it, but without its cost per call
    std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    const int keep = exponent + 2; // digits of |v| × 10 before its point
    long long t = 0;
    if (keep > 0)
        t = std::stoll(digits.substr(0, static_cast<std::size_t>(keep)));
    if (keep >= 0 && keep < static_cast<int>(digits.size()) &&
        digits[static_cast<std::size_t>(keep)] >= '5')
        ++t;
    tenths = v < 0 ? -t : t;
    return true;
}

bool IsNumericText(const QString &s)
{
    double v = 0;
    return ReadValueNumber(s, v);
}

QString OneDecimalText(const QString &value)
{
    double v = 0;
    return ReadValueNumber(value, v) ? FormatFixed1(v) : value;
}

QByteArrayView SingleDigits(float f, char (&buffer)[32])
{
    if (f == 0.0f) {
        buffer[0] = '0';
        return QByteArrayView(buffer, 1);
    }
    const int n = std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(f));
    return QByteArrayView(buffer, n > 0 ? n : 0);
}

QString SingleText(float f)
{
    char buf[32];
    const QByteArrayView digits = SingleDigits(f, buf);
    return QString::fromLatin1(digits.data(), digits.size());
}
