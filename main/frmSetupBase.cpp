/*
 * Builds the frame shared by the interval and unit dialogs around an entry widget that the
 * subclass passes in. OK reaches the subclass's cmdOK_Click, which checks the value, sets mbChange
 * and calls accept. Cancel, Escape and closing the window all run cmdCancel_Click, which resets
 * mbChange first. AskYes and Refuse show message boxes titled with the dialog's caption.
 */
#include "main/frmSetupBase.h"

#include "main/Twips.h"
#include "platform/ShowMsg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Twips::Px;

frmSetupBase::frmSetupBase(const QString &caption, QWidget *entry, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    fraFrame = new QGroupBox(caption, this);
    fraFrame->setObjectName(QStringLiteral("fraFrame"));
    lblLabel = new QLabel(caption, fraFrame);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setBuddy(entry);
    auto *row = new QHBoxLayout(fraFrame);
    row->addWidget(lblLabel);
    row->addSpacing(Px(240));
    // Adding the entry to the frame's layout makes it a child of the frame, so a subclass
    // constructor finds it afterwards with findChild.
    row->addWidget(entry);
    row->addStretch(1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // The lambda looks up the virtual cmdOK_Click only at click time, so the subclass's override
    // runs even though it is pure here.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetupBase::cmdCancel_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraFrame);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Both dialogs have the designed client size, larger only when the font needs it.
    setFixedSize(QSize(Px(4680), Px(1875)).expandedTo(layout->totalSizeHint()));
}

void frmSetupBase::cmdCancel_Click()
{
    // The flag is cleared before the dialog closes, so a value changed earlier in the dialog reads
    // as unchanged to the main window.
    mbChange = false;
    QDialog::reject();
}

void frmSetupBase::reject()
{
    // Whatever was asked before, leaving without OK must not clear the main window's data.
    cmdCancel_Click();
}

bool frmSetupBase::AskYes(const QString &prompt)
{
    // ShowMsg's result is narrowed to qint16 before it is compared with vbYes; any other button
    // gives false.
    return qint16(ShowMsg(prompt, vbYesNo + vbQuestion, windowTitle())) == vbYes;
}

void frmSetupBase::Refuse(const QString &prompt)
{
    ShowMsg(prompt, vbCritical, windowTitle());
}
