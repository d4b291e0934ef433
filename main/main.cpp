#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VK510"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("VK510 Logging Software for USB"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
