/*
 * Checks the measurement helpers one function at a time: which texts read as numbers, conversion
 * of Fahrenheit readings to the chosen unit, the thermocouple limit texts and the over-range marks
 * they give, differences and averages of cells, maximum and minimum, unit symbols, model and type
 * names, and the exact conversion between text and whole tenths. The helpers read shared globals:
 * gUnit, the limit texts sRangeHigh and sRangeLow, and RawData. init sets these to Fahrenheit,
 * empty texts and a default MeterData before every test, so each test sets only what it needs.
 * Where a short way exists beside the general one, random inputs from fixed seeds compare the two,
 * so any failure repeats.
 */
#include <QtTest>

#include "link/RunningMean.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{

/// Whether two doubles are the same bits: a negative zero is not a zero.
bool SameDouble(double a, double b)
{
    // memcmp sees the sign bit, so -0.0 and 0.0 differ here, though == calls them equal; the tests
    // use it to check that a text reads as exactly tenths / 10.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// "#0.0" as defined: the value's 15 significant digits, rounded half away from zero at
/// the tenths.
qint64 DecimalTenths(double v)
{
    // "%.14e" writes one digit, a point, 14 digits, then 'e' and a signed exponent, e.g. 20.05 as
    // "2.00500000000000e+01", which starts the exponent at index 17.
    char buf[40] = {};
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // The 15 significant digits without the point: "200500000000000" for 20.05.
    const QByteArray digits = QByteArray(buf, 1) + QByteArray(buf + 2, 14);
    const int keep = std::atoi(buf + 17) + 2; // digits of |v| x 10 before its point
    // Takes the whole digits plus the tenth. For 20.05, keep is 3 and the result is 200. For |v|
    // below 0.1, keep is 0 or less and the result is 0.
    qint64 t = keep > 0 ? digits.left(keep).toLongLong() : 0;
    // Rounds half away from zero on the next digit. 20.05 has '5' at index 3 and gives 201.
    // 0.0499999 has '4' at index 0 and stays 0, while 0.05 gives 1.
    if (keep >= 0 && keep < digits.size() && digits.at(keep) >= '5')
        ++t;
    // The sign comes back last, so a negative value rounds by its magnitude; -0.0 is not below
    // zero and gives 0.
    return v < 0 ? -t : t;
}

} // namespace

// Unit conversion, temperature text, over-range marks, differences, statistics and names.
class TestMeasure : public QObject
{
    Q_OBJECT
  private slots:
    void init();
    void cleanupTestCase();

    void isNumericText_data();
    void isNumericText();
    void conversions_data();
    void conversions();
    void formatTemp_data();
    void formatTemp();
    void setTempRange_data();
    void setTempRange();
    void setTempRangeKeepsUnitUntilNextCall();
    void diffTemp_data();
    void diffTemp();
    void diffTempWithoutLimits();
    void differenceText_data();
    void differenceText();
    void differenceTenthsIsDifferenceText();
    void tenthsInsideLimitsIsDiffTemp();
    void calcAverage_data();
    void calcAverage();
    void runningMean_data();
    void runningMean();
    void isMaxMinValue_data();
    void isMaxMinValue();
    void unitSymbol_data();
    void unitSymbol();
    void unitOfSymbol_data();
    void unitOfSymbol();
    void modelName_data();
    void modelName();
    void modelIndex_data();
    void modelIndex();
    void thTypeNames_data();
    void thTypeNames();
    void thTypeIndex_data();
    void thTypeIndex();
    void tenthsOfText_data();
    void tenthsOfText();
    void tenthsOfTextTakesWhatTenthsTextWrites();
    void roundToTenths_data();
    void roundToTenths();
    void withoutThousands_data();
    void withoutThousands();
    void rangeMarksFollowTheLimitTexts();
};

// Readings are in Fahrenheit, so with gUnit at Fahrenheit FormatTemp only formats them. Empty
// limit texts mean no over-range test until SetTempRange or an assignment sets them.
void TestMeasure::init()
{
    gUnit = ucFahrenheit;
    sRangeHigh.clear();
    sRangeLow.clear();
    RawData = MeterData();
}

void TestMeasure::cleanupTestCase()
{
    gUnit = ucCelsius;
}

// The grammar IsNumericText accepts: blanks, tabs or line ends around the number, an optional
// sign, digits with at most one point and at least one digit, and an optional exponent that has
// digits. Words such as inf and nan are refused, and so are characters beyond ASCII, even where
// Unicode counts them as digits or spaces.
void TestMeasure::isNumericText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("262.0") << "262.0" << true;
    QTest::newRow("-10") << "-10" << true;
    QTest::newRow("+5") << "+5" << true;
    QTest::newRow(".5") << ".5" << true;
    QTest::newRow("5.") << "5." << true;
    QTest::newRow("blanks around") << " 5 " << true;
    QTest::newRow("exponent") << "1E-05" << true;
    QTest::newRow("OFL") << "OFL" << false;
    QTest::newRow(" -OFL") << " -OFL" << false;
    QTest::newRow("OPEN") << "OPEN" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("minus alone") << "-" << false;
    QTest::newRow("inf") << "inf" << false;
    QTest::newRow("nan") << "nan" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("point alone") << "." << false;
    QTest::newRow("signed point fraction, exponent") << "+.5e+3" << true;
    QTest::newRow("exponent without digits") << "1e" << false;
    QTest::newRow("exponent alone") << "e5" << false;
    QTest::newRow("blank inside") << "1 0" << false;
    QTest::newRow("tab and line end around") << "\t-7.5\r\n" << true;
    // U+00A0 does not count as a blank here.
    QTest::newRow("no-break space") << QStringLiteral("\u00A05") << false;
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0665") << false;
    QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << false;
}

void TestMeasure::isNumericText()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(IsNumericText(text), numeric);
}

// Readings are in degrees F. Celsius is (F - 32) × 5 / 9, and Kelvin is that plus 273.15. So 262 F
// gives 230 × 5 / 9 = 127.777… C and 400.927… K.
void TestMeasure::conversions_data()
{
    QTest::addColumn<float>("fahrenheit");
    QTest::addColumn<float>("celsius");
    QTest::addColumn<float>("kelvin");
    QTest::newRow("freezing") << 32.0f << 0.0f << 273.15f;
    QTest::newRow("boiling") << 212.0f << 100.0f << 373.15f;
    QTest::newRow("-40") << -40.0f << -40.0f << 233.15f;
    QTest::newRow("262.0") << 262.0f << 127.777779f << 400.927779f;
}

// QCOMPARE on floats uses qFuzzyCompare, so the expected values need only agree within its
// relative tolerance, not bit for bit.
void TestMeasure::conversions()
{
    QFETCH(float, fahrenheit);
    QFETCH(float, celsius);
    QFETCH(float, kelvin);
    QCOMPARE(ConvFtoC(fahrenheit), celsius);
    QCOMPARE(ConvFtoK(fahrenheit), kelvin);
}

// Each row holds a unit (0 C, 1 K, 2 F, as unitSymbol shows), a reading in degrees F, and the text
// FormatTemp gives. That text is converted to the unit, cut toward zero at the tenths rather than
// rounded, and written with one decimal. Example: 262.0 F is 127.777… C, written 127.7 where
// rounding would give 127.8.
void TestMeasure::formatTemp_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Worked examples
    QTest::newRow("262.0 C") << 0 << "262.0"
                             << "127.7";
    // 75.2 F: 43.2 × 5 / 9 = 24 exactly, so nothing is cut.
    QTest::newRow("75.2 C") << 0 << "75.2"
                            << "24.0";
    // -10 F: -42 × 5 / 9 = -23.33…, cut to -23.3.
    QTest::newRow("-10.0 C") << 0 << "-10.0"
                             << "-23.3";
    // 32 F is 0 C, which is 273.15 K, cut to 273.1.
    QTest::newRow("32.0 K") << 1 << "32.0"
                            << "273.1";
    // In Fahrenheit the value only gains its one decimal.
    QTest::newRow("100 F") << 2 << "100"
                           << "100.0";
    QTest::newRow("2498.0 K") << 1 << "2498.0"
                              << "1643.1";
    // 33.9 F: 1.9 × 5 / 9 = 1.055…, cut to 1.0.
    QTest::newRow("33.9 C cut") << 0 << "33.9"
                                << "1.0";
    // -0.1 F: -32.1 × 5 / 9 = -17.83…, cut to -17.8.
    QTest::newRow("-0.1 C") << 0 << "-0.1"
                            << "-17.8";
    QTest::newRow("5 F") << 2 << "5"
                         << "5.0";
    // A stored record's shortest text and a live reading's text give the same value.
    QTest::newRow("262 C") << 0 << "262"
                           << "127.7";
    QTest::newRow("-10 C") << 0 << "-10"
                           << "-23.3";

    // Cuts toward zero, and a zero has no sign
    QTest::newRow("32.1 C") << 0 << "32.1"
                            << "0.0";
    // 31.9 F is -0.055… C. Cut toward zero this is zero, written 0.0 with no minus sign; 32.1 F at
    // +0.055… gives the same.
    QTest::newRow("31.9 C") << 0 << "31.9"
                            << "0.0";
    QTest::newRow("32.2 C") << 0 << "32.2"
                            << "0.1";
    // 31.8 F: -0.2 × 5 / 9 = -0.111…, which keeps its sign as -0.1.
    QTest::newRow("31.8 C") << 0 << "31.8"
                            << "-0.1";
    // In Fahrenheit, -0.05 also cuts to a zero without a sign.
    QTest::newRow("-0.05 F") << 2 << "-0.05"
                             << "0.0";
    // Two decimals in Fahrenheit are cut, 262.99 to 262.9, and a negative value is cut toward zero
    // the same way.
    QTest::newRow("262.99 F") << 2 << "262.99"
                              << "262.9";
    QTest::newRow("-262.99 F") << 2 << "-262.99"
                               << "-262.9";
    QTest::newRow("98.6 C") << 0 << "98.6"
                            << "37.0";
    // -459.67 F is absolute zero, 0 K.
    QTest::newRow("-459.67 K") << 1 << "-459.67"
                               << "0.0";
    // 0 F: 459.67 × 5 / 9 = 255.37… K, cut to 255.3.
    QTest::newRow("0 K") << 1 << "0"
                         << "255.3";

    // The thermocouple limits in each unit
    QTest::newRow("K high C") << 0 << "2498.0"
                              << "1370.0";
    // -328 F: -360 × 5 / 9 = -200 C exactly. These limit rows give, reading by reading, the limit
    // texts that setTempRange lists.
    QTest::newRow("K low C") << 0 << "-328.0"
                             << "-200.0";
    // -200 C is 73.15 K, cut to 73.1.
    QTest::newRow("K low K") << 1 << "-328.0"
                             << "73.1";
    QTest::newRow("K high F") << 2 << "2498.0"
                              << "2498.0";
    // One tenth under the high limit, 2497.9 F is 1369.94… C, cut to 1369.9.
    QTest::newRow("K below high C") << 0 << "2497.9"
                                    << "1369.9";
    QTest::newRow("J high C") << 0 << "2192.0"
                              << "1200.0";
    QTest::newRow("J low C") << 0 << "-346.0"
                             << "-210.0";
    QTest::newRow("E high C") << 0 << "1832.0"
                              << "1000.0";
    QTest::newRow("E low C") << 0 << "-238.0"
                             << "-150.0";
    QTest::newRow("T high C") << 0 << "752.0"
                              << "400.0";
    QTest::newRow("T low C") << 0 << "-418.0"
                             << "-250.0";
    // -250 C is 23.15 K, cut to 23.1.
    QTest::newRow("T low K") << 1 << "-418.0"
                             << "23.1";
    // 3276.7 F: 3244.7 × 5 / 9 = 1802.61… C.
    QTest::newRow("largest reading C") << 0 << "3276.7"
                                       << "1802.6";
    // -3276.8 F: -3308.8 × 5 / 9 = -1838.22… C.
    QTest::newRow("smallest reading C") << 0 << "-3276.8"
                                        << "-1838.2";

    // Texts that are not numbers pass unchanged
    for (int unit = 0; unit <= 2; ++unit) {
        // For each of the units 0 to 2, the marks and an empty text come back as they are.
        for (const char *mark : {"OPEN", "OFL", " -OFL", ""}) {
            QTest::addRow("'%s' unit %d", mark, unit) << unit << mark << mark;
        }
    }

    // A unit this program does not know: the meter's own unit, formatted
    QTest::newRow("262.0 unit 3") << 3 << "262.0"
                                  << "262.0";
    // Cut, not rounded: 33.96 gives 33.9, for unit -1 as for unit 3.
    QTest::newRow("33.96 unit -1") << -1 << "33.96"
                                   << "33.9";
}

void TestMeasure::formatTemp()
{
    QFETCH(int, unit);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    gUnit = static_cast<qint16>(unit);
    QCOMPARE(FormatTemp(input), expected);
}

// Each row holds a thermocouple type (0 K, 1 J, 2 E, 3 T, as thTypeNames shows), a unit, and the
// limit texts SetTempRange writes. Kelvin limits are Celsius plus 273.15, cut: 1370 C gives
// 1643.15, written 1643.1. Types 4 and -1 both get 0 F for high and low: 0.0 in Fahrenheit, and in
// Celsius -17.77… cut to -17.7.
void TestMeasure::setTempRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("low");
    QTest::newRow("K C") << 0 << 0 << "1370.0"
                         << "-200.0";
    QTest::newRow("K K") << 0 << 1 << "1643.1"
                         << "73.1";
    QTest::newRow("K F") << 0 << 2 << "2498.0"
                         << "-328.0";
    QTest::newRow("J C") << 1 << 0 << "1200.0"
                         << "-210.0";
    QTest::newRow("J K") << 1 << 1 << "1473.1"
                         << "63.1";
    QTest::newRow("J F") << 1 << 2 << "2192.0"
                         << "-346.0";
    QTest::newRow("E C") << 2 << 0 << "1000.0"
                         << "-150.0";
    QTest::newRow("E K") << 2 << 1 << "1273.1"
                         << "123.1";
    QTest::newRow("E F") << 2 << 2 << "1832.0"
                         << "-238.0";
    QTest::newRow("T C") << 3 << 0 << "400.0"
                         << "-250.0";
    QTest::newRow("T K") << 3 << 1 << "673.1"
                         << "23.1";
    QTest::newRow("T F") << 3 << 2 << "752.0"
                         << "-418.0";
    QTest::newRow("unknown type F") << 4 << 2 << "0.0"
                                    << "0.0";
    QTest::newRow("negative type C") << -1 << 0 << "-17.7"
                                     << "-17.7";
}

// Checks the limits for gUnit, then asks again with the unit passed while gUnit holds another,
// (unit + 1) % 3. The texts are cleared first, so nothing left from the first call can pass.
void TestMeasure::setTempRange()
{
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(QString, high);
    QFETCH(QString, low);
    gUnit = static_cast<qint16>(unit);
    SetTempRange(static_cast<qint16>(type));
    QCOMPARE(sRangeHigh, high);
    QCOMPARE(sRangeLow, low);
    // Asked in a unit of its own, whatever the setting holds; the setting stays.
    const qint16 other = qint16((unit + 1) % 3);
    gUnit = other;
    sRangeHigh.clear();
    sRangeLow.clear();
    SetTempRange(static_cast<qint16>(type), unit);
    QCOMPARE(sRangeHigh, high);
    QCOMPARE(sRangeLow, low);
    // The explicit unit does not change gUnit.
    QCOMPARE(gUnit, other);
}

// Limit texts are computed when SetTempRange runs. Changing gUnit afterwards leaves 1370.0 until
// the next call makes it 2498.0.
void TestMeasure::setTempRangeKeepsUnitUntilNextCall()
{
    gUnit = ucCelsius;
    SetTempRange(ttK);
    gUnit = ucFahrenheit;
    QCOMPARE(sRangeHigh, QStringLiteral("1370.0"));
    SetTempRange(ttK);
    QCOMPARE(sRangeHigh, QStringLiteral("2498.0"));
}

// DiffTemp(a, b) with type K limits in F, 2498.0 and -328.0. With b empty, only a is tested: at or
// above the high limit gives OFL, at or below the low one gives " -OFL" with its leading blank,
// and anything else comes back as it stands. With b given, OPEN on either side wins, then a's own
// range is tested, then the marks combine by sign, and two numbers give their difference in
// shortest form.
void TestMeasure::diffTemp_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    // Over-range test of a alone (type K limits in degrees F)
    QTest::newRow("above high") << "2600.0"
                                << ""
                                << "OFL";
    // A value equal to the limit counts as over range.
    QTest::newRow("at high") << "2498.0"
                             << ""
                             << "OFL";
    QTest::newRow("below high") << "2497.9"
                                << ""
                                << "2497.9";
    QTest::newRow("at low") << "-328.0"
                            << ""
                            << " -OFL";
    QTest::newRow("above low") << "-327.9"
                               << ""
                               << "-327.9";
    // Text inside the limits is returned as written: "20", not "20.0".
    QTest::newRow("inside, unchanged") << "20"
                                       << ""
                                       << "20";
    QTest::newRow("open alone") << "OPEN"
                                << ""
                                << "OPEN";
    QTest::newRow("mark alone") << " -OFL"
                                << ""
                                << " -OFL";
    QTest::newRow("empty alone") << ""
                                 << ""
                                 << "";

    // Mark rules
    QTest::newRow("OFL - OPEN") << "OFL"
                                << "OPEN"
                                << "OPEN";
    // OPEN on either side wins over every mark and number, even over an a beyond the limits.
    QTest::newRow("OPEN - number") << "OPEN"
                                   << "12.0"
                                   << "OPEN";
    QTest::newRow("number - OPEN") << "12.0"
                                   << "OPEN"
                                   << "OPEN";
    QTest::newRow("over range - OPEN") << "-400.0"
                                       << "OPEN"
                                       << "OPEN";
    // A low mark minus a low mark gives the high mark, as a minus sign on a minus sign would.
    QTest::newRow("-OFL - -OFL") << " -OFL"
                                 << " -OFL"
                                 << "OFL";
    // The low mark minus a number or minus the high mark stays low.
    QTest::newRow("-OFL - number") << " -OFL"
                                   << "12.0"
                                   << " -OFL";
    QTest::newRow("-OFL - OFL") << " -OFL"
                                << "OFL"
                                << " -OFL";
    // OFL minus anything but OPEN stays OFL.
    QTest::newRow("OFL - OFL") << "OFL"
                               << "OFL"
                               << "OFL";
    QTest::newRow("OFL - -OFL") << "OFL"
                                << " -OFL"
                                << "OFL";
    QTest::newRow("OFL - number") << "OFL"
                                  << "12.0"
                                  << "OFL";
    // A number minus the high mark gives the low mark, and a number minus the low mark gives the
    // high mark.
    QTest::newRow("number - OFL") << "20.0"
                                  << "OFL"
                                  << " -OFL";
    QTest::newRow("number - -OFL") << "20.0"
                                   << " -OFL"
                                   << "OFL";
    // a is tested against the limits before b is looked at, so 2600.0 gives OFL whatever number b
    // holds.
    QTest::newRow("a over range first") << "2600.0"
                                        << "12.0"
                                        << "OFL";
    QTest::newRow("a under range first") << "-400.0"
                                         << "20.0"
                                         << " -OFL";
    // An a under range counts as the low mark, and low minus low is OFL.
    QTest::newRow("a under range - b under") << "-400.0"
                                             << " -OFL"
                                             << "OFL";

    // Plain differences, never tested against the limits
    QTest::newRow("23.4 - 12.3") << "23.4"
                                 << "12.3"
                                 << "11.1";
    // The difference is written in its shortest form: "0", not "0.0".
    QTest::newRow("equal") << "20.0"
                           << "20.0"
                           << "0";
    QTest::newRow("negative") << "1.5"
                              << "3"
                              << "-1.5";
    // Only a is tested: 12.0 - 2600.0 gives -2588, though both b and the result are beyond the
    // limits.
    QTest::newRow("b beyond limit") << "12.0"
                                    << "2600.0"
                                    << "-2588";
    QTest::newRow("difference beyond limit") << "2000.0"
                                             << "-300.0"
                                             << "2300";
    // This is the difference of the single-precision values. 12.3f is 12.3000002 and 12.2f is
    // 12.1999998, so their difference, 0.1000004, shows in seven digits.
    QTest::newRow("seven digits") << "12.3"
                                  << "12.2"
                                  << "0.1000004";

    // A damaged cell is no reading, as an open input is none; an empty a stays empty
    QTest::newRow("word - number") << "abc"
                                   << "1.0"
                                   << "OPEN";
    // An empty a gives an empty result even when b is a number.
    QTest::newRow("empty - number") << ""
                                    << "1.0"
                                    << "";
    QTest::newRow("number - word") << "1.0"
                                   << "abc"
                                   << "OPEN";
    // An unreadable cell gives OPEN before the mark rules apply, so nan - OFL is OPEN; "1,2" is
    // unreadable because of its comma.
    QTest::newRow("word - OFL") << "nan"
                                << "OFL"
                                << "OPEN";
    QTest::newRow("OFL - word") << "OFL"
                                << "1,2"
                                << "OPEN";

    // A number beyond single precision is beyond every limit; as b, a difference beyond it
    QTest::newRow("far - number") << "1e39"
                                  << "1.0"
                                  << "OFL";
    // -1e999 reads beyond every float on the low side and gets the low mark; 1e39 and 1e308
    // likewise get OFL.
    QTest::newRow("far below - number") << "-1e999"
                                        << "1.0"
                                        << " -OFL";
    QTest::newRow("far alone") << "1e308"
                               << ""
                               << "OFL";
    // 1.0 minus a value beyond the low side is beyond the high side, so OFL; 1.0 - 1e39 is beyond
    // the low side.
    QTest::newRow("number - far") << "1.0"
                                  << "-1e999"
                                  << "OFL";
    QTest::newRow("number - far below") << "1.0"
                                        << "1e39"
                                        << " -OFL";
}

void TestMeasure::diffTemp()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    gUnit = ucFahrenheit;
    SetTempRange(ttK);
    QCOMPARE(DiffTemp(a, b), expected);
}

void TestMeasure::differenceText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("shown");

    // The single-precision difference, written "#0.0" as its row shows it
    QTest::newRow("72.5 - 72.4") << "72.5"
                                 << "72.4"
                                 << "0.1";
    QTest::newRow("72.6 - 72.4") << "72.6"
                                 << "72.4"
                                 << "0.2";
    QTest::newRow("12.3 - 12.2") << "12.3"
                                 << "12.2"
                                 << "0.1";
    QTest::newRow("-0.1") << "20.0"
                          << "20.1"
                          << "-0.1";
    // Equal values show 0.0, where DiffTemp gives "0".
    QTest::newRow("equal") << "20.0"
                           << "20.0"
                           << "0.0";
    // 1e-5 rounds to zero, shown without a sign.
    QTest::newRow("tiny") << "1e-5"
                          << "0"
                          << "0.0";
    // 0.25 is exact in binary, so this is a true half and goes to 0.3.
    QTest::newRow("halves away from zero") << "0.25"
                                           << "0"
                                           << "0.3";
    QTest::newRow("b beyond limit") << "12.0"
                                    << "2600.0"
                                    << "-2588.0";
    // Marks and texts that are no value as DiffTemp gives them
    QTest::newRow("a over range") << "2600.0"
                                  << "12.0"
                                  << "OFL";
    QTest::newRow("open") << "20.0"
                          << "OPEN"
                          << "OPEN";
    QTest::newRow("damaged") << "20.0"
                             << "1,2"
                             << "OPEN";
    // -3e38 - 3e38 = -6e38 is beyond single precision and gets the low mark.
    QTest::newRow("overflow") << "-3e38"
                              << "3e38"
                              << " -OFL";
}

void TestMeasure::differenceText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, shown);
    gUnit = ucFahrenheit;
    SetTempRange(ttK);
    QCOMPARE(DifferenceText(a, b), shown);
}

// The short way for two cells of tenths gives what DifferenceText gives for their texts,
// near zero, across the thermocouples' ranges and far out where single precision drops
// the tenths.
void TestMeasure::differenceTenthsIsDifferenceText()
{
    // No limits: every first value is inside them.
    sRangeHigh.clear();
    sRangeLow.clear();
    // A fixed seed draws the same pairs on each run. The spans are in tenths: ±3.0, ±3000.0,
    // ±10000000.0 and ±100000000000.0. The last is beyond the roughly seven digits a float keeps.
    QRandomGenerator random(29);
    const qint64 spans[] = {30, 30000, 100000000, 1000000000000};
    for (const qint64 span : spans) {
        for (int i = 0; i < 20000; ++i) {
            // bounded(2 * span + 1) - span is uniform from -span to span, both ends included.
            const qint64 a = random.bounded(2 * span + 1) - span;
            const qint64 b = random.bounded(2 * span + 1) - span;
            const QString text = DifferenceText(TenthsText(a), TenthsText(b));
            qint64 tenths = 0;
            const bool shortWay = DifferenceTenths(a, b, tenths);
            // The short way must accept every pair and write the same text the general way gives.
            if (!shortWay || TenthsText(tenths) != text)
                QFAIL(qPrintable(QStringLiteral("%1 - %2: \"%3\", the short way %4 %5")
                                     .arg(TenthsText(a), TenthsText(b), text)
                                     .arg(shortWay)
                                     .arg(tenths)));
        }
    }
}

// The short way of an input's over-range test takes a cell of tenths exactly where DiffTemp
// gives the cell back as it stands: every tenth around each type's limits in each unit.
void TestMeasure::tenthsInsideLimitsIsDiffTemp()
{
    // Units 0 to 2 and types 0 to 3 are walked in enum order. Example: K in F has the high limit
    // 2498.0, which is 24980 tenths. The cell 2497.9 must be taken as 24979 because DiffTemp
    // returns it as it stands, and 2498.0 must be refused because DiffTemp turns it into OFL.
    for (int unit = ucCelsius; unit <= ucFahrenheit; ++unit) {
        for (qint16 type = ttK; type <= ttT; ++type) {
            SetTempRange(type, unit);
            for (const QString &limit : {sRangeHigh, sRangeLow}) {
                qint64 at = 0;
                // The limit text itself is in TenthsText form, so it reads as tenths.
                QVERIFY(TenthsOfText(QStringView(limit), at));
                for (qint64 t = at - 30; t <= at + 30; ++t) {
                    const QString cell = TenthsText(t);
                    qint64 tenths = 0;
                    // The cell is given as UTF-8 bytes, the form this overload takes.
                    const bool shortWay = TenthsInsideLimits(cell.toUtf8(), tenths);
                    if (shortWay != (DiffTemp(cell, QString()) == cell) ||
                        (shortWay && tenths != t))
                        QFAIL(qPrintable(QStringLiteral("type %1 unit %2: %3")
                                             .arg(type)
                                             .arg(unit)
                                             .arg(cell)));
                }
            }
        }
    }
    // Other texts go the general way.
    qint64 tenths = 0;
    // A whole number, two decimals, a plus sign and a leading blank are not how TenthsText writes
    // 20.0, and marks and an empty text are not numbers. Each is refused, though 20 lies inside
    // the limits left by the last loop, T in F.
    for (const char *cell : {"20", "20.00", "+20.0", " 20.0", "OFL", "OPEN", ""})
        QVERIFY2(!TenthsInsideLimits(QByteArrayView(cell), tenths), cell);
}

void TestMeasure::diffTempWithoutLimits()
{
    // Before the first SetTempRange there are no limits to test against.
    QCOMPARE(DiffTemp(QStringLiteral("99999.0"), QString()), QStringLiteral("99999.0"));
    QCOMPARE(DiffTemp(QStringLiteral("-99999.0"), QString()), QStringLiteral("-99999.0"));
    QCOMPARE(DiffTemp(QStringLiteral("1e39"), QString()), QStringLiteral("1e39"));
    // A difference beyond single precision is over range; of two infinities there is none.
    QCOMPARE(DiffTemp(QStringLiteral("3e38"), QStringLiteral("-3e38")), MarkOfl);
    QCOMPARE(DiffTemp(QStringLiteral("-3e38"), QStringLiteral("3e38")), MarkNegOfl);
    // 1e39 and 1e999 are both infinite in single precision, and infinity minus infinity is no
    // number, so the result is OPEN.
    QCOMPARE(DiffTemp(QStringLiteral("1e39"), QStringLiteral("1e999")), MarkOpen);
    // Infinity minus minus infinity is infinity, so OFL.
    QCOMPARE(DiffTemp(QStringLiteral("1e39"), QStringLiteral("-1e999")), MarkOfl);
}

// Each row holds the previous average text, a new value, the count n including that value, and the
// result. The result is (prev × (n - 1) + value) / n, written with one decimal and rounded half
// away from zero on its 15 significant digits. Example: an average of 20.0 over three values, then
// 23.0, gives (60 + 23) / 4 = 20.75, shown as 20.8.
void TestMeasure::calcAverage_data()
{
    QTest::addColumn<QString>("prev");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fourth value") << "20.0"
                                  << "23.0" << 4 << "20.8";
    // With n = 1 the previous average has no weight, mark or not.
    QTest::newRow("first value after mark") << "OPEN"
                                            << "23.0" << 1 << "23.0";
    // When neither text is a number, the average is 0.0.
    QTest::newRow("no numbers") << "OPEN"
                                << "OFL" << 5 << "0.0";
    QTest::newRow("first value, empty prev") << ""
                                             << "23.0" << 1 << "23.0";
    // A mark as the new value leaves the previous average, rounded to tenths: 20.04 gives 20.0.
    QTest::newRow("mark keeps average") << "20.0"
                                        << "OFL" << 3 << "20.0";
    QTest::newRow("mark keeps average, rounded") << "20.04"
                                                 << "OPEN" << 3 << "20.0";
    // (60 + 21) / 4 = 20.25, a half, rounded away from zero to 20.3; likewise -20.25 goes to
    // -20.3.
    QTest::newRow("half rounds up") << "20.0"
                                    << "21.0" << 4 << "20.3";
    QTest::newRow("negative half rounds away") << "-20.0"
                                               << "-21.0" << 4 << "-20.3";
    // The previous average is read in single precision. 20.8f is 20.7999992, so (62.3999977 + 23)
    // / 4 = 21.3499994, shown as 21.3 and not 21.4.
    QTest::newRow("single precision prev") << "20.8"
                                           << "23.0" << 4 << "21.3";
    // 23.45 is stored just under 23.45, but on its 15 digits it is a half and rounds up to 23.5.
    QTest::newRow("first value rounded") << ""
                                         << "23.45" << 1 << "23.5";
    QTest::newRow("second value") << "10.0"
                                  << "15.0" << 2 << "12.5";
    // 1.5 / 10 = 0.15 is stored as 0.1499999…, yet its 15 digits make it a half, so it gives 0.2.
    QTest::newRow("half on 15 digits rounds up") << "0.0"
                                                 << "1.5" << 10 << "0.2";
    // (-0.1 × 2 + 0.1) / 3 = -0.033…, which rounds to zero and is written 0.0 without a sign.
    QTest::newRow("near zero has no sign") << "-0.1"
                                           << "0.1" << 3 << "0.0";
    // A count of 0 gives the value itself.
    QTest::newRow("no count") << "20.0"
                              << "23.0" << 0 << "23.0";
    // The mean of two equal values is that value, however large the count: rounding the
    // products must not carry it beyond what single precision holds. Far values are written
    // by the fewest digits that read back as the value, rounded at the tenths.
    QTest::newRow("largest value, huge count")
        << "3.4028234e38"
        << "3.4028234e38" << 2147483646 << "340282346638528860000000000000000000000.0";
    // 2147483646 is one below the largest int. The products reach about 7e47, far beyond a float,
    // yet the mean of two equal values must stay that value.
    QTest::newRow("lowest value, huge count")
        << "-3.4028234e38"
        << "-3.4028234e38" << 2147483646 << "-340282346638528860000000000000000000000.0";
    QTest::newRow("far value") << ""
                               << "3e38" << 1 << "300000000000000000000000000000000000000.0";
    // -12345678901234.56 rounds at the tenth to .6.
    QTest::newRow("far value, its tenth rounded")
        << ""
        << "-12345678901234.56" << 1 << "-12345678901234.6";
    // 99999999999999.96 rounds up into the next power of ten.
    QTest::newRow("far value, carried") << ""
                                        << "99999999999999.96" << 1 << "100000000000000.0";
    // 1e13 has no tenth to round and only gains ".0".
    QTest::newRow("far value, no tenth to round") << ""
                                                  << "1e13" << 1 << "10000000000000.0";
}

void TestMeasure::calcAverage()
{
    QFETCH(QString, prev);
    QFETCH(QString, value);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(CalcAverage(prev, value, n), expected);
    // A number written is a number read: the average of values is a value.
    QVERIFY(IsNumericText(expected));
}

// RunningMean takes values one by one and counts only those that read as numbers; Text() writes
// their mean with one decimal, rounded half away from zero. Example: 23.45 + 1.0 + 10 - 0.25 =
// 34.2 over 4 values is 8.55, shown as 8.6.
void TestMeasure::runningMean_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("mean");
    // With no values the count is 0 and the mean is 0.0.
    QTest::newRow("nothing yet") << QStringList{} << 0 << "0.0";
    QTest::newRow("marks add nothing")
        << QStringList{"OFL", "OPEN", "", " -OFL", "abc"} << 0 << "0.0";
    // 0.05 is a half at the tenths and goes to 0.1; on the next row, -0.05, the mean of -0.1 and
    // 0.0, goes to -0.1.
    QTest::newRow("a half rounds away from zero") << QStringList{"0.05"} << 1 << "0.1";
    QTest::newRow("below zero too") << QStringList{"-0.1", "0.0"} << 2 << "-0.1";
    QTest::newRow("blanks, signs and exponents")
        << QStringList{" 23.45 ", "+1.0", "1e1", "-2.5E-1"} << 4 << "8.6";
    // (3 × 22.2 + 24.2) / 4 = 22.7, so the step still moves the mean after a run of equal values.
    QTest::newRow("a step after a long run")
        << QStringList{"22.2", "22.2", "22.2", "24.2"} << 4 << "22.7";
    // Past what reads exactly, the value still counts.
    QTest::newRow("finer than exact") << QStringList{"1e-13", "0.2"} << 2 << "0.1";
    // (1e20 + 1) / 2 is written out in full as 50000000000000000000.0; on the row above, (1e-13 +
    // 0.2) / 2 shows 0.1.
    QTest::newRow("beyond exact") << QStringList{"1e20", "1"} << 2 << "50000000000000000000.0";
}

// Feeds the same values to the QString and the byte overloads, which must agree on both count and
// text.
void TestMeasure::runningMean()
{
    QFETCH(QStringList, values);
    QFETCH(int, count);
    QFETCH(QString, mean);
    RunningMean text;
    RunningMean bytes;
    for (const QString &v : values) {
        text.Add(v);
        bytes.Add(QByteArrayView(v.toUtf8()));
    }
    QCOMPARE(text.Count(), qint64(count));
    QCOMPARE(text.Text(), mean);
    QCOMPARE(bytes.Count(), qint64(count));
    QCOMPARE(bytes.Text(), mean);
}

// IsMaxValue and IsMinValue say whether value should replace current. A number replaces a mark or
// an empty current as both maximum and minimum. A mark or empty value never replaces anything, and
// an equal value does not either.
void TestMeasure::isMaxMinValue_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isMax");
    QTest::addColumn<bool>("isMin");
    QTest::newRow("number replaces mark") << "OFL"
                                          << "12.0" << true << true;
    QTest::newRow("mark never wins") << "12.0"
                                     << "OFL" << false << false;
    QTest::newRow("equal") << "12.0"
                           << "12.0" << false << false;
    QTest::newRow("number replaces empty") << ""
                                           << "12.0" << true << true;
    QTest::newRow("larger") << "12.0"
                            << "12.1" << true << false;
    QTest::newRow("smaller") << "12.0"
                             << "-3" << false << true;
    QTest::newRow("both marks") << "OPEN"
                                << " -OFL" << false << false;
    QTest::newRow("empty value") << "12.0"
                                 << "" << false << false;
    // 12.30000001 and 12.3 are the same float, so neither is larger.
    QTest::newRow("equal in single precision") << "12.30000001"
                                               << "12.3" << false << false;
}

void TestMeasure::isMaxMinValue()
{
    QFETCH(QString, current);
    QFETCH(QString, value);
    QFETCH(bool, isMax);
    QFETCH(bool, isMin);
    QCOMPARE(IsMaxValue(current, value), isMax);
    QCOMPARE(IsMinValue(current, value), isMin);
}

// Units 0, 1 and 2 are C, K and F; C and F put U+02DA, the ring above, before the letter; other
// units have no symbol.
void TestMeasure::unitSymbol_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("celsius") << 0 << QStringLiteral("\u02DAC");
    QTest::newRow("kelvin") << 1 << "K";
    QTest::newRow("fahrenheit") << 2 << QStringLiteral("\u02DAF");
    QTest::newRow("3") << 3 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestMeasure::unitSymbol()
{
    QFETCH(int, unit);
    QFETCH(QString, symbol);
    // UnitSymbol() reads gUnit and UnitSymbol(unit) takes the unit given; UnitOfSymbol must map
    // each symbol back, giving -1 for an empty one.
    gUnit = static_cast<qint16>(unit);
    QCOMPARE(UnitSymbol(), symbol);
    gUnit = ucFahrenheit;
    QCOMPARE(UnitSymbol(unit), symbol);
    QCOMPARE(UnitOfSymbol(symbol), symbol.isEmpty() ? -1 : unit);
    // gUnit is Fahrenheit at this point, so on each row that reaches this check it tests the first
    // character of the F symbol.
    if (!symbol.isEmpty() && symbol != QLatin1String("K"))
        QCOMPARE(UnitSymbol().at(0).unicode(), ushort(0x02DA)); // ring above, not U+00B0
}

// UnitOfSymbol accepts a ring above, a degree sign or an ordinal indicator before C, F or K in
// either case. It also accepts the single-character Celsius, Fahrenheit and Kelvin signs and a
// bare capital K, with spaces, tabs or no-break spaces around. It gives -1 for any other single
// letter, a sign alone, a blank or second sign in between, other letters and words.
void TestMeasure::unitOfSymbol_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("unit");
    const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit, none = -1;
    // As the program writes them, and as people do.
    QTest::newRow("ring C") << QStringLiteral("\u02DAC") << C;
    QTest::newRow("ring F") << QStringLiteral("\u02DAF") << F;
    QTest::newRow("K") << "K" << K;
    QTest::newRow("degree sign C") << QStringLiteral("\u00B0C") << C;
    QTest::newRow("degree sign F") << QStringLiteral("\u00B0F") << F;
    QTest::newRow("degree sign K") << QStringLiteral("\u00B0K") << K;
    QTest::newRow("ordinal C") << QStringLiteral("\u00BAC") << C;
    QTest::newRow("ordinal F") << QStringLiteral("\u00BAF") << F;
    QTest::newRow("degree sign, small c") << QStringLiteral("\u00B0c") << C;
    QTest::newRow("ring, small f") << QStringLiteral("\u02DAf") << F;
    QTest::newRow("Celsius sign") << QStringLiteral("\u2103") << C;
    QTest::newRow("Fahrenheit sign") << QStringLiteral("\u2109") << F;
    QTest::newRow("Kelvin sign") << QStringLiteral("\u212A") << K;
    QTest::newRow("trailing blank") << QStringLiteral("\u02DAC ") << C;
    QTest::newRow("blanks and tab around") << QStringLiteral(" \tK  ") << K;
    QTest::newRow("no-break space before") << QStringLiteral("\u00A0\u00B0F") << F;
    // Nothing else names a unit.
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blanks only") << "   " << none;
    QTest::newRow("small k: kilo") << "k" << none;
    QTest::newRow("C alone: coulomb") << "C" << none;
    QTest::newRow("F alone: farad") << "F" << none;
    QTest::newRow("c alone") << "c" << none;
    QTest::newRow("degree sign alone") << QStringLiteral("\u00B0") << none;
    QTest::newRow("blank inside") << QStringLiteral("\u00B0 C") << none;
    QTest::newRow("two degree signs") << QStringLiteral("\u00B0\u00B0C") << none;
    QTest::newRow("other letter") << QStringLiteral("\u00B0R") << none;
    QTest::newRow("name") << "Celsius" << none;
    QTest::newRow("degC") << "degC" << none;
    QTest::newRow("mV") << "mV" << none;
    QTest::newRow("letter first") << QStringLiteral("C\u00B0") << none;
}

void TestMeasure::unitOfSymbol()
{
    QFETCH(QString, cell);
    QFETCH(int, unit);
    QCOMPARE(UnitOfSymbol(cell), unit);
}

// ModelName reads RawData.Model: 1 to 3 are VK511, VK512 and VK514, and any other value is
// Unknown.
void TestMeasure::modelName_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "VK511";
    QTest::newRow("2") << 2 << "VK512";
    QTest::newRow("3") << 3 << "VK514";
    QTest::newRow("4") << 4 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
}

void TestMeasure::modelName()
{
    QFETCH(int, model);
    QFETCH(QString, name);
    RawData.Model = static_cast<qint16>(model);
    QCOMPARE(ModelName(), name);
}

// ModelIndex works the other way and matches exactly; every other text, including lower case, a
// trailing blank and "Unknown", gives 1.
void TestMeasure::modelIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("model");
    QTest::newRow("VK511") << "VK511" << 1;
    QTest::newRow("VK512") << "VK512" << 2;
    QTest::newRow("VK514") << "VK514" << 3;
    QTest::newRow("XYZ") << "XYZ" << 1;
    QTest::newRow("lower case") << "vk514" << 1;
    QTest::newRow("trailing blank") << "VK514 " << 1;
    QTest::newRow("Unknown") << "Unknown" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestMeasure::modelIndex()
{
    QFETCH(QString, name);
    QFETCH(int, model);
    QCOMPARE(int(ModelIndex(name)), model);
}

// Types 0 to 3 are K, J, E and T; other values have no letter.
void TestMeasure::thTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("letter");
    QTest::newRow("0") << 0 << "K";
    QTest::newRow("1") << 1 << "J";
    QTest::newRow("2") << 2 << "E";
    QTest::newRow("3") << 3 << "T";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestMeasure::thTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, letter);
    QCOMPARE(ThTypeName(type), letter);
}

// ThTypeIndex matches capitals exactly; every other text, "t" and "T " included, gives 0, which is
// type K.
void TestMeasure::thTypeIndex_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("type");
    QTest::newRow("K") << "K" << 0;
    QTest::newRow("J") << "J" << 1;
    QTest::newRow("E") << "E" << 2;
    QTest::newRow("T") << "T" << 3;
    QTest::newRow("k") << "k" << 0;
    QTest::newRow("t") << "t" << 0;
    QTest::newRow("T with blank") << "T " << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestMeasure::thTypeIndex()
{
    QFETCH(QString, letter);
    QFETCH(int, type);
    QCOMPARE(int(ThTypeIndex(letter)), type);
}

void TestMeasure::tenthsOfText_data()
{
    // The short reading of the cells nearly every sample holds, beside the grammar: it takes
    // a text exactly when the text is how its tenths are written, and its value is then the
    // value the text reads as.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("tenths");
    // Each row holds a text, whether TenthsOfText takes it, and the tenths it then yields. A taken
    // text has an optional minus, no leading zero other than a lone 0, exactly one decimal, and at
    // most 14 digits before the point, as 99999999999999.9 shows.
    const auto row = [](const char *name, const QString &text, bool taken, qint64 tenths) {
        QTest::newRow(name) << text << taken << tenths;
    };
    row("store value", "23.4", true, 234);
    row("negative", "-12.5", true, -125);
    row("zero", "0.0", true, 0);
    row("below one", "-0.1", true, -1);
    row("limit", "1370.0", true, 13700);
    // TenthsText never writes a minus on zero, so "-0.0" is refused.
    row("negative zero", "-0.0", false, 0);
    row("8 digits", "12345678.9", true, 123456789);
    row("9 digits", "123456789.1", true, 1234567891);
    row("14 digits", "99999999999999.9", true, 999999999999999);
    row("negative, 14 digits", "-99999999999999.9", true, -999999999999999);
    // One digit more before the point and the text is refused; the next two rows, also past 2^53
    // tenths, are refused as well.
    row("15 digits", "100000000000000.0", false, 0);
    row("past 2^53 tenths", "900719925474099.5", false, 0);
    row("16 digits", "9007199254740993.1", false, 0);
    row("leading zero", "012.3", false, 0);
    row("zeros", "00.5", false, 0);
    row("negative leading zero", "-01.0", false, 0);
    row("blank before", " 1.0", false, 0);
    row("blank after", "1.0 ", false, 0);
    row("tab before", "\t1.0", false, 0);
    row("plus sign", "+1.0", false, 0);
    row("exponent", "1.0e1", false, 0);
    row("exponent alone", "1e3", false, 0);
    row("capital exponent", "2.5E1", false, 0);
    row("thousands", "1,234.5", false, 0);
    row("two decimals", "1.25", false, 0);
    row("point last", "1.", false, 0);
    row("point first", ".5", false, 0);
    row("whole number", "24", false, 0);
    row("minus alone", "-", false, 0);
    row("minus and tenth", "-.5", false, 0);
    row("empty", "", false, 0);
    row("OFL", "OFL", false, 0);
    row("negative OFL", " -OFL", false, 0);
    row("OPEN", "OPEN", false, 0);
    // A byte order mark before the number is not skipped.
    row("byte order mark", QString(QChar(QChar::ByteOrderMark)) + "20.0", false, 0);
    row("Arabic-Indic digit", QStringLiteral("\u0665.0"), false, 0);
}

void TestMeasure::tenthsOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(qint64, tenths);
    // Both start at -1, so a result that is never written shows up in the comparison.
    qint64 read = -1;
    qint64 readBytes = -1;
    QCOMPARE(TenthsOfText(QStringView(text), read), taken);
    QCOMPARE(TenthsOfText(QByteArrayView(text.toUtf8()), readBytes), taken);
    double value = 0;
    if (taken) {
        QCOMPARE(read, tenths);
        QCOMPARE(readBytes, tenths);
        // A taken text is exactly what TenthsText writes for its tenths, and the general reader
        // gives tenths / 10 to the last bit.
        QCOMPARE(TenthsText(read), text);
        QVERIFY(ReadNumber(text, &value));
        QVERIFY2(SameDouble(value, double(read) / 10.0), "the tenths read differently");
        return;
    }
    // Refused: no text within the limit that TenthsText writes.
    qint64 shown = 0;
    // A refusal is right only if no tenths below the limit would be written as this text. Example:
    // "24" reads as 240 tenths, but TenthsText writes "24.0".
    const bool writes = ReadNumber(text, &value) && RoundToTenths(value, shown) &&
                        std::llabs(shown) < TenthsOfTextLimit && TenthsText(shown) == text;
    QVERIFY2(!writes, "a text that TenthsText writes was refused");
}

void TestMeasure::tenthsOfTextTakesWhatTenthsTextWrites()
{
    // Tenths of every size up to the limit, written and read back.
    QRandomGenerator random(1370);
    // The edge values: zero, one and two digits, and the last value inside the limit on each side.
    QList<qint64> all = {
        0, 1, -1, 9, 10, 99, -100, TenthsOfTextLimit - 1, -(TenthsOfTextLimit - 1)};
    for (int i = 0; i < 20000; ++i) {
        // Picking a power of two first spreads t over all sizes up to 2^49; uniform draws from the
        // whole range would nearly all be large.
        const qint64 size = qint64(1) << random.bounded(50);
        const qint64 t = qint64(random.bounded(quint64(size))) % TenthsOfTextLimit;
        // Every other value is negative.
        all << (i % 2 ? -t : t);
    }
    for (const qint64 t : all) {
        const QString text = TenthsText(t);
        qint64 read = 0;
        double value = 0;
        QVERIFY2(TenthsOfText(QStringView(text), read) && read == t, qPrintable(text));
        QVERIFY(ReadNumber(text, &value) && SameDouble(value, double(t) / 10.0));
    }
    qint64 read = 0;
    // The limit itself is refused.
    QVERIFY(!TenthsOfText(QStringView(TenthsText(TenthsOfTextLimit)), read));
}

// RoundToTenths rounds half away from zero on the value's 15 significant digits, as DecimalTenths
// does, not on its binary value.
void TestMeasure::roundToTenths_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("tenths");
    QTest::newRow("tenth") << 23.4 << qint64(234);
    // 0.05 is stored a little under 0.05, but its 15 digits make it a half, so it gives 1.
    QTest::newRow("decimal half, binary below") << 0.05 << qint64(1);
    QTest::newRow("decimal half of 20") << 20.05 << qint64(201);
    QTest::newRow("negative decimal half") << -0.05 << qint64(-1);
    QTest::newRow("just under a half") << 0.0499999 << qint64(0);
    // 2.675 is stored as 2.67499999…, but on its digits it is a half, so it gives 27.
    QTest::newRow("2.675 rounds on its digits") << 2.675 << qint64(27);
    // A few units in the last place under 20.05, the value still reads 20.0500000000000 on 15
    // digits and rounds up.
    QTest::newRow("ulps under a decimal half") << 20.049999999999997 << qint64(201);
    // 0.35000000000000003 reads 0.350000000000000 on 15 digits and gives 4.
    QTest::newRow("ulps over a decimal half") << 0.35000000000000003 << qint64(4);
    // 999999.95 carries into the next power of ten: 10000000 tenths.
    QTest::newRow("half below a million") << 999999.95 << qint64(10000000);
    QTest::newRow("just past a million") << 1000000.05 << qint64(10000001);
    QTest::newRow("far from a half") << 123456.789 << qint64(1234568);
    // 61 / 3 = 20.333… gives 203.
    QTest::newRow("a mean of thirds") << 61.0 / 3.0 << qint64(203);
    QTest::newRow("tiny") << 1e-300 << qint64(0);
    QTest::newRow("negative tiny") << -1e-300 << qint64(0);
    // 123456789012.349 rounds at .3.
    QTest::newRow("large") << 123456789012.349 << qint64(1234567890123);
}

// Checks each row against DecimalTenths, then checks 20000 random values from a generator seeded
// with the row's tenths, so each row draws its own sequence.
void TestMeasure::roundToTenths()
{
    QFETCH(double, value);
    QFETCH(qint64, tenths);
    qint64 t = -1;
    QVERIFY(RoundToTenths(value, t));
    QCOMPARE(t, tenths);
    QCOMPARE(t, DecimalTenths(value));

    // And its short way agrees with the decimal digits everywhere, halves most of all.
    QRandomGenerator random{quint32(tenths)};
    for (int i = 0; i < 20000; ++i) {
        // The scale is 10 to a power from 0 to 6.
        const double scale = std::pow(10.0, random.bounded(7));
        double v = random.generateDouble() * scale;
        // Two in each three values are snapped to the nearest multiple of 0.05, where rounding is
        // hardest, and the third stays as drawn. When i % 3 == 1, a snapped value is then moved 0
        // to 4 representable steps, toward zero or, when i is a multiple of 4, toward infinity.
        if (i % 3 != 2)
            v = std::round(v * 20) / 20; // a decimal half, as near as a double gets
        // and a few steps of the last digit from it
        for (int step = int(random.bounded(5)) * (i % 3 == 1 ? 1 : 0); step > 0; --step)
            v = std::nextafter(v, i % 4 ? 0.0 : HUGE_VAL);
        // Odd draws are negated, so halves below zero are tested too.
        if (i % 2)
            v = -v;
        QVERIFY(RoundToTenths(v, t));
        if (t != DecimalTenths(v))
            QFAIL(qPrintable(QStringLiteral("%1: %2, the digits give %3")
                                 .arg(v, 0, 'g', 17)
                                 .arg(t)
                                 .arg(DecimalTenths(v))));
    }
}

// WithoutThousands takes "#,##0.0" text: an optional minus, a first group of one to three digits
// with no leading zero before other digits, exactly three digits after each comma, and one
// decimal. It writes the plain text, and WithThousands must give the original back.
void TestMeasure::withoutThousands_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("oneDecimal");
    QTest::newRow("millions") << "-1,234,567.3" << true << "-1234567.3";
    QTest::newRow("thousand") << "1,000.0" << true << "1000.0";
    QTest::newRow("no separator needed") << "123.4" << true << "123.4";
    QTest::newRow("zero") << "0.0" << true << "0.0";
    QTest::newRow("below zero") << "-0.5" << true << "-0.5";
    QTest::newRow("separator too soon") << "1,2" << false << "";
    QTest::newRow("groups of two") << "12,34.5" << false << "";
    QTest::newRow("separator first") << ",123.0" << false << "";
    QTest::newRow("group of four") << "1234,567.0" << false << "";
    QTest::newRow("leading zero") << "0,123.4" << false << "";
    QTest::newRow("separator missing") << "1234.5" << false << "";
    QTest::newRow("two decimals") << "1,234.56" << false << "";
    QTest::newRow("mark") << "OFL" << false << "";
    // "#0.0" writes a zero without a sign.
    QTest::newRow("negative zero") << "-0.0" << false << "";
}

void TestMeasure::withoutThousands()
{
    QFETCH(QString, shown);
    QFETCH(bool, taken);
    QFETCH(QString, oneDecimal);
    QString plain;
    QCOMPARE(WithoutThousands(shown, plain), taken);
    // A refused text leaves plain empty.
    QCOMPARE(plain, oneDecimal);
    if (taken)
        QCOMPARE(WithThousands(plain), shown);
}

void TestMeasure::rangeMarksFollowTheLimitTexts()
{
    // The limits are read once per change of their texts, whichever way they change.
    struct Step {
        const char *what;
        std::function<void()> change;
        const char *value;
        const char *marked;
    };
    // Steps run in order, each on the limits the earlier ones left. "inside" tests against K in F,
    // the in-place edit turns "3000.0" into "1000.0", and after the high text is cleared the low
    // limit of T still holds until it is cleared too. A limit text that does not read as a number,
    // or lies beyond single precision, sets no limit.
    const Step steps[] = {
        {"K in degrees F", [] { SetTempRange(ttK, ucFahrenheit); }, "2498.0", "OFL"},
        {"inside", [] {}, "2497.9", "2497.9"},
        {"T in degrees F", [] { SetTempRange(ttT, ucFahrenheit); }, "2497.9", "OFL"},
        {"lower limit of T", [] {}, "-418.0", " -OFL"},
        {"assigned", [] { sRangeHigh = QStringLiteral("3000.0"); }, "2497.9", "2497.9"},
        {"edited in place", [] { sRangeHigh[0] = u'1'; }, "2497.9", "OFL"},
        {"same text, another string", [] { sRangeHigh = QString("1000.0"); }, "999.9", "999.9"},
        {"cleared", [] { sRangeHigh.clear(); }, "99999.0", "99999.0"},
        {"lower cleared", [] { sRangeLow.clear(); }, "-99999.0", "-99999.0"},
        {"not a number", [] { sRangeHigh = QStringLiteral("OFL"); }, "99999.0", "99999.0"},
        {"beyond single precision", [] { sRangeHigh = QStringLiteral("1e39"); }, "1e38", "1e38"},
    };
    for (const Step &step : steps) {
        step.change();
        // DiffTemp of the value alone gives either the mark or the value unchanged.
        QVERIFY2(DiffTemp(QString::fromLatin1(step.value), QString()) == QLatin1String(step.marked),
                 step.what);
        const float v = float(QByteArray(step.value).toDouble());
        // RangeMarkOf takes the value as a float and gives the mark, or null inside the limits;
        // either way it must agree with DiffTemp.
        const QString *mark = RangeMarkOf(v);
        QCOMPARE(mark ? *mark : QString::fromLatin1(step.value), QLatin1String(step.marked));
    }
}

// No widgets are used here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestMeasure)
#include "tst_measure.moc"
