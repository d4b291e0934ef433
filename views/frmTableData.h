#pragma once
// A table window: one channel's samples as rows with average, maximum and minimum rows,
// and the channel's trend chart. Any number of them; the main window opens one per channel.

#include "views/DeskLinks.h"
#include "views/rules/TableRows.h"

#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QMdiSubWindow;
class QTableView;
class QTimer;
class QToolBar;
class TableChart;
class TableDataModel;
class TimePicker;
class frmMdiMain;

class frmTableData : public QWidget
{
    Q_OBJECT

  public:
    explicit frmTableData(QWidget *parent = nullptr);
    ~frmTableData() override;

    /// The channel shown ("T1" ... "T3-T4"); set before the window is shown, empty for a
    /// window of File > New.
    QString msInput;

    /// Loads the window on its first call, puts it in the main window's document area and
    /// shows it modeless.
    void Show();

    // What the window shows, for a look from outside.
    const TableRows &Rows() const { return m_rows; }
    const TableChart &Chart() const { return *m_chart; }
    QTableView *Table() const { return grdData; }
    /// Toolbar buttons by their 1-based position, the separator included.
    QAction *tlbMenuButton(int index) const;
    TimePicker *IntervalEntry() const { return dtpInterval; }
    /// Whether the interval entry and its label are on the toolbar.
    bool IntervalShown() const;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    friend class DeskLinks;
    void BuildControls();
    void BuildToolbar();

    void Form_Load();
    void Form_Unload();
    void Form_Resize();

    void RecordDesk_ModelChange(qint16 nModel);
    void RecordDesk_DataArrive(qint32 nIndex);
    void RecordDesk_FileDataArrive(qint32 nIndex);
    void RecordDesk_LogDataArrive(qint32 nIndex);
    void RecordDesk_TestStart();
    void RecordDesk_TestStop();
    void RecordDesk_DataConverted();

    void tlbMenu_ButtonClick(const QAction *button);
    void ToggleGraph(bool pressed);
    void PrintChart();

    void InitTable();
    void StopTable();
    void InitGraph();
    void ScaleAxis();
    void SetButtons(bool bStart, bool bStop, bool bInterval);
    bool CheckInterval();
    /// The saved interval setting as a time; 00:00:00 when it does not read as one.
    static QTime SavedInterval();

    // The table's rows (frmTableData_Rows.cpp).
    void InitGrid();
    void AddRealData();
    /// Rebuilds table and chart from the data store: count rows from store row first (all
    /// from the first sample row by default), numbered from 1.
    void LoadFileData(int first = -1, int count = -1);
    void SetPointLabel(qint64 x, int row);
    QString PointLabel(qint64 x) const;
    void ShowLastRow();
    void FitNumberColumn();

    TableRows m_rows;
    QPointer<frmMdiMain> RecordDesk;
    DeskLinks m_deskLinks; // the six data events and DataConverted
    bool m_loaded = false;
    QPointer<QMdiSubWindow> m_subWindow;

    QToolBar *tlbMenu = nullptr;
    QAction *m_start = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_separator = nullptr;
    QAction *m_graph = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_print = nullptr;
    QLabel *Label1 = nullptr;
    TimePicker *dtpInterval = nullptr;

    QTableView *grdData = nullptr;
    TableDataModel *m_model = nullptr;
    TableChart *m_chart = nullptr;
    QTimer *m_showCell = nullptr;
    // Table row whose date and time label the chart point at each x; -1 where none.
    std::vector<qint32> m_pointRow;
    // Data-store row of the table's first sample; -1 while the table holds none.
    int m_firstStoreRow = -1;
};
