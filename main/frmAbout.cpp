/*
 * Shows the About dialog: a picture beside the title, the build's version, the licence notice and
 * a clickable help address, above an OK button. The address comes from a build setting and is
 * resolved against the program folder when relative. The label shows a shortened form, and a left
 * click opens the full address through a replaceable opener, falling back to the desktop handler
 * while none is set.
 */
#include "main/frmAbout.h"

#include "platform/ProgramFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#ifndef VK510_HELP_URL
// Build settings a build may define; without them the help address is a relative file and the
// version reads 0.00.
#define VK510_HELP_URL "Help/index.html"
#endif
#ifndef VK510_VERSION_MAJOR
#define VK510_VERSION_MAJOR 0
#define VK510_VERSION_MINOR 0
#define VK510_VERSION_PATCH 0
#endif

namespace {

// One opener for the whole program, empty until SetUrlOpener stores one; OpenUrl uses the desktop
// handler while it is empty.
frmAbout::UrlOpener &CurrentOpener()
{
    static frmAbout::UrlOpener opener;
    return opener;
}

void OpenUrl(const QUrl &url)
{
    // A failing open is not reported.
    if (const frmAbout::UrlOpener &opener = CurrentOpener())
        opener(url);
    else
        QDesktopServices::openUrl(url);
}

const char *const Notice =
    "VK510 is free software: you can redistribute it and/or modify it under the terms of the "
    "GNU General Public License as published by the Free Software Foundation, either version 3 "
    "of the License, or (at your option) any later version (GPL-3.0-or-later). It comes with "
    "ABSOLUTELY NO WARRANTY.";

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About VK510 Logging Software"));
    // Child labels inherit this font, and the bold 14-point title font is derived from it.
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    BuildLayout();
    lblVersion->setText(
        VersionText(VK510_VERSION_MAJOR, VK510_VERSION_MINOR, VK510_VERSION_PATCH));
    // The label shows the shortened address and its tooltip the full one.
    lblURL->setText(HelpAddressText());
    lblURL->setToolTip(HelpUrl().toString());
}

void frmAbout::BuildLayout()
{
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about/about.png")));
    Image1->setAlignment(Qt::AlignTop);

    lblTitle = new QLabel(QStringLiteral("USB Software"), this);
    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    lblVersion = new QLabel(this);
    lblNotice = new QLabel(QString::fromLatin1(Notice), this);
    lblNotice->setWordWrap(true);

    lblWebsite = new QLabel(QStringLiteral("Web Site"), this);
    lblURL = new QLabel(this);
    lblURL->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    lblURL->setCursor(Qt::PointingHandCursor);
    // The label does no selection or link handling of its own, so clicks reach eventFilter,
    // installed next.
    lblURL->setTextInteractionFlags(Qt::NoTextInteraction);
    lblURL->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(88);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *web = new QHBoxLayout;
    web->setSpacing(8);
    web->addWidget(lblWebsite);
    web->addWidget(lblURL, 1);

    auto *text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addSpacing(8);
    text->addWidget(lblNotice);
    text->addSpacing(8);
    text->addLayout(web);
    text->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(Image1, 0, 0);
    grid->addLayout(text, 0, 1);
    grid->addWidget(line, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The dialog takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Image1->setObjectName(QStringLiteral("Image1"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    lblURL->setObjectName(QStringLiteral("lblURL"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
}

QString frmAbout::VersionText(int major, int minor, int revision)
{
    // Arguments fill in order, with minor and revision run together: 3, 0, 0 gives "3.00", and 3,
    // 1, 2 gives "3.12".
    return QStringLiteral("Running version %1.%2%3\nCompiled 06.01.2010")
        .arg(major)
        .arg(minor)
        .arg(revision);
}

QUrl frmAbout::HelpUrl()
{
    const QString address = QString::fromUtf8(VK510_HELP_URL);
    const QUrl url(address);
    // An address with a scheme is used as it is, and so is an empty one, which gives an empty URL.
    if (!url.scheme().isEmpty() || address.isEmpty())
        return url;
    // A relative address names a file shipped in the program folder.
    const QDir folder(ProgramFolder::path());
    // cleanPath folds "." and ".." segments, so "Help/index.html" becomes a file URL for that file
    // in the program folder.
    return QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(address)));
}

QString frmAbout::HelpAddressText()
{
    const QUrl url = HelpUrl();
    if (url.isLocalFile()) {
        const QString file = url.toLocalFile();
        const QString relative = QDir(ProgramFolder::path()).relativeFilePath(file);
        // A path that leads out of the program folder starts with "..", and then only the file
        // name is shown.
        return relative.startsWith(QLatin1String("..")) ? QFileInfo(file).fileName() : relative;
    }
    // A web address loses its scheme, user information and trailing slash; what is left begins
    // with "//", which is cut off.
    const QString address = url.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo |
                                         QUrl::StripTrailingSlash);
    return address.startsWith(QLatin1String("//")) ? address.mid(2) : address;
}

frmAbout::UrlOpener frmAbout::SetUrlOpener(UrlOpener opener)
{
    // Returns the opener that was set before, so a caller can put it back.
    return std::exchange(CurrentOpener(), std::move(opener));
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release inside the label counts, so pressing and then dragging off it
    // opens nothing.
    if (watched == lblURL && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        lblURL->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        lblURL_Click();
        // The click is consumed here.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::lblURL_Click()
{
    // The label shows the address shortened; the click opens it whole.
    OpenUrl(HelpUrl());
}
