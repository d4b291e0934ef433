#pragma once
// What the benchmarks measure with and run on: the process's processor time, its resident
// memory, the median of timed runs, the settings and sample rows of a VK514 recording, and
// the main window linked to the meter simulator. A header only: each bench/*.cpp is a
// program of its own.

#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/frmMdiMain.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterSimulator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace BenchSupport
{

/// Processor time of the whole process so far (user and system), in seconds.
inline double cpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

/// The process's resident memory now, in MB; 0 where /proc cannot be read.
inline double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

/// The process's peak resident memory so far (its high-water mark), in MB.
inline double peakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// This benchmark run again with args in a process of its own (so that its peak memory is its
/// own), and what it printed; false when it failed.
inline bool runSelf(const QStringList &args, QString &out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

/// The median shrugs off the odd run slowed by other programs; 0 for no runs.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// A VK514 recording in ˚C at 00:00:01, type K.
inline void useCelsiusVk514()
{
    gUnit = ucCelsius;
    gInterval = QStringLiteral("00:00:01");
    SetTempRange(ttK);
    RawData.Model = mcVK514;
}

/// Messages are printed and answered OK, and every file dialog answers with file, of the
/// first type: the commands run without a user.
inline void answerDialogsWith(const QString &file)
{
    SetMsgHandler([](const QString &prompt, int, const QString &) {
        std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
        return vbOK;
    });
    CommonDialog::SetHandler([file](CommonDialog::Kind, CommonDialog &dlg) {
        dlg.FileName = file;
        dlg.FilterIndex = 1;
        return true;
    });
}

/// Sample i of a VK514 recording into ConvData: readings that step through 40 degrees, T3
/// over range every 1,000th sample and T4 open every 997th.
inline void steppedVk514Sample(int i)
{
    const auto value = [i](int base) {
        return QString::number((base + (i * 7 + base) % 400) / 10.0, 'f', 1);
    };
    ConvData.DateTime =
        QStringLiteral("2026/1/2 %1:%2:%3").arg(i / 3600 % 24).arg(i / 60 % 60).arg(i % 60);
    ConvData.SetTemp = value(200);
    ConvData.T1 = value(230);
    ConvData.T2 = value(120);
    ConvData.T3 = i % 1000 == 0 ? MarkOfl : value(310);
    ConvData.T4 = i % 997 == 0 ? MarkOpen : value(90);
}

/// Sample i of a long VK514 recording into ConvData, taken at time: temperatures drift
/// slowly with a tenth of jitter, as a thermocouple's do; with marks, T3 is over range every
/// 10,007th sample and T4 open every 9,973rd.
inline void driftingVk514Sample(const QDateTime &time, int i, bool marks)
{
    const auto value = [i](int base) {
        return QString::number(base / 10.0 + 10.0 * std::sin((i + base) / 3000.0) +
                                   ((i * 7 + base) % 3) / 10.0,
                               'f', 1);
    };
    ConvData.DateTime = time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    ConvData.SetTemp = value(200);
    ConvData.T1 = value(230);
    ConvData.T2 = value(120);
    ConvData.T3 = marks && i % 10007 == 0 ? MarkOfl : value(310);
    ConvData.T4 = marks && i % 9973 == 0 ? MarkOpen : value(90);
}

/// Runs the event loop until done() or timeoutMs; false on the timeout. Sleeps until
/// something happens, so the wait costs no processor time of its own.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

/// Starts the simulator at port, loads the main window (whose registry declares the meter
/// there) and waits until the link knows the meter's model; says on stderr what failed.
inline bool startLinked(MeterSimulator &sim, int port, MainWindowRig &rig, int model)
{
    if (!sim.start(port)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        return false;
    }
    if (!rig.load())
        return false;
    if (!waitFor([&rig, model] { return rig.window().Model() == model; }, 10000)) {
        std::fprintf(stderr, "no meter connected\n");
        return false;
    }
    return true;
}

} // namespace BenchSupport
