/*
 * Packs a "yyyy/mm/dd hh:mm:ss" text, a date cell and a time cell, or a SampleStamp's numbers into
 * one decimal number of fourteen digits with Flag set, and unpacks such a code into the whole
 * text, its date or its time. PackChars reads the digits in text order while Unpack writes them
 * from the last character back, so each digit returns to its own place.
 */
#include "views/rules/StampCode.h"

#include "link/SampleStamp.h"

namespace
{

constexpr char Pattern[] = "0000/00/00 00:00:00";
constexpr int Length = 19;
constexpr int DateLength = 10;

// Each character of the pattern: a digit place (its number of the 14) or a fixed separator.
template <class Char> bool PackChars(const Char *text, int from, int to, quint64 &digits)
{
    for (int i = from; i < to; ++i) {
        // The text is indexed from its own start while i walks the pattern, so the time cell, read
        // with from = 11, carries on the digits of its date.
        const auto c = text[i - from];
        if (Pattern[i] == '0') {
            if (c < '0' || c > '9')
                return false;
            // Earlier digits end up higher: "0123" read so far gives 0, 1, 12, then 123.
            digits = digits * 10 + quint64(c - '0');
        } else if (c != Char(Pattern[i])) {
            return false;
        }
    }
    return true;
}

QString Unpack(quint64 code, int from, int to)
{
    quint64 digits = code & ~StampCode::Flag;
    char text[Length];
    for (int i = Length - 1; i >= 0; --i) {
        if (Pattern[i] == '0') {
            text[i] = char('0' + digits % 10);
            digits /= 10;
        } else {
            text[i] = Pattern[i];
        }
    }
    // The whole pattern is always rebuilt, then only the characters [from, to) are kept.
    return QString::fromLatin1(text + from, to - from);
}

} // namespace

namespace StampCode
{

bool Pack(QStringView text, quint64 &code)
{
    quint64 digits = 0;
    if (text.size() != Length || !PackChars(text.utf16(), 0, Length, digits))
        return false;
    code = digits | Flag;
    return true;
}

bool Pack(QByteArrayView date, QByteArrayView time, quint64 &code)
{
    quint64 digits = 0;
    if (date.size() != DateLength || time.size() != Length - DateLength - 1 ||
        !PackChars(date.data(), 0, DateLength, digits) ||
        !PackChars(time.data(), DateLength + 1, Length, digits))
        return false;
    code = digits | Flag;
    return true;
}

bool Pack(const SampleStamp &stamp, quint64 &code)
{
    // The padded text's digits as one decimal number: four places for the year, two for
    // each other field, as PackChars reads them.
    quint64 digits = 0;
    for (int f = SampleStamp::Year; f < SampleStamp::FieldCount; ++f) {
        const int places = f == SampleStamp::Year ? 10000 : 100;
        const int n = stamp.Number(SampleStamp::Field(f));
        if (n < 0 || n >= places)
            return false;
        // Fourteen digits stay below 10^14, under 2^47, so they never reach Flag at bit 62.
        digits = digits * quint64(places) + quint64(n);
    }
    code = digits | Flag;
    return true;
}

bool IsStamp(quint64 code)
{
    return (code & Flag) != 0;
}

QString Text(quint64 code)
{
    return Unpack(code, 0, Length);
}

QString Date(quint64 code)
{
    return Unpack(code, 0, DateLength);
}

QString Time(quint64 code)
{
    return Unpack(code, DateLength + 1, Length);
}

} // namespace StampCode
