#include "platform/FlexGrid.h"

#include "platform/registry/SafeSave.h"

#include <algorithm>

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

QByteArrayView FlexGrid::cellUtf8(int row, int col) const
{
    m_utf8.resize(1);
    m_utf8[0] = cellView(row, col).toUtf8();
    return m_utf8[0];
}

int FlexGrid::rowUtf8(int row, QByteArrayView *cells, int count) const
{
    m_utf8.resize(std::size_t(count));
    for (int c = 0; c < count; ++c) {
        m_utf8[std::size_t(c)] = cellView(row, c).toUtf8();
        cells[c] = m_utf8[std::size_t(c)];
    }
    return count;
}
