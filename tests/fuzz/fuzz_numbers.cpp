// Value texts, whatever their bytes: the grammar of a number and the rule of which numbers
// are values, the exact reading, the "#0.0" and "#,##0.0" texts, the difference of two
// texts with its marks, the running mean of a channel, the one-decimal reading and the meter
// readings a data sheet keeps, each against a plain model: a regular expression of the
// grammar, strtod and the single-precision bound, printf's decimal digits, the characters.
//
// The input is a list of texts, one a line. Each is read as UTF-8 bytes and as a string; the
// mean takes them all in; each text and the one before it make a difference. The last byte
// picks the limits the differences are tested against: a thermocouple type in a unit, or
// none.

#include "link/RunningMean.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/PlainDiffTemp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

namespace
{

constexpr int kMaxTexts = 64;
constexpr int kUnitDigits = 12;            // the exact reading's units: 10^-12
constexpr std::size_t kMaxUnitDigits = 25; // below 10^13 in value

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The exact value of a numeric text in units of 10^-12 as a signed digit string without
/// leading zeros ("0" for zero), worked out on the characters: the digits with the point
/// taken out, shifted by the exponent. Nothing when the value has a digit past the twelfth
/// decimal or is 10^13 or more.
std::optional<std::string> plainUnits(const std::string &text)
{
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && isBlank(text[a]))
        ++a;
    while (b > a && isBlank(text[b - 1]))
        --b;
    std::string t = text.substr(a, b - a);
    bool negative = false;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    std::string digits;
    long long scale = 0;
    bool point = false;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') {
            point = true;
            continue;
        }
        digits += t[i];
        scale += point ? 1 : 0;
    }
    if (i < t.size()) {
        ++i;
        bool minus = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            minus = t[i++] == '-';
        long long exponent = 0;
        for (; i < t.size(); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000LL);
        scale += minus ? exponent : -exponent;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return std::string("0");
    digits.erase(0, first);
    long long shift = kUnitDigits - scale;
    if (shift < 0) {
        if (-shift > static_cast<long long>(digits.size()))
            return std::nullopt;
        const std::string cut = digits.substr(digits.size() - std::size_t(-shift));
        if (cut.find_first_not_of('0') != std::string::npos)
            return std::nullopt;
        digits.erase(digits.size() - std::size_t(-shift));
    } else {
        if (shift > static_cast<long long>(kMaxUnitDigits))
            return std::nullopt;
        digits.append(std::size_t(shift), '0');
    }
    if (digits.size() > kMaxUnitDigits)
        return std::nullopt;
    return (negative ? "-" : "") + digits;
}

std::string digitsOf(__int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string s;
    for (; v != 0; v /= 10)
        s.insert(s.begin(), char('0' + int(negative ? -(v % 10) : v % 10)));
    return (negative ? "-" : "") + s;
}

__int128 valueOf(const std::string &digits)
{
    __int128 v = 0;
    for (std::size_t i = digits[0] == '-' ? 1 : 0; i < digits.size(); ++i)
        v = v * 10 + (digits[i] - '0');
    return digits[0] == '-' ? -v : v;
}

/// The mean of values in units, in tenths rounded half away from zero, written "#0.0".
QString plainMean(__int128 sum, qint64 count)
{
    __int128 den = __int128(count);
    for (int i = 1; i < kUnitDigits; ++i)
        den *= 10;
    const __int128 a = sum < 0 ? -sum : sum;
    const __int128 q = (2 * a + den) / (2 * den);
    return TenthsText(static_cast<qint64>(sum < 0 ? -q : q));
}

// --- The rule of value texts, modelled -----------------------------------------------------

/// Longer lines are left out: libstdc++ matches a regular expression by recursion, a level
/// a character, and runs out of stack past some ten thousand. libFuzzer's inputs stay below
/// this by default.
constexpr std::size_t kMaxModelled = 4096;

/// The grammar of a number, written as the reader of the code would: blanks, a sign, digits
/// with a point and a digit on one side at least, an exponent with digits, blanks.
bool plainGrammar(const std::string &text)
{
    static const std::regex number(
        "[ \\t\\n\\v\\f\\r]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ "
        "\\t\\n\\v\\f\\r]*");
    return std::regex_match(text, number);
}

/// The C library's reading of a text the grammar takes (blanks included).
double plainRead(const std::string &text)
{
    return std::strtod(text.c_str(), nullptr);
}

/// A value by the rule: the grammar, and a value single precision holds.
std::optional<double> plainValue(const std::string &text)
{
    if (text.size() > kMaxModelled || !plainGrammar(text))
        return std::nullopt;
    const double v = plainRead(text);
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return std::nullopt;
    return v;
}

/// Tenths written "#0.0" digit by digit, no sign on zero.
std::string plainTenthsText(long long tenths)
{
    const unsigned long long a =
        tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : (unsigned long long)tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

/// "#0.0" of a value: its 15 significant digits as printf writes them, rounded half away
/// from zero at the tenths; from 1e13 on, its exact digits rounded so.
std::string plainOneDecimal(double v)
{
    char buf[400] = {};
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v)); // d.dddddddddddddde±XX
    if (!(std::fabs(v) < 1e13)) {
        // The fewest digits that read back as v, written out, rounded half away at the
        // tenths: "%.{p}e" for the least p that strtod takes back to v.
        char e[64] = {};
        for (int p = 0; p <= 17; ++p) {
            std::snprintf(e, sizeof e, "%.*e", p, std::fabs(v));
            if (std::strtod(e, nullptr) == std::fabs(v))
                break;
        }
        const std::string mantissa(e, std::strchr(e, 'e'));
        std::string digits;
        for (const char c : mantissa) {
            if (c != '.')
                digits += c;
        }
        const std::size_t whole = std::size_t(std::atoi(std::strchr(e, 'e') + 1) + 1);
        digits.resize(std::max(digits.size(), whole + 1), '0');
        // As decimal arithmetic: the digits up to the tenth, one more when the next is 5 or more.
        const bool up = digits.size() > whole + 1 && digits[whole + 1] >= '5';
        digits.resize(whole + 1);
        for (std::size_t i = digits.size(); up && i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0)
                digits.insert(0, "1");
        }
        return (v < 0 ? "-" : "") + digits.substr(0, digits.size() - 1) + "." + digits.back();
    }
    const unsigned long long digits =
        std::stoull(std::string(1, buf[0]) + std::string(buf + 2, 14));
    const int exponent = std::atoi(buf + 17);
    // |v| = digits × 10^(exponent - 14): in tenths, digits × 10^(exponent - 13), below 10^14.
    const int cut = 13 - exponent;
    unsigned long long tenths = 0;
    if (cut <= 15) {
        unsigned long long p = 1;
        for (int i = 0; i < cut; ++i)
            p *= 10;
        tenths = digits / p + ((digits % p) * 2 >= p ? 1 : 0);
    }
    const long long t = static_cast<long long>(tenths);
    return plainTenthsText(v < 0 ? -t : t);
}

/// A text as OneDecimalText should give it: a value written "#0.0", anything else as it is.
std::string plainOneDecimalText(const std::string &text)
{
    const std::optional<double> v = plainValue(text);
    return v ? plainOneDecimal(*v) : text;
}

/// Whether a text is a "#0.0" text of a number, as TenthsText writes it.
bool isTenthsForm(const std::string &text)
{
    static const std::regex form("-?(0|[1-9][0-9]*)\\.[0-9]");
    return text.size() <= kMaxModelled && text != "-0.0" && std::regex_match(text, form);
}

/// Whether a text is a "#0.0" text written "#,##0.0".
bool isThousandsForm(const std::string &text)
{
    static const std::regex form("-?(0|[1-9][0-9]{0,2}(,[0-9]{3})*)\\.[0-9]");
    return text.size() <= kMaxModelled && text != "-0.0" && std::regex_match(text, form);
}

/// A "#0.0" text with a comma between each three digits before the point.
std::string plainThousands(const std::string &oneDecimal)
{
    const std::size_t first = oneDecimal[0] == '-' ? 1 : 0;
    const std::size_t point = oneDecimal.size() - 2;
    std::string out = oneDecimal.substr(0, first);
    for (std::size_t i = first; i < point; ++i) {
        if (i > first && (point - i) % 3 == 0)
            out += ',';
        out += oneDecimal[i];
    }
    return out + oneDecimal.substr(point);
}

std::string withoutCommas(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

/// Tenths of a "#0.0" text, read digit by digit; nothing past 18 digits.
std::optional<long long> plainTenths(const std::string &text)
{
    const std::string digits = withoutCommas(text);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    if (digits.size() - first > 19)
        return std::nullopt;
    long long t = 0;
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (digits[i] != '.')
            t = t * 10 + (digits[i] - '0');
    }
    return first ? -t : t;
}

/// The limits a difference tests its first value against, as single-precision numbers.
struct PlainLimits {
    std::optional<float> high;
    std::optional<float> low;
};

PlainLimits plainLimits()
{
    PlainLimits limits;
    if (const std::optional<double> v = plainValue(sRangeHigh.toStdString()))
        limits.high = float(*v);
    if (const std::optional<double> v = plainValue(sRangeLow.toStdString()))
        limits.low = float(*v);
    return limits;
}

const std::string kOfl = "OFL";
const std::string kNegOfl = " -OFL";
const std::string kOpen = "OPEN";

/// A number the grammar takes, in single precision; beyond it, the infinity of its sign.
std::optional<float> plainSingle(const std::string &text)
{
    if (text.size() > kMaxModelled || !plainGrammar(text))
        return std::nullopt;
    const double v = plainRead(text);
    if (v > double(FLT_MAX))
        return INFINITY;
    if (v < -double(FLT_MAX))
        return -INFINITY;
    return float(v);
}

/// The first value after the range test: a mark at or beyond a limit, however far.
std::string plainRangeMark(const std::string &a, const PlainLimits &limits)
{
    const std::optional<float> v = plainSingle(a);
    if (!v)
        return a;
    if (limits.high && *v >= *limits.high)
        return kOfl;
    if (limits.low && *v <= *limits.low)
        return kNegOfl;
    return a;
}

/// a - b with the marks, step by step as they decide; the single-precision difference
/// written with 7 significant digits.
std::string plainDiffTemp(const std::string &a0, const std::string &b, const PlainLimits &limits)
{
    return PlainDiffTemp::Of(
        a0, b, [&limits](const std::string &a) { return plainRangeMark(a, limits); }, plainSingle,
        [](float d) {
            if (d == 0)
                return std::string("0");
            char buf[32] = {};
            std::snprintf(buf, sizeof buf, "%.7G", double(d));
            return std::string(buf);
        });
}

bool hasNanOrInf(const QString &text)
{
    return text.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

/// A routine writes "nan" or "inf" only by handing back a text it was given.
void checkNoNanOrInf(const QString &out, const QString &in1, const QString &in2 = QString())
{
    if (hasNanOrInf(out))
        FUZZ_CHECK(out == in1 || out == in2);
}

/// What a "#0.0" text of v may be off by: half a tenth, and the rounding of 15 digits.
bool withinHalfTenth(double back, double v)
{
    return std::fabs(back - v) <= 0.05 + std::fabs(v) * 1e-14 + 1e-15;
}

/// The checks of one text on its own by the rule.
void checkValueRule(const QByteArray &bytes, const QString &text)
{
    const std::string s = bytes.toStdString();
    double d = 0;
    const bool grammar = ReadNumber(QByteArrayView(bytes), &d);
    FUZZ_CHECK(grammar == plainGrammar(s));
    if (grammar)
        FUZZ_CHECK(d == plainRead(s));

    const std::optional<double> v = plainValue(s);
    double fromBytes = 0;
    double fromView = 0;
    double fromString = 0;
    const bool numeric = ReadValueNumber(QByteArrayView(bytes), fromBytes);
    FUZZ_CHECK(numeric == v.has_value());
    FUZZ_CHECK(ReadValueNumber(QStringView(text), fromView) == numeric);
    FUZZ_CHECK(ReadValueNumber(text, fromString) == numeric);
    FUZZ_CHECK(IsNumericText(text) == numeric);
    const NumberReading reading = ReadNumberText(text);
    FUZZ_CHECK(reading.Numeric == numeric);
    float single = 0;
    FUZZ_CHECK(ReadSingle(text, single) == numeric);
    if (numeric)
        FUZZ_CHECK(fromBytes == *v && fromView == *v && fromString == *v && reading.Value == *v &&
                   single == float(*v));

    // "#0.0": a value by its 15 digits, reading back within half a tenth; any other text
    // as it is.
    const QString one = OneDecimalText(text);
    checkNoNanOrInf(one, text);
    FUZZ_CHECK(one.toStdString() == plainOneDecimalText(text.toStdString()));
    if (numeric) {
        const std::optional<double> back = plainValue(one.toStdString());
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(withinHalfTenth(*back, *v));
        if (std::fabs(*v) < 1e13)
            FUZZ_CHECK(isTenthsForm(one.toStdString()));

        // "#,##0.0" and back again.
        const QString shown = WithThousands(one);
        FUZZ_CHECK(shown.toStdString() == plainThousands(one.toStdString()));
        FUZZ_CHECK(isThousandsForm(shown.toStdString()));
        QString plain;
        FUZZ_CHECK(WithoutThousands(shown, plain) && plain == one);
    }

    // Only a text exactly as WithThousands writes a number goes back.
    QString plain = QStringLiteral("untouched");
    const bool thousands = WithoutThousands(QStringView(text), plain);
    FUZZ_CHECK(thousands == isThousandsForm(s));
    if (thousands)
        FUZZ_CHECK(plain.toStdString() == withoutCommas(s));
    else
        FUZZ_CHECK(plain == QLatin1String("untouched"));

    // The temperature text of a value in every unit: a "#0.0" value, or the text as it came.
    for (int unit = ucCelsius; unit <= ucFahrenheit + 1; ++unit) {
        const QString t = FormatTemp(text, unit);
        checkNoNanOrInf(t, text);
        if (t != text)
            FUZZ_CHECK(numeric && plainValue(t.toStdString()).has_value());
    }
}

/// The checks of a text and the one before it: the difference, the comparisons, the mean
/// of two.
void checkPair(const QString &a, const QString &b, int index, const PlainLimits &limits)
{
    const std::string sa = a.toStdString();
    const std::string sb = b.toStdString();

    // The difference and the over-range test of the first value alone.
    for (const QString &qb : {b, QString()}) {
        // (the model reads the very characters: decoding UTF-8 again would drop a U+FEFF)
        const std::string second = qb.toStdString();
        const QString diff = DiffTemp(a, qb);
        checkNoNanOrInf(diff, a, qb);
        FUZZ_CHECK(diff.toStdString() == plainDiffTemp(sa, second, limits));
        const QString shown = DifferenceText(a, qb);
        checkNoNanOrInf(shown, a, qb);
        FUZZ_CHECK(shown.toStdString() == plainOneDecimalText(plainDiffTemp(sa, second, limits)));
    }

    // Two one-decimal texts within the thermocouples' ranges: single precision keeps the
    // tenths, so the difference is the exact one in tenths.
    static const std::regex reading("-?[0-9]{1,4}\\.[0-9]");
    if (sa.size() <= 7 && sb.size() <= 7 && std::regex_match(sa, reading) &&
        std::regex_match(sb, reading)) {
        const long long ta = *plainTenths(sa);
        const long long tb = *plainTenths(sb);
        const std::string marked = plainRangeMark(sa, limits);
        const std::string expected = marked != sa ? marked : plainTenthsText(ta - tb);
        FUZZ_CHECK(DifferenceText(a, b).toStdString() == expected);
    }

    // The short way for two tenths, the first inside the limits, gives what the texts give.
    if (isTenthsForm(sa) && isTenthsForm(sb) && plainRangeMark(sa, limits) == sa) {
        const std::optional<long long> ta = plainTenths(sa);
        const std::optional<long long> tb = plainTenths(sb);
        if (ta && tb && std::llabs(*ta) < TenthsOfTextLimit &&
            std::llabs(*tb) < TenthsOfTextLimit) {
            qint64 tenths = 0;
            const QString shown = DifferenceText(a, b);
            if (DifferenceTenths(*ta, *tb, tenths)) {
                FUZZ_CHECK(plainTenthsText(tenths) == shown.toStdString());
            } else {
                // a mark, or a number too far for tenths
                const std::optional<double> v = plainValue(shown.toStdString());
                FUZZ_CHECK(v ? std::fabs(*v) >= 1e13 : (shown == MarkOfl || shown == MarkNegOfl));
            }
        }
    }

    // Maximum and minimum: a number beats any text that is no value; compared in single
    // precision.
    const std::optional<double> va = plainValue(sa);
    const std::optional<double> vb = plainValue(sb);
    FUZZ_CHECK(IsMaxValue(a, b) == (vb && (!va || float(*vb) > float(*va))));
    FUZZ_CHECK(IsMinValue(a, b) == (vb && (!va || float(*vb) < float(*va))));

    // The running average of two: (prev × (n − 1) + value) ÷ n on single-precision values.
    for (const qint32 n : {qint32(index + 1), qint32(INT32_MAX - index)}) {
        const QString mean = CalcAverage(a, b, n);
        checkNoNanOrInf(mean, a, b);
        double m = 0;
        if (va && vb) {
            // in double precision, and between the two as the exact mean is
            const double fa = float(*va);
            const double fb = float(*vb);
            m = std::min(std::max((fa * (n - 1.0) + fb) / n, std::min(fa, fb)), std::max(fa, fb));
        } else if (vb)
            m = *vb;
        else if (va)
            m = *va;
        FUZZ_CHECK(mean.toStdString() == plainOneDecimal(m));
        FUZZ_CHECK(plainValue(mean.toStdString()).has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\n');
    // The limits of a thermocouple type in a unit, or none.
    const int pick = size > 0 ? data[size - 1] : 0;
    if (pick % 5 < 4) {
        SetTempRange(qint16(pick % 5), (pick / 5) % 4);
    } else {
        sRangeHigh.clear();
        sRangeLow.clear();
    }
    const PlainLimits limits = plainLimits();

    RunningMean fromText;
    RunningMean fromBytes;
    RunningMean fromTenths; // tenths as a store's cells hand them over, texts otherwise
    __int128 sum = 0;
    qint64 numbers = 0;
    bool allExact = true;
    long double plainSum = 0; // the values as doubles, for means beyond the exact reading
    long double sizes = 0;
    DataSheet sheet;
    int row = SheetFirstDataRow;
    QString before;
    int k = 0;
    for (const QByteArray &bytes : lines) {
        if (k == kMaxTexts)
            break;
        if (std::size_t(bytes.size()) > kMaxModelled)
            continue;
        // Every character, a leading U+FEFF too, or the two readings would read two texts.
        const QString text = FlexGrid::TextOf(bytes);

        // The grammar of a number reads the string and its bytes alike.
        double d = 0;
        double e = 0;
        const bool grammar = ReadNumber(QByteArrayView(bytes), &d);
        FUZZ_CHECK(ReadNumber(text, &e) == grammar);
        if (grammar)
            FUZZ_CHECK(d == e || (d != d && e != e));

        // The rule of values, the "#0.0" and "#,##0.0" texts of one.
        checkValueRule(bytes, text);
        const std::optional<double> value = plainValue(bytes.toStdString());

        // The exact reading is the plain value, when there is one.
        __int128 units = 0;
        const bool exact = ReadExactDecimal(QByteArrayView(bytes), units);
        __int128 unitsOfText = 0;
        FUZZ_CHECK(ReadExactDecimal(QStringView(text), unitsOfText) == exact);
        const std::optional<std::string> plain =
            grammar ? plainUnits(bytes.toStdString()) : std::nullopt;
        FUZZ_CHECK(exact == plain.has_value());
        if (exact) {
            FUZZ_CHECK(value.has_value());
            FUZZ_CHECK(units == unitsOfText);
            FUZZ_CHECK(digitsOf(units) == *plain);
        }

        // The mean takes in the values only.
        fromText.Add(text);
        fromBytes.Add(QByteArrayView(bytes));
        // (below 10^13 in value, where a number is read exactly either way)
        if (isTenthsForm(bytes.toStdString()) && bytes.size() <= 15)
            fromTenths.AddTenths(*plainTenths(bytes.toStdString()));
        else
            fromTenths.Add(text);
        if (value) {
            ++numbers;
            plainSum += *value;
            sizes += std::fabs(*value);
            if (exact)
                sum += units;
            else
                allExact = false;
        }

        // A one-decimal text is exactly the text its tenths write.
        qint64 tenths = 0;
        const bool oneDecimal = TenthsOfText(QStringView(text), tenths);
        if (oneDecimal) {
            FUZZ_CHECK(TenthsText(tenths) == text);
            FUZZ_CHECK(tenths > -TenthsOfTextLimit && tenths < TenthsOfTextLimit);
            FUZZ_CHECK(value && d == double(tenths) / 10.0);
        } else if (exact) {
            const __int128 perTenth = valueOf("100000000000");
            if (units % perTenth == 0) {
                const __int128 t = units / perTenth;
                if (t > -TenthsOfTextLimit && t < TenthsOfTextLimit)
                    FUZZ_CHECK(TenthsText(qint64(t)) != text);
            }
        }

        // The short way of an input's over-range test takes a cell where the test leaves it
        // as it stands, and only there.
        qint64 inside = 0;
        const bool shortWay = TenthsInsideLimits(QByteArrayView(bytes), inside);
        FUZZ_CHECK(shortWay == (oneDecimal && plainRangeMark(bytes.toStdString(), limits) ==
                                                  bytes.toStdString()));
        if (shortWay)
            FUZZ_CHECK(inside == tenths && DiffTemp(text, QString()) == text);

        // The difference with the text before, the comparisons and the average of the two.
        if (k > 0)
            checkPair(before, text, k, limits);
        before = text;

        // A reading the sheet keeps comes back as its text, or as a text of the same value.
        MeterData reading;
        reading.T1 = text;
        reading.SetTemp = MarkOpen;
        sheet.SetReading(row, reading);
        MeterData back;
        FUZZ_CHECK(sheet.Reading(row, back));
        FUZZ_CHECK(back.SetTemp == MarkOpen);
        if (back.T1 != text) {
            double b = 0;
            FUZZ_CHECK(exact && ReadNumber(back.T1, &b) && b == d);
            for (int unit = ucCelsius; unit <= ucFahrenheit; ++unit)
                FUZZ_CHECK(FormatTemp(back.T1, unit) == FormatTemp(text, unit));
        }
        ++row;
        ++k;
    }
    FUZZ_CHECK(fromText.Count() == numbers);
    FUZZ_CHECK(fromBytes.Count() == numbers);
    FUZZ_CHECK(fromTenths.Count() == numbers);
    FUZZ_CHECK(fromText.Text() == fromBytes.Text());
    FUZZ_CHECK(fromTenths.Text() == fromText.Text());
    const QString mean = fromText.Text();
    checkNoNanOrInf(mean, QString());
    // Always a value: "0.0" before the first, then the mean of the values.
    const std::optional<double> shown = plainValue(mean.toStdString());
    FUZZ_CHECK(shown.has_value());
    qint64 meanTenths = 0;
    const bool inTenths = fromText.MeanTenths(meanTenths);
    if (inTenths)
        FUZZ_CHECK(plainTenthsText(meanTenths) == mean.toStdString());
    if (numbers == 0) {
        FUZZ_CHECK(!inTenths && mean == QLatin1String("0.0"));
    } else if (allExact) {
        FUZZ_CHECK(inTenths && mean == plainMean(sum, numbers));
    } else {
        // The sum of the doubles rounds each step: far values may lose all of a near one.
        const long double plainMean = plainSum / numbers;
        const long double slack = 4 * (numbers + 2) * DBL_EPSILON * sizes / numbers;
        FUZZ_CHECK(std::fabs(*shown - plainMean) <= 0.05L + slack);
        if (!inTenths)
            FUZZ_CHECK(std::fabs(*shown) >= 1e13);
    }
    // Every reading kept is still there after more were added.
    for (int r = SheetFirstDataRow; r < row; ++r) {
        MeterData back;
        FUZZ_CHECK(sheet.Reading(r, back));
    }
    return 0;
}
