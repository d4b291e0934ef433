/*
 * Exercises the data sheet that records meter samples. InitDataGrid lays out a 20-row header with
 * the settings and a statistics block. AddDataRow appends a row from the global ConvData and
 * updates each channel's running maximum, minimum, count and average, and ConvertSheetUnit remakes
 * the rows in another unit. The tests share the globals RawData, ConvData, gUnit and the range
 * strings, so each test sets what it needs before calling, and the tests that change the unit or
 * type set the defaults from initTestCase back. The rest checks FlexGrid's cells and its comma or
 * tab text files: quoting, foreign line ends, refusing malformed input, and keeping the old file
 * when a save fails.
 */
#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "tests/support/GridText.h"
#include "views/rules/TableStamps.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

// The data sheet (layout, sample rows, running statistics) and the grid's text files.
class TestDataStore : public QObject
{
    Q_OBJECT

  private:
    // A fixed stamp lets the layout's date and time cells be compared, as "2026/01/02" and
    // "03:04:05".
    const QDateTime stamp{QDate(2026, 1, 2), QTime(3, 4, 5)};

    // RawData.Model is set first because InitDataGrid picks the columns from it: 7 for VK511, 9
    // for VK512, 12 for VK514.
    void resetSheet(DataSheet &grid, qint16 model, qint16 mode = dmRealTime)
    {
        RawData.Model = model;
        InitDataGrid(grid, mode, stamp);
    }
    // Fills the global ConvData fields that the following AddDataRow(grid) calls turn into a row.
    // Channels left out stay empty strings.
    static void setSample(const QString &t1, const QString &t2 = {}, const QString &t3 = {},
                          const QString &t4 = {})
    {
        ConvData.DateTime = QStringLiteral("2026/01/02 03:04:05");
        ConvData.SetTemp = QStringLiteral("21.1");
        ConvData.T1 = t1;
        ConvData.T2 = t2;
        ConvData.T3 = t3;
        ConvData.T4 = t4;
    }
    /// A sample's stamp text read plainly: "y/m/d h:m:s" of ASCII digits, blanks between the
    /// date and the time and around the whole, no number past 99999, making a real date and
    /// time; written with four-digit years (or five) and two-digit fields.
    static bool plainStamp(const QString &text, QString &date, QString &time)
    {
        // The anchored pattern must match the whole trimmed text. [0-9] takes ASCII digits only,
        // so Arabic-Indic or fullwidth digits fail, and only spaces may stand between the date and
        // the time.
        static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QStringLiteral("([0-9]+)/([0-9]+)/([0-9]+) +([0-9]+):([0-9]+):([0-9]+)")));
        // Strips leading zeros but keeps the last digit, so "0000" becomes "0" and "0005" becomes
        // "5" before the length check.
        static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=[0-9])"));
        // trimmed() drops white space at both ends, including tab, CR LF and the no-break spaces
        // of the data table. A byte order mark is not white space, so it makes the match fail.
        const QRegularExpressionMatch m = form.match(text.trimmed());
        if (!m.hasMatch())
            return false;
        int n[6];
        for (int i = 0; i < 6; ++i) {
            const QString digits = m.captured(i + 1).remove(leadingZeros);
            // More than five significant digits is refused, so "100000" fails while "99999"
            // passes. This also keeps toInt within range.
            if (digits.size() > 5)
                return false;
            n[i] = digits.toInt();
        }
        // QDate::isValid rejects year 0 and February 29 of a common year such as 1900. "second
        // 99999" passes the length check and fails here.
        if (!QDate::isValid(n[0], n[1], n[2]) || n[3] > 23 || n[4] > 59 || n[5] > 59)
            return false;
        // For example, "2012/3/5 7:8:9" gives "2012/03/05" and "07:08:09". A five-digit year keeps
        // all five digits.
        date = QString::asprintf("%04d/%02d/%02d", n[0], n[1], n[2]);
        time = QString::asprintf("%02d:%02d:%02d", n[3], n[4], n[5]);
        return true;
    }
    /// A sheet with a few samples and cells that a naive text file would break.
    DataSheet awkwardSheet()
    {
        // A four-input sheet with two identical data rows, in rows 20 and 21, whose marks include
        // a leading blank in " -OFL".
        DataSheet grid;
        resetSheet(grid, mcVK514);
        setSample(QStringLiteral("23.4"), QStringLiteral("OFL"), QStringLiteral(" -OFL"),
                  QStringLiteral("OPEN"));
        AddDataRow(grid);
        AddDataRow(grid);
        const char *const awkward[] = {
            "a,b",
            "tab\there",
            "say \"hi\"",
            "two\nlines",
            "cr\r\nlf",
            "trailing ",
            "\"",
            ",",
            "\t",
            " ",
            "\xCB\x9A"
            "F",
            "\xE2\x82\xAC 5",
        };
        // Overwrites all twelve cells of row 21, column 0 included, with texts a file writer must
        // quote or carry byte for byte: separators, quotes, line breaks, trailing and lone blanks,
        // and multibyte UTF-8.
        for (int i = 0; i < 12; ++i)
            grid.setTextMatrix(21, i, QString::fromUtf8(awkward[i]));
        // Puts a multibyte cell in row 8, which the layout leaves empty.
        grid.setTextMatrix(8, 11,
                           QString::fromUtf8("\xCB\x9A"
                                             "C")); // "˚C"
        return grid;
    }

  private slots:
    // Globals shared by every test. Tests that change them set them back to these values.
    void initTestCase()
    {
        gUnit = ucCelsius;
        gInterval = QStringLiteral("00:00:05");
        SetTempRange(ttK);
    }

    void layout_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("titles");
        const QString rt = QStringLiteral("Real Time Data");
        // Model 0 keeps 12 columns but names only the number, date and time.
        QTest::newRow("no meter") << 0 << int(dmNone) << 12 << "Unknown" << rt
                                  << QStringList{"", "No", "Date", "Time", "", "",
                                                 "", "",   "",     "",     "", ""};
        QTest::newRow("VK511") << 1 << int(dmRealTime) << 7 << "VK511" << rt
                               << QStringList{"", "No", "Date", "Time", "Set", "T1", "Unit"};
        QTest::newRow("VK512 log")
            << 2 << int(dmLogData) << 9 << "VK512"
            << "Logged Data"
            << QStringList{"", "No", "Date", "Time", "Set", "T1", "T2", "T1-T2", "Unit"};
        QTest::newRow("VK514 file") << 3 << int(dmFileData) << 12 << "VK514" << rt
                                    << QStringList{"",   "No", "Date", "Time",  "Set",   "T1",
                                                   "T2", "T3", "T4",   "T1-T2", "T3-T4", "Unit"};
    }
    void layout()
    {
        QFETCH(int, model);
        QFETCH(int, mode);
        DataSheet grid;
        // The grid starts with another size and an old cell at row 30, to check that InitDataGrid
        // drops earlier rows and sets its own size.
        grid.setCols(3);
        grid.setRows(40);
        grid.setTextMatrix(30, 1, QStringLiteral("old sample"));
        resetSheet(grid, qint16(model), qint16(mode));

        // Rows 0 to 19 are the header, so the first sample goes in row 20. Row 0 and column 0 are
        // hidden with zero size.
        QCOMPARE(grid.Rows(), 20);
        QTEST(grid.Cols(), "cols");
        QCOMPARE(grid.RowHeight(0), 0);
        QCOMPARE(grid.ColWidth(0), 0);
        const QStringList labels = {"",         "Title", "Date/Time", "Model",
                                    "Interval", "Unit",  "ThType",    "Sample Points"};
        for (int r = 1; r <= 7; ++r)
            QCOMPARE(grid.TextMatrix(r, 1), labels[r]);
        QTEST(grid.TextMatrix(1, 2), "title");
        QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("2026/01/02"));
        QCOMPARE(grid.TextMatrix(2, 3), QStringLiteral("03:04:05"));
        QTEST(grid.TextMatrix(3, 2), "modelName");
        QCOMPARE(grid.TextMatrix(4, 2), QStringLiteral("00:00:05"));
        QCOMPARE(grid.TextMatrix(5, 2), QString::fromUtf8("\xCB\x9A"
                                                          "C"));
        QCOMPARE(grid.TextMatrix(6, 2), QStringLiteral("K"));
        // Sample Points starts at 0 and is raised by each AddDataRow.
        QCOMPARE(grid.TextMatrix(7, 2), QStringLiteral("0"));

        // Column 4 labels the statistics rows 10 to 16, and the channel columns start at 5.
        const QStringList stats = {"Func./Ch.", "MAX Index", "MAX Data", "MIN Index",
                                   "MIN Data",  "AVG Count", "AVG Data"};
        for (int i = 0; i < stats.size(); ++i)
            QCOMPARE(grid.TextMatrix(10 + i, 4), stats[i]);
        QFETCH(QStringList, titles);
        QCOMPARE(gridRow(grid, 19), titles);
        // Row 10 names the channels as row 19 does, without "Set" and "Unit".
        const QStringList channels = SheetChannelNames(qint16(model));
        for (int i = 0; i < channels.size(); ++i)
            QCOMPARE(grid.TextMatrix(10, 5 + i), channels[i]);
        // Rows 0, 8, 9, 17 and 18 separate the blocks and stay empty.
        for (int r : {0, 8, 9, 17, 18})
            QVERIFY2(gridRow(grid, r).join(QString()).isEmpty(), qPrintable(QString::number(r)));
        for (int r = 0; r < 20; ++r)
            QVERIFY(grid.TextMatrix(r, 0).isEmpty());
    }

    void sampleRow_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QStringList>("cells");
        const QString c = QString::fromUtf8("\xCB\x9A"
                                            "C");
        QTest::newRow("VK511 live")
            << 1 << "2026/01/02 03:04:05"
            << QStringList{"", "1", "2026/01/02", "03:04:05", "21.1", "23.4", c};
        // An unpadded log stamp is rewritten with padded fields. VK512 adds T2 and the difference
        // 23.4 - 12.3 = 11.1.
        QTest::newRow("VK512 log record")
            << 2 << "2012/3/5 7:8:9"
            << QStringList{"", "1", "2012/03/05", "07:08:09", "21.1", "23.4", "12.3", "11.1", c};
        // Marks are written as they come. T3-T4 shows OPEN because T4 is OPEN, while T1-T2 is
        // still 11.1.
        QTest::newRow("VK514 marks")
            << 3 << "2026/12/31 23:59:59"
            << QStringList{"",     "1",   "2026/12/31", "23:59:59", "21.1", "23.4",
                           "12.3", "OFL", "OPEN",       "11.1",     "OPEN", c};
        // For an unknown model, only the number and stamp are written, with no Set, channels or
        // unit.
        QTest::newRow("no meter") << 0 << "2026/01/02 03:04:05"
                                  << QStringList{"", "1", "2026/01/02", "03:04:05", "", "",
                                                 "", "",  "",           "",         "", ""};
        // A record's stamp that is no real date is kept as it came, in both cells.
        QTest::newRow("month 13") << 1 << "2012/13/5 7:8:9"
                                  << QStringList{
                                         "",     "1", "2012/13/5 7:8:9", "2012/13/5 7:8:9", "21.1",
                                         "23.4", c};
    }
    void sampleRow()
    {
        QFETCH(int, model);
        QFETCH(QString, stamp);
        DataSheet grid;
        resetSheet(grid, qint16(model));
        setSample(QStringLiteral("23.4"), QStringLiteral("12.3"), QStringLiteral("OFL"),
                  QStringLiteral("OPEN"));
        ConvData.DateTime = stamp;
        AddDataRow(grid);
        // One row is appended after the 20 header rows.
        QCOMPARE(grid.Rows(), 21);
        QTEST(gridRow(grid, 20), "cells");
        QCOMPARE(grid.TextMatrix(7, 2), QStringLiteral("1"));
    }

    void stampCells_data()
    {
        // Whether the text is a real date and time is written here as well, so that the
        // plain reading is checked too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("real");
        QTest::newRow("live sample") << "2026/01/02 03:04:05" << true;
        QTest::newRow("log record, unpadded") << "2012/3/5 7:8:9" << true;
        QTest::newRow("one-digit hour") << "2026/01/02 3:04:05" << true;
        QTest::newRow("leading zeros") << "000002026/0001/0002 0003:0004:0005" << true;
        QTest::newRow("year 999") << "999/1/2 3:4:5" << true;
        QTest::newRow("year 999 padded") << "0999/01/02 03:04:05" << true;
        QTest::newRow("year 1") << "1/1/1 0:0:0" << true;
        QTest::newRow("year 0") << "0/1/1 0:0:0" << false;
        QTest::newRow("year 0 padded") << "0000/01/01 00:00:00" << false;
        QTest::newRow("five-digit year") << "10000/1/1 0:0:0" << true;
        QTest::newRow("largest number") << "99999/12/31 23:59:59" << true;
        QTest::newRow("past the largest number") << "100000/1/1 0:0:0" << false;
        QTest::newRow("second 99999") << "2026/1/2 3:4:99999" << false;
        QTest::newRow("second 100000") << "2026/1/2 3:4:100000" << false;
        QTest::newRow("24:00:00") << "2026/01/02 24:00:00" << false;
        QTest::newRow("minute 60") << "2026/01/02 23:60:00" << false;
        QTest::newRow("second 60") << "2026/01/02 23:59:60" << false;
        QTest::newRow("Feb 29, leap year") << "2024/02/29 12:00:00" << true;
        QTest::newRow("Feb 29, common year") << "2023/02/29 12:00:00" << false;
        QTest::newRow("Feb 29, 1900") << "1900/2/29 0:0:0" << false;
        QTest::newRow("Feb 29, 2000") << "2000/2/29 0:0:0" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("blanks around") << "  2026/01/02 03:04:05  " << true;
        QTest::newRow("tab and line end around") << "\t2026/01/02 03:04:05\r\n" << true;
        QTest::newRow("no-break spaces around") << "\u00a02026/1/2 3:4:5\u3000" << true;
        QTest::newRow("blanks between") << "2026/01/02    03:04:05" << true;
        QTest::newRow("tab between") << "2026/01/02\t03:04:05" << false;
        QTest::newRow("no-break space between") << "2026/01/02\u00a003:04:05" << false;
        QTest::newRow("blank inside the date") << "2026 /1/2 3:4:5" << false;
        QTest::newRow("Arabic-Indic digits") << "\u0662\u0660\u0662\u0666/01/02 03:04:05" << false;
        QTest::newRow("fullwidth digits") << "\uff12\uff10\uff12\uff16/01/02 03:04:05" << false;
        // Built from its code: a UTF-8 literal's mark would be dropped on the way in.
        QTest::newRow("byte order mark")
            << QString(QChar(0xFEFF)) + QStringLiteral("2026/01/02 03:04:05") << false;
        QTest::newRow("trailing letter") << "2026/01/02 03:04:05x" << false;
        QTest::newRow("trailing word") << "2026/01/02 03:04:05 x" << false;
        QTest::newRow("fraction of a second") << "2026/01/02 03:04:05.5" << false;
        QTest::newRow("seventh field") << "2026/01/02 03:04:05:06" << false;
        QTest::newRow("no seconds") << "2026/01/02 03:04" << false;
        QTest::newRow("date alone") << "2026/01/02" << false;
        QTest::newRow("dashes") << "2026-01-02 03:04:05" << false;
        QTest::newRow("empty field") << "2026//01/02 03:04:05" << false;
        QTest::newRow("plus sign") << "+2026/01/02 03:04:05" << false;
        QTest::newRow("minus sign") << "-2026/01/02 03:04:05" << false;
    }
    void stampCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, real);
        QString date;
        QString time;
        // The helper's verdict is checked against the table's column first, so the checks below
        // rest on a reading that has itself been tested.
        QCOMPARE(plainStamp(text, date, time), real);

        DataSheet grid;
        resetSheet(grid, mcVK511);
        setSample(QStringLiteral("23.4"));
        ConvData.DateTime = text;
        AddDataRow(grid);
        // A stamp that is no date and time stays in both cells as it came.
        QCOMPARE(grid.TextMatrix(20, SheetDateCol), real ? date : text);
        QCOMPARE(grid.TextMatrix(20, SheetTimeCol), real ? time : text);

        // A table shows the store's row as it shows the live sample: the same date and
        // time, or else the text as it came.
        TableStamps table;
        // The stored cells, read back as UTF-8, and the raw text must give the same date and time.
        // For a stamp that is not a date and time, only the date carries the text and the time is
        // empty.
        const TableStamps::Code fromStore =
            table.OfCells(grid.cellUtf8(20, SheetDateCol), grid.cellUtf8(20, SheetTimeCol));
        QCOMPARE(table.Date(fromStore), real ? date : text);
        QCOMPARE(table.Time(fromStore), real ? time : QString());
        const TableStamps::Code live = table.OfText(text);
        QCOMPARE(table.Date(live), real ? date : text);
        QCOMPARE(table.Time(live), real ? time : QString());
    }

    void noMeterSampleLeavesStatistics()
    {
        DataSheet grid;
        resetSheet(grid, mcUnknown);
        setSample(QStringLiteral("23.4"));
        AddDataRow(grid);
        // For an unknown model, columns 5 onward of the statistics rows 11 to 16 stay empty after
        // a sample.
        for (int r = 11; r <= 16; ++r)
            QCOMPARE(gridRow(grid, r).mid(5).join(QString()), QString());
    }

    void statistics_data()
    {
        // One channel (VK511 T1): values in order, then the statistics cells of column 5.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>(
            "expected"); // MAX Index, MAX Data, MIN Index, MIN Data, AVG Count, AVG Data
        // Maximum and minimum keep the text as entered, 23.46, but the average is rounded to one
        // decimal, 23.5.
        QTest::newRow("numeric first")
            << QStringList{"23.46"} << QStringList{"1", "23.46", "1", "23.46", "1", "23.5"};
        // OFL is counted, so the count is 1. It has no index or value as an extreme, and the
        // average is 0.0 because no number was seen.
        QTest::newRow("OFL first") << QStringList{"OFL"} << QStringList{"", "", "", "", "1", "0.0"};
        // The count takes in the over-range marks; the mean only the numbers.
        QTest::newRow("OFL then 20")
            << QStringList{"OFL", "20.0"} << QStringList{"2", "20.0", "2", "20.0", "2", "20.0"};
        QTest::newRow("-OFL counted")
            << QStringList{" -OFL", "10.0"} << QStringList{"2", "10.0", "2", "10.0", "2", "10.0"};
        // OPEN is not counted at all, which leaves the count at 0.
        QTest::newRow("OPEN first")
            << QStringList{"OPEN"} << QStringList{"", "", "", "", "0", "0.0"};
        QTest::newRow("OPEN later")
            << QStringList{"10.0", "OPEN"} << QStringList{"1", "10.0", "1", "10.0", "1", "10.0"};
        // Ties keep the first index: 5.0 stays at 1 rather than 2, and 4.0 at 3 rather than 4. The
        // mean is 18.0 / 4 = 4.5.
        QTest::newRow("equal extremes keep first")
            << QStringList{"5.0", "5.0", "4.0", "4.0"}
            << QStringList{"1", "5.0", "3", "4.0", "4", "4.5"};
        QTest::newRow("rise and fall") << QStringList{"10.0", "30.0", "20.0"}
                                       << QStringList{"2", "30.0", "1", "10.0", "3", "20.0"};
        // (-5.0 + -15.5) / 2 = -10.25, which rounds away from zero to -10.3.
        QTest::newRow("negative") << QStringList{"-5.0", "-15.5"}
                                  << QStringList{"1", "-5.0", "2", "-15.5", "2", "-10.3"};
    }
    void statistics()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        DataSheet grid;
        resetSheet(grid, mcVK511);
        for (const QString &v : values) {
            setSample(v);
            AddDataRow(grid);
        }
        QStringList stats;
        // Rows 11 to 16 of column 5 hold T1's statistics, from MAX Index to AVG Data.
        for (int r = 11; r <= 16; ++r)
            stats << grid.TextMatrix(r, 5);
        QCOMPARE(stats, expected);
        QCOMPARE(grid.TextMatrix(7, 2), QString::number(values.size()));
    }

    void emptyFirstChannelEndsPass()
    {
        DataSheet grid;
        resetSheet(grid, mcVK514);
        setSample(QString(), QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0"));
        AddDataRow(grid);
        // T2 is still written to its cell although T1 is empty.
        QCOMPARE(grid.TextMatrix(20, 6), QStringLiteral("1.0"));
        // An empty T1 ends the statistics pass for this row, so no channel's count is set, not
        // even T2's.
        for (int c = 5; c <= 10; ++c)
            QVERIFY2(grid.TextMatrix(15, c).isEmpty(), "AVG Count must stay empty");
        // The row still counts toward Sample Points.
        QCOMPARE(grid.TextMatrix(7, 2), QStringLiteral("1"));
    }

    void differenceStatistics()
    {
        DataSheet grid;
        resetSheet(grid, mcVK514);
        setSample(QStringLiteral("23.4"), QStringLiteral("12.3"), QStringLiteral("5.0"),
                  QStringLiteral("OPEN"));
        AddDataRow(grid);
        // 23.4 - 12.3 = 11.1 in column 9.
        QCOMPARE(grid.TextMatrix(12, 9), QStringLiteral("11.1")); // T1-T2 maximum
        // A difference with an OPEN side is not counted, so its count is 0 and its average 0.0.
        QCOMPARE(grid.TextMatrix(15, 10), QStringLiteral("0"));   // T3-T4 is OPEN
        QCOMPARE(grid.TextMatrix(16, 10), QStringLiteral("0.0"));
    }

    // The average row holds the mean of the numbers in the rows, however many rows there are
    // and whatever the marks among them; the count takes in the over-range marks too.
    void averageIsTheMeanOfTheRows_data()
    {
        QTest::addColumn<QList<QStringList>>("runs"); // {count, T1, T2} runs of equal samples
        // Builds one run of {count, T1, T2}, added as count equal rows.
        const auto run = [](int n, const char *t1, const char *t2) {
            return QStringList{QString::number(n), QString::fromLatin1(t1),
                               QString::fromLatin1(t2)};
        };
        QTest::newRow("a step after 50 rows")
            << QList<QStringList>{run(50, "22.2", "22.6"), run(58, "24.2", "23.0")};
        QTest::newRow("an hour of one-second rows, then a step")
            << QList<QStringList>{run(3600, "20.0", "20.1"), run(60, "40.0", "19.9")};
        QTest::newRow("marks in the middle") << QList<QStringList>{
            run(3, "10.0", "OPEN"), run(2, "OFL", "5.0"), run(4, " -OFL", "OFL"),
            run(1, "OPEN", " -OFL"), run(5, "20.0", "6.0")};
        // T1 averages -0.15 and T2 0.15, shown as -0.2 and 0.2. T1-T2 is -0.2 and then -0.4,
        // giving -0.3.
        QTest::newRow("halves round away from zero")
            << QList<QStringList>{run(1, "-0.1", "0.1"), run(1, "-0.2", "0.2")};
        // 40001 rows. The check below sums whole tenths in qint64, so its expected mean is exact
        // at this size.
        QTest::newRow("many rows, exact to the last") << QList<QStringList>{
            run(20000, "0.1", "1369.9"), run(20000, "0.2", "-199.9"), run(1, "0.1", "-0.1")};
        // Numbers of an input at or beyond the thermocouple's limits (1370.0 and -200.0 ˚C
        // for type K) are over range, as the views read them; a difference is not tested.
        QTest::newRow("inputs at and beyond the limits")
            << QList<QStringList>{run(2, "1370.0", "20.0"), run(1, "20.0", "-200.0"),
                                  run(1, "1e39", "-1e999"), run(3, "1369.9", "-199.9")};
        // With marks only, T1 counts three OFL and T2 counts nothing, and every average is 0.0.
        QTest::newRow("marks only") << QList<QStringList>{run(3, "OFL", "OPEN")};
    }
    void averageIsTheMeanOfTheRows()
    {
        QFETCH(QList<QStringList>, runs);
        DataSheet grid;
        resetSheet(grid, mcVK512);
        for (const QStringList &r : runs) {
            setSample(r[1], r[2]);
            for (int i = r[0].toInt(); i > 0; --i)
                AddDataRow(grid);
        }
        // The mean of each channel worked out from its rows, in whole tenths.
        for (int c = SheetFirstChannelCol; c <= SheetFirstChannelCol + 2; ++c) {
            qint64 sum = 0;
            qint64 numbers = 0;
            qint64 counted = 0;
            for (int r = SheetFirstDataRow; r < grid.Rows(); ++r) {
                const QString v = grid.TextMatrix(r, c);
                // The whole text must parse for a cell to be a number. "1e39" parses, and "-1e999"
                // parses to minus infinity, so both are numbers here.
                const QByteArray bytes = v.toLatin1();
                char *end = nullptr;
                const double d = std::strtod(bytes.constData(), &end);
                const bool numeric = !v.isEmpty() && end == bytes.constData() + bytes.size();
                // T1 and T2 at or beyond the limits, however far: an over-range mark.
                const bool input = c < SheetFirstChannelCol + 2;
                // Only T1 and T2 are held to type K's limits. The difference column at
                // SheetFirstChannelCol + 2 is not.
                const bool over = numeric && input && (d >= 1370.0 || d <= -200.0);
                if (numeric && !over) {
                    // The value is summed in tenths, so 22.2 adds 222.
                    sum += qRound64(d * 10);
                    ++numbers;
                }
                // Numbers at or beyond the limits are still counted, as are OFL and -OFL. OPEN and
                // empty cells are not.
                counted += numeric || v == MarkOfl || v == MarkNegOfl ? 1 : 0;
            }
            QString mean = QStringLiteral("0.0");
            if (numbers > 0) {
                // Rounds |sum| / numbers half away from zero. For example, sum -3 and numbers 2
                // give (6 + 2) / 4 = 2, so the mean is -0.2.
                const qint64 tenths = (2 * std::abs(sum) + numbers) / (2 * numbers);
                mean = QString::number(double(sum < 0 ? -tenths : tenths) / 10.0, 'f', 1);
            }
            QCOMPARE(grid.TextMatrix(SheetAvgDataRow, c), mean);
            QCOMPARE(grid.TextMatrix(SheetAvgCountRow, c), QString::number(counted));
        }
    }

    // A file's own averages stand until a row is added to its sheet; from then on the average
    // is the mean of every row, those of the file included.
    void loadedAveragesStandUntilARowComes()
    {
        DataSheet saved;
        resetSheet(saved, mcVK511);
        for (const char *v : {"10.0", "20.0"}) {
            setSample(QString::fromLatin1(v));
            AddDataRow(saved);
        }
        // Overwrites the stored average so that keeping it can be told apart from recomputing it.
        saved.setTextMatrix(SheetAvgDataRow, SheetFirstChannelCol, QStringLiteral("99.9"));
        DataSheet grid;
        // The sheet goes through comma text, as a saved file would.
        QVERIFY(grid.fromText(saved.toText(QLatin1Char(',')), QLatin1Char(',')));
        QCOMPARE(grid.TextMatrix(SheetAvgDataRow, SheetFirstChannelCol), QStringLiteral("99.9"));
        setSample(QStringLiteral("60.0"));
        AddDataRow(grid);
        // Once a row is added, the average is recomputed from all rows: (10.0 + 20.0 + 60.0) / 3 =
        // 30.0. The loaded 99.9 plays no part.
        QCOMPARE(grid.TextMatrix(SheetAvgDataRow, SheetFirstChannelCol), QStringLiteral("30.0"));
    }

    // Setup > Unit during a recording, answered Continue Data: every row is made again from
    // the meter's readings kept with it, exactly as a recording in the new unit makes it, so
    // the sheet equals one recorded in that unit from the start, however often the unit
    // changes.
    void convertSheetUnit_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("thType");
        QTest::addColumn<QList<int>>("units");     // recorded in the first, then changed to each
        QTest::addColumn<QStringList>("readings"); // "Set|T1|T2|T3|T4" as the meter sent them
        const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit;
        // Readings that no unit takes exactly, the thermocouple's limits and one tenth inside
        // them, and the marks.
        const QStringList k = {"70.0|99.9|100.0|32.0|-40.0", "70.0|2497.9|2498.0|-327.9|-328.0",
                               "75.2|1500.0|-40.1|OPEN|37.7", "-10.0|0.1|33.9|-0.1|2600.0",
                               "99.9|100.0|99.9|-40.0|-40.1"};
        QTest::newRow("VK514 type K, ˚C K ˚F ˚C K ˚F")
            << int(mcVK514) << int(ttK) << QList<int>{C, K, F, C, K, F} << k;
        QTest::newRow("VK514 type K, ˚F ˚C ˚F K ˚F")
            << int(mcVK514) << int(ttK) << QList<int>{F, C, F, K, F} << k;
        QTest::newRow("VK512 type J, K ˚C K")
            << int(mcVK512) << int(ttJ) << QList<int>{K, C, K}
            << QStringList{"70.0|2191.9|2192.0|0|0", "70.0|-345.9|-346.0|0|0",
                           "70.0|OPEN|212.0|0|0"};
        QTest::newRow("VK511 type T, ˚C ˚F")
            << int(mcVK511) << int(ttT) << QList<int>{C, F}
            << QStringList{"32.0|751.9|0|0|0", "32.0|-417.9|0|0|0", "32.0|752.0|0|0|0"};
    }
    void convertSheetUnit()
    {
        QFETCH(int, model);
        QFETCH(int, thType);
        QFETCH(QList<int>, units);
        QFETCH(QStringList, readings);
        // Records the readings as a recording in the unit does.
        const auto record = [&](DataSheet &grid, int unit) {
            gUnit = qint16(unit);
            RawData.Model = qint16(model);
            RawData.ThType = qint16(thType);
            InitDataGrid(grid, dmRealTime, stamp);
            for (int i = 0; i < readings.size(); ++i) {
                const QStringList v = readings[i].split(QLatin1Char('|'));
                RawData.DateTime =
                    QStringLiteral("2026/01/02 03:04:%1").arg(i, 2, 10, QLatin1Char('0'));
                RawData.SetTemp = v[0];
                RawData.T1 = v[1];
                RawData.T2 = v[2];
                RawData.T3 = v[3];
                RawData.T4 = v[4];
                ConvData = ConvertSample(RawData, unit);
                AddDataRow(grid, unit, &RawData);
            }
        };
        DataSheet sheet;
        record(sheet, units.first());
        for (int i = 1; i < units.size(); ++i) {
            const int to = units[i];
            // Cleared so that the comparison shows ConvertSheetUnit itself sets the range strings.
            sRangeHigh.clear();
            sRangeLow.clear();
            // Expected result: the number of rows remade, or 0 when the unit does not change.
            QCOMPARE(ConvertSheetUnit(sheet, to), units[i - 1] == to ? 0 : int(readings.size()));
            // The limits of the sheet's thermocouple in the new unit.
            QCOMPARE(sRangeHigh,
                     FormatTemp(TenthsText(ThRangeTable[std::size_t(thType)].Upper), to));
            QCOMPARE(sRangeLow,
                     FormatTemp(TenthsText(ThRangeTable[std::size_t(thType)].Lower), to));
            DataSheet recorded;
            record(recorded, to);
            // The converted sheet must match, cell by cell, one recorded in the new unit from the
            // start.
            compareGrids(sheet, recorded);
        }
        // Puts the shared type, unit and range back for the tests that follow.
        RawData.ThType = ttK;
        gUnit = ucCelsius;
        SetTempRange(ttK);
    }

    // A reading inside the thermocouple's range is a number in every unit, however close to a
    // limit; one at a limit is its mark in every unit. So every view agrees on mark or number.
    void insideTheRangeStaysANumber_data()
    {
        QTest::addColumn<int>("thType");
        QTest::addColumn<int>("unit");
        // Covers each thermocouple type from ttK to ttT in each unit from ucCelsius to
        // ucFahrenheit.
        for (int t = ttK; t <= ttT; ++t) {
            for (int u = ucCelsius; u <= ucFahrenheit; ++u)
                QTest::addRow("type %s in %s", qPrintable(ThTypeName(t)), qPrintable(UnitSymbol(u)))
                    << t << u;
        }
    }
    void insideTheRangeStaysANumber()
    {
        QFETCH(int, thType);
        QFETCH(int, unit);
        const ThRange range = ThRangeTable[std::size_t(thType)];
        MeterData raw;
        raw.ThType = qint16(thType);
        // T1 and T2 are one step inside the upper and lower limits, while T3 and T4 sit at the
        // limits.
        raw.T1 = TenthsText(range.Upper - 1);
        raw.T2 = TenthsText(range.Lower + 1);
        raw.T3 = TenthsText(range.Upper);
        raw.T4 = TenthsText(range.Lower);
        const MeterData conv = ConvertSample(raw, unit);
        QVERIFY2(IsNumericText(conv.T1), qPrintable(raw.T1 + " gave " + conv.T1));
        QVERIFY2(IsNumericText(conv.T2), qPrintable(raw.T2 + " gave " + conv.T2));
        QCOMPARE(conv.T3, MarkOfl);
        QCOMPARE(conv.T4, MarkNegOfl);
        // ConvertSample may change the shared unit and range, so both are put back.
        gUnit = ucCelsius;
        SetTempRange(ttK);
    }

    void rowArithmetic()
    {
        DataSheet grid;
        resetSheet(grid, mcVK512);
        setSample(QStringLiteral("1.0"), QStringLiteral("2.0"));
        for (int i = 0; i < 3; ++i)
            AddDataRow(grid);
        // 20 header rows plus three samples.
        QCOMPARE(grid.Rows(), 23);
        QCOMPARE(grid.TextMatrix(22, 1), QStringLiteral("3"));
        QCOMPARE(grid.TextMatrix(7, 2), QStringLiteral("3"));
        // T1-T2 is 1.0 - 2.0 = -1.0, in column 7 for VK512.
        QCOMPARE(grid.TextMatrix(22, 7), QStringLiteral("-1.0"));
    }

    void gridBasics()
    {
        FlexGrid grid;
        grid.setCols(3);
        // AddItem splits on tabs and drops fields beyond the column count, so "d" is lost.
        grid.AddItem(QStringLiteral("a\tb\tc\td"));
        grid.AddItem(QString());
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(gridRow(grid, 0), (QStringList{"a", "b", "c"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"", "", ""}));
        grid.setTextMatrix(0, 1, QStringLiteral("longer"));
        grid.setTextMatrix(1, 2, QStringLiteral("z"));
        // Row 5 lies beyond the two rows, so the write is ignored and the grid still has two rows.
        grid.setTextMatrix(5, 0, QStringLiteral("outside"));
        QCOMPARE(gridRow(grid, 0), (QStringList{"a", "longer", "c"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"", "", "z"}));
        // Reading past the last column gives an empty string.
        QCOMPARE(grid.TextMatrix(0, 7), QString());
        grid.setCols(2);
        QCOMPARE(gridRow(grid, 0), (QStringList{"a", "longer"}));
        // A column added back starts empty. Text dropped by setCols(2) does not return.
        grid.setCols(3);
        QCOMPARE(grid.TextMatrix(0, 2), QString());
        // Clear empties every cell but keeps the rows and columns.
        grid.Clear();
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(gridRow(grid, 0), (QStringList{"", "", ""}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("comma") << int(FlexGrid::flexFileCommaText);
        QTest::newRow("tab") << int(FlexGrid::flexFileTabText);
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("data.csv"));
        FlexGrid saved = awkwardSheet();
        QVERIFY2(saved.SaveGrid(name, format), qPrintable(saved.errorString()));
        FlexGrid loaded;
        QVERIFY2(loaded.LoadGrid(name, format), qPrintable(loaded.errorString()));
        // Every cell must come back equal, the awkward ones included.
        compareGrids(loaded, saved);
        // Two data rows follow the 20 header rows.
        QCOMPARE(loaded.Rows() - 20, 2);
    }

    void fileText()
    {
        // Row 0 and column 0 are written as empty fields; marks with blanks are quoted.
        FlexGrid grid;
        grid.setCols(3);
        grid.setRows(2);
        grid.setTextMatrix(1, 1, QStringLiteral(" -OFL"));
        grid.setTextMatrix(1, 2,
                           QString::fromUtf8("a\"b,\xCB\x9A"
                                             "C"));
        // Rows end in CR LF. Fields with blanks, quotes or the separator are quoted, and an inner
        // quote is doubled.
        QCOMPARE(grid.toText(u','), QByteArray(",,\r\n,\" -OFL\",\"a\"\"b,\xCB\x9A"
                                               "C\"\r\n"));
        QCOMPARE(grid.toText(u'\t'), QByteArray("\t\t\r\n\t\" -OFL\"\t\"a\"\"b,\xCB\x9A"
                                                "C\"\r\n"));
    }

    void loadsForeignLineEnds()
    {
        FlexGrid grid;
        // Rows ending in LF alone load, and a quoted field keeps its line break. A short row is
        // padded to the widest row's three columns.
        QVERIFY(grid.fromText("a,b\nc\n\"x\ny\",,\n", u','));
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.Cols(), 3);
        QCOMPARE(gridRow(grid, 1), (QStringList{"c", "", ""}));
        QCOMPARE(gridRow(grid, 2), (QStringList{"x\ny", "", ""}));
    }

    void byteOrderMarkSkipped()
    {
        // Files from other programs may begin with a byte order mark.
        FlexGrid grid;
        // The three byte order mark bytes are skipped and do not become part of the first cell.
        QVERIFY(grid.fromText("\xEF\xBB\xBF"
                              "a,b\r\n",
                              u','));
        QCOMPARE(gridRow(grid, 0), (QStringList{"a", "b"}));
    }

    void malformedFileRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unclosed quote") << QByteArray("a,\"b\r\nc,d\r\n");
        QTest::newRow("text after quote") << QByteArray("a,\"b\"x,c\r\n");
        QTest::newRow("not UTF-8") << QByteArray("a,\xB0"
                                                 "C\r\n");
    }
    void malformedFileRefused()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("bad.csv"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        FlexGrid grid = awkwardSheet();
        const FlexGrid before = grid;
        // A refused load leaves an error text and the grid exactly as it was.
        QVERIFY(!grid.LoadGrid(name, FlexGrid::flexFileCommaText));
        QVERIFY(!grid.errorString().isEmpty());
        compareGrids(grid, before);
    }

    void missingFileRefused()
    {
        FlexGrid grid;
        // Loading from, or saving to, a directory that does not exist fails with an error text.
        QVERIFY(
            !grid.LoadGrid(QStringLiteral("/nonexistent/data.csv"), FlexGrid::flexFileCommaText));
        QVERIFY(
            !grid.SaveGrid(QStringLiteral("/nonexistent/data.csv"), FlexGrid::flexFileCommaText));
        QVERIFY(!grid.errorString().isEmpty());
    }

    void failedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("data.txt"));
        FlexGrid small = awkwardSheet();
        QVERIFY(small.SaveGrid(name, FlexGrid::flexFileTabText));
        QFile old(name);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray oldText = old.readAll();
        old.close();

        // A disk that fills up during the write: the file size limit stops it half way.
        DataSheet big = awkwardSheet();
        setSample(QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0"),
                  QStringLiteral("4.0"));
        for (int i = 0; i < 5000; ++i)
            AddDataRow(big);
        // SIGXFSZ is ignored so that going past the file size limit fails the write with an error
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // A 64 KiB limit lets the first save succeed, while the 5000-row sheet runs past it part
        // way through the write.
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool ok = big.SaveGrid(name, FlexGrid::flexFileTabText);
        // The old limit is put back before any check, so a failing check does not leave the
        // process limited.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QVERIFY(!big.errorString().isEmpty());

        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), oldText);
        // No partial or temporary file is left beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.txt"});
    }
};

QTEST_GUILESS_MAIN(TestDataStore)
#include "tst_datastore.moc"
