// Sample time stamps, whatever their text: the reading of a stamp (its six numbers, whether
// they make a real date and time, the date and time it writes), the cells the data store
// writes with it, and the codes a table and the trend chart keep give back what a plain
// model holds, however many texts there are and however few numbers a code holds for a
// pair of texts.
//
// The first byte of the input picks the width of those numbers (1 to 24 bits, small ones
// to reach the end of them); the rest is a list of texts, one a line. A line with a "|" is a
// date and a time shown apart.

#include "link/SampleStamp.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "tests/fuzz/FuzzCheck.h"
#include "views/rules/PointTimeTexts.h"
#include "views/rules/StampCode.h"
#include "views/rules/StampTexts.h"
#include "views/rules/TableStamps.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

constexpr int kMaxTexts = 200;

/// The six numbers of a date-and-time text read as a sample's stamp, worked out plainly:
/// "y/m/d h:m:s", blanks between date and time and around the whole, each number at most
/// 99999. False for any other text.
bool plainRead(const QString &text, int (&n)[6])
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]+)/([0-9]+)/([0-9]+) +([0-9]+):([0-9]+):([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    for (int i = 0; i < 6; ++i) {
        const QString digits = m.captured(i + 1);
        qint64 v = 0;
        for (const QChar c : digits)
            v = std::min<qint64>(v * 10 + (c.unicode() - u'0'), 1000000);
        if (v > 99999)
            return false;
        n[i] = int(v);
    }
    return true;
}

bool plainReal(const int (&n)[6])
{
    return QDate::isValid(n[0], n[1], n[2]) && n[3] <= 23 && n[4] <= 59 && n[5] <= 59;
}

QString plainDate(const int (&n)[6])
{
    return QStringLiteral("%1/%2/%3")
        .arg(n[0], 4, 10, QLatin1Char('0'))
        .arg(n[1], 2, 10, QLatin1Char('0'))
        .arg(n[2], 2, 10, QLatin1Char('0'));
}

QString plainTime(const int (&n)[6])
{
    return QStringLiteral("%1:%2:%3")
        .arg(n[3], 2, 10, QLatin1Char('0'))
        .arg(n[4], 2, 10, QLatin1Char('0'))
        .arg(n[5], 2, 10, QLatin1Char('0'));
}

/// A date-and-time text read as a sample's stamp: written "yyyy/mm/dd" and "hh:mm:ss" when
/// its numbers make a real date and time.
bool plainSplit(const QString &text, QString &date, QString &time)
{
    int n[6];
    if (!plainRead(text, n) || !plainReal(n))
        return false;
    date = plainDate(n);
    time = plainTime(n);
    return true;
}

/// A reading of a stamp matches the plain one: read or not as expected, and then whether
/// the numbers make a real date and time and the texts they write.
void checkReading(const SampleStamp &stamp, bool read, bool expected, const int (&n)[6])
{
    FUZZ_CHECK(read == expected);
    if (!read) {
        FUZZ_CHECK(!stamp.IsReal());
        return;
    }
    FUZZ_CHECK(stamp.IsReal() == plainReal(n));
    FUZZ_CHECK(stamp.Date() == plainDate(n));
    FUZZ_CHECK(stamp.Time() == plainTime(n));
}

/// What a code must give back: its whole text, its date and its time.
struct Kept {
    StampTexts::Code code;
    QString text;
    QString date;
    QString time;
};

/// The date and time a stamp's code gives: a packed stamp splits at the blank, any other
/// whole text is its date.
void wholeParts(const QString &text, bool packed, QString &date, QString &time)
{
    date = packed ? text.left(10) : text;
    time = packed ? text.mid(11) : QString();
}

bool packs(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    return form.match(text).hasMatch();
}

/// A date cell "dddd/dd/dd" and a time cell "dd:dd:dd", byte for byte.
bool packsCells(const QByteArray &date, const QByteArray &time)
{
    static const QRegularExpression dateForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}/[0-9]{2}/[0-9]{2}")));
    static const QRegularExpression timeForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    return dateForm.match(QString::fromLatin1(date)).hasMatch() &&
           timeForm.match(QString::fromLatin1(time)).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int bits = 1 + data[0] % StampTexts::PairIndexBits;
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)).split('\n');

    StampTexts texts(bits);
    std::vector<Kept> kept;
    TableStamps table;
    // The data store takes each text as a sample's stamp.
    RawData.Model = mcUnknown;
    DataSheet store;
    InitDataGrid(store, dmRealTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    PointTimeTexts points;
    points.Reset();
    QStringList pointModel{QString()};
    for (int k = 0; k < lines.size() && k < kMaxTexts; ++k) {
        const QByteArray &line = lines[k];
        const QString text = FlexGrid::TextOf(line);
        const int bar = int(text.indexOf(u'|'));
        Kept entry;
        if (bar >= 0) {
            const QString date = text.left(bar);
            const QString time = text.mid(bar + 1);
            entry = {texts.OfPair(date, time), date + u' ' + time, date, time};
        } else if (k % 2 == 0) {
            entry.code = texts.OfText(text);
            entry.text = text;
            wholeParts(text, packs(text), entry.date, entry.time);
        } else {
            entry = {texts.KeepWhole(text), text, text, QString()};
        }
        kept.push_back(entry);

        // The stamp's numbers, fast path or not, and what they write.
        int n[6] = {};
        SampleStamp stamp;
        const bool read = stamp.Read(text);
        checkReading(stamp, read, plainRead(text, n), n);
        // Numbers that fit the padded text pack as that text does.
        if (read) {
            quint64 fromNumbers = 0;
            const bool fits =
                n[0] <= 9999 && n[1] <= 99 && n[2] <= 99 && n[3] <= 99 && n[4] <= 99 && n[5] <= 99;
            FUZZ_CHECK(StampCode::Pack(stamp, fromNumbers) == fits);
            quint64 fromText = 0;
            if (fits)
                FUZZ_CHECK(StampCode::Text(fromNumbers) == plainDate(n) + u' ' + plainTime(n));
            if (StampCode::Pack(text, fromText))
                FUZZ_CHECK(fits && fromText == fromNumbers);
        }

        // The table shows a sample's stamp split and padded, or the text as it came.
        QString date;
        QString time;
        const bool split = plainSplit(text, date, time);
        QString d;
        QString t;
        FUZZ_CHECK(SampleStamp::Split(text, d, t) == split);
        if (split)
            FUZZ_CHECK(d == date && t == time);
        const TableStamps::Code code = table.OfText(text);
        FUZZ_CHECK(table.Date(code) == (split ? date : text));
        FUZZ_CHECK(table.Time(code) == (split ? time : QString()));

        // The store writes the same date and time, or keeps the text in both cells; the
        // table reads its row as it read the text.
        ConvData.DateTime = text;
        AddDataRow(store);
        const int row = store.Rows() - 1;
        FUZZ_CHECK(store.TextMatrix(row, SheetDateCol) == (split ? date : text));
        FUZZ_CHECK(store.TextMatrix(row, SheetTimeCol) == (split ? time : text));
        const TableStamps::Code fromStore =
            table.OfCells(store.cellUtf8(row, SheetDateCol), store.cellUtf8(row, SheetTimeCol));
        FUZZ_CHECK(table.Date(fromStore) == table.Date(code));
        FUZZ_CHECK(table.Time(fromStore) == table.Time(code));

        // A store row's cells read as the text they make.
        if (bar >= 0) {
            const QByteArray cellDate = line.left(line.indexOf('|'));
            const QByteArray cellTime = line.mid(line.indexOf('|') + 1);
            const bool padded = packsCells(cellDate, cellTime);
            int c[6] = {};
            if (padded)
                plainRead(QString::fromLatin1(cellDate + ' ' + cellTime), c);
            const bool cellsRead = stamp.ReadCells(cellDate, cellTime);
            checkReading(stamp, cellsRead, padded, c);

            // Two cells holding one text are a stamp the store kept whole in both.
            const QString dateText = FlexGrid::TextOf(cellDate);
            const QString timeText = FlexGrid::TextOf(cellTime);
            const QString whole = dateText == timeText ? dateText : dateText + u' ' + timeText;
            const bool wholeSplit = plainSplit(whole, date, time);
            const TableStamps::Code cells = table.OfCells(cellDate, cellTime);
            FUZZ_CHECK(table.Date(cells) == (wholeSplit ? date : whole));
            FUZZ_CHECK(table.Time(cells) == (wholeSplit ? time : QString()));
            points.Append(cellDate, cellTime);
            pointModel << whole;
        } else {
            points.Append(text);
            pointModel << text;
        }
        if (k % 5 == 4 && pointModel.size() > 1) {
            // An entry written again, as a live sample fills the one kept for it.
            const int at = int(k % pointModel.size());
            points.Set(at, text);
            pointModel[at] = text;
        }
    }

    // Every code still gives back its own texts, and no two texts share a code.
    for (const Kept &e : kept) {
        FUZZ_CHECK(texts.Text(e.code) == e.text);
        FUZZ_CHECK(texts.Date(e.code) == e.date);
        FUZZ_CHECK(texts.Time(e.code) == e.time);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            if (kept[i].code == kept[j].code)
                FUZZ_CHECK(kept[i].text == kept[j].text && kept[i].date == kept[j].date);
        }
    }
    FUZZ_CHECK(points.Size() == pointModel.size());
    for (int k = 0; k < points.Size(); ++k)
        FUZZ_CHECK(points.At(k) == pointModel[k]);
    return 0;
}
