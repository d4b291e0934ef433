#pragma once
// The table view of a table window. A sample appended below the shown rows repaints only
// where rows came: the stock view lays out and repaints its whole viewport whenever the
// number of rows changes, which for a table growing once a second is most of its cost.
// That is sound only while nothing shown moves: the view scrolls per pixel, so new rows
// below leave the scroll offset as it was, and any layout that moves the offset, or comes
// with cells changed while it waited, repaints the whole viewport as the stock view does.

#include <QTableView>

class TableGridView : public QTableView
{
    Q_OBJECT

  public:
    explicit TableGridView(QWidget *parent = nullptr);

    void doItemsLayout() override;

  protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

  private:
    void ModelChangedWhole()
    {
        m_appendedFrom = -1;
        m_whole = true;
    }

    int m_appendedFrom = -1; // first row appended since the last layout
    bool m_whole = true;     // something other than appending happened since then
};
