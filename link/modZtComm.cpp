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

} // namespace

namespace
{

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
    if (!value.Numeric)
        return false;
    if (!current.Numeric)
        return true;
    return beyond(static_cast<float>(value.Value), static_cast<float>(current.Value));
}

/// A text as DiffTemp reads it, each text once: a number's value, else whether it is a mark.
struct DiffOperand {
    bool number = false;
    double value = 0;
    const QString *mark = nullptr; // MarkOfl, MarkNegOfl or MarkOpen; nullptr for other texts
};

DiffOperand ReadDiffOperand(const QString &s)
{
    DiffOperand r;
    r.number = ReadNumber(s, &r.value);
    if (!r.number) {
        for (const QString *mark : {&MarkOfl, &MarkNegOfl, &MarkOpen}) {
            if (s == *mark)
                r.mark = mark;
        }
    }
    return r;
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
        m_limit.Numeric = ReadValueNumber(current, v);
        m_limit.Value = m_limit.Numeric ? static_cast<float>(v) : 0.0f;
        m_limit.Number = m_limit.Numeric ? v : 0.0;
        return m_limit;
    }

  private:
    QString m_text;
    RangeLimit m_limit;
};

} // namespace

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
    const bool prevNumeric = prev.Numeric;
    const bool valueNumeric = value.Numeric;
    const double p = prev.Value;
    const double v = value.Value;
    // A count below 1 has no mean; the value then stands alone, as for the first one.
    if (prevNumeric && valueNumeric && n >= 1) { // the mean of the single-precision values
        const double fp = double(float(p));
        const double fv = double(float(v));
        // It lies between the two; for a huge count rounding could carry it past them, and
        // past what single precision holds.
        return std::clamp((fp * (n - 1.0) + fv) / n, std::min(fp, fv), std::max(fp, fv));
    }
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
    DiffOperand a = ReadDiffOperand(a0);
    // The over-range test of the first value; a number far beyond what single precision
    // holds is far beyond every limit too.
    if (a.number) {
        a.mark = RangeMarkOf(SaturatedSingle(a.value));
        a.number = a.mark == nullptr;
    }
    if (b.isEmpty() || a0.isEmpty())
        return a.mark ? *a.mark : a0;
    const DiffOperand second = ReadDiffOperand(b);
    // A damaged cell is no reading, as an open input is none: no difference to tell.
    if (a.mark == &MarkOpen || second.mark == &MarkOpen || !(a.number || a.mark) ||
        !(second.number || second.mark))
        return MarkOpen;
    if (a.mark == &MarkOfl)
        return MarkOfl;
    if (a.mark == &MarkNegOfl)
        return second.mark == &MarkNegOfl ? MarkOfl : MarkNegOfl;
    if (second.mark == &MarkNegOfl)
        return MarkOfl;
    if (second.mark == &MarkOfl)
        return MarkNegOfl;
    const float d = SaturatedSingle(a.value) - SaturatedSingle(second.value);
    if (std::isnan(d))
        return MarkOpen; // two infinities: no difference to tell
    // Beyond what single precision holds: over range, like a difference with a mark.
    if (std::isinf(d))
        return d > 0 ? MarkOfl : MarkNegOfl;
    return SingleText(d);
}

QString DifferenceText(const QString &a, const QString &b)
{
    return OneDecimalText(DiffTemp(a, b));
}

bool TenthsInsideLimits(QByteArrayView cell, qint64 &tenths)
{
    // TenthsOfText's value, tenths / 10.0, is what reading the text gives.
    return TenthsOfText(cell, tenths) && !RangeMarkOf(float(double(tenths) / 10.0));
}

bool DifferenceTenths(qint64 a, qint64 b, qint64 &tenths)
{
    // DiffTemp's difference of the two single-precision values, then its "#0.0" reading.
    const float d = float(double(a) / 10.0) - float(double(b) / 10.0);
    char buffer[32];
    double shown = 0;
    return std::isfinite(d) && ReadValueNumber(SingleDigits(d, buffer), shown) &&
           RoundToTenths(shown, tenths);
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
    if (high.Numeric && value >= high.Value)
        return &MarkOfl;
    const RangeLimit &low = RangeLowLimit();
    if (low.Numeric && value <= low.Value)
        return &MarkNegOfl;
    return nullptr;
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
