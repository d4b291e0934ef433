/*
 * Tests how the grid writes and reads its data-file text, how its cell storage holds up under
 * edits, and how it prints, using Qt Test data-driven slots. Edits sends the same calls to a
 * FlexGrid and to a plain ModelGrid, and compareWithModel then checks every cell against the
 * model, one at a time and a row at a time. Round-trip tests write with toText and read back with
 * fromText, using tiny read pieces and UTF-16. Refusal tests expect a result code, a reason
 * substring and a grid left as keptGrid built it. EndlessDevice feeds a stream with no size, and
 * the printing tests print to PDF and read the text back with pdftotext.
 */
#include "platform/CommonDialog.h"
#include "platform/FlexGrid.h"
#include "platform/PackedRows.h"
#include "tests/support/GridText.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace
{

/// A stream that never ends: pattern over and over, counting what was read of it.
class EndlessDevice : public QIODevice
{
  public:
    // Opens itself read-only so LoadGrid can read from it at once. The pattern must not be empty,
    // because readData takes positions modulo its size.
    explicit EndlessDevice(QByteArray pattern) : m_pattern(std::move(pattern))
    {
        open(QIODevice::ReadOnly);
    }
    // Being sequential, the device reports no size, so the reader cannot turn it away up front by
    // length and has to stop while reading.
    bool isSequential() const override { return true; }
    // The total number of bytes handed out so far, which lets a test bound how far the reader went
    // past a limit.
    qint64 served() const { return m_served; }

  protected:
    // Always fills the whole request and never reports an end. It goes on with the pattern where
    // the last call stopped: with pattern "ab", m_served 3 and maxSize 2, it gives indexes 1 and
    // 0, so "ba".
    qint64 readData(char *data, qint64 maxSize) override
    {
        for (qint64 i = 0; i < maxSize; ++i)
            data[i] = m_pattern[qsizetype((m_served + i) % m_pattern.size())];
        m_served += maxSize;
        return maxSize;
    }
    // Writes fail with -1. The device is only ever opened for reading.
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    const QByteArray m_pattern;
    // Only grows, by every maxSize asked for.
    qint64 m_served = 0;
};

/// What a grid must hold, kept the plain way: a list of rows of texts.
struct ModelGrid {
    // The column count the grid should report. It can be larger than any row's length.
    int cols = 0;
    // Rows may hold fewer texts than cols. cell() reads the missing ones as empty.
    QList<QStringList> rows;

    // Out-of-range rows and columns past a row's length give an empty QString, so ragged rows
    // compare as blank-padded.
    QString cell(int r, int c) const
    {
        return r < rows.size() && c < rows[r].size() ? rows[r][c] : QString();
    }
};

/// Runs the same edits on a grid and on the plain model of it.
class Edits
{
  public:
    FlexGrid grid;
    ModelGrid model;

    // A model row longer than the new width is cut, so widening again later brings back blanks and
    // not the old texts. The grid is expected to behave the same.
    void setCols(int cols)
    {
        grid.setCols(cols);
        model.cols = cols;
        for (QStringList &row : model.rows) {
            if (row.size() > cols)
                row.resize(cols);
        }
    }
    // Added model rows are empty lists, so their cells read empty. Removed rows are gone for good.
    void setRows(int rows)
    {
        grid.setRows(rows);
        model.rows.resize(rows);
    }
    // The grid always gets the call, including the out-of-range ones the random script makes. The
    // model ignores those, so the grid is expected to ignore them as well.
    void set(int r, int c, const QString &text)
    {
        grid.setTextMatrix(r, c, text);
        if (r < 0 || r >= model.rows.size() || c < 0 || c >= model.cols)
            return;
        QStringList &row = model.rows[r];
        // Extends the row with empty texts up to c, so a write at column 5 of an empty row leaves
        // columns 0 to 4 blank.
        if (row.size() <= c)
            row.resize(c + 1);
        row[c] = text;
    }
    // An item is tab-separated. The model keeps only the first cols fields, so with 3 columns
    // "x\ty\tz\tcut" becomes x, y, z. An empty item becomes an empty row.
    void addItem(const QString &item)
    {
        grid.AddItem(item);
        model.rows.append(item.isEmpty() ? QStringList() : item.split(u'\t').mid(0, model.cols));
    }
    // Keeps the row count and column count and blanks every cell, which is what Clear() is checked
    // against.
    void clear()
    {
        grid.Clear();
        for (QStringList &row : model.rows)
            row.clear();
    }
    // The model splits on every comma and knows no quotes or CR, so texts passed here must hold
    // neither for the model to match the grid.
    void load(const QByteArray &text)
    {
        QVERIFY2(grid.fromText(text, u','), qPrintable(grid.errorString()));
        modelText(text);
    }
    /// Loads the text as a comma-separated file at path.
    void loadFile(const QString &path, const QByteArray &text)
    {
        // Goes through a real file and LoadGrid rather than fromText. Truncate drops whatever a
        // longer earlier file left behind.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
        file.close();
        QVERIFY2(grid.LoadGrid(path, FlexGrid::flexFileCommaText), qPrintable(grid.errorString()));
        modelText(text);
    }

  private:
    // One model row per '\n'-separated line, and cols is the widest field count. For example,
    // "a,b\nc\n" gives rows [a,b], [c] and [""], and then 2 columns.
    void modelText(const QByteArray &text)
    {
        model = {};
        for (const QByteArray &line : text.split('\n')) {
            const QStringList cells = QString::fromUtf8(line).split(u',');
            model.cols = std::max(model.cols, int(cells.size()));
            model.rows.append(cells);
        }
        // A final line end leaves an empty last piece that is not a line, so it is dropped: the
        // example above keeps 2 rows.
        if (text.endsWith('\n'))
            model.rows.removeLast();
    }
};

/// Cell texts of many kinds: empty, short, beyond ASCII, needing quotes, long.
QString someText(QRandomGenerator &random)
{
    // Built once and shared by every call. Each entry is picked with equal chance, and QString()
    // stands for an empty cell.
    static const QStringList texts = {QString(),
                                      "1",
                                      "23.4",
                                      " -OFL",
                                      "a,b",
                                      "say \"hi\"",
                                      "two\nlines",
                                      "\t",
                                      QString::fromUtf8("\xCB\x9A"
                                                        "C"),
                                      QString::fromUtf8("\xF0\x9F\x8C\xA1"),
                                      QString(QChar::ByteOrderMark) + "x",
                                      QString(300, u'w')};
    // bounded(n) yields 0 to n-1, so every index in the list can come up.
    return texts[random.bounded(int(texts.size()))];
}

using EditScript = std::function<void(Edits &)>;

} // namespace

// Lets a QTest data column hold an EditScript, so each data row can carry its own sequence of
// edits.
Q_DECLARE_METATYPE(EditScript)

// The data file text of the grid: what is written reads back cell for cell, files of other
// programs open, and anything else is refused with a reason, in memory and time that follow
// the file's size. Also the grid's cells through any order of writes, and the printed grid.
class TestDataFile : public QObject
{
    Q_OBJECT

  private:
    // Every file the tests write goes here and is removed with the directory when the test object
    // goes away.
    QTemporaryDir m_dir;

    // The column count is the longest row's length and the row count is the list's length. Cells
    // past a short row's end are left unset.
    static FlexGrid gridOf(const QList<QStringList> &rows)
    {
        FlexGrid grid;
        int cols = 0;
        for (const QStringList &cells : rows)
            cols = std::max(cols, int(cells.size()));
        grid.setCols(cols);
        grid.setRows(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                grid.setTextMatrix(r, c, rows[r][c]);
        }
        return grid;
    }
    // Returns an empty path if the file cannot be opened or is written short. A caller can check
    // for this before loading.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
    /// Text as UTF-16 with its byte order mark.
    static QByteArray utf16(const QString &text, bool littleEndian)
    {
        // WriteBom puts the byte order mark first in the chosen byte order, so the reader has to
        // detect UTF-16 and its order from the mark.
        QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        return encoder(text);
    }
    /// A grid that a refused load must leave as it is.
    static FlexGrid keptGrid() { return gridOf({{"", "kept"}, {"", "1", "2"}}); }

    /// Every cell as the model has it, read one by one and a row at a time (with cells past
    /// the last column, which read empty).
    static void compareWithModel(const FlexGrid &grid, const ModelGrid &model)
    {
        // Row and column counts must match before any cell is compared.
        QCOMPARE(grid.Rows(), int(model.rows.size()));
        QCOMPARE(grid.Cols(), model.cols);
        // Two views more than there are columns, so rowUtf8 is also asked for cells past the last
        // column. With 3 columns that makes 5 views, and the last 2 must come back empty.
        std::vector<QByteArrayView> cells(std::size_t(model.cols) + 2);
        for (int r = 0; r < grid.Rows(); ++r) {
            // rowUtf8 has to fill and report as many views as were asked for, including those past
            // the last column.
            QCOMPARE(grid.rowUtf8(r, cells.data(), int(cells.size())), int(cells.size()));
            for (int c = 0; c < int(cells.size()); ++c) {
                const QString want = model.cell(r, c);
                // TextMatrix is checked only inside the grid's columns. Past them, only the UTF-8
                // views are compared.
                if (c < model.cols)
                    QCOMPARE(grid.TextMatrix(r, c), want);
                QCOMPARE(cells[std::size_t(c)].toByteArray(),
                         c < model.cols ? want.toUtf8() : QByteArray());
                // Reading a single cell must give the same bytes as the row read, past the last
                // column too.
                QCOMPARE(grid.cellUtf8(r, c).toByteArray(), cells[std::size_t(c)].toByteArray());
            }
        }
    }

  private slots:
    // Without a usable temporary directory, none of the file tests could write their inputs.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsBackWhatItWrote_data()
    {
        QTest::addColumn<QList<QStringList>>("cells");
        const QString bom(QChar::ByteOrderMark);
        QTest::newRow("byte order mark in the first cell")
            << QList<QStringList>{{bom + "x", "a"}, {"b", bom}};
        QTest::newRow("only a byte order mark") << QList<QStringList>{{bom}};
        QTest::newRow("marks and units") << QList<QStringList>{{"", "Unit",
                                                                QString::fromUtf8("\xCB\x9A"
                                                                                  "C")},
                                                               {"", " -OFL", "OFL", "OPEN"}};
        QTest::newRow("separators, quotes and line ends")
            << QList<QStringList>{{"a,b", "tab\there", "say \"hi\"", "\""},
                                  {"two\nlines", "cr\r\nlf", "lone\rcr", "\"\""}};
        QTest::newRow("blanks at the ends")
            << QList<QStringList>{{" ", "trailing ", " lead", "\t"}};
        // Empty rows in the middle and at the end must survive, so the row count reads back as 5,
        // not 4.
        QTest::newRow("empty rows between") << QList<QStringList>{{"a", "b"}, {}, {}, {"c"}, {}};
        QTest::newRow("characters beyond 16 bits")
            << QList<QStringList>{{QString::fromUtf8("\xF0\x9F\x8C\xA1 21.5"), "\xE2\x82\xAC"}};
    }
    // Each grid is written with both separators, read back, and compared cell for cell with the
    // grid it came from.
    void readsBackWhatItWrote()
    {
        QFETCH(QList<QStringList>, cells);
        const FlexGrid written = gridOf(cells);
        for (const QChar sep : {QChar(u','), QChar(u'\t')}) {
            const QByteArray text = written.toText(sep);
            // Cut in every way the file's pieces may fall, the text reads the same.
            for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5),
                                          FlexGrid::kReadPieceBytes}) {
                FlexGrid read;
                QVERIFY2(read.fromText(text, sep, piece), qPrintable(read.errorString()));
                compareGrids(read, written);
                // The same text as UTF-16, a surrogate pair cut anywhere.
                for (const bool littleEndian : {true, false}) {
                    FlexGrid wide;
                    // The UTF-8 text is decoded and encoded again as UTF-16 with a mark. Pieces of
                    // 1 or 3 bytes split code units and surrogate pairs.
                    QVERIFY2(
                        wide.fromText(utf16(QString::fromUtf8(text), littleEndian), sep, piece),
                        qPrintable(wide.errorString()));
                    compareGrids(wide, written);
                }
            }
        }
    }

    // Each data row is a script run on an Edits, plus whether the final grid must also survive a
    // write and a read.
    void keepsEveryCellThroughEdits_data()
    {
        // Rows written cell by cell are kept apart and packed later; rewritten packed rows
        // leave dead bytes that are cleared away. However the writes come, every cell stays.
        QTest::addColumn<EditScript>("edits");
        QTest::addColumn<bool>("readsBack"); // every line within the limits of a file
        QTest::newRow("a recording: sample rows appended, statistics rewritten each time")
            << EditScript([](Edits &e) {
                   // Rows are set before columns, so the model's 20 rows start out empty and read
                   // blank.
                   e.setRows(20);
                   e.setCols(12);
                   for (int c = 1; c < 12; ++c)
                       e.set(19, c, QStringLiteral("T%1").arg(c));
                   // Appends 300 rows, one per sample, while rows 7 and 11 to 16 are rewritten
                   // every time, so packed rows keep getting rewritten. The grid ends with 320
                   // rows.
                   for (int i = 1; i <= 300; ++i) {
                       e.addItem(QString());
                       const int r = e.grid.Rows() - 1;
                       for (int c = 1; c < 12; ++c)
                           e.set(r, c, QString::number(i * 10 + c / 10.0, 'f', 1));
                       e.set(7, 2, QString::number(i));
                       for (int row = 11; row <= 16; ++row)
                           e.set(row, 5, QString::number(i * row));
                   }
               })
            << true;
        QTest::newRow("writes anywhere, again and again") << EditScript([](Edits &e) {
            // A fixed seed makes the 20000 writes the same on every run, so a failure can be
            // reproduced.
            QRandomGenerator random(7);
            e.setCols(9);
            e.setRows(200);
            for (int i = 0; i < 20000; ++i) {
                // Every 97th step appends a row of 0 to 11 random fields, each ending in a tab.
                // Fields past the 9 columns are cut off in the model.
                if (i % 97 == 0) {
                    QString item;
                    for (int f = random.bounded(12); f > 0; --f)
                        item += someText(random) + u'\t';
                    e.addItem(item);
                }
                // The upper bound is exclusive, so rows go from -1 to Rows() and columns from -1
                // to 9. One index on each side is out of range for 9 columns, which the grid must
                // ignore.
                e.set(random.bounded(-1, e.grid.Rows() + 1), random.bounded(-1, 10),
                      someText(random));
            }
        }) << true;
        // 150 rows of 10 fields each, plus one cell rewritten afterwards.
        const auto fill = [](Edits &e) {
            e.setCols(10);
            for (int r = 0; r < 150; ++r)
                e.addItem(QStringLiteral("%1\ta\tb\tc\td\te\tf\tg\th\ti").arg(r));
            e.set(3, 8, QStringLiteral("loose"));
        };
        QTest::newRow("columns cut and widened again") << EditScript([fill](Edits &e) {
            fill(e);
            // Cutting to 4 columns drops columns 4 to 9 from every row. Widening back to 10 must
            // show them empty.
            e.setCols(4);
            e.setCols(10); // what was cut off does not come back
            e.set(5, 9, QStringLiteral("new"));
        }) << true;
        QTest::newRow("rows cut and added again") << EditScript([fill](Edits &e) {
            fill(e);
            // Rows 40 to 79 come back empty after the cut to 40 and the growth to 80.
            e.setRows(40);
            e.setRows(80);
            e.set(70, 1, QStringLiteral("later"));
        }) << true;
        QTest::newRow("cleared, then written") << EditScript([fill](Edits &e) {
            fill(e);
            e.clear();
            e.set(2, 2, QStringLiteral("after clear"));
            // Zero columns empties every row. The next addItem keeps only 3 of its 4 fields.
            e.setCols(0);
            e.setCols(3);
            e.addItem(QStringLiteral("x\ty\tz\tcut"));
        }) << true;
        QTest::newRow("a loaded file with ragged lines, then edited") << EditScript([](Edits &e) {
            QByteArray text;
            for (int r = 0; r < 500; ++r)
                text += QByteArray("a,").repeated(r % 7) + QByteArray::number(r) + '\n';
            e.load(text);
            // Column 6 lies past the end of most of these short lines, so writing there must grow
            // the row inside the grid.
            for (int r = 0; r < 500; r += 3)
                e.set(r, 6, QStringLiteral("past the end of line %1").arg(r));
            for (int r = 1; r < 500; r += 5)
                e.set(r, 0, QString());
            e.addItem(QStringLiteral("last"));
        }) << true;
        // A wide row packed after many short ones lands, when the short ones die, in front of
        // chunks too small for it: it must move to one that holds it.
        const QByteArray shortLines =
            QByteArray(",").append(QByteArray(60, 's')).append('\n').repeated(2800);
        // Each of the 2800 short lines is an empty field and 60 bytes. Row 2800 then holds a 200
        // KiB cell and a 50 KiB cell, and row 2801 holds "x,y".
        QTest::newRow("a wide row kept when cut columns leave the short rows empty")
            << EditScript([this, shortLines](Edits &e) {
                   e.loadFile(m_dir.filePath(QStringLiteral("wide-row.csv")),
                              shortLines + QByteArray(200 << 10, 'W') + ',' +
                                  QByteArray(50 << 10, 'w') + "\nx,y\n");
                   // With one column left, every short row is empty, since its first field is
                   // empty, while the wide row keeps its 200 KiB cell.
                   e.setCols(1);
                   compareWithModel(e.grid, e.model);
                   // Stops at the first mismatch, so the checks after it cannot pile up more
                   // failures from a grid that is already wrong.
                   if (QTest::currentTestFailed())
                       return;
                   // The second column comes back empty on every row, the wide row included.
                   e.setCols(2);
                   compareWithModel(e.grid, e.model);
                   if (QTest::currentTestFailed())
                       return;
                   e.set(2800, 1, QStringLiteral("again"));
                   e.set(5, 1, QStringLiteral("short"));
                   e.addItem(QStringLiteral("after\tall"));
               })
            << true;
        QTest::newRow("wide rows kept when the rows before them are emptied")
            << EditScript([shortLines](Edits &e) {
                   // Row 2800 holds cells of 150 KiB and 50 KiB, row 2801 a single 300 KiB cell,
                   // and row 2802 "x,y".
                   e.load(shortLines + QByteArray(150 << 10, 'A') + ',' +
                          QByteArray(50 << 10, 'a') + '\n' + QByteArray(300 << 10, 'B') +
                          "\nx,y\n");
                   // Blanking column 1 leaves the 2800 short rows with no text at all, in front of
                   // the wide rows.
                   for (int r = 0; r < 2800; ++r)
                       e.set(r, 1, QString());
                   e.set(2800, 0, QString());
                   compareWithModel(e.grid, e.model);
                   if (QTest::currentTestFailed())
                       return;
                   // Every 7th short row gets text again, so rows grow back beside wide rows that
                   // may have been moved.
                   for (int r = 0; r < 2800; r += 7)
                       e.set(r, 0, QStringLiteral("refilled %1").arg(r));
                   e.set(2801, 1, QStringLiteral("beside"));
               })
            << true;
        QTest::newRow("a row too large to pack among packed ones") << EditScript([](Edits &e) {
            e.setCols(3);
            e.setRows(5);
            // The cell is ASCII, so it takes kChunkBytes + 10 bytes, more than one chunk holds.
            // The script is marked false, so no text round trip is tried.
            e.set(2, 1, QString(int(PackedRows::kChunkBytes) + 10, u'L'));
            for (int r = 0; r < 200; ++r)
                e.addItem(QStringLiteral("row %1\tx").arg(r));
            e.set(2, 2, QStringLiteral("beside it"));
        }) << false;
    }
    // The script runs first. After that, the grid is compared with the model, a copy is checked
    // for independence, and the text round trip runs if the data row allows it.
    void keepsEveryCellThroughEdits()
    {
        QFETCH(EditScript, edits);
        QFETCH(bool, readsBack);
        Edits e;
        edits(e);
        // A QVERIFY failing inside a script returns only from that helper, so the failure is
        // checked here before going on.
        if (QTest::currentTestFailed())
            return;
        compareWithModel(e.grid, e.model);
        if (QTest::currentTestFailed())
            return;
        const FlexGrid copy = e.grid; // a copy keeps its cells when the grid moves on
        // Changing the original after the copy must leave the copy's cells as the model has them.
        e.grid.setTextMatrix(0, 0, QStringLiteral("changed"));
        compareWithModel(copy, e.model);
        for (const QChar sep : {QChar(u','), QChar(u'\t')}) {
            // When readsBack is false, the loop ends before either separator is tried.
            if (!readsBack)
                break;
            FlexGrid read;
            QVERIFY2(read.fromText(copy.toText(sep), sep), qPrintable(read.errorString()));
            compareGrids(read, copy);
        }
    }

    // Works on PackedRows directly. After ten full rewrites of one cell, the memory held may not
    // grow much past the packed size.
    void rewritesLeaveNoGarbage()
    {
        // Rewriting every packed row again and again: the dead bytes are cleared away, so
        // the rows take about what their cells do, and few rows are left loose.
        PackedRows rows;
        const QByteArray cells = "2026/01/02"
                                 "03:04:05"
                                 "21.1"
                                 "23.4"
                                 "19.8"
                                 "OPEN";
        // End offsets of 7 cells in cells: cell 0 is [0,0) and empty, cell 1 is [0,10), and cell 6
        // is [30,34), the last 4 bytes, which is why column 6 reads "OPEN".
        const quint32 ends[] = {0, 10, 18, 22, 26, 30, 34};
        for (int r = 0; r < 20000; ++r)
            rows.appendRow(cells.constData(), ends, 7);
        // The size of the freshly packed rows, used as the baseline for the limit below.
        const qint64 packed = rows.heldBytes();
        for (int pass = 1; pass <= 10; ++pass) {
            for (int r = 0; r < rows.rows(); ++r)
                rows.setCell(r, 4, QByteArray::number(pass * 100000 + r));
        }
        // Below three times the packed size, so dead bytes from old cell texts have to be cleared
        // away and cannot just pile up.
        QVERIFY2(
            rows.heldBytes() < 3 * packed,
            qPrintable(
                QStringLiteral("%1 bytes held, %2 when packed").arg(rows.heldBytes()).arg(packed)));
        // Rewritten rows may be kept loose for a while, but never more than kMaxLoose of them.
        QVERIFY(rows.looseRows() <= PackedRows::kMaxLoose);
        for (int r = 0; r < rows.rows(); ++r) {
            // Column 6 is checked as well, so the rewrites of column 4 are shown not to shift or
            // damage the cells after it.
            QCOMPARE(rows.cell(r, 4).toByteArray(), QByteArray::number(1000000 + r));
            QCOMPARE(rows.cell(r, 6).toByteArray(), QByteArray("OPEN"));
        }
    }

    void opensFilesOfOtherPrograms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("cells");
        // The same two rows with an empty first column are expected from every plain variant
        // below.
        const QList<QStringList> plain = {{"", "No", "Date"}, {"", "1", "2026/01/02"}};
        QTest::newRow("CRLF") << QByteArray(",No,Date\r\n,1,2026/01/02\r\n") << plain;
        QTest::newRow("LF") << QByteArray(",No,Date\n,1,2026/01/02\n") << plain;
        QTest::newRow("no line end at the end") << QByteArray(",No,Date\n,1,2026/01/02") << plain;
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF,No,Date\r\n,1,2026/01/02\r\n") << plain;
        QTest::newRow("every field quoted")
            << QByteArray("\"\",\"No\",\"Date\"\r\n\"\",\"1\",\"2026/01/02\"\r\n") << plain;
        const QString text = QStringLiteral(",No,Date\r\n,1,2026/01/02\r\n");
        QTest::newRow("UTF-16LE with byte order mark") << utf16(text, true) << plain;
        QTest::newRow("UTF-16BE with byte order mark") << utf16(text, false) << plain;
        // Short lines are padded with empty cells up to the widest line's 3 fields.
        QTest::newRow("lines of different lengths")
            << QByteArray("a\r\nb,c,d\r\n") << QList<QStringList>{{"a", "", ""}, {"b", "c", "d"}};
        // A quote is special only at the start of a field, so this one is kept as text.
        QTest::newRow("quote inside a plain field is text")
            << QByteArray("5\"5,x\r\n") << QList<QStringList>{{"5\"5", "x"}};
        QTest::newRow("the last code point and noncharacters are text")
            << QByteArray("\xF4\x8F\xBF\xBF,\xEF\xBF\xBE\r\n")
            << QList<QStringList>{
                   {QString::fromUtf8("\xF4\x8F\xBF\xBF"), QString::fromUtf8("\xEF\xBF\xBE")}};
        // The line limit counts characters, not bytes: this line is 3 MB.
        const QString euros(int(FlexGrid::kMaxLineChars), QChar(0x20AC));
        // Exactly kMaxLineChars characters, which is accepted, while the next data set's one more
        // is refused. Each character takes three bytes.
        QTest::newRow("a line of 1,048,576 three-byte characters")
            << euros.toUtf8() << QList<QStringList>{{euros}};
    }
    void opensFilesOfOtherPrograms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, cells);
        const QString path = writeFile(QStringLiteral("other.csv"), bytes);
        FlexGrid grid;
        QVERIFY2(grid.LoadGrid(path, FlexGrid::flexFileCommaText), qPrintable(grid.errorString()));
        compareGrids(grid, gridOf(cells));
        // A successful load also has to report loadOk, not just return true.
        QCOMPARE(grid.loadResult(), FlexGrid::loadOk);
    }

    // Each row gives the bytes, the expected result code and a substring of the reason the message
    // must contain.
    void refusesWhatIsNotSuchText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reason");
        const int malformed = FlexGrid::loadMalformed;
        const int tooLarge = FlexGrid::loadTooLarge;
        QTest::newRow("binary junk") << QByteArray("\x7F"
                                                   "ELF\x02\x01\x01\0\0\0\xFF\xFE\x80\x81",
                                                   14)
                                     << malformed << "not UTF-8 text";
        QTest::newRow("degree sign of another code page") << QByteArray("a,20\xB0"
                                                                        "C\r\n")
                                                          << malformed << "not UTF-8 text";
        QTest::newRow("unclosed quote") << QByteArray("a,b\r\nc,\"d\r\ne,f\r\n") << malformed
                                        << "begins in line 2 is not closed";
        QTest::newRow("text after a closing quote")
            << QByteArray("a\r\n\"b\"x,c\r\n") << malformed << "closing quote in line 2";
        QTest::newRow("overlong form of a slash")
            << QByteArray("a,\xC0\xAF\r\n") << malformed << "not UTF-8 text";
        QTest::newRow("overlong three-byte form")
            << QByteArray("a,\xE0\x80\xAF\r\n") << malformed << "not UTF-8 text";
        QTest::newRow("a surrogate encoded")
            << QByteArray("a,\xED\xA0\x80\r\n") << malformed << "not UTF-8 text";
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("a,\xF4\x90\x80\x80\r\n") << malformed << "not UTF-8 text";
        QTest::newRow("a character cut by a line end")
            << QByteArray("a,\xE2\x82\r\nb\r\n") << malformed << "not UTF-8 text";
        QTest::newRow("cut inside a character") << QByteArray("a,\xCB\x9A"
                                                              "C\r\nb,\xCB")
                                                << malformed << "ends inside a character";
        QTest::newRow("UTF-16 cut inside a character") << QByteArray("\xFF\xFE"
                                                                     "a\0b",
                                                                     5)
                                                       << malformed << "ends inside a character";
        QTest::newRow("UTF-16 cut inside a surrogate pair")
            << QByteArray("\xFF\xFE"
                          "a\0\x3C\xD8",
                          6)
            << malformed << "ends inside a character";
        QTest::newRow("UTF-16 lone high surrogate") << QByteArray("\xFF\xFE"
                                                                  "a\0\x3C\xD8,\0b\0",
                                                                  10)
                                                      << malformed << "not UTF-16 text";
        QTest::newRow("UTF-16 lone low surrogate") << QByteArray("\xFE\xFF"
                                                                 "\0a\xDC\x00\0b",
                                                                 8)
                                                     << malformed << "not UTF-16 text";
        // kMaxCols commas make kMaxCols + 1 fields on one line.
        QTest::newRow("one field more than the widest allowed")
            << QByteArray(FlexGrid::kMaxCols, ',') << tooLarge << "more than 256 fields";
        // Ragged lines would still make every saved line that wide.
        QTest::newRow("a million commas, a million line ends")
            << QByteArray(1000000, ',') + QByteArray(1000000, '\n') << tooLarge
            << "line 1 has more than 256 fields";
        // kMaxRows + 1 line ends make kMaxRows + 1 empty lines.
        QTest::newRow("more lines than allowed")
            << QByteArray(FlexGrid::kMaxRows + 1, '\n') << tooLarge << "more than 4,194,304 lines";
        // The first line has kMaxCols fields, and the kMaxCells / kMaxCols + 1 lines after it are
        // widened to that width, so rows times columns is one row's worth over kMaxCells.
        QTest::newRow("more cells than allowed")
            << QByteArray(FlexGrid::kMaxCols - 1, ',') +
                   QByteArray(FlexGrid::kMaxCells / FlexGrid::kMaxCols + 1, '\n')
            << tooLarge << "more than 67,108,864 cells";
        QTest::newRow("a line of 1,048,577 three-byte characters")
            << QString(int(FlexGrid::kMaxLineChars) + 1, QChar(0x20AC)).toUtf8() << tooLarge
            << "line 1 is longer than 1,048,576 characters";
        // 50 << 20 is 52,428,800 bytes with no line end, refused for its length.
        QTest::newRow("one line of 50 MB") << QByteArray(50 << 20, 'x') << tooLarge
                                           << "line 1 is longer than 1,048,576 characters";
        // The quote never closes, yet the field's length is what gets it refused.
        QTest::newRow("a quoted field of 50 MB")
            << "\"" + QByteArray(50 << 20, 'x') << tooLarge << "longer than 1,048,576 characters";
    }
    // The file is loaded first, then the same bytes from memory in small pieces. Both must fail
    // with the same code and reason and leave keptGrid's cells as they were.
    void refusesWhatIsNotSuchText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, reason);
        const QString path = writeFile(QStringLiteral("refused.csv"), bytes);
        QVERIFY(!path.isEmpty());
        FlexGrid grid = keptGrid();
        // LoadGrid must return false for every row here.
        QVERIFY(!grid.LoadGrid(path, FlexGrid::flexFileCommaText));
        QCOMPARE(int(grid.loadResult()), result);
        QVERIFY2(grid.errorString().contains(reason), qPrintable(grid.errorString()));
        compareGrids(grid, keptGrid());
        // The same refusal wherever the pieces read cut a character.
        for (const qsizetype piece : {1, 2, 3, 5}) {
            FlexGrid pieces = keptGrid();
            QVERIFY(!pieces.fromText(bytes, u',', piece));
            QCOMPARE(int(pieces.loadResult()), result);
            QVERIFY2(pieces.errorString().contains(reason), qPrintable(pieces.errorString()));
            compareGrids(pieces, keptGrid());
        }
    }

    void stopsReadingWhereRefused_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<qint64>("limitAt"); // bytes read when the limit is passed
        QTest::addColumn<QString>("reason");
        // The line count passes kMaxRows at byte kMaxRows + 1, since each byte is one line.
        QTest::newRow("endless empty lines")
            << QByteArray("\n") << qint64(FlexGrid::kMaxRows) + 1 << "more than 4,194,304 lines";
        // kMaxCols commas make kMaxCols + 1 fields, one over the limit.
        QTest::newRow("endless commas")
            << QByteArray(",") << qint64(FlexGrid::kMaxCols) << "line 1 has more than 256 fields";
        // The first byte past kMaxLineChars ASCII characters passes the line limit.
        QTest::newRow("one endless line") << QByteArray("x") << qint64(FlexGrid::kMaxLineChars) + 1
                                          << "line 1 is longer than 1,048,576 characters";
    }
    void stopsReadingWhereRefused()
    {
        // A stream (a pipe, a device) tells no size: the reader must give up where the limit
        // is passed, with the limit's message, not read on to the end that never comes.
        QFETCH(QByteArray, pattern);
        QFETCH(qint64, limitAt);
        QFETCH(QString, reason);
        EndlessDevice stream(pattern);
        FlexGrid grid = keptGrid();
        // The overload that reads from a QIODevice is used, so the grid gets no file size to
        // check.
        QVERIFY(!grid.LoadGrid(stream, FlexGrid::flexFileCommaText));
        QCOMPARE(grid.loadResult(), FlexGrid::loadTooLarge);
        QVERIFY2(grid.errorString().contains(reason), qPrintable(grid.errorString()));
        // The reader may overshoot the point where the limit is passed by at most one read piece
        // of kReadPieceBytes.
        QVERIFY2(stream.served() <= limitAt + FlexGrid::kReadPieceBytes,
                 qPrintable(QStringLiteral("%1 bytes read").arg(stream.served())));
        compareGrids(grid, keptGrid());
    }

    void refusesFilesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::newRow("gone") << QStringLiteral("gone.csv") << int(FlexGrid::loadUnreadable);
        QTest::newRow("a folder") << QStringLiteral("folder.csv") << int(FlexGrid::loadUnreadable);
        // Only this row expects loadTooLarge. The other two cannot be opened as files.
        QTest::newRow("2 GB") << QStringLiteral("huge.csv") << int(FlexGrid::loadTooLarge);
    }
    void refusesFilesThatCannotBeRead()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        // mkpath also succeeds when the folder already exists, so each data row can run this line
        // again.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.csv")));
        {
            // Sparse: it takes no room on the disk, and the reader must not read it.
            QFile huge(m_dir.filePath(QStringLiteral("huge.csv")));
            // Opening write-only empties any file left by an earlier row, and resize then sets it
            // back to 2 GiB.
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // qint64(2) << 30 is 2,147,483,648 bytes, that is 2,048 MiB, the figure the message
            // must show.
            QVERIFY(huge.resize(qint64(2) << 30));
        }
        FlexGrid grid = keptGrid();
        // gone.csv is never created, and folder.csv is a directory.
        QVERIFY(!grid.LoadGrid(m_dir.filePath(name), FlexGrid::flexFileCommaText));
        QCOMPARE(int(grid.loadResult()), result);
        QVERIFY(!grid.errorString().isEmpty());
        // An unreadable file's message must name the file, and the too-large one must name its
        // size.
        if (result == FlexGrid::loadUnreadable)
            QVERIFY2(grid.errorString().contains(name), qPrintable(grid.errorString()));
        else
            QVERIFY2(grid.errorString().contains(QStringLiteral("2,048 MB")),
                     qPrintable(grid.errorString()));
        compareGrids(grid, keptGrid());
    }

    void regressionInputs()
    {
        // Inputs that once broke a reader: each is read or refused, and what is read writes
        // out and reads back the same.
        const QDir corpus(
            QDir::cleanPath(QStringLiteral(VK510_TEST_DATA "/../fuzz/corpus/fuzz_datafile")));
        // The list must not be empty, so the test fails if the corpus directory is missing rather
        // than passing with nothing read.
        const QStringList names = corpus.entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QFile file(corpus.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QChar sep : {QChar(u','), QChar(u'\t')}) {
                FlexGrid grid;
                // A refusal is acceptable here as long as it comes with a non-OK result and a
                // message.
                if (!grid.fromText(bytes, sep)) {
                    QVERIFY2(grid.loadResult() != FlexGrid::loadOk, qPrintable(name));
                    QVERIFY2(!grid.errorString().isEmpty(), qPrintable(name));
                    continue;
                }
                FlexGrid again;
                // Anything that was read must survive writing and reading again unchanged.
                QVERIFY2(again.fromText(grid.toText(sep), sep), qPrintable(name));
                compareGrids(again, grid);
            }
        }
    }

    void printsEveryCell()
    {
        // A sheet of the usual shape: row 0 and column 0 take no room, every other cell is
        // printed, row after row, over as many pages as needed.
        FlexGrid grid;
        grid.setCols(12);
        grid.setRows(20);
        // Row 0 and column 0 are given zero size, so they take no room on the page.
        grid.setRowHeight(0, 0);
        grid.setColWidth(0, 0);
        grid.setTextMatrix(1, 1, QStringLiteral("Title"));
        grid.setTextMatrix(1, 2, QStringLiteral("Real Time Data"));
        grid.setTextMatrix(5, 2,
                           QString::fromUtf8("\xCB\x9A"
                                             "C"));
        const QStringList titles = {"No", "Date", "Time",  "Set",   "T1",  "T2",
                                    "T3", "T4",   "T1-T2", "T3-T4", "Unit"};
        for (int c = 0; c < titles.size(); ++c)
            grid.setTextMatrix(19, c + 1, titles[c]);
        const int samples = 150;
        for (int i = 1; i <= samples; ++i) {
            // Samples are appended after the 20 existing rows, so they end up in rows 20 to 169.
            grid.AddItem(QString());
            const int r = grid.Rows() - 1;
            grid.setTextMatrix(r, 1, QString::number(i));
            grid.setTextMatrix(r, 2, QStringLiteral("2026/01/02"));
            grid.setTextMatrix(r, 3, QTime(3, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")));
            for (int c = 4; c <= 10; ++c)
                grid.setTextMatrix(r, c, QString::number(c * 10 + i / 10.0, 'f', 1));
            grid.setTextMatrix(r, 11, QStringLiteral("OPEN"));
        }
        // An empty list, which a failed print or pdftotext gives, fails the page count check.
        const QStringList pages = printToText(grid);
        QVERIFY2(pages.size() > 1, "150 rows fill more than one page");
        const QStringList lines = pages.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        // Every sample's cells stand on one line, in column order, and the samples follow
        // each other in order.
        int at = 0;
        for (int i = 1; i <= samples; ++i) {
            // Column 1 holds i, column 3 the time, column 4 holds 40 + i/10 and column 10 holds
            // 100 + i/10, and the line ends with OPEN. For i 7 that is 7, 03:00:07, 40.7, then
            // later 100.7 and OPEN.
            const QRegularExpression line(
                QStringLiteral("^\\s*%1\\s+2026/01/02\\s+%2\\s+%3\\s.*\\s%4\\s+OPEN\\s*$")
                    .arg(i)
                    .arg(QTime(3, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")))
                    .arg(QString::number(40 + i / 10.0, 'f', 1))
                    .arg(QString::number(100 + i / 10.0, 'f', 1)));
            // at only moves forward, so each sample has to stand on a later or the same line than
            // the one before it. A sample that is missing or out of order runs at to the end.
            while (at < lines.size() && !line.match(lines[at]).hasMatch())
                ++at;
            QVERIFY2(at < lines.size(),
                     qPrintable(QStringLiteral("sample %1 printed in order").arg(i)));
        }
        // Joined without separators, so the texts can be searched for across page boundaries.
        const QString all = pages.join(QString());
        QVERIFY(all.contains(QStringLiteral("Real Time Data")));
        QVERIFY(all.contains(QString::fromUtf8("\xCB\x9A"
                                               "C")));
        QVERIFY(QRegularExpression(QStringLiteral("No\\s+Date\\s+Time\\s+Set\\s+T1\\s+T2\\s+T3\\s+"
                                                  "T4\\s+T1-T2\\s+T3-T4\\s+Unit"))
                    .match(all)
                    .hasMatch());
    }

    void printsWideSheetInBands()
    {
        // Columns too wide for one page go on in a band of their own after all rows of the
        // first band.
        FlexGrid grid;
        grid.setCols(3);
        const int rows = 120;
        for (int r = 0; r < rows; ++r) {
            grid.AddItem(QString());
            grid.setTextMatrix(r, 0, QStringLiteral("left%1").arg(r));
            // About 60 characters per cell, so three columns do not fit across one portrait A4
            // page.
            grid.setTextMatrix(r, 1, QStringLiteral("wide%1 ").arg(r) + QString(60, u'w'));
            grid.setTextMatrix(r, 2, QStringLiteral("right%1 ").arg(r) + QString(60, u'r'));
        }
        const QString all = printToText(grid).join(QString());
        // The last row's left cell has to come before the first right cell, so the whole first
        // band is printed before the second starts.
        const qsizetype lastOfFirstBand = all.indexOf(QStringLiteral("left%1").arg(rows - 1));
        // The trailing space keeps "right0 " from matching inside a longer label. The same goes
        // for "wide1 " and "wide10 " in the loop below.
        const qsizetype firstOfSecondBand = all.indexOf(QStringLiteral("right0 "));
        QVERIFY(lastOfFirstBand >= 0);
        QVERIFY(firstOfSecondBand > lastOfFirstBand);
        for (int r = 0; r < rows; ++r) {
            QVERIFY(all.contains(QStringLiteral("wide%1 ").arg(r)));
            QVERIFY(all.contains(QStringLiteral("right%1 ").arg(r)));
        }
    }

  private:
    /// Prints the grid into a PDF and reads its text back, one entry per page.
    QStringList printToText(FlexGrid &grid)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("grid.pdf"));
        // Removes the PDF of an earlier print, so a print that fails cannot leave old pages to be
        // read.
        QFile::remove(pdf);
        // Sets up the printer that CommonDialog::Printer returns to write a PDF to pdf, on
        // portrait A4.
        QPrinter &printer = CommonDialog::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        if (!grid.PrintGrid())
            return {};
        QProcess pdftotext;
        // -layout keeps cells that share a row on one text line, and "-" sends the text to
        // standard output.
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Gives up with an empty list if pdftotext does not finish within 60 seconds or exits with
        // an error.
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
            return {};
        // pdftotext ends each page with a form feed, so splitting on it gives one entry per page.
        QStringList pages =
            QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
        // The form feed after the last page leaves an empty entry, which is not a page and is
        // dropped.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
};

// Q_OBJECT sits in this .cpp file, so the moc output for it is included here after the class.
QTEST_MAIN(TestDataFile)
#include "tst_datafile.moc"
