// frmGraphData: the window's frame, its life and the main window's data events.
#include "views/frmGraphData.h"

#include "link/modZtComm.h"
#include "main/Twips.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "views/GraphChart.h"
#include "views/GraphCursorTool.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

using Twips::Px;

namespace
{

QPointer<frmGraphData> gGraph;
bool gSkipDataOnLoad = false; // reload(): the data are drawn by the caller

// Design lengths in twips.
constexpr int ClientWidth = 11745, ClientHeight = 5715;
constexpr int ToolbarHeight = 420;
constexpr int LegendWidth = 1230;
constexpr int ChartGap = 150; // between the chart and the window's outer right edge

struct ButtonSpec {
    const char *tip; // also the key its click is dispatched on; nullptr for a separator
    const char *picture;
    bool check;
};

const ButtonSpec kButtons[12] = {
    {"Zoom In", "zoomin", false},        {"Zoom Out", "zoomout", false},
    {"Zoom Rect", "zoomrect", true},     {"Pan", "pan", true},
    {nullptr, nullptr, false},           {"Cursor", "cursor", true},
    {"Cursor Free", "cursorfree", true}, {nullptr, nullptr, false},
    {"Autoscale", "autoscale", false},   {nullptr, nullptr, false},
    {"CopytoClipboard", "copy", false},  {"Print", "print", false},
};

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

frmGraphData::frmGraphData(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGraphData"));
    setWindowTitle(QStringLiteral("Graph"));
    resize(Px(ClientWidth), Px(ClientHeight));
    BuildToolbar();
    grpData = new GraphChart(this);
    grpData->SetPointTimes([this](qint64 x) { return msPointTimes.At(int(x - 1)); });
    grpData->setObjectName(QStringLiteral("grpData"));
    lstLegend = new QListWidget(this);
    lstLegend->setObjectName(QStringLiteral("lstLegend"));
    lstLegend->setSelectionMode(QAbstractItemView::NoSelection);
    lstLegend->setFocusPolicy(Qt::NoFocus);
    BuildPanels();

    connect(grpData, &GraphChart::AllowScroll, this, &frmGraphData::BlockNegativeScroll);
    connect(grpData, &GraphChart::ClickBackground, this, &frmGraphData::PickSeriesNearClick);
    connect(grpData, &GraphChart::ClickSeries, this, &frmGraphData::BindCursorToSeries);
    connect(grpData->Cursor(), &GraphCursorTool::Change, this,
            [this](int x, int y, double xValue, double yValue, int series, int point) {
                ShowCursorReadout(0, x, y, xValue, yValue, series, point);
            });
    Form_Load();
}

frmGraphData::~frmGraphData()
{
    Form_Unload();
    if (gGraph == this)
        gGraph = nullptr;
}

void frmGraphData::BuildToolbar()
{
    tlbMenu = new QToolBar(this);
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbMenu->setIconSize(QSize(16, 16));
    tlbMenu->setMovable(false);
    for (const ButtonSpec &spec : kButtons) {
        if (!spec.tip) {
            m_buttons.append(tlbMenu->addSeparator());
            continue;
        }
        QAction *button = tlbMenu->addAction(
            QIcon(QStringLiteral(":/graph/%1.svg").arg(QLatin1String(spec.picture))), QString());
        button->setToolTip(QLatin1String(spec.tip));
        button->setCheckable(spec.check);
        // Only a click runs the handler; pressing or releasing a button from code does not.
        connect(button, &QAction::triggered, this,
                [this, button]() { tlbMenu_ButtonClick(button); });
        m_buttons.append(button);
    }
}

void frmGraphData::BuildPanels()
{
    // Both panels sit on the toolbar, after its buttons.
    Picture1 = new QWidget(tlbMenu);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(Px(1635), Px(285));
    picCursor = new QWidget(tlbMenu);
    picCursor->setObjectName(QStringLiteral("picCursor"));
    picCursor->resize(Px(6525), Px(255));

    Label1.resize(4);
    Label1[2] = MakeLabel(Picture1, "Label1_2", QStringLiteral("Interval:"));
    lblInterval = MakeLabel(Picture1, "lblInterval", QStringLiteral("00:00:00"));
    Label1[3] = MakeLabel(picCursor, "Label1_3", QStringLiteral("Cursor"));
    QFont bold = Label1[3]->font();
    bold.setBold(true);
    Label1[3]->setFont(bold);
    lblPlotName = MakeLabel(picCursor, "lblPlotName", QString());
    Label1[1] = MakeLabel(picCursor, "Label1_1", QStringLiteral("Time:"));
    lblTime = MakeLabel(picCursor, "lblTime", QStringLiteral("00:00:00"));
    Label1[0] = MakeLabel(picCursor, "Label1_0", QStringLiteral("Temp:"));
    lblValue = MakeLabel(picCursor, "lblValue", QString());
    LayoutReadout();
    // The read-out appears with the first cursor mode.
    picCursor->hide();
}

void frmGraphData::LayoutReadout()
{
    PackLabels(picCursor,
               {{Label1[3], 45, 660},
                {lblPlotName, 825, 675},
                {Label1[1], 1620, 600},
                {lblTime, 2220, 1785},
                {Label1[0], 4005, 630},
                {lblValue, 4635, 960}},
               6525);
    PlacePanels();
}

void frmGraphData::PlacePanels()
{
    // At their design places on the toolbar, moved right where this style draws wider
    // buttons or the interval is longer than designed.
    PackLabels(Picture1, {{Label1[2], 150, 720}, {lblInterval, 870, 915}}, 1635);
    const int buttonsEnd = tlbMenu->sizeHint().width() + 4;
    const int pictureLeft = std::max(Px(3510), buttonsEnd);
    const int cursorLeft =
        std::max(pictureLeft + Px(5190 - 3510), pictureLeft + Picture1->width() + 4);
    Picture1->move(pictureLeft, (tlbMenu->height() - Picture1->height()) / 2);
    picCursor->move(cursorLeft, (tlbMenu->height() - picCursor->height()) / 2);
}

void frmGraphData::PackLabels(QWidget *panel, std::initializer_list<LabelPlace> places,
                              int designWidth)
{
    // Each label at its design place (twips), pushed right when the one before holds a
    // longer text than the design allowed for ("2026/01/02 03:04:05", "1,234.5 ˚C (-OFL)").
    int right = 0;
    for (const LabelPlace &place : places) {
        const int left = std::max(Px(place.left), right > 0 ? right + 4 : 0);
        const int width = std::max(Px(place.width), place.label->sizeHint().width());
        place.label->setGeometry(left, 0, width, panel->height());
        right = left + width;
    }
    panel->resize(std::max(Px(designWidth), right), panel->height());
}

QMdiSubWindow *frmGraphData::SubWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// ---------------------------------------------------------------- life

frmGraphData *frmGraphData::instance()
{
    if (gGraph)
        return gGraph;
    // Loaded hidden under the main window; it becomes one of its child windows when shown.
    gGraph = new frmGraphData(frmMdiMain::instance());
    gGraph->hide();
    return gGraph;
}

frmGraphData *frmGraphData::loaded()
{
    return gGraph;
}

frmGraphData *frmGraphData::reload()
{
    unload();
    // The caller redraws the data at once (a model change and the data event follow), so
    // the load does not draw them first only to have them wiped.
    gSkipDataOnLoad = true;
    frmGraphData *window = instance();
    gSkipDataOnLoad = false;
    return window;
}

void frmGraphData::unload()
{
    frmGraphData *window = gGraph;
    if (!window)
        return;
    gGraph = nullptr;
    window->Form_Unload();
    window->Park();
    QWidget *outer = window->SubWindow() ? static_cast<QWidget *>(window->SubWindow()) : window;
    if (window->m_yielding > 0)
        outer->deleteLater(); // unloaded from inside one of its own waits: gone once it returns
    else
        delete outer;
}

void frmGraphData::Show()
{
    frmMdiMain *main = frmMdiMain::instance();
    QMdiArea *area = main ? main->mdiArea() : nullptr;
    QMdiSubWindow *frame = SubWindow();
    if (area && !frame) {
        frame = area->addSubWindow(this);
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(frame->sizeHint());
    } else if (area && !frame->mdiArea()) {
        area->addSubWindow(frame); // back from where closing put it, as it was
    }
    show();
    if (frame) {
        frame->show();
        frame->raise();
        area->setActiveSubWindow(frame);
    } else {
        raise();
        activateWindow();
    }
}

void frmGraphData::Park()
{
    // Hidden and out of the document area, so the main window's window list and
    // arrangements see no closed graph window; kept under the main window with its size.
    QMdiSubWindow *frame = SubWindow();
    if (!frame) {
        hide();
        return;
    }
    frame->hide();
    if (QMdiArea *area = frame->mdiArea()) {
        QWidget *owner = area->window();
        area->removeSubWindow(frame);
        frame->setParent(owner, frame->windowFlags());
    }
}

QColor frmGraphData::SeriesColor(const QString &title) const
{
    const int index = SeriesIndexOf(title);
    const QCPGraph *series = grpData->graph(index >= 0 ? index : 0);
    return series ? series->pen().color() : QColor(255, 0, 0);
}

void frmGraphData::Form_Load()
{
    msPointTimes.Reset();
    RecordDesk = frmMdiMain::instance();
    if (RecordDesk)
        m_deskLinks.Link(RecordDesk.data(), this);
    ResetGraph();
    InitToolbar();
    grpData->setBackground(QApplication::palette().color(QPalette::Button));
    // Recorded data go on live from the next sample; downloaded or opened data are drawn now.
    if (!IsData() && (IsLogData() || IsFileOpen()) && !gSkipDataOnLoad)
        LoadGraphFromGrid();
    const bool realTime = RecordDesk && RecordDesk->mnMode == dmRealTime;
    Label1[2]->setVisible(realTime);
    lblInterval->setVisible(realTime);
}

void frmGraphData::Form_Unload()
{
    // By the connections alone: the main window may be half destroyed already, when this
    // window goes with it.
    m_deskLinks.Release();
    RecordDesk = nullptr;
}

void frmGraphData::closeEvent(QCloseEvent *event)
{
    // Closing by the user only hides the window: it keeps following the data.
    event->ignore();
    Park();
}

QSize frmGraphData::sizeHint() const
{
    return QSize(Px(ClientWidth), Px(ClientHeight));
}

void frmGraphData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmGraphData::Form_Resize()
{
    const int top = Px(ToolbarHeight);
    const int below = std::max(1, height() - top); // a chart of no height cannot paint
    tlbMenu->setGeometry(0, 0, width(), top);
    PlacePanels();
    lstLegend->setGeometry(width() - Px(LegendWidth), top, Px(LegendWidth), below);
    // The chart is as wide as the window's outer width less the legend and a gap; a window
    // too narrow for that keeps the chart's last width.
    const int outer = SubWindow() ? SubWindow()->width() : frameGeometry().width();
    const int chartWidth = outer - Px(LegendWidth) - Px(ChartGap);
    grpData->setGeometry(0, top, chartWidth > 0 ? chartWidth : grpData->width(), below);
}

bool frmGraphData::IsData() const
{
    return RecordDesk && RecordDesk->IsData();
}

bool frmGraphData::IsLogData() const
{
    return RecordDesk && RecordDesk->IsLogData();
}

bool frmGraphData::IsFileOpen() const
{
    return RecordDesk && RecordDesk->IsFileOpen();
}

qint16 frmGraphData::CurrentModel() const
{
    return RecordDesk ? RecordDesk->Model() : RawData.Model;
}

// ---------------------------------------------------------------- events of the main window

void frmGraphData::RecordDesk_ModelChange(qint16)
{
    ResetGraph();
}

void frmGraphData::RecordDesk_DataArrive(qint32 nIndex)
{
    if (AddRealTimePoint(nIndex))
        AutoScaleGraph();
}

void frmGraphData::RecordDesk_FileDataArrive(qint32)
{
    ResetGraph();
    LoadGraphFromGrid();
    AutoScaleGraph();
    frmLogProcess::Unload();
}

void frmGraphData::RecordDesk_LogDataArrive(qint32 nIndex)
{
    if (nIndex != -1)
        return;
    LoadGraphFromGrid();
    AutoScaleGraph();
}

void frmGraphData::RecordDesk_TestStart()
{
    ResetGraph();
    SetCopyEnabled(1);
    msPointTimes.Reset();
}

void frmGraphData::RecordDesk_TestStop()
{
    SetCopyEnabled(0);
}

void frmGraphData::RecordDesk_DataConverted()
{
    // The store rows drawn since the chart was emptied, again, as they now stand; the live
    // path goes on after them.
    const int first = m_firstStoreRow;
    ResetGraph();
    LoadGraphFromGrid(first);
    msPointTimes.Append(QString()); // where the next live sample goes
    AutoScaleGraph();
}
