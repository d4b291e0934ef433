// FlexGrid: the grid as delimited text, written and read back cell for cell.
#include "platform/FlexGrid.h"

#include "platform/registry/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{

QString number(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

/// Bytes that a byte-by-byte scan stops at: one flag per byte value.
using ByteSet = std::array<bool, 256>;

ByteSet byteSet(std::initializer_list<char> bytes)
{
    ByteSet set{};
    for (const char b : bytes)
        set[uchar(b)] = true;
    return set;
}

// The separators a file may use: ASCII, and neither a quote nor a line end.
bool isSeparator(QChar sep)
{
    return sep.unicode() < 0x80 && sep != u'"' && sep != u'\r' && sep != u'\n';
}

/// The length of a UTF-8 character from its first byte (1 for ASCII and for bytes that
/// begin none: the check refuses those).
qsizetype characterLength(uchar lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

/// How many bytes at the end of text begin a character that is not whole yet: 0 when the
/// text ends between characters.
qsizetype cutCharacter(QByteArrayView text)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, text.size()); ++back) {
        const auto b = uchar(text[text.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        return characterLength(b) > back ? back : 0;
    }
    return 0;
}

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// A field is quoted when a plain write would not read back the same: it holds the
// separator, a quote or a line break, begins or ends with a blank, or begins with the
// character that a reader takes for a byte order mark at the start of a file. Fields are
// short and rarely quoted: each is copied as it is scanned, and written again quoted when
// it must be.
char *writeField(char *out, QByteArrayView cell, const ByteSet &special)
{
    const char *const text = cell.data();
    const qsizetype n = cell.size();
    if (n == 0)
        return out;
    bool quote = isBlank(text[0]) || isBlank(text[n - 1]) ||
                 (n >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF');
    for (qsizetype i = 0; i < n; ++i) {
        quote |= special[uchar(text[i])];
        out[i] = text[i];
    }
    if (!quote)
        return out + n;
    *out++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == '"')
            *out++ = '"';
        *out++ = text[i];
    }
    *out++ = '"';
    return out;
}

} // namespace

// ---------------------------------------------------------------- reading

/// Turns the bytes of a file, handed over in pieces of any size, into packed rows. Memory
/// grows with the cells read, never with the widest line times the number of lines, and
/// a refusal comes at the piece where a limit is passed.
class FlexGrid::TextReader
{
  public:
    explicit TextReader(char sep) : m_sep(sep), m_plainStops(byteSet({sep, '\r', '\n'})) {}

    /// The next bytes of the file; false when the file is refused.
    bool feedBytes(QByteArrayView bytes);
    /// After the last bytes; false when the file is refused.
    bool finish();

    PackedRows rows;
    int cols = 0;
    LoadResult failure = loadOk;
    QString error;

  private:
    enum State { FieldStart, Plain, Quoted, QuoteSeen, AfterCR };

    bool startDecoding(QByteArrayView head);
    bool feedUtf8(QByteArrayView bytes);
    bool feedUtf16(QByteArrayView bytes);
    bool endsInsideCharacter() const;
    bool pairedSurrogates(QStringView text);
    bool parse(const char *p, const char *end);
    char *lineRoom(qsizetype bytes);
    bool append(const char *from, const char *to);
    bool checkLineLength();
    qint64 lineUnits();
    bool endField();
    bool tooManyFields();
    bool endLine();
    qint64 lineNumber() const { return qint64(rows.rows()) + 1; }
    bool fail(LoadResult why, const QString &text);

    const char m_sep;
    const ByteSet m_plainStops;
    State m_state = FieldStart;
    bool m_lineOpen = false;     // a line has begun and not yet ended
    qint64 m_quoteLine = 0;      // where the quoted field being read began
    QByteArray m_line;           // the line's cells one after the other, then room for more
    qsizetype m_lineBytes = 0;   // how much of m_line the cells fill
    std::vector<quint32> m_ends; // end offset of each of its cells
    qint64 m_lineUnits = 0;      // UTF-16 units of the line up to m_unitsCounted
    qsizetype m_unitsCounted = 0;

    enum Encoding { Undecided, Utf8, Utf16 };
    Encoding m_encoding = Undecided;
    QByteArray m_head;  // the first bytes, until the byte order mark can be told
    QByteArray m_carry; // a character cut off by the end of the last piece
    // UTF-16 files, decoded and read as UTF-8.
    std::optional<QStringDecoder> m_decoder;
    bool m_littleEndian = false;
    bool m_highSurrogate = false; // the last UTF-16 unit decoded opens a pair
    QByteArray m_tail;            // the last bytes decoded, to tell a file cut off in a unit
    qint64 m_decoded = 0;
    QString m_text; // one piece of decoded text, its buffer reused
    bool m_holdsHigh = false;
    QChar m_heldHigh;
};

bool FlexGrid::TextReader::fail(LoadResult why, const QString &text)
{
    failure = why;
    error = text;
    return false;
}

bool FlexGrid::TextReader::feedBytes(QByteArrayView bytes)
{
    switch (m_encoding) {
    case Utf8:
        return feedUtf8(bytes);
    case Utf16:
        return feedUtf16(bytes);
    case Undecided:
        break;
    }
    m_head.append(bytes.data(), bytes.size());
    if (m_head.size() < 3)
        return true;
    const QByteArray head = std::exchange(m_head, QByteArray());
    return startDecoding(head);
}

// UTF-8 unless a byte order mark names UTF-16. The mark itself is dropped here, once: a
// second one is the text of the first cell.
bool FlexGrid::TextReader::startDecoding(QByteArrayView head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        m_encoding = Utf16;
        m_littleEndian = head.startsWith("\xFF\xFE");
        m_decoder.emplace(m_littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                          QStringConverter::Flag::ConvertInitialBom);
        return feedUtf16(head.sliced(2));
    }
    m_encoding = Utf8;
    return feedUtf8(head.startsWith("\xEF\xBB\xBF") ? head.sliced(3) : head);
}

bool FlexGrid::TextReader::feedUtf8(QByteArrayView bytes)
{
    const auto notUtf8 = [this] {
        return fail(loadMalformed, QStringLiteral("The file is not UTF-8 text."));
    };
    // A character cut by the end of a piece is checked and read once it is whole, so that a
    // line's length is only ever counted in whole characters.
    if (!m_carry.isEmpty()) {
        const qsizetype length = characterLength(uchar(m_carry[0]));
        const qsizetype take = std::min(length - m_carry.size(), bytes.size());
        m_carry.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_carry.size() < length)
            return true;
        if (!QByteArrayView(m_carry).isValidUtf8())
            return notUtf8();
        if (!parse(m_carry.constData(), m_carry.constData() + m_carry.size()))
            return false;
        m_carry.clear();
    }
    // The rest of the piece is checked before any of it is read, as strictly as Qt's decoder
    // (overlong forms, surrogates and code points beyond U+10FFFF are errors).
    const qsizetype cut = cutCharacter(bytes);
    const QByteArrayView whole = bytes.first(bytes.size() - cut);
    if (!whole.isValidUtf8())
        return notUtf8();
    m_carry.append(bytes.last(cut));
    return parse(whole.data(), whole.data() + whole.size());
}

bool FlexGrid::TextReader::feedUtf16(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    m_decoded += bytes.size();
    m_tail.append(bytes.last(std::min<qsizetype>(bytes.size(), 2)));
    m_tail = m_tail.right(2);
    m_text.resize(m_decoder->requiredSpace(bytes.size()) + 1);
    QChar *const begin = m_text.data();
    QChar *from = begin;
    if (m_holdsHigh)
        *from++ = m_heldHigh;
    QChar *const end = m_decoder->appendToBuffer(from, bytes);
    if (m_decoder->hasError() || !pairedSurrogates(QStringView(from, end)))
        return fail(loadMalformed, QStringLiteral("The file is not UTF-16 text."));
    // A high surrogate at the end waits for its partner in the next piece.
    QStringView text(begin, end);
    m_holdsHigh = !text.isEmpty() && text.back().isHighSurrogate();
    if (m_holdsHigh) {
        m_heldHigh = text.back();
        text.chop(1);
    }
    const QByteArray utf8 = text.toUtf8();
    return parse(utf8.constData(), utf8.constData() + utf8.size());
}

// The UTF-16 decoder passes a lone surrogate through; saved again it would become U+FFFD,
// so such a file could not read back as it was. A pair may straddle two pieces.
bool FlexGrid::TextReader::pairedSurrogates(QStringView text)
{
    for (const QChar c : text) {
        if (c.isHighSurrogate()) {
            if (m_highSurrogate)
                return false;
            m_highSurrogate = true;
        } else if (c.isLowSurrogate() != m_highSurrogate) {
            return false;
        } else {
            m_highSurrogate = false;
        }
    }
    return true;
}

bool FlexGrid::TextReader::endsInsideCharacter() const
{
    if (m_encoding == Utf8)
        return !m_carry.isEmpty();
    if (m_decoded % 2 != 0)
        return true;
    if (m_tail.size() < 2)
        return false;
    const auto byte = [this](int i) { return uchar(m_tail[i]); };
    const char16_t last =
        m_littleEndian ? char16_t(byte(1) << 8 | byte(0)) : char16_t(byte(0) << 8 | byte(1));
    return QChar::isHighSurrogate(last);
}

// The line's length in UTF-16 units, as the limit counts it: counted only once its bytes
// pass the limit (there are never fewer bytes than units), and then only what is new.
qint64 FlexGrid::TextReader::lineUnits()
{
    const char *const line = m_line.constData();
    for (; m_unitsCounted < m_lineBytes; ++m_unitsCounted) {
        const auto b = uchar(line[m_unitsCounted]);
        m_lineUnits += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return m_lineUnits;
}

bool FlexGrid::TextReader::checkLineLength()
{
    if (m_lineBytes > kMaxLineChars && lineUnits() > kMaxLineChars) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too wide for this program: line %1 is longer "
                                   "than %2 characters.")
                        .arg(number(lineNumber()), number(kMaxLineChars)));
    }
    return true;
}

/// Room for bytes more at the end of the line.
char *FlexGrid::TextReader::lineRoom(qsizetype bytes)
{
    if (m_lineBytes + bytes > m_line.size())
        m_line.resize(std::max(m_lineBytes + bytes, 2 * m_line.size()));
    return m_line.data() + m_lineBytes;
}

bool FlexGrid::TextReader::append(const char *from, const char *to)
{
    std::memcpy(lineRoom(to - from), from, std::size_t(to - from));
    m_lineBytes += to - from;
    return checkLineLength();
}

bool FlexGrid::TextReader::parse(const char *p, const char *const end)
{
    const char sep = m_sep;
    const ByteSet &stops = m_plainStops;
    while (p < end) {
        switch (m_state) {
        case AfterCR:
            // A CR ended the line; the LF of a CRLF belongs to it.
            m_state = FieldStart;
            if (*p == '\n')
                ++p;
            break;
        case FieldStart:
            m_lineOpen = true;
            if (*p == '"') {
                ++p;
                m_state = Quoted;
                m_quoteLine = lineNumber();
                break;
            }
            m_state = Plain;
            [[fallthrough]];
        case Plain: {
            // Plain text up to the next separator or line end, copied as it is scanned:
            // most fields are a few bytes long.
            char *const line = lineRoom(end - p);
            char *to = line;
            while (p < end && !stops[uchar(*p)])
                *to++ = *p++;
            m_lineBytes += to - line;
            if (!checkLineLength())
                return false;
            if (p == end)
                return true;
            const char ch = *p++;
            if (ch == sep) {
                m_state = FieldStart;
                if (!endField())
                    return false;
            } else {
                m_state = ch == '\r' ? AfterCR : FieldStart;
                if (!endLine())
                    return false;
            }
            break;
        }
        case Quoted: {
            // A quoted field runs to the quote that is not doubled, line ends included.
            const char *const start = p;
            const void *const quote = std::memchr(p, '"', std::size_t(end - p));
            p = quote ? static_cast<const char *>(quote) : end;
            if (!append(start, p))
                return false;
            if (p == end)
                return true;
            ++p;
            m_state = QuoteSeen;
            break;
        }
        case QuoteSeen: {
            const char ch = *p++;
            if (ch == '"') {
                if (!append(p - 1, p))
                    return false;
                m_state = Quoted;
            } else if (ch == sep) {
                m_state = FieldStart;
                if (!endField())
                    return false;
            } else if (ch == '\r' || ch == '\n') {
                m_state = ch == '\r' ? AfterCR : FieldStart;
                if (!endLine())
                    return false;
            } else {
                return fail(loadMalformed,
                            QStringLiteral("Text follows a closing quote in line %1.")
                                .arg(number(lineNumber())));
            }
            break;
        }
        }
    }
    return true;
}

bool FlexGrid::TextReader::tooManyFields()
{
    return fail(loadTooLarge, QStringLiteral("The file is too wide for this program: line %1 has "
                                             "more than %2 fields.")
                                  .arg(number(lineNumber()), number(kMaxCols)));
}

inline bool FlexGrid::TextReader::endField()
{
    m_ends.push_back(quint32(m_lineBytes));
    // A separator follows, so the line has one field more than this.
    return m_ends.size() < std::size_t(kMaxCols) || tooManyFields();
}

bool FlexGrid::TextReader::endLine()
{
    m_ends.push_back(quint32(m_lineBytes));
    if (m_ends.size() > std::size_t(kMaxCols))
        return tooManyFields();
    cols = std::max(cols, int(m_ends.size()));
    rows.appendRow(m_line.constData(), m_ends.data(), int(m_ends.size()));
    m_lineBytes = 0;
    m_ends.clear();
    m_lineUnits = 0;
    m_unitsCounted = 0;
    m_lineOpen = false;
    if (rows.rows() > kMaxRows) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too long for this program: more than %1 lines.")
                        .arg(number(kMaxRows)));
    }
    if (qint64(rows.rows()) * cols > kMaxCells) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too large for this program: more than %1 cells "
                                   "(%2 lines of up to %3 fields).")
                        .arg(number(kMaxCells), number(qint64(rows.rows())), number(cols)));
    }
    return true;
}

bool FlexGrid::TextReader::finish()
{
    if (m_encoding == Undecided && !startDecoding(std::exchange(m_head, QByteArray())))
        return false;
    if (endsInsideCharacter())
        return fail(loadMalformed, QStringLiteral("The file ends inside a character."));
    if (m_state == Quoted) {
        return fail(loadMalformed,
                    QStringLiteral("A quoted field that begins in line %1 is not closed.")
                        .arg(number(m_quoteLine)));
    }
    return !m_lineOpen || endLine();
}

bool FlexGrid::fromText(const QByteArray &bytes, QChar sep, qsizetype pieceBytes)
{
    m_loadResult = loadOk;
    if (!isSeparator(sep))
        return failLoad(loadUnreadable, QStringLiteral("Unknown field separator."));
    if (bytes.size() > kMaxFileBytes)
        return failLoad(loadTooLarge, tooLargeText(bytes.size()));
    TextReader reader(char(sep.unicode()));
    const qsizetype piece = std::max<qsizetype>(pieceBytes, 1);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (!reader.feedBytes(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))))
            return failLoad(reader.failure, reader.error);
    }
    if (!reader.finish())
        return failLoad(reader.failure, reader.error);
    adopt(reader);
    return true;
}

bool FlexGrid::LoadGrid(const QString &fileName, int format)
{
    m_loadResult = loadOk;
    char sep;
    if (!separatorOf(format, sep))
        return failLoad(loadUnreadable, m_error);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return failLoad(loadUnreadable,
                        QStringLiteral("Cannot read \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    return load(file, sep, fileName);
}

bool FlexGrid::LoadGrid(QIODevice &device, int format)
{
    m_loadResult = loadOk;
    char sep;
    if (!separatorOf(format, sep))
        return failLoad(loadUnreadable, m_error);
    const auto *file = qobject_cast<QFileDevice *>(&device);
    return load(device, sep, file ? file->fileName() : QString());
}

bool FlexGrid::load(QIODevice &device, char sep, const QString &name)
{
    const auto unreadable = [&] {
        const QString what =
            name.isEmpty() ? QStringLiteral("the data")
                           : QLatin1Char('"') + QDir::toNativeSeparators(name) + QLatin1Char('"');
        return failLoad(loadUnreadable,
                        QStringLiteral("Cannot read %1: %2").arg(what, device.errorString()));
    };
    if (!device.isReadable())
        return unreadable();
    // A device or pipe tells no size: the count of the bytes read stops it instead.
    if (!device.isSequential() && device.size() > kMaxFileBytes)
        return failLoad(loadTooLarge, tooLargeText(device.size()));
    TextReader reader(sep);
    // Sample lines are some 60 bytes long; only the part of the room filled takes memory.
    if (!device.isSequential())
        reader.rows.reserve(int(std::min<qint64>(device.size() / 32 + 64, kMaxRows + 1)));
    QByteArray piece(kReadPieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = device.read(piece.data(), piece.size());
        if (got < 0)
            return unreadable();
        if (got == 0)
            break;
        total += got;
        if (total > kMaxFileBytes)
            return failLoad(loadTooLarge, tooLargeText(total));
        if (!reader.feedBytes(QByteArrayView(piece.constData(), got)))
            return failLoad(reader.failure, reader.error);
    }
    if (!reader.finish())
        return failLoad(reader.failure, reader.error);
    adopt(reader);
    return true;
}

bool FlexGrid::failLoad(LoadResult why, const QString &text)
{
    m_loadResult = why;
    m_error = text;
    return false;
}

QString FlexGrid::tooLargeText(qint64 bytes)
{
    const qint64 mb = 1 << 20;
    return QStringLiteral("The file is too large for this program: %1 MB, at most %2 MB.")
        .arg(number((bytes + mb - 1) / mb), number(kMaxFileBytes / mb));
}

void FlexGrid::adopt(TextReader &reader)
{
    // Cells beyond a shorter line's end read as "", so no row needs padding. Row and column
    // sizes belong to the grid, not to the file: they stay.
    m_cells = std::move(reader.rows);
    m_cols = reader.cols;
    m_error.clear();
    m_loadResult = loadOk;
}

// ---------------------------------------------------------------- writing

/// Writes the lines of the grid, straight from the cells' bytes, a piece at a time.
class FlexGrid::TextWriter
{
  public:
    TextWriter(const FlexGrid &grid, char sep)
        : m_grid(grid), m_sep(sep), m_special(byteSet({sep, '"', '\r', '\n'})),
          m_cells(std::size_t(std::max(grid.m_cols, 1)))
    {
    }

    /// The next lines, at least minBytes of them unless the grid ends first; empty at the
    /// end. Valid until the next call.
    QByteArrayView next(qsizetype minBytes);
    /// Room for this many bytes of text.
    void reserve(qsizetype bytes) { m_out.resize(std::max(bytes, m_out.size())); }
    /// The text of the last call of next(), taken.
    QByteArray take()
    {
        m_out.truncate(m_used);
        return std::move(m_out);
    }

  private:
    const FlexGrid &m_grid;
    const char m_sep;
    const ByteSet m_special;
    std::vector<QByteArrayView> m_cells;
    QByteArray m_out; // its size is room: the text fills m_used bytes of it
    qsizetype m_used = 0;
    int m_row = 0;
};

QByteArrayView FlexGrid::TextWriter::next(qsizetype minBytes)
{
    const int cols = m_grid.m_cols;
    m_used = 0;
    for (; m_row < m_grid.Rows() && m_used < minBytes; ++m_row) {
        m_grid.m_cells.rowCells(m_row, m_cells.data(), cols);
        qsizetype most = cols + 2; // every cell quoted, with every byte a doubled quote
        for (int c = 0; c < cols; ++c)
            most += 2 * m_cells[std::size_t(c)].size() + 2;
        if (m_used + most > m_out.size())
            m_out.resize(std::max(m_used + most, m_out.size() + m_out.size() / 2));
        char *const begin = m_out.data();
        char *o = begin + m_used;
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                *o++ = m_sep;
            o = writeField(o, m_cells[std::size_t(c)], m_special);
        }
        *o++ = '\r';
        *o++ = '\n';
        m_used = o - begin;
    }
    return QByteArrayView(m_out.constData(), m_used);
}

QByteArray FlexGrid::toText(QChar separator) const
{
    Q_ASSERT(isSeparator(separator));
    TextWriter writer(*this, char(separator.unicode()));
    // Sized once for the usual case of few quoted fields.
    writer.reserve(qsizetype(m_cells.textBytes() + qint64(Rows()) * (m_cols + 2)));
    writer.next(std::numeric_limits<qsizetype>::max());
    return writer.take();
}

bool FlexGrid::SaveGrid(const QString &fileName, int format)
{
    char sep;
    if (!separatorOf(format, sep))
        return false;
    // Written in pieces: a week of samples is never held a second time as text.
    TextWriter writer(*this, sep);
    const auto next = [&writer] { return writer.next(kReadPieceBytes); };
    if (SafeSave::replaceFile(fileName, next, &m_error) != SafeSave::Saved)
        return false;
    m_error.clear();
    return true;
}
