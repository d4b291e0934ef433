/*
 * One shared, non-modal progress window for log processing, created on first request, looked up
 * without creating, and destroyed on demand. Its layout is built from twip positions and pushed
 * down when the style draws the group caption above the frame border. StartProgress turns an index
 * out of a maximum into the width of a filled bar drawn over an outline, and shows the status text
 * and the index.
 */
#include "main/frmLogProcess.h"
#include "main/Twips.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

using Twips::Px;

// Progress bar outline in twips; its design width is also the scale of iProgressMax.
constexpr int BarLeft = 180, BarTop = 240, BarDesignWidth = 7635, BarHeight = 555;

// QPointer goes null when the window is deleted, so Instance builds a fresh one after Unload or
// any other destruction.
QPointer<frmLogProcess> &TheInstance()
{
    static QPointer<frmLogProcess> instance;
    return instance;
}

} // namespace

frmLogProcess::frmLogProcess(QWidget *owner) : QWidget(owner, Qt::Dialog)
{
    BuildLayout();
    iProgressMax = BarDesignWidth;
    setCursor(Qt::WaitCursor);
}

void frmLogProcess::BuildLayout()
{
    Frame1 = new QGroupBox(QStringLiteral("Log Process Status"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The style may put the frame's caption above its border: move the contents down by the
    // difference and grow the window to match.
    const int shift = std::max(0, Frame1->contentsRect().top() + 4 - Px(BarTop));
    setFixedSize(Px(8145), Px(1065) + shift);
    Frame1->setGeometry(Px(60), Px(60), Px(7995), Px(915) + shift);

    Shape2 = new QFrame(Frame1);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(Px(BarLeft), Px(BarTop) + shift, Px(BarDesignWidth), Px(BarHeight));
    Shape2->setStyleSheet(QStringLiteral("background: white; border: 1px solid #6d7b8d;"));

    Shape1 = new QFrame(Frame1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // The fill starts empty at the outline's left edge; created after the outline, it is drawn on
    // top.
    Shape1->setGeometry(Px(BarLeft), Px(BarTop) + shift, 0, Px(BarHeight));
    Shape1->setStyleSheet(QStringLiteral("background: #9cc8ee; border: 1px solid #6d7b8d;"));

    lblStatus = new QLabel(QStringLiteral("Status"), Frame1);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(Px(180), Px(420) + shift, Px(7635), Px(255));
    lblCount = new QLabel(QStringLiteral("(9999)"), Frame1);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setGeometry(Px(7080), Px(420) + shift, Px(735), Px(240));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLabel *label : {lblStatus, lblCount}) {
        label->setFont(fixed);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setContentsMargins(3, 0, 0, 0);
    }
}

frmLogProcess &frmLogProcess::Instance()
{
    QPointer<frmLogProcess> &instance = TheInstance();
    if (!instance)
        instance = new frmLogProcess;
    return *instance;
}

frmLogProcess *frmLogProcess::Loaded()
{
    return TheInstance().data();
}

void frmLogProcess::Unload()
{
    delete TheInstance().data();
}

void frmLogProcess::ShowModeless(QWidget *owner)
{
    // setParent hides the window, so show and raise follow; Qt::Dialog keeps it a separate window
    // over its owner.
    if (parentWidget() != owner)
        setParent(owner, Qt::Dialog);
    show();
    raise();
}

void frmLogProcess::StartProgress(int iIndex, int iMax, const QString &sStatus)
{
    // A zero maximum changes nothing, which avoids a division by zero.
    if (iMax == 0)
        return;
    // Index 50 of 200 gives 7635 / 200 × 50 = 1908.75 twips, 127 px of the 509 px outline.
    const double width = iIndex * (static_cast<double>(iProgressMax) / iMax);
    m_barWidth = static_cast<float>(width);

    // The bar stays inside its outline whatever index a job passes.
    const int pixels = std::clamp(Px(m_barWidth), 0, Px(iProgressMax));
    // Resizes only when the pixel width changes, so repeated calls at one step leave the bar
    // alone.
    if (pixels != Shape1->width()) {
        Shape1->resize(pixels, Shape1->height());
    }
    // QLabel::setText returns at once when the text is unchanged.
    lblStatus->setText(sStatus);
    // The count shows the raw index, not a percentage.
    lblCount->setText(QString::number(iIndex));
}
