/*
 * Checks the meter-reply decoders from modZtComm. GetLcdText turns four section codes into text,
 * and DecodeLCD fills the global LcdState from a 30-byte display reply. WordTempText formats a raw
 * value in tenths, and DecodeLogRecord fills the global RawData from a 19-byte log record. The
 * helpers in the anonymous namespace build replies byte by byte, so each test sets only the bytes
 * it examines. Because the decoders write shared globals, init clears both before every test, and
 * each length test first decodes a good reply, then checks that a wrongly sized one changes
 * nothing.
 */
#include <QtTest>

#include "link/modZtComm.h"

#include <stdexcept>

namespace
{

// Ties a legend flag's name and its LcdState member to the byte and bit that set it, so one table
// drives both the per-flag test rows and LitFlags.
struct FlagInfo {
    const char *name;
    bool LcdState::*flag;
    int byte;
    quint8 bit;
};

// The display reply's legend bits, byte by byte, as the meter sends them.
const FlagInfo Flags[] = {
    {"Enter", &LcdState::Enter, 2, 0x01},
    {"Down", &LcdState::Down, 2, 0x02},
    {"Up", &LcdState::Up, 2, 0x04},
    {"Left", &LcdState::Left, 2, 0x08},
    {"USB", &LcdState::USB, 3, 0x01},
    {"Recall", &LcdState::Recall, 3, 0x02},
    {"Memory", &LcdState::Memory, 3, 0x04},
    {"Battery", &LcdState::Battery, 3, 0x08},
    {"TypeT", &LcdState::TypeT, 4, 0x01},
    {"TypeE", &LcdState::TypeE, 4, 0x02},
    {"TypeJ", &LcdState::TypeJ, 4, 0x04},
    {"TypeK", &LcdState::TypeK, 4, 0x08},
    {"Type", &LcdState::Type, 4, 0x10},
    {"Setup", &LcdState::Setup, 5, 0x01},
    {"Offset", &LcdState::Offset, 5, 0x02},
    {"Log", &LcdState::Log, 5, 0x04},
    {"Hold", &LcdState::Hold, 5, 0x08},
    {"Backlight", &LcdState::Backlight, 5, 0x10},
    {"Avg", &LcdState::Avg, 6, 0x01},
    {"Min", &LcdState::Min, 6, 0x02},
    {"Max", &LcdState::Max, 6, 0x04},
    {"Rel", &LcdState::Rel, 6, 0x08},
    {"ThCel", &LcdState::ThCel, 7, 0x01},
    {"ThFar", &LcdState::ThFar, 7, 0x02},
    {"ThKel", &LcdState::ThKel, 7, 0x04},
    {"Sec2T4", &LcdState::Sec2T4, 8, 0x01},
    {"Sec2T3", &LcdState::Sec2T3, 8, 0x02},
    {"Sec2T2", &LcdState::Sec2T2, 8, 0x04},
    {"Sec2T", &LcdState::Sec2T, 8, 0x08},
    {"Sec1T1", &LcdState::Sec1T1, 8, 0x10},
    {"Sec3T4", &LcdState::Sec3T4, 9, 0x01},
    {"Sec3T3", &LcdState::Sec3T3, 9, 0x02},
    {"Sec3T2", &LcdState::Sec3T2, 9, 0x04},
    {"Sec3T", &LcdState::Sec3T, 9, 0x08},
    {"Sec3Bar", &LcdState::Sec3Bar, 9, 0x10},
    {"Sec3T1", &LcdState::Sec3T1, 9, 0x20},
    {"MS", &LcdState::MS, 12, 0x01},
    {"HM", &LcdState::HM, 12, 0x02},
    {"Sec4Col", &LcdState::Sec4Col, 12, 0x04},
};

/// A display reply with blank sections and the given bytes set.
QByteArray DisplayReply(const QList<QPair<int, int>> &bytes = {})
{
    // Thirty bytes is the only display reply length DecodeLCD accepts. Bytes 0, 1 and 29 hold
    // fixed values, and bytes 2 to 12 start at zero, so no flag, minus or dot is lit.
    QByteArray r(30, 0);
    r[0] = char(0xFC);
    r[1] = char(0x12);
    // Bytes 13 to 28 are four sections of four codes each; 0x0F shows as a blank, so every section
    // reads as four spaces.
    for (int i = 13; i <= 28; ++i)
        r[i] = 0x0F;
    r[29] = char(0xF3);
    // Later pairs overwrite earlier ones and the fixed bytes too, so each index must stay below
    // 30.
    for (const auto &b : bytes)
        r[b.first] = char(b.second);
    return r;
}

void SetSection(QByteArray &r, int k, const QByteArray &digits)
{
    // Section k, from 1 to 4, starts at 13 + 4·(k−1); section 3, for example, covers bytes 21 to
    // 24. The digits argument must hold at least four bytes.
    for (int p = 0; p < 4; ++p)
        r[13 + 4 * (k - 1) + p] = digits.at(p);
}

QStringList LitFlags()
{
    QStringList lit;
    for (const FlagInfo &f : Flags) {
        // Reads the shared LcdState through each member pointer. Names come back in table order,
        // so comparing against a list also checks the order.
        if (LcdState.*f.flag)
            lit << QString::fromLatin1(f.name);
    }
    return lit;
}

/// A log record reply: T1..T4 and the fifth reading as raw values, then the time fields.
QByteArray LogRecord(const QList<int> &values, const QList<int> &time)
{
    // Nineteen bytes is the only record length DecodeLogRecord accepts.
    QByteArray r(19, 0);
    r[0] = char(0xFC);
    r[1] = char(0xD7);
    // Each of T1..T4 is stored low byte first: 2625 (0x0A41) is written as 0x41 then 0x0A.
    for (int i = 0; i < 4; ++i) {
        r[2 + 2 * i] = char(values[i] & 0xFF);
        r[3 + 2 * i] = char((values[i] >> 8) & 0xFF);
    }
    // Six time bytes follow. DecodeLogRecord shows the first one as a year after 2000.
    for (int i = 0; i < 6; ++i)
        r[10 + i] = char(time[i]);
    // The fifth reading, which DecodeLogRecord puts in SetTemp, sits after the time fields rather
    // than next to T4.
    r[16] = char(values[4] & 0xFF);
    r[17] = char((values[4] >> 8) & 0xFF);
    r[18] = char(0xF3);
    return r;
}

} // namespace

// Display state and log records decoded from the meter's replies.
class TestDecoding : public QObject
{
    Q_OBJECT
  private slots:
    void init();

    void getLcdText_data();
    void getLcdText();
    void decodeLcdFlag_data();
    void decodeLcdFlag();
    void decodeLcdClearsFlags();
    void decodeLcdMinusAndDot();
    void decodeLcdSections();
    void decodeLcdIgnoresOtherLengths_data();
    void decodeLcdIgnoresOtherLengths();
    void sectionIndexOutsideOneToFour();
    void wordTempText_data();
    void wordTempText();
    void decodeLogRecord_data();
    void decodeLogRecord();
    void decodeLogRecordKeepsModel();
    void decodeLogRecordIgnoresOtherLengths_data();
    void decodeLogRecordIgnoresOtherLengths();
};

void TestDecoding::init()
{
    // DecodeLCD and DecodeLogRecord write these globals, so each test starts from empty state and
    // no row sees values left over from another.
    LcdState = {};
    RawData = MeterData();
}

void TestDecoding::getLcdText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Words
    QTest::newRow("open") << QByteArray("\x07\x0F\x0F\x0F", 4) << "----";
    // When the first code is 0x07, some following codes form a word rather than digits. A word
    // keeps its own length, so "A:d" has three characters.
    QTest::newRow("A:d") << QByteArray("\x07\x05\x0F\x00", 4) << "A:d";
    QTest::newRow("OFL_") << QByteArray("\x07\x03\x03\x0C", 4) << "OFL_";
    QTest::newRow("SURE") << QByteArray("\x07\x04\x00\x00", 4) << "SURE";
    QTest::newRow("MENU") << QByteArray("\x07\x04\x0F\x00", 4) << "MENU";
    QTest::newRow("OFST") << QByteArray("\x07\x05\x00\x00", 4) << "OFST";
    QTest::newRow("four blanks") << QByteArray("\x07\x05\x05\x00", 4) << "    ";
    QTest::newRow("MMDD") << QByteArray("\x07\x05\x0E\x00", 4) << "MMDD";
    // Digits
    QTest::newRow(" 123") << QByteArray("\x0F\x01\x02\x03", 4) << " 123";
    QTest::newRow("-05 ") << QByteArray("\x0C\x00\x05\x0F", 4) << "-05 ";
    // Codes 0x0A, 0x0D and 0x0E print as two characters each ("10", "13" and "14"), so the text
    // can be five characters long.
    QTest::newRow("two-character digit") << QByteArray("\x01\x0A\x02\x03", 4) << "11023";
    // Only the exact word patterns count: 07 04 00 01 is one code away from SURE and still prints
    // as digits.
    QTest::newRow("between words") << QByteArray("\x07\x04\x00\x01", 4) << "7401";
    QTest::newRow("next to OFL_") << QByteArray("\x07\x03\x03\x0D", 4) << "73313";
    QTest::newRow("next to A:d") << QByteArray("\x07\x05\x0F\x01", 4) << "75 1";
    QTest::newRow("next to open") << QByteArray("\x07\x0F\x0F\x0E", 4) << "7  14";
    QTest::newRow("zeros") << QByteArray("\x00\x00\x00\x00", 4) << "0000";
    QTest::newRow("blanks") << QByteArray("\x0F\x0F\x0F\x0F", 4) << "    ";
}

void TestDecoding::getLcdText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // QByteArray::at returns a plain char, so each byte is cast to quint8 before it reaches
    // GetLcdText.
    const auto b = [&bytes](int i) { return static_cast<quint8>(bytes.at(i)); };
    QCOMPARE(GetLcdText(b(0), b(1), b(2), b(3)), text);
}

void TestDecoding::decodeLcdFlag_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(Flags)); ++i)
        QTest::newRow(Flags[i].name) << i;
}

void TestDecoding::decodeLcdFlag()
{
    QFETCH(int, index);
    const FlagInfo &f = Flags[index];
    // Sets only this flag's bit. LitFlags must then hold that name alone, so a bit that also
    // lights another flag fails the row.
    DecodeLCD(DisplayReply({{f.byte, f.bit}}));
    QCOMPARE(LitFlags(), QStringList{QString::fromLatin1(f.name)});
}

void TestDecoding::decodeLcdClearsFlags()
{
    QList<QPair<int, int>> all;
    // Setting bytes 2 to 12 to 0xFF lights all 39 table flags plus every section's minus and dot.
    // The blank reply that follows must clear them all, so DecodeLCD has to write false as well as
    // true.
    for (int i = 2; i <= 12; ++i)
        all.append({i, 0xFF});
    DecodeLCD(DisplayReply(all));
    QCOMPARE(LitFlags().size(), 39);
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(LcdState.Sec[k].Minus);
        QVERIFY(LcdState.Sec[k].Dot);
    }
    DecodeLCD(DisplayReply());
    QCOMPARE(LitFlags(), QStringList());
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(!LcdState.Sec[k].Minus);
        QVERIFY(!LcdState.Sec[k].Dot);
    }
}

void TestDecoding::decodeLcdMinusAndDot()
{
    // Byte 10 carries the minus signs and byte 11 the dots, with 0x08 for section 1 down to 0x01
    // for section 4. A minus is put in front of Text, while a dot leaves Text unchanged here.
    DecodeLCD(DisplayReply({{10, 0x08}, {11, 0x01}}));
    QCOMPARE(LitFlags(), QStringList());
    QVERIFY(LcdState.Sec[1].Minus);
    QVERIFY(!LcdState.Sec[1].Dot);
    QVERIFY(!LcdState.Sec[2].Minus && !LcdState.Sec[2].Dot);
    QVERIFY(!LcdState.Sec[3].Minus && !LcdState.Sec[3].Dot);
    QVERIFY(!LcdState.Sec[4].Minus);
    QVERIFY(LcdState.Sec[4].Dot);
    QCOMPARE(LcdState.Sec[1].Text, QStringLiteral("-    "));
    QCOMPARE(LcdState.Sec[4].Text, QStringLiteral("    "));

    // The values 0x06 and 0x0E mix several bits, which shows that each section's bit is read on
    // its own.
    DecodeLCD(DisplayReply({{10, 0x04 | 0x02}, {11, 0x08 | 0x04 | 0x02}}));
    QVERIFY(!LcdState.Sec[1].Minus && LcdState.Sec[1].Dot);
    QVERIFY(LcdState.Sec[2].Minus && LcdState.Sec[2].Dot);
    QVERIFY(LcdState.Sec[3].Minus && LcdState.Sec[3].Dot);
    QVERIFY(!LcdState.Sec[4].Minus && !LcdState.Sec[4].Dot);
}

void TestDecoding::decodeLcdSections()
{
    QByteArray r = DisplayReply({{10, 0x08}});
    SetSection(r, 1, QByteArray("\x00\x02\x06\x02", 4));
    SetSection(r, 2, QByteArray("\x07\x0F\x0F\x0F", 4));
    SetSection(r, 3, QByteArray("\x07\x05\x0F\x00", 4));
    SetSection(r, 4, QByteArray("\x01\x0A\x02\x03", 4));
    DecodeLCD(r);
    // Digits holds the first four characters of the section text, padded with blanks: "A:d"
    // becomes "A:d " and "11023" becomes "1102". Text adds the minus sign in front.
    QCOMPARE(LcdState.Sec[1].Digits, QStringLiteral("0262"));
    QCOMPARE(LcdState.Sec[1].Text, QStringLiteral("-0262"));
    QCOMPARE(LcdState.Sec[2].Digits, QStringLiteral("----"));
    QCOMPARE(LcdState.Sec[2].Text, QStringLiteral("----"));
    QCOMPARE(LcdState.Sec[3].Digits, QStringLiteral("A:d "));
    QCOMPARE(LcdState.Sec[4].Digits, QStringLiteral("1102"));
}

void TestDecoding::decodeLcdIgnoresOtherLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("19") << 19;
    QTest::newRow("29") << 29;
    QTest::newRow("31") << 31;
}

void TestDecoding::decodeLcdIgnoresOtherLengths()
{
    QFETCH(int, length);
    QByteArray r = DisplayReply({{2, 0x01}});
    SetSection(r, 1, QByteArray("\x00\x01\x02\x03", 4));
    DecodeLCD(r);
    // Filling every byte with 0xFF would light every flag if the reply were decoded, so any write
    // by the wrong length shows up in the checks.
    QByteArray other(length, char(0xFF));
    DecodeLCD(other);
    QCOMPARE(LitFlags(), QStringList{QStringLiteral("Enter")});
    QCOMPARE(LcdState.Sec[1].Digits, QStringLiteral("0123"));
}

void TestDecoding::sectionIndexOutsideOneToFour()
{
    // Sec is indexed from 1 to 4 and throws std::out_of_range for 0 and 5.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LcdState.Sec[0]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LcdState.Sec[5]);
}

void TestDecoding::wordTempText_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    // Raw values are signed 16-bit tenths, and a trailing .0 is dropped: 2625 gives 262.5, while
    // 2620 gives 262.
    QTest::newRow("2620") << 2620 << "262";
    QTest::newRow("2625") << 2625 << "262.5";
    // 0xFF9C is −100 as a signed 16-bit value, so it prints as -10. 0x7FFF is reserved for OPEN,
    // which leaves 0x7FFE as the largest number.
    QTest::newRow("-100") << 0xFF9C << "-10";
    QTest::newRow("-1") << 0xFFFF << "-0.1";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("5") << 5 << "0.5";
    QTest::newRow("-5") << 0xFFFB << "-0.5";
    QTest::newRow("open") << 0x7FFF << "OPEN";
    QTest::newRow("largest") << 0x7FFE << "3276.6";
    QTest::newRow("smallest") << 0x8000 << "-3276.8";
}

void TestDecoding::wordTempText()
{
    QFETCH(int, raw);
    QFETCH(QString, text);
    // The raw value is split into its low byte, then its high byte, the same order used in log
    // records.
    QCOMPARE(WordTempText(quint8(raw & 0xFF), quint8(raw >> 8)), text);
}

void TestDecoding::decodeLogRecord_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("values"); // T1, T2, T3, T4, SetTemp
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("plain") << LogRecord({700, 710, 720, 730, 650}, {26, 1, 2, 3, 4, 5})
                           << QStringList{"70", "71", "72", "73", "65"} << "2026/1/2 3:4:5";
    QTest::newRow("no leading zeros")
        << LogRecord({2620, 2625, 0, 1, 2620}, {12, 3, 5, 7, 8, 9})
        << QStringList{"262", "262.5", "0", "0.1", "262"} << "2012/3/5 7:8:9";
    QTest::newRow("open and negative")
        << LogRecord({0x7FFF, 0xFF9C, 0x8000, 0x7FFF, 0xFFFF}, {0, 12, 31, 23, 59, 59})
        << QStringList{"OPEN", "-10", "-3276.8", "OPEN", "-0.1"} << "2000/12/31 23:59:59";
    // A year byte of 255 gives 2255, and month 13 passes straight through, so DecodeLogRecord
    // formats the time bytes without checking their ranges.
    QTest::newRow("numbers not checked")
        << LogRecord({1, 2, 3, 4, 5}, {255, 13, 0, 24, 60, 99})
        << QStringList{"0.1", "0.2", "0.3", "0.4", "0.5"} << "2255/13/0 24:60:99";
}

void TestDecoding::decodeLogRecord()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, values);
    QFETCH(QString, dateTime);
    DecodeLogRecord(record);
    QCOMPARE(RawData.T1, values[0]);
    QCOMPARE(RawData.T2, values[1]);
    QCOMPARE(RawData.T3, values[2]);
    QCOMPARE(RawData.T4, values[3]);
    QCOMPARE(RawData.SetTemp, values[4]);
    QCOMPARE(RawData.DateTime, dateTime);
}

void TestDecoding::decodeLogRecordKeepsModel()
{
    // Log records carry no model or thermocouple type, so DecodeLogRecord must leave these RawData
    // fields as they were set before.
    RawData.Model = mcVK512;
    RawData.ModelText = QStringLiteral("VK512");
    RawData.ThType = ttJ;
    DecodeLogRecord(LogRecord({700, 710, 720, 730, 650}, {26, 1, 2, 3, 4, 5}));
    QCOMPARE(RawData.Model, qint16(mcVK512));
    QCOMPARE(RawData.ModelText, QStringLiteral("VK512"));
    QCOMPARE(RawData.ThType, qint16(ttJ));
    QCOMPARE(RawData.T4, QStringLiteral("73"));
}

void TestDecoding::decodeLogRecordIgnoresOtherLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("18") << 18;
    QTest::newRow("20") << 20;
    QTest::newRow("30") << 30;
}

void TestDecoding::decodeLogRecordIgnoresOtherLengths()
{
    QFETCH(int, length);
    DecodeLogRecord(LogRecord({700, 710, 720, 730, 650}, {26, 1, 2, 3, 4, 5}));
    QByteArray other = LogRecord({100, 100, 100, 100, 100}, {1, 1, 1, 1, 1, 1});
    // Resizing cuts the record to 18 bytes or pads it with 0x01 up to 20 or 30. Its readings of
    // 100 would print as 10, so any decode would change T1.
    other.resize(length, char(0x01));
    DecodeLogRecord(other);
    QCOMPARE(RawData.T1, QStringLiteral("70"));
    QCOMPARE(RawData.SetTemp, QStringLiteral("65"));
    QCOMPARE(RawData.DateTime, QStringLiteral("2026/1/2 3:4:5"));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDecoding)
#include "tst_decoding.moc"
