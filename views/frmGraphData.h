#pragma once
// The trend window: every channel of the data held drawn as a line against the sample
// number. One instance for the program's life; the close box only hides it, and shown or
// hidden it follows the main window's data events.
//
// Its routines are split by group: frame, life and events (frmGraphData.cpp), series and
// data (frmGraphData_Series.cpp), toolbar, cursor, copy and print (frmGraphData_Tools.cpp).

#include "main/modDataStore.h"
#include "views/DeskLinks.h"
#include "views/rules/PointTimeTexts.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <initializer_list>

class frmMdiMain;
class FastLineSeries;
class GraphChart;
class QAction;
class QLabel;
class QListWidget;
class QMdiSubWindow;
class QToolBar;
class TableValue;

class frmGraphData : public QWidget
{
    Q_OBJECT

  public:
    /// The one graph window, loaded without being shown when it is not loaded yet.
    static frmGraphData *instance();
    /// The graph window when it is loaded, else nullptr.
    static frmGraphData *loaded();
    /// Unloads the window; the next instance() loads it anew.
    static void unload();
    /// Unloads the window and loads it anew, without drawing the data held: for a caller
    /// that has it redraw them at once.
    static frmGraphData *reload();

    /// Shows the window modeless as a child of the main window and brings it to the front.
    void Show();

    /// Colour of the series that draws channel title; the first series' colour when no
    /// series draws it.
    QColor SeriesColor(const QString &title) const;

    ~frmGraphData() override;

    /// The design's client area.
    QSize sizeHint() const override;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    friend class DeskLinks;
    explicit frmGraphData(QWidget *parent = nullptr);

    // ---------------------------------------------------- frame, life and events
    void BuildToolbar();
    void BuildPanels();
    struct LabelPlace {
        QLabel *label;
        int left;  // twips
        int width; // twips
    };
    static void PackLabels(QWidget *panel, std::initializer_list<LabelPlace> places,
                           int designWidth);
    void PlacePanels();
    void LayoutReadout();
    QMdiSubWindow *SubWindow() const;
    void Park();
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    bool IsData() const;
    bool IsLogData() const;
    bool IsFileOpen() const;
    qint16 CurrentModel() const;

    void RecordDesk_ModelChange(qint16 nModel);
    void RecordDesk_DataArrive(qint32 nIndex);
    void RecordDesk_FileDataArrive(qint32 nIndex);
    void RecordDesk_LogDataArrive(qint32 nIndex);
    void RecordDesk_TestStart();
    void RecordDesk_TestStop();
    void RecordDesk_DataConverted();

    // ---------------------------------------------------- series and data
    void AddDesignSeries();
    void RemoveSeriesForModel(qint16 model);
    void FillLegendList();
    int SeriesIndexOf(const QString &title) const;
    void ResetGraph();
    void ShowIntervalReadout();
    void AutoScaleGraph();
    void InitToolbar();
    void SetCopyEnabled(qint16 n);
    /// False when the window was unloaded while the routine yielded.
    bool AddRealTimePoint(qint32 nIndex);
    /// Plots the data store's sample rows from row first (all by default) at x = 1, 2, ...
    void LoadGraphFromGrid(int first = -1);
    void AddGraphPoint(qint16 series, qint32 x, const QString &value, const QString &time);
    bool AddGraphPointYield(qint16 series, qint32 x, const QString &value, const QString &time);
    /// Plots one value as the tables draw it; false when it makes no point.
    static bool PlotPoint(FastLineSeries *series, qint32 x, const TableValue &value);

    // ---------------------------------------------------- toolbar, cursor, copy and print
    QAction *Button(int position) const;
    void tlbMenu_ButtonClick(QAction *button);
    void ZoomBy(double percent);
    void CursorButton(bool pressed);
    void CursorFreeButton(bool pressed);
    void FollowCursorSeries();
    void BlockNegativeScroll(int axis, double &newMin, double &newMax, bool &allow);
    void PickSeriesNearClick(int button, int shift, int x, int y);
    void BindCursorToSeries(int series, int point, int button, int shift, int x, int y);
    void ShowCursorReadout(int tool, int x, int y, double xValue, double yValue, int series,
                           int point);
    void CopyGraph();
    void PrintGraph();

    // ---------------------------------------------------- state
    QPointer<frmMdiMain> RecordDesk;
    DeskLinks m_deskLinks; // the six data events and DataConverted
    // Entry k: the date-and-time text of the points at x = k + 1, as the cursor shows it.
    PointTimeTexts msPointTimes;
    qint16 mnCursorSeries = 0;
    int m_yielding = 0; // routines on the stack that let the message loop run
    // The store row drawn at x = 1.
    int m_firstStoreRow = SheetFirstDataRow;

    // ---------------------------------------------------- controls
    QToolBar *tlbMenu = nullptr;
    QVector<QAction *> m_buttons; // positions 1 to 12 at indices 0 to 11
    QWidget *Picture1 = nullptr;
    QWidget *picCursor = nullptr;
    QVector<QLabel *> Label1; // indices 0 to 3 as designed
    QLabel *lblInterval = nullptr;
    QLabel *lblPlotName = nullptr;
    QLabel *lblTime = nullptr;
    QLabel *lblValue = nullptr;
    GraphChart *grpData = nullptr;
    QListWidget *lstLegend = nullptr;
};
