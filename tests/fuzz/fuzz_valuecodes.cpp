// Value codes through any sequence of operations: value texts, plain texts and tenths coded,
// the texts forgotten, thousands of texts kept at once; a table's shown cells on top of
// them; a data sheet's meter readings set, read and forgotten. Every read gives what a
// plain model holds: a list of the texts coded, the rows of readings kept, and the number
// forms worked out on their characters.
//
// The input is a list of operations, each an operation byte and its arguments: texts as a
// kind byte and then bytes of their own, a number of tenths in a form that a kind byte
// picks ("#0.0", "#,##0.0", a leading zero, a plus sign, ...).

#include "link/ValueCodes.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/ShownNumber.h"
#include "views/rules/TableCells.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr int kMaxSteps = 64;            // operations of one input
constexpr int kMaxTexts = 3000;          // texts one input keeps, so it runs in bounded time
constexpr int kMaxBulk = 512;            // texts kept by one operation
constexpr int kReadingRows = 200;        // data rows a sheet's readings go to
constexpr qint64 kMaxTenths = 536870911; // ±53,687,091.1: the most a code holds

class Input
{
  public:
    Input(const uint8_t *data, size_t size) : m_at(data), m_end(data + size) {}
    bool atEnd() const { return m_at == m_end; }
    /// The next byte; 0 past the end.
    uint8_t byte() { return m_at < m_end ? *m_at++ : 0; }
    /// The next n bytes as an unsigned number, the first lowest.
    quint64 bytes(int n)
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(byte()) << (8 * i);
        return v;
    }
    QByteArray raw(int n)
    {
        const int k = int(std::min<std::ptrdiff_t>(n, m_end - m_at));
        const QByteArray text(reinterpret_cast<const char *>(m_at), k);
        m_at += k;
        return text;
    }

  private:
    const uint8_t *m_at;
    const uint8_t *const m_end;
};

// --- The plain model of the number forms, on the characters ------------------------------

/// "#0.0" of tenths: the whole part in decimal, the point, the last digit.
QString plainTenthsText(qint64 tenths)
{
    const quint64 a = tenths < 0 ? 0 - quint64(tenths) : quint64(tenths);
    const std::string s =
        (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
    return QString::fromStdString(s);
}

/// "#,##0.0" of a "#0.0" text: a comma before each group of three whole digits from the
/// point, none before the first digit.
QString plainThousands(const QString &oneDecimal)
{
    const bool minus = oneDecimal.startsWith(u'-');
    const QString whole = oneDecimal.mid(minus ? 1 : 0, oneDecimal.size() - (minus ? 3 : 2));
    QString out;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += u',';
        out += whole[i];
    }
    return (minus ? "-" : "") + out + oneDecimal.right(2);
}

/// Whether a text is "#0.0" of tenths a code holds, and those tenths.
bool plainHeldTenths(const QString &text, qint64 &tenths)
{
    // Anchored at the very end: "$" would also take a text that ends in a line end.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("-?(0|[1-9][0-9]*)\\.[0-9]")));
    if (!form.match(text).hasMatch() || text == QLatin1String("-0.0"))
        return false;
    const bool minus = text.startsWith(u'-');
    const QString digits = text.mid(minus ? 1 : 0).remove(u'.');
    if (digits.size() > 10)
        return false;
    qint64 t = 0;
    for (const QChar c : digits)
        t = t * 10 + (c.unicode() - u'0');
    if (t > kMaxTenths)
        return false;
    tenths = minus ? -t : t;
    return true;
}

/// A number of tenths from the input: small, around the limit, or any of 32 or 56 bits.
qint64 tenthsFrom(Input &in)
{
    switch (in.byte() % 4) {
    case 0:
        return qint64(qint8(in.byte()));
    case 1: {
        const qint64 near = kMaxTenths + qint8(in.byte());
        return in.byte() % 2 ? -near : near;
    }
    case 2:
        return qint64(qint32(quint32(in.bytes(4))));
    default:
        return qint64(in.bytes(7)) - (qint64(1) << 55);
    }
}

/// Tenths a code holds, from any number of them.
qint64 heldTenths(qint64 tenths)
{
    const qint64 span = 2 * kMaxTenths + 1;
    return ((tenths % span) + span) % span - kMaxTenths;
}

/// A number's text in one of the forms a cell or a reading may hold.
QString numberText(Input &in)
{
    const qint64 tenths = tenthsFrom(in);
    const QString plain = plainTenthsText(tenths);
    switch (in.byte() % 8) {
    case 0:
        return plain;
    case 1:
        return plainThousands(plain);
    case 2:
        return plain.startsWith(u'-') ? "-0" + plain.mid(1) : "0" + plain;
    case 3:
        return "+" + plain;
    case 4:
        return plain + "0";
    case 5:
        return plain.left(plain.size() - 2); // as a log record writes a whole number
    case 6:
        return plainThousands(plain).replace(in.byte() % 2 ? 0 : 1, 1, u',');
    default:
        return plain + u' ';
    }
}

const char *const kMarks[] = {"",        "OPEN",   "OFL",        " -OFL",   "-0.0",    "1,2",
                              "12,34.5", ",123.0", "1234,567.0", "0,123.4", "-,123.4", "K"};

QString textFrom(Input &in)
{
    switch (in.byte() % 4) {
    case 0:
        return QString::fromUtf8(in.raw(in.byte() % 24));
    case 1:
        return numberText(in);
    case 2:
        return QString::fromLatin1(kMarks[in.byte() % std::size(kMarks)]);
    default:
        return plainThousands(plainTenthsText(tenthsFrom(in)));
    }
}

// --- The session: the containers and their model -----------------------------------------

struct Kept {
    ValueCodes::Code code;
    QString text;
};

class Session
{
  public:
    explicit Session(Input &in) : m_in(in) {}
    bool step();
    /// Every code kept reads back as the model has it.
    void checkAll() const;

  private:
    void keep(std::vector<Kept> &kept, std::map<ValueCodes::Code, QString> &texts,
              ValueCodes::Code code, const QString &text);
    void valueText();
    void plainText();
    void tenths();
    void manyTexts();
    void shownText();
    void cellTenths();
    void cellText();
    void setReading();
    void sheetStep();
    void checkReadings() const;

    Input &m_in;
    ValueCodes m_codes;
    std::vector<Kept> m_kept;                     // every code of m_codes and its text
    std::map<ValueCodes::Code, QString> m_texts;  // no two texts share a code
    std::map<QString, ValueCodes::Code> m_asText; // a text kept as text has one code
    TableCells m_cells;
    std::vector<Kept> m_cellsKept; // as the table shows them
    std::map<ValueCodes::Code, QString> m_cellTexts;
    DataSheet m_sheet;
    std::map<int, std::array<QString, 5>> m_readings; // by grid row
    int m_textCount = 0;
};

void Session::keep(std::vector<Kept> &kept, std::map<ValueCodes::Code, QString> &texts,
                   ValueCodes::Code code, const QString &text)
{
    FUZZ_CHECK(code != ValueCodes::NoCode);
    const auto [at, added] = texts.emplace(code, text);
    FUZZ_CHECK(added || at->second == text);
    kept.push_back({code, text});
    ++m_textCount;
}

void Session::valueText()
{
    const QString text = textFrom(m_in);
    const ValueCodes::Code code = m_codes.OfValueText(text);
    qint64 t = 0;
    const bool held = plainHeldTenths(text, t);
    FUZZ_CHECK(ValueCodes::IsTenths(code) == held);
    if (held) {
        FUZZ_CHECK(ValueCodes::Tenths(code) == t);
    } else {
        const auto [at, added] = m_asText.emplace(text, code);
        FUZZ_CHECK(added || at->second == code);
    }
    ValueCodes::Code tenthsCode = 0;
    FUZZ_CHECK(ValueCodes::TenthsCode(text, tenthsCode) == held);
    if (held)
        FUZZ_CHECK(tenthsCode == code);
    FUZZ_CHECK(m_codes.Text(code) == text);
    keep(m_kept, m_texts, code, text);
}

void Session::plainText()
{
    const QString text = textFrom(m_in);
    const ValueCodes::Code code = m_codes.OfText(text);
    FUZZ_CHECK(!ValueCodes::IsTenths(code));
    FUZZ_CHECK(m_codes.KeptText(code) == text && m_codes.Text(code) == text);
    if (text.isEmpty())
        FUZZ_CHECK(code == ValueCodes::EmptyCode);
    const auto [at, added] = m_asText.emplace(text, code);
    FUZZ_CHECK(added || at->second == code);
    keep(m_kept, m_texts, code, text);
}

void Session::tenths()
{
    const qint64 t = tenthsFrom(m_in);
    FUZZ_CHECK(ValueCodes::HoldsTenths(t) == (t >= -kMaxTenths && t <= kMaxTenths));
    const qint64 held = heldTenths(t);
    const ValueCodes::Code code = ValueCodes::OfTenths(held);
    FUZZ_CHECK(ValueCodes::IsTenths(code) && ValueCodes::Tenths(code) == held);
    FUZZ_CHECK(m_codes.Text(code) == plainTenthsText(held));
    keep(m_kept, m_texts, code, plainTenthsText(held));
}

// Thousands of texts at once, so the texts' table grows through many sizes.
void Session::manyTexts()
{
    const int n = int(m_in.bytes(2) % kMaxBulk);
    const int seed = m_in.byte();
    for (int i = 0; i < n && m_textCount < kMaxTexts; ++i) {
        const QString text = QStringLiteral("%1/%2").arg(seed).arg(i);
        const ValueCodes::Code code = m_codes.OfText(text);
        const auto [at, added] = m_asText.emplace(text, code);
        FUZZ_CHECK(added || at->second == code);
        keep(m_kept, m_texts, code, text);
    }
}

void Session::shownText()
{
    // A number's shown text, or any other text kept as it is: only the first reads back
    // as a number.
    const QString shown = textFrom(m_in);
    const bool number = isShownNumber(shown);
    const TableCells::Code code = number ? m_cells.OfShownNumber(shown) : m_cells.OfText(shown);
    const QString plain = plainShownNumber(shown);
    qint64 t = 0;
    FUZZ_CHECK(ValueCodes::IsTenths(code) == (number && plainHeldTenths(plain, t)));
    if (ValueCodes::IsTenths(code))
        FUZZ_CHECK(ValueCodes::Tenths(code) == t);
    FUZZ_CHECK(TableCells::PlainNumber(shown) == plain);
    FUZZ_CHECK(m_cells.Text(code) == shown);
    FUZZ_CHECK(m_cells.Value(code).Text() == (number ? plain : shown));
    keep(m_cellsKept, m_cellTexts, code, shown);
}

void Session::cellTenths()
{
    const qint64 t = heldTenths(tenthsFrom(m_in));
    const TableCells::Code code = TableCells::OfTenths(t);
    const QString shown = plainThousands(plainTenthsText(t));
    FUZZ_CHECK(m_cells.Text(code) == shown);
    FUZZ_CHECK(m_cells.Value(code).Text() == plainTenthsText(t));
    keep(m_cellsKept, m_cellTexts, code, shown);
}

void Session::cellText()
{
    const QString text = textFrom(m_in);
    const TableCells::Code code = m_cells.OfText(text);
    FUZZ_CHECK(!ValueCodes::IsTenths(code));
    FUZZ_CHECK(m_cells.Text(code) == text);
    // Kept as it is, never read back as a number, even in a shown number's form.
    FUZZ_CHECK(m_cells.Value(code).Text() == text);
    keep(m_cellsKept, m_cellTexts, code, text);
}

void Session::setReading()
{
    const int row = SheetFirstDataRow - 2 + m_in.byte() % (kReadingRows + 2);
    MeterData reading;
    std::array<QString, 5> texts;
    for (QString &text : texts)
        text = textFrom(m_in);
    reading.SetTemp = texts[0];
    reading.T1 = texts[1];
    reading.T2 = texts[2];
    reading.T3 = texts[3];
    reading.T4 = texts[4];
    m_sheet.SetReading(row, reading);
    if (row >= SheetFirstDataRow)
        m_readings[row] = texts;
    m_textCount += 5;
}

// The sheet forgets its readings, by itself or as a file's cells replace its own.
void Session::sheetStep()
{
    switch (m_in.byte() % 3) {
    case 0:
        m_sheet.Forget();
        m_readings.clear();
        break;
    case 1:
        FUZZ_CHECK(m_sheet.fromText(QByteArrayLiteral("1,2\n72.5,OPEN\n"), QLatin1Char(',')));
        m_readings.clear();
        break;
    default:
        checkReadings();
        break;
    }
}

void Session::checkReadings() const
{
    for (int row = 0; row < SheetFirstDataRow + kReadingRows + 2; ++row) {
        MeterData back;
        back.T2 = QStringLiteral("unchanged");
        const auto kept = m_readings.find(row);
        FUZZ_CHECK(m_sheet.Reading(row, back) == (kept != m_readings.end()));
        if (kept == m_readings.end()) {
            FUZZ_CHECK(back.T2 == QLatin1String("unchanged"));
            continue;
        }
        const std::array<QString, 5> &texts = kept->second;
        FUZZ_CHECK(back.SetTemp == texts[0] && back.T1 == texts[1] && back.T2 == texts[2] &&
                   back.T3 == texts[3] && back.T4 == texts[4]);
    }
}

bool Session::step()
{
    if (m_in.atEnd() || m_textCount >= kMaxTexts)
        return false;
    switch (m_in.byte() % 13) {
    case 0:
    case 1:
        valueText();
        break;
    case 2:
        plainText();
        break;
    case 3:
        tenths();
        break;
    case 4:
        checkAll();
        m_codes.Clear();
        m_kept.clear();
        m_texts.clear();
        m_asText.clear();
        break;
    case 5:
        manyTexts();
        break;
    case 6:
    case 7:
        shownText();
        break;
    case 8:
        cellTenths();
        break;
    case 9:
        cellText();
        break;
    case 10:
        checkAll();
        m_cells.Clear();
        m_cellsKept.clear();
        m_cellTexts.clear();
        break;
    case 11:
        setReading();
        break;
    default:
        sheetStep();
        break;
    }
    return true;
}

void Session::checkAll() const
{
    for (const Kept &k : m_kept)
        FUZZ_CHECK(m_codes.Text(k.code) == k.text);
    for (const Kept &k : m_cellsKept)
        FUZZ_CHECK(m_cells.Text(k.code) == k.text);
    checkReadings();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    Session session(in);
    for (int s = 0; s < kMaxSteps && session.step(); ++s) {
    }
    session.checkAll();
    return 0;
}
