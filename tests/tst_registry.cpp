/*
 * Exercises the registry calls against two sources: a regedit-style text file named by
 * VK510_REGISTRY, and a read-only live part built from the serial ports given to
 * setLivePortsForTest. initTestCase points that variable at test.reg in a temporary folder, and
 * the file-based tests replace the file's text with useFile before their calls. The
 * anonymous-namespace helpers wrap the size-then-data value query, enumeration of subkeys until
 * failure, little-endian DWORD bytes and NUL-ended text writes. regsvr runs the separate
 * registration program, whose writes are then checked through the same file. The checks cover
 * parsing and escaping, buffer-size and handle return codes, rewrites that keep unread lines byte
 * for byte, size limits, unwritable paths and the live keys.
 */
#include "platform/registry/LivePorts.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WholeText.h"
#include "skinkey/SkinKeyFactory.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace vkreg;

namespace {

// The version line and blank line that open a regedit export; reading does not need them, as the
// "crlf, no version line" row shows.
const char kHeader[] = "Windows Registry Editor Version 5.00\n\n";
// Only ports whose vendor and product IDs are 0x04D8 and 0x000A appear under this key; liveDevices
// relies on the 0x0403/0x6001 port being left out.
const char kUsbKey[] = "SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_04d8&Pid_000a";
const char kSerialComm[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The result of queryValue; type and data mean something only when rc is ERROR_SUCCESS.
struct Query {
    LONG rc = -1;
    DWORD type = 0;
    QByteArray data;
};

// Opens path under root and reads one value the two-step way (size first, then data).
Query queryValue(HKEY root, const char *path, const char *name)
{
    Query q;
    HKEY h = 0;
    q.rc = RegOpenKeyA(root, path, &h);
    if (q.rc != ERROR_SUCCESS)
        return q;
    // The first call passes no buffer, so it only reports the type and the byte count the data
    // needs.
    DWORD size = 0;
    q.rc = RegQueryValueExA(h, name, &q.type, nullptr, &size);
    if (q.rc == ERROR_SUCCESS) {
        // The 0x7f fill makes any byte the second call leaves unwritten show up in comparisons
        // instead of passing as zero.
        q.data = QByteArray(int(size), '\x7f');
        q.rc = RegQueryValueExA(h, name, nullptr, reinterpret_cast<unsigned char *>(q.data.data()),
                                &size);
    }
    // The key is closed on every path that opened it, whether or not the query succeeded.
    RegCloseKey(h);
    return q;
}

// On an open failure it returns an empty list with the open's code. Otherwise rc ends as the code
// that stopped the loop, normally ERROR_NO_MORE_ITEMS.
QStringList subkeys(HKEY root, const char *path, LONG *rc)
{
    QStringList names;
    HKEY h = 0;
    *rc = RegOpenKeyA(root, path, &h);
    if (*rc != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        // 256 bytes fit the longest readable name of 255 characters plus its NUL;
        // keysBeyondTheRegistrysLimits shows that 256 characters are not read.
        char buf[256];
        DWORD len = sizeof buf;
        // len goes in as the buffer size, NUL included, and comes back as the name length without
        // the NUL, for example 9 for "Instance1".
        const LONG r = RegEnumKeyExA(h, i, buf, &len);
        if (r != ERROR_SUCCESS) {
            *rc = r;
            break;
        }
        names << QString::fromUtf8(buf, int(len));
    }
    RegCloseKey(h);
    return names;
}

// Little-endian, the byte order a REG_DWORD query returns. For example, 132 = 0x84 becomes 84 00
// 00 00.
QByteArray dword(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The NUL is added and counted in the size, so "COM3" is stored as 5 bytes, which is what a query
// of a file text returns.
LONG setText(HKEY h, const char *name, const QByteArray &text)
{
    const QByteArray z = text + '\0';
    return RegSetValueExA(h, name, REG_SZ, reinterpret_cast<const unsigned char *>(z.constData()),
                          DWORD(z.size()));
}

// A null array becomes a null pointer, the form in which the registry calls name the key's default
// value "@".
const char *nameOrNull(const QByteArray &name)
{
    return name.isNull() ? nullptr : name.constData();
}

// The registration program run on a library, as a user runs it; its exit code.
int regsvr(const QStringList &args, const QString &workingFolder = QString())
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    // The program is looked for in a regsvr folder beside the built library, and it gets the
    // library path just as a user would type it.
    p.start(QFileInfo(QStringLiteral(VK510_SKINKEY_LIBRARY))
                .dir()
                .filePath(QStringLiteral("regsvr/regsvr")),
            args);
    // A timeout or crash gives -1, which differs from the 0 every caller expects.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    // On failure the program's error output goes to the test log, because the exit code alone does
    // not say what went wrong.
    if (p.exitCode() != 0)
        qWarning("regsvr: %s", p.readAllStandardError().constData());
    return p.exitCode();
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Holds test.reg and the files and folders that some tests create beside it.
    TempProgramFolder m_folder;
    // Created only in initTestCase, after the folder is known to be valid, and kept for the whole
    // run.
    std::unique_ptr<ScopedEnv> m_registry;
    QString regFile() const { return m_folder.filePath(QStringLiteral("test.reg")); }
    // QVERIFY only returns from this helper: a failed write marks the test failed, but the caller
    // goes on.
    void useFile(const QByteArray &text)
    {
        QVERIFY(m_folder.writeFile(QStringLiteral("test.reg"), text));
    }
    QByteArray fileText() const { return m_folder.readFile(QStringLiteral("test.reg")); }

private slots:
    void initTestCase()
    {
        // Test mode moves QStandardPaths locations to test folders, so the default registry file
        // that liveWithoutMeterAndDefaultFile writes is not the user's real one.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        m_registry = std::make_unique<ScopedEnv>("VK510_REGISTRY", regFile().toUtf8());
    }

    // rc is 0 for ERROR_SUCCESS and 2 for ERROR_FILE_NOT_FOUND. type is 1 for REG_SZ, 3 for
    // REG_BINARY and 4 for REG_DWORD.
    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("rc");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");

        const QByteArray k = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n";
        const QByteArray h = QByteArray(kHeader) + k;
        // 23 characters of text plus the NUL the query adds make 24 bytes.
        QTest::newRow("text") << h + "\"FriendlyName\"=\"VK510 USB Driver (COM3)\"\n"
                              << QByteArray("SOFTWARE\\Test") << QByteArray("FriendlyName") << 0
                              << 1 << QByteArray("VK510 USB Driver (COM3)\0", 24);
        // Doubled backslashes in a quoted name read as single ones.
        QTest::newRow("escaped name")
            << h + "\"\\\\Device\\\\USBSER000\"=\"COM3\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("\\Device\\USBSER000") << 0 << 1
            << QByteArray("COM3\0", 5);
        // Escaped quotes and backslashes read as themselves: 16 characters plus the NUL make 17
        // bytes.
        QTest::newRow("escaped text") << h + "\"Q\"=\"say \\\"hi\\\" C:\\\\dir\\\\\"\n"
                                      << QByteArray("SOFTWARE\\Test") << QByteArray("Q") << 0 << 1
                                      << QByteArray("say \"hi\" C:\\dir\\\0", 17);
        // The eight digits after dword: are hex, so 00000084 is 132, returned as four
        // little-endian bytes.
        QTest::newRow("dword") << h + "\"Capabilities\"=dword:00000084\n"
                               << QByteArray("SOFTWARE\\Test") << QByteArray("Capabilities") << 0
                               << 4 << dword(132);
        QTest::newRow("hex") << h + "\"Capabilities\"=hex:04,00\n"
                             << QByteArray("SOFTWARE\\Test") << QByteArray("Capabilities") << 0 << 3
                             << QByteArray("\x04\x00", 2);
        // A trailing backslash carries the hex list onto the next line, and the blanks that start
        // that line are skipped.
        QTest::newRow("hex continued") << h + "\"B\"=hex:01,02,\\\n  03,ff\n"
                                       << QByteArray("SOFTWARE\\Test") << QByteArray("B") << 0 << 3
                                       << QByteArray("\x01\x02\x03\xff", 4);
        QTest::newRow("empty hex")
            << h + "\"B\"=hex:\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("B") << 0 << 3 << QByteArray();
        QTest::newRow("default value")
            << h + "@=\"def\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray() << 0 << 1 << QByteArray("def\0", 4);
        QTest::newRow("names ignore case")
            << h + "\"FriendlyName\"=\"x\"\n"
            << QByteArray("software\\TEST") << QByteArray("FRIENDLYNAME") << 0 << 1
            << QByteArray("x\0", 2);
        QTest::newRow("crlf, no version line")
            << k + "\"A\"=dword:0000000a\r\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("A") << 0 << 4 << dword(10);
        // Lines the reader cannot parse are skipped one by one, and later good lines of the same
        // key are still read.
        QTest::newRow("syntax error skipped")
            << h + "Broken=1\n\"Open=\"x\n\"Good\"=\"y\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("Good") << 0 << 1 << QByteArray("y\0", 2);
        // A text with no closing quote is not stored at all, so the query finds no value.
        QTest::newRow("line with syntax error not read")
            << h + "\"Open\"=\"x\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("Open") << 2 << 0 << QByteArray();
        QTest::newRow("bad dword not read")
            << h + "\"D\"=dword:xyz\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("D") << 2 << 0 << QByteArray();
        QTest::newRow("unknown type not read")
            << h + "\"E\"=hex(2):41,00\n\"F\"=\"ok\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("E") << 2 << 0 << QByteArray();
        QTest::newRow("unknown type, neighbour read")
            << h + "\"E\"=hex(2):41,00\n\"F\"=\"ok\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("F") << 0 << 1 << QByteArray("ok\0", 3);
        // A header whose root is not known hides the values under it, up to the next good header.
        QTest::newRow("bad header, next key read")
            << QByteArray(kHeader) + "[NOWHERE\\X]\n\"A\"=\"no\"\n" + k + "\"A\"=\"yes\"\n"
            << QByteArray("SOFTWARE\\Test") << QByteArray("A") << 0 << 1 << QByteArray("yes\0", 4);
        QTest::newRow("missing value")
            << h << QByteArray("SOFTWARE\\Test") << QByteArray("Nope") << 2 << 0 << QByteArray();
        QTest::newRow("missing key")
            << h << QByteArray("SOFTWARE\\Other") << QByteArray("A") << 2 << 0 << QByteArray();
        // The header also makes the parent key SOFTWARE exist, but the value belongs only to
        // SOFTWARE\Test.
        QTest::newRow("parent key implied")
            << h + "\"A\"=\"x\"\n"
            << QByteArray("SOFTWARE") << QByteArray("A") << 2 << 0 << QByteArray();
    }

    void readsValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, name);
        QFETCH(int, rc);
        useFile(file);
        const Query q = queryValue(HKEY_LOCAL_MACHINE, key.constData(),
                                   name.isNull() ? nullptr : name.constData());
        QCOMPARE(q.rc, LONG(rc));
        // Type and data are compared only on success, because a failed query leaves them
        // undefined.
        if (rc == ERROR_SUCCESS) {
            QTEST(int(q.type), "type");
            QTEST(q.data, "data");
        }
    }

    // Subkeys come in file order, not sorted. "Mid" is listed because the Mid\Deep header implies
    // it. e\ZETA matches E\Zeta when case is ignored, so it is not listed twice.
    void enumeratesSubkeysInFileOrder()
    {
        useFile(QByteArray(kHeader) +
                "[HKEY_LOCAL_MACHINE\\E\\Zeta]\n[HKEY_LOCAL_MACHINE\\E\\alpha]\n"
                "[HKEY_LOCAL_MACHINE\\E\\Mid\\Deep]\n[HKEY_LOCAL_MACHINE\\e\\ZETA]\n");
        LONG rc = 0;
        QCOMPARE(
            subkeys(HKEY_LOCAL_MACHINE, "E", &rc),
            (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")}));
        QCOMPARE(rc, ERROR_NO_MORE_ITEMS);
        QCOMPARE(subkeys(HKEY_LOCAL_MACHINE, "E\\Mid\\Deep", &rc), QStringList());
        QCOMPARE(rc, ERROR_NO_MORE_ITEMS);
    }

    // On input the buffer length counts the NUL. A length of 9 gets ERROR_MORE_DATA, 10 succeeds,
    // and either way len comes back as 9.
    void enumerationBufferSizes()
    {
        useFile(QByteArray(kHeader) + "[HKEY_LOCAL_MACHINE\\E\\Instance1]\n");
        HKEY h = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "E", &h), ERROR_SUCCESS);
        char buf[255];
        // The space fill shows a missing NUL, because QByteArray(buf) would then run past the
        // name.
        std::memset(buf, ' ', sizeof buf);
        DWORD len = 9; // "Instance1" needs 10 with its NUL
        QCOMPARE(RegEnumKeyExA(h, 0, buf, &len), ERROR_MORE_DATA);
        QCOMPARE(len, DWORD(9));
        len = 10;
        QCOMPARE(RegEnumKeyExA(h, 0, buf, &len), ERROR_SUCCESS);
        QCOMPARE(len, DWORD(9));
        QCOMPARE(QByteArray(buf), QByteArray("Instance1"));
        len = 255;
        QCOMPARE(RegEnumKeyExA(h, 1, buf, &len), ERROR_NO_MORE_ITEMS);
        // An index past the last subkey gives ERROR_NO_MORE_ITEMS and leaves len as it was.
        QCOMPARE(len, DWORD(255));
        QCOMPARE(RegEnumKeyExA(h, 0, nullptr, &len), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCloseKey(h), ERROR_SUCCESS);
    }

    void queryBufferSizes()
    {
        useFile(QByteArray(kHeader) +
                "[HKEY_LOCAL_MACHINE\\K]\n\"T\"=\"COM3\"\n\"D\"=dword:00000004\n");
        HKEY h = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "K", &h), ERROR_SUCCESS);
        DWORD type = 0;
        DWORD size = 0;
        QCOMPARE(RegQueryValueExA(h, "T", &type, nullptr, &size), ERROR_SUCCESS);
        QCOMPARE(type, REG_SZ);
        // A REG_SZ value's size counts its NUL, so "COM3" reports 5.
        QCOMPARE(size, DWORD(5)); // the text and its NUL

        unsigned char buf[8];
        // The 0xAA fill shows that a too-small buffer gets nothing written into it.
        std::memset(buf, 0xAA, sizeof buf);
        size = 4;
        QCOMPARE(RegQueryValueExA(h, "T", nullptr, buf, &size), ERROR_MORE_DATA);
        QCOMPARE(size, DWORD(5));
        QCOMPARE(buf[0], (unsigned char)0xAA); // nothing written on ERROR_MORE_DATA
        size = sizeof buf;
        QCOMPARE(RegQueryValueExA(h, "T", nullptr, buf, &size), ERROR_SUCCESS);
        QCOMPARE(size, DWORD(5));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf)), QByteArray("COM3"));

        // A REG_DWORD reads straight into a 4-byte integer in host order.
        qint32 holder = 0;
        size = sizeof holder;
        QCOMPARE(RegQueryValueExA(h, "D", &type, reinterpret_cast<unsigned char *>(&holder), &size),
                 ERROR_SUCCESS);
        QCOMPARE(type, REG_DWORD);
        QCOMPARE(holder, 4);

        // A null data pointer with a null size asks only for the type. Data without a size pointer
        // is refused.
        QCOMPARE(RegQueryValueExA(h, "D", &type, nullptr, nullptr), ERROR_SUCCESS); // type only
        QCOMPARE(RegQueryValueExA(h, "D", nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCloseKey(h), ERROR_SUCCESS);
    }

    void handles()
    {
        useFile(QByteArray(kHeader) + "[HKEY_LOCAL_MACHINE\\K\\Sub]\n\"A\"=\"1\"\n");
        // The nonzero start values show that a failed open clears the handle to 0.
        HKEY h = 0x1234;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "K\\Missing", &h), ERROR_FILE_NOT_FOUND);
        QCOMPARE(h, HKEY(0));
        QCOMPARE(RegOpenKeyA(HKEY(0), "K", &h), ERROR_INVALID_HANDLE);

        HKEY k = 0;
        HKEY sub = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "K", &k), ERROR_SUCCESS);
        // The path opens relative to the opened key. An empty path gives back that same handle,
        // not a new one.
        QCOMPARE(RegOpenKeyA(k, "Sub", &sub), ERROR_SUCCESS); // relative to an opened key
        QVERIFY(sub != k);
        HKEY same = 0;
        QCOMPARE(RegOpenKeyA(k, "", &same), ERROR_SUCCESS);
        QCOMPARE(same, k);

        // Removed behind an open handle.
        QCOMPARE(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "K\\Sub"), ERROR_SUCCESS);
        DWORD size = 0;
        // A handle whose key was deleted reports ERROR_KEY_DELETED, not ERROR_FILE_NOT_FOUND.
        QCOMPARE(RegQueryValueExA(sub, "A", nullptr, nullptr, &size), ERROR_KEY_DELETED);

        QCOMPARE(RegCloseKey(sub), ERROR_SUCCESS);
        // A closed handle is invalid for a second close and for any query. Closing a predefined
        // root still succeeds.
        QCOMPARE(RegCloseKey(sub), ERROR_INVALID_HANDLE);
        QCOMPARE(RegQueryValueExA(sub, "A", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        QCOMPARE(RegCloseKey(k), ERROR_SUCCESS);
        QCOMPARE(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    }

    void writeRoundTripKeepsTheRest()
    {
        const QByteArray before = QByteArray(kHeader) + "; kept comment\n"
                                                        "[HKEY_LOCAL_MACHINE\\Other]\n"
                                                        "\"Keep\"=\"me \\\"quoted\\\"\"\n"
                                                        "\"Odd\"=hex(7):41,00,00,00\n"
                                                        "[HKEY_CLASSES_ROOT\\SkinKeyLib.SkinKey]\n"
                                                        "@=\"SkinKey\"\n";
        useFile(before);
        HKEY h = 0;
        // RegCreateKeyA also creates the missing parents Software and VK510.
        QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\VK510\\New", &h), ERROR_SUCCESS);
        QCOMPARE(setText(h, "Text", "C:\\path \"x\""), ERROR_SUCCESS);
        const QByteArray d = dword(0x12345678);
        QCOMPARE(RegSetValueExA(h, "Num", REG_DWORD,
                                reinterpret_cast<const unsigned char *>(d.constData()), 4),
                 ERROR_SUCCESS);
        const QByteArray bin(100, '\x5a'); // long enough to wrap over several lines
        // A null name writes the key's default value. The query at 518 reads it back with an empty
        // name.
        QCOMPARE(RegSetValueExA(h, nullptr, REG_BINARY,
                                reinterpret_cast<const unsigned char *>(bin.constData()), 100),
                 ERROR_SUCCESS);
        QCOMPARE(setText(h, "TEXT", "replaced"), ERROR_SUCCESS); // same name, other case
        // A DWORD of 2 bytes, a text holding a newline, a text that is not UTF-8 and a value of
        // type 7 are all refused with ERROR_INVALID_PARAMETER.
        QCOMPARE(
            RegSetValueExA(h, "Bad", REG_DWORD, reinterpret_cast<const unsigned char *>("ab"), 2),
            ERROR_INVALID_PARAMETER);
        QCOMPARE(setText(h, "Bad", "two\nlines"), ERROR_INVALID_PARAMETER);
        // Not UTF-8: it would be written, and read back, as other characters.
        QCOMPARE(setText(h, "Bad", "caf\xe9"), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegSetValueExA(h, "Bad", 7, reinterpret_cast<const unsigned char *>("a\0\0"), 3),
                 ERROR_INVALID_PARAMETER);
        RegCloseKey(h);

        // The lower-case path shows that key lookups ignore case.
        Query q = queryValue(HKEY_CURRENT_USER, "software\\vk510\\new", "Text");
        QCOMPARE(q.data, QByteArray("replaced\0", 9));
        q = queryValue(HKEY_CURRENT_USER, "Software\\VK510\\New", "Num");
        QCOMPARE(q.type, REG_DWORD);
        QCOMPARE(q.data, d);
        q = queryValue(HKEY_CURRENT_USER, "Software\\VK510\\New", "");
        QCOMPARE(q.type, REG_BINARY);
        QCOMPARE(q.data, bin);
        q = queryValue(HKEY_LOCAL_MACHINE, "Other", "Keep");
        QCOMPARE(q.data, QByteArray("me \"quoted\"\0", 12));
        q = queryValue(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", nullptr);
        QCOMPARE(q.data, QByteArray("SkinKey\0", 8));

        QFile f(regFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The version line, the comment and the hex(7) line the reader skips all survive the
        // rewrite. The DWORD is written as eight hex digits.
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\n\n"));
        QVERIFY2(text.contains("; kept comment\n"), text.constData());
        QVERIFY2(text.contains("\"Odd\"=hex(7):41,00,00,00\n"), text.constData());
        QVERIFY2(text.contains("\"Num\"=dword:12345678\n"), text.constData());
        QVERIFY2(text.contains("\"Text\"=\"replaced\"\n"), text.constData());
        f.close();

        // Deleting the tree removes VK510 and New but not their parent. A second delete finds
        // nothing, and keys in other roots stay.
        QCOMPARE(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VK510"), ERROR_SUCCESS);
        QCOMPARE(queryValue(HKEY_CURRENT_USER, "Software\\VK510\\New", "Num").rc,
                 ERROR_FILE_NOT_FOUND);
        HKEY sw = 0;
        QCOMPARE(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &sw), ERROR_SUCCESS); // parent stays
        RegCloseKey(sw);
        QCOMPARE(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VK510"), ERROR_FILE_NOT_FOUND);
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "Other", "Keep").rc, ERROR_SUCCESS);
        QCOMPARE(queryValue(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", nullptr).rc, ERROR_SUCCESS);
    }

    void unreadLinesSurviveRewrites_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("kept");    // bytes every rewrite keeps
        QTest::addColumn<QByteArrayList>("notRead"); // value names that must never be read

        const QByteArray k = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n";
        const QByteArray h = QByteArray(kHeader) + k;
        // The trailing backslash makes the next line a continuation of the unread X, so the text
        // "Y" inside it never becomes a value.
        const QByteArray continued = "\"X\"=hex(7):41,00,\\\n  \"Y\"=\"from the continuation\"\n";
        QTest::newRow("unread value continued, then a good value of its name")
            << h + continued + "\"X\"=\"good\"\n" << QByteArrayList{continued}
            << QByteArrayList{"Y"};
        QTest::newRow("CR of an unread line")
            << h + "\"Odd\"=hex(7):41,00\r\n\"A\"=\"a\"\r\n" + "; note\r\n"
            << QByteArrayList{"\"Odd\"=hex(7):41,00\r\n", "; note\r\n"} << QByteArrayList{"Odd"};
        QTest::newRow("unread hex line ending in a backslash before a blank line")
            << h + "\"Odd\"=hex(7):41,\\\n\n\"A\"=\"a\"\n"
            << QByteArrayList{"\"Odd\"=hex(7):41,\\\n"} << QByteArrayList{"Odd"};
        // The first B line is taken as the continuation of the unread Odd line, so only the second
        // B line gives B a value.
        const QByteArray takesNext = "\"Odd\"=hex(7):41,\\\n\"B\"=\"b\"\n";
        QTest::newRow("unread hex line ending in a backslash, a good line after it")
            << h + takesNext + "\"B\"=\"b\"\n" << QByteArrayList{takesNext}
            << QByteArrayList{"Odd"};
        QTest::newRow("unread line of bytes that are not UTF-8")
            << h + "; caf\xe9\n\"T\"=\"caf\xe9\"\n"
            << QByteArrayList{"; caf\xe9\n", "\"T\"=\"caf\xe9\"\n"} << QByteArrayList{"T"};
        // The leading "\n" in the kept bytes shows that the mark stays on a line of its own.
        QTest::newRow("a line of only U+FEFF")
            << h + "\xEF\xBB\xBF\n\"A\"=\"a\"\n"
            << QByteArrayList{"\n\xEF\xBB\xBF\n"} << QByteArrayList{};
        QTest::newRow("a line of invisible blanks")
            << h + "\xC2\xA0\xE2\x80\xA8\xE3\x80\x80\n\"A\"=\"a\"\n"
            << QByteArrayList{"\n\xC2\xA0\xE2\x80\xA8\xE3\x80\x80\n"} << QByteArrayList{};
        QTest::newRow("a value line beginning with U+FEFF")
            << h + "\xEF\xBB\xBF\"B\"=\"b\"\n\"A\"=\"a\"\n"
            << QByteArrayList{"\n\xEF\xBB\xBF\"B\"=\"b\"\n"} << QByteArrayList{"B"};
        const QByteArray markedHeader = "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\Marked]\n\"C\"=\"c\"\n";
        QTest::newRow("a key header beginning with U+FEFF")
            << h + "\"A\"=\"a\"\n" + markedHeader << QByteArrayList{markedHeader}
            << QByteArrayList{"C"};
        // Only the first mark belongs to the file. After a second one, the version line is kept as
        // an unread line.
        QTest::newRow("the version line after a second byte order mark")
            << "\xEF\xBB\xBF\xEF\xBB\xBF" + QByteArray(kHeader) + k + "\"A\"=\"a\"\n"
            << QByteArrayList{"\n\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"}
            << QByteArrayList{};
        QTest::newRow("lines before the first key and under a bad header")
            << QByteArray(kHeader) + "; opening\n" + k + "\"A\"=\"a\"\n[NOWHERE\\X]\n\"B\"=\"b\"\n"
            << QByteArrayList{"; opening\n", "[NOWHERE\\X]\n\"B\"=\"b\"\n"} << QByteArrayList{"B"};
    }

    void unreadLinesSurviveRewrites()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, kept);
        QFETCH(QByteArrayList, notRead);
        useFile(file);
        // This lambda hides the member fileText and gives an empty array when the file cannot be
        // opened.
        const auto fileText = [this] {
            QFile f(regFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        HKEY h = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", &h), ERROR_SUCCESS);
        QByteArrayList texts;
        // Each write must keep every kept byte sequence and must not make a not-read name
        // readable.
        for (const char *value : {"1", "2", "3"}) {
            QCOMPARE(setText(h, "New", value), ERROR_SUCCESS);
            texts << fileText();
            for (const QByteArray &bytes : kept)
                QVERIFY2(texts.last().contains(bytes), texts.last().constData());
            for (const QByteArray &name : notRead)
                QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", name).rc,
                         ERROR_FILE_NOT_FOUND);
        }
        // Rewrites neither lose nor add lines.
        QCOMPARE(QByteArray(texts.at(1)).replace("\"New\"=\"2\"", "\"New\"=\"1\""), texts.at(0));
        // Putting "1" back in the third text gives the first text exactly, so a rewrite changes
        // only the New line.
        QCOMPARE(QByteArray(texts.at(2)).replace("\"New\"=\"3\"", "\"New\"=\"1\""), texts.at(0));

        // Writing a value of an unread line's name replaces all of that line, continuation
        // lines included.
        QCOMPARE(setText(h, "X", "set"), ERROR_SUCCESS);
        QCOMPARE(setText(h, "Odd", "set"), ERROR_SUCCESS);
        RegCloseKey(h);
        // Writing X and Odd replaced their unread lines, continuation lines included, so no hex(7)
        // remains and Y is still absent.
        QVERIFY(!fileText().contains("hex(7)"));
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Y").rc, ERROR_FILE_NOT_FOUND);
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Odd").data,
                 QByteArray("set\0", 4));
    }

    void rewritesKeepTextValuesWhole_data()
    {
        QTest::addColumn<bool>("fileMark");      // the file opens with a byte order mark
        QTest::addColumn<QByteArray>("name");    // null: the key's default value
        QTest::addColumn<QByteArray>("data");    // the text, as the registry calls give it
        QTest::addColumn<QByteArray>("given");   // its line in the file
        QTest::addColumn<QByteArray>("written"); // its line after a rewrite

        const QByteArray def; // the default value "@"
        // When no written line is given, a row expects the rewrite to leave its given line
        // unchanged.
        const auto row = [](const char *tag, bool fileMark, const QByteArray &name,
                            const QByteArray &data, const QByteArray &given,
                            const QByteArray &written = QByteArray()) {
            QTest::newRow(tag) << fileMark << name << data << given
                               << (written.isNull() ? given : written);
        };
        const QByteArray ey = QByteArray("\xEF\xBB\xBF") + "ey"; // the issue's example
        const QByteArray eyLine = "@=\"" + ey + '"';
        row("value beginning with U+FEFF", false, def, ey, eyLine);
        row("value of only U+FEFF", false, "V", "\xEF\xBB\xBF", "\"V\"=\"\xEF\xBB\xBF\"");
        const QByteArray marks = "\xEF\xBB\xBF\xEF\xBB\xBFx\xEF\xBB\xBF";
        row("two U+FEFF first, one last", false, "V", marks, "\"V\"=\"" + marks + '"');
        row("name beginning with U+FEFF", false, "\xEF\xBB\xBFV", "\xEF\xBB\xBFx",
            "\"\xEF\xBB\xBFV\"=\"\xEF\xBB\xBFx\"");
        const QByteArray reversed = "\xEF\xBF\xBE\xEF\xBF\xBFx"; // U+FFFE, U+FFFF
        row("U+FFFE and U+FFFF first", false, "V", reversed, "\"V\"=\"" + reversed + '"');
        row("blanks at both ends", false, "V", " \t x \t ", "\"V\"=\" \t x \t \"");
        // No-break space, zero-width space, left-to-right mark; line separator, ideographic
        // space, next line.
        const QByteArray invisible =
            "\xC2\xA0\xE2\x80\x8B\xE2\x80\x8Ex\xE2\x80\xA8\xE3\x80\x80\xC2\x85";
        row("invisible characters at both ends", false, "V", invisible,
            "\"V\"=\"" + invisible + '"');
        // In the file each backslash is doubled and each quote escaped, and reading removes both
        // escapes.
        row("backslashes and quotes at both ends", false, "V", "\\\\server\\share \"q\" \\",
            "\"V\"=\"\\\\\\\\server\\\\share \\\"q\\\" \\\\\"");
        // Read as the backslash it is; written with the escape regedit writes.
        row("a backslash before another letter", false, "V", "a\\tb", "\"V\"=\"a\\tb\"",
            "\"V\"=\"a\\\\tb\"");
        // The mark at the very start of the file is not part of the first line's text, so the
        // value reads as plain "x".
        row("the file's own byte order mark", true, def, "x", "@=\"x\"");
        row("the file's own byte order mark, a value beginning with U+FEFF", true, def, ey, eyLine);
    }

    void rewritesKeepTextValuesWhole()
    {
        // A value of a key the registration does not touch, through a registration and its
        // removal: every character of it stays, in the file and as the query gives it.
        QFETCH(bool, fileMark);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, written);
        // The rows check that the file's own mark is written back in front of the version line.
        const QByteArray mark = fileMark ? "\xEF\xBB\xBF" : "";
        // The keys a registration goes under, which stay when it is removed.
        const auto file = [&](const QByteArray &line) {
            // The file keeps these headers because the registration adds its keys beneath them,
            // and the file returns to this text after unregistration.
            return mark + kHeader +
                   "[HKEY_CLASSES_ROOT\\CLSID]\n\n[HKEY_CLASSES_ROOT\\Interface]\n\n"
                   "[HKEY_CLASSES_ROOT\\TypeLib]\n\n[HKEY_CURRENT_USER\\Other]\n" +
                   line + "\n";
        };
        // The value as the query gives it, or what went wrong.
        const auto read = [&](const char *key) {
            const Query q = queryValue(HKEY_CURRENT_USER, key, nameOrNull(name));
            if (q.rc != ERROR_SUCCESS || q.type != REG_SZ)
                return "code " + QByteArray::number(q.rc) + ", type " + QByteArray::number(q.type);
            return q.data;
        };
        // The expected query result is the text plus the NUL the query adds.
        const QByteArray expected = data + '\0';
        const QString library = QStringLiteral(VK510_SKINKEY_LIBRARY);
        useFile(file(given));
        QCOMPARE(read("Other"), expected);

        // "/s" registers the library and "/u" removes it. Each run rewrites the whole file, which
        // is why the Other line is checked after both.
        QCOMPARE(regsvr({QStringLiteral("/s"), library}), 0);
        QByteArray text = fileText();
        QVERIFY(text.contains("[HKEY_CLASSES_ROOT\\SkinKeyLib.SkinKey]\n"));
        QVERIFY(text.startsWith(mark + kHeader));
        QVERIFY2(text.contains("\n[HKEY_CURRENT_USER\\Other]\n" + written + "\n"),
                 text.constData());
        QCOMPARE(read("Other"), expected);

        QCOMPARE(regsvr({QStringLiteral("/u"), library}), 0);
        // After unregistration the file must equal the starting text, apart from the given line
        // becoming its written form.
        QCOMPARE(fileText(), file(written));
        QCOMPARE(read("Other"), expected);

        // The same text set through the registry calls is written the same way.
        HKEY h = 0;
        // Writing the same text under a new key through setText must produce the same written line
        // as the rewrite did.
        QCOMPARE(RegCreateKeyA(HKEY_CURRENT_USER, "Set", &h), ERROR_SUCCESS);
        QCOMPARE(setText(h, nameOrNull(name), data), ERROR_SUCCESS);
        RegCloseKey(h);
        text = fileText();
        QVERIFY2(text.contains("\n[HKEY_CURRENT_USER\\Set]\n" + written + "\n"), text.constData());
        QCOMPARE(read("Set"), expected);
        QCOMPARE(read("Other"), expected);
    }

    void textsAreDecodedWhole_data()
    {
        // The quick decoding of texts without a leading mark beside a decoder that keeps
        // every character, on marks, broken sequences and plain bytes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("leadingMarks"); // U+FEFF the text begins with
        const QByteArray mark("\xEF\xBB\xBF");
        QTest::newRow("plain") << QByteArray("20.0") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("mark") << mark + "20.0" << 1;
        QTest::newRow("mark alone") << mark << 1;
        QTest::newRow("two marks") << mark + mark + "x" << 2;
        QTest::newRow("mark inside") << "x" + mark + "y" << 0;
        QTest::newRow("part of a mark") << mark.left(2) + "x" << 0;
        QTest::newRow("mark, then a broken sequence") << mark + "\xE2\x82" << 1;
        QTest::newRow("broken sequence") << QByteArray("a\xFF") + "b\xC3" << 0;
        QTest::newRow("ring and no-break space") << QByteArray("\xCB\x9A") + "C\xC2\xA0" << 0;
    }

    void textsAreDecodedWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, leadingMarks);
        // Both decoders must agree on every row, including broken sequences.
        const QString whole = wholeText(bytes, QStringConverter::Utf8);
        QCOMPARE(textFromUtf8(bytes), whole);
        int marks = 0;
        // Counts the U+FEFF characters at the start of the decoded text.
        while (marks < whole.size() && whole[marks] == QChar(QChar::ByteOrderMark))
            ++marks;
        QCOMPARE(marks, leadingMarks);
        // Nothing else is lost: the text without its marks is what Qt's own decoding gives.
        QCOMPARE(whole.mid(leadingMarks),
                 QString::fromUtf8(bytes).mid(std::max(0, leadingMarks - 1)));
    }

    void registersTheLibraryWhereItIs_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("beginning with U+FEFF") << QByteArray("\xEF\xBB\xBFlib");
        QTest::newRow("quotes and backslashes") << QByteArray("say \"hi\" \\ to \\");
        QTest::newRow("blanks and no-break spaces at both ends")
            << QByteArray(" \xC2\xA0lib\xC2\xA0 ");
    }

    void registersTheLibraryWhereItIs()
    {
        // The library named by a path relative to the working folder, as a user types it:
        // the registration names the file that was loaded, every character of it.
        QFETCH(QByteArray, folder);
        useFile(kHeader);
        // The canonical path lets the path recorded by registration match the expected one even
        // when the temporary folder lies behind a symlink.
        const QString base = QFileInfo(m_folder.path()).canonicalFilePath();
        const QString name = textFromUtf8(folder); // QString::fromUtf8 would drop a U+FEFF
        QVERIFY(QDir(base).mkpath(name));
        const QString link = base + QLatin1Char('/') + name + QStringLiteral("/libSkinKey.so");
        // The folder may remain from an earlier row, and QFile::link does not replace an existing
        // file.
        QFile::remove(link);
        QVERIFY(QFile::link(QStringLiteral(VK510_SKINKEY_LIBRARY), link));

        // The library is named relative to the working folder base. The registration records the
        // absolute symlink path, not the symlink's target.
        QCOMPARE(regsvr({QStringLiteral("/s"), name + QStringLiteral("/libSkinKey.so")}, base), 0);
        const QByteArray cls = "CLSID\\" SKINKEY_CLSID_TEXT;
        Query q = queryValue(HKEY_CLASSES_ROOT, (cls + "\\InprocServer32").constData(), nullptr);
        QCOMPARE(q.rc, ERROR_SUCCESS);
        QCOMPARE(q.data, link.toUtf8() + '\0');
        q = queryValue(HKEY_CLASSES_ROOT, (cls + "\\ToolboxBitmap32").constData(), nullptr);
        // The bitmap entry is the same path followed by ", 30000".
        QCOMPARE(q.data, link.toUtf8() + ", 30000" + '\0');

        QCOMPARE(regsvr({QStringLiteral("/u"), name + QStringLiteral("/libSkinKey.so")}, base), 0);
        QCOMPARE(queryValue(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", nullptr).rc,
                 ERROR_FILE_NOT_FOUND);
    }

    void manySiblingKeys()
    {
        // Looked up by name: a file of thousands of sibling keys reads as fast as a small
        // one (see bench_registry for the times), and every key is still found.
        QByteArray text = kHeader;
        // Keys K0 to K2999, each with V set to its own number as an eight-digit hex DWORD.
        for (int i = 0; i < 3000; ++i)
            text += "[HKEY_LOCAL_MACHINE\\Many\\K" + QByteArray::number(i) + "]\n\"V\"=dword:" +
                    QByteArray::number(i, 16).rightJustified(8, '0') + "\n";
        useFile(text);
        for (int i : {0, 1499, 2999}) {
            // The upper- and lower-case spellings check that lookup by name ignores case among
            // many siblings.
            const Query q = queryValue(HKEY_LOCAL_MACHINE,
                                       ("MANY\\k" + QByteArray::number(i)).constData(), "v");
            QCOMPARE(q.rc, ERROR_SUCCESS);
            QCOMPARE(q.data, dword(quint32(i)));
        }
        LONG rc = 0;
        const QStringList names = subkeys(HKEY_LOCAL_MACHINE, "Many", &rc);
        QCOMPARE(names.size(), 3000);
        QCOMPARE(names.at(2999), QStringLiteral("K2999"));
        QCOMPARE(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Many\\K5"), ERROR_SUCCESS);
        // After K5 is deleted, enumeration index 5 holds K6.
        QCOMPARE(subkeys(HKEY_LOCAL_MACHINE, "Many", &rc).at(5), QStringLiteral("K6"));
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "Many\\K6", "V").data, dword(6));
    }

    void keysBeyondTheRegistrysLimits_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("read");
        // 512 levels and names of 255 characters are read. One level or one character more is not.
        QTest::newRow("512 levels") << 512 << 1 << true;
        QTest::newRow("513 levels") << 513 << 1 << false;
        QTest::newRow("a name of 255 characters") << 2 << 255 << true;
        QTest::newRow("a name of 256 characters") << 2 << 256 << false;
        // One header line of 400 KB: nested in memory it took the program down.
        QTest::newRow("200,000 levels") << 200000 << 1 << false;
    }
    void keysBeyondTheRegistrysLimits()
    {
        QFETCH(int, depth);
        QFETCH(int, nameLength);
        QFETCH(bool, read);
        // With depth 2 and name length 1, the path is "k\k". With 200,000 levels, "k\" repeated is
        // the 400,000-byte header line.
        const QByteArray path = (QByteArray(nameLength, 'k') + '\\').repeated(depth).chopped(1);
        const QByteArray block = "[HKEY_LOCAL_MACHINE\\" + path + "]\n\"Deep\"=\"value\"\n";
        // The Near key comes first so that a good key can be read and rewritten beside the block
        // that cannot.
        useFile(QByteArray(kHeader) + "[HKEY_LOCAL_MACHINE\\Near]\n\"A\"=\"a\"\n\n" + block);

        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "Near", "A").rc, ERROR_SUCCESS);
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, path.constData(), "Deep").rc,
                 read ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        // A rewrite keeps what it could not read, byte for byte.
        HKEY h = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Near", &h), ERROR_SUCCESS);
        QCOMPARE(setText(h, "B", "b"), ERROR_SUCCESS);
        RegCloseKey(h);
        QFile f(regFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("\"B\"=\"b\"\n"));
        // A block the reader skipped must come back unchanged after the rewrite and still be
        // unreadable.
        if (!read)
            QVERIFY(text.contains(block));
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, path.constData(), "Deep").rc,
                 read ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    }

    void unwritableFile()
    {
        // A path below a plain file cannot be created, not even by root.
        QVERIFY(m_folder.writeFile(QStringLiteral("plain"), "x"));
        ScopedEnv env("VK510_REGISTRY", m_folder.filePath(QStringLiteral("plain/r.reg")).toUtf8());
        // The nonzero start value shows that a failed create clears the handle to 0.
        HKEY h = 0x99;
        QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", &h), ERROR_ACCESS_DENIED);
        QCOMPARE(h, HKEY(0));
        // Nothing exists to delete, so the result is ERROR_FILE_NOT_FOUND rather than an access
        // error.
        QCOMPARE(RegDeleteTreeA(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey"), ERROR_FILE_NOT_FOUND);

        // A folder in place of the file: nothing to read, nothing written over it.
        ScopedEnv dir("VK510_REGISTRY", m_folder.path().toUtf8());
        // With a folder as the registry path, queries find nothing and writes are denied, so
        // nothing is written over the folder.
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, "K", "A").rc, ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegSetValueExA(HKEY_LOCAL_MACHINE, "A", REG_BINARY,
                                reinterpret_cast<const unsigned char *>("x"), 1),
                 ERROR_ACCESS_DENIED);
    }

    void liveDevices_data()
    {
        QTest::addColumn<QByteArray>("portsOverride");
        QTest::addColumn<QStringList>("instances");
        QTest::addColumn<QByteArray>("friendlyName");
        QTest::addColumn<QByteArray>("serialComm");

        // The meter port with a serial number lists as that number, and the one without lists as
        // its device name. The override moves the port number from COM17 to COM5.
        QTest::newRow("two meters and another device")
            << QByteArray() << QStringList{QStringLiteral("A1B2"), QStringLiteral("ttyACM2")}
            << QByteArray("VK510 USB Driver (COM17)") << QByteArray("COM17");
        QTest::newRow("port number moved by VK510_PORTS")
            << QByteArray("5=/dev/ttyACM0")
            << QStringList{QStringLiteral("A1B2"), QStringLiteral("ttyACM2")}
            << QByteArray("VK510 USB Driver (COM5)") << QByteArray("COM5");
    }

    void liveDevices()
    {
        QFETCH(QByteArray, portsOverride);
        QFETCH(QStringList, instances);
        ScopedEnv noFile("VK510_REGISTRY", QByteArray());
        ScopedEnv ports("VK510_PORTS", portsOverride.isEmpty() ? QByteArray() : portsOverride);
        // The 0x0403/0x6001 port is not a meter and must not appear under the USB key.
        setLivePortsForTest(
            {{QStringLiteral("/dev/ttyACM0"), 0x04D8, 0x000A, QStringLiteral("A1B2")},
             {QStringLiteral("/dev/ttyUSB0"), 0x0403, 0x6001, QStringLiteral("FT1")},
             {QStringLiteral("/dev/ttyACM2"), 0x04D8, 0x000A, QString()}});
        LONG rc = 0;
        QCOMPARE(subkeys(HKEY_LOCAL_MACHINE, kUsbKey, &rc), instances);
        QCOMPARE(subkeys(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\USB", &rc),
                 QStringList{QStringLiteral("Vid_04d8&Pid_000a")});

        const QByteArray first = QByteArray(kUsbKey) + "\\" + instances.first().toUtf8();
        Query q = queryValue(HKEY_LOCAL_MACHINE, first.constData(), "FriendlyName");
        QCOMPARE(q.rc, ERROR_SUCCESS);
        QCOMPARE(q.type, REG_SZ);
        // chopped(1) drops the NUL the query adds.
        QTEST(q.data.chopped(1), "friendlyName");
        q = queryValue(HKEY_LOCAL_MACHINE, first.constData(), "Capabilities");
        QCOMPARE(q.type, REG_DWORD);
        QCOMPARE(q.data, dword(0x84));
        // SERIALCOMM maps the first meter's device name to the same COM name its FriendlyName
        // shows.
        q = queryValue(HKEY_LOCAL_MACHINE, kSerialComm, "\\Device\\USBSER000");
        QTEST(q.data.chopped(1), "serialComm");

        // The live part is read-only.
        HKEY h = 0;
        QCOMPARE(RegOpenKeyA(HKEY_LOCAL_MACHINE, kSerialComm, &h), ERROR_SUCCESS);
        // Values, new keys and deletes in the live part are all refused with ERROR_ACCESS_DENIED.
        QCOMPARE(setText(h, "x", "y"), ERROR_ACCESS_DENIED);
        RegCloseKey(h);
        QCOMPARE(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\USB\\New", &h),
                 ERROR_ACCESS_DENIED);
        QCOMPARE(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUsbKey), ERROR_ACCESS_DENIED);
        clearLivePortsForTest();
    }

    void liveWithoutMeterAndDefaultFile()
    {
        ScopedEnv noFile("VK510_REGISTRY", QByteArray());
        setLivePortsForTest(
            {{QStringLiteral("/dev/ttyUSB0"), 0x0403, 0x6001, QStringLiteral("FT1")}});
        // With no meter port, neither the instance key nor the SERIALCOMM value exists.
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, kUsbKey, "Capabilities").rc, ERROR_FILE_NOT_FOUND);
        QCOMPARE(queryValue(HKEY_LOCAL_MACHINE, kSerialComm, "\\Device\\USBSER000").rc,
                 ERROR_FILE_NOT_FOUND);

        // Keys outside the live part go to the default file.
        const QString file = defaultRegistryFile();
        QVERIFY(file.endsWith(QLatin1String("/VK510/registry.reg")));
        // The file is removed first, so its existence after the write shows the write created it.
        QFile::remove(file);
        HKEY h = 0;
        QCOMPARE(RegCreateKeyA(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", &h), ERROR_SUCCESS);
        QCOMPARE(setText(h, nullptr, "SkinKey"), ERROR_SUCCESS);
        RegCloseKey(h);
        QVERIFY(QFile::exists(file));
        QCOMPARE(queryValue(HKEY_CLASSES_ROOT, "SkinKeyLib.SkinKey", "").data,
                 QByteArray("SkinKey\0", 8));
        QVERIFY(QFile::remove(file));
        clearLivePortsForTest();
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
