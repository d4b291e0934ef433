/*
 * Shows TableRows to Qt views: model row r is grid row r + 1, and the header reads TitleRow.
 * Reload resets everything, RowsAppended announces only new rows, and RowsChanged sends one change
 * per cell whose text differs from the last text sent, remembered in m_shown.
 */
#include "views/TableDataModel.h"

#include "views/rules/TableRows.h"

#include <QFont>

const QColor TableDataModel::FixedColor(192, 192, 255);

TableDataModel::TableDataModel(const TableRows &rows, QObject *parent)
    : QAbstractTableModel(parent), m_tableRows(rows)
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
    // Model row 0 is grid row 1.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_tableRows.TextMatrix(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        // The row labels and the summary rows stand apart from the samples.
        if (index.column() == TableRows::NoCol)
            return FixedColor;
        // Rows above FirstSampleRow get a lighter shade; the label column keeps its own shade in
        // them.
        if (row < TableRows::FirstSampleRow)
            return FixedColor.lighter(112);
        return {};
    case Qt::FontRole:
        // The same rows above FirstSampleRow are bold.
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
        return m_tableRows.TextMatrix(TableRows::TitleRow, section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void TableDataModel::Reload()
{
    beginResetModel();
    // After a reset every cell counts as never told, so the next RowsChanged reports each one.
    m_shown.clear();
    // The title row is the header, not a model row; max keeps an empty grid at 0.
    m_rows = std::max(0, m_tableRows.Rows() - 1);
    m_cols = TableRows::Cols;
    endResetModel();
}

void TableDataModel::RowsAppended()
{
    const int rows = std::max(0, m_tableRows.Rows() - 1);
    // A grid that did not grow sends no insertion.
    if (rows <= m_rows)
        return;
    // With 10 rows known and 13 now, model rows 10 to 12 are inserted.
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void TableDataModel::RowsChanged(int first, int last)
{
    // Clipped to the rows views know: grid row 0 (model row -1) is raised to 0, rows past m_rows
    // are dropped.
    const int from = std::max(0, ModelRow(first));
    const int to = std::min(m_rows - 1, ModelRow(last));
    // One notice per changed cell: a view repaints a notice for a range of cells whole, and
    // the summary rows change a few cells per sample.
    for (int row = from; row <= to; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const QString text = m_tableRows.TextMatrix(row + 1, col);
            const auto key = std::make_pair(row, col);
            const auto seen = m_shown.find(key);
            // A cell not yet in m_shown always gets a notice.
            if (seen != m_shown.end() && seen->second == text)
                continue;
            m_shown[key] = text;
            const QModelIndex cell = index(row, col);
            Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
        }
    }
}
