// Value texts, whatever their bytes: the exact reading of a number, the running mean of a
// channel, the one-decimal reading and the meter readings a data sheet keeps, each against
// a plain model worked out on the text's characters.
//
// The input is a list of texts, one a line. Each is read as UTF-8 bytes and as a string; the
// mean takes them all in.

#include "link/RunningMean.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\n');
    RunningMean fromText;
    RunningMean fromBytes;
    __int128 sum = 0;
    qint64 numbers = 0;
    bool allExact = true;
    DataSheet sheet;
    int row = SheetFirstDataRow;
    for (int k = 0; k < lines.size() && k < kMaxTexts; ++k) {
        const QByteArray &bytes = lines[k];
        // Every character, a leading U+FEFF too, or the two readings would read two texts.
        const QString text = FlexGrid::TextOf(bytes);

        // The grammar of a number reads the string and its bytes alike.
        double d = 0;
        double e = 0;
        const bool numeric = ReadNumber(QByteArrayView(bytes), &d);
        FUZZ_CHECK(ReadNumber(text, &e) == numeric);
        if (numeric)
            FUZZ_CHECK(d == e || (d != d && e != e));

        // The exact reading is the plain value, when there is one.
        __int128 units = 0;
        const bool exact = ReadExactDecimal(QByteArrayView(bytes), units);
        __int128 unitsOfText = 0;
        FUZZ_CHECK(ReadExactDecimal(QStringView(text), unitsOfText) == exact);
        const std::optional<std::string> plain =
            numeric ? plainUnits(bytes.toStdString()) : std::nullopt;
        FUZZ_CHECK(exact == plain.has_value());
        if (exact) {
            FUZZ_CHECK(units == unitsOfText);
            FUZZ_CHECK(digitsOf(units) == *plain);
        }

        // The mean takes in the numbers only.
        fromText.Add(text);
        fromBytes.Add(QByteArrayView(bytes));
        if (numeric) {
            ++numbers;
            if (exact)
                sum += units;
            else
                allExact = false;
        }

        // A one-decimal text is exactly the text its tenths write.
        qint64 tenths = 0;
        if (TenthsOfText(QStringView(text), tenths)) {
            FUZZ_CHECK(TenthsText(tenths) == text);
            FUZZ_CHECK(tenths > -TenthsOfTextLimit && tenths < TenthsOfTextLimit);
            FUZZ_CHECK(numeric && d == double(tenths) / 10.0);
        } else if (exact) {
            const __int128 perTenth = valueOf("100000000000");
            if (units % perTenth == 0) {
                const __int128 t = units / perTenth;
                if (t > -TenthsOfTextLimit && t < TenthsOfTextLimit)
                    FUZZ_CHECK(TenthsText(qint64(t)) != text);
            }
        }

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
    }
    FUZZ_CHECK(fromText.Count() == numbers);
    FUZZ_CHECK(fromBytes.Count() == numbers);
    FUZZ_CHECK(fromText.Text() == fromBytes.Text());
    if (numbers == 0)
        FUZZ_CHECK(fromText.Text() == QLatin1String("0.0"));
    else if (allExact)
        FUZZ_CHECK(fromText.Text() == plainMean(sum, numbers));
    // Every reading kept is still there after more were added.
    for (int r = SheetFirstDataRow; r < row; ++r) {
        MeterData back;
        FUZZ_CHECK(sheet.Reading(r, back));
    }
    return 0;
}
