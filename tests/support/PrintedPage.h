#pragma once
// The first page of a printed PDF read back as a reader sees it: its words with their boxes
// (pdftotext -bbox) and its picture (pdftoppm), both in points from the paper's top-left
// corner, so a test can check where things landed on the paper. Needs poppler-utils.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class PrintedPage
{
  public:
    struct Word {
        QString text;
        QRectF box; // points
    };

    /// Reads page 1 of pdf, its picture rendered at dpi; false (with error()) when the
    /// tools are missing or cannot read it.
    bool read(const QString &pdf, int dpi = 144);
    QString error() const { return m_error; }

    QSizeF size() const { return m_size; } // points
    const QList<Word> &words() const { return m_words; }
    QList<Word> words(const QString &text) const;
    const QImage &picture() const { return m_picture; }

    /// Points of the paper as pixels of the picture, and back.
    QRect toPixels(const QRectF &points) const;
    QRectF toPoints(const QRect &pixels) const;
    /// The smallest box around the pixels of the picture inside area (points; the whole
    /// page when empty) for which inked returns true; empty when there is none.
    QRectF boundsOf(const std::function<bool(QRgb)> &inked, const QRectF &area = {}) const;
    /// Whether the colour is anything but the paper's white.
    static bool isInk(QRgb pixel);

  private:
    QString m_error;
    QSizeF m_size;
    QList<Word> m_words;
    QImage m_picture;
    double m_pixelsPerPoint = 2;
};
