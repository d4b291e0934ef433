// The grid's cells through any sequence of edits: files loaded, rows and columns cut and
// added again, cells written one by one or a column at a time, rows emptied or appended,
// the grid cleared or copied, on rows from empty to the longest line a file may hold and
// beyond. After every edit each read of the grid gives what a plain model of it holds.
//
// The input is a list of edits. Each names its numbers in a byte or two and its texts as a
// size class and a fill byte, so that a few bytes make rows of megabytes; only the texts of
// a few bytes come from the input itself. The edits and bytes one input makes are capped,
// so that each input runs in bounded time and memory.

#include "platform/FlexGrid.h"
#include "platform/PackedRows.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace
{

constexpr int kMaxSteps = 32;                                 // edits of one input
constexpr qsizetype kMaxTextBytes = qsizetype(2) << 20;       // texts made by one input but one,
constexpr qsizetype kMaxTextBeyond = PackedRows::kChunkBytes; // which may be this long
constexpr int kMaxRows = 4000; // rows of a grid here: thousands of short rows fill chunks
constexpr int kMaxCols = 12;   // columns of a grid here, as many as a data sheet has
// Cells up to this long are also read as a QString after every edit, longer ones at the end.
constexpr qsizetype kShortText = 64;

struct SizeClass {
    qsizetype bytes;
    bool literal; // taken from the input, not filled
};

/// Bytes of a one-cell row packed: the cell count, the cell's length (varints), the text.
constexpr qsizetype packedBytes(qsizetype text)
{
    qsizetype length = 1;
    for (qsizetype v = text; v >= 0x80; v >>= 7)
        ++length;
    return 1 + length + text;
}

// Sizes around the steps of the store's arena, whose chunks grow up to kChunkBytes. The
// longer a text, the fewer the class bytes that name it: each takes longer to make, write
// and compare, and only a few are needed to fill the arena's chunks. A class byte below
// kFirstLongClass names a short size, one below kHugeClass a long one; kHugeClass says that
// the next byte names a huge size, or, when it is kHugeClass again, the byte after it a
// size around a whole chunk, the rarest as each takes a fuzzer's run as long as many others.
constexpr SizeClass kShortSizes[] = {
    {0, false}, {1, true},   {2, true},    {3, true},     {8, true},
    {16, true}, {60, false}, {300, false}, {4096, false},
};
constexpr qsizetype kFirstChunkText = (64 << 10) - 4;
constexpr qsizetype kWholeChunkText = PackedRows::kChunkBytes - 5;
static_assert(packedBytes(kFirstChunkText) == 64 << 10);
static_assert(packedBytes(kWholeChunkText) == PackedRows::kChunkBytes);
constexpr SizeClass kLongSizes[] = {
    {50 << 10, false},
    {kFirstChunkText, false}, // a one-cell row as large as the first chunk
    {100 << 10, false},
    {200 << 10, false},
};
constexpr SizeClass kHugeSizes[] = {
    {FlexGrid::kMaxLineChars, false},
    {FlexGrid::kMaxLineChars + 1, false},
};
constexpr SizeClass kChunkSizes[] = {
    {kWholeChunkText, false},         // a one-cell row as large as a chunk can be
    {PackedRows::kChunkBytes, false}, // too large to pack
};
template <std::size_t N> constexpr qsizetype longest(const SizeClass (&sizes)[N])
{
    qsizetype bytes = 0;
    for (const SizeClass &size : sizes)
        bytes = std::max(bytes, size.bytes);
    return bytes;
}
static_assert(longest(kHugeSizes) <= kMaxTextBytes && longest(kChunkSizes) <= kMaxTextBeyond,
              "a text of any size can be made");
constexpr int kFirstLongClass = 0xC0;
constexpr int kHugeClass = 0xFF;
static_assert(kFirstLongClass >= int(std::size(kShortSizes)) &&
                  kHugeClass - kFirstLongClass >= int(std::size(kLongSizes)),
              "a class byte can name every size");

class Input
{
  public:
    Input(const uint8_t *data, size_t size) : m_at(data), m_end(data + size) {}
    bool atEnd() const { return m_at == m_end; }
    /// The next byte; 0 past the end.
    uint8_t byte() { return m_at < m_end ? *m_at++ : 0; }
    int word()
    {
        const int low = byte();
        return low | byte() << 8;
    }
    QByteArray bytes(qsizetype n)
    {
        n = std::min<qsizetype>(n, m_end - m_at);
        const QByteArray text(reinterpret_cast<const char *>(m_at), n);
        m_at += n;
        return text;
    }

  private:
    const uint8_t *m_at;
    const uint8_t *const m_end;
};

const SizeClass &sizeClass(Input &in)
{
    const int name = in.byte();
    if (name < kFirstLongClass)
        return kShortSizes[std::size_t(name) % std::size(kShortSizes)];
    if (name < kHugeClass)
        return kLongSizes[std::size_t(name - kFirstLongClass) % std::size(kLongSizes)];
    const int huge = in.byte();
    if (huge != kHugeClass)
        return kHugeSizes[std::size_t(huge) % std::size(kHugeSizes)];
    return kChunkSizes[in.byte() % std::size(kChunkSizes)];
}

/// Characters a fill byte may name beyond printable ASCII: separators, line ends, quotes and
/// characters of two, three and four bytes, a byte order mark among them.
const char *const kFillChars[] = {"\t",       "\n",           "\r",           "\"",
                                  "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xF0\x9F\x8C\xA1"};
constexpr int kAsciiFills = 256 - int(std::size(kFillChars));

class Session
{
  public:
    explicit Session(Input &in) : m_in(in) {}

    /// One edit on the grid and the model; false when the input ran out.
    bool step();
    /// Every read of every cell against the model; the text of long cells only when asked,
    /// as converting megabytes after every edit would slow the fuzzer down many times.
    void check(bool longTexts) const;

  private:
    using Row = std::vector<QByteArray>; // shared, so a line repeated costs no copies

    /// A cell's text from the input: a size class, then literal bytes or a fill byte; its
    /// UTF-16 units (if it is UTF-8) into units. Its bytes times copies are paid for; a text
    /// that cannot be is empty.
    QByteArray text(qsizetype copies = 1, qint64 *units = nullptr);
    bool spend(qsizetype bytes);
    bool pay(qsizetype bytes);
    void load();
    void setRows();
    void setCols();
    void setCell();
    void addItem();
    void fillColumn();
    void emptyRows();
    void write(int row, int col, const QByteArray &utf8);
    int rows() const { return int(m_rows.size()); }

    Input &m_in;
    FlexGrid m_grid;
    std::vector<Row> m_rows; // never a cell at m_cols or beyond
    int m_cols = 0;
    qsizetype m_budget = kMaxTextBytes;
    bool m_beyondBudget = false; // the one text beyond the budget was made
};

bool Session::spend(qsizetype bytes)
{
    if (bytes > m_budget)
        return false;
    m_budget -= bytes;
    return true;
}

// Megabytes of text slow an input down many times, as each is made, copied and compared:
// an input's texts stay within the budget, but for one that may be of any size class.
bool Session::pay(qsizetype bytes)
{
    if (spend(bytes))
        return true;
    if (m_beyondBudget || bytes > kMaxTextBeyond)
        return false;
    m_beyondBudget = true;
    return true;
}

/// UTF-16 units of valid UTF-8, as the line limit counts them.
qint64 unitsOf(QByteArrayView utf8)
{
    qint64 n = 0;
    for (const char ch : utf8) {
        const auto b = uchar(ch);
        n += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return n;
}

QByteArray Session::text(qsizetype copies, qint64 *units)
{
    const SizeClass &size = sizeClass(m_in);
    qint64 ignored;
    qint64 &n = units ? *units : ignored;
    n = 0;
    if (size.literal) {
        QByteArray text = m_in.bytes(size.bytes);
        if (!pay(text.size() * copies))
            return {};
        n = unitsOf(text);
        return text;
    }
    const int fill = m_in.byte();
    const QByteArray unit = fill < kAsciiFills ? QByteArray(1, char(' ' + fill % 95))
                                               : QByteArray(kFillChars[fill - kAsciiFills]);
    if (copies == 0 || !pay(size.bytes * copies))
        return {};
    // In whole characters.
    const qsizetype count = size.bytes / unit.size();
    n = count * unitsOf(unit);
    return unit.size() == 1 ? QByteArray(count, unit[0]) : unit.repeated(count);
}

/// The text of a quoted field: each quote doubled. (QByteArray::replace would take time in
/// the square of a text of quotes.)
QByteArray doubleQuotes(const QByteArray &text)
{
    const qsizetype quotes = text.count('"');
    if (quotes == 0)
        return text;
    QByteArray doubled(text.size() + quotes, Qt::Uninitialized);
    char *out = doubled.data();
    for (const char ch : text) {
        *out++ = ch;
        if (ch == '"')
            *out++ = '"';
    }
    return doubled;
}

// Segments of lines, each line repeated; every field is quoted, so any text may be a cell.
// A file the reader must refuse (a line too long, text that is not UTF-8) leaves the grid
// as it was.
void Session::load()
{
    std::vector<Row> lines;
    bool taken = true;
    QByteArray file;
    const int segments = 1 + m_in.byte() % 4;
    for (int s = 0; s < segments; ++s) {
        int repeat = 1 + m_in.word() % kMaxRows;
        Row line(std::size_t(1 + m_in.byte() % kMaxCols));
        QByteArray lineText;
        bool utf8 = true;
        qint64 lineUnits = 0;
        for (QByteArray &cell : line) {
            qint64 units;
            cell = text(1, &units);
            if (&cell != &line.front())
                lineText += ',';
            lineText += '"';
            lineText += doubleQuotes(cell);
            lineText += '"';
            utf8 = utf8 && QByteArrayView(cell).isValidUtf8();
            lineUnits += units;
        }
        lineText += m_in.byte() % 2 ? "\r\n" : "\n";
        repeat = std::min(repeat, kMaxRows - int(lines.size()));
        repeat = int(std::min<qsizetype>(repeat, 1 + m_budget / lineText.size()));
        if (repeat == 0 || !spend(lineText.size() * (repeat - 1)))
            continue;
        taken = taken && utf8 && lineUnits <= FlexGrid::kMaxLineChars;
        for (int r = 0; r < repeat; ++r)
            file += lineText;
        lines.insert(lines.end(), std::size_t(repeat), line);
    }
    FUZZ_CHECK(m_grid.fromText(file, QLatin1Char(',')) == taken);
    if (!taken)
        return;
    m_rows = std::move(lines);
    m_cols = 0;
    for (const Row &row : m_rows)
        m_cols = std::max(m_cols, int(row.size()));
}

void Session::setRows()
{
    const int n = m_in.word() % (kMaxRows + 1);
    m_grid.setRows(n);
    m_rows.resize(std::size_t(n));
}

void Session::setCols()
{
    const int n = m_in.byte() % (kMaxCols + 1);
    m_grid.setCols(n);
    m_cols = n;
    for (Row &row : m_rows) {
        if (int(row.size()) > n)
            row.resize(std::size_t(n));
    }
}

void Session::write(int row, int col, const QByteArray &utf8)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols)
        return;
    Row &cells = m_rows[std::size_t(row)];
    if (int(cells.size()) <= col)
        cells.resize(std::size_t(col) + 1);
    cells[std::size_t(col)] = utf8;
}

// One cell, out of range included: such a write changes nothing.
void Session::setCell()
{
    const int row = m_in.word() % (rows() + 2) - 1;
    const int col = m_in.byte() % (m_cols + 2) - 1;
    const QString cell = QString::fromUtf8(text());
    m_grid.setTextMatrix(row, col, cell);
    write(row, col, cell.toUtf8());
}

// The same text into a run of rows of one column: many packed rows rewritten at once
// leave the dead bytes that make the store move its rows.
void Session::fillColumn()
{
    const int col = m_in.byte() % (m_cols + 1);
    const int first = m_in.word() % (rows() + 1);
    const int last = std::min(rows(), first + 1 + m_in.word() % kMaxRows);
    const QString cell = QString::fromUtf8(text(last - first));
    const QByteArray utf8 = cell.toUtf8();
    for (int r = first; r < last; ++r) {
        m_grid.setTextMatrix(r, col, cell);
        write(r, col, utf8);
    }
}

// Every cell of a run of rows written empty: packed rows die, and once the dead bytes pass
// half of the arena the store moves the rows that are left.
void Session::emptyRows()
{
    const int first = m_in.word() % (rows() + 1);
    const int last = std::min(rows(), first + 1 + m_in.word() % kMaxRows);
    for (int r = first; r < last; ++r) {
        for (int c = 0; c < m_cols; ++c)
            m_grid.setTextMatrix(r, c, QString());
        m_rows[std::size_t(r)].clear();
    }
}

// Tab-separated fields; the fields past the last column are dropped.
void Session::addItem()
{
    if (rows() >= kMaxRows)
        return;
    QByteArray joined;
    const int fields = m_in.byte() % (kMaxCols + 2);
    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            joined += '\t';
        joined += text();
    }
    const QString item = QString::fromUtf8(joined);
    m_grid.AddItem(item);
    const QByteArray utf8 = item.toUtf8();
    Row row;
    for (qsizetype from = 0; !utf8.isEmpty() && int(row.size()) < m_cols;) {
        qsizetype tab = utf8.indexOf('\t', from);
        if (tab < 0)
            tab = utf8.size();
        row.push_back(utf8.sliced(from, tab - from));
        if (tab == utf8.size())
            break;
        from = tab + 1;
    }
    m_rows.push_back(std::move(row));
}

bool Session::step()
{
    if (m_in.atEnd())
        return false;
    switch (m_in.byte() % 9) {
    case 0:
        load();
        break;
    case 1:
        setRows();
        break;
    case 2:
        setCols();
        break;
    case 3:
        setCell();
        break;
    case 4:
        addItem();
        break;
    case 5:
        m_grid.Clear();
        for (Row &row : m_rows)
            row.clear();
        break;
    case 6:
        // A copy holds the same cells; the original goes.
        m_grid = FlexGrid(m_grid);
        break;
    case 7:
        fillColumn();
        break;
    case 8:
        emptyRows();
        break;
    }
    return true;
}

void Session::check(bool longTexts) const
{
    FUZZ_CHECK(m_grid.Rows() == rows());
    FUZZ_CHECK(m_grid.Cols() == m_cols);
    static const QByteArray none;
    const int wide = m_cols + 2;
    std::vector<QByteArrayView> cells(static_cast<std::size_t>(wide));
    for (int r = 0; r < rows(); ++r) {
        const Row &row = m_rows[std::size_t(r)];
        FUZZ_CHECK(m_grid.rowUtf8(r, cells.data(), wide) == wide);
        for (int c = 0; c < wide; ++c) {
            const QByteArray &want = std::size_t(c) < row.size() ? row[std::size_t(c)] : none;
            FUZZ_CHECK(cells[std::size_t(c)] == QByteArrayView(want));
            if (c < m_cols) {
                FUZZ_CHECK(m_grid.cellUtf8(r, c) == QByteArrayView(want));
                if (longTexts || want.size() <= kShortText)
                    FUZZ_CHECK(m_grid.TextMatrix(r, c).toUtf8() == want);
            } else {
                FUZZ_CHECK(m_grid.cellUtf8(r, c).isEmpty());
            }
        }
    }
    FUZZ_CHECK(m_grid.cellUtf8(-1, 0).isEmpty());
    FUZZ_CHECK(m_grid.cellUtf8(rows(), 0).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    Session session(in);
    for (int s = 0; s < kMaxSteps && session.step(); ++s)
        session.check(false);
    session.check(true);
    return 0;
}
