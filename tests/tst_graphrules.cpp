// The trend chart's plain rules, without a window: the left-axis fit, the value and label
// texts, what counts as a plottable value, the cursor's rounding, the block index that
// draws long lines per pixel, and the segments a line is painted with.
#include "link/modZtComm.h"
#include "views/rules/MinMaxIndex.h"
#include "views/rules/TableValue.h"
#include "views/rules/modGraph.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Qt Test runs each private slot as a test function. A slot with the _data suffix fills the table
// of rows that its namesake reads with QFETCH, and the test runs once per row.
class TestGraphRules : public QObject
{
    Q_OBJECT

  private slots:
    void fitLeftAxis_data();
    void fitLeftAxis();
    void chartValueText_data();
    void chartValueText();
    void pointLabel_data();
    void pointLabel();
    void plotValue_data();
    void plotValue();
    void plotValueReadsAsTheMeasurementRoutines_data();
    void plotValueReadsAsTheMeasurementRoutines();
    void halvesRoundToEven_data();
    void halvesRoundToEven();
    void blockIndexAgreesWithAScan();
    void segmentsStayWithinTolerance_data();
    void segmentsStayWithinTolerance();
    void segmentsBreakAtGaps();
};

void TestGraphRules::fitLeftAxis_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Every row follows one margin rule. The margin is a tenth of the span, or a tenth of the
    // maximum when all values are equal, raised to at least 2.5. It is taken off the minimum and
    // added to the maximum. Here the span 10 gives 1, so 2.5 is used: 20 - 2.5 = 17.5 and 30 + 2.5
    // = 32.5.
    QTest::newRow("20 to 30: margin 1 raised to 2.5") << 20.0 << 30.0 << 17.5 << 32.5;
    QTest::newRow("100 to 300: margin 20") << 100.0 << 300.0 << 80.0 << 320.0;
    QTest::newRow("all 100: a tenth of the maximum") << 100.0 << 100.0 << 90.0 << 110.0;
    QTest::newRow("all 0: at least 2.5") << 0.0 << 0.0 << -2.5 << 2.5;
    // A tenth of -10 is -1, which is below 2.5, so the margin is 2.5, giving -12.5 to -7.5.
    QTest::newRow("all -10: negative margin raised") << -10.0 << -10.0 << -12.5 << -7.5;
    // The span 1570 gives a margin of 157: -200 - 157 = -357 and 1370 + 157 = 1527.
    QTest::newRow("marks at the limits") << -200.0 << 1370.0 << -357.0 << 1527.0;
}

void TestGraphRules::fitLeftAxis()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, low);
    QFETCH(double, high);
    const AxisSpan span = FitLeftAxis(min, max);
    QCOMPARE(span.Min, low);
    QCOMPARE(span.Max, high);
}

void TestGraphRules::chartValueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The text has one decimal after rounding, with a comma between each group of three integer
    // digits.
    QTest::newRow("thousands") << 1234.5 << "1,234.5";
    QTest::newRow("millions") << -1234567.25 << "-1,234,567.3";
    QTest::newRow("one decimal always") << 25.0 << "25.0";
    QTest::newRow("half away from zero") << 0.25 << "0.3";
    // 1.15 is stored as a double slightly below 1.15, so rounding the binary value would give 1.1.
    // The expected text comes from rounding the decimal digits instead.
    QTest::newRow("decimal half, not the binary value") << 1.15 << "1.2";
    QTest::newRow("negative half") << -0.05 << "-0.1";
    // -0.04 rounds to zero at one decimal, and the expected text drops the minus sign rather than
    // showing -0.0.
    QTest::newRow("a rounded zero has no sign") << -0.04 << "0.0";
    QTest::newRow("limit") << 1370.0 << "1,370.0";
    QTest::newRow("below one") << 0.96 << "1.0";
}

void TestGraphRules::chartValueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatChartValue(value), text);
}

void TestGraphRules::pointLabel_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("label");
    // Date and time are split by CR LF, and every field is padded to two digits, or four for the
    // year.
    QTest::newRow("live sample") << "2026/01/02 03:04:05"
                                 << "2026/01/02\r\n03:04:05";
    QTest::newRow("log record, unpadded") << "2012/3/5 7:8:9"
                                          << "2012/03/05\r\n07:08:09";
    QTest::newRow("dashes") << "2026-01-02 03:04:05"
                            << "2026/01/02\r\n03:04:05";
    // A date with no time is shown at midnight.
    QTest::newRow("date alone") << "2026/01/02"
                                << "2026/01/02\r\n00:00:00";
    QTest::newRow("no date: as it is") << "garbage"
                                       << "garbage";
    // Text whose fields cannot form a real date or time comes back unchanged, like text with no
    // date at all.
    QTest::newRow("impossible date") << "2026/13/40 03:04:05"
                                     << "2026/13/40 03:04:05";
    QTest::newRow("impossible time") << "2026/01/02 25:00:00"
                                     << "2026/01/02 25:00:00";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGraphRules::pointLabel()
{
    QFETCH(QString, time);
    QFETCH(QString, label);
    QCOMPARE(PointLabelText(time), label);
}

void TestGraphRules::plotValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    QTest::newRow("store value") << "25.3" << true << 25.3;
    QTest::newRow("negative") << "-200.0" << true << -200.0;
    QTest::newRow("plus sign") << "+5" << true << 5.0;
    QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    // 1e999 is beyond the double range, so it is not drawn with a label.
    QTest::newRow("too large to draw") << "1e999" << false << 0.0;
    QTest::newRow("OFL mark") << "OFL" << false << 0.0;
    QTest::newRow("negative OFL mark") << " -OFL" << false << 0.0;
    QTest::newRow("OPEN mark") << "OPEN" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // Only a point is accepted as the decimal separator.
    QTest::newRow("decimal comma") << "12,5" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
}

void TestGraphRules::plotValue()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, value);
    // A number is drawn with its label; a mark, at a limit, without one.
    double read = -1;
    bool labelled = false;
    const bool drawn = TableValue::FromText(text).ChartY(read, &labelled);
    // A mark may still be drawn at a limit, so only drawn together with labelled counts as a
    // readable number.
    QCOMPARE(drawn && labelled, readable);
    if (readable)
        QCOMPARE(read, value);
}

void TestGraphRules::plotValueReadsAsTheMeasurementRoutines_data()
{
    // A plotted value is the number the measurement routines read, bit for bit, whichever
    // way the chart reads it: the edges of its short way for one-decimal cells included.
    QTest::addColumn<QString>("text");
    // The rows cover signs, leading zeros, blanks, exponents, grouping commas, marks and values
    // near 2^53. Past 2^53 adjacent doubles are 2 apart, so 9007199254740993.1 must be rounded
    // exactly as ReadNumber rounds it.
    for (const char *text : {"23.4",
                             "-12.5",
                             "0.0",
                             "-0.0",
                             "-0.5",
                             "12345678.9",
                             "123456789.1",
                             "99999999999999.9",
                             "100000000000000.0",
                             "900719925474099.5",
                             "900719925474099.7",
                             "9007199254740993.1",
                             "123456789012345678.9",
                             "012.3",
                             "00.5",
                             "-01.0",
                             " 1.0",
                             "1.0 ",
                             "+1.0",
                             "1.0e1",
                             "1e3",
                             "2.5E1",
                             "1e+5",
                             "1E-05",
                             "1e-400",
                             "1e400",
                             "1,234.5",
                             "1.25",
                             "1.",
                             ".5",
                             "24",
                             "-",
                             "",
                             "OFL",
                             " -OFL",
                             "OPEN",
                             "nan",
                             "inf"})
        QTest::newRow(text) << QString::fromLatin1(text);
    QTest::newRow("70 digits") << QString(70, u'1') + ".5";
    QTest::newRow("1e39") << QStringLiteral("1e39");
    QTest::newRow("-1e308") << QStringLiteral("-1e308");
    // This lies just under the largest float, so it passes the bound below. 1e39 and -1e308 are
    // finite as doubles but fall beyond that bound.
    QTest::newRow("largest single") << QStringLiteral("3.4028234e38");
    // Whether a leading byte order mark is skipped is left to ReadNumber; the chart only has to
    // agree with it.
    QTest::newRow("byte order mark") << QString(QChar(QChar::ByteOrderMark)) + "20.0";
}

void TestGraphRules::plotValueReadsAsTheMeasurementRoutines()
{
    QFETCH(QString, text);
    double number = 0;
    // A number single precision holds: the values the statistics and the tables take.
    const bool plotted = ReadNumber(text, &number) && std::isfinite(number) &&
                         std::fabs(number) <= double(std::numeric_limits<float>::max());
    double fromText = -1;
    double fromBytes = -1;
    bool labelled = false;
    const bool drawn = TableValue::FromText(text).ChartY(fromText, &labelled);
    QCOMPARE(drawn && labelled, plotted);
    // The same text is also read from its UTF-8 bytes through FromStoreText, and both ways must
    // give the same verdict as ReadNumber.
    const QByteArray bytes = text.toUtf8();
    QCOMPARE(TableValue::FromStoreText(bytes).ChartY(fromBytes, &labelled) && labelled, plotted);
    if (plotted) {
        // memcmp compares bits, so -0.0 and 0.0 differ, and no fuzzy tolerance applies as it would
        // with QCOMPARE on doubles.
        QVERIFY2(std::memcmp(&fromText, &number, sizeof number) == 0,
                 qPrintable(QString::number(fromText, 'g', 17)));
        QVERIFY(std::memcmp(&fromBytes, &number, sizeof number) == 0);
    }
}

void TestGraphRules::halvesRoundToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // Exact halves go to the even neighbour: 1.5 and 2.5 both give 2, and 0.5 gives 0. Other
    // values round to the nearest whole number.
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("-0.5") << -0.5 << 0.0;
    QTest::newRow("1.6") << 1.6 << 2.0;
    QTest::newRow("2.4") << 2.4 << 2.0;
}

void TestGraphRules::halvesRoundToEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    // Adding 0.0 turns a negative zero into a positive zero, so the -0.5 row holds whichever
    // signed zero comes back.
    QCOMPARE(RoundHalfEven(value) + 0.0, rounded);
}

void TestGraphRules::blockIndexAgreesWithAScan()
{
    // Runs of every length and offset, including ones across block boundaries and the
    // partial last block.
    QRandomGenerator random(510);
    std::vector<double> values(5000);
    MinMaxIndex index;
    for (double &v : values) {
        v = random.bounded(2000.0) - 1000.0;
        index.Append(v);
    }
    // Range reads individual values through this accessor, which indexes the same vector the index
    // was built from.
    const auto leaf = [&values](int i) { return values[std::size_t(i)]; };
    for (int trial = 0; trial < 3000; ++trial) {
        const int first = int(random.bounded(5000));
        // bounded(5000 - first) gives 0 to 4999 - first, so last runs from first + 1 to 5000.
        // Every run is therefore non-empty and may reach the end.
        const int last = first + 1 + int(random.bounded(5000 - first));
        double lo = 0;
        double hi = 0;
        // The check treats the run as [first, last), with last excluded. Exact equality is right
        // because the minimum and maximum are stored values, not computed ones.
        QVERIFY(index.Range(first, last, leaf, lo, hi));
        const auto [minIt, maxIt] =
            std::minmax_element(values.begin() + first, values.begin() + last);
        QCOMPARE(lo, *minIt);
        QCOMPARE(hi, *maxIt);
    }
    double lo = 0;
    double hi = 0;
    // An empty run has no minimum or maximum, and Range must report false for it.
    QVERIFY(!index.Range(10, 10, leaf, lo, hi));
}

void TestGraphRules::segmentsStayWithinTolerance_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("gentle curve") << 0;
    QTest::newRow("noise") << 1;
    QTest::newRow("zigzag columns") << 2;
}

void TestGraphRules::segmentsStayWithinTolerance()
{
    QFETCH(int, shape);
    QVector<QPointF> points;
    QRandomGenerator random(7);
    // There are 600 columns one pixel apart, with x from 40 to 639, on a slow sine of amplitude 80
    // around y = 200.
    for (int i = 0; i < 600; ++i) {
        const double x = 40 + i;
        double y = 200 + 80 * std::sin(i / 90.0);
        if (shape == 1)
            y += random.bounded(6.0);
        if (shape == 2)
            y += (i % 2 ? 30 : -30);
        points.append(QPointF(x, y));
    }
    // 0.5 is how far, in pixels, a point may stray from the segment drawn for it.
    const QVector<QLineF> segments = PixelSegments(points, 0.5);
    QVERIFY(!segments.isEmpty());
    // Joined end to start, and every point within half a pixel of the segment drawn for it.
    for (int i = 1; i < segments.size(); ++i)
        QCOMPARE(segments[i].p1(), segments[i - 1].p2());
    QCOMPARE(segments.first().p1(), points.first());
    QCOMPARE(segments.last().p2(), points.last());
    int s = 0;
    for (const QPointF &p : points) {
        // Segments are ordered by x, so one forward walk finds, for each point, the first segment
        // that does not end left of it. A point on a shared end belongs to the earlier segment,
        // and 1e-9 absorbs rounding.
        while (s < segments.size() && p.x() > segments[s].x2() + 1e-9)
            ++s;
        QVERIFY2(s < segments.size(), "a point beyond the last segment");
        const QLineF &line = segments[s];
        const double length = line.length();
        // This is the distance from the point to the line through the segment: the cross product
        // of the segment vector and the vector to the point, divided by the length. A zero-length
        // segment uses the plain distance to its single point.
        const double distance =
            length == 0
                ? QLineF(line.p1(), p).length()
                : std::fabs((line.dx() * (line.y1() - p.y()) - (line.x1() - p.x()) * line.dy()) /
                            length);
        QVERIFY2(distance <= 0.5 + 1e-9,
                 qPrintable(QStringLiteral("point (%1, %2) is %3 px off its segment")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(distance)));
    }
    // The sine bends slowly, so each straight piece kept within half a pixel should cover many
    // columns.
    if (shape == 0)
        QVERIFY2(segments.size() < 100, "a smooth line should need far fewer segments than points");
}

void TestGraphRules::segmentsBreakAtGaps()
{
    // A NaN y marks a gap in the data.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    const QVector<QPointF> points = {{0, 0}, {1, 0},   {2, 0}, {3, gap},
                                     {4, 5}, {5, gap}, {6, 1}, {7, 2}};
    const QVector<QLineF> segments = PixelSegments(points, 0.5);
    // The three level points before the first gap merge into one segment. The lone point between
    // gaps becomes a zero-length segment at its own position, and no segment crosses a gap.
    const QVector<QLineF> expected = {QLineF(0, 0, 2, 0), QLineF(4, 5, 4, 5), QLineF(6, 1, 7, 2)};
    QCOMPARE(segments, expected);
}

// The tests run with a core application and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestGraphRules)
#include "tst_graphrules.moc"
