// 11.6 days of recording: a VK514 file of 1,000,000 one-second samples written with the
// program's own writer, then opened through File > Open with the graph window and the T1
// table window open, timed from the dialog's answer until the program is idle, with the
// process's peak memory (VmHWM). Each open runs in a process of its own, so the peak is that
// of one open. kst2 (Debian package kst), when installed, is run on the same file in the same
// run for comparison: all six channels plotted, rendered to a picture, timed with its start.
//
// Run a Release build by hand:
//   ./build/bench/bench_millionrows [--rows N] [--runs N] [--keep FILE]
//   ./build/bench/bench_millionrows --write FILE [--rows N]     the file alone
//   ./build/bench/bench_millionrows --open FILE [--show]        one open (--show stays up)
//   ./build/bench/bench_millionrows --empty                     the empty program's peak

#include "bench/BenchSupport.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "views/frmGraphData.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

int writeFile(const QString &file, int rows)
{
    BenchSupport::useCelsiusVk514();
    DataSheet grid;
    InitDataGrid(grid, dmRealTime, QDateTime::currentDateTime());
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0, 0));
    for (int i = 0; i < rows; ++i) {
        BenchSupport::driftingVk514Sample(start.addSecs(i), i, true);
        AddDataRow(grid);
    }
    if (!grid.SaveGrid(file, FlexGrid::flexFileCommaText)) {
        std::fprintf(stderr, "%s\n", qPrintable(grid.errorString()));
        return 1;
    }
    return 0;
}

/// This thread's processor time in milliseconds.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// Runs the event loop in slices of 20 ms until one slice keeps the processor busy for less
/// than 2 ms (the lamp and link timers tick on); returns the clock's milliseconds at the end
/// of the last busy slice, at least from.
double untilIdle(const QElapsedTimer &clock, double from)
{
    double end = from;
    for (;;) {
        const double cpu = cpuMs();
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        if (cpuMs() - cpu < 2)
            return end;
        end = double(clock.nsecsElapsed()) / 1e6;
    }
}

/// The main window with the graph and the T1 table open, once it is idle.
void showGraphAndT1(frmMdiMain &w)
{
    w.resize(1280, 900);
    w.show();
    w.findChild<QAction *>(QStringLiteral("mnuViewGraph"))->trigger();
    w.findChild<QAction *>(QStringLiteral("mnuViewT1"))->trigger();
    QElapsedTimer settle;
    settle.start();
    untilIdle(settle, 0);
}

int openFile(const QString &file, bool show)
{
    BenchSupport::useCelsiusVk514();
    RawData.Model = mcVK512; // another model before, so Open rebuilds the graph for the file's
    BenchSupport::answerDialogsWith(file);
    frmMdiMain w;
    showGraphAndT1(w);
    const double before = BenchSupport::peakMB();

    QElapsedTimer clock;
    clock.start();
    w.findChild<QAction *>(QStringLiteral("mnuFileOpen"))->trigger();
    const double returned = double(clock.nsecsElapsed()) / 1e6;
    const double idle = untilIdle(clock, returned);
    const int samples = w.grdFile.Rows() - SheetFirstDataRow;
    std::printf("open: %d samples, %.0f ms to idle (command returned after %.0f ms), peak %.0f MB "
                "(%.0f MB before the open)\n",
                samples, idle, returned, BenchSupport::peakMB(), before);
    std::fflush(stdout);
    if (show)
        QApplication::exec();
    w.MDIForm_Unload();
    return samples > 0 ? 0 : 1;
}

int emptyProgram()
{
    BenchSupport::useCelsiusVk514();
    frmMdiMain w;
    showGraphAndT1(w);
    std::printf("empty: peak %.0f MB\n", BenchSupport::peakMB());
    w.MDIForm_Unload();
    return 0;
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> mb;
};

void printFigures(const char *who, const Figures &f)
{
    const auto line = [](const std::vector<double> &v) {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? QString()
                         : QStringLiteral("%1 / %2 / %3")
                               .arg(s.front(), 0, 'f', 0)
                               .arg(BenchSupport::median(s), 0, 'f', 0)
                               .arg(s.back(), 0, 'f', 0);
    };
    std::printf("%-8s time ms (min / median / max): %-22s peak MB: %s\n", who,
                qPrintable(line(f.ms)), qPrintable(line(f.mb)));
}

/// One child process of this program; its output line is parsed for time and peak.
bool runFigures(const QStringList &args, Figures &f)
{
    QString out;
    if (!BenchSupport::runSelf(args, out))
        return false;
    std::printf("  %s", qPrintable(out));
    const QRegularExpression re(QStringLiteral("(\\d+) ms to idle.*peak (\\d+) MB"));
    const QRegularExpressionMatch m = re.match(out);
    if (m.hasMatch()) {
        f.ms.push_back(m.captured(1).toDouble());
        f.mb.push_back(m.captured(2).toDouble());
    }
    return true;
}

/// kst2 plotting the six channel columns in one plot against the sample number, rendered to
/// a picture and ended: its whole run, start-up included, under /usr/bin/time for the peak.
/// Its settings, in a folder of their own, tell its text reader the file's layout: fields
/// split at commas, samples from line 21 (its column k is the sheet's column k).
bool runKst(const QString &kst, const QString &file, const QString &folder, Figures &f)
{
    QDir(folder).mkpath(QStringLiteral("kst"));
    QFile config(folder + QStringLiteral("/kst/data.conf"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("[ASCII%20file]\nColumn%20Type=2\nColumn%20Delimiter=\",\"\n"
                     "Data%20Start=20\nRead%20Fields=false\n") < 0)
        return false;
    config.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-f"),
                     QStringLiteral("%e %M"),
                     kst,
                     file,
                     QStringLiteral("-P"),
                     QStringLiteral("P1"),
                     QStringLiteral("-x"),
                     QStringLiteral("1")};
    for (int col = 5; col <= 10; ++col)
        args << QStringLiteral("-y") << QString::number(col);
    args << QStringLiteral("--png") << folder + QStringLiteral("/kst.png");
    p.start(QStringLiteral("/usr/bin/time"), args);
    if (!p.waitForFinished(600000))
        return false;
    const QStringList lines =
        QString::fromLocal8Bit(p.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList last = lines.isEmpty() ? QStringList() : lines.last().split(QLatin1Char(' '));
    if (last.size() != 2)
        return false;
    f.ms.push_back(last[0].toDouble() * 1000);
    f.mb.push_back(last[1].toDouble() / 1024);
    std::printf("  kst2: %.0f ms, peak %.0f MB\n", f.ms.back(), f.mb.back());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char *name, const QString &fallback) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int rows = option("--rows", QStringLiteral("1000000")).toInt();
    if (args.contains(QStringLiteral("--write")))
        return writeFile(option("--write", QString()), rows);
    if (args.contains(QStringLiteral("--open")))
        return openFile(option("--open", QString()), args.contains(QStringLiteral("--show")));
    if (args.contains(QStringLiteral("--empty")))
        return emptyProgram();

    const int runs = option("--runs", QStringLiteral("3")).toInt();
    QTemporaryDir dir;
    const QString file = option("--keep", dir.filePath(QStringLiteral("million.csv")));
    if (!QFileInfo::exists(file)) {
        QElapsedTimer clock;
        clock.start();
        Figures none;
        if (!runFigures(
                {QStringLiteral("--write"), file, QStringLiteral("--rows"), QString::number(rows)},
                none))
            return 1;
        std::printf("written: %d samples, %.1f MB in %.1f s\n", rows,
                    double(QFileInfo(file).size()) / 1048576.0, double(clock.elapsed()) / 1e3);
    }
    Figures empty;
    Figures ours;
    Figures kst;
    QProcess emptyRun;
    emptyRun.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty")});
    emptyRun.waitForFinished(60000);
    std::printf("  %s", emptyRun.readAllStandardOutput().constData());
    const QString kstPath = QStandardPaths::findExecutable(QStringLiteral("kst2"));
    for (int run = 0; run < runs; ++run) {
        if (!runFigures({QStringLiteral("--open"), file}, ours))
            return 1;
        if (!kstPath.isEmpty() && !runKst(kstPath, file, dir.filePath(QStringLiteral("kst")), kst))
            std::printf("  kst2 did not run\n");
    }
    printFigures("vk510", ours);
    if (!kst.ms.empty())
        printFigures("kst2", kst);
    else
        std::printf("kst2 not installed (Debian package kst)\n");
    return 0;
}
