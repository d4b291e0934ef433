// Saving files: the settings file, the registry file and the data files never report a
// write as done that did not reach the disk, and a failed write leaves the old file whole.

#include "link/modSettings.h"
#include "main/frmMdiMain.h"
#include "platform/FlexGrid.h"
#include "platform/ShowMsg.h"
#include "platform/registry/Registry.h"
#include "tests/support/RegistryText.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace vkreg;

namespace
{

enum Writer { SettingsWriter, RegistryWriter, DataWriter };
enum Trouble { FullDisk, ReadOnlyDisk, FileSizeLimit };

QString fileOf(int writer)
{
    switch (writer) {
    case SettingsWriter:
        return QStringLiteral("Q520.ini");
    case RegistryWriter:
        return QStringLiteral("registry.reg");
    default:
        return QStringLiteral("data.csv");
    }
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the version-th contents of the writer's file into folder, longer with each version
// and well below the 16 KB a buffered write holds back. False when the writer says it
// failed; *error is its message where it has one.
bool writeVersion(int writer, const QString &folder, int version, QString *error)
{
    const QString filler(40 * version, QLatin1Char('v'));
    switch (writer) {
    case SettingsWriter: {
        const ScopedEnv env("VK510_PROGRAM_DIR", folder.toUtf8());
        gPort = 3;
        gSettings = filler;
        gUnit = qint16(version);
        gInterval = QStringLiteral("00:00:01");
        return SaveSettings();
    }
    case RegistryWriter: {
        const ScopedEnv env("VK510_REGISTRY",
                            (folder + QLatin1Char('/') + fileOf(writer)).toUtf8());
        HKEY h = 0;
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", &h) != ERROR_SUCCESS)
            return false;
        const QByteArray text = filler.toUtf8() + '\0';
        const LONG rc = RegSetValueExA(h, nullptr, REG_SZ,
                                       reinterpret_cast<const unsigned char *>(text.constData()),
                                       DWORD(text.size()));
        RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
    default: {
        FlexGrid grid;
        grid.setCols(3);
        grid.setRows(2 + version);
        for (int r = 0; r < grid.Rows(); ++r)
            grid.setTextMatrix(r, 1, filler);
        const bool ok =
            grid.SaveGrid(folder + QLatin1Char('/') + fileOf(writer), FlexGrid::flexFileCommaText);
        *error = grid.errorString();
        return ok;
    }
    }
}

// Lowers the file size limit for its life; a write past it fails as on a full disk.
class ScopedFileSizeLimit
{
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    bool ok() const { return m_ok; }

  private:
    rlimit m_saved{};
    bool m_ok = false;
};

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qunsetenv("VK510_PORTS");
        SetMsgHandler([this](const QString &prompt, int, const QString &) {
            m_messages << prompt;
            return vbOK;
        });
    }

    void cleanupTestCase() { SetMsgHandler({}); }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("trouble");
        const struct {
            const char *name;
            int writer;
        } writers[] = {{"settings file", SettingsWriter},
                       {"registry file", RegistryWriter},
                       {"data file", DataWriter}};
        for (const auto &w : writers) {
            QTest::addRow("%s, full disk", w.name) << w.writer << int(FullDisk);
            QTest::addRow("%s, read-only disk", w.name) << w.writer << int(ReadOnlyDisk);
            QTest::addRow("%s, file size limit", w.name) << w.writer << int(FileSizeLimit);
        }
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, writer);
        QFETCH(int, trouble);
        SmallDisk disk;
        QTemporaryDir plain;
        if (trouble != FileSizeLimit && !disk.isMounted())
            QSKIP("mounting a small file system needs root");
        const QString folder = trouble == FileSizeLimit ? plain.path() : disk.path();
        const QString file = folder + QLatin1Char('/') + fileOf(writer);
        QString error;
        QVERIFY2(writeVersion(writer, folder, 1, &error), qPrintable(error));
        const QByteArray first = readAll(file);
        QVERIFY(!first.isEmpty());

        bool written = true;
        switch (trouble) {
        case FullDisk:
            QVERIFY(disk.fill());
            written = writeVersion(writer, folder, 2, &error);
            break;
        case ReadOnlyDisk:
            QVERIFY(disk.makeReadOnly());
            written = writeVersion(writer, folder, 2, &error);
            break;
        default: {
            const ScopedFileSizeLimit limit(rlim_t(first.size() + 10));
            QVERIFY(limit.ok());
            written = writeVersion(writer, folder, 2, &error);
            break;
        }
        }
        QVERIFY2(!written, "a write that did not reach the disk is reported as failed");
        QCOMPARE(readAll(file), first);
        // No new file is left beside it.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{fileOf(writer)});
        if (writer == DataWriter) {
            // The message a data file's save shows names the file and the reason.
            QVERIFY2(error.contains(fileOf(writer)), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("Unknown error")), qPrintable(error));
            const char *reason = trouble == FullDisk       ? "No space left on device"
                                 : trouble == ReadOnlyDisk ? "is not writable"
                                                           : "File too large";
            QVERIFY2(error.contains(QLatin1String(reason)), qPrintable(error));
        }
    }

    void startupOnAFullDisk()
    {
        // The start-up reads the settings and writes them back: with the program folder on
        // a full disk the write fails and the stored settings stay.
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        QTemporaryDir registry;
        const ScopedEnv program("VK510_PROGRAM_DIR", disk.path().toUtf8());
        const ScopedEnv reg("VK510_REGISTRY", registry.filePath(QStringLiteral("r.reg")).toUtf8());
        // No Settings key: the start-up has one to add.
        const QByteArray stored = "; kept\n[COMM]\nPort=5\n[OPTION]\nUnit=0\nInterval=00:00:04\n";
        QFile f(disk.filePath(QStringLiteral("Q520.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(stored) == stored.size());
        f.close();
        QVERIFY(disk.fill());
        m_messages.clear();

        frmMdiMain w;
        QVERIFY(w.MDIForm_Load());
        QCOMPARE(readAll(disk.filePath(QStringLiteral("Q520.ini"))), stored);
        QCOMPARE(gUnit, qint16(0));
        QCOMPARE(gInterval, QStringLiteral("00:00:04"));
        QCOMPARE(w.StatusText(3), QStringLiteral("COM 5 9600,N,8,1"));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(w.close());
    }

    void registrationOnAFullDisk()
    {
        // Registering writes the registry file: on a full disk the registration already
        // there stays, an unregistration that cannot be written fails with a message that
        // says why, and registering the same library again needs no write at all.
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        const QString file = disk.filePath(QStringLiteral("registry.reg"));
        const ScopedEnv reg("VK510_REGISTRY", file.toUtf8());
        const QString library = QStringLiteral(VK510_SKINKEY_LIBRARY);
        const QString regsvr = QFileInfo(library).dir().filePath(QStringLiteral("regsvr/regsvr"));
        const auto run = [&](const QStringList &args, QString *errors) {
            QProcess p;
            p.start(regsvr, args);
            p.waitForFinished(30000);
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitCode();
        };
        QString errors;
        QCOMPARE(run({QStringLiteral("/s"), library}, &errors), 0);
        const QByteArray registered = readAll(file);
        QVERIFY(registered.contains("SkinKeyLib.SkinKey"));
        QVERIFY(disk.fill());

        QCOMPARE(run({QStringLiteral("/u"), library}, &errors), 4);
        QVERIFY2(errors.contains(QStringLiteral("could not be written to the registry file")),
                 qPrintable(errors));
        QCOMPARE(readAll(file), registered);
        QCOMPARE(run({QStringLiteral("/s"), library}, &errors), 0);
        QCOMPARE(readAll(file), registered);
    }

  private:
    QTemporaryDir m_runtime;
    QStringList m_messages;
};

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
