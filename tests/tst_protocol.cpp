// Frame bytes and value encodings of the meter protocol, and the text of raw readings.

#include "link/MeterProtocol.h"
#include "link/modCommLib.h"
#include "tests/support/HexBytes.h"

#include <QtTest>

#include <stdexcept>

// Data-driven QtTest cases: each _data slot fills a table, and its partner slot runs once per row,
// taking the columns with QFETCH.
class TestProtocol : public QObject
{
    Q_OBJECT
  private slots:
    void requestFrames_data();
    void requestFrames();
    void logDataRequest_data();
    void logDataRequest();
    void nibbles_data();
    void nibbles();
    void logWord_data();
    void logWord();
    void logCount_data();
    void logCount();
    void shortReplyRaises();
    void measureLength_data();
    void measureLength();
    void rawToString_data();
    void rawToString();
};

// Each row's request frame is EC, then the one command or key code, then F3.
void TestProtocol::requestFrames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("model") << int(CmdModel) << hex("EC 80 F3");
    QTest::newRow("live readings") << int(CmdMeasure) << hex("EC D0 F3");
    QTest::newRow("display") << int(CmdDisplay) << hex("EC 86 F3");
    QTest::newRow("log count") << int(CmdLogCount) << hex("EC D6 F3");
    QTest::newRow("calibration") << int(CmdCal) << hex("EC 84 F3");
    QTest::newRow("key Hold") << int(mkHold) << hex("EC AB F3");
    QTest::newRow("key F4 long") << int(mkF4Long) << hex("EC B6 F3");
}

void TestProtocol::requestFrames()
{
    QFETCH(int, code);
    QFETCH(QByteArray, frame);
    QCOMPARE(RequestFrame(static_cast<quint8>(code)).toHex(' '), frame.toHex(' '));
}

// The index goes out as four bytes of one nibble each, most significant first, between EC D7 and
// F3. For example, 300 is 0x12C, giving 00 01 02 0C, and 9998 is 0x270E, giving 02 07 00 0E.
void TestProtocol::logDataRequest_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("0") << 0 << hex("EC D7 00 00 00 00 F3");
    QTest::newRow("300") << 300 << hex("EC D7 00 01 02 0C F3");
    QTest::newRow("9998") << 9998 << hex("EC D7 02 07 00 0E F3");
    QTest::newRow("4095") << 4095 << hex("EC D7 00 0F 0F 0F F3");
}

void TestProtocol::logDataRequest()
{
    QFETCH(int, index);
    QFETCH(QByteArray, frame);
    QCOMPARE(LogDataRequest(index).toHex(' '), frame.toHex(' '));
}

// Four bytes of one nibble each join most significant first: 00 0A 03 0C gives 0x0A3C = 2620, and
// 07 0F 0F 0F gives 0x7FFF = 32767, the open value.
void TestProtocol::nibbles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    QTest::newRow("262.0 F") << hex("00 0A 03 0C") << 2620;
    QTest::newRow("open") << hex("07 0F 0F 0F") << int(RawOpen);
    QTest::newRow("-0.1 F") << hex("0F 0F 0F 0F") << 65535;
    QTest::newRow("zero") << hex("00 00 00 00") << 0;
    // Whole bytes, no masking: a corrupt digit is not cut down to four bits.
    QTest::newRow("unmasked") << hex("00 00 01 10") << 32;
}

// In the unmasked row the whole bytes add at their places, so 00 00 01 10 gives 0x01 × 16 + 0x10 =
// 32.
void TestProtocol::nibbles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    // Two header bytes go in front, and offset 2 skips them, so decoding starts at the given
    // position rather than at the frame's start.
    QCOMPARE(JoinNibbles(QByteArray("\xFC\x13", 2) + bytes, 2), value);
}

// A log word is two bytes, low byte first. So 3C 0A gives 0x0A3C = 2620, and 9C FF gives 0xFF9C =
// 65436, which prints as -10.0.
void TestProtocol::logWord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    QTest::newRow("-10.0 F") << hex("9C FF") << 0xFF9C;
    QTest::newRow("low byte first") << hex("3C 0A") << 2620;
}

void TestProtocol::logWord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    QCOMPARE(DecodeLogWord(bytes, 0), value);
}

// The four nibbles after FC 18 make two bytes, low byte first, each high nibble first. So 01 02 00
// 03 gives low 0x12 and high 0x03, which is 0x0312 = 786.
void TestProtocol::logCount_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::newRow("786") << hex("FC 18 01 02 00 03 F3") << 786;
    QTest::newRow("9999") << hex("FC 18 00 0F 02 07 F3") << 9999;
    QTest::newRow("10239") << hex("FC 18 0F 0F 02 07 F3") << 10239;
    QTest::newRow("none") << hex("FC 18 00 00 00 00 F3") << 0;
}

void TestProtocol::logCount()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QCOMPARE(DecodeLogCount(reply), count);
}

// Each call here needs one byte more than it gets. The join at offset 2 needs six bytes and gets
// five, and the count reply stops before its last nibble.
void TestProtocol::shortReplyRaises()
{
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ReplyByte(QByteArray(1, '\0'), 1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, JoinNibbles(hex("FC 13 00 0A 03"), 2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, DecodeLogCount(hex("FC 18 01 02 00")));
}

// The expected reply length follows the model code: 1, 2 and 3 give 11, 15 and 23 bytes.
void TestProtocol::measureLength_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("length");
    QTest::newRow("VK511") << 1 << 11;
    QTest::newRow("VK512") << 2 << 15;
    QTest::newRow("VK514") << 3 << 23;
}

void TestProtocol::measureLength()
{
    QFETCH(int, model);
    QFETCH(int, length);
    QCOMPARE(MeasureReplyLength(model), length);
}

// Raw values are tenths. Up to 32766 they print positive and 32767 prints OPEN. From 32768 to
// 65535 they are 16-bit two's complement, so 65436 − 65536 = −100 prints -10.0.
void TestProtocol::rawToString_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.0";
    QTest::newRow("5") << 5 << "0.5";
    QTest::newRow("2620") << 2620 << "262.0";
    QTest::newRow("32766") << 32766 << "3276.6";
    QTest::newRow("open") << 32767 << "OPEN";
    QTest::newRow("32768") << 32768 << "-3276.8";
    QTest::newRow("65436") << 65436 << "-10.0";
    QTest::newRow("65535") << 65535 << "-0.1";
    // More than 16 bits comes only from a corrupt frame: computed on the whole value, it
    // is no number, so it passes through the unit conversion and no view draws it.
    QTest::newRow("beyond 16 bits") << 65536 + 2620 << "--262.0";
}

void TestProtocol::rawToString()
{
    QFETCH(int, raw);
    QFETCH(QString, text);
    QCOMPARE(RawToString(raw), text);
}

QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
