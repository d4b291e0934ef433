#include "views/TableRows.h"

#include "link/modZtComm.h"
#include "main/modDataStore.h"

#include <QDate>

#include <charconv>

namespace
{

bool IsDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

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

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

/// Reads the limit texts once per change: the range test runs several times per row.
struct Limit {
    QString text;
    bool valid = false;
    float value = 0.0f;

    void follow(const QString &current)
    {
        // Mostly the very same string: its data pointer tells without a comparison.
        const bool same = current.constData() == text.constData() ? current.size() == text.size()
                                                                  : current == text;
        if (same && !text.isNull())
            return;
        text = current;
        double v = 0;
        valid = TableRows::ReadValue(current, v);
        value = float(v);
    }
};

/// "-?(0|[1-9][0-9]*).[0-9]": already "#0.0", so only the separators are missing.
bool IsOneDecimal(const QString &s)
{
    const int n = int(s.size());
    const int first = n > 0 && s[0] == u'-' ? 1 : 0;
    const int digits = n - first - 2;
    if (digits < 1 || s[n - 2] != u'.' || !IsDigit(s[n - 1]))
        return false;
    if (digits > 1 && s[first] == u'0')
        return false;
    for (int i = first; i < first + digits; ++i) {
        if (!IsDigit(s[i]))
            return false;
    }
    return true;
}

QString WithThousands(const QString &fixed1)
{
    const int first = fixed1.startsWith(u'-') ? 1 : 0;
    const int digits = int(fixed1.size()) - first - 2;
    // A negative zero reads as zero.
    if (first == 1 && digits == 1 && fixed1[1] == u'0' && fixed1[3] == u'0')
        return fixed1.mid(1);
    if (digits <= 3)
        return fixed1;
    QString out;
    out.reserve(fixed1.size() + digits / 3);
    if (first)
        out += u'-';
    for (int i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out += u',';
        out += fixed1[first + i];
    }
    out += QStringView(fixed1).right(2);
    return out;
}

/// Number of inputs a data store's layout holds, from its column count (7, 9 or 12).
int StoreInputs(const FlexGrid &store)
{
    if (store.Cols() >= 12)
        return 4;
    if (store.Cols() >= 9)
        return 2;
    return store.Cols() >= 7 ? 1 : 0;
}

} // namespace

void TableRows::InitGrid()
{
    grdData.setRows(FirstSampleRow);
    grdData.setCols(Cols);
    grdData.Clear();
    const QString titles[Cols] = {QString(),
                                  QStringLiteral("Date"),
                                  QStringLiteral("Time"),
                                  QStringLiteral("Set.Temp"),
                                  QStringLiteral("Temperature"),
                                  QStringLiteral("Unit")};
    for (int c = 0; c < Cols; ++c)
        grdData.setTextMatrix(TitleRow, c, titles[c]);
    grdData.setTextMatrix(AvgRow, NoCol, QStringLiteral("Avg"));
    grdData.setTextMatrix(MaxRow, NoCol, QStringLiteral("Max"));
    grdData.setTextMatrix(MinRow, NoCol, QStringLiteral("Min"));
}

bool TableRows::IsOverRange(const QString &value) const
{
    if (msInput == QLatin1String("T1-T2") || msInput == QLatin1String("T3-T4"))
        return false;
    double number = 0;
    if (!ReadValue(value, number))
        return false;
    static Limit low;
    static Limit high;
    low.follow(sRangeLow);
    high.follow(sRangeHigh);
    const float v = float(number);
    // A limit that is not set yet bounds nothing.
    const bool aboveLow = !low.valid || low.value < v;
    const bool belowHigh = !high.valid || v < high.value;
    return !(aboveLow && belowHigh);
}

void TableRows::SetRowData(int row, const QString &dateTime, const QString &value,
                           const QString &setValue)
{
    if (!dateTime.isEmpty()) {
        if (dateTime != m_stamp) {
            m_stamp = dateTime;
            m_stampValid = SplitStamp(dateTime, m_stampDate, m_stampTime);
        }
        // Not a date: shown as it came rather than lost.
        Put(row, DateCol, m_stampValid ? m_stampDate : dateTime);
        Put(row, TimeCol, m_stampValid ? m_stampTime : QString());
    }
    // An under-range value gets the under-range mark, as everywhere else in the program.
    const auto cellText = [this](const QString &v) {
        if (!IsOverRange(v))
            return DisplayText(v);
        double number = 0;
        double low = 0;
        ReadValue(v, number);
        return ReadValue(sRangeLow, low) && float(number) <= float(low) ? MarkNegOfl : MarkOfl;
    };
    if (!setValue.isEmpty())
        Put(row, SetCol, cellText(setValue));
    if (!value.isEmpty())
        Put(row, ValueCol, cellText(value));
    if (!msUnit.isEmpty())
        Put(row, UnitCol, msUnit);
}

void TableRows::Put(int row, int col, const QString &text)
{
    // The summary rows are written with every sample, mostly with what they hold already.
    if (grdData.TextMatrix(row, col) != text)
        grdData.setTextMatrix(row, col, text);
}

void TableRows::UpdateSummaryRows(const QString &dateTime, const QString &value,
                                  const QString &setValue, qint32 n)
{
    // The previous average is the cell as shown, rounded to one decimal.
    const QString average =
        CalcAverage(PlainNumber(grdData.TextMatrix(AvgRow, ValueCol)), value, n);
    SetRowData(AvgRow, dateTime, average, QString());

    const QString max = PlainNumber(grdData.TextMatrix(MaxRow, ValueCol));
    if (!IsNumericText(max)) {
        SetRowData(MaxRow, dateTime, value, setValue);
        SetRowData(MinRow, dateTime, value, setValue);
    } else if (IsNumericText(value)) {
        // Strict: an equal value leaves the earlier sample in the row.
        if (IsMaxValue(max, value))
            SetRowData(MaxRow, dateTime, value, setValue);
        else if (IsMinValue(PlainNumber(grdData.TextMatrix(MinRow, ValueCol)), value))
            SetRowData(MinRow, dateTime, value, setValue);
    }

    const QString setAverage =
        CalcAverage(PlainNumber(grdData.TextMatrix(AvgRow, SetCol)), setValue, n);
    SetRowData(AvgRow, QString(), QString(), setAverage);
}

QString TableRows::GetRealValue(const QString &name)
{
    if (name == QLatin1String("T1"))
        return DiffTemp(ConvData.T1, QString());
    if (name == QLatin1String("T2"))
        return DiffTemp(ConvData.T2, QString());
    if (name == QLatin1String("T3"))
        return DiffTemp(ConvData.T3, QString());
    if (name == QLatin1String("T4"))
        return DiffTemp(ConvData.T4, QString());
    if (name == QLatin1String("T1-T2"))
        return DiffTemp(ConvData.T1, ConvData.T2);
    if (name == QLatin1String("T3-T4"))
        return DiffTemp(ConvData.T3, ConvData.T4);
    if (name == QLatin1String("Set"))
        return DiffTemp(ConvData.SetTemp, QString());
    return QString();
}

QString TableRows::GetFileValue(const FlexGrid &store, const QString &name, int r)
{
    const auto cell = [&store, r](int c) { return store.TextMatrix(r, c); };
    const int inputs = StoreInputs(store);
    if (name == QLatin1String("Set"))
        return DiffTemp(cell(SheetSetCol), QString());
    // An input the store's model lacks has no values: its column holds another channel.
    if (name.size() == 2 && name[0] == u'T' && name[1] >= u'1' && name[1] <= u'4') {
        const int k = name[1].unicode() - u'0';
        return k <= inputs ? DiffTemp(cell(SheetFirstChannelCol + k - 1), QString()) : QString();
    }
    if (name == QLatin1String("T1-T2"))
        return inputs >= 2 ? DiffTemp(cell(5), cell(6)) : QString();
    if (name == QLatin1String("T3-T4"))
        return inputs >= 4 ? DiffTemp(cell(7), cell(8)) : QString();
    return QString();
}

bool TableRows::ReadValue(const QString &text, double &value)
{
    // The grammar of the measurement routines' numeric test: blanks, a sign, digits with
    // an optional point (a digit on at least one side), an optional exponent, blanks.
    const char16_t *p = QStringView(text).utf16();
    const char16_t *end = p + text.size();
    while (p < end && IsBlank(*p))
        ++p;
    while (end > p && IsBlank(end[-1]))
        --end;
    char buf[64];
    std::size_t n = 0;
    const auto take = [&](char16_t c) {
        if (n < sizeof buf)
            buf[n] = char(c);
        ++n;
    };
    const auto digits = [&] {
        int count = 0;
        for (; p < end && *p >= u'0' && *p <= u'9'; ++p, ++count)
            take(*p);
        return count;
    };
    if (p < end && (*p == u'+' || *p == u'-')) {
        if (*p == u'-')
            take(*p);
        ++p;
    }
    int mantissa = digits();
    if (p < end && *p == u'.') {
        take(*p++);
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p < end && (*p == u'e' || *p == u'E')) {
        take(*p++);
        if (p < end && (*p == u'+' || *p == u'-')) {
            if (*p == u'-')
                take(*p);
            ++p;
        }
        if (digits() == 0)
            return false;
    }
    if (p != end)
        return false;
    const auto [stop, ec] = n <= sizeof buf
                                ? std::from_chars(buf, buf + n, value)
                                : std::from_chars_result{buf, std::errc::invalid_argument};
    // Too long, or beyond a double: the library's own reading decides.
    if (ec != std::errc() || stop != buf + n)
        value = text.trimmed().toDouble();
    return true;
}

QString TableRows::DisplayText(const QString &value)
{
    if (IsOneDecimal(value))
        return WithThousands(value);
    if (!IsNumericText(value))
        return value;
    // The running mean of one value is that value rounded to "#0.0".
    return WithThousands(CalcAverage(QString(), value, 1));
}

QString TableRows::PlainNumber(QStringView cell)
{
    QString text = cell.toString();
    if (text.contains(u','))
        text.remove(u',');
    return text;
}

bool TableRows::SplitStamp(QStringView text, QString &date, QString &time)
{
    if (IsPaddedStamp(text)) {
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
    date = QStringLiteral("%1/%2/%3")
               .arg(p[0], 4, 10, QLatin1Char('0'))
               .arg(TwoDigits(p[1]), TwoDigits(p[2]));
    time = QStringLiteral("%1:%2:%3").arg(TwoDigits(p[3]), TwoDigits(p[4]), TwoDigits(p[5]));
    return true;
}
