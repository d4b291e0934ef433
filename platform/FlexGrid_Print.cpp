// FlexGrid: the whole grid printed as a table.
//
// Every row and column is printed except those sized 0 (the sheet's unused row 0 and
// column 0). A column is as wide as its widest cell, at most a page wide (a longer text is
// cut with an ellipsis). Columns are placed left to right while they fit the page's width;
// the next column starts a new band, so a sheet too wide for the paper prints as several
// bands of whole columns. Each band prints every row, as many pages as that takes, before
// the next band begins.
#include "platform/FlexGrid.h"

#include "platform/CommonDialog.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace
{

constexpr double kFontPoints = 9.0;

/// One line of text as printed: line breaks and tabs become blanks.
QString printedText(QStringView cell)
{
    QString text = cell.toString();
    for (QChar &ch : text) {
        if (ch == u'\r' || ch == u'\n' || ch == u'\t')
            ch = u' ';
    }
    return text;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

struct Band {
    std::vector<int> cols;
};

} // namespace

bool FlexGrid::PrintGrid()
{
    QPrinter &printer = CommonDialog::Printer();
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_error = QStringLiteral("The printer could not be started.");
        return false;
    }
    QFont font = QGuiApplication::font();
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double pageWidth = printer.width();
    const double pageHeight = printer.height();
    const double pad = metrics.averageCharWidth() / 2;
    const double rowHeight = std::ceil(metrics.height() * 1.4);

    std::vector<int> rows;
    for (int r = 0; r < Rows(); ++r) {
        if (RowHeight(r) != 0)
            rows.push_back(r);
    }
    std::vector<int> cols;
    std::vector<double> widths(std::size_t(std::max(m_cols, 0)), 0.0);
    for (int c = 0; c < m_cols; ++c) {
        if (ColWidth(c) == 0)
            continue;
        cols.push_back(c);
        double width = metrics.averageCharWidth() * 2;
        for (const int r : rows) {
            const QString cell = TextMatrix(r, c);
            if (!cell.isEmpty())
                width = std::max(width, metrics.horizontalAdvance(printedText(cell)));
        }
        widths[std::size_t(c)] = std::min(std::ceil(width + 2 * pad), pageWidth);
    }

    std::vector<Band> bands;
    double used = pageWidth;
    for (const int c : cols) {
        if (used + widths[std::size_t(c)] > pageWidth) {
            bands.emplace_back();
            used = 0;
        }
        bands.back().cols.push_back(c);
        used += widths[std::size_t(c)];
    }

    painter.setPen(QPen(Qt::gray, 0));
    bool firstPage = true;
    for (const Band &band : bands) {
        double y = pageHeight; // a band begins on a page of its own
        for (const int r : rows) {
            if (y + rowHeight > pageHeight) {
                if (!firstPage)
                    printer.newPage();
                firstPage = false;
                y = 0;
            }
            double x = 0;
            for (const int c : band.cols) {
                const double width = widths[std::size_t(c)];
                const QRectF box(x, y, width, rowHeight);
                painter.setPen(QPen(Qt::gray, 0));
                painter.drawRect(box);
                const QString cell = TextMatrix(r, c);
                if (!cell.isEmpty()) {
                    const QString text = printedText(cell);
                    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
                    painter.setPen(Qt::black);
                    painter.drawText(inner,
                                     Qt::AlignVCenter | Qt::TextSingleLine |
                                         (isNumber(text) ? Qt::AlignRight : Qt::AlignLeft),
                                     metrics.elidedText(text, Qt::ElideRight, inner.width()));
                }
                x += width;
            }
            y += rowHeight;
        }
    }
    painter.end();
    m_error.clear();
    return true;
}
