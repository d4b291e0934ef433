/*
 * Keeps a table window's rows compactly and turns them back into text only when a cell is asked
 * for. Rows are written from texts (SetRowData, AppendSample) or from data-store cells
 * (AddSample). Each value goes through Value, then CellOf, which picks a range mark, a tenths code
 * or an interned text. Put then stores the result in a Row. AddSample and UpdateSummaryRows also
 * run Fold, which rebuilds the average, maximum and minimum rows from the cells those rows
 * currently show. State shared across calls includes the intern table m_texts/m_textIndex, the
 * last-stamp and unit caches, and the static limit caches that reread sRangeLow and sRangeHigh.
 * InitGrid must run before rows are used, because default cells and unit 0 point at the empty text
 * it puts at index 0.
 */
#include "views/TableRows.h"

#include "link/modZtComm.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "views/StampCode.h"

#include <QDate>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{

// A shown number is kept as its tenths in the 31 bits of a cell.
constexpr qint64 MaxTenths = (qint64(1) << 29) - 1;
// A stamp of two texts: the date's index in the low 24 bits, the time's above.
constexpr quint64 TwoTextsFlag = quint64(1) << 61;
// Each text index in a two-text stamp gets 24 bits (date in bits 0-23, time in 24-47), so the flag
// at bit 61 never overlaps them.
constexpr quint64 IndexMask = (quint64(1) << 24) - 1;

// Accepts only ASCII '0'-'9', so digits from other scripts never count toward a number or stamp.
bool IsDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

template <class Char> bool IsDigitChar(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// Does no checking: callers must already know that text[from, from+count) holds digits, e.g.
// DigitsAt("12:34", 0, 2) gives 12.
int DigitsAt(QStringView text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i)
        n = n * 10 + (text[i].unicode() - u'0');
    return n;
}

// Pads to at least two places: 7 gives "07", 123 stays "123".
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// No lower bound is tested, since every caller builds h, m and s from digits only.
bool IsStampTime(int h, int m, int s)
{
    return h < 24 && m < 60 && s < 60;
}

/// "yyyy/mm/dd hh:mm:ss" exactly, the form nearly every sample comes in.
bool IsPaddedStamp(QStringView text)
{
    // A '0' in the pattern demands any digit at that place; every other character must match
    // literally.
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
    // separators[k] is the character allowed after the (k+1)-th number, so numbers must come in
    // the order date, date, date, time, time, time.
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
            // Caps each number so the running value cannot overflow an int, whatever the input
            // length.
            if (parts[count - 1] > 99999)
                return false;
        } else if (inNumber && count < 6 && ch == separators[count - 1]) {
            inNumber = false;
        } else if (!(ch == u' ' && count == 3 && !inNumber)) {
            return false;
        }
    }
    // Exactly six numbers with no trailing separator; "1/2/3 4:5:" leaves inNumber false and
    // fails.
    return count == 6 && inNumber;
}

/// A limit text read once per change: the range tests run several times per row.
struct Limit {
    QString text;
    bool valid = false;  // numeric, as the window's own test reads it
    bool single = false; // numeric and within single precision, as the range marks read it
    float value = 0.0f;

    // `text = current` shares current's data, so while the setting is untouched the pointer test
    // matches; editing the setting detaches it to new data and forces a reread.
    void follow(const QString &current)
    {
        // Mostly the very same string: its data pointer tells without a comparison.
        const bool same = current.constData() == text.constData() ? current.size() == text.size()
                                                                  : current == text;
        // A fresh Limit has a null text, which can match a null setting; the null test makes the
        // first call read it anyway.
        if (same && !text.isNull())
            return;
        text = current;
        double v = 0;
        valid = TableRows::ReadValue(current, v);
        // value is float(v), so a limit beyond single precision becomes infinite; single tells the
        // range-mark tests to ignore such a limit.
        single = valid && std::isfinite(v) && std::fabs(v) <= FLT_MAX;
        value = float(v);
    }
};

Limit &LowLimit()
{
    // One cache per process, refreshed from the global setting on every call, so the returned
    // reference reflects the setting as of this call.
    static Limit low;
    low.follow(sRangeLow);
    return low;
}

Limit &HighLimit()
{
    static Limit high;
    high.follow(sRangeHigh);
    return high;
}

/// "-?(0|[1-9][0-9]*).[0-9]": already "#0.0", so only the separators are missing.
bool IsOneDecimal(const QString &s)
{
    // Example "-12.5": n=5, first=1, digits=2, the '.' at index 3 and a digit at index 4.
    const int n = int(s.size());
    const int first = n > 0 && s[0] == u'-' ? 1 : 0;
    const int digits = n - first - 2;
    // Checking digits first keeps the index reads inside the string for short inputs such as "" or
    // "-5".
    if (digits < 1 || s[n - 2] != u'.' || !IsDigit(s[n - 1]))
        return false;
    // Rejects leading zeros such as "05.0", while a lone "0.5" passes.
    if (digits > 1 && s[first] == u'0')
        return false;
    for (int i = first; i < first + digits; ++i) {
        if (!IsDigit(s[i]))
            return false;
    }
    return true;
}

/// The tenths of a one-decimal text within the range a cell keeps, written the way the
/// tenths write back: no negative zero.
template <class Char> bool OneDecimalTenths(const Char *s, qsizetype n, qint64 &tenths)
{
    // Same grammar as IsOneDecimal, plus a bound, so the result always fits a cell; "-12.5" gives
    // t=125 and tenths -125.
    const qsizetype first = n > 0 && s[0] == Char('-') ? 1 : 0;
    const qsizetype digits = n - first - 2;
    // At most eight digits before the point keeps t far from overflow until the MaxTenths test.
    if (digits < 1 || digits > 8 || s[n - 2] != Char('.') || !IsDigitChar(s[n - 1]))
        return false;
    if (digits > 1 && s[first] == Char('0'))
        return false;
    qint64 t = 0;
    for (qsizetype i = first; i < first + digits; ++i) {
        if (!IsDigitChar(s[i]))
            return false;
        t = t * 10 + (s[i] - Char('0'));
    }
    t = t * 10 + (s[n - 1] - Char('0'));
    // "-0.0" is refused, so only "0.0" maps to zero tenths and the text round-trips exactly.
    if (t > MaxTenths || (first && t == 0))
        return false;
    tenths = first ? -t : t;
    return true;
}

bool OneDecimalTenths(const QString &s, qint64 &tenths)
{
    return OneDecimalTenths(QStringView(s).utf16(), s.size(), tenths);
}

QString WithThousands(const QString &fixed1)
{
    // Takes a "#0.0" text: "-1234567.8" has first=1 and digits=7, and commas go in at i=1 and i=4,
    // giving "-1,234,567.8".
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
        // A comma goes before each digit that starts a group of three counted from the decimal
        // point.
        if (i > 0 && (digits - i) % 3 == 0)
            out += u',';
        out += fixed1[first + i];
    }
    out += QStringView(fixed1).right(2);
    return out;
}

/// A number as the measurement routines take one in single precision: read, finite and
/// within its range.
bool SingleRange(double d)
{
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

/// "yyyy/mm/dd" and "hh:mm:ss" cells whose numbers make a real date and time.
bool IsRealStamp(QByteArrayView date, QByteArrayView time)
{
    // Reads fixed positions without checking digits; StampOf reaches it only after StampCode::Pack
    // has accepted the same cells.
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

// ---------------------------------------------------------------- values

TableRows::Value TableRows::DifferenceValue(float difference)
{
    // The text of the difference with at most 7 significant digits, as DiffTemp has it.
    if (difference == 0.0f)
        return Value::FromText(QStringLiteral("0"));
    // The zero test above also catches -0.0f, which "%G" would print as "-0". Example: 1.5f prints
    // "1.5" and becomes 15 tenths, while 2.0f prints "2" and stays a text.
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.7G", double(difference));
    Value v;
    // A negative n means snprintf failed, and the printed text then stays out of the tenths test.
    if (n > 0 && OneDecimalTenths(buf, n, v.m_tenths)) {
        v.m_kind = Value::Tenths;
        return v;
    }
    return Value::FromText(QString::fromLatin1(buf, n));
}

TableRows::Value TableRows::Value::FromText(const QString &text)
{
    Value v;
    // An empty text stays Empty, which CellsOf takes as "leave the cell as it is".
    if (text.isEmpty())
        return v;
    // Only texts that round-trip exactly as one-decimal tenths are kept as numbers; anything else
    // keeps its text.
    if (OneDecimalTenths(text, v.m_tenths)) {
        v.m_kind = Tenths;
    } else {
        v.m_kind = Other;
        v.m_text = text;
    }
    return v;
}

TableRows::Value TableRows::Value::FromStoreCell(QByteArrayView cell)
{
    Value v;
    if (cell.isEmpty())
        return v;
    if (OneDecimalTenths(cell.data(), cell.size(), v.m_tenths)) {
        // A number at or beyond a limit is the limit's mark, as DiffTemp makes it.
        const float f = float(double(v.m_tenths) / 10.0);
        const Limit &high = HighLimit();
        const Limit &low = LowLimit();
        if (high.single && f >= high.value)
            return FromText(MarkOfl);
        if (low.single && f <= low.value)
            return FromText(MarkNegOfl);
        v.m_kind = Tenths;
        return v;
    }
    // Any cell that is not a plain one-decimal number is left to DiffTemp to judge.
    return FromText(DiffTemp(FlexGrid::TextOf(cell), QString()));
}

QString TableRows::Value::Text() const
{
    switch (m_kind) {
    case Tenths:
        return TenthsText(m_tenths);
    case Other:
        return m_text;
    case Empty:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------- the table

void TableRows::InitGrid()
{
    // Default Rows use cell code 1 and unit 0, which both point at the empty text put at index 0
    // below.
    m_summary[0] = m_summary[1] = m_summary[2] = Row();
    m_samples.clear();
    m_samples.shrink_to_fit();
    // Old text indices become invalid here, so every cached index must be reset with them.
    m_texts.assign(1, QString());
    m_textIndex.clear();
    m_textIndex.insert(QString(), 0);
    // clear() leaves the text null, and StampOf never treats a null text as a cache hit, so the
    // stale m_stamp is never reused.
    m_stampText.clear();
    m_stamp = 0;
    // A null m_unitText never shares msUnit's data, so the next Put interns the unit again into
    // the new table.
    m_unitText.clear();
    m_unitIndex = 0;
}

void TableRows::ReserveSamples(int n)
{
    // A negative n reserves nothing extra; the reserve is counted from the current sample count.
    m_samples.reserve(m_samples.size() + std::size_t(std::max(0, n)));
}

QString TableRows::TextMatrix(int row, int col) const
{
    if (col < 0 || col >= Cols || row < 0)
        return QString();
    // Row 0 shows fixed titles, whatever is stored.
    if (row == TitleRow) {
        static const char *const titles[Cols] = {"",         "Date",        "Time",
                                                 "Set.Temp", "Temperature", "Unit"};
        return QString::fromLatin1(titles[col]);
    }
    if (col == NoCol) {
        static const char *const labels[] = {"", "Avg", "Max", "Min"};
        if (row < FirstSampleRow)
            return QString::fromLatin1(labels[row]);
        // Sample rows are numbered from 1, so row 4 shows "1"; rows past the end are blank.
        return row < Rows() ? QString::number(row - 3) : QString();
    }
    const Row *r = RowAtOrNull(row);
    if (!r)
        return QString();
    switch (col) {
    case DateCol:
        return StampDate(r->stamp);
    case TimeCol:
        return StampTime(r->stamp);
    case SetCol:
        return CellText(r->set);
    case ValueCol:
        return CellText(r->value);
    default:
        return m_texts[r->unit];
    }
}

const TableRows::Row *TableRows::RowAtOrNull(int row) const
{
    // Rows 1-3 map to m_summary[0..2]; the title row and rows outside the table give null.
    if (row >= AvgRow && row <= MinRow)
        return &m_summary[row - AvgRow];
    if (row >= FirstSampleRow && row < Rows())
        return &m_samples[std::size_t(row - FirstSampleRow)];
    return nullptr;
}

TableRows::Row &TableRows::RowAt(int row)
{
    // Writes to a row outside the table land in this shared scratch row, which is reset on each
    // such call and never shown.
    static Row nowhere;
    const Row *r = RowAtOrNull(row);
    if (!r) {
        nowhere = Row();
        return nowhere;
    }
    return *const_cast<Row *>(r);
}

bool TableRows::IsDifference() const
{
    // Exact, case-sensitive match; for these two channels the range marks are not applied.
    return msInput == QLatin1String("T1-T2") || msInput == QLatin1String("T3-T4");
}

quint32 TableRows::TextIndex(const QString &text) const
{
    // Looking up through a const method is possible because the table is mutable. A duplicate text
    // gets its existing index, and the table only grows until InitGrid.
    const auto found = m_textIndex.constFind(text);
    if (found != m_textIndex.constEnd())
        return found.value();
    const auto index = quint32(m_texts.size());
    m_texts.push_back(text);
    m_textIndex.insert(text, index);
    return index;
}

TableRows::Cell TableRows::TextCell(const QString &text) const
{
    // A shown number is kept as its tenths when they write back to the very same text.
    QString plain = text;
    // Separators are removed only for the tenths test. The number is kept only when its rewrite
    // equals the given text exactly, so any other spelling stays a text cell.
    plain.remove(u',');
    qint64 tenths = 0;
    if (OneDecimalTenths(plain, tenths) && WithThousands(TenthsText(tenths)) == text)
        return Cell(tenths * 2);
    return Cell(TextIndex(text) * 2 + 1);
}

QString TableRows::CellText(Cell cell) const
{
    // Even codes are tenths times two (125 tenths is code 250), and a negative code still has % 2
    // == 0. Odd codes are index*2+1, so code 7 is text index 3.
    if (cell % 2 == 0)
        return WithThousands(TenthsText(cell / 2));
    return m_texts[std::size_t((cell - 1) / 2)];
}

TableRows::Value TableRows::CellValue(Cell cell) const
{
    // A tenths cell is read back as its exact tenths, with no reparsing.
    if (cell % 2 == 0) {
        Value v;
        v.m_kind = Value::Tenths;
        v.m_tenths = cell / 2;
        return v;
    }
    // Separators are removed so a number shown as text, e.g. "1,234.5", reads as a number again.
    return Value::FromText(PlainNumber(m_texts[std::size_t((cell - 1) / 2)]));
}

TableRows::Reading TableRows::Read(const Value &v)
{
    Reading r;
    switch (v.m_kind) {
    case Value::Tenths:
        // The nearest double to the tenths, as reading their text gives it.
        r.numeric = true;
        // The double nearest to the tenths; for example, 125 tenths give 12.5.
        r.d = double(v.m_tenths) / 10.0;
        break;
    case Value::Other:
        r.numeric = ReadValue(v.m_text, r.d);
        break;
    case Value::Empty:
        break;
    }
    return r;
}

TableRows::Cell TableRows::CellOf(const Value &value) const
{
    const bool tenths = value.m_kind == Value::Tenths;
    const Reading r = Read(value);
    // Example with limits -50 and 150: 150 is not strictly below the high limit and gets MarkOfl,
    // while -50 is at the low limit and gets MarkNegOfl. A limit that is not numeric bounds
    // nothing.
    if (r.numeric && !IsDifference()) {
        // The window's own test: a number not strictly inside the limits is flagged, and
        // one at or below the lower limit gets the under-range mark.
        const Limit &low = LowLimit();
        const Limit &high = HighLimit();
        const float v = float(r.d);
        const bool aboveLow = !low.valid || low.value < v;
        const bool belowHigh = !high.valid || v < high.value;
        if (!(aboveLow && belowHigh))
            return MarkCell(low.valid && v <= low.value ? MarkNegOfl : MarkOfl);
    }
    // Values already in tenths go straight into the cell; other numbers are rounded to tenths when
    // the result fits a cell.
    if (tenths)
        return Cell(value.m_tenths * 2);
    // Another number is shown as its mean of one, "#0.0", which the tenths give.
    qint64 shown = 0;
    // Non-numbers, numbers outside single precision and results too large for a cell are stored as
    // their display text instead.
    if (r.numeric && SingleRange(r.d) && RoundToTenths(r.d, shown) && shown >= -MaxTenths &&
        shown <= MaxTenths)
        return Cell(shown * 2);
    return TextCell(DisplayText(value.Text()));
}

bool TableRows::IsOverRange(const QString &value) const
{
    // Same test as CellOf, applied to a text, so a flagged value here is exactly one that CellOf
    // would turn into a mark.
    if (IsDifference())
        return false;
    double number = 0;
    if (!ReadValue(value, number))
        return false;
    const Limit &low = LowLimit();
    const Limit &high = HighLimit();
    const float v = float(number);
    // A limit that is not set yet bounds nothing.
    const bool aboveLow = !low.valid || low.value < v;
    const bool belowHigh = !high.valid || v < high.value;
    return !(aboveLow && belowHigh);
}

// ---------------------------------------------------------------- time stamps

TableRows::Stamp TableRows::TwoTexts(const QString &date, const QString &time) const
{
    // Interns both texts; a date index of 3 and a time index of 5 give the flag | 3 | 5<<24.
    return TwoTextsFlag | quint64(TextIndex(date)) | quint64(TextIndex(time)) << 24;
}

TableRows::Stamp TableRows::StampOf(const QString &dateTime) const
{
    // One-entry cache: consecutive samples with the same date-time text skip the parsing.
    if (dateTime == m_stampText && !m_stampText.isNull())
        return m_stamp;
    m_stampText = dateTime;
    QString date;
    QString time;
    Stamp stamp = 0;
    // The whole text is kept as the date and the time is left empty.
    if (!SplitStamp(dateTime, date, time)) {
        // Not a date: shown as it came rather than lost.
        m_stamp = TwoTexts(dateTime, QString());
    } else if (StampCode::Pack(QString(date + QLatin1Char(' ') + time), stamp)) {
        m_stamp = stamp;
    } else {
        m_stamp = TwoTexts(date, time);
    }
    return m_stamp;
}

TableRows::Stamp TableRows::StampOf(QByteArrayView date, QByteArrayView time) const
{
    Stamp stamp = 0;
    // Fast path for store cells. When packing fails or the fields are not a real date and time,
    // the joined text goes through the general parse, which may still pack it after padding it.
    if (StampCode::Pack(date, time, stamp) && IsRealStamp(date, time))
        return stamp;
    return StampOf(FlexGrid::TextOf(date) + QLatin1Char(' ') + FlexGrid::TextOf(time));
}

QString TableRows::StampDate(Stamp stamp) const
{
    // Stamp 0, the default for a row, shows an empty date and time.
    if (StampCode::IsStamp(stamp))
        return StampCode::Date(stamp);
    if (stamp & TwoTextsFlag)
        return m_texts[std::size_t(stamp & IndexMask)];
    return QString();
}

QString TableRows::StampTime(Stamp stamp) const
{
    if (StampCode::IsStamp(stamp))
        return StampCode::Time(stamp);
    if (stamp & TwoTextsFlag)
        return m_texts[std::size_t(stamp >> 24 & IndexMask)];
    return QString();
}

// ---------------------------------------------------------------- writing rows

TableRows::Cells TableRows::CellsOf(const Value &value, const Value &setValue) const
{
    Cells cells;
    // An empty value or set value leaves its has-flag false, so Put keeps the row's existing cell.
    cells.hasSet = !setValue.IsEmpty();
    if (cells.hasSet)
        cells.set = CellOf(setValue);
    cells.hasValue = !value.IsEmpty();
    if (cells.hasValue)
        cells.value = CellOf(value);
    return cells;
}

void TableRows::WriteRow(Row &row, const Stamp *stamp, const Value &value, const Value &setValue)
{
    Put(row, stamp, CellsOf(value, setValue));
}

void TableRows::Put(Row &row, const Stamp *stamp, const Cells &cells)
{
    // A null stamp keeps the row's stamp; SetRowData passes null for an empty date-time text.
    if (stamp)
        row.stamp = *stamp;
    if (cells.hasSet)
        row.set = cells.set;
    if (cells.hasValue)
        row.value = cells.value;
    if (!msUnit.isEmpty()) {
        // Mostly the very same string: its data pointer tells without a comparison.
        if (msUnit.constData() != m_unitText.constData() || msUnit.size() != m_unitText.size()) {
            // m_unitText shares msUnit's data, so the pointer and size test only fails after
            // msUnit changes, and only then is the unit interned again.
            m_unitText = msUnit;
            m_unitIndex = TextIndex(msUnit);
        }
        row.unit = m_unitIndex;
    }
}

TableRows::Cell TableRows::MarkCell(const QString &mark) const
{
    // Marks are always text cells and never tenths, so they read back as non-numeric.
    return Cell(TextIndex(mark) * 2 + 1);
}

void TableRows::SetRowData(int row, const QString &dateTime, const QString &value,
                           const QString &setValue)
{
    // An empty date-time leaves the stamp; values are interpreted as in CellsOf.
    const Stamp stamp = dateTime.isEmpty() ? 0 : StampOf(dateTime);
    WriteRow(RowAt(row), dateTime.isEmpty() ? nullptr : &stamp, Value::FromText(value),
             Value::FromText(setValue));
}

void TableRows::AppendSample(const QString &dateTime, const QString &value, const QString &setValue)
{
    // The new row is the last one, Rows()-1, so SetRowData reaches it through RowAt.
    m_samples.emplace_back();
    SetRowData(Rows() - 1, dateTime, value, setValue);
}

void TableRows::AddSample(QByteArrayView date, QByteArrayView time, const Value &value,
                          const Value &setValue, qint32 n)
{
    // The sample's stamp and cells, made once for the summary rows and for its own row.
    const Stamp stamp = StampOf(date, time);
    // Fold runs before the append and reuses these cells, so each sample's value is classified
    // only once.
    const Cells cells = CellsOf(value, setValue);
    Fold(stamp, value, setValue, n, cells);
    m_samples.emplace_back();
    Put(m_samples.back(), &stamp, cells);
}

// ---------------------------------------------------------------- summary rows

TableRows::Value TableRows::TenthsValue(qint64 tenths)
{
    Value v;
    // Tenths beyond what a cell keeps become their text, which CellOf later turns into a text
    // cell.
    if (tenths < -MaxTenths || tenths > MaxTenths)
        return Value::FromText(TenthsText(tenths));
    v.m_kind = Value::Tenths;
    v.m_tenths = tenths;
    return v;
}

TableRows::Value TableRows::Average(const Value &prev, const Value &value, qint32 n)
{
    const Reading p = Read(prev);
    const Reading v = Read(value);
    const bool pSingle = p.numeric && SingleRange(p.d);
    const bool vSingle = v.numeric && SingleRange(v.d);
    double mean = 0;
    // Inputs are rounded to float first. Example: a previous 20.0, a value of 21.0 and n=3 give
    // (40+21)/3 = 20.333. If neither input is usable the mean stays 0 and gives 0.0.
    if (pSingle && vSingle && n >= 1)
        mean = (double(float(p.d)) * (n - 1.0) + double(float(v.d))) / n;
    else if (vSingle)
        mean = v.d;
    else if (pSingle)
        mean = p.d;
    // "#0.0" rounds the 15-digit decimal form half away from zero. Away from a half tenth
    // that is plain rounding of the value; near one, the decimal form decides.
    const double x = std::fabs(mean) * 10;
    // Here x = 203.33, whole = 203 and part = 0.333, so t = 203, shown as 20.3.
    if (x < 1e7) {
        const double whole = std::floor(x);
        const double part = x - whole;
        // Parts within 1e-6 of a half tenth, such as 20.75 whose x is 207.5, go to RoundToTenths
        // instead.
        if (std::fabs(part - 0.5) > 1e-6) {
            const qint64 t = qint64(whole) + (part > 0.5 ? 1 : 0);
            return TenthsValue(mean < 0 ? -t : t);
        }
    }
    qint64 t = 0;
    // Means of 1e6 or more also go to RoundToTenths. If that fails, CalcAverage works on the
    // texts.
    if (RoundToTenths(mean, t))
        return TenthsValue(t);
    return Value::FromText(CalcAverage(prev.Text(), value.Text(), n));
}

template <class Beyond>
bool TableRows::Replaces(const Value &current, const Value &value, Beyond beyond)
{
    const Reading v = Read(value);
    // A value that is not a number, or is outside single precision, never replaces the current
    // one.
    if (!v.numeric || !SingleRange(v.d))
        return false;
    const Reading c = Read(current);
    // A current value that is not a number, e.g. empty or a mark, is always replaced.
    if (!c.numeric || !SingleRange(c.d))
        return true;
    return beyond(float(v.d), float(c.d));
}

void TableRows::Fold(const Stamp &stamp, const Value &value, const Value &setValue, qint32 n,
                     const Cells &cells)
{
    // Each summary row is read back from the cell it shows, so later samples are compared against
    // rounded numbers or marks.
    Row &avg = m_summary[0];
    Row &max = m_summary[1];
    Row &min = m_summary[2];
    // The previous average is the cell as shown, rounded to one decimal.
    WriteRow(avg, &stamp, Average(CellValue(avg.value), value, n), Value());

    const Value shownMax = CellValue(max.value);
    // An empty or marked maximum makes this sample fill both maximum and minimum, even when the
    // sample itself is not numeric.
    if (!Read(shownMax).numeric) {
        Put(max, &stamp, cells);
        Put(min, &stamp, cells);
    } else if (Read(value).numeric) {
        // Strict: an equal value leaves the earlier sample in the row.
        if (Replaces(shownMax, value, std::greater<float>()))
            Put(max, &stamp, cells);
        else if (Replaces(CellValue(min.value), value, std::less<float>()))
            Put(min, &stamp, cells);
    }

    // The set value's average is written with a null stamp, so the average row keeps the stamp
    // just written above.
    WriteRow(avg, nullptr, Value(), Average(CellValue(avg.set), setValue, n));
}

void TableRows::UpdateSummaryRows(const QString &dateTime, const QString &value,
                                  const QString &setValue, qint32 n)
{
    // Fold always writes a stamp, so stamp 0 is folded here and the saved stamps are then
    // restored.
    if (dateTime.isEmpty()) {
        // No time stamp: the rows keep theirs.
        const Stamp kept[3] = {m_summary[0].stamp, m_summary[1].stamp, m_summary[2].stamp};
        const Value v = Value::FromText(value);
        const Value set = Value::FromText(setValue);
        Fold(0, v, set, n, CellsOf(v, set));
        for (int i = 0; i < 3; ++i)
            m_summary[i].stamp = kept[i];
        return;
    }
    const Value v = Value::FromText(value);
    const Value set = Value::FromText(setValue);
    Fold(StampOf(dateTime), v, set, n, CellsOf(v, set));
}

// ---------------------------------------------------------------- channel values

TableRows::Value TableRows::FileValue(const QString &name, const QByteArrayView *cells,
                                      int storeCols) const
{
    // Columns past storeCols read as empty cells, so short rows give Empty values rather than
    // reading out of range.
    const int inputs = SheetInputs(storeCols);
    const auto cell = [cells, storeCols](int c) {
        return c < storeCols ? cells[c] : QByteArrayView();
    };
    if (name == QLatin1String("Set"))
        return Value::FromStoreCell(cell(SheetSetCol));
    // An input the store's model lacks has no values: its column holds another channel.
    if (name.size() == 2 && name[0] == u'T' && name[1] >= u'1' && name[1] <= u'4') {
        const int k = name[1].unicode() - u'0';
        return k <= inputs ? Value::FromStoreCell(cell(SheetFirstChannelCol + k - 1)) : Value();
    }
    const auto difference = [&cell](int a, int b) {
        // Two plain numbers inside the limits, as nearly every row holds: DiffTemp's
        // difference of their single-precision values, written as it writes it.
        const Value first = Value::FromStoreCell(cell(a));
        qint64 second = 0;
        const QByteArrayView other = cell(b);
        // The fast path needs the first cell as unmarked tenths and the second as one-decimal
        // text; for example "12.5" and "10.0" give 2.5f and then 25 tenths.
        if (first.m_kind == Value::Tenths && OneDecimalTenths(other.data(), other.size(), second)) {
            const float x = float(double(first.m_tenths) / 10.0);
            const float y = float(double(second) / 10.0);
            return DifferenceValue(x - y);
        }
        return Value::FromText(DiffTemp(FlexGrid::TextOf(cell(a)), FlexGrid::TextOf(cell(b))));
    };
    // With fewer inputs than the difference needs, the result is Empty.
    if (name == QLatin1String("T1-T2"))
        return inputs >= 2 ? difference(SheetFirstChannelCol, SheetFirstChannelCol + 1) : Value();
    if (name == QLatin1String("T3-T4"))
        return inputs >= 4 ? difference(SheetFirstChannelCol + 2, SheetFirstChannelCol + 3)
                           : Value();
    return Value();
}

bool TableRows::PointValue(const Value &value, double &y)
{
    const Reading r = Read(value);
    // Numeric values plot as themselves; an Empty value has no point.
    if (r.numeric) {
        y = r.d;
        return true;
    }
    if (value.m_kind != Value::Other)
        return false;
    // "OPEN" and other texts have no point; a range mark sits on its limit.
    const QString *limit = value.m_text == MarkOfl      ? &sRangeHigh
                           : value.m_text == MarkNegOfl ? &sRangeLow
                                                        : nullptr;
    // A mark plots at the current limit, and only when that limit reads as a number.
    return limit && ReadValue(*limit, y);
}

QString TableRows::GetRealValue(const QString &name)
{
    // Each name maps to its live channel through DiffTemp, so range marks are applied; an unknown
    // name gives an empty text.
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
    // Reads text cells from the store, unlike FileValue, which takes raw row cells; names outside
    // the known set give an empty text.
    const auto cell = [&store, r](int c) { return store.TextMatrix(r, c); };
    const int inputs = SheetInputs(store.Cols());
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

// ---------------------------------------------------------------- texts

bool TableRows::ReadValue(const QString &text, double &value)
{
    // Delegates to ReadNumber, so numeric means the same here as in the measurement routines.
    return ReadNumber(text, &value);
}

QString TableRows::DisplayText(const QString &value)
{
    // A text already in "#0.0" form only gains separators; other numbers are rounded as a mean of
    // one value.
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
    // Removes every comma, whatever the text; the contains test only avoids the remove call.
    if (text.contains(u','))
        text.remove(u',');
    return text;
}

bool TableRows::SplitStamp(QStringView text, QString &date, QString &time)
{
    // Fast path for the usual padded form; it still rejects impossible dates such as month 13.
    if (IsPaddedStamp(text)) {
        if (!QDate::isValid(DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2)) ||
            !IsStampTime(DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2)))
            return false;
        date = text.left(10).toString();
        time = text.mid(11).toString();
        return true;
    }
    // Lenient form: "12/1/5  9:3:7" becomes "0012/01/05" and "09:03:07".
    int p[6] = {};
    if (!ReadStampParts(text, p) || !QDate::isValid(p[0], p[1], p[2]) ||
        !IsStampTime(p[3], p[4], p[5]))
        return false;
    // Years are padded to four places, so the result always has the padded layout that the fast
    // path and StampCode expect.
    date = QStringLiteral("%1/%2/%3")
               .arg(p[0], 4, 10, QLatin1Char('0'))
               .arg(TwoDigits(p[1]), TwoDigits(p[2]));
    time = QStringLiteral("%1:%2:%3").arg(TwoDigits(p[3]), TwoDigits(p[4]), TwoDigits(p[5]));
    return true;
}
