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
    label->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    label->setGeometry(Px(ColumnLeft[column]), Px(top), Px(ColumnWidth[column]),
                       Px(LabelHeight));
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

    int left = Margin;
    BuildFrame(QStringLiteral("Max"), left, QStringLiteral("Index"), lblMaxH, lblMaxNo, lblMax,
               "lblMaxNo", "lblMax", "lblMaxH");
    left += FrameWidth + FrameGap;
    BuildFrame(QStringLiteral("Min"), left, QStringLiteral("Index"), lblMinH, lblMinNo, lblMin,
               "lblMinNo", "lblMin", "lblMinH");
    left += FrameWidth + FrameGap;
    BuildFrame(QStringLiteral("Avg"), left, QStringLiteral("Count"), lblAvgH, lblCnt, lblAvg,
               "lblCnt", "lblAvg", "lblAvgH");

    const int closeTop = FramesTop + FrameHeight + RowPitch + 180;
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Px(width - Margin - CloseWidth), Px(closeTop), Px(CloseWidth),
                          Px(CloseHeight));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmDataInfo::cmdClose_Click);
    setFixedSize(Px(width), Px(closeTop + CloseHeight + Margin));
}

QGroupBox *frmDataInfo::BuildFrame(const QString &caption, int left,
                                   const QString &middleHeading, LabelColumn &names,
                                   LabelColumn &numbers, LabelColumn &values,
                                   const char *numbersName, const char *valuesName,
                                   const char *namesName)
{
    auto *frame = new QGroupBox(caption, this);
    frame->setObjectName(QStringLiteral("fra") + caption);
    frame->setGeometry(Px(left), Px(FramesTop), Px(FrameWidth), Px(FrameHeight));
    MakeLabel(frame, QString(), QString(), 0, HeadingTop);
    MakeLabel(frame, QString(), middleHeading, 1, HeadingTop);
    MakeLabel(frame, QString(), QStringLiteral("Value"), 2, HeadingTop);
    for (int i = 0; i < LabelRows; ++i) {
        // The last row lies just below the frame's lower edge.
        QWidget *parent = i < LabelRows - 1 ? static_cast<QWidget *>(frame) : this;
        const int top = i < LabelRows - 1 ? FirstRowTop + i * RowPitch : FramesTop + FrameHeight;
        const int shift = i < LabelRows - 1 ? 0 : left;
        const auto make = [&](LabelColumn &column, const char *name, int c) {
            column[std::size_t(i)] =
                MakeLabel(parent, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i),
                          QString(), c, top);
            column[std::size_t(i)]->move(column[std::size_t(i)]->x() + Px(shift),
                                         column[std::size_t(i)]->y());
        };
        make(names, namesName, 0);
        make(numbers, numbersName, 1);
        make(values, valuesName, 2);
    }
    return frame;
}

void frmDataInfo::Form_Load()
{
    for (LabelColumn *names : {&lblMaxH, &lblMinH, &lblAvgH}) {
        for (QLabel *label : *names)
            label->clear();
    }
    const frmMdiMain *main = frmMdiMain::instance();
    if (!main)
        return;
    setWindowTitle(QStringLiteral("Data Information (") +
                   main->grdFile.TextMatrix(SheetTitleRow, SheetDateCol) + QLatin1Char(')'));
    ShowStatistics();
}

void frmDataInfo::ShowStatistics()
{
    const FlexGrid &store = frmMdiMain::instance()->grdFile;
    lblRecord->setText(store.TextMatrix(SheetCountRow, SheetDateCol));
    lblUnit->setText(store.TextMatrix(SheetUnitRow, SheetDateCol));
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
    accept();
}
