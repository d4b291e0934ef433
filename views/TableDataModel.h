#pragma once
// The table of a table window as Qt's views see it: the window's rows read on demand, its
// first row as the column titles. The rows are written by the window, which then tells the
// model what changed, so a new row costs one insertion and never a re-read.

#include <QAbstractTableModel>
#include <QColor>

#include <map>
#include <utility>

class TableRows;

class TableDataModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    /// Background of the titles and of the row labels.
    static const QColor FixedColor;

    TableDataModel(const TableRows &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /// The grid was laid out afresh: everything is read again.
    void Reload();
    /// Rows were appended to the grid since the model last looked.
    void RowsAppended();
    /// Cells of grid rows first to last changed.
    void RowsChanged(int first, int last);

    /// Model row of a grid row (the title row is the header).
    static int ModelRow(int gridRow) { return gridRow - 1; }

  private:
    const TableRows &m_tableRows; // the window's rows, which this model shows
    int m_rows = 0;               // grid rows the views have been told of, title row excluded
    std::map<std::pair<int, int>, QString> m_shown; // changed cells' texts last told of
    int m_cols = 0;
};
