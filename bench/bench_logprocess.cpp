// Cost of the progress window during a 100,000-row rebuild: one StartProgress call per row on
// a shown window, the event loop run once at the end as the rebuilding job returns to it.
// Run by hand: QT_QPA_PLATFORM=offscreen ./bench/bench_logprocess [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "main/frmLogProcess.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString status = QStringLiteral("Repair of the T1 table.");

    QWidget owner;
    owner.show();
    frmLogProcess::Instance().ShowModeless(&owner);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    for (int row = 1; row <= rows; ++row)
        frmLogProcess::Instance().StartProgress(row, rows, status);
    const qint64 calls = clock.nsecsElapsed();
    QCoreApplication::processEvents();
    const qint64 total = clock.nsecsElapsed();

    QTextStream(stdout) << rows << " calls: " << calls / 1000000.0 << " ms ("
                        << double(calls) / rows / 1000.0 << " us per call), with the final repaint "
                        << total / 1000000.0 << " ms\n";
    frmLogProcess::Unload();
    return 0;
}
