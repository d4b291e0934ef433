#include "link/SampleStamp.h"

#include <QDate>

#include <algorithm>

namespace
{

// The form nearly every sample comes in: '0' marks a digit place.
constexpr char Padded[] = "0000/00/00 00:00:00";
constexpr int PaddedLength = 19;
constexpr int DateLength = 10;
static_assert(sizeof(Padded) - 1 == PaddedLength && Padded[DateLength] == ' ');

// A field takes at most five digits, so a date or a time is at most 3 * 5 + 2 characters.
static_assert(SampleStamp::MaxField <= 99999);
constexpr int MaxFieldDigits = 5;
constexpr int MaxPartLength = 3 * MaxFieldDigits + 2;

bool IsDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

/// `count` ASCII digits from text on, as a number; false when one is not a digit.
template <class Char> bool Digits(const Char *text, int count, int &number)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + int(text[i] - '0');
    }
    number = n;
    return true;
}

// The places of the padded form's separators, as the two readers below take them.
static_assert(Padded[4] == '/' && Padded[7] == '/' && Padded[13] == ':' && Padded[16] == ':');

/// The padded form's date "dddd/dd/dd" (of DateLength characters) into year, month, day.
template <class Char> bool ReadPaddedDate(const Char *text, int *fields)
{
    return text[4] == Char('/') && text[7] == Char('/') && Digits(text, 4, fields[0]) &&
           Digits(text + 5, 2, fields[1]) && Digits(text + 8, 2, fields[2]);
}

/// The padded form's time "dd:dd:dd" (the characters after the blank) into hour, minute,
/// second.
template <class Char> bool ReadPaddedTime(const Char *text, int *fields)
{
    return text[2] == Char(':') && text[5] == Char(':') && Digits(text, 2, fields[0]) &&
           Digits(text + 3, 2, fields[1]) && Digits(text + 6, 2, fields[2]);
}

/// Reads six numbers split by "/", "/", blanks, ":", ":" in the text trimmed; false on
/// anything else. By hand: QDateTime::fromString costs more than the rest of a sample's row,
/// and a QDateTime would consult the time zone on every sample for nothing.
bool ReadFields(QStringView text, int *fields)
{
    const QChar separators[] = {u'/', u'/', u' ', u':', u':'};
    int count = 0;
    bool inNumber = false;
    for (const QChar ch : text.trimmed()) {
        if (IsDigit(ch)) {
            if (!inNumber && count == 6)
                return false;
            if (!inNumber)
                fields[count++] = 0;
            inNumber = true;
            fields[count - 1] = fields[count - 1] * 10 + (ch.unicode() - u'0');
            if (fields[count - 1] > SampleStamp::MaxField)
                return false;
        } else if (inNumber && count < 6 && ch == separators[count - 1]) {
            inNumber = false;
        } else if (!(ch == u' ' && count == 3 && !inNumber)) {
            // Blanks, more than one, only between the date and the time.
            return false;
        }
    }
    return count == 6 && inNumber;
}

/// Writes n in at least `width` digits, zeros in front; returns the place after it.
QChar *PutNumber(QChar *out, int n, int width)
{
    QChar digits[MaxFieldDigits];
    int k = 0;
    do {
        Q_ASSERT(k < MaxFieldDigits);
        digits[k++] = QChar(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (; width > k; --width)
        *out++ = u'0';
    while (k > 0)
        *out++ = digits[--k];
    return out;
}

/// Three fields with a separator between them.
QString Joined(const int *fields, QChar separator, int firstWidth)
{
    QChar text[MaxPartLength];
    QChar *end = PutNumber(text, fields[0], firstWidth);
    *end++ = separator;
    end = PutNumber(end, fields[1], 2);
    *end++ = separator;
    end = PutNumber(end, fields[2], 2);
    return QString(text, end - text);
}

} // namespace

bool SampleStamp::Read(QStringView text)
{
    // Nearly every sample comes padded: its digits stand at fixed places. Either reading
    // writes every field when it succeeds.
    if (text.size() == PaddedLength && text[DateLength] == u' ' &&
        ReadPaddedDate(text.utf16(), m_fields + Year) &&
        ReadPaddedTime(text.utf16() + DateLength + 1, m_fields + Hour))
        return true;
    if (ReadFields(text, m_fields))
        return true;
    std::fill(std::begin(m_fields), std::end(m_fields), 0);
    return false;
}

bool SampleStamp::ReadCells(QByteArrayView date, QByteArrayView time)
{
    if (date.size() == DateLength && time.size() == PaddedLength - DateLength - 1 &&
        ReadPaddedDate(date.data(), m_fields + Year) &&
        ReadPaddedTime(time.data(), m_fields + Hour))
        return true;
    std::fill(std::begin(m_fields), std::end(m_fields), 0);
    return false;
}

bool SampleStamp::IsReal() const
{
    return QDate::isValid(m_fields[Year], m_fields[Month], m_fields[Day]) && m_fields[Hour] < 24 &&
           m_fields[Minute] < 60 && m_fields[Second] < 60;
}

QString SampleStamp::Date() const
{
    return Joined(m_fields + Year, u'/', 4);
}

QString SampleStamp::Time() const
{
    return Joined(m_fields + Hour, u':', 2);
}

bool SampleStamp::Split(QStringView text, QString &date, QString &time)
{
    SampleStamp stamp;
    if (!stamp.Read(text) || !stamp.IsReal())
        return false;
    date = stamp.Date();
    time = stamp.Time();
    return true;
}
