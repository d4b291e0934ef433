/*
 * Tests how the meter's serial port is found from registry text, from a file named by
 * VK510_REGISTRY or from a fake list of live devices. GetRegValue turns one stored value into
 * text, FindUsbComPort fills the globals gUsbPort, gFriendlyName, gSerialComm and gCapabilities,
 * and DetectPort stores a found port in gPort and in Q520.ini. Each test writes the registry file
 * first, then calls the code under test, then checks the globals or the settings file. The
 * registry file lives in one folder shared by the whole test case, while each settings test makes
 * its own program folder.
 */
#include "link/modMain.h"
#include "link/modSettings.h"
#include "platform/registry/LivePorts.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempProgramFolder.h"

#include <QStandardPaths>
#include <QtTest>

using RegistryText::instance;
using RegistryText::kDword132;
using RegistryText::registry;
using RegistryText::serialComm;

class TestPortDiscovery : public QObject
{
    Q_OBJECT

private:
    TempProgramFolder m_folder;
    QString regFile() const { return m_folder.filePath(QStringLiteral("ports.reg")); }
    // Each call overwrites ports.reg, so every row or test sees only the registry text it wrote.
    void useRegistry(const QByteArray &text)
    {
        QVERIFY(m_folder.writeFile(QStringLiteral("ports.reg"), registry(text)));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        // Set once, before any test, so that every later lookup reads the file in m_folder.
        qputenv("VK510_REGISTRY", regFile().toUtf8());
    }

    void valueAsText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("text") << QByteArray("\"VK510 USB Driver (COM3)\"")
                              << "VK510 USB Driver (COM3)";
        QTest::newRow("empty text") << QByteArray("\"\"") << "";
        // The byte order mark is kept as a character of the value, not stripped.
        QTest::newRow("text beginning with U+FEFF")
            << QByteArray("\"\xEF\xBB\xBF") + "COM3\"" << QString(QChar::ByteOrderMark) + "COM3";
        QTest::newRow("dword 132") << QByteArray("dword:00000084") << "132";
        // A dword is read as a signed 32-bit number, so ffffffff gives -1 rather than 4294967295.
        QTest::newRow("dword is signed") << QByteArray("dword:ffffffff") << "-1";
        QTest::newRow("binary 04 00") << QByteArray("hex:04,00") << "4";
        // Bytes 34,12 are read low byte first as 0x1234, which is 4660.
        QTest::newRow("binary, low byte first") << QByteArray("hex:34,12") << "4660";
        QTest::newRow("binary is signed") << QByteArray("hex:fe,ff") << "-2";
        QTest::newRow("one byte") << QByteArray("hex:84") << "132";
        // Only the first two bytes count; the trailing ff bytes change nothing, so the result
        // stays 4.
        QTest::newRow("longer binary, first two bytes") << QByteArray("hex:04,00,ff,ff,ff") << "4";
        // Value types other than text, dword and plain binary give empty text.
        QTest::newRow("other type") << QByteArray("hex(2):41,00") << "";
    }

    void valueAsText()
    {
        QFETCH(QByteArray, value);
        useRegistry("[HKEY_LOCAL_MACHINE\\K]\n\"V\"=" + value + "\n");
        QTEST(GetRegValue(vkreg::HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V")),
              "text");
        // A key that does not exist also gives empty text, the same as an unsupported type.
        QCOMPARE(
            GetRegValue(vkreg::HKEY_LOCAL_MACHINE, QStringLiteral("Missing"), QStringLiteral("V")),
            QString());
    }

    void findsPort_data()
    {
        QTest::addColumn<QByteArray>("reg");
        QTest::addColumn<int>("usbPort");
        QTest::addColumn<QString>("friendlyName");
        QTest::addColumn<QString>("serialComm");
        QTest::addColumn<QString>("capabilities");

        const QByteArray com3 = serialComm("COM3");
        QTest::newRow("COM3 in both")
            << instance("6&1a2b&0&1", kDword132, "VK510 USB Driver (COM3)") + com3 << 3 << "3"
            << "3"
            << "132";
        QTest::newRow("binary capabilities 04 00")
            << instance("i1", "hex:04,00", "VK510 USB Driver (COM3)") + com3 << 3 << "3"
            << "3"
            << "4";
        // The number in the friendly name must equal the mapped port, so COM12 against COM3 finds
        // nothing; the mapping alone still fills gSerialComm.
        QTest::newRow("COM12 against COM3")
            << instance("i1", kDword132, "VK510 USB Driver (COM12)") + com3 << 0 << ""
            << "COM3"
            << "";
        // Matching on the friendly name is case-sensitive, unlike the key path in the "key names
        // in other case" row.
        QTest::newRow("driver name in capitals")
            << instance("i1", kDword132, "VK510 USB DRIVER (COM3)") + com3 << 0 << ""
            << "COM3"
            << "";
        // Without a serial map, the whole friendly name and the capabilities are kept, yet no port
        // is chosen.
        QTest::newRow("capabilities 4, no serial map")
            << instance("i1", "dword:00000004", "VK510 USB Driver (COM3)") << 0
            << "VK510 USB Driver (COM3)"
            << ""
            << "4";
        QTest::newRow("capabilities 4 as text, no serial map")
            << instance("i1", "\"4\"", "VK510 USB Driver (COM5)") << 0 << "VK510 USB Driver (COM5)"
            << ""
            << "4";
        QTest::newRow("no capabilities")
            << instance("i1", {}, "VK510 USB Driver (COM3)") + com3 << 0 << ""
            << "COM3"
            << "";
        QTest::newRow("no device key") << com3 << 0 << ""
                                       << "COM3"
                                       << "";
        QTest::newRow("empty registry") << QByteArray() << 0 << ""
                                        << ""
                                        << "";
        QTest::newRow("second instance matches")
            << instance("i1", kDword132, "VK510 USB Driver (COM7)") +
                   instance("i2", kDword132, "VK510 USB Driver (COM3)") + com3
            << 3 << "3"
            << "3"
            << "132";
        // A non-matching first instance does not stop the search; the later instance supplies port
        // 4.
        QTest::newRow("other device first")
            << instance("i1", kDword132, "Other Device (COM4)") +
                   instance("i2", kDword132, "VK510 USB Driver (COM4)") + serialComm("COM4")
            << 4 << "4"
            << "4"
            << "132";
        QTest::newRow("key names in other case")
            << QByteArray("[HKEY_LOCAL_MACHINE\\system\\currentcontrolset\\enum\\usb\\"
                          "VID_04D8&PID_000A\\i1]\n\"Capabilities\"=dword:00000084\n"
                          "\"FriendlyName\"=\"VK510 USB Driver (COM9)\"\n\n") +
                   serialComm("COM9")
            << 9 << "9"
            << "9"
            << "132";
        // A byte order mark at the start of an instance key name does not hide that instance.
        QTest::newRow("instance name beginning with U+FEFF")
            << instance("\xEF\xBB\xBFi1", kDword132, "VK510 USB Driver (COM3)") + com3 << 3 << "3"
            << "3"
            << "132";
        // Twelve non-matching instances fill the search, so the thirteenth is never looked at and
        // the globals keep the twelfth one's values.
        QByteArray twelveOthers;
        for (int i = 0; i < 12; ++i)
            twelveOthers += instance("o" + QByteArray::number(i), kDword132, "Other (COM3)");
        QTest::newRow("13th instance not searched")
            << twelveOthers + instance("last", kDword132, "VK510 USB Driver (COM3)") + com3 << 0
            << "Other (COM3)"
            << "COM3"
            << "132";
        // 99999 does not fit in a 16-bit port, so gUsbPort stays 0 while the texts still show the
        // number.
        QTest::newRow("port number beyond 16 bits")
            << instance("i1", kDword132, "VK510 USB Driver (COM99999)") + serialComm("COM99999")
            << 0 << "99999"
            << "99999"
            << "132";
    }

    void findsPort()
    {
        QFETCH(QByteArray, reg);
        useRegistry(reg);
        // Preset to -1 so that rows expecting 0 prove FindUsbComPort wrote 0 itself rather than
        // leaving an older value.
        gUsbPort = -1;
        FindUsbComPort();
        QTEST(int(gUsbPort), "usbPort");
        QTEST(gFriendlyName, "friendlyName");
        QTEST(gSerialComm, "serialComm");
        QTEST(gCapabilities, "capabilities");
    }

    // The ini is rewritten with only the Port line changed, from 1 to 3; every other key and
    // section stays byte for byte.
    void detectPortWritesFoundPort()
    {
        TempProgramFolder program;
        const QByteArray before = "[COMM]\nPort=1\nSettings=4800,n,8,1\n\n"
                                  "[OPTION]\nUnit=0\nInterval=00:00:05\n";
        QVERIFY(program.writeFile(QStringLiteral("Q520.ini"), before));
        useRegistry(instance("i1", kDword132, "VK510 USB Driver (COM3)") + serialComm("COM3"));
        gPort = 1;
        DetectPort();
        QCOMPARE(gPort, qint16(3));
        QByteArray after = before;
        after.replace("Port=1", "Port=3");
        QCOMPARE(program.readFile(QStringLiteral("Q520.ini")), after);
    }

    // With no matching meter, gPort is reset to 0, but the settings file keeps its old Port=5.
    void detectPortWithoutMeter()
    {
        TempProgramFolder program;
        const QByteArray before = "[COMM]\nPort=5\n";
        QVERIFY(program.writeFile(QStringLiteral("Q520.ini"), before));
        useRegistry(instance("i1", kDword132, "VK510 USB Driver (COM12)") + serialComm("COM3"));
        gPort = 5;
        DetectPort();
        QCOMPARE(gPort, qint16(0));
        QCOMPARE(program.readFile(QStringLiteral("Q520.ini")), before);
    }

    // With no Q520.ini yet, DetectPort creates one holding only the [COMM] section and the found
    // port.
    void detectPortBeforeAnySettingsFile()
    {
        TempProgramFolder program;
        useRegistry(instance("i1", kDword132, "VK510 USB Driver (COM4)") + serialComm("COM4"));
        DetectPort();
        QCOMPARE(gPort, qint16(4));
        QCOMPARE(program.readFile(QStringLiteral("Q520.ini")), QByteArray("[COMM]\nPort=4\n"));
    }

    void detectPortOnLiveDevices()
    {
        TempProgramFolder program;
        // Both variables are emptied so that discovery sees only the ports given to
        // setLivePortsForTest.
        ScopedEnv live("VK510_REGISTRY", QByteArray());
        ScopedEnv ports("VK510_PORTS", QByteArray());
        vkreg::setLivePortsForTest(
            {{QStringLiteral("/dev/ttyUSB0"), 0x0403, 0x6001, QString()},
             {QStringLiteral("/dev/ttyACM1"), 0x04D8, 0x000A, QStringLiteral("0001")}});
        DetectPort();
        // Cleared before the checks, because a failing QCOMPARE returns at once and would leave
        // the fake ports in place for later tests.
        vkreg::clearLivePortsForTest();
        QCOMPARE(gPort, qint16(18)); // ttyACM1
        QCOMPARE(gFriendlyName, QStringLiteral("18"));
        QCOMPARE(program.readFile(QStringLiteral("Q520.ini")), QByteArray("[COMM]\nPort=18\n"));
    }
};

QTEST_GUILESS_MAIN(TestPortDiscovery)
#include "tst_portdiscovery.moc"
