/*
 * Exercises loading and saving the four settings (port, line settings, unit, interval) and the INI
 * reader and writer beneath them. Each test makes a TempProgramFolder, which `SettingsFile()` then
 * points into, and seeds the globals with `setSettings`. It then calls `LoadSettings`,
 * `SaveSettings`, `WriteIni`, `ReadIni` or `GetPrivateProfileStringA` and compares both the
 * globals and the exact bytes of the file. Most tests are data driven: a `_data` slot adds rows,
 * and the test of the same name reads them with QFETCH or QTEST.
 */
#include "link/modSettings.h"
#include "platform/IniFile.h"
#include "tests/support/TempProgramFolder.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kIni = QStringLiteral("Q520.ini");
const QByteArray kDefaultFile = "[COMM]\nPort=1\nSettings=9600,n,8,1\n\n"
                                "[OPTION]\nUnit=2\nInterval=00:00:01\n";

// The whole literal, NUL bytes included.
template <size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 keeps every byte, embedded NULs included;
    // building from a plain `const char *` would stop at the first NUL. For example,
    // `bytes("a\0b")` has N = 4 and gives 3 bytes.
    return QByteArray(text, int(N - 1));
}

// Sets the globals that load and save work on, so a test can seed them beforehand and see which
// ones a load overwrites.
void setSettings(qint16 port, const QString &settings, qint16 unit, const QString &interval)
{
    gPort = port;
    gSettings = settings;
    gUnit = unit;
    gInterval = interval;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesDefaultsAndIsCreated()
    {
        TempProgramFolder folder;
        // Zero or empty values, so that every default the load assigns shows up as a change.
        setSettings(0, QString(), 0, QString());
        QCOMPARE(SettingsFile(), folder.filePath(kIni));
        QVERIFY(LoadSettings());
        QCOMPARE(gPort, qint16(1));
        QCOMPARE(gSettings, QStringLiteral("9600,n,8,1"));
        QCOMPARE(gUnit, qint16(2));
        QCOMPARE(gInterval, QStringLiteral("00:00:01"));
        // The load creates the missing file with the defaults, byte for byte.
        QCOMPARE(folder.readFile(kIni), kDefaultFile);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("intervalLoaded");

        // Each row holds the four values to save, then the interval expected after reading back.
        QTest::newRow("plain") << 3 << "19200,e,7,2" << 0 << "01:02:03"
                               << "01:02:03";
        QTest::newRow("port 0, negative unit") << 0 << "9600,n,8,1" << -1 << "00:00:10"
                                               << "00:00:10";
        QTest::newRow("empty interval reads as default") << 12 << "" << 1 << ""
                                                         << "00:00:01";
    }

    void roundTrip()
    {
        QFETCH(int, port);
        QFETCH(QString, settings);
        QFETCH(int, unit);
        QFETCH(QString, interval);
        TempProgramFolder folder;
        setSettings(qint16(port), settings, qint16(unit), interval);
        QVERIFY(SaveSettings());
        if (interval.isEmpty())
            QVERIFY2(folder.readFile(kIni).contains("\nInterval= \n"), "Interval= (one blank)");
        // Sentinels, so that the values compared after the load can only have come from the file.
        setSettings(99, QStringLiteral("x"), 99, QStringLiteral("x"));
        QVERIFY(LoadSettings());
        QCOMPARE(int(gPort), port);
        QCOMPARE(gSettings, settings.isEmpty() ? QStringLiteral("9600,n,8,1") : settings);
        QCOMPARE(int(gUnit), unit);
        QTEST(gInterval, "intervalLoaded");
    }

    void loadsStoredValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("interval");

        // Variables start as 99 / "old" / 99 / "old", so unread ones show.
        const QString d = QStringLiteral("9600,n,8,1");
        const QString i = QStringLiteral("00:00:01");
        // An unparsable port falls back to 1 while Unit=3 is still read, and the load still
        // returns true.
        QTest::newRow("port abc") << QByteArray("[COMM]\nPort=abc\n[OPTION]\nUnit=3\n") << true << 1
                                  << d << 3 << i;
        QTest::newRow("unit x") << QByteArray("[OPTION]\nUnit=x\n") << true << 1 << d << 2 << i;
        // Fractions round half to even: 2.5 gives 2, 3.5 gives 4, and -1.5 gives -2 in the row
        // "signs".
        QTest::newRow("port 2.5 rounds to even")
            << QByteArray("[COMM]\nPort=2.5\n") << true << 2 << d << 2 << i;
        QTest::newRow("port 3.5 rounds to even")
            << QByteArray("[COMM]\nPort=3.5\n") << true << 4 << d << 2 << i;
        QTest::newRow("signs") << QByteArray("[COMM]\nPort=+7\n[OPTION]\nUnit=-1.5\n") << true << 7
                               << d << -2 << i;
        QTest::newRow("unit 7 kept")
            << QByteArray("[OPTION]\nUnit=7\n") << true << 1 << d << 7 << i;
        QTest::newRow("blanks around") << QByteArray("[OPTION]\nInterval=   00:00:05   \n") << true
                                       << 1 << d << 2 << "00:00:05";
        // A value of blanks only counts as missing, so every default applies.
        QTest::newRow("blank values") << QByteArray("[COMM]\nPort= \nSettings= \n"
                                                    "[OPTION]\nUnit=\nInterval= \n")
                                      << true << 1 << d << 2 << i;
        // Section and key names match whatever their case.
        QTest::newRow("names ignore case")
            << QByteArray("[comm]\nPORT=5\nsettings=4800,n,8,1\n[Option]\ninterval=00:01:00\n")
            << true << 5 << "4800,n,8,1" << 2 << "00:01:00";
        QTest::newRow("missing section") << QByteArray("[COMM]\nPort=4\nSettings=2400,o,8,1\n")
                                         << true << 4 << "2400,o,8,1" << 2 << i;
        // "[COMM" lacks its bracket and is not a section, so Port=6 belongs to no section and the
        // port stays 1. The line "=3" has no key; Unit=1 is read.
        QTest::newRow("garbage lines") << QByteArray("junk\n[COMM\nPort=6\n[OPTION]\n=3\nUnit=1\n")
                                       << true << 1 << d << 1 << i;
        // Values longer than 199 characters are cut to 199.
        QTest::newRow("long value cut to 199")
            << QByteArray("[COMM]\nSettings=") + QByteArray(250, 's') + "\n"
            << true << 1 << QString(199, QLatin1Char('s')) << 2 << i;
        // Out of qint16 range: the load returns false and assigns nothing from the bad key onward,
        // so all four sentinels survive. In the next row Port=2 and the default settings are
        // assigned before the unit fails, so the interval stays "old". Together they show the
        // order: port, settings, unit, interval.
        QTest::newRow("port 70000 stops the load")
            << QByteArray("[COMM]\nPort=70000\nSettings=1200,n,8,1\n[OPTION]\nUnit=1\n") << false
            << 99 << "old" << 99 << "old";
        QTest::newRow("unit -40000 stops the load")
            << QByteArray("[COMM]\nPort=2\n[OPTION]\nUnit=-40000\nInterval=00:00:09\n") << false
            << 2 << d << 99 << "old";
    }

    void loadsStoredValues()
    {
        QFETCH(QByteArray, file);
        TempProgramFolder folder;
        QVERIFY(folder.writeFile(kIni, file));
        setSettings(99, QStringLiteral("old"), 99, QStringLiteral("old"));
        QTEST(LoadSettings(), "result");
        QTEST(int(gPort), "port");
        QTEST(gSettings, "settings");
        QTEST(int(gUnit), "unit");
        QTEST(gInterval, "interval");
        // The file bytes are compared with what was written, so the load must not rewrite an
        // existing file.
        QCOMPARE(folder.readFile(kIni), file); // an existing file is only read
    }

    void writingOneKeyKeepsTheRest()
    {
        TempProgramFolder folder;
        // Laid out as the file is written, so any change shows.
        const QByteArray before = "; settings of the thermometer program\n"
                                  "\n"
                                  "[COMM]\n"
                                  "\n"
                                  "; the meter's port\n"
                                  "Port=3\n"
                                  "Settings=9600,n,8,1\n"
                                  "\n"
                                  "[Extra]\n"
                                  "Colour=blue\n"
                                  "\n"
                                  "[OPTION]\n"
                                  "Unit=0\n"
                                  "Interval=00:00:02\n"
                                  "; trailing\n";
        QVERIFY(folder.writeFile(kIni, before));
        // Section and key match without regard to case, and the rewritten line keeps the file's
        // own spelling "Port".
        QVERIFY(WriteIni(SettingsFile(), QStringLiteral("comm"), QStringLiteral("PORT"),
                         QStringLiteral("7")));
        QByteArray expected = before;
        expected.replace("Port=3", "Port=7");
        QCOMPARE(folder.readFile(kIni), expected);

        // An empty value is written as "Key= " with a single blank.
        QVERIFY(WriteIni(SettingsFile(), QStringLiteral("New"), QStringLiteral("Key"), QString()));
        // A new section goes last; the closing comment stays at the end.
        expected.replace("; trailing\n", "\n[New]\nKey= \n; trailing\n");
        QCOMPARE(folder.readFile(kIni), expected);
        // Other sections are untouched and still readable with a key of any case.
        QCOMPARE(ReadIni(SettingsFile(), QStringLiteral("Extra"), QStringLiteral("colour"),
                         QStringLiteral("none")),
                 QStringLiteral("blue"));
    }

    void rewriteKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The NUL sits mid-file; the writer must keep the bytes after it.
        const QByteArray nul = bytes("[COMM]\nPort=3\n\0 not text\n[OPTION]\nUnit=0\n");
        QTest::newRow("lines after a NUL byte")
            << nul << "OPTION" << "Unit" << "2" << QByteArray(nul).replace("Unit=0", "Unit=2");
        QTest::newRow("lines the reader cannot read")
            << QByteArray("junk\n[COMM\nPort=6\n[OPTION]\n=3\nUnit=1\nno equals sign\n") << "OPTION"
            << "Unit" << "2"
            << QByteArray("junk\n[COMM\nPort=6\n[OPTION]\n=3\nUnit=2\nno equals sign\n");
        QTest::newRow("a blank value stays a blank")
            << QByteArray("[COMM]\nPort=1\nSettings= \n") << "COMM" << "Port" << "4"
            << QByteArray("[COMM]\nPort=4\nSettings= \n");
        QTest::newRow("CR LF line ends")
            << QByteArray("[COMM]\r\nPort=1\r\n") << "COMM" << "Settings" << "x"
            << QByteArray("[COMM]\r\nPort=1\r\nSettings=x\r\n");
        // A lone CR ends a line for the reader and the writer alike.
        const QByteArray cr("[p\rt]\n[p\rt=\nv=");
        // "[p\rt]" is the two lines "[p" and "t]", neither a header, so no section p exists. The
        // writer ends the unterminated "v=" with CR, adds a blank line, then "[p]" and "v=1", all
        // with CR.
        QTest::newRow("lone CR") << cr << "p" << "v" << "1" << cr + "\r\r[p]\rv=1\r";
        // The unterminated last line gets a line end before the new key, which joins section S
        // (matched by "s").
        QTest::newRow("last line without line end")
            << QByteArray("[S]\nA=1") << "s" << "B" << "2" << QByteArray("[S]\nA=1\nB=2\n");
        QTest::newRow("the first of two keys counts")
            << QByteArray("[S]\nK=1\nK=2\n") << "S" << "k" << "3" << QByteArray("[S]\nK=3\nK=2\n");
        // The key is found in the second block named A and updated there.
        QTest::newRow("section named twice")
            << QByteArray("[A]\nX=1\n[B]\n[a]\nY=2\n") << "A" << "Y" << "3"
            << QByteArray("[A]\nX=1\n[B]\n[a]\nY=3\n");
        // A new key goes after the last line of the first block with that name.
        QTest::newRow("new key in a section named twice")
            << QByteArray("[A]\nX=1\n[B]\n[a]\nY=2\n") << "A" << "Z" << "4"
            << QByteArray("[A]\nX=1\nZ=4\n[B]\n[a]\nY=2\n");
        // The rewritten line keeps its indent but loses the blanks around the equals sign.
        QTest::newRow("indent and blanks around the equals sign")
            << QByteArray("[S]\n  K = 1 \n") << "S" << "K" << "2" << QByteArray("[S]\n  K=2\n");
        // The byte order mark stays, and it does not stop "[COMM]" from being found.
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF[COMM]\nPort=2\n") << "COMM" << "Port" << "5"
            << QByteArray("\xEF\xBB\xBF[COMM]\nPort=5\n");
    }

    void rewriteKeepsEveryOtherLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        TempProgramFolder folder;
        QVERIFY(folder.writeFile(kIni, before));
        QVERIFY(WriteIni(SettingsFile(), section, key, value));
        QCOMPARE(folder.readFile(kIni), after);
        QCOMPARE(ReadIni(SettingsFile(), section, key, QStringLiteral("none")), value);
        // The same write again changes nothing.
        QVERIFY(WriteIni(SettingsFile(), section, key, value));
        QCOMPARE(folder.readFile(kIni), after);
    }

    void linesAfterANulByteAreRead()
    {
        TempProgramFolder folder;
        // "Port=3\0x" is followed by a line of one NUL; later lines must still be read.
        QVERIFY(folder.writeFile(kIni, bytes("[COMM]\nPort=3\0x\n\0\n[OPTION]\nUnit=1\n")));
        setSettings(0, QString(), 0, QString());
        QVERIFY(LoadSettings());
        QCOMPARE(gPort, qint16(3)); // the value ends at the NUL
        QCOMPARE(gUnit, qint16(1));
    }

    void oneBadValueCostsNoOther_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("port beyond 16 bits")
            << QByteArray("[COMM]\nPort=99999\nSettings=4800,e,7,1\n\n"
                          "[OPTION]\nUnit=0\nInterval=00:00:07\n");
        QTest::newRow("unit beyond 16 bits")
            << QByteArray("[COMM]\nPort=4\nSettings=4800,e,7,1\n\n"
                          "[OPTION]\nUnit=-40000\nInterval=00:00:07\n");
    }

    void oneBadValueCostsNoOther()
    {
        // The start-up loads the settings and saves them again: a value the load stops at
        // must not cost the stored values after it.
        QFETCH(QByteArray, file);
        TempProgramFolder folder;
        QVERIFY(folder.writeFile(kIni, file));
        setSettings(0, QString(), 0, QString()); // as before the first load
        // The load stops at the out-of-range value and reports it.
        QVERIFY(!LoadSettings());
        QVERIFY(SaveSettings());
        QCOMPARE(folder.readFile(kIni), file);

        // A setting the user then changes is written, and only that one.
        gInterval = QStringLiteral("00:00:09");
        QVERIFY(SaveSettings());
        QCOMPARE(folder.readFile(kIni),
                 QByteArray(file).replace("Interval=00:00:07", "Interval=00:00:09"));

        // A good load makes every setting the program's own again.
        QVERIFY(folder.writeFile(kIni, "[COMM]\nPort=2\n"));
        QVERIFY(LoadSettings());
        QVERIFY(SaveSettings());
        QCOMPARE(folder.readFile(kIni), QByteArray(kDefaultFile).replace("Port=1", "Port=2"));
    }

    void unwritableProgramFolder()
    {
        TempProgramFolder folder;
        // A plain file, under which no folder can exist.
        QVERIFY(folder.writeFile(QStringLiteral("plain"), "x"));
        // A folder below a plain file cannot be created, not even by root.
        ScopedEnv env("VK510_PROGRAM_DIR", folder.filePath(QStringLiteral("plain/sub")).toUtf8());
        setSettings(0, QString(), 0, QString());
        // Without a usable folder the load still succeeds and gives the defaults.
        QVERIFY(LoadSettings());
        QCOMPARE(gPort, qint16(1));
        QCOMPARE(gInterval, QStringLiteral("00:00:01"));
        // Both writers report failure, and no file appears.
        QVERIFY(!SaveSettings());
        QVERIFY(!WriteIni(SettingsFile(), QStringLiteral("COMM"), QStringLiteral("Port"),
                          QStringLiteral("3")));
        QVERIFY(!QFile::exists(SettingsFile()));
    }

    void settingsFileIsAFolder()
    {
        TempProgramFolder folder;
        // A folder where the settings file should be.
        QVERIFY(QDir(folder.path()).mkdir(kIni));
        setSettings(0, QString(), 0, QString());
        QVERIFY(LoadSettings());
        QCOMPARE(gUnit, qint16(2));
        // The save fails and leaves the folder in place.
        QVERIFY(!SaveSettings());
        QVERIFY(QFileInfo(folder.filePath(kIni)).isDir());
    }

    void profileStringCopiesAtMostSizeLessOne_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("copied");

        QTest::newRow("fits") << QByteArray("abc") << 4 << QByteArray("abc");
        QTest::newRow("cut") << QByteArray("abcdefg") << 5 << QByteArray("abcd");
        QTest::newRow("size 1") << QByteArray("abc") << 1 << QByteArray("");
        // Size 3 allows 2 bytes, and the second would split the two-byte "é"; so only "a" is
        // copied and 1 is returned.
        QTest::newRow("not inside a character") << QByteArray("a\xc3\xa9z") << 3 << QByteArray("a");
    }

    void profileStringCopiesAtMostSizeLessOne()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, size);
        QFETCH(QByteArray, copied);
        TempProgramFolder folder;
        QVERIFY(folder.writeFile(kIni, "[S]\nK=" + value + "\n"));
        const QByteArray file = folder.filePath(kIni).toUtf8();
        // Prefilled with '#' so that any byte written past `size` shows.
        QByteArray buf(16, '#');
        const quint32 n =
            GetPrivateProfileStringA("s", "k", "def", buf.data(), quint32(size), file.constData());
        QCOMPARE(int(n), copied.size());
        QCOMPARE(QByteArray(buf.constData()), copied);
        QCOMPARE(buf.at(size), '#'); // nothing beyond the buffer
        // A missing key copies the default.
        QCOMPARE(GetPrivateProfileStringA("S", "Other", "def", buf.data(), 16, file.constData()),
                 quint32(3));
        QCOMPARE(QByteArray(buf.constData()), QByteArray("def"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
