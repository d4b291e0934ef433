#include "views/TableDataModel.h"

#include "platform/FlexGrid.h"
#include "views/TableRows.h"

#include <QFont>

const QColor TableDataModel::FixedColor(192, 192, 255);

TableDataModel::TableDataModel(const FlexGrid &grid, QObject *parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
    Reload();
}

int TableDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TableDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant TableDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.TextMatrix(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        // The row labels and the summary rows stand apart from the samples.
        if (index.column() == TableRows::NoCol)
            return FixedColor;
        if (row < TableRows::FirstSampleRow)
            return FixedColor.lighter(112);
        return {};
    case Qt::FontRole:
        if (row < TableRows::FirstSampleRow) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant TableDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_grid.TextMatrix(TableRows::TitleRow, section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void TableDataModel::Reload()
{
    beginResetModel();
    m_rows = std::max(0, m_grid.Rows() - 1);
    m_cols = m_grid.Cols();
    endResetModel();
}

void TableDataModel::RowsAppended()
{
    const int rows = std::max(0, m_grid.Rows() - 1);
    if (rows <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void TableDataModel::RowsChanged(int first, int last)
{
    const int from = std::max(0, ModelRow(first));
    const int to = std::min(m_rows - 1, ModelRow(last));
    if (from > to)
        return;
    Q_EMIT dataChanged(index(from, 0), index(to, m_cols - 1), {Qt::DisplayRole});
}
