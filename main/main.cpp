#include "main/frmMdiMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VK510"));
    frmMdiMain w;
    if (!w.MDIForm_Load())
        return 0; // another instance runs
    w.show();
    return app.exec();
}
