// frmMdiMain: the view, window and help commands, and the toolbars' dispatch.
#include "main/frmMdiMain.h"

#include "main/MdiArrange.h"
#include "main/Twips.h"
#include "main/frmAbout.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellOpener.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <algorithm>

namespace
{

// A new table window's size, frame included.
constexpr int kTableWidth = 8000;
constexpr int kTableHeight = 5000;

/// The hourglass for as long as the guard lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

/// The window frame a child lives in: its sub-window in the document area, else itself.
QWidget *FrameOf(QWidget *child)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        return sub;
    return child;
}

} // namespace

// ---------------------------------------------------------------- table windows

frmTableData *frmMdiMain::FindTableForm(const QString &channel) const
{
    // A closed window may wait for its deletion a moment; it is no longer loaded.
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        auto *table = qobject_cast<frmTableData *>(sub->widget());
        if (table && !sub->isHidden() && table->windowTitle() == channel)
            return table;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *table = qobject_cast<frmTableData *>(window);
        if (table && table->isVisible() && table->windowTitle() == channel)
            return table;
    }
    return nullptr;
}

// A table window puts itself in the document area when shown; one that did not is placed
// here, so it is found, arranged and released like the others.
void frmMdiMain::PlaceTableForm(frmTableData *table)
{
    if (!qobject_cast<QMdiSubWindow *>(table->parentWidget()) && !table->isVisible())
        m_mdi->addSubWindow(table)->show();
    QWidget *frame = FrameOf(table);
    frame->resize(Twips::Px(kTableWidth), Twips::Px(kTableHeight));
    // The document area placed the window at its first, smaller size: where the area is
    // large enough, the whole window is moved inside it rather than cut off at its edge.
    if (frame != table) {
        const QSize room = m_mdi->viewport()->size() - frame->size();
        frame->move(std::max(0, std::min(frame->x(), room.width())),
                    std::max(0, std::min(frame->y(), room.height())));
    }
}

void frmMdiMain::ShowTableForm(const QString &channel)
{
    if (frmTableData *open = FindTableForm(channel)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
            m_mdi->setActiveSubWindow(sub);
        open->raise();
        open->activateWindow();
        return;
    }
    // Owned by the document area once shown.
    auto *table = new frmTableData;
    table->msInput = channel;
    const WaitCursor hourglass;
    table->Show();
    table->setWindowTitle(channel);
    PlaceTableForm(table);
}

void frmMdiMain::mnuFileNew_Click()
{
    // No channel and no caption: this window is never found by a channel's command.
    auto *table = new frmTableData;
    table->Show();
    PlaceTableForm(table);
}

void frmMdiMain::mnuViewT1_Click()
{
    ShowTableForm(QStringLiteral("T1"));
}

void frmMdiMain::mnuViewT2_Click()
{
    ShowTableForm(QStringLiteral("T2"));
}

void frmMdiMain::mnuViewT3_Click()
{
    ShowTableForm(QStringLiteral("T3"));
}

void frmMdiMain::mnuViewT4_Click()
{
    ShowTableForm(QStringLiteral("T4"));
}

void frmMdiMain::mnuViewT1mT2_Click()
{
    ShowTableForm(QStringLiteral("T1-T2"));
}

void frmMdiMain::mnuViewT1mT3_Click() {}

void frmMdiMain::mnuViewT1mT4_Click()
{
    ShowTableForm(QStringLiteral("T3-T4"));
}

// ---------------------------------------------------------------- other views

void frmMdiMain::mnuViewDataInfo_Click()
{
    auto *info = new frmDataInfo;
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->exec();
}

void frmMdiMain::mnuViewGraph_Click()
{
    frmGraphData::instance()->Show();
}

// ---------------------------------------------------------------- program

void frmMdiMain::mnuFileExit_Click()
{
    // The close request decides: it refuses during a run and offers to save.
    close();
}

void frmMdiMain::mnuInit_Click()
{
    // Initializing empties the data store: unsaved data are offered for saving first.
    if (!ConfirmSave())
        return;
    Init_StartForm();
}

// ---------------------------------------------------------------- window arrangement

void frmMdiMain::mnuWindowCascade_Click()
{
    m_mdi->cascadeSubWindows();
}

void frmMdiMain::mnuWindowTileInRows_Click()
{
    TileWindows(Qt::Vertical);
}

void frmMdiMain::mnuWindowTileInColumns_Click()
{
    TileWindows(Qt::Horizontal);
}

void frmMdiMain::mnuWindowArrangeIcons_Click()
{
    ArrangeIcons();
}

int frmMdiMain::ArrangeIcons()
{
    QList<QMdiSubWindow *> icons;
    QSize icon;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden() && sub->isMinimized()) {
            icons.append(sub);
            icon = icon.expandedTo(sub->size());
        }
    }
    const QRect area = m_mdi->viewport()->rect();
    const QVector<QPoint> corners = MdiArrange::Icons(area, icon, icons.size());
    for (int i = 0; i < icons.size(); ++i)
        icons[i]->move(corners[i]);
    return MdiArrange::IconRowsHeight(area, icon, icons.size());
}

void frmMdiMain::TileWindows(Qt::Orientation orientation)
{
    // Icons keep their row at the bottom; the open windows share the space above it.
    QRect area = m_mdi->viewport()->rect();
    area.setHeight(area.height() - ArrangeIcons());
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden() && !sub->isMinimized())
            windows.append(sub);
    }
    const QVector<QRect> frames = MdiArrange::Tile(area, windows.size(), orientation);
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(frames[i]);
    }
}

// ---------------------------------------------------------------- help

void frmMdiMain::mnuHelpIndex_Click()
{
    // A missing folder or a failed start is not reported.
    const QString folder = QDir(ProgramFolder::path()).filePath(QStringLiteral("Help"));
    ShellOpener::Open(QUrl::fromLocalFile(folder + QLatin1Char('/')));
}

void frmMdiMain::mnuHelpAbout_Click()
{
    auto *about = new frmAbout;
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->exec();
}

// ---------------------------------------------------------------- toolbars

void frmMdiMain::tlbMenu_ButtonClick(const QAction *button)
{
    // By the button's key; hidden buttons and unknown keys give nothing.
    static const QHash<QString, void (frmMdiMain::*)()> commands = {
        {QStringLiteral("Open"), &frmMdiMain::mnuFileOpen_Click},
        {QStringLiteral("Save"), &frmMdiMain::mnuFileSave_Click},
        {QStringLiteral("Print"), &frmMdiMain::mnuFilePrint_Click},
        {QStringLiteral("T1"), &frmMdiMain::mnuViewT1_Click},
        {QStringLiteral("T2"), &frmMdiMain::mnuViewT2_Click},
        {QStringLiteral("T3"), &frmMdiMain::mnuViewT3_Click},
        {QStringLiteral("T4"), &frmMdiMain::mnuViewT4_Click},
        {QStringLiteral("T1-T2"), &frmMdiMain::mnuViewT1mT2_Click},
        {QStringLiteral("T3-T4"), &frmMdiMain::mnuViewT1mT4_Click},
        {QStringLiteral("DataInfo"), &frmMdiMain::mnuViewDataInfo_Click},
        {QStringLiteral("ShowGraph"), &frmMdiMain::mnuViewGraph_Click},
        {QStringLiteral("Set"), &frmMdiMain::mnuViewSet_Click},
        {QStringLiteral("Help"), &frmMdiMain::mnuHelpIndex_Click},
    };
    if (const auto command = commands.value(button->data().toString()))
        (this->*command)();
}

void frmMdiMain::tlbRun_ButtonClick(const QAction *button)
{
    // By the button's position; the separators give nothing.
    int index = 0;
    for (int i = 0; i < m_tlbRunButtons.size(); ++i) {
        if (m_tlbRunButtons[i] == button)
            index = i + 1;
    }
    switch (index) {
    case 1:
        mnuRunStart_Click();
        break;
    case 2:
        mnuRunStop_Click();
        break;
    case 4:
        mnuRunLogStart_Click();
        break;
    case 5:
        mnuRunLogStop_Click();
        break;
    default:
        break;
    }
}
