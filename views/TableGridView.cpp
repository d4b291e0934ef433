#include "views/TableGridView.h"

#include <QHeaderView>

TableGridView::TableGridView(QWidget *parent) : QTableView(parent)
{
    // Scrolled per row, a view at its end aligns its last row with the bottom edge; a row
    // appended then moves the offset back to a row's top, which shifts every row shown.
    setVerticalScrollMode(ScrollPerPixel);
}

void TableGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    const QAbstractItemModel *m = model();
    if (!m_whole && m && !parent.isValid() && end == m->rowCount() - 1) {
        m_appendedFrom = m_appendedFrom < 0 ? start : std::min(m_appendedFrom, start);
    } else {
        ModelChangedWhole();
    }
}

void TableGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // While a layout is pending the stock view leaves changed cells to the layout's repaint
    // of everything; one that paints only appended rows would leave them stale.
    if (m_appendedFrom >= 0)
        ModelChangedWhole();
}

void TableGridView::doItemsLayout()
{
    if (m_whole || m_appendedFrom < 0) {
        QTableView::doItemsLayout();
        // Until the next layout, appended rows are all that changed unless told otherwise.
        m_whole = false;
        m_appendedFrom = -1;
        if (const QAbstractItemModel *m = model()) {
            connect(m, &QAbstractItemModel::modelReset, this, &TableGridView::ModelChangedWhole,
                    Qt::UniqueConnection);
            connect(m, &QAbstractItemModel::layoutChanged, this, &TableGridView::ModelChangedWhole,
                    Qt::UniqueConnection);
            connect(m, &QAbstractItemModel::rowsRemoved, this, &TableGridView::ModelChangedWhole,
                    Qt::UniqueConnection);
        }
        return;
    }
    // Only rows below the old last one came: the scroll range grows and the part of the
    // viewport where they lie, if any, is painted.
    const int top = verticalOffset();
    const int left = horizontalOffset();
    updateGeometries();
    verticalHeader()->setUpdatesEnabled(true);
    const int from = m_appendedFrom;
    m_appendedFrom = -1;
    if (verticalOffset() != top || horizontalOffset() != left) {
        // What is shown moved: none of it stands where it was painted.
        viewport()->update();
        return;
    }
    const int last = model()->rowCount() - 1;
    const int y = rowViewportPosition(from);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    if (y < viewport()->height() && bottom > 0)
        viewport()->update(0, y, viewport()->width(), bottom - y);
}
