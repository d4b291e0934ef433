// Log download from the meter simulator paced at 9600 baud, through the main window as a
// user runs it: Run > Start Download, every record stored in the data store. Records 700+i
// hold end-byte values (0xF3) in their readings, so they also show whether such records
// cost retries. Checks every stored row against the simulator's record and prints the time
// against the wire time (7-byte request and 19-byte reply at 10 bits a byte per record) and
// the process CPU time as a share of one core.
//
//   QT_QPA_PLATFORM=offscreen bench_download [records]     (default 1000)
//   goals: time at most 1.10 x wire time, CPU below 10 %

#include "bench/BenchSupport.h"
#include "link/clsComm.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"
#include "tests/support/SimulatorLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace
{

constexpr double kByteSeconds = 10.0 / 9600.0;
constexpr int kPort = 3;

using BenchSupport::cpuSeconds;
using BenchSupport::waitFor;

class TickWatch : public QObject
{
  public:
    explicit TickWatch(const QElapsedTimer &clock) : m_clock(clock) {}
    qint64 firstTickMs = -1;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && firstTickMs < 0 && m_clock.isValid())
            firstTickMs = m_clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

  private:
    const QElapsedTimer &m_clock;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    MeterSimulator sim({"--pace", "--log-count", QString::number(records)});
    MainWindowRig rig(kPort);
    if (!BenchSupport::startLinked(sim, kPort, rig, 3))
        return 1;
    frmMdiMain &w = rig.window();

    // The download runs inside the first poll tick after the command; the filter sees the
    // tick before the link does.
    QElapsedTimer wall;
    TickWatch watch(wall);
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->installEventFilter(&watch);
    const double cpu0 = cpuSeconds();
    wall.start();
    if (!rig.run("mnuRunLogStart")) {
        std::fprintf(stderr, "Start Download is not available\n");
        return 1;
    }
    const bool ended = waitFor([&] { return !w.mbRun; }, records * 200 + 10000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;

    int wrong = 0;
    const int rows = w.grdFile.Rows() - SheetFirstDataRow;
    for (int i = 0; i < rows; ++i) {
        const QStringList want = SimulatorLog::recordRow(i);
        for (int col = 1; col <= want.size(); ++col) {
            if (w.grdFile.TextMatrix(SheetFirstDataRow + i, col) != want[col - 1]) {
                if (wrong++ < 5)
                    std::fprintf(stderr, "row %d col %d: %s, expected %s\n", i + 1, col,
                                 qPrintable(w.grdFile.TextMatrix(SheetFirstDataRow + i, col)),
                                 qPrintable(want[col - 1]));
            }
        }
    }
    const QStringList frames = sim.receivedFrames();
    int recordRequests = 0;
    for (const QString &f : frames)
        recordRequests += f.startsWith(QLatin1String("EC D7")) ? 1 : 0;

    // The count exchange (3 + 7 bytes) and one record exchange (7 + 19 bytes) per record.
    const double wire = (10 + 26.0 * records) * kByteSeconds;
    const double fromTick = elapsed - double(watch.firstTickMs) / 1000.0;
    std::printf("%s: %d of %d rows stored, %d differ from the meter's records, %d record "
                "requests\n",
                ended ? "download ended" : "download did NOT end", rows, records, wrong,
                recordRequests);
    std::printf("wire time %.2f s; download tick %.2f s = %.3f x wire time; from the command "
                "(waiting for that tick) %.2f s = %.3f x\n",
                wire, fromTick, fromTick / wire, elapsed, elapsed / wire);
    std::printf("CPU %.2f s = %.2f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    rig.close();
    return ended && rows == records && wrong == 0 ? 0 : 1;
}
