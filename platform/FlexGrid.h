#pragma once
// A grid of text cells: the program's data store and the table of every data file.
// Rows and columns count from 0; an unwritten cell reads as "". The cells are held as
// packed UTF-8 rows (PackedRows), so a week of one-second samples takes little more
// memory than its file.

#include "platform/PackedRows.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

class QIODevice;

class FlexGrid
{
  public:
    /// Whole-grid text formats, numbered as the data files use them.
    enum FileFormat { flexFileCommaText = 3, flexFileTabText = 4 };

    /// Why the last LoadGrid failed.
    enum LoadResult {
        loadOk,
        loadUnreadable, ///< the file could not be opened or read
        loadMalformed,  ///< not text, or quotes that do not pair up
        loadTooLarge    ///< more than the limits below allow
    };

    // The largest file LoadGrid takes. A data sheet has at most 12 columns; the limits leave
    // room for weeks of one-second samples while keeping the memory and time a load (and a
    // later save of every cell) takes in proportion to the file.
    static constexpr qint64 kMaxFileBytes = qint64(512) << 20;
    static constexpr int kMaxCols = 256;
    static constexpr int kMaxRows = 4 << 20;
    static constexpr qint64 kMaxCells = qint64(64) << 20; ///< rows times columns
    static constexpr qsizetype kMaxLineChars = qsizetype(1) << 20;
    /// LoadGrid reads and decodes the file in pieces of this size.
    static constexpr qsizetype kReadPieceBytes = qsizetype(1) << 20;

    FlexGrid() = default;

    /// Every cell becomes empty; the numbers of rows and columns stay.
    void Clear();

    int Rows() const { return m_cells.rows(); }
    void setRows(int rows);
    int Cols() const { return m_cols; }
    void setCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    /// The cell's UTF-8 bytes, no copy; valid until the grid next changes. (QString::fromUtf8
    /// takes a leading U+FEFF for a byte order mark and drops it; TextMatrix keeps it.)
    QByteArrayView cellUtf8(int row, int col) const;
    /// Views of cells 0 .. count - 1 of a row in one pass (cells past the row's end, or past
    /// Cols, are empty); valid until the grid next changes. Returns count.
    int rowUtf8(int row, QByteArrayView *cells, int count) const;
    /// A cell's UTF-8 bytes as text, as TextMatrix gives it.
    static QString TextOf(QByteArrayView bytes);

    /// Appends one row at the end; the tab-separated fields of item fill it from column 0.
    void AddItem(const QString &item);

    int RowHeight(int row) const { return m_rowHeights.value(row, -1); }
    void setRowHeight(int row, int height) { m_rowHeights.insert(row, height); }
    int ColWidth(int col) const { return m_colWidths.value(col, -1); }
    void setColWidth(int col, int width) { m_colWidths.insert(col, width); }

    /// Writes the whole grid (row 0 and column 0 included) as UTF-8 text, one line per row.
    /// The file is replaced only when everything was written.
    bool SaveGrid(const QString &fileName, int format);
    /// Replaces the whole grid with a file written by SaveGrid or by another program
    /// (UTF-8, or UTF-16 with a byte order mark; CRLF or LF line ends; quoted fields); the
    /// grid takes the file's numbers of rows and columns, and a shorter line's missing cells
    /// read as "". A file that cannot be read, is not such text or goes beyond the limits
    /// above leaves the grid as it was; loadResult() and errorString() say why.
    bool LoadGrid(const QString &fileName, int format);
    /// LoadGrid from a device open for reading (a pipe, or a test's endless stream): read
    /// in pieces of kReadPieceBytes, and no further than where the file is refused.
    bool LoadGrid(QIODevice &device, int format);

    /// Text form of the whole grid, as SaveGrid writes it; separator is a comma or a tab.
    QByteArray toText(QChar separator) const;
    /// Parses the text of a file as LoadGrid does, handed over in pieces of pieceBytes;
    /// false (grid unchanged) when it is refused. separator is a comma or a tab.
    bool fromText(const QByteArray &text, QChar separator, qsizetype pieceBytes = kReadPieceBytes);

    /// Prints every row and column of the grid, except zero-sized ones, on the printer of
    /// the common dialog; false when the printer could not be started.
    bool PrintGrid();

    /// Why the last SaveGrid, LoadGrid or PrintGrid failed.
    QString errorString() const { return m_error; }
    LoadResult loadResult() const { return m_loadResult; }

  private:
    class TextReader;
    class TextWriter;

    /// The field separator of a file format; false (and why) for an unknown one.
    bool separatorOf(int format, char &sep);
    bool checkCell(int row, int col) const;
    bool load(QIODevice &device, char sep, const QString &name);
    bool failLoad(LoadResult why, const QString &text);
    static QString tooLargeText(qint64 bytes);
    void adopt(TextReader &reader);

    PackedRows m_cells; // no cell at Cols or beyond is ever stored
    int m_cols = 0;
    QHash<int, int> m_rowHeights;
    QHash<int, int> m_colWidths;
    QString m_error;
    LoadResult m_loadResult = loadOk;
};
