// The data store alone on a recording of 11.6 days and on the files it must refuse or take
// cheaply: LoadGrid of a 1,000,000-sample VK514 file written by the program's own writer
// (bench_millionrows --write), with the memory the loaded grid holds and the process's
// peak, then SaveGrid of it; LoadGrid of 6,000,000 sample lines (about 318 MB, refused for
// its length) and of 4,194,000 one-character lines (8.4 MB, taken). Each load runs in a
// process of its own, so each peak is that of one load.
//
// Run a Release build by hand:
//   ./build/bench/bench_loadgrid [--runs N] [--keep FOLDER]   FOLDER keeps the files for
//                                                             the next run
//   ./build/bench/bench_loadgrid --load FILE [--save FILE]    one load (and save)

#include "bench/BenchSupport.h"
#include "platform/FlexGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace
{

double mb(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

/// One load in this process: prints "load: ..." (and "save: ...") for the parent to read.
int loadOnce(const QString &file, const QString &saveTo)
{
    const double before = BenchSupport::residentMB();
    FlexGrid grid;
    QElapsedTimer clock;
    clock.start();
    const bool loaded = grid.LoadGrid(file, FlexGrid::flexFileCommaText);
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("load: %.0f ms, held %.1f MB, peak %.1f MB, %d rows x %d cols, %s\n", loadMs,
                BenchSupport::residentMB() - before, BenchSupport::peakMB(), grid.Rows(),
                grid.Cols(),
                loaded ? "taken" : qPrintable(QStringLiteral("refused: ") + grid.errorString()));
    if (loaded && !saveTo.isEmpty()) {
        clock.start();
        if (!grid.SaveGrid(saveTo, FlexGrid::flexFileCommaText)) {
            std::printf("save failed: %s\n", qPrintable(grid.errorString()));
            return 1;
        }
        std::printf("save: %.0f ms, peak %.1f MB\n", double(clock.nsecsElapsed()) / 1e6,
                    BenchSupport::peakMB());
    }
    return 0;
}

/// Lines of samples as the program writes them, numbered on from the header, until the
/// file holds lines lines in all.
bool writeSampleLines(const QString &file, int lines)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        const int v = i % 400;
        text += QStringLiteral(",%1,2026/12/%2,%3:%4:%5,%6.%7,2%6.%7,1%6.%7,3%6.%7,9.%7\r\n")
                    .arg(i + 1)
                    .arg(1 + i / 86400 % 28, 2, 10, QLatin1Char('0'))
                    .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(v / 10)
                    .arg(v % 10)
                    .toLatin1();
        if (text.size() > (1 << 20)) {
            if (out.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return out.write(text) == text.size();
}

bool writeOneCharLines(const QString &file, int lines)
{
    QFile out(file);
    QByteArray text;
    text.reserve(qsizetype(lines) * 2);
    for (int i = 0; i < lines; ++i)
        text += "x\n";
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

struct Runs {
    std::vector<double> loadMs, heldMB, peakMB, saveMs;
    QString outcome;
};

bool runChild(const QStringList &args, Runs &runs)
{
    QString out;
    if (!BenchSupport::runSelf(args, out))
        return false;
    const QRegularExpressionMatch load =
        QRegularExpression(QStringLiteral("load: (\\d+) ms, held ([-\\d.]+) MB, peak ([\\d.]+) "
                                          "MB, [^,]*, (.*)"))
            .match(out);
    if (!load.hasMatch())
        return false;
    runs.loadMs.push_back(load.captured(1).toDouble());
    runs.heldMB.push_back(load.captured(2).toDouble());
    runs.peakMB.push_back(load.captured(3).toDouble());
    runs.outcome = load.captured(4);
    const QRegularExpressionMatch save =
        QRegularExpression(QStringLiteral("save: (\\d+) ms")).match(out);
    if (save.hasMatch())
        runs.saveMs.push_back(save.captured(1).toDouble());
    return true;
}

void report(const char *what, const QString &file, const Runs &runs)
{
    std::printf("%s (%.1f MB):\n  %s\n", what, mb(QFileInfo(file).size()),
                qPrintable(runs.outcome));
    std::printf("  LoadGrid median %.0f ms, grid holds %.1f MB (RSS growth), process peak %.1f "
                "MB (VmHWM)\n",
                BenchSupport::median(runs.loadMs), BenchSupport::median(runs.heldMB),
                BenchSupport::median(runs.peakMB));
    if (!runs.saveMs.empty())
        std::printf("  SaveGrid median %.0f ms\n", BenchSupport::median(runs.saveMs));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char *name, const QString &fallback) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    if (args.contains(QStringLiteral("--load")))
        return loadOnce(option("--load", QString()), option("--save", QString()));

    const int runs = option("--runs", QStringLiteral("3")).toInt();
    QTemporaryDir temp;
    const QDir folder(option("--keep", temp.path()));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return 1;
    const QString million = folder.filePath(QStringLiteral("million.csv"));
    const QString sixMillion = folder.filePath(QStringLiteral("six-million-lines.csv"));
    const QString oneChar = folder.filePath(QStringLiteral("one-char-lines.csv"));
    const QString saved = temp.filePath(QStringLiteral("saved.csv"));
    if (!QFileInfo::exists(million)) {
        const QString writer = QCoreApplication::applicationDirPath() + "/bench_millionrows";
        if (QProcess::execute(writer, {QStringLiteral("--write"), million}) != 0) {
            std::fprintf(stderr, "bench_millionrows --write did not write the file\n");
            return 1;
        }
    }
    if (!QFileInfo::exists(sixMillion) && !writeSampleLines(sixMillion, 6000000))
        return 1;
    if (!QFileInfo::exists(oneChar) && !writeOneCharLines(oneChar, 4194000))
        return 1;

    Runs m, six, one;
    for (int run = 0; run < runs; ++run) {
        if (!runChild({QStringLiteral("--load"), million, QStringLiteral("--save"), saved}, m) ||
            !runChild({QStringLiteral("--load"), sixMillion}, six) ||
            !runChild({QStringLiteral("--load"), oneChar}, one)) {
            std::fprintf(stderr, "a load did not run\n");
            return 1;
        }
    }
    std::printf("%d runs each, one process per load\n", runs);
    report("1,000,000 VK514 samples", million, m);
    report("6,000,000 sample lines", sixMillion, six);
    report("4,194,000 one-character lines", oneChar, one);
    return 0;
}
