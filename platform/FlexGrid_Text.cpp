// FlexGrid: the grid as delimited text, written and read back cell for cell.
#include "platform/FlexGrid.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>

namespace
{

bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

// A field is quoted when a plain write would not read back the same: it holds the
// separator, a quote or a line break, begins or ends with a blank, or begins with the
// character that a reader takes for a byte order mark at the start of a file.
bool needsQuotes(QStringView cell, QChar sep)
{
    if (cell.isEmpty())
        return false;
    if (isBlank(cell.front()) || isBlank(cell.back()) || cell.front() == QChar::ByteOrderMark)
        return true;
    for (const QChar ch : cell) {
        if (ch == sep || ch == u'"' || ch == u'\r' || ch == u'\n')
            return true;
    }
    return false;
}

void appendField(QString &line, QStringView cell, QChar sep)
{
    if (!needsQuotes(cell, sep)) {
        line += cell;
        return;
    }
    line += u'"';
    for (const QChar ch : cell) {
        if (ch == u'"')
            line += u'"';
        line += ch;
    }
    line += u'"';
}

QString number(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

// ---------------------------------------------------------------- reading

/// Turns the bytes of a file, handed over in pieces of any size, into rows. Memory grows
/// with the cells read, never with the widest line times the number of lines.
class FlexGrid::TextReader
{
  public:
    explicit TextReader(QChar sep) : m_sep(sep.unicode()) {}

    /// The next bytes of the file; false when the file is refused.
    bool feedBytes(QByteArrayView bytes);
    /// After the last bytes; false when the file is refused.
    bool finish();

    std::deque<Row> rows; // no moves of the rows read so far as more come
    int cols = 0;
    LoadResult failure = loadOk;
    QString error;

  private:
    enum State { FieldStart, Plain, Quoted, QuoteSeen, AfterCR };

    bool startDecoding(const QByteArray &head);
    bool decode(QByteArrayView bytes);
    bool endsInsideCharacter() const;
    bool pairedSurrogates(QStringView text);
    bool parse(QStringView text);
    bool append(const char16_t *from, const char16_t *to);
    bool endField();
    bool endLine();
    qint64 lineNumber() const { return qint64(rows.size()) + 1; }
    bool fail(LoadResult why, const QString &text);

    const char16_t m_sep;
    State m_state = FieldStart;
    bool m_lineOpen = false; // a line has begun and not yet ended
    qint64 m_quoteLine = 0;  // where the quoted field being read began
    Row m_row;

    std::optional<QStringDecoder> m_decoder;
    bool m_utf16 = false;
    bool m_littleEndian = false;
    bool m_highSurrogate = false; // the last UTF-16 unit decoded opens a pair
    QByteArray m_head; // the first bytes, until the byte order mark can be told
    QByteArray m_tail; // the last bytes decoded, to tell a file cut off inside a character
    qint64 m_decoded = 0;
    QString m_text; // one piece of decoded text, its buffer reused
};

bool FlexGrid::TextReader::fail(LoadResult why, const QString &text)
{
    failure = why;
    error = text;
    return false;
}

bool FlexGrid::TextReader::feedBytes(QByteArrayView bytes)
{
    if (m_decoder)
        return decode(bytes);
    m_head.append(bytes.data(), bytes.size());
    if (m_head.size() < 3)
        return true;
    return startDecoding(std::exchange(m_head, QByteArray()));
}

// UTF-8 unless a byte order mark names UTF-16. The mark itself is dropped here, once: a
// second one is the text of the first cell.
bool FlexGrid::TextReader::startDecoding(const QByteArray &head)
{
    auto encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    }
    m_utf16 = encoding != QStringConverter::Utf8;
    m_littleEndian = encoding == QStringConverter::Utf16LE;
    m_decoder.emplace(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(head).sliced(skip));
}

bool FlexGrid::TextReader::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    m_decoded += bytes.size();
    const qsizetype keep = std::min<qsizetype>(bytes.size(), 4);
    m_tail.append(bytes.sliced(bytes.size() - keep).data(), keep);
    m_tail = m_tail.right(4);
    m_text.resize(m_decoder->requiredSpace(bytes.size()));
    const QChar *const end = m_decoder->appendToBuffer(m_text.data(), bytes);
    if (m_decoder->hasError()) {
        return fail(loadMalformed, m_utf16 ? QStringLiteral("The file is not UTF-16 text.")
                                           : QStringLiteral("The file is not UTF-8 text."));
    }
    const QStringView text(m_text.constData(), end - m_text.constData());
    if (m_utf16 && !pairedSurrogates(text))
        return fail(loadMalformed, QStringLiteral("The file is not UTF-16 text."));
    return parse(text);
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

// The decoder keeps an unfinished character for the next piece, so one cut off at the end
// of the file would pass unnoticed.
bool FlexGrid::TextReader::endsInsideCharacter() const
{
    const auto byte = [this](qsizetype fromEnd) { return uchar(m_tail[m_tail.size() - fromEnd]); };
    if (m_utf16) {
        if (m_decoded % 2 != 0)
            return true;
        if (m_tail.size() < 2)
            return false;
        const char16_t last =
            m_littleEndian ? char16_t(byte(1) << 8 | byte(2)) : char16_t(byte(2) << 8 | byte(1));
        return QChar::isHighSurrogate(last);
    }
    qsizetype continuation = 0;
    while (continuation < m_tail.size() && (byte(continuation + 1) & 0xC0) == 0x80)
        ++continuation;
    if (continuation == m_tail.size())
        return false;
    const uchar lead = byte(continuation + 1);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return continuation + 1 < length;
}

bool FlexGrid::TextReader::append(const char16_t *from, const char16_t *to)
{
    m_row.text.append(reinterpret_cast<const QChar *>(from), to - from);
    if (m_row.text.size() > kMaxLineChars) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too wide for this program: line %1 is longer "
                                   "than %2 characters.")
                        .arg(number(lineNumber()), number(kMaxLineChars)));
    }
    return true;
}

bool FlexGrid::TextReader::parse(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    const char16_t sep = m_sep;
    while (p < end) {
        switch (m_state) {
        case AfterCR:
            // A CR ended the line; the LF of a CRLF belongs to it.
            m_state = FieldStart;
            if (*p == u'\n')
                ++p;
            break;
        case FieldStart:
            m_lineOpen = true;
            if (*p == u'"') {
                ++p;
                m_state = Quoted;
                m_quoteLine = lineNumber();
                break;
            }
            m_state = Plain;
            [[fallthrough]];
        case Plain: {
            // Plain text up to the next separator or line end, taken in one piece.
            const char16_t *const start = p;
            while (p < end && *p != sep && *p != u'\r' && *p != u'\n')
                ++p;
            if (!append(start, p))
                return false;
            if (p == end)
                return true;
            const char16_t ch = *p++;
            if (ch == sep) {
                m_state = FieldStart;
                if (!endField())
                    return false;
            } else {
                m_state = ch == u'\r' ? AfterCR : FieldStart;
                if (!endLine())
                    return false;
            }
            break;
        }
        case Quoted: {
            // A quoted field runs to the quote that is not doubled, line ends included.
            const char16_t *const start = p;
            while (p < end && *p != u'"')
                ++p;
            if (!append(start, p))
                return false;
            if (p == end)
                return true;
            ++p;
            m_state = QuoteSeen;
            break;
        }
        case QuoteSeen: {
            const char16_t ch = *p++;
            if (ch == u'"') {
                m_row.text += u'"';
                m_state = Quoted;
            } else if (ch == sep) {
                m_state = FieldStart;
                if (!endField())
                    return false;
            } else if (ch == u'\r' || ch == u'\n') {
                m_state = ch == u'\r' ? AfterCR : FieldStart;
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

bool FlexGrid::TextReader::endField()
{
    m_row.ends.push_back(quint32(m_row.text.size()));
    // A separator follows, so the line has one field more than this.
    if (m_row.ends.size() >= std::size_t(kMaxCols)) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too wide for this program: line %1 has more "
                                   "than %2 fields.")
                        .arg(number(lineNumber()), number(kMaxCols)));
    }
    return true;
}

bool FlexGrid::TextReader::endLine()
{
    m_row.ends.push_back(quint32(m_row.text.size()));
    if (m_row.ends.size() > std::size_t(kMaxCols)) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too wide for this program: line %1 has more "
                                   "than %2 fields.")
                        .arg(number(lineNumber()), number(kMaxCols)));
    }
    cols = std::max(cols, int(m_row.ends.size()));
    const qsizetype length = m_row.text.size();
    const std::size_t fields = m_row.ends.size();
    if (length == 0) {
        // A row of empty cells holds nothing at all.
        m_row = Row();
    } else if (m_row.text.capacity() > 2 * length + 64) {
        m_row.text.squeeze(); // sized for a longer line before it
    }
    rows.push_back(std::move(m_row));
    m_lineOpen = false;
    if (rows.size() > std::size_t(kMaxRows)) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too long for this program: more than %1 lines.")
                        .arg(number(kMaxRows)));
    }
    if (qint64(rows.size()) * cols > kMaxCells) {
        return fail(loadTooLarge,
                    QStringLiteral("The file is too large for this program: more than %1 cells "
                                   "(%2 lines of up to %3 fields).")
                        .arg(number(kMaxCells), number(qint64(rows.size())), number(cols)));
    }
    // Sample rows look alike: size the next row like this one.
    m_row = Row();
    m_row.text.reserve(length);
    m_row.ends.reserve(fields);
    return true;
}

bool FlexGrid::TextReader::finish()
{
    if (!m_decoder && !startDecoding(std::exchange(m_head, QByteArray())))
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
    if (bytes.size() > kMaxFileBytes)
        return failLoad(loadTooLarge, tooLargeText(bytes.size()));
    TextReader reader(sep);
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
    QChar sep;
    if (!separatorOf(format, sep))
        return failLoad(loadUnreadable, m_error);
    QFile file(fileName);
    const auto unreadable = [&] {
        return failLoad(loadUnreadable,
                        QStringLiteral("Cannot read \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // A device or pipe tells no size: the count of the bytes read stops it instead.
    if (!file.isSequential() && file.size() > kMaxFileBytes)
        return failLoad(loadTooLarge, tooLargeText(file.size()));
    TextReader reader(sep);
    QByteArray piece(kReadPieceBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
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
    std::vector<Row> rows;
    rows.reserve(reader.rows.size());
    std::move(reader.rows.begin(), reader.rows.end(), std::back_inserter(rows));
    reader.rows.clear();
    m_rows = std::move(rows);
    m_cols = reader.cols;
    m_error.clear();
    m_loadResult = loadOk;
}

// ---------------------------------------------------------------- writing

QByteArray FlexGrid::toText(QChar separator) const
{
    // Each line is encoded straight onto the end of the text, with no copy of its own.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray out;
    QString line;
    for (const Row &row : m_rows) {
        line.clear();
        for (int c = 0; c < m_cols; ++c) {
            if (c > 0)
                line += separator;
            appendField(line, row.cell(std::size_t(c)), separator);
        }
        line += u"\r\n";
        const qsizetype used = out.size();
        const qsizetype room = encoder.requiredSpace(line.size());
        if (used + room > out.capacity())
            out.reserve(std::max(used + room, out.capacity() * 3 / 2));
        out.resize(used + room);
        char *const end = encoder.appendToBuffer(out.data() + used, line);
        out.truncate(end - out.constData());
    }
    return out;
}
