#include "views/TableGridView.h"

#include <QHeaderView>

TableGridView::TableGridView(QWidget *parent) : QTableView(parent) {}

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

void TableGridView::doItemsLayout()
{
    if (m_whole || m_appendedFrom < 0) {
        QTableView::doItemsLayout();
        // Until the next layout, appended rows are all that changed unless told otherwise.
        m_whole = false;
        m_appendedFrom = -1;
        connect(model(), &QAbstractItemModel::modelReset, this, &TableGridView::ModelChangedWhole,
                Qt::UniqueConnection);
        connect(model(), &QAbstractItemModel::layoutChanged, this,
                &TableGridView::ModelChangedWhole, Qt::UniqueConnection);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, &TableGridView::ModelChangedWhole,
                Qt::UniqueConnection);
        return;
    }
    // Only rows below the old last one came: the scroll range grows and the part of the
    // viewport where they lie, if any, is painted.
    updateGeometries();
    verticalHeader()->setUpdatesEnabled(true);
    const int last = model()->rowCount() - 1;
    const int top = rowViewportPosition(m_appendedFrom);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    if (top < viewport()->height() && bottom > 0)
        viewport()->update(0, top, viewport()->width(), bottom - top);
    m_appendedFrom = -1;
}
