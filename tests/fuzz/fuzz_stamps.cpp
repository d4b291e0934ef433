// Sample time stamps, whatever their text: the codes a table and the trend chart keep for
// them give back what a plain model of them holds, however many texts there are and
// however few numbers a code holds for a pair of texts.
//
// The first byte of the input picks the width of those numbers (1 to 24 bits, small ones
// to reach the end of them); the rest is a list of texts, one a line. A line with a "|" is a
// date and a time shown apart.

#include "link/SampleStamp.h"
#include "platform/FlexGrid.h"
#include "tests/fuzz/FuzzCheck.h"
#include "views/PointTimeTexts.h"
#include "views/StampTexts.h"
#include "views/TableStamps.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

constexpr int kMaxTexts = 200;

/// A date-and-time text read as the table reads a sample's stamp, worked out plainly: six
/// numbers of at most 99999 each, "y/m/d h:m:s" with blanks between date and time and
/// around the whole, that make a real date and time; written "yyyy/mm/dd" and "hh:mm:ss".
bool plainSplit(const QString &text, QString &date, QString &time)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]+)/([0-9]+)/([0-9]+) +([0-9]+):([0-9]+):([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        const QString digits = m.captured(i + 1);
        qint64 v = 0;
        for (const QChar c : digits)
            v = std::min<qint64>(v * 10 + (c.unicode() - u'0'), 1000000);
        if (v > 99999)
            return false;
        n[i] = int(v);
    }
    if (!QDate::isValid(n[0], n[1], n[2]) || n[3] > 23 || n[4] > 59 || n[5] > 59)
        return false;
    date = QStringLiteral("%1/%2/%3")
               .arg(n[0], 4, 10, QLatin1Char('0'))
               .arg(n[1], 2, 10, QLatin1Char('0'))
               .arg(n[2], 2, 10, QLatin1Char('0'));
    time = QStringLiteral("%1:%2:%3")
               .arg(n[3], 2, 10, QLatin1Char('0'))
               .arg(n[4], 2, 10, QLatin1Char('0'))
               .arg(n[5], 2, 10, QLatin1Char('0'));
    return true;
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
        // A store row's cells read as the text they make.
        if (bar >= 0) {
            const QByteArray cellDate = line.left(line.indexOf('|'));
            const QByteArray cellTime = line.mid(line.indexOf('|') + 1);
            const QString whole = FlexGrid::TextOf(cellDate) + u' ' + FlexGrid::TextOf(cellTime);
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
