/*
 * Builds a fixed-size statistics dialog whose controls are placed in twips and converted by Px.
 * Below a record frame sit three frames, Max, Min and Avg, each with three label columns of
 * LabelRows rows. The constructor builds every control before Form_Load fills them once from the
 * main window's grdFile, which ShowStatistics depends on.
 */
#include "views/frmDataInfo.h"

#include "main/Twips.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace
{

using Twips::Px;

// Layout in twips.
constexpr int Margin = 120;
constexpr int FrameWidth = 3675;
constexpr int FrameHeight = 2355;
constexpr int FrameGap = 120;
constexpr int RecordTop = 60;
constexpr int RecordHeight = 600;
constexpr int FramesTop = RecordTop + RecordHeight + 120;
constexpr int HeadingTop = 300;
constexpr int FirstRowTop = 600;
constexpr int RowPitch = 285;
constexpr int LabelHeight = 240;
constexpr int ColumnLeft[3] = {120, 1200, 2400};
constexpr int ColumnWidth[3] = {1000, 1100, 1150};
constexpr int CloseWidth = 1215;
constexpr int CloseHeight = 375;

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, int column, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Column 0 holds channel names, so it is left-aligned; the number and value columns are
    // centred.
    label->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    label->setGeometry(Px(ColumnLeft[column]), Px(top), Px(ColumnWidth[column]), Px(LabelHeight));
    return label;
}

} // namespace

frmDataInfo::frmDataInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataInfo"));
    BuildControls();
    Form_Load();
}

void frmDataInfo::BuildControls()
{
    setWindowTitle(QStringLiteral("Data Information"));
    // 2 × 120 + 3 × 3675 + 2 × 120 = 11505 twips: the three frames, their two gaps and the outer
    // margins.
    const int width = 2 * Margin + 3 * FrameWidth + 2 * FrameGap;

    fraRecord = new QGroupBox(QStringLiteral("Record"), this);
    fraRecord->setObjectName(QStringLiteral("fraRecord"));
    fraRecord->setGeometry(Px(Margin), Px(RecordTop), Px(width - 2 * Margin), Px(RecordHeight));
    auto *recordNo = new QLabel(QStringLiteral("Record No."), fraRecord);
    recordNo->setGeometry(Px(240), Px(270), Px(1200), Px(LabelHeight));
    lblRecord = new QLabel(fraRecord);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setGeometry(Px(1500), Px(270), Px(1500), Px(LabelHeight));
    lblUnit = new QLabel(fraRecord);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    lblUnit->setGeometry(Px(3120), Px(270), Px(900), Px(LabelHeight));

    const FrameSpec frames[] = {
        {"Max", "Index", {{"lblMaxH", &lblMaxH}, {"lblMaxNo", &lblMaxNo}, {"lblMax", &lblMax}}},
        {"Min", "Index", {{"lblMinH", &lblMinH}, {"lblMinNo", &lblMinNo}, {"lblMin", &lblMin}}},
        {"Avg", "Count", {{"lblAvgH", &lblAvgH}, {"lblCnt", &lblCnt}, {"lblAvg", &lblAvg}}},
    };
    // The frames start at 120, 3915 and 7710 twips, so the last one ends at 11385, which is width
    // minus Margin.
    int left = Margin;
    for (const FrameSpec &frame : frames) {
        BuildFrame(frame, left);
        left += FrameWidth + FrameGap;
    }

    // 780 + 2355 + 285 + 180 = 3600 twips. This leaves one row pitch below the frames for the
    // labels that BuildFrame places there.
    const int closeTop = FramesTop + FrameHeight + RowPitch + 180;
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Px(width - Margin - CloseWidth), Px(closeTop), Px(CloseWidth),
                          Px(CloseHeight));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmDataInfo::cmdClose_Click);
    // The height is 3600 + 375 + 120 = 4095 twips.
    setFixedSize(Px(width), Px(closeTop + CloseHeight + Margin));
}

void frmDataInfo::BuildFrame(const FrameSpec &spec, int left)
{
    auto *frame = new QGroupBox(QLatin1String(spec.caption), this);
    frame->setObjectName(QStringLiteral("fra") + QLatin1String(spec.caption));
    frame->setGeometry(Px(left), Px(FramesTop), Px(FrameWidth), Px(FrameHeight));
    // Headings are passed an empty object name; only the data labels get names such as
    // "lblMaxH_0".
    MakeLabel(frame, QString(), QLatin1String(spec.heading), 1, HeadingTop);
    MakeLabel(frame, QString(), QStringLiteral("Value"), 2, HeadingTop);
    for (int c = 0; c < 3; ++c) {
        LabelColumn &column = *spec.columns[c].labels;
        for (int i = 0; i < LabelRows; ++i) {
            const QString name =
                QStringLiteral("%1_%2").arg(QLatin1String(spec.columns[c].name)).arg(i);
            QLabel *&label = column[std::size_t(i)];
            // Rows 0 to 5 fit inside the frame, with row 5 ending at 2265 twips of 2355. Row 6
            // would end at 2550, so it goes onto the dialog instead.
            if (i < LabelRows - 1) {
                label = MakeLabel(frame, name, QString(), c, FirstRowTop + i * RowPitch);
            } else {
                // The last row lies just below the frame's lower edge.
                label = MakeLabel(this, name, QString(), c, FramesTop + FrameHeight);
                // MakeLabel places by column offset within its parent, so a label on the dialog
                // must be shifted by its frame's left edge.
                label->move(label->x() + Px(left), label->y());
            }
        }
    }
}

void frmDataInfo::Form_Load()
{
    // Only the name columns are cleared; the number and value labels were created without text.
    for (LabelColumn *names : {&lblMaxH, &lblMinH, &lblAvgH}) {
        for (QLabel *label : *names)
            label->clear();
    }
    const frmMdiMain *main = frmMdiMain::instance();
    // Without a main window, the title stays "Data Information" and every label stays blank.
    if (!main)
        return;
    setWindowTitle(QStringLiteral("Data Information (") +
                   main->grdFile.TextMatrix(SheetTitleRow, SheetDateCol) + QLatin1Char(')'));
    ShowStatistics();
}

void frmDataInfo::ShowStatistics()
{
    // Called only after Form_Load has found a main window, so the instance is not checked again
    // here.
    const DataSheet &store = frmMdiMain::instance()->grdFile;
    lblRecord->setText(store.TextMatrix(SheetCountRow, SheetDateCol));
    // The unit the views show the values in, whatever way the file wrote it.
    lblUnit->setText(SheetUnitSymbol(store));
    // Every channel column and, last, the unit column, whose statistics cells are empty.
    const int last = std::min(store.Cols() - 6, LabelRows - 1);
    for (int i = 0; i <= last; ++i) {
        const int c = SheetFirstChannelCol + i;
        const auto k = std::size_t(i);
        const QString name = store.TextMatrix(SheetChannelRow, c);
        lblMaxH[k]->setText(name);
        lblMinH[k]->setText(name);
        lblAvgH[k]->setText(name);
        lblMaxNo[k]->setText(store.TextMatrix(SheetMaxIndexRow, c));
        lblMax[k]->setText(store.TextMatrix(SheetMaxDataRow, c));
        lblMinNo[k]->setText(store.TextMatrix(SheetMinIndexRow, c));
        lblMin[k]->setText(store.TextMatrix(SheetMinDataRow, c));
        lblCnt[k]->setText(store.TextMatrix(SheetAvgCountRow, c));
        lblAvg[k]->setText(store.TextMatrix(SheetAvgDataRow, c));
    }
}

void frmDataInfo::cmdClose_Click()
{
    // Closes the dialog with the Accepted result; as the default button, Close also answers Enter.
    accept();
}
