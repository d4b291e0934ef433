#include "views/frmTableData.h"

#include "link/modSettings.h"
#include "main/TimePicker.h"
#include "main/Twips.h"
#include "main/frmMdiMain.h"
#include "views/TableChart.h"
#include "views/TableDataModel.h"
#include "views/TableGridView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <qcustomplot.h>

namespace
{

using Twips::Px;

constexpr int ToolbarHeight = 420;
// A new row is scrolled into view at most this long after it came: one scroll for a burst.
constexpr int ShowCellMs = 40;

/// The table's font: Lucida Console 9.75 pt where installed, else the system's monospaced
/// font at that size.
QFont TableFont()
{
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Lucida Console")))
        font = QFont(QStringLiteral("Lucida Console"));
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

frmTableData::frmTableData(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTableData"));
    setWindowTitle(QStringLiteral("Data"));
    BuildControls();
}

frmTableData::~frmTableData()
{
    Form_Unload();
}

void frmTableData::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar();
    layout->addWidget(tlbMenu);

    m_model = new TableDataModel(m_rows, this);
    grdData = new TableGridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setModel(m_model);
    grdData->setFont(TableFont());
    grdData->horizontalHeader()->setFont(grdData->font());
    grdData->verticalHeader()->hide();
    // Every row is one line of the same font: fixed heights keep 100,000 rows cheap.
    grdData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdData->verticalHeader()->setDefaultSectionSize(QFontMetrics(grdData->font()).height() + 4);
    grdData->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdData->horizontalHeader()->setHighlightSections(false);
    grdData->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: none; "
                       "border-right: 1px solid #a0a0d8; border-bottom: 1px solid #a0a0d8; "
                       "padding: 2px; font-weight: bold; }")
            .arg(TableDataModel::FixedColor.name()));
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setGridStyle(Qt::SolidLine);
    grdData->setWordWrap(false);
    grdData->setTextElideMode(Qt::ElideNone);
    grdData->setStyleSheet(QStringLiteral("QTableView { gridline-color: #d4d4ec; }"));
    grdData->viewport()->installEventFilter(this);
    layout->addWidget(grdData, 1);

    m_chart = new TableChart(this, [this](qint64 x) { return PointLabel(x); });
    m_chart->widget()->hide();
    layout->addWidget(m_chart->widget(), 1);

    m_showCell = new QTimer(this);
    m_showCell->setSingleShot(true);
    m_showCell->setInterval(ShowCellMs);
    connect(m_showCell, &QTimer::timeout, this, &frmTableData::ShowLastRow);
}

void frmTableData::BuildToolbar()
{
    tlbMenu = new QToolBar(this);
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbMenu->setFixedHeight(Px(ToolbarHeight));
    tlbMenu->setIconSize(QSize(20, 20));
    const auto button = [this](const char *tip, const char *picture) {
        QAction *action = tlbMenu->addAction(
            QIcon(QStringLiteral(":/table/") + QLatin1String(picture) + QStringLiteral(".svg")),
            QLatin1String(tip));
        action->setToolTip(QLatin1String(tip));
        connect(action, &QAction::triggered, this, [this, action] { tlbMenu_ButtonClick(action); });
        return action;
    };
    m_start = button("Start", "start");
    m_stop = button("Stop", "stop");
    m_separator = tlbMenu->addSeparator();
    m_graph = button("Graph", "graph");
    m_graph->setCheckable(true);
    m_copy = button("CopytoClipboard", "copy");
    m_print = button("Print", "print");

    auto *panel = new QWidget(tlbMenu);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(Px(120), 0, 0, 0);
    row->setSpacing(Px(60));
    Label1 = new QLabel(QStringLiteral("Interval"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    dtpInterval = new TimePicker(panel);
    dtpInterval->setObjectName(QStringLiteral("dtpInterval"));
    row->addWidget(Label1);
    row->addWidget(dtpInterval);
    tlbMenu->addWidget(panel);
}

QAction *frmTableData::tlbMenuButton(int index) const
{
    QAction *const buttons[] = {m_start, m_stop, m_separator, m_graph, m_copy, m_print};
    return index >= 1 && index <= int(std::size(buttons)) ? buttons[index - 1] : nullptr;
}

bool frmTableData::IntervalShown() const
{
    return !Label1->isHidden() && !dtpInterval->isHidden();
}

void frmTableData::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    frmMdiMain *main = frmMdiMain::instance();
    if (!m_subWindow && main && main->mdiArea()) {
        m_subWindow = main->mdiArea()->addSubWindow(this);
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (m_subWindow) {
        m_subWindow->show();
        m_subWindow->raise();
    } else {
        show();
    }
}

// ---------------------------------------------------------------- window events

QTime frmTableData::SavedInterval()
{
    const QTime t = QTime::fromString(gInterval, QStringLiteral("hh:mm:ss"));
    return t.isValid() ? t : QTime(0, 0, 0);
}

void frmTableData::Form_Load()
{
    dtpInterval->SetValue(SavedInterval());
    InitGrid();
    InitGraph();
    RecordDesk = frmMdiMain::instance();
    if (RecordDesk)
        m_deskLinks.Link(RecordDesk.data(), this);
    SetButtons(false, false, true);
    if (RecordDesk &&
        (RecordDesk->IsData() || RecordDesk->IsLogData() || RecordDesk->IsFileOpen())) {
        InitTable();
        LoadFileData();
    }
}

void frmTableData::Form_Unload()
{
    // A closed window hears no more of the main window. Let go by the connections alone:
    // the window may be going with a main window that is half destroyed already.
    m_deskLinks.Release();
    RecordDesk = nullptr;
}

void frmTableData::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmTableData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sized from outside (the opener sets the window's size): the document window takes
    // that size, so nothing of the table is cut off.
    if (m_subWindow && m_subWindow->isVisible() && !m_subWindow->isMaximized() &&
        !m_subWindow->isMinimized()) {
        const QSize frame = m_subWindow->size() - m_subWindow->contentsRect().size();
        if (m_subWindow->contentsRect().size() != size())
            m_subWindow->resize(size() + frame);
    }
    Form_Resize();
}

bool frmTableData::eventFilter(QObject *watched, QEvent *event)
{
    // The columns share the width left beside the scroll bar, which comes and goes.
    if (watched == grdData->viewport() && event->type() == QEvent::Resize)
        Form_Resize();
    return QWidget::eventFilter(watched, event);
}

void frmTableData::Form_Resize()
{
    // The layout gives table and chart the window's width; the columns share it out.
    const int width = grdData->viewport()->width();
    const int col0 = grdData->columnWidth(TableRows::NoCol);
    const int border = Px(60);
    const double share = std::nearbyint((width - col0 - border) / 5.0); // halves to even
    // Too narrow: a width that cannot be set keeps its value.
    if (share >= 0) {
        for (int c = TableRows::DateCol; c <= TableRows::ValueCol; ++c)
            grdData->setColumnWidth(c, int(share));
    }
    int used = 0;
    for (int c = TableRows::NoCol; c <= TableRows::ValueCol; ++c)
        used += grdData->columnWidth(c);
    const int last = width - used - border;
    if (last >= 0)
        grdData->setColumnWidth(TableRows::UnitCol, last);
}
