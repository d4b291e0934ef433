/*
 * Reads the first page of a PDF with the poppler tools. pdftotext -bbox lists the page size and
 * every word with its box in points, and regular expressions pick these out. pdftoppm renders the
 * same page to PNG at the given dpi, which is kept in RGB32. Points and pixels convert through
 * m_pixelsPerPoint, and boundsOf scans the picture for the pixels a predicate calls ink, returning
 * their bounding box in points. A failed read leaves its reason in m_error.
 */
#include "tests/support/PrintedPage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

bool run(const QString &program, const QStringList &arguments, QByteArray *output, QString &error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error = program + QStringLiteral(" failed (is poppler-utils installed?): ") +
                QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

bool PrintedPage::read(const QString &pdf, int dpi)
{
    // Words and picture are cleared first, so a failed read never leaves those of an earlier page.
    m_words.clear();
    m_picture = QImage();
    // A PDF has 72 points to the inch, so 144 dpi gives 2 pixels per point.
    m_pixelsPerPoint = dpi / 72.0;

    QByteArray html;
    // -f 1 -l 1 limits the work to the first page, and "-" sends the listing to stdout.
    if (!run(QStringLiteral("pdftotext"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
              QStringLiteral("-bbox"), pdf, QStringLiteral("-")},
             &html, m_error))
        return false;
    const QString text = QString::fromUtf8(html);
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch size = page.match(text);
    if (!size.hasMatch()) {
        m_error = QStringLiteral("no page in ") + pdf;
        return false;
    }
    m_size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    // A word matches only with its attributes in this order. Its text holds no '<' because the
    // tool escapes it, and unescaped restores it.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        m_words.append({unescaped(m.captured(5)),
                        QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }

    // The folder and the PNG in it are deleted when read returns, which is after the image has
    // been loaded into memory.
    QTemporaryDir dir;
    // -singlefile makes pdftoppm write exactly base + ".png", with no page number in the name.
    const QString base = dir.filePath(QStringLiteral("page"));
    if (!run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
              QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), pdf, base},
             nullptr, m_error))
        return false;
    // RGB32 lets boundsOf read every scan line as an array of QRgb.
    m_picture = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    if (m_picture.isNull()) {
        m_error = QStringLiteral("pdftoppm wrote no picture of ") + pdf;
        return false;
    }
    return true;
}

QList<PrintedPage::Word> PrintedPage::words(const QString &text) const
{
    QList<Word> found;
    for (const Word &w : m_words) {
        if (w.text == text)
            found.append(w);
    }
    return found;
}

QRect PrintedPage::toPixels(const QRectF &points) const
{
    // Rounding outward covers every pixel the box touches. At 2 pixels per point, left 10.3 gives
    // floor(20.6) = 20, and right 12.1 gives ceil(24.2) = 25.
    const int left = int(std::floor(points.left() * m_pixelsPerPoint));
    const int top = int(std::floor(points.top() * m_pixelsPerPoint));
    const int right = int(std::ceil(points.right() * m_pixelsPerPoint));
    const int bottom = int(std::ceil(points.bottom() * m_pixelsPerPoint));
    // QRect's right and bottom are inclusive, hence the minus one: columns 20 to 24 in the
    // example.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRectF PrintedPage::toPoints(const QRect &pixels) const
{
    // This uses the width, so each pixel counts in full: columns 20 to 24 are 5 pixels wide and
    // give 2.5 points from 10.0.
    return QRectF(pixels.x() / m_pixelsPerPoint, pixels.y() / m_pixelsPerPoint,
                  pixels.width() / m_pixelsPerPoint, pixels.height() / m_pixelsPerPoint);
}

QRectF PrintedPage::boundsOf(const std::function<bool(QRgb)> &inked, const QRectF &area) const
{
    // An empty area means the whole picture. The intersection keeps every scanned pixel inside the
    // image.
    const QRect within =
        (area.isEmpty() ? m_picture.rect() : toPixels(area)).intersected(m_picture.rect());
    // These start as sentinels, and right stays -1 when no pixel passes the test.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = -1;
    int bottom = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!inked(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Nothing inked gives an empty QRectF.
    if (right < 0)
        return {};
    return toPoints(QRect(QPoint(left, top), QPoint(right, bottom)));
}

bool PrintedPage::isInk(QRgb pixel)
{
    // A pixel counts as ink when any channel is below 250, so near-white pixels with all three
    // channels at 250 or above count as paper.
    return qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250;
}
