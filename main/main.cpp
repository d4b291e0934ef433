/*
 * Starts the application with the splash. Its hand-over builds the main window, which deletes
 * itself on close; if loading fails it deletes that window and returns null instead.
 */
#include "main/frmMdiMain.h"
#include "main/frmSplash.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VK510"));
    auto *splash = new frmSplash([]() -> QWidget * {
        auto *w = new frmMdiMain;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->MDIForm_Load()) { // another instance runs
            delete w;
            return nullptr;
        }
        w->show();
        return w;
    });
    splash->show();
    return app.exec();
}
