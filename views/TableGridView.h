#pragma once
// The table view of a table window. A sample appended below the shown rows repaints only
// where rows came: the stock view lays out and repaints its whole viewport whenever the
// number of rows changes, which for a table growing once a second is most of its cost.

#include <QTableView>

class TableGridView : public QTableView
{
    Q_OBJECT

  public:
    explicit TableGridView(QWidget *parent = nullptr);

    void doItemsLayout() override;

  protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

  private:
    void ModelChangedWhole()
    {
        m_appendedFrom = -1;
        m_whole = true;
    }

    int m_appendedFrom = -1; // first row appended since the last layout
    bool m_whole = true;     // something other than appending happened since then
};
