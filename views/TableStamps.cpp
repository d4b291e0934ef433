/*
 * Turns date-and-time texts and cells into TableStamps codes. OfCells packs well-formed cells
 * directly and sends anything else, joined with a blank, through OfText. OfText caches the last
 * text and its code. For that text it asks Split for a normalized "yyyy/mm/dd" and "hh:mm:ss"
 * pair. A text that makes no real stamp is kept whole.
 */
#include "views/TableStamps.h"

#include "platform/FlexGrid.h"
#include "views/StampCode.h"

#include <QDate>

namespace
{

bool IsDigit(QChar ch)
{
    // Compares code units, so only ASCII 0 to 9 count, not other Unicode digits.
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

// The caller must ensure every position read holds a digit; Split calls this only after
// IsPaddedStamp has checked that.
int DigitsAt(QStringView text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i)
        n = n * 10 + (text[i].unicode() - u'0');
    return n;
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// No lower bounds are needed, because every caller builds these numbers from digits alone.
bool IsStampTime(int h, int m, int s)
{
    return h < 24 && m < 60 && s < 60;
}

/// "yyyy/mm/dd hh:mm:ss" exactly, the form nearly every sample comes in.
bool IsPaddedStamp(QStringView text)
{
    static const char pattern[] = "0000/00/00 00:00:00";
    if (text.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        if (pattern[i] == '0' ? !IsDigit(text[i]) : text[i] != QLatin1Char(pattern[i]))
            return false;
    }
    return true;
}

/// Reads up to six numbers split by "/", "/", blanks, ":", ":"; false on anything else.
bool ReadStampParts(QStringView text, int (&parts)[6])
{
    const QChar separators[] = {u'/', u'/', u' ', u':', u':'};
    int count = 0;
    bool inNumber = false;
    for (const QChar ch : text.trimmed()) {
        if (IsDigit(ch)) {
            if (!inNumber && count == 6)
                return false;
            if (!inNumber)
                parts[count++] = 0;
            inNumber = true;
            parts[count - 1] = parts[count - 1] * 10 + (ch.unicode() - u'0');
            // Caps each number so the running total cannot overflow int; no valid field comes near
            // the cap.
            if (parts[count - 1] > 99999)
                return false;
        } else if (inNumber && count < 6 && ch == separators[count - 1]) {
            inNumber = false;
        } else if (!(ch == u' ' && count == 3 && !inNumber)) {
            return false;
        }
    }
    return count == 6 && inNumber;
}

/// "yyyy/mm/dd" and "hh:mm:ss" cells (as StampCode packs them) whose numbers make a real
/// date and time.
bool IsRealStamp(QByteArrayView date, QByteArrayView time)
{
    const auto number = [](QByteArrayView s, int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + (s[i] - '0');
        return n;
    };
    return QDate::isValid(number(date, 0, 4), number(date, 5, 2), number(date, 8, 2)) &&
           IsStampTime(number(time, 0, 2), number(time, 3, 2), number(time, 6, 2));
}

} // namespace

void TableStamps::Clear()
{
    m_texts.Clear();
    m_lastText.clear();
    m_last = StampTexts::NoText;
}

TableStamps::Code TableStamps::OfText(const QString &dateTime)
{
    // A null text never hits the cache, so after Clear the first text is always worked out again.
    if (dateTime == m_lastText && !m_lastText.isNull())
        return m_last;
    m_lastText = dateTime;
    QString date;
    QString time;
    // Not a date: shown as it came rather than lost.
    m_last = Split(dateTime, date, time) ? m_texts.OfPair(date, time) : m_texts.KeepWhole(dateTime);
    return m_last;
}

TableStamps::Code TableStamps::OfCells(QByteArrayView date, QByteArrayView time)
{
    Code stamp = 0;
    if (StampCode::Pack(date, time, stamp) && IsRealStamp(date, time))
        return stamp;
    // Cells that are malformed or not a real stamp still get a code: the joined text goes through
    // Split's loose path or is kept whole.
    return OfText(FlexGrid::TextOf(date) + QLatin1Char(' ') + FlexGrid::TextOf(time));
}

bool TableStamps::Split(QStringView text, QString &date, QString &time)
{
    if (IsPaddedStamp(text)) {
        // A well-shaped text can still be out of range, such as month 13 or hour 25, and is then
        // rejected.
        if (!QDate::isValid(DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2)) ||
            !IsStampTime(DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2)))
            return false;
        date = text.left(10).toString();
        time = text.mid(11).toString();
        return true;
    }
    int p[6] = {};
    if (!ReadStampParts(text, p) || !QDate::isValid(p[0], p[1], p[2]) ||
        !IsStampTime(p[3], p[4], p[5]))
        return false;
    // Numbers 12, 3, 4, 5, 6, 7 become "0012/03/04" and "05:06:07".
    date = QStringLiteral("%1/%2/%3")
               .arg(p[0], 4, 10, QLatin1Char('0'))
               .arg(TwoDigits(p[1]), TwoDigits(p[2]));
    time = QStringLiteral("%1:%2:%3").arg(TwoDigits(p[3]), TwoDigits(p[4]), TwoDigits(p[5]));
    return true;
}
