#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

/// The About box, shown modal from the Help menus.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    /// "Running version 3.00" / "Compiled 06.01.2010": major, a dot, minor and revision run
    /// together.
    static QString VersionText(int major, int minor, int revision);

    /// The address a click on the web address opens: the build's help address, a relative
    /// one taken from the program folder.
    static QUrl HelpUrl();
    /// The address as the box shows it, short enough to read: a shipped page by its place in
    /// the program folder ("Help/index.html"), a web page without its scheme.
    static QString HelpAddressText();

    /// Opens an address with the desktop's default handler. Replaceable so tests can record
    /// the call instead of starting a browser; returns the previous opener (empty = the real one).
    using UrlOpener = std::function<void(const QUrl &)>;
    static UrlOpener SetUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void lblURL_Click();

    QLabel *Image1 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblNotice = nullptr;
    QLabel *lblWebsite = nullptr;
    QLabel *lblURL = nullptr;
    QPushButton *cmdOK = nullptr;
};
