#include "platform/FlexGrid.h"

#include "platform/registry/SafeSave.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace
{

// A field is quoted when a plain write would not read back the same: it holds the
// separator, a quote or a line break, or begins or ends with a blank.
bool needsQuotes(QStringView cell, QChar sep)
{
    if (cell.isEmpty())
        return false;
    const auto isBlank = [](QChar ch) { return ch == u' ' || ch == u'\t'; };
    if (isBlank(cell.front()) || isBlank(cell.back()))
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

} // namespace

void FlexGrid::Clear()
{
    for (Row &row : m_rows) {
        row.text.clear();
        row.ends.clear();
    }
}

void FlexGrid::setRows(int rows)
{
    if (rows < 0)
        rows = 0;
    reserveRowsFor(rows);
    m_rows.resize(std::size_t(rows));
}

void FlexGrid::setCols(int cols)
{
    if (cols < 0)
        cols = 0;
    if (cols < m_cols) {
        for (Row &row : m_rows) {
            if (row.ends.size() <= std::size_t(cols))
                continue;
            row.text.truncate(cols == 0 ? 0 : int(row.ends[std::size_t(cols) - 1]));
            row.ends.resize(std::size_t(cols));
        }
    }
    m_cols = cols;
}

bool FlexGrid::checkCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < m_cols;
}

QStringView FlexGrid::Row::cell(std::size_t c) const
{
    if (c >= ends.size())
        return {};
    const quint32 start = c == 0 ? 0 : ends[c - 1];
    return QStringView(text).mid(start, ends[c] - start);
}

QStringView FlexGrid::cellView(int row, int col) const
{
    return checkCell(row, col) ? m_rows[std::size_t(row)].cell(std::size_t(col)) : QStringView();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    return cellView(row, col).toString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (!checkCell(row, col))
        return;
    Row &r = m_rows[std::size_t(row)];
    const auto c = std::size_t(col);
    if (c >= r.ends.size()) {
        if (text.isEmpty())
            return;
        r.ends.resize(c + 1, quint32(r.text.size()));
    }
    const quint32 start = c == 0 ? 0 : r.ends[c - 1];
    const quint32 oldLen = r.ends[c] - start;
    r.text.replace(int(start), int(oldLen), text);
    const qint64 delta = qint64(text.size()) - qint64(oldLen);
    for (std::size_t i = c; i < r.ends.size(); ++i)
        r.ends[i] = quint32(qint64(r.ends[i]) + delta);
}

void FlexGrid::AddItem(const QString &item)
{
    reserveRowsFor(Rows() + 1);
    Row row;
    if (!item.isEmpty()) {
        const QList<QStringView> fields = QStringView(item).split(u'\t');
        const auto count = std::min<std::size_t>(std::size_t(fields.size()), std::size_t(m_cols));
        row.text.reserve(item.size());
        row.ends.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            row.text += fields[qsizetype(i)];
            row.ends.push_back(quint32(row.text.size()));
        }
    }
    m_rows.push_back(std::move(row));
}

void FlexGrid::reserveRowsFor(int rows)
{
    // Grow by half again so that appending one row at a time stays amortised O(1).
    if (std::size_t(rows) > m_rows.capacity())
        m_rows.reserve(std::max<std::size_t>(std::size_t(rows), m_rows.capacity() * 3 / 2 + 16));
}

bool FlexGrid::separatorOf(int format, QChar &sep)
{
    switch (format) {
    case flexFileCommaText:
        sep = u',';
        return true;
    case flexFileTabText:
        sep = u'\t';
        return true;
    default:
        m_error = QStringLiteral("Unknown file format %1.").arg(format);
        return false;
    }
}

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

bool FlexGrid::fromText(const QByteArray &bytes, QChar sep)
{
    // The decoder drops a leading byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        m_error = QStringLiteral("The file is not UTF-8 text.");
        return false;
    }

    std::vector<Row> rows;
    int cols = 0;
    Row row;
    const qsizetype n = text.size();
    qsizetype i = 0;
    qsizetype fieldStart = 0; // where the current field begins in row.text
    bool lineOpen = false;    // a line has begun and not yet been ended
    const auto isFieldEnd = [&](QChar ch) { return ch == sep || ch == u'\r' || ch == u'\n'; };

    const auto endField = [&] {
        row.ends.push_back(quint32(row.text.size()));
        fieldStart = row.text.size();
    };
    const auto endLine = [&] {
        endField();
        cols = std::max(cols, int(row.ends.size()));
        // A row of empty cells needs no offsets.
        if (row.text.isEmpty())
            row.ends.clear();
        // Sample rows look alike: size the next row like this one.
        const qsizetype length = row.text.size();
        const std::size_t fields = row.ends.size();
        rows.push_back(std::move(row));
        row = Row();
        row.text.reserve(length);
        row.ends.reserve(fields);
        fieldStart = 0;
        lineOpen = false;
    };

    while (i < n) {
        lineOpen = true;
        if (text[i] == u'"' && row.text.size() == fieldStart) {
            // Quoted field: runs to the quote that is not doubled.
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar ch = text[i++];
                if (ch != u'"') {
                    row.text += ch;
                } else if (i < n && text[i] == u'"') {
                    row.text += u'"';
                    ++i;
                } else {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                m_error = QStringLiteral("A quoted field is not closed.");
                return false;
            }
            if (i < n && !isFieldEnd(text[i])) {
                m_error =
                    QStringLiteral("Text follows a closing quote in line %1.").arg(rows.size() + 1);
                return false;
            }
            continue;
        }
        // Plain text up to the next separator or line end, taken in one piece.
        const qsizetype start = i;
        while (i < n && !isFieldEnd(text[i]))
            ++i;
        row.text += QStringView(text).mid(start, i - start);
        if (i == n)
            break;
        const QChar ch = text[i++];
        if (ch == sep) {
            endField();
        } else {
            if (ch == u'\r' && i < n && text[i] == u'\n')
                ++i;
            endLine();
        }
    }
    if (lineOpen)
        endLine();

    // Cells beyond a shorter line's end read as "", so no row needs padding.
    m_rows = std::move(rows);
    m_cols = cols;
    m_rowHeights.clear();
    m_colWidths.clear();
    return true;
}

bool FlexGrid::SaveGrid(const QString &fileName, int format)
{
    QChar sep;
    if (!separatorOf(format, sep))
        return false;
    if (SafeSave::replaceFile(fileName, toText(sep), &m_error) != SafeSave::Saved)
        return false;
    m_error.clear();
    return true;
}

bool FlexGrid::LoadGrid(const QString &fileName, int format)
{
    QChar sep;
    if (!separatorOf(format, sep))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    if (!fromText(bytes, sep))
        return false;
    m_error.clear();
    return true;
}
