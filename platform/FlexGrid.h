#pragma once
// A grid of text cells: the program's data store and the table of every data file.
// Rows and columns count from 0; an unwritten cell reads as "". Each row keeps its cells
// in one string with end offsets, so 100,000 sample rows stay cheap to hold and append.

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

class FlexGrid
{
  public:
    /// Whole-grid text formats, numbered as the data files use them.
    enum FileFormat { flexFileCommaText = 3, flexFileTabText = 4 };

    FlexGrid() = default;

    /// Every cell becomes empty; the numbers of rows and columns stay.
    void Clear();

    int Rows() const { return int(m_rows.size()); }
    void setRows(int rows);
    int Cols() const { return m_cols; }
    void setCols(int cols);

    QString TextMatrix(int row, int col) const;
    /// The cell's text without a copy; valid until the row is next written.
    QStringView cellView(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    /// Appends one row at the end; the tab-separated fields of item fill it from column 0.
    void AddItem(const QString &item);

    int RowHeight(int row) const { return m_rowHeights.value(row, -1); }
    void setRowHeight(int row, int height) { m_rowHeights.insert(row, height); }
    int ColWidth(int col) const { return m_colWidths.value(col, -1); }
    void setColWidth(int col, int width) { m_colWidths.insert(col, width); }

    /// Writes the whole grid (row 0 and column 0 included) as UTF-8 text, one line per row.
    /// The file is replaced only when everything was written.
    bool SaveGrid(const QString &fileName, int format);
    /// Replaces the whole grid with a file written by SaveGrid; the grid takes the file's
    /// numbers of rows and columns. A file that cannot be read or parsed leaves the grid as
    /// it was.
    bool LoadGrid(const QString &fileName, int format);

    /// Text form of the whole grid, as SaveGrid writes it.
    QByteArray toText(QChar separator) const;
    /// Parses text written by toText; false (grid unchanged) when it is malformed.
    bool fromText(const QByteArray &text, QChar separator);

    /// Why the last SaveGrid or LoadGrid failed.
    QString errorString() const { return m_error; }

  private:
    struct Row {
        QString text;              // all cells of the row, one after the other
        std::vector<quint32> ends; // end offset of cell c; cells past the last are ""
        QStringView cell(std::size_t c) const;
    };

    /// The field separator of a file format; false (and why) for an unknown one.
    bool separatorOf(int format, QChar &sep);
    void reserveRowsFor(int rows);
    bool checkCell(int row, int col) const;

    std::vector<Row> m_rows;
    int m_cols = 0;
    QHash<int, int> m_rowHeights;
    QHash<int, int> m_colWidths;
    QString m_error;
};
