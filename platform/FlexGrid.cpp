/*
 * Holds the grid's cells in a PackedRows store and its column count apart from it, reading and
 * writing single cells by row and column. Every access is bounded by Rows() and m_cols: an
 * out-of-range read gives empty bytes and an out-of-range write does nothing. AddItem appends rows
 * from tab-separated text, and separatorOf maps a file format number to the field separator the
 * load and save code use.
 */
#include "platform/FlexGrid.h"

#include "platform/registry/WholeText.h"

#include <algorithm>
#include <vector>

void FlexGrid::Clear()
{
    m_cells.clear();
}

void FlexGrid::setRows(int rows)
{
    // A negative count empties the rows rather than failing.
    m_cells.resize(std::max(rows, 0));
}

void FlexGrid::setCols(int cols)
{
    cols = std::max(cols, 0);
    // Narrowing drops the stored cells beyond the new width; widening stores nothing, since
    // unwritten cells read as empty.
    if (cols < m_cols)
        m_cells.truncateCols(cols);
    m_cols = cols;
}

bool FlexGrid::checkCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < m_cols;
}

QByteArrayView FlexGrid::cellUtf8(int row, int col) const
{
    return checkCell(row, col) ? m_cells.cell(row, col) : QByteArrayView();
}

int FlexGrid::rowUtf8(int row, QByteArrayView *cells, int count) const
{
    return m_cells.rowCells(row, cells, count);
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    return TextOf(cellUtf8(row, col));
}

QString FlexGrid::TextOf(QByteArrayView bytes)
{
    // A U+FEFF at the start is the cell's text, not a byte order mark.
    return vkreg::textFromUtf8(bytes);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (!checkCell(row, col))
        return;
    // Most cells are short numbers: those are written without a UTF-8 copy on the heap.
    char ascii[32];
    // A text of up to 32 characters, all ASCII, is copied to the stack; one non-ASCII character or
    // a longer text falls back to toUtf8.
    if (text.size() <= qsizetype(sizeof ascii)) {
        qsizetype n = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x80)
                break;
            ascii[n++] = char(ch.unicode());
        }
        if (n == text.size()) {
            m_cells.setCell(row, col, QByteArrayView(ascii, n));
            return;
        }
    }
    m_cells.setCell(row, col, text.toUtf8());
}

void FlexGrid::AddItem(const QString &item)
{
    // An empty item or a grid without columns still appends one row, with no cells.
    if (item.isEmpty() || m_cols == 0) {
        m_cells.appendRow(nullptr, nullptr, 0);
        return;
    }
    // The fields without their tabs, one after the other.
    QByteArray text = item.toUtf8();
    char *const bytes = text.data();
    std::vector<quint32> ends;
    qsizetype to = 0;
    // The tabs are squeezed out in place: "1\t22\t3" becomes "1223" with ends 1, 3 and 4. Fields
    // past m_cols are dropped, and from <= size lets a trailing tab add an empty last field.
    for (qsizetype from = 0; from <= text.size() && int(ends.size()) < m_cols;) {
        qsizetype tab = text.indexOf('\t', from);
        if (tab < 0)
            tab = text.size();
        std::copy(bytes + from, bytes + tab, bytes + to);
        to += tab - from;
        ends.push_back(quint32(to));
        from = tab + 1;
    }
    m_cells.appendRow(bytes, ends.data(), int(ends.size()));
}

bool FlexGrid::separatorOf(int format, char &sep)
{
    switch (format) {
    case flexFileCommaText:
        sep = ',';
        return true;
    case flexFileTabText:
        sep = '\t';
        return true;
    default:
        // An unknown format also leaves its reason in m_error for errorString().
        m_error = QStringLiteral("Unknown file format %1.").arg(format);
        return false;
    }
}
