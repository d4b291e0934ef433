// A table window's rules without a window: values read from data store cells beside
// DiffTemp, averages and extremes beside the measurement routines, shown cells and how they
// read back, and the codes that keep a row's date and time.
#include "link/ValueCodes.h"
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "tests/support/ShownNumber.h"
#include "views/rules/PointTimeTexts.h"
#include "views/rules/StampTexts.h"
#include "views/rules/TableCells.h"
#include "views/rules/TableRows.h"
#include "views/rules/TableStamps.h"
#include "views/rules/TableValue.h"

#include <QSet>
#include <QtTest>

#include <functional>

namespace
{

/// Cell texts at the edges of the short ways: one-decimal numbers of every length, the
/// limits and their neighbours, other number forms, marks and texts that are no number.
QStringList EdgeTexts()
{
    return {"20.0",
            "-0.0",
            "0.0",
            "-0.5",
            "0.05",
            "12.34",
            "1e3",
            " 5 ",
            "24",
            "+1.0",
            "012.3",
            "1.0e1",
            "2.5E1",
            "1E-05",
            "1e-400",
            "1e39",
            "1e400",
            "1370.0",
            "1369.9",
            "1369.95",
            "-200.0",
            "-199.9",
            "2498.0",
            "-328.0",
            "752.0",
            "12345678.9",
            "123456789.1",
            "53687091.1",
            "53687091.2",
            "-53687091.2",
            "99999999999999.9",
            "100000000000000.0",
            "900719925474099.5",
            "9007199254740993.1",
            "1,234.5",
            "-1,234,567.3",
            "1,2",
            "12,34.5",
            ",123.0",
            "1234,567.0",
            "0,123.4",
            "1.25",
            "OFL",
            " -OFL",
            "OPEN",
            "",
            "abc",
            QString(QChar(QChar::ByteOrderMark)) + "20.0"};
}

/// The limits a data row of the tests runs under.
void SetLimits(const QString &limits)
{
    if (limits == "K in degrees C") {
        SetTempRange(ttK, ucCelsius);
    } else if (limits == "T in degrees F") {
        SetTempRange(ttT, ucFahrenheit);
    } else if (limits == "upper only") {
        sRangeHigh = QStringLiteral("1000.0");
        sRangeLow.clear();
    } else if (limits == "crossed") {
        // Between them a number is at or beyond both: the upper limit's mark comes first.
        sRangeHigh = QStringLiteral("-199.9");
        sRangeLow = QStringLiteral("1369.9");
    } else if (limits == "of an unknown type") {
        SetTempRange(9, ucCelsius); // both limits 0, given in ˚C
    } else {
        sRangeHigh.clear();
        sRangeLow.clear();
    }
}

void LimitRows()
{
    QTest::addColumn<QString>("limits");
    for (const char *limits : {"K in degrees C", "T in degrees F", "upper only", "crossed",
                               "of an unknown type", "none"})
        QTest::newRow(limits) << QString(limits);
}

} // namespace

class TestTableRules : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();

    void storeValuesFollowDiffTemp_data() { LimitRows(); }
    void storeValuesFollowDiffTemp();
    void summariesFollowTheMeasurementRoutines_data() { LimitRows(); }
    void summariesFollowTheMeasurementRoutines();
    void cellsShowWhatTheRulesGive_data();
    void cellsShowWhatTheRulesGive();
    void valueCodes_data();
    void valueCodes();
    void stampTextsNeverAlias_data();
    void stampTextsNeverAlias();
    void tableStamps_data();
    void tableStamps();
    void pointTimeTexts();
};

void TestTableRules::cleanup()
{
    gUnit = ucCelsius;
    SetTempRange(ttK);
}

void TestTableRules::storeValuesFollowDiffTemp()
{
    // Every pair of edge texts as the cells of a store row: each channel's value, read from
    // the cells as the rebuild reads them, is DiffTemp of the channel's columns.
    QFETCH(QString, limits);
    SetLimits(limits);
    const QStringList texts = EdgeTexts();
    struct Channel {
        const char *name;
        int first;  // input column of DiffTemp's a
        int second; // of its b; -1 for none
    };
    const Channel channels[] = {{"Set", 4, -1},  {"T1", 5, -1},   {"T2", 6, -1},
                                {"T3", 7, -1},   {"T4", 8, -1},   {"T1-T2", 5, 6},
                                {"T3-T4", 7, 8}, {"T1-T3", 5, 7}, {"", 5, -1}};
    for (const int cols : {12, 9, 7}) {
        const int inputs = SheetInputs(cols);
        FlexGrid store;
        store.setCols(cols);
        store.setRows(SheetFirstDataRow + 1);
        const int r = SheetFirstDataRow;
        for (const QString &a : texts) {
            for (const QString &b : texts) {
                // Set and T1 hold a, T2 and T3 b, T4 a: every difference meets both orders.
                const QString row[] = {a, a, b, b, a};
                for (int c = SheetSetCol; c < cols && c <= 8; ++c)
                    store.setTextMatrix(r, c, row[c - SheetSetCol]);
                QByteArrayView cells[12];
                store.rowUtf8(r, cells, cols);
                for (const Channel &channel : channels) {
                    const QString name = QString::fromLatin1(channel.name);
                    // An input the store lacks, a difference of one, or a name of no
                    // channel has no value.
                    const bool known =
                        name == "Set" || (name.size() == 2 && name[1].digitValue() <= inputs) ||
                        (name == "T1-T2" && inputs >= 2) || (name == "T3-T4" && inputs >= 4);
                    const QString a = row[channel.first - SheetSetCol];
                    const QString expected =
                        !known               ? QString()
                        : channel.second < 0 ? DiffTemp(a, QString())
                                             : DifferenceText(a, row[channel.second - SheetSetCol]);
                    const QString fromCells = TableRows::FileValue(name, cells, cols).Text();
                    const QString fromTexts = TableRows::GetFileValue(store, name, r);
                    if (fromCells != expected || fromTexts != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 of \"%2\", \"%3\" in %4 columns: "
                                                        "\"%5\" and \"%6\", the rules give \"%7\"")
                                             .arg(name, a, b)
                                             .arg(cols)
                                             .arg(fromCells, fromTexts, expected)));
                }
            }
        }
    }
}

void TestTableRules::summariesFollowTheMeasurementRoutines()
{
    // The summary rows fold values as the table holds them; the routines take texts.
    QFETCH(QString, limits);
    SetLimits(limits);
    const QStringList texts = EdgeTexts();
    for (const QString &prev : texts) {
        for (const QString &value : texts) {
            const TableValue p = TableValue::FromText(prev);
            const TableValue v = TableValue::FromText(value);
            QCOMPARE(p.Text(), prev);
            // A value held as tenths enters a mean as its text does.
            RunningMean fromValues;
            RunningMean fromTexts;
            for (const TableValue *t : {&p, &v})
                t->AddTo(fromValues);
            fromTexts.Add(prev);
            fromTexts.Add(value);
            if (fromValues.Count() != fromTexts.Count() ||
                TableValue::FromMean(fromValues).Text() != fromTexts.Text())
                QFAIL(qPrintable(QStringLiteral("mean of \"%1\", \"%2\": \"%3\" of %4, the "
                                                "texts give \"%5\" of %6")
                                     .arg(prev, value, TableValue::FromMean(fromValues).Text())
                                     .arg(fromValues.Count())
                                     .arg(fromTexts.Text())
                                     .arg(fromTexts.Count())));
            QCOMPARE(IsMaxValue(p.Read(), v.Read()), IsMaxValue(prev, value));
            QCOMPARE(IsMinValue(p.Read(), v.Read()), IsMinValue(prev, value));
        }
    }
}

void TestTableRules::cellsShowWhatTheRulesGive_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("limits");
    for (const char *channel : {"T1", "T1-T2"}) {
        for (const char *limits : {"K in degrees C", "crossed", "of an unknown type", "none"})
            QTest::newRow(QByteArray(channel) + ", " + limits)
                << QString(channel) << QString(limits);
    }
}

void TestTableRules::cellsShowWhatTheRulesGive()
{
    // A cell shows "#,##0.0" of a number, the window's own mark where its test flags one,
    // any other text as it came; read back, it is the number shown.
    QFETCH(QString, channel);
    QFETCH(QString, limits);
    SetLimits(limits);
    TableRows rows;
    rows.msInput = channel;
    rows.InitGrid();
    for (const QString &value : EdgeTexts()) {
        rows.AppendSample(QStringLiteral("2026/01/02 03:04:05"), value, value);
        const int row = rows.Rows() - 1;
        QString shown = TableCells::DisplayText(value);
        if (rows.IsOverRange(value)) {
            // The store's mark: at or above the upper limit first, then at or below the lower.
            double v = 0;
            double high = 0;
            ReadNumber(value, &v);
            shown = ReadNumber(sRangeHigh, &high) && float(v) >= float(high) ? MarkOfl : MarkNegOfl;
        }
        QCOMPARE(rows.TextMatrix(row, TableRows::ValueCol), shown);
        QCOMPARE(rows.TextMatrix(row, TableRows::SetCol), shown);

        // A number's cell reads back as the number; any other text as it is, however much
        // it looks like a shown number ("1,234.5").
        TableCells cells;
        const bool number = IsNumericText(value) && !rows.IsOverRange(value);
        const TableCells::Code code = number ? cells.OfShownNumber(shown) : cells.OfText(shown);
        QCOMPARE(cells.Text(code), shown);
        QCOMPARE(cells.Value(code).Text(), number ? plainShownNumber(shown) : shown);
        QCOMPARE(TableCells::PlainNumber(shown), plainShownNumber(shown));
    }
}

void TestTableRules::valueCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tenths"); // kept as its tenths, not as a text
    QTest::newRow("a reading") << "72.5" << true;
    QTest::newRow("zero") << "0.0" << true;
    QTest::newRow("below zero") << "-0.5" << true;
    QTest::newRow("the most tenths") << "53687091.1" << true;
    QTest::newRow("the most tenths below zero") << "-53687091.1" << true;
    QTest::newRow("beyond the most") << "53687091.2" << false;
    QTest::newRow("beyond the most below zero") << "-53687091.2" << false;
    QTest::newRow("negative zero") << "-0.0" << false;
    QTest::newRow("no decimal, as a log record has it") << "72" << false;
    QTest::newRow("two decimals") << "72.50" << false;
    QTest::newRow("leading zero") << "072.5" << false;
    QTest::newRow("plus sign") << "+72.5" << false;
    QTest::newRow("thousands separator") << "1,234.5" << false;
    QTest::newRow("open") << "OPEN" << false;
    QTest::newRow("below range") << " -OFL" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTableRules::valueCodes()
{
    // A value text comes back from its code as it came: "#0.0" of tenths a code holds as
    // those tenths, any other text as itself, kept once.
    QFETCH(QString, text);
    QFETCH(bool, tenths);
    ValueCodes codes;
    const ValueCodes::Code before = codes.OfText(QStringLiteral("before"));
    const ValueCodes::Code code = codes.OfValueText(text);
    QCOMPARE(ValueCodes::IsTenths(code), tenths);
    QCOMPARE(codes.Text(code), text);
    QCOMPARE(codes.OfValueText(text), code);
    QVERIFY(code != before && code != ValueCodes::NoCode);
    QVERIFY(codes.OfText(QStringLiteral("after")) != code);
    QCOMPARE(codes.Text(before), QStringLiteral("before"));
    if (tenths)
        QCOMPARE(ValueCodes::Tenths(code), QString(text).remove(u'.').toLongLong());
    else
        QCOMPARE(codes.OfText(text), code);
    if (text.isEmpty())
        QCOMPARE(code, ValueCodes::EmptyCode);
    codes.Clear();
    QCOMPARE(codes.Text(codes.OfValueText(text)), text);
}

void TestTableRules::stampTextsNeverAlias_data()
{
    QTest::addColumn<int>("pairIndexBits");
    QTest::newRow("as built") << int(StampTexts::PairIndexBits);
    QTest::newRow("two bits") << 2;
    QTest::newRow("one bit") << 1;
}

void TestTableRules::stampTextsNeverAlias()
{
    // Many more texts than a pair code can number: each code still gives back its own
    // texts, and no two texts share a code.
    QFETCH(int, pairIndexBits);
    StampTexts texts(pairIndexBits);
    struct Kept {
        StampTexts::Code code;
        QString date, time, whole;
    };
    QList<Kept> kept;
    for (int i = 0; i < 40; ++i) {
        // Five-digit years and damaged cells do not pack.
        const QString date = QStringLiteral("1%1/01/02").arg(2000 + i);
        const QString time = QStringLiteral("03:04:%1").arg(i % 7, 2, 10, QLatin1Char('0'));
        kept.append({texts.OfPair(date, time), date, time, date + ' ' + time});
        const QString damaged = QStringLiteral("damaged %1").arg(i);
        kept.append({texts.OfText(damaged), damaged, QString(), damaged});
        const QString packs = QStringLiteral("2026/02/30 00:00:%1").arg(i % 60, 2, 10, QChar('0'));
        kept.append({texts.KeepWhole(packs), packs, QString(), packs});
        kept.append({texts.OfText(packs), packs.left(10), packs.mid(11), packs});
    }
    kept.append({texts.OfText(QString()), QString(), QString(), QString()});
    QHash<StampTexts::Code, QString> seen;
    for (const Kept &k : kept) {
        QCOMPARE(texts.Date(k.code), k.date);
        QCOMPARE(texts.Time(k.code), k.time);
        QCOMPARE(texts.Text(k.code), k.whole);
        const QString identity = k.date + '|' + k.time;
        QVERIFY2(seen.value(k.code, identity) == identity,
                 qPrintable("two texts share a code: " + identity));
        seen.insert(k.code, identity);
    }
    texts.Clear();
    QCOMPARE(texts.Date(texts.OfPair("x", "y")), QStringLiteral("x"));
}

void TestTableRules::tableStamps_data()
{
    QTest::addColumn<QString>("dateCell");
    QTest::addColumn<QString>("timeCell");
    QTest::addColumn<QString>("date"); // as the table shows them
    QTest::addColumn<QString>("time");
    QTest::newRow("live sample") << "2026/01/02"
                                 << "03:04:05"
                                 << "2026/01/02"
                                 << "03:04:05";
    QTest::newRow("log record, unpadded") << "2026/1/2"
                                          << "3:4:5"
                                          << "2026/01/02"
                                          << "03:04:05";
    QTest::newRow("five-digit year") << "12026/01/02"
                                     << "03:04:05"
                                     << "12026/01/02"
                                     << "03:04:05";
    QTest::newRow("no such day") << "2026/02/30"
                                 << "00:00:00"
                                 << "2026/02/30 00:00:00"
                                 << "";
    QTest::newRow("no such hour") << "2026/01/02"
                                  << "25:00:00"
                                  << "2026/01/02 25:00:00"
                                  << "";
    // Cells in the store's padded form that make no real date and time.
    QTest::newRow("year 0") << "0000/01/01"
                            << "00:00:00"
                            << "0000/01/01 00:00:00"
                            << "";
    QTest::newRow("Feb 29, common year") << "2023/02/29"
                                         << "12:00:00"
                                         << "2023/02/29 12:00:00"
                                         << "";
    QTest::newRow("24:00:00") << "2026/01/02"
                              << "24:00:00"
                              << "2026/01/02 24:00:00"
                              << "";
    QTest::newRow("second 60") << "2026/01/02"
                               << "23:59:60"
                               << "2026/01/02 23:59:60"
                               << "";
    QTest::newRow("Feb 29, leap year") << "2024/02/29"
                                       << "12:00:00"
                                       << "2024/02/29"
                                       << "12:00:00";
    QTest::newRow("year 999") << "0999/12/31"
                              << "23:59:59"
                              << "0999/12/31"
                              << "23:59:59";
    QTest::newRow("not a date") << "not a"
                                << "date"
                                << "not a date"
                                << "";
    // Both cells holding one text: the store kept a stamp it could not read in each.
    QTest::newRow("empty cells") << ""
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("a stamp kept in both cells") << "2026/13/02 03:04:05"
                                                << "2026/13/02 03:04:05"
                                                << "2026/13/02 03:04:05"
                                                << "";
}

void TestTableRules::tableStamps()
{
    QFETCH(QString, dateCell);
    QFETCH(QString, timeCell);
    QFETCH(QString, date);
    QFETCH(QString, time);
    TableStamps stamps;
    const TableStamps::Code fromCells = stamps.OfCells(dateCell.toUtf8(), timeCell.toUtf8());
    QCOMPARE(stamps.Date(fromCells), date);
    QCOMPARE(stamps.Time(fromCells), time);
    // The text the cells were written from: once where both cells hold it whole.
    const QString text = dateCell == timeCell ? dateCell : dateCell + ' ' + timeCell;
    const TableStamps::Code fromText = stamps.OfText(text);
    QCOMPARE(stamps.Date(fromText), date);
    QCOMPARE(stamps.Time(fromText), time);
}

void TestTableRules::pointTimeTexts()
{
    // Each x position's text comes back as it came, packed or not.
    PointTimeTexts times;
    times.Reset();
    QCOMPARE(times.Size(), 1);
    QCOMPARE(times.At(0), QString());
    times.Set(0, QStringLiteral("2026/01/02 03:04:05"));
    times.Append(QStringLiteral("2026/1/2 3:4:5"));
    times.Append(QByteArrayView("2026/01/02"), QByteArrayView("03:04:06"));
    times.Append(QByteArrayView("2026/01/02"), QByteArrayView("3:4:7"));
    times.Append(QByteArrayView("\xEF\xBB\xBF"
                                "2026/01/02"),
                 QByteArrayView("03:04:08"));
    times.Append(QString());
    const QStringList expected = {"2026/01/02 03:04:05",
                                  "2026/1/2 3:4:5",
                                  "2026/01/02 03:04:06",
                                  "2026/01/02 3:4:7",
                                  QString(QChar(QChar::ByteOrderMark)) + "2026/01/02 03:04:08",
                                  ""};
    QCOMPARE(times.Size(), int(expected.size()));
    for (int k = 0; k < expected.size(); ++k)
        QCOMPARE(times.At(k), expected[k]);
    QCOMPARE(times.At(-1), QString());
    QCOMPARE(times.At(int(expected.size())), QString());
}

QTEST_GUILESS_MAIN(TestTableRules)
#include "tst_tablerules.moc"
