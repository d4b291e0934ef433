// What large settings and registry files cost the start-up: the port search over a
// registry file with many device instances (sibling keys), and loading and saving the
// settings from a settings file of hundreds of thousands of keys.
// Run a Release build by hand: ./build/bench/bench_startfiles

#include "bench/BenchSupport.h"
#include "link/modMain.h"
#include "link/modSettings.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <sys/resource.h>

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The meter's instance, then `others` instances of other devices of the same chip.
QByteArray registryWith(int others)
{
    QByteArray body =
        RegistryText::instance("5&2a1b&0&1", RegistryText::kDword132, "VK510 USB Driver (COM3)");
    for (int i = 0; i < others; ++i)
        body += RegistryText::instance("6&" + QByteArray::number(i, 16) + "&0&1", "dword:00000004",
                                       "Other Device");
    return RegistryText::registry(body + RegistryText::serialComm("COM3"));
}

void portSearch(const QTemporaryDir &dir)
{
    std::printf("port search (FindUsbComPort) over a registry file with N sibling keys:\n");
    for (const int n : {0, 5000, 20000}) {
        const QString file = dir.filePath(QStringLiteral("r%1.reg").arg(n));
        writeFile(file, registryWith(n));
        const ScopedEnv env("VK510_REGISTRY", file.toUtf8());
        QElapsedTimer t;
        t.start();
        FindUsbComPort();
        std::printf("  N = %5d: %7.1f ms (first search, file parsed), port %d\n", n,
                    double(t.nsecsElapsed()) / 1e6, gUsbPort);
        t.start();
        FindUsbComPort();
        std::printf("             %7.1f ms (again, file unchanged)\n",
                    double(t.nsecsElapsed()) / 1e6);
    }
}

void settingsLoad()
{
    // About 40 MB: 700,000 keys in 700 sections, the program's own sections last. Written
    // piece by piece, so the peak memory below is the settings code's own.
    const TempProgramFolder folder;
    QFile file(SettingsFile());
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int s = 0; s < 700; ++s) {
        QByteArray section = "[Section" + QByteArray::number(s) + "]\n";
        for (int k = 0; k < 1000; ++k)
            section += "Key" + QByteArray::number(k) + "=" + QByteArray(52, 'v') + "\n";
        file.write(section);
    }
    file.write("[COMM]\nPort=3\nSettings=9600,n,8,1\n\n[OPTION]\nUnit=0\nInterval=00:00:05\n");
    file.close();
    std::printf("settings file of %.1f MB, 700,000 keys; peak memory before: %.0f MB\n",
                double(file.size()) / 1048576.0, BenchSupport::peakMB());
    // A settings file that has not just been written, as at a start-up.
    QThread::sleep(3);
    QElapsedTimer t;
    t.start();
    LoadSettings();
    const double load = double(t.nsecsElapsed()) / 1e6;
    t.start();
    SaveSettings(); // as the start-up does: nothing changed, nothing written
    const double save = double(t.nsecsElapsed()) / 1e6;
    std::printf("  LoadSettings %.0f ms, SaveSettings unchanged %.0f ms; peak memory %.0f MB\n",
                load, save, BenchSupport::peakMB());
    gInterval = QStringLiteral("00:00:06");
    t.start();
    SaveSettings(); // one key changed: one rewrite
    std::printf("  SaveSettings with one change %.0f ms; peak memory %.0f MB\n",
                double(t.nsecsElapsed()) / 1e6, BenchSupport::peakMB());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    settingsLoad();
    QTemporaryDir dir;
    portSearch(dir);
    return 0;
}
