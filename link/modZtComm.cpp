#include "link/modZtComm.h"

#include "link/MeterProtocol.h"
#include "link/modSettings.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

const QString MarkOfl = QStringLiteral("OFL");
const QString MarkNegOfl = QStringLiteral(" -OFL");
const QString MarkOpen = QStringLiteral("OPEN");

const std::array<ThRange, 4> ThRangeTable = {{
    {24980, -3280}, // K
    {21920, -3460}, // J
    {18320, -2380}, // E
    {7520, -4180},  // T
}};

QString sRangeHigh;
QString sRangeLow;

struct LcdState LcdState;
MeterData RawData;
MeterData ConvData;

const std::array<LcdWord, 34> LcdWordTable = {{
    {0x733C, "OFL_"}, {0x7400, "SURE"}, {0x7410, "APO_"}, {0x7420, "INTV"}, {0x7430, "TIME"},
    {0x7440, "REST"}, {0x7450, "FULL"}, {0x7460, "CAL_"}, {0x7470, "DONT"}, {0x7480, "REFJ"},
    {0x7490, "_IN_"}, {0x74A0, "OUT_"}, {0x74B0, "ON__"}, {0x74C0, "OFF_"}, {0x74D0, "USER"},
    {0x74E0, "ABUS"}, {0x74F0, "MENU"}, {0x7500, "OFST"}, {0x7510, "GAIN"}, {0x7520, "__NO"},
    {0x7530, "SHRT"}, {0x7540, "DATA"}, {0x7550, "    "}, {0x7560, "_600"}, {0x7570, "__LO"},
    {0x7580, "BAT_"}, {0x7590, "ERR_"}, {0x75A0, "CLR_"}, {0x75B0, "DATE"}, {0x75C0, "UNIT"},
    {0x75D0, "YEAR"}, {0x75E0, "MMDD"}, {0x75F0, "A:d"},  {0x7FFF, "----"},
}};

namespace
{

// Display reply bytes of the minus signs and decimal points; the bit of section k is
// 0x10 >> k.
constexpr int MinusByte = 10;
constexpr int DotByte = 11;
constexpr int FirstSectionByte = 13;

struct LcdFlagBit {
    bool LcdState::*flag;
    int byte;
    quint8 bit;
};

// Every legend flag with the reply byte and bit that lights it.
const LcdFlagBit LcdFlagBits[] = {
    {&LcdState::Enter, 2, 0x01},  {&LcdState::Down, 2, 0x02},    {&LcdState::Up, 2, 0x04},
    {&LcdState::Left, 2, 0x08},   {&LcdState::USB, 3, 0x01},     {&LcdState::Recall, 3, 0x02},
    {&LcdState::Memory, 3, 0x04}, {&LcdState::Battery, 3, 0x08}, {&LcdState::Type, 4, 0x10},
    {&LcdState::TypeK, 4, 0x08},  {&LcdState::TypeJ, 4, 0x04},   {&LcdState::TypeE, 4, 0x02},
    {&LcdState::TypeT, 4, 0x01},  {&LcdState::Setup, 5, 0x01},   {&LcdState::Offset, 5, 0x02},
    {&LcdState::Log, 5, 0x04},    {&LcdState::Hold, 5, 0x08},    {&LcdState::Backlight, 5, 0x10},
    {&LcdState::Avg, 6, 0x01},    {&LcdState::Min, 6, 0x02},     {&LcdState::Max, 6, 0x04},
    {&LcdState::Rel, 6, 0x08},    {&LcdState::ThFar, 7, 0x02},   {&LcdState::ThKel, 7, 0x04},
    {&LcdState::ThCel, 7, 0x01},  {&LcdState::Sec1T1, 8, 0x10},  {&LcdState::Sec2T, 8, 0x08},
    {&LcdState::Sec2T2, 8, 0x04}, {&LcdState::Sec2T3, 8, 0x02},  {&LcdState::Sec2T4, 8, 0x01},
    {&LcdState::Sec3T1, 9, 0x20}, {&LcdState::Sec3Bar, 9, 0x10}, {&LcdState::Sec3T, 9, 0x08},
    {&LcdState::Sec3T2, 9, 0x04}, {&LcdState::Sec3T3, 9, 0x02},  {&LcdState::Sec3T4, 9, 0x01},
    {&LcdState::HM, 12, 0x02},    {&LcdState::MS, 12, 0x01},     {&LcdState::Sec4Col, 12, 0x04},
};

quint8 ByteAt(const QByteArray &bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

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

NumberReading ReadNumberText(const QString &s)
{
    NumberReading r;
    r.Numeric = ReadNumber(s, &r.Value);
    return r;
}

namespace
{

/// Whether a number read from a text fits single precision.
bool IsSingleRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

bool IsSingleRange(const NumberReading &r)
{
    return r.Numeric && IsSingleRange(r.Value);
}

/// Reads a numeric text whose value fits single precision; false otherwise. The value
/// keeps the text's double precision.
bool ReadSingleRange(const QString &s, double &value)
{
    return ReadNumber(s, &value) && IsSingleRange(value);
}

/// Reads a numeric text as single precision; false when it is not numeric or does not fit.
bool ReadSingle(const QString &s, float &value)
{
    double d = 0;
    if (!ReadSingleRange(s, d))
        return false;
    value = static_cast<float>(d);
    return true;
}

/// A single-precision value as text with at most 7 significant digits and no trailing
/// zeros ("127.7778", "24", "1E-05").
QString SingleText(float f)
{
    char buf[32];
    const QByteArrayView digits = SingleDigits(f, buf);
    return QString::fromLatin1(digits.data(), digits.size());
}

void DecodeSection(const QByteArray &reply, int k)
{
    LcdSection &sec = LcdState.Sec[k];
    const quint8 bit = static_cast<quint8>(0x10 >> k);
    sec.Minus = (ByteAt(reply, MinusByte) & bit) != 0;
    sec.Dot = (ByteAt(reply, DotByte) & bit) != 0;
    const int first = FirstSectionByte + 4 * (k - 1);
    const QString text = GetLcdText(ByteAt(reply, first), ByteAt(reply, first + 1),
                                    ByteAt(reply, first + 2), ByteAt(reply, first + 3));
    sec.Digits = text.left(4).leftJustified(4, QLatin1Char(' '));
    sec.Text = sec.Minus ? QStringLiteral("-") + sec.Digits : sec.Digits;
}

/// Whether value takes the place of current as the extreme that `beyond` picks: a mark
/// never does, and any number replaces a non-numeric current value.
template <typename Beyond>
bool ReplacesCurrent(const NumberReading &current, const NumberReading &value, Beyond beyond)
{
    if (!IsSingleRange(value))
        return false;
    if (!IsSingleRange(current))
        return true;
    return beyond(static_cast<float>(value.Value), static_cast<float>(current.Value));
}

/// The mark that an out-of-range numeric text becomes, or the text itself.
QString RangeMark(const QString &a)
{
    float value = 0.0f;
    if (!ReadSingle(a, value))
        return a;
    const QString *mark = RangeMarkOf(value);
    return mark ? *mark : a;
}

/// A limit text read as the tests read it, again only when the text changes.
class CachedLimit
{
  public:
    const RangeLimit &Follow(const QString &current)
    {
        // Mostly the very same string: its data pointer tells without a comparison. The
        // copy kept here holds that data, so no other text can take its place meanwhile.
        const bool same = current.constData() == m_text.constData()
                              ? current.size() == m_text.size()
                              : current == m_text;
        if (same && !m_text.isNull())
            return m_limit;
        m_text = current;
        double v = 0;
        m_limit.Numeric = ReadNumber(current, &v);
        m_limit.Single = m_limit.Numeric && IsSingleRange(v);
        m_limit.Value = m_limit.Numeric ? static_cast<float>(v) : 0.0f;
        return m_limit;
    }

  private:
    QString m_text;
    RangeLimit m_limit;
};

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

QString FormatFixed1(double v)
{
    qint64 tenths = 0;
    // Far beyond any temperature the 15 digits no longer reach the tenths.
    if (!RoundToTenths(v, tenths))
        return QString::number(v, 'f', 1);
    return TenthsText(tenths);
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

// --- Reply decoding ---------------------------------------------------------------------

qint32 NibbleToValue(quint8 a, quint8 b, quint8 c, quint8 d)
{
    return a * 4096 + b * 256 + c * 16 + d;
}

QString GetLcdText(quint8 d1, quint8 d2, quint8 d3, quint8 d4)
{
    const qint32 value = NibbleToValue(d1, d2, d3, d4);
    for (const LcdWord &w : LcdWordTable) {
        if (w.Value == value)
            return QString::fromLatin1(w.Word);
    }
    QString text;
    for (const quint8 d : {d1, d2, d3, d4}) {
        if (d == 15)
            text += QLatin1Char(' ');
        else if (d == 12)
            text += QLatin1Char('-');
        else
            text += QString::number(d);
    }
    return text;
}

void DecodeLCD(const QByteArray &reply)
{
    // A shorter frame would be read past its end; the poll only hands over 30-byte replies.
    if (reply.size() != DisplayReplyLength)
        return;
    for (const LcdFlagBit &f : LcdFlagBits)
        LcdState.*f.flag = (ByteAt(reply, f.byte) & f.bit) != 0;
    for (int k = 1; k <= 4; ++k)
        DecodeSection(reply, k);
}

QString WordTempText(quint8 lo, quint8 hi)
{
    int v = hi * 256 + lo;
    if (v == RawOpen)
        return MarkOpen;
    if (v >= 32768)
        v -= 65536;
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    const int a = std::abs(v);
    QString text = sign + QString::number(a / 10);
    if (a % 10 != 0)
        text += QLatin1Char('.') + QString::number(a % 10);
    return text;
}

void DecodeLogRecord(const QByteArray &r)
{
    if (r.size() != LogRecordReplyLength)
        return;
    RawData.T1 = WordTempText(ByteAt(r, 2), ByteAt(r, 3));
    RawData.T2 = WordTempText(ByteAt(r, 4), ByteAt(r, 5));
    RawData.T3 = WordTempText(ByteAt(r, 6), ByteAt(r, 7));
    RawData.T4 = WordTempText(ByteAt(r, 8), ByteAt(r, 9));
    RawData.DateTime = QStringLiteral("%1/%2/%3 %4:%5:%6")
                           .arg(ByteAt(r, 10) + 2000)
                           .arg(ByteAt(r, 11))
                           .arg(ByteAt(r, 12))
                           .arg(ByteAt(r, 13))
                           .arg(ByteAt(r, 14))
                           .arg(ByteAt(r, 15));
    RawData.SetTemp = WordTempText(ByteAt(r, 16), ByteAt(r, 17));
}

// --- Measurement routines ---------------------------------------------------------------

float ConvFtoC(float f)
{
    return ((f - 32.0f) * 5.0f) / 9.0f;
}

float ConvFtoK(float f)
{
    // The offset is added in double precision, the result kept in single.
    return static_cast<float>(static_cast<double>(ConvFtoC(f)) + 273.15);
}

bool IsNumericText(const QString &s)
{
    return ReadNumber(s, nullptr);
}

QString FormatTemp(const QString &s)
{
    return FormatTemp(s, gUnit);
}

QString FormatTemp(const QString &s, int unit)
{
    float f = 0.0f;
    if (!ReadSingle(s, f))
        return s;
    // The value goes through its 7-digit text at each step, so that 23.999998 counts as 24
    // before the cut.
    QString t;
    switch (unit) {
    case ucCelsius:
        t = SingleText(ConvFtoC(f));
        break;
    case ucKelvin:
        t = SingleText(ConvFtoK(f));
        break;
    default: // the meter's own unit; also for a unit this program does not know
        t = s.trimmed();
        break;
    }
    float tenths = 0.0f;
    if (!ReadSingle(t, tenths))
        return s;
    t = SingleText(tenths * 10.0f);
    double shifted = 0;
    if (!ReadNumber(t, &shifted))
        return s; // the tenths overflow single precision
    const double cut = std::trunc(shifted) / 10.0;
    return FormatFixed1(cut);
}

QString UnitSymbol()
{
    return UnitSymbol(gUnit);
}

QString UnitSymbol(int unit)
{
    switch (unit) {
    case ucCelsius:
        return QStringLiteral("\u02DAC");
    case ucKelvin:
        return QStringLiteral("K");
    case ucFahrenheit:
        return QStringLiteral("\u02DAF");
    default:
        return QString();
    }
}

int UnitOfSymbol(const QString &symbol)
{
    const QStringView s = QStringView(symbol).trimmed();
    if (s.size() == 1) {
        switch (s.front().unicode()) {
        case u'K':
        case u'\u212A': // Kelvin sign
            return ucKelvin;
        case u'\u2103': // degree Celsius sign
            return ucCelsius;
        case u'\u2109': // degree Fahrenheit sign
            return ucFahrenheit;
        default:
            return -1; // "k" is kilo; "C" alone is the coulomb, "F" the farad
        }
    }
    if (s.size() != 2)
        return -1;
    switch (s.front().unicode()) {
    case u'\u02DA': // ring above: the program's own
    case u'\u00B0': // degree sign
    case u'\u00BA': // masculine ordinal, what some keyboards give for the degree sign
        break;
    default:
        return -1;
    }
    // After a degree sign the letter can only be a temperature scale, in either case; "°K"
    // is the old way of writing the kelvin.
    switch (s.back().toUpper().unicode()) {
    case u'C':
        return ucCelsius;
    case u'K':
        return ucKelvin;
    case u'F':
        return ucFahrenheit;
    default:
        return -1;
    }
}

QString ModelName()
{
    switch (RawData.Model) {
    case mcVK511:
        return QStringLiteral("VK511");
    case mcVK512:
        return QStringLiteral("VK512");
    case mcVK514:
        return QStringLiteral("VK514");
    default:
        return QStringLiteral("Unknown");
    }
}

bool IsKnownModel(int model)
{
    return model == mcVK511 || model == mcVK512 || model == mcVK514;
}

qint16 ModelIndex(const QString &name)
{
    if (name == QLatin1String("VK512"))
        return mcVK512;
    if (name == QLatin1String("VK514"))
        return mcVK514;
    return mcVK511;
}

QString ThTypeName(int index)
{
    static const char *const letters[] = {"K", "J", "E", "T"};
    if (index < ttK || index > ttT)
        return QString();
    return QString::fromLatin1(letters[index]);
}

qint16 ThTypeIndex(const QString &letter)
{
    for (qint16 i = ttJ; i <= ttT; ++i) {
        if (letter == ThTypeName(i))
            return i;
    }
    return ttK;
}

QString CalcAverage(const QString &prev, const QString &value, qint32 n)
{
    // Neither a number: the mean is 0, written "0.0".
    return FormatFixed1(CalcMean(ReadNumberText(prev), ReadNumberText(value), n));
}

double CalcMean(const NumberReading &prev, const NumberReading &value, qint32 n)
{
    const bool prevNumeric = IsSingleRange(prev);
    const bool valueNumeric = IsSingleRange(value);
    const double p = prev.Value;
    const double v = value.Value;
    // A count below 1 has no mean; the value then stands alone, as for the first one.
    if (prevNumeric && valueNumeric && n >= 1) // the mean of the single-precision values
        return (double(float(p)) * (n - 1.0) + double(float(v))) / n;
    if (valueNumeric)
        return v;
    if (prevNumeric)
        return p;
    return 0.0;
}

bool IsMaxValue(const QString &current, const QString &value)
{
    return IsMaxValue(ReadNumberText(current), ReadNumberText(value));
}

bool IsMinValue(const QString &current, const QString &value)
{
    return IsMinValue(ReadNumberText(current), ReadNumberText(value));
}

bool IsMaxValue(const NumberReading &current, const NumberReading &value)
{
    return ReplacesCurrent(current, value, std::greater<float>());
}

bool IsMinValue(const NumberReading &current, const NumberReading &value)
{
    return ReplacesCurrent(current, value, std::less<float>());
}

QString DiffTemp(const QString &a0, const QString &b)
{
    const QString a = RangeMark(a0);
    if (b.isEmpty())
        return a;
    if (a == MarkOpen || b == MarkOpen)
        return MarkOpen;
    if (a == MarkOfl)
        return MarkOfl;
    if (a == MarkNegOfl)
        return b == MarkNegOfl ? MarkOfl : MarkNegOfl;
    if (b == MarkNegOfl)
        return MarkOfl;
    if (b == MarkOfl)
        return MarkNegOfl;
    float x = 0.0f;
    float y = 0.0f;
    // Anything else that is not a number has no difference.
    if (!ReadSingle(a, x) || !ReadSingle(b, y))
        return QString();
    return SingleText(x - y);
}

const RangeLimit &RangeHighLimit()
{
    static CachedLimit high;
    return high.Follow(sRangeHigh);
}

const RangeLimit &RangeLowLimit()
{
    static CachedLimit low;
    return low.Follow(sRangeLow);
}

const QString *RangeMarkOf(float value)
{
    const RangeLimit &high = RangeHighLimit();
    if (high.Single && value >= high.Value)
        return &MarkOfl;
    const RangeLimit &low = RangeLowLimit();
    if (low.Single && value <= low.Value)
        return &MarkNegOfl;
    return nullptr;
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

void SetTempRange(qint16 index)
{
    SetTempRange(index, gUnit);
}

void SetTempRange(qint16 index, int unit)
{
    ThRange range{0, 0};
    if (index >= ttK && index <= ttT)
        range = ThRangeTable[static_cast<std::size_t>(index)];
    sRangeHigh = FormatTemp(TenthsText(range.Upper), unit);
    sRangeLow = FormatTemp(TenthsText(range.Lower), unit);
}

MeterData ConvertSample(const MeterData &raw, int unit)
{
    MeterData conv;
    conv.Model = raw.Model;
    conv.ModelText = raw.ModelText;
    conv.DateTime = raw.DateTime;
    conv.ThType = raw.ThType;
    SetTempRange(conv.ThType, unit);
    const auto convert = [unit](const QString &reading) {
        return DiffTemp(FormatTemp(reading, unit), QString());
    };
    conv.T1 = convert(raw.T1);
    conv.T2 = convert(raw.T2);
    conv.T3 = convert(raw.T3);
    conv.T4 = convert(raw.T4);
    conv.SetTemp = convert(raw.SetTemp);
    return conv;
}
