// Every view of the data held says the same of each sample and of each summary: the data
// store, Data Information, the table windows with their charts, the graph, and the files
// saved from the store and opened again. Two roads lead there: a recording against the meter
// simulator, and a file built by the store's own routines from cell texts the meter could
// not send. Each sample's value and each summary is read in every view and compared with
// plain models of the rules: an input read through the range test of the sheet's
// thermocouple, a difference made from its inputs, a text that is no value kept as it came,
// the mean and the extremes of what is read, and a stamp shown as it reads. A failing case
// lists every disagreement it found.

#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/DataSheet.h"
#include "main/frmLogProcess.h"
#include "main/frmMdiMain.h"
#include "main/modDataStore.h"
#include "platform/CommonDialog.h"
#include "platform/ShowMsg.h"
#include "tests/support/ChartPoints.h"
#include "tests/support/MainWindowRig.h"
#include "tests/support/MeterRecording.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/PlainDiffTemp.h"
#include "tests/support/RecordingView.h"
#include "tests/support/SwappableMeter.h"
#include "views/GraphChart.h"
#include "views/TableChart.h"
#include "views/frmDataInfo.h"
#include "views/frmGraphData.h"
#include "views/frmTableData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace
{

constexpr int kPort = 7;
const QStringList kChannels = {"T1", "T2", "T3", "T4", "T1-T2", "T3-T4"};
// The marks as the user reads them; the second has its leading blank.
const QString kOfl = QStringLiteral("OFL");
const QString kNegOfl = QStringLiteral(" -OFL");
const QString kOpen = QStringLiteral("OPEN");
const QString kSymbols[] = {QStringLiteral("\u02DAC"), QStringLiteral("K"),
                            QStringLiteral("\u02DAF")};
const QByteArray kUnitSetting[] = {"0", "1", "2"};

// ------------------------------------------------------------------ plain models

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

/// A number of tenths written "#0.0".
QString tenthsText(qint64 tenths)
{
    const qint64 a = tenths < 0 ? -tenths : tenths;
    return QStringLiteral("%1%2.%3").arg(tenths < 0 ? "-" : "").arg(a / 10).arg(a % 10);
}

/// num / den rounded half away from zero (den > 0).
qint64 roundHalfAway(qint64 num, qint64 den)
{
    const qint64 a = num < 0 ? -num : num;
    const qint64 q = (2 * a + den) / (2 * den);
    return num < 0 ? -q : q;
}

constexpr qint64 kMicroPerTenth = 100000;

/// The grammar of a number: decimal digits with an optional point (a digit on one side at
/// least) and exponent, a sign, blanks around. Captures sign, whole digits, fraction
/// digits, exponent.
const QRegularExpression &numberGrammar()
{
    static const QRegularExpression grammar(
        QStringLiteral("^ *([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))? *$"));
    return grammar;
}

/// A text that reads as a number by the grammar, however far: its value in single
/// precision, a number beyond it as the infinity of its sign (how the range test and a
/// difference take it).
std::optional<float> singleOf(const QString &text)
{
    const QRegularExpressionMatch m = numberGrammar().match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    return std::strtof(text.trimmed().toLatin1().constData(), nullptr);
}

/// A value text: a number by the grammar of a size single precision holds. Exact in
/// millionths where the text has no more decimals than that.
struct Number {
    double value = 0;
    bool exact = false;
    qint64 micro = 0;
};

std::optional<Number> numberOf(const QString &text)
{
    const QRegularExpressionMatch m = numberGrammar().match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    bool ok = false;
    Number n;
    n.value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n.value) || std::fabs(n.value) > double(FLT_MAX))
        return std::nullopt;
    if (m.captured(4).isEmpty() && m.captured(2).size() <= 11 && m.captured(3).size() <= 6) {
        const qint64 whole = m.captured(2).toLongLong();
        const qint64 fraction = m.captured(3).leftJustified(6, QLatin1Char('0')).toLongLong();
        n.micro = whole * 1000000 + fraction;
        if (m.captured(1) == QLatin1String("-"))
            n.micro = -n.micro;
        n.exact = true;
    } else if (std::fabs(n.value) < 1e11) {
        const double micro = n.value * 1e6;
        n.exact = std::fabs(micro - std::round(micro)) < 1e-3;
        n.micro = qint64(std::llround(micro));
    }
    return n;
}

/// A table cell's number, shown "#,##0.0"; nothing for any other text.
std::optional<Number> shownNumberOf(const QString &text)
{
    static const QRegularExpression shown(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d$"));
    if (!shown.match(text).hasMatch())
        return std::nullopt;
    return numberOf(QString(text).remove(QLatin1Char(',')));
}

/// Whether two numbers are the same value: exactly where both are exact, else to single
/// precision's digits.
bool sameNumber(const Number &a, const Number &b)
{
    if (a.exact && b.exact)
        return a.micro == b.micro;
    return std::fabs(a.value - b.value) <=
           1e-6 * std::max({1.0, std::fabs(a.value), std::fabs(b.value)});
}

/// Whether two texts are the same value: numbers by their value, other texts as they are.
bool sameValue(const QString &a, const QString &b)
{
    const std::optional<Number> x = numberOf(a);
    const std::optional<Number> y = numberOf(b);
    if (x && y)
        return sameNumber(*x, *y);
    return a == b;
}

/// A single-precision number written with at most 7 significant digits.
QString sevenDigits(float f)
{
    return QString::number(double(f), 'g', 7);
}

/// A decimal text rounded half away from zero to one decimal and written "#0.0", worked on
/// its digits so that nothing but the rounding changes the value; a zero has no sign.
QString oneDecimal(const QString &decimal)
{
    const QRegularExpressionMatch m = numberGrammar().match(decimal);
    Q_ASSERT(m.hasMatch());
    QString digits = m.captured(2) + m.captured(3);
    qsizetype point = m.captured(2).size() + m.captured(4).toInt();
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    // The tenths and the digit that decides them.
    if (digits.size() < point + 2)
        digits.append(QString(point + 2 - digits.size(), QLatin1Char('0')));
    QString kept = digits.left(point + 1);
    if (digits[point + 1] >= QLatin1Char('5')) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == QLatin1Char('9'))
            kept[i--] = QLatin1Char('0');
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    QString whole = kept.left(kept.size() - 1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString text = whole + QLatin1Char('.') + kept.right(1);
    const bool negative = m.captured(1) == QLatin1String("-") && text != QLatin1String("0.0");
    return (negative ? QStringLiteral("-") : QString()) + text;
}

/// A reading as a table shows it: a number "#,##0.0", rounded as oneDecimal rounds it with a
/// comma between each three digits before the point; any other text (a mark, a text that
/// is no value) as it is.
QString tableText(const QString &reading)
{
    if (!numberOf(reading))
        return reading;
    QString text = oneDecimal(reading);
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype i = text.indexOf(QLatin1Char('.')) - 3; i > digitsFrom; i -= 3)
        text.insert(i, QLatin1Char(','));
    return text;
}

bool tableShows(const QString &table, const QString &reading)
{
    return table == tableText(reading);
}

/// A reading of the meter (tenths of a degree Fahrenheit) as a recording shows it in unit:
/// converted in single precision, cut (not rounded) to a tenth, in tenths.
qint64 shownTenths(int tenthsF, int unit)
{
    const float f = float(tenthsF) / 10.0f;
    float t = f;
    if (unit != ucFahrenheit) {
        t = (f - 32.0f) * 5.0f / 9.0f;
        if (unit == ucKelvin)
            t += 273.15f;
        t = sevenDigits(t).toFloat();
    }
    const float times10 = t * 10.0f;
    return qint64(std::trunc(sevenDigits(times10).toDouble()));
}

/// The thermocouple's limits in tenths of a degree Fahrenheit, by its type.
struct Limits {
    int high;
    int low;
};
Limits limitsOf(qint16 thType)
{
    switch (thType) {
    case ttJ:
        return {21920, -3460};
    case ttE:
        return {18320, -2380};
    case ttT:
        return {7520, -4180};
    default:
        return {24980, -3280};
    }
}

/// A sheet's limits in its unit: as the range test compares them (single precision) and
/// where a chart draws the marks.
struct Range {
    float high = 0;
    float low = 0;
    double highValue = 0;
    double lowValue = 0;
};
Range rangeOf(qint16 thType, int unit)
{
    const Limits l = limitsOf(thType);
    const QString high = tenthsText(shownTenths(l.high, unit));
    const QString low = tenthsText(shownTenths(l.low, unit));
    return {*singleOf(high), *singleOf(low), high.toDouble(), low.toDouble()};
}

/// An input cell read through the range test: a number at or above the upper limit "OFL",
/// at or below the lower one " -OFL"; any other text as it is.
QString rangeTested(const QString &text, const Range &range)
{
    const std::optional<float> v = singleOf(text);
    if (!v)
        return text;
    if (*v >= range.high)
        return kOfl;
    if (*v <= range.low)
        return kNegOfl;
    return text;
}

/// A reading as a recording stores it: the open mark, the over-range marks at and beyond the
/// type K limits, else the shown number.
QString shownReading(const QString &reading, int unit)
{
    if (reading == QLatin1String("open"))
        return kOpen;
    return rangeTested(tenthsText(shownTenths(reading.toInt(), unit)), rangeOf(ttK, unit));
}

/// The difference a − b as every view holds it: a through the range test, b as it is; an
/// open or damaged side gives "OPEN"; then the marks; else the single-precision difference
/// written with 7 significant digits, then to one decimal.
QString differenceOf(const QString &first, const QString &b, const Range &range)
{
    return PlainDiffTemp::Of(
        first, b, [&range](const QString &a) { return rangeTested(a, range); }, singleOf,
        [](float d) { return oneDecimal(sevenDigits(d)); });
}

/// The date and time a stamp text reads as: "y/m/d h:m:s" in runs of digits that make a
/// real date and time, written "yyyy/mm/dd" and "hh:mm:ss"; nothing for any other text.
std::optional<std::pair<QString, QString>> readStamp(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^ *(\\d{1,5})/(\\d{1,5})/(\\d{1,5}) +(\\d{1,5}):(\\d{1,5}):(\\d{1,5}) *$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int n[6];
    for (int i = 0; i < 6; ++i)
        n[i] = m.captured(i + 1).toInt();
    if (n[0] < 1 || !QDate::isValid(n[0], n[1], n[2]) || !QTime::isValid(n[3], n[4], n[5]))
        return std::nullopt;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return std::make_pair(
        QStringLiteral("%1/%2/%3").arg(n[0], 4, 10, QLatin1Char('0')).arg(two(n[1]), two(n[2])),
        QStringLiteral("%1:%2:%3").arg(two(n[3]), two(n[4]), two(n[5])));
}

/// The summaries of one column of readings, as a plain reading of them gives them.
struct Summary {
    int maxSample = 0; // 0: no number
    int minSample = 0;
    int count = 0; // numbers and over-range marks
    QString mean;  // "#0.0" of the numbers' mean; "0.0" with none
    std::optional<Number> meanNumber;
};

Summary summaryOf(const QStringList &texts)
{
    Summary s;
    qint64 microSum = 0;
    double sum = 0;
    bool exact = true;
    int numbers = 0;
    double max = 0;
    double min = 0;
    for (int k = 1; k <= texts.size(); ++k) {
        const QString &text = texts[k - 1];
        const std::optional<Number> n = numberOf(text);
        if (!n) {
            s.count += (text == kOfl || text == kNegOfl) ? 1 : 0;
            continue;
        }
        ++s.count;
        ++numbers;
        // Ties keep the earlier sample.
        if (s.maxSample == 0 || n->value > max) {
            max = n->value;
            s.maxSample = k;
        }
        if (s.minSample == 0 || n->value < min) {
            min = n->value;
            s.minSample = k;
        }
        exact = exact && n->exact;
        microSum += n->exact ? n->micro : 0;
        sum += n->value;
    }
    if (numbers == 0) {
        s.mean = QStringLiteral("0.0");
        s.meanNumber = numberOf(s.mean);
    } else if (exact) {
        s.mean = tenthsText(roundHalfAway(microSum, numbers * kMicroPerTenth));
        s.meanNumber = numberOf(s.mean);
    } else {
        Number n;
        n.value = sum / numbers;
        s.mean = QString::number(n.value, 'g', 9);
        s.meanNumber = n;
    }
    return s;
}

/// Whether a table cell shows a mean: as any number where the mean is exact, else a number
/// shown "#,##0.0" of the same value to single precision's digits.
bool tableShowsMean(const QString &table, const Summary &s)
{
    if (s.meanNumber->exact)
        return tableShows(table, s.mean);
    const std::optional<Number> t = shownNumberOf(table);
    return t && sameNumber(*s.meanNumber, *t);
}

// ------------------------------------------------------------------ sequences

struct Sequence {
    const char *name;
    int unit;                       // UnitCode of the recording or of the file (of the values)
    QList<QStringList> readings;    // per sample: Set, T1 to T4 in tenths of ˚F or "open"
    QList<QStringList> texts;       // per sample: Set, T1 to T4 as cell texts (files only)
    qint16 thType = ttK;            // the thermocouple a file names
    QStringList stamps{};           // per sample of a file: its stamp text; empty: a minute on
    const char *unitCell = nullptr; // a file's unit cell that names no unit; the file is
                                    // then opened with the unit setting `unit`
};

const QString kNoDate = QStringLiteral("2000/0/0 0:0:0"); // as a log record can give it

const QList<Sequence> &sequences()
{
    static const QList<Sequence> all = {
        // ˚C: T1 and T2 show 72.5/72.4, then 72.6/72.4; T3 and T4 the other way round.
        {"differences 0.1 and 0.2, -0.1 and -0.2 in ˚C",
         ucCelsius,
         {{"700", "1625", "1624", "1624", "1625"}, {"701", "1627", "1624", "1624", "1627"}},
         {}},
        // K: T1 and T2 show 345.6/345.3, then 345.7/345.3.
        {"differences 0.3 and 0.4, -0.3 and -0.4 in K",
         ucKelvin,
         {{"700", "1625", "1620", "1620", "1625"}, {"701", "1626", "1620", "1620", "1626"}},
         {}},
        // ˚F: equal values in every channel, the earlier sample to be named; then marks.
        {"ties in ˚F",
         ucFahrenheit,
         {{"700", "725", "724", "500", "499"},
          {"701", "725", "724", "600", "599"},
          {"702", "700", "724", "500", "499"},
          {"703", "24980", "-3280", "open", "500"}},
         {}},
        // At the type K limits (over range), just inside them, beyond them, and open inputs.
        {"marks in ˚C",
         ucCelsius,
         {{"700", "24980", "-3280", "open", "720"},
          {"701", "24979", "-3279", "720", "open"},
          {"-3280", "-3280", "-3280", "26000", "720"},
          {"703", "720", "24980", "720", "-3280"},
          {"open", "open", "open", "-4000", "open"}},
         {}},
        {"marks in K",
         ucKelvin,
         {{"700", "24980", "-3280", "open", "720"},
          {"701", "24979", "-3279", "720", "open"},
          {"-3280", "-3280", "-3280", "26000", "720"},
          {"703", "720", "24980", "720", "-3280"},
          {"open", "open", "open", "-4000", "open"}},
         {}},
        // Texts the meter cannot send: numbers beyond single precision and numbers single
        // precision holds far beyond the limits (over range as inputs, infinite as the
        // second value of a difference), texts that are no number at all (damaged cells,
        // one in the tables' own number form), beside ordinary numbers; one stamp that is
        // no date.
        {"far numbers in ˚C",
         ucCelsius,
         {},
         {{"1e999", "20.0", "10.0", "3e38", "1.0"},
          {"20.0", "1e999", "10.0", "-3e38", "1.0"},
          {"-1e999", "-1e999", "10.0", "3e38", "-3e38"},
          {"1e308", "1e308", "10.0", "1.0", "2.0"},
          {"1e39", "1e39", "10.0", "1.0", "2.0"},
          {"nan", "nan", "10.0", "1.0", "2.0"},
          {"21.0", "21.0", "10.0", "1.0", "2.0"},
          {"abc", "1,234.5", "10.0", "1.0", "2.0"},
          {"1,2", "abc", "10.0", "1.0", "2.0"},
          {"21.0", "21.0", "abc", "1.0", "nan"},
          {"1,234.5", "22.0", "nan", "1,234.5", "2.0"},
          {"22.0", "22.0", "1,234.5", "3.0", "abc"},
          {"21.0", "21.0", "1e999", "21.0", "-1e39"},
          {"21.0", "21.0", "3e38", "21.0", "-3e38"}},
         ttK,
         {"", "", "", "", "", "", kNoDate}},
        // Numbers at and beyond the type K limits, written without the marks a recording
        // would give them: over range as inputs, not as the second value of a difference.
        {"unmarked numbers beyond the limits in ˚C",
         ucCelsius,
         {},
         {{"20.0", "1500.0", "-250.0", "1370.0", "-200.0"},
          {"21.0", "20.0", "20.0", "20.0", "20.0"},
          {"1400.0", "20.0", "1500.0", "20.0", "-250.0"}},
         ttK,
         {"", "", kNoDate}},
        // A file that names no unit, opened with the unit setting ˚F: its values are in ˚F,
        // judged by the type K limits in ˚F, 2498.0 and -328.0.
        {"a file that names no unit, opened in ˚F",
         ucFahrenheit,
         {},
         {{"20.0", "1500.0", "2498.0", "-328.0", "-250.0"},
          {"2500.0", "2497.9", "-327.9", "20.0", "1500.0"}},
         ttK,
         {},
         "mV"},
        // One value written two ways, and values between two tenths.
        {"numbers written otherwise in ˚F",
         ucFahrenheit,
         {},
         {{"20.0", "20.0", "19.95", "5.0", "-0.04"},
          {"20.1", "2e1", "20.05", "5.0", "-0.05"},
          {"20.2", "20.0", "-0.05", "5", "0.05"}}},
        // A type J file: its marks are drawn at the type J limits, 1200.0 and -210.0 ˚C.
        {"marks of a type J file in ˚C",
         ucCelsius,
         {},
         {{"20.0", "OFL", " -OFL", "OPEN", "1199.9"},
          {"21.0", "1199.9", "-209.9", "OFL", "OPEN"},
          {"22.0", " -OFL", "OFL", "100.0", "-209.9"}},
         ttJ},
    };
    return all;
}

/// What the views must show of a sequence.
struct Expected {
    QString unit;             // the symbol every view names
    QString unitCell;         // the text the store keeps in its unit cells
    Range range;              // the limits of the sheet's thermocouple in its unit
    QList<QStringList> given; // per sample: Set, T1 to T4 as put into the store
    QList<QStringList> cells; // per sample: Set, T1 to T4, T1-T2, T3-T4
    QStringList stamps;       // per sample of a file: the stamp text put in; none for a
                              // recording, whose stamps are its clock's
};

Expected expectedOf(const Sequence &s)
{
    Expected e;
    e.unit = kSymbols[s.unit];
    e.unitCell = s.unitCell ? QString::fromUtf8(s.unitCell) : e.unit;
    e.range = rangeOf(s.thType, s.unit);
    if (!s.texts.isEmpty()) {
        e.given = s.texts;
    } else {
        for (const QStringList &readings : s.readings) {
            QStringList shown;
            for (const QString &r : readings)
                shown << shownReading(r, s.unit);
            e.given << shown;
        }
    }
    for (int k = 1; k <= e.given.size(); ++k) {
        const QStringList &g = e.given[k - 1];
        e.cells << (g + QStringList{differenceOf(g[1], g[2], e.range),
                                    differenceOf(g[3], g[4], e.range)});
        const QString stamp = s.stamps.value(k - 1);
        e.stamps << (stamp.isEmpty()
                         ? QStringLiteral("2026/01/02 03:%1:00").arg(k, 2, 10, QLatin1Char('0'))
                         : stamp);
    }
    return e;
}

// ------------------------------------------------------------------ reading the views

/// The disagreements found in one case, each named with the sequence and the stage.
class Findings
{
  public:
    explicit Findings(const QString &sequence) : m_sequence(sequence) {}
    void stage(const QString &stage) { m_stage = stage; }
    void add(const QString &what)
    {
        m_list << QStringLiteral("%1, %2: %3").arg(m_sequence, m_stage, what);
    }
    const QStringList &list() const { return m_list; }

  private:
    QString m_sequence;
    QString m_stage;
    QStringList m_list;
};

/// Tells every disagreement, one line each (a failure message would be cut short), and
/// fails on them.
void verdict(const Findings &f)
{
    for (const QString &line : f.list())
        qInfo().noquote() << line;
    QVERIFY2(f.list().isEmpty(),
             qPrintable(QStringLiteral("%1 disagreements, each told above").arg(f.list().size())));
}

const GraphChart *graphChart()
{
    frmGraphData *graph = frmGraphData::loaded();
    return graph ? graph->findChild<GraphChart *>(QStringLiteral("grpData")) : nullptr;
}

const QCPGraph *graphLine(const QString &channel)
{
    const GraphChart *chart = graphChart();
    for (int i = 0; chart && i < chart->graphCount(); ++i) {
        if (chart->graph(i)->name() == channel)
            return chart->graph(i);
    }
    return nullptr;
}

QString label(const QWidget &window, const QString &name)
{
    const auto *l = window.findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("(no label %1)").arg(name);
}

/// A two-line label on one line, its line break shown.
QString oneLine(QString label)
{
    return label.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
}

bool showsNanOrInf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("(^|[^a-z])(nan|inf)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
}

/// Reads every view of the data held and adds each disagreement to the findings: each
/// sample's cells, the statistics, the table windows with their charts, the graph and the
/// unit they name.
class ViewCheck
{
  public:
    ViewCheck(frmMdiMain &w, const Expected &e, Findings &f)
        : m_w(w), m_e(e), m_f(f), m_store(w.grdFile), m_info(&w),
          m_samples(m_store.Rows() - SheetFirstDataRow)
    {
    }
    void run();

  private:
    QString cell(int r, int c) const { return m_store.TextMatrix(r, c); }
    /// Row in the store of sample k (from 1).
    static int rowOf(int k) { return SheetFirstDataRow + k - 1; }
    /// The store's date and time cells of sample k, as one text.
    QString storedStamp(int k) const
    {
        return cell(rowOf(k), SheetDateCol) + QLatin1Char(' ') + cell(rowOf(k), SheetTimeCol);
    }
    /// The date and time a view shows of sample k: those its stamp reads as, or the stamp as
    /// it came in the date and nothing in the time. A recording's stamps are its clock's:
    /// the store's cells.
    std::pair<QString, QString> shownStamp(int k) const
    {
        if (k > m_e.stamps.size())
            return {cell(rowOf(k), SheetDateCol), cell(rowOf(k), SheetTimeCol)};
        const QString &text = m_e.stamps[k - 1];
        return readStamp(text).value_or(std::make_pair(text, QString()));
    }
    /// The label of a labelled chart point of sample k: date and time on two lines, or the
    /// stamp as it came.
    QString pointLabel(int k) const
    {
        const auto [date, time] = shownStamp(k);
        return time.isEmpty() ? date : date + QStringLiteral("\r\n") + time;
    }
    /// The text put into sample k's column c (Set or an input); null for a difference.
    QString given(int k, int c) const
    {
        const int i = c - SheetSetCol;
        return k >= 1 && k <= m_e.given.size() && i >= 0 && i < 5 ? m_e.given[k - 1][i] : QString();
    }
    /// Sample k's cell of channel ci as the store holds it, with what the views read in it
    /// where that differs.
    QString held(int k, int ci) const
    {
        const QString &text = m_texts[ci][k - 1];
        const QString &reading = m_readings[ci][k - 1];
        return reading == text ? quoted(text)
                               : QStringLiteral("%1 (read %2)").arg(quoted(text), quoted(reading));
    }
    QString heldSet(int k) const
    {
        const QString text = cell(rowOf(k), SheetSetCol);
        const QString &reading = m_sets[k - 1];
        return reading == text ? quoted(text)
                               : QStringLiteral("%1 (read %2)").arg(quoted(text), quoted(reading));
    }
    void unitIs(const QString &where, const QString &shown);
    void units();
    void samples();
    void statistics(int ci, const Summary &model);
    void table(int ci, const Summary &model);
    void tableSamples(const TableRows &rows, int ci, const QString &window);
    void tableSummaries(const TableRows &rows, int ci, const Summary &model, const QString &window);
    void line(const QString &name, const QCPGraph *graph, int ci);

    frmMdiMain &m_w;
    const Expected &m_e;
    Findings &m_f;
    const FlexGrid &m_store;
    const frmDataInfo m_info;
    const int m_samples;
    QString m_axisTitle;
    QList<QStringList> m_texts;    // the store's sample texts of each channel
    QList<QStringList> m_readings; // what every view reads in them, by the rules
    QStringList m_sets;            // the set values read by the rules
    Summary m_set;                 // of the set values
};

void ViewCheck::run()
{
    if (m_samples != m_e.given.size())
        m_f.add(QStringLiteral("the store holds %1 samples, %2 were taken")
                    .arg(m_samples)
                    .arg(m_e.given.size()));
    if (m_store.Cols() != SheetCols(mcVK514)) {
        m_f.add(QStringLiteral("the store has %1 columns, a VK514 sheet 12").arg(m_store.Cols()));
        return;
    }
    m_axisTitle = QStringLiteral("Temp(") + m_e.unit + QLatin1Char(')');

    // Inputs and set values through the range test; a difference made from its inputs.
    for (int k = 1; k <= m_samples; ++k)
        m_sets << rangeTested(cell(rowOf(k), SheetSetCol), m_e.range);
    m_set = summaryOf(m_sets);
    for (int ci = 0; ci < kChannels.size(); ++ci) {
        QStringList texts;
        QStringList readings;
        for (int k = 1; k <= m_samples; ++k) {
            const int r = rowOf(k);
            texts << cell(r, SheetFirstChannelCol + ci);
            if (ci < 4)
                readings << rangeTested(texts.last(), m_e.range);
            else
                readings << differenceOf(cell(r, SheetFirstChannelCol + 2 * (ci - 4)),
                                         cell(r, SheetFirstChannelCol + 2 * (ci - 4) + 1),
                                         m_e.range);
        }
        m_texts << texts;
        m_readings << readings;
    }

    units();
    samples();
    for (int ci = 0; ci < kChannels.size(); ++ci) {
        const Summary model = summaryOf(m_readings[ci]);
        statistics(ci, model);
        table(ci, model);
        line(QStringLiteral("graph's %1 line").arg(kChannels[ci]), graphLine(kChannels[ci]), ci);
    }
}

void ViewCheck::unitIs(const QString &where, const QString &shown)
{
    if (shown != m_e.unit)
        m_f.add(QStringLiteral("the unit is %1, %2 says %3")
                    .arg(quoted(m_e.unit), where, quoted(shown)));
}

void ViewCheck::units()
{
    const auto *unitBox = m_w.findChild<QLineEdit *>(QStringLiteral("txtUnit"));
    unitIs(QStringLiteral("the information bar's unit box"),
           unitBox ? unitBox->text() : QStringLiteral("(none)"));
    if (cell(SheetUnitRow, SheetDateCol) != m_e.unitCell)
        m_f.add(QStringLiteral("the store's Unit cell holds %1, not %2")
                    .arg(quoted(cell(SheetUnitRow, SheetDateCol)), quoted(m_e.unitCell)));
    unitIs(QStringLiteral("Data Information"), label(m_info, QStringLiteral("lblUnit")));
    const GraphChart *chart = graphChart();
    const QString graphTitle = chart ? chart->yAxis->label() : QStringLiteral("(no graph window)");
    if (graphTitle != m_axisTitle)
        m_f.add(QStringLiteral("the graph's axis title is %1, not %2")
                    .arg(quoted(graphTitle), quoted(m_axisTitle)));
    const QString record = label(m_info, QStringLiteral("lblRecord"));
    if (record != QString::number(m_samples))
        m_f.add(QStringLiteral("Data Information's record count is %1, the store holds %2 samples")
                    .arg(quoted(record))
                    .arg(m_samples));
}

// The store's sample cells against the plain model of what was put in: the readings as a
// recording shows them or the texts a file was built from, their differences, and the
// stamps a file was built with.
void ViewCheck::samples()
{
    const int unitCol = m_store.Cols() - 1;
    for (int k = 1; k <= m_samples; ++k) {
        for (int c = SheetSetCol; c < unitCol; ++c) {
            const QString title =
                c == SheetSetCol ? QStringLiteral("Set") : kChannels[c - SheetFirstChannelCol];
            const QString expected = m_e.cells.value(k - 1).value(c - SheetSetCol);
            if (k <= m_e.cells.size() && cell(rowOf(k), c) != expected)
                m_f.add(QStringLiteral("sample %1, %2: the store shows %3, the readings give %4")
                            .arg(k)
                            .arg(title, quoted(cell(rowOf(k), c)), quoted(expected)));
            // A text put in is kept as it came; what the store makes of it is its own.
            if (showsNanOrInf(cell(rowOf(k), c)) && cell(rowOf(k), c) != given(k, c))
                m_f.add(QStringLiteral("sample %1, %2: the store shows %3")
                            .arg(k)
                            .arg(title, quoted(cell(rowOf(k), c))));
        }
        if (cell(rowOf(k), unitCol) != m_e.unitCell)
            m_f.add(QStringLiteral("sample %1: the store's unit cell holds %2, not %3")
                        .arg(k)
                        .arg(quoted(cell(rowOf(k), unitCol)), quoted(m_e.unitCell)));
        // A stamp that reads as no date and time is kept whole in both cells.
        if (k <= m_e.stamps.size()) {
            const QString &text = m_e.stamps[k - 1];
            const auto [date, time] = readStamp(text).value_or(std::make_pair(text, text));
            if (cell(rowOf(k), SheetDateCol) != date || cell(rowOf(k), SheetTimeCol) != time)
                m_f.add(QStringLiteral("sample %1 taken at %2: the store's date and time cells "
                                       "hold %3 and %4, the stamp gives %5 and %6")
                            .arg(k)
                            .arg(quoted(text), quoted(cell(rowOf(k), SheetDateCol)),
                                 quoted(cell(rowOf(k), SheetTimeCol)), quoted(date), quoted(time)));
        }
    }
    for (int r = 0; r < SheetFirstDataRow; ++r) {
        for (int c = 0; c < m_store.Cols(); ++c) {
            if (showsNanOrInf(cell(r, c)))
                m_f.add(QStringLiteral("the store's cell (%1, %2) shows %3")
                            .arg(r)
                            .arg(c)
                            .arg(quoted(cell(r, c))));
        }
    }
}

// The store's statistics rows against the plain summary of its samples as the rules read
// them, and Data Information against the store.
void ViewCheck::statistics(int ci, const Summary &model)
{
    const QString &ch = kChannels[ci];
    const int col = SheetFirstChannelCol + ci;
    const QStringList &readings = m_readings[ci];
    const struct {
        int row;
        const char *title;
        QString expected;
        const char *label;
        bool byValue;
    } stats[] = {
        {SheetMaxIndexRow, "MAX Index",
         model.maxSample ? QString::number(model.maxSample) : QString(), "lblMaxNo", false},
        {SheetMaxDataRow, "MAX Data", model.maxSample ? readings[model.maxSample - 1] : QString(),
         "lblMax", true},
        {SheetMinIndexRow, "MIN Index",
         model.minSample ? QString::number(model.minSample) : QString(), "lblMinNo", false},
        {SheetMinDataRow, "MIN Data", model.minSample ? readings[model.minSample - 1] : QString(),
         "lblMin", true},
        {SheetAvgCountRow, "AVG Count", QString::number(model.count), "lblCnt", false},
        {SheetAvgDataRow, "AVG Data", model.mean, "lblAvg", true},
    };
    for (const auto &s : stats) {
        const QString title = QLatin1String(s.title);
        const QString stored = cell(s.row, col);
        if (!(s.byValue ? sameValue(stored, s.expected) : stored == s.expected))
            m_f.add(QStringLiteral("%1 %2: the store's samples give %3, the store's %2 cell %4")
                        .arg(ch, title, quoted(s.expected), quoted(stored)));
        const QString shown =
            label(m_info, QStringLiteral("%1_%2").arg(QLatin1String(s.label)).arg(ci));
        if (!(s.byValue ? sameValue(shown, stored) : shown == stored))
            m_f.add(QStringLiteral("%1 %2: the store shows %3, Data Information %4")
                        .arg(ch, title, quoted(stored), quoted(shown)));
        if (showsNanOrInf(shown))
            m_f.add(
                QStringLiteral("%1 %2: Data Information shows %3").arg(ch, title, quoted(shown)));
    }
    const QString name = label(m_info, QStringLiteral("lblMaxH_%1").arg(ci));
    if (name != ch)
        m_f.add(QStringLiteral("Data Information names row %1 %2, not %3")
                    .arg(ci)
                    .arg(quoted(name), quoted(ch)));
}

void ViewCheck::table(int ci, const Summary &model)
{
    const QString &ch = kChannels[ci];
    const frmTableData *t = tableWindow(m_w, ch);
    if (!t) {
        m_f.add(QStringLiteral("there is no %1 table window").arg(ch));
        return;
    }
    const QString window = QStringLiteral("the %1 table window").arg(ch);
    const TableRows &rows = t->Rows();
    if (rows.Rows() != TableRows::FirstSampleRow + m_samples)
        m_f.add(QStringLiteral("%1 has %2 sample rows, the store %3")
                    .arg(window)
                    .arg(rows.Rows() - TableRows::FirstSampleRow)
                    .arg(m_samples));
    tableSamples(rows, ci, window);
    tableSummaries(rows, ci, model, window);
    if (t->Chart().LeftTitle() != m_axisTitle)
        m_f.add(QStringLiteral("%1's chart title is %2, not %3")
                    .arg(window, quoted(t->Chart().LeftTitle()), quoted(m_axisTitle)));
    line(QStringLiteral("%1 table chart").arg(ch), t->Chart().widget()->graph(0), ci);
}

// Each sample's row: its value and set value as the rules read them, its date and time as
// its stamp reads.
void ViewCheck::tableSamples(const TableRows &rows, int ci, const QString &window)
{
    const QString &ch = kChannels[ci];
    const int col = SheetFirstChannelCol + ci;
    for (int r = TableRows::AvgRow; r < rows.Rows(); ++r) {
        const int k = r - TableRows::FirstSampleRow + 1;
        for (int c = 0; c < TableRows::Cols; ++c) {
            const QString text = rows.TextMatrix(r, c);
            const bool givenText = (c == TableRows::SetCol && text == given(k, SheetSetCol)) ||
                                   (c == TableRows::ValueCol && text == given(k, col));
            if (showsNanOrInf(text) && !givenText)
                m_f.add(QStringLiteral("%1 row %2 shows %3").arg(window).arg(r).arg(quoted(text)));
        }
        if (r >= TableRows::FirstSampleRow || !rows.TextMatrix(r, TableRows::UnitCol).isEmpty())
            unitIs(QStringLiteral("%1 row %2").arg(window).arg(r),
                   rows.TextMatrix(r, TableRows::UnitCol));
    }
    for (int k = 1; k <= m_samples && TableRows::FirstSampleRow + k - 1 < rows.Rows(); ++k) {
        const int tr = TableRows::FirstSampleRow + k - 1;
        const QString value = rows.TextMatrix(tr, TableRows::ValueCol);
        if (!tableShows(value, m_readings[ci][k - 1]))
            m_f.add(QStringLiteral("sample %1, %2: the store holds %3, %4 %5")
                        .arg(k)
                        .arg(ch, held(k, ci), window, quoted(value)));
        const QString set = rows.TextMatrix(tr, TableRows::SetCol);
        if (!tableShows(set, m_sets[k - 1]))
            m_f.add(QStringLiteral("sample %1, Set: the store holds %2, %3 %4")
                        .arg(k)
                        .arg(heldSet(k), window, quoted(set)));
        const std::pair<QString, QString> stamp{rows.TextMatrix(tr, TableRows::DateCol),
                                                rows.TextMatrix(tr, TableRows::TimeCol)};
        if (stamp != shownStamp(k))
            m_f.add(QStringLiteral("sample %1: the store's date and time are %2, %3 shows %4 "
                                   "and %5 (%6 and %7 expected)")
                        .arg(k)
                        .arg(quoted(storedStamp(k)), window, quoted(stamp.first),
                             quoted(stamp.second), quoted(shownStamp(k).first),
                             quoted(shownStamp(k).second)));
    }
}

// The average row holds the mean of the numbers with the latest sample's date and time; the
// maximum and minimum rows name the sample the store names, by its value, date, time and
// set value, and follow every sample while the channel has taken in no number.
void ViewCheck::tableSummaries(const TableRows &rows, int ci, const Summary &model,
                               const QString &window)
{
    const QString &ch = kChannels[ci];
    const auto rowText = [&](int row) {
        return QStringLiteral("%1's %2 row (%3, %4 %5, set %6)")
            .arg(window, rows.TextMatrix(row, 0), quoted(rows.TextMatrix(row, TableRows::ValueCol)),
                 quoted(rows.TextMatrix(row, TableRows::DateCol)),
                 quoted(rows.TextMatrix(row, TableRows::TimeCol)),
                 quoted(rows.TextMatrix(row, TableRows::SetCol)));
    };
    const auto stampIs = [&](int row, int k) {
        return std::make_pair(rows.TextMatrix(row, TableRows::DateCol),
                              rows.TextMatrix(row, TableRows::TimeCol)) == shownStamp(k);
    };
    const QString avg = rows.TextMatrix(TableRows::AvgRow, TableRows::ValueCol);
    if (!tableShowsMean(avg, model))
        m_f.add(QStringLiteral("%1 average: the store's samples give %2, the store's AVG Data "
                               "%3, %4's Avg row %5")
                    .arg(ch, quoted(model.mean),
                         quoted(cell(SheetAvgDataRow, SheetFirstChannelCol + ci)), window,
                         quoted(avg)));
    const QString setAvg = rows.TextMatrix(TableRows::AvgRow, TableRows::SetCol);
    if (!tableShowsMean(setAvg, m_set))
        m_f.add(QStringLiteral("Set average: the store's samples give %1, %2's Avg row %3")
                    .arg(quoted(m_set.mean), window, quoted(setAvg)));
    if (m_samples > 0 && !stampIs(TableRows::AvgRow, m_samples))
        m_f.add(QStringLiteral("%1 average: the latest sample %2 is stamped %3 %4, %5")
                    .arg(ch)
                    .arg(m_samples)
                    .arg(quoted(shownStamp(m_samples).first), quoted(shownStamp(m_samples).second),
                         rowText(TableRows::AvgRow)));
    const struct {
        int row;
        const char *title;
        int sample;
    } extremes[] = {{TableRows::MaxRow, "Max", model.maxSample},
                    {TableRows::MinRow, "Min", model.minSample}};
    for (const auto &x : extremes) {
        const QString title = QLatin1String(x.title);
        const QString value = rows.TextMatrix(x.row, TableRows::ValueCol);
        const QString set = rows.TextMatrix(x.row, TableRows::SetCol);
        const int k = x.sample ? x.sample : m_samples;
        if (k == 0) {
            if (!value.isEmpty() || !rows.TextMatrix(x.row, TableRows::DateCol).isEmpty())
                m_f.add(QStringLiteral("%1 %2: no sample, %3").arg(ch, title, rowText(x.row)));
            continue;
        }
        if (!tableShows(value, m_readings[ci][k - 1]) || !stampIs(x.row, k) ||
            !tableShows(set, m_sets[k - 1]))
            m_f.add(QStringLiteral("%1 %2: %3 sample %4 (%5, %6 %7, set %8), %9")
                        .arg(ch, title,
                             x.sample ? QStringLiteral("the store names")
                                      : QStringLiteral("no number yet: the latest"))
                        .arg(k)
                        .arg(held(k, ci), quoted(shownStamp(k).first), quoted(shownStamp(k).second),
                             heldSet(k), rowText(x.row)));
    }
}

/// Where a chart line must have its point for a reading: the number, or the limit an
/// over-range mark stands for; nothing for any other text.
std::optional<double> pointFor(const QString &reading, const Range &range)
{
    if (const std::optional<Number> n = numberOf(reading))
        return n->value;
    if (reading == kOfl)
        return range.highValue;
    if (reading == kNegOfl)
        return range.lowValue;
    return std::nullopt;
}

// A chart line against the readings: one point at each sample's number as x where the
// sample has one, none elsewhere; on the graph a number's point carries its sample's stamp
// as its label, a mark's none.
void ViewCheck::line(const QString &name, const QCPGraph *graph, int ci)
{
    const QString &ch = kChannels[ci];
    const QStringList &readings = m_readings[ci];
    if (!graph) {
        m_f.add(QStringLiteral("%1: there is no %2").arg(ch, name));
        return;
    }
    QMultiMap<qint64, double> points;
    for (const QPointF &p : chartPoints(graph)) {
        if (!std::isfinite(p.y()) || !std::isfinite(p.x()) || p.x() != std::round(p.x()) ||
            p.x() < 1 || p.x() > readings.size())
            m_f.add(QStringLiteral("%1: the %2 has a point (%3, %4) where no sample is")
                        .arg(ch, name)
                        .arg(p.x(), 0, 'g', 10)
                        .arg(p.y(), 0, 'g', 10));
        else
            points.insert(qint64(p.x()), p.y());
    }
    for (int k = 1; k <= readings.size(); ++k) {
        const QList<double> ys = points.values(k);
        const std::optional<double> y = pointFor(readings[k - 1], m_e.range);
        const QString what =
            QStringLiteral("sample %1, %2: the store holds %3, ").arg(k).arg(ch, held(k, ci));
        if (!y) {
            if (!ys.isEmpty())
                m_f.add(what + QStringLiteral("the %1 has a point at x %2 (y %3)")
                                   .arg(name)
                                   .arg(k)
                                   .arg(ys.first(), 0, 'g', 10));
        } else if (ys.size() != 1) {
            m_f.add(what + QStringLiteral("the %1 has %2 points at x %3 (y %4 expected)")
                               .arg(name)
                               .arg(ys.size())
                               .arg(k)
                               .arg(*y, 0, 'g', 10));
        } else if (std::fabs(ys.first() - *y) > 1e-6 * std::max(1.0, std::fabs(*y))) {
            m_f.add(what + QStringLiteral("the %1 has y %2 at x %3 (y %4 expected)")
                               .arg(name)
                               .arg(ys.first(), 0, 'g', 10)
                               .arg(k)
                               .arg(*y, 0, 'g', 10));
        }
    }
    const auto *fast = qobject_cast<const FastLineSeries *>(graph);
    for (int i = 0; fast && i < fast->Count(); ++i) {
        const double x = fast->XValue(i);
        if (x != std::round(x) || x < 1 || x > readings.size())
            continue;
        const int k = int(x);
        const bool number = numberOf(readings[k - 1]).has_value();
        const QString expected = number ? pointLabel(k) : QString();
        if (fast->HasLabel(i) != number || fast->Label(i) != expected)
            m_f.add(QStringLiteral("sample %1, %2: the store holds %3, the %4's point at x %1 "
                                   "is labelled %5 (%6 expected)")
                        .arg(k)
                        .arg(ch, held(k, ci), name,
                             fast->HasLabel(i) ? quoted(oneLine(fast->Label(i)))
                                               : QStringLiteral("not"),
                             number ? quoted(oneLine(expected)) : QStringLiteral("none")));
    }
}

void checkViews(frmMdiMain &w, const Expected &e, Findings &f)
{
    ViewCheck(w, e, f).run();
}

// ------------------------------------------------------------------ files

/// The cells of a data file, line by line: fields split at the separator, quoted fields
/// with doubled quotes inside.
QList<QStringList> fileCells(const QString &path, QChar sep)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quotedField = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quotedField) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += ch;
                ++i;
            } else if (ch == u'"') {
                quotedField = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"' && field.isEmpty()) {
            quotedField = true;
        } else if (ch == sep) {
            row << field;
            field.clear();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            rows << (row << field);
            row.clear();
            field.clear();
        } else {
            field += ch;
        }
    }
    if (!row.isEmpty() || !field.isEmpty())
        rows << (row << field);
    return rows;
}

/// The file's cells are the store's, each at its row and column.
void checkFile(Findings &f, const QString &path, QChar sep, const FlexGrid &store)
{
    const QString name = QFileInfo(path).fileName();
    const QList<QStringList> rows = fileCells(path, sep);
    if (rows.size() != store.Rows())
        f.add(QStringLiteral("%1 holds %2 lines, the store %3 rows")
                  .arg(name)
                  .arg(rows.size())
                  .arg(store.Rows()));
    for (int r = 0; r < std::min<int>(rows.size(), store.Rows()); ++r) {
        if (rows[r].size() > store.Cols())
            f.add(QStringLiteral("%1 line %2 holds %3 cells, the store %4 columns")
                      .arg(name)
                      .arg(r)
                      .arg(rows[r].size())
                      .arg(store.Cols()));
        for (int c = 0; c < store.Cols(); ++c) {
            const QString text = c < rows[r].size() ? rows[r][c] : QString();
            if (text != store.TextMatrix(r, c))
                f.add(QStringLiteral("%1 holds %2 at row %3, column %4, the store %5")
                          .arg(name, quoted(text))
                          .arg(r)
                          .arg(c)
                          .arg(quoted(store.TextMatrix(r, c))));
        }
    }
}

/// What changed between two readings of the same views: the header rows that Save
/// rewrites (title, date and the column titles it pads) left aside.
void checkSameViews(Findings &f, const RecordingView &before, const RecordingView &after)
{
    const auto lines = [](const RecordingView &v) {
        QStringList all;
        for (const QString &line : v.store) {
            if (!line.startsWith(QLatin1String("row 1: ")) &&
                !line.startsWith(QLatin1String("row 2: ")) &&
                !line.startsWith(QLatin1String("row 19: ")))
                all << QStringLiteral("store ") + line;
        }
        for (const QString &line : v.info)
            all << QStringLiteral("Data Information ") + line;
        for (const QString &line : v.tables)
            all << QStringLiteral("table ") + line;
        for (const QString &line : v.graph)
            all << QStringLiteral("graph ") + line;
        return all;
    };
    const QStringList was = lines(before);
    const QStringList is = lines(after);
    for (const QString &line : was) {
        if (!is.contains(line))
            f.add(QStringLiteral("before it read %1").arg(quoted(line)));
    }
    for (const QString &line : is) {
        if (!was.contains(line))
            f.add(QStringLiteral("now it reads %1").arg(quoted(line)));
    }
}

/// Chooses a unit in Setup > Unit and answers Yes to "Unit Change?"; false when the setting
/// did not become that unit.
bool changeUnit(MainWindowRig &rig, int unit)
{
    const MsgHandler rigs =
        SetMsgHandler([&rig](const QString &prompt, int buttons, const QString &title) {
            rig.messages.append({prompt, buttons, title});
            return prompt == QLatin1String("Unit Change?") ? vbYes : vbOK;
        });
    ModalDialog dialog([unit](QDialog &d) {
        d.findChild<QComboBox *>(QStringLiteral("cboUnit"))->setCurrentIndex(unit);
        d.findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->click();
    });
    const bool ran = rig.run("mnuSetupUnit");
    SetMsgHandler(rigs);
    return ran && dialog.className() == QLatin1String("frmSetupUnit") && gUnit == unit;
}

void showAllTables(frmMdiMain &w)
{
    for (const QString &channel : kChannels)
        w.ShowTableForm(channel);
}

/// Closes every table window; false when one stays.
bool closeAllTables(frmMdiMain &w)
{
    QList<QPointer<frmTableData>> open;
    for (frmTableData *t : w.findChildren<frmTableData *>()) {
        open << t;
        t->parentWidget()->close();
    }
    return QTest::qWaitFor([&] {
        return std::all_of(open.begin(), open.end(),
                           [](const QPointer<frmTableData> &t) { return t.isNull(); });
    });
}

} // namespace

class TestAgreement : public QObject
{
    Q_OBJECT

  private:
    QStringList m_files; // the answers of the next file dialogs; Cancel when none is left
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    void sequenceRows(bool recordedOnly);
    bool run(MainWindowRig &rig, const char *item, const QString &file)
    {
        m_files = {file};
        return rig.run(item) && m_files.isEmpty();
    }
    /// Saves the store as .csv and as .txt and compares each file with the store, then
    /// opens each again and reads every view of it.
    void savedAndOpened(MainWindowRig &rig, const Expected &e, Findings &f);

  private slots:
    void initTestCase()
    {
        qunsetenv("VK510_PORTS");
        CommonDialog::SetHandler([this](CommonDialog::Kind, CommonDialog &dlg) {
            if (m_files.isEmpty())
                return false;
            dlg.FileName = m_files.takeFirst();
            dlg.FilterIndex = 1;
            return true;
        });
    }
    void init()
    {
        RawData.Model = mcUnknown;
        m_files.clear();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        frmGraphData::unload();
        frmLogProcess::Unload();
        m_dir.reset();
    }
    void cleanupTestCase() { CommonDialog::SetHandler({}); }

    void readingModel_data();
    void readingModel();
    void rangeModel_data();
    void rangeModel();
    void differenceModel_data();
    void differenceModel();
    void stampModel_data();
    void stampModel();
    void summaryModel();
    void recorded_data() { sequenceRows(true); }
    void recorded();
    void opened_data() { sequenceRows(false); }
    void opened();
};

void TestAgreement::sequenceRows(bool recordedOnly)
{
    QTest::addColumn<int>("sequence");
    for (int i = 0; i < sequences().size(); ++i) {
        if (!recordedOnly || !sequences()[i].readings.isEmpty())
            QTest::newRow(sequences()[i].name) << i;
    }
}

void TestAgreement::readingModel_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    const int C = ucCelsius, K = ucKelvin, F = ucFahrenheit;
    QTest::newRow("262.0 ˚F in ˚C") << "2620" << C << "127.7";
    QTest::newRow("75.2 ˚F in ˚C") << "752" << C << "24.0";
    QTest::newRow("-10.0 ˚F in ˚C") << "-100" << C << "-23.3";
    QTest::newRow("33.9 ˚F in ˚C, cut") << "339" << C << "1.0";
    QTest::newRow("-0.1 ˚F in ˚C") << "-1" << C << "-17.8";
    QTest::newRow("32.0 ˚F in K") << "320" << K << "273.1";
    QTest::newRow("70.0 ˚F in K") << "700" << K << "294.2";
    QTest::newRow("100 ˚F in ˚F") << "1000" << F << "100.0";
    QTest::newRow("162.5 ˚F in ˚C") << "1625" << C << "72.5";
    QTest::newRow("162.4 ˚F in ˚C") << "1624" << C << "72.4";
    QTest::newRow("162.7 ˚F in ˚C") << "1627" << C << "72.6";
    QTest::newRow("162.0 ˚F in K") << "1620" << K << "345.3";
    QTest::newRow("162.6 ˚F in K") << "1626" << K << "345.7";
    QTest::newRow("upper limit in ˚C") << "24980" << C << "OFL";
    QTest::newRow("below the upper limit in ˚C") << "24979" << C << "1369.9";
    QTest::newRow("lower limit in K") << "-3280" << K << " -OFL";
    QTest::newRow("above the lower limit in K") << "-3279" << K << "73.2";
    QTest::newRow("beyond the lower limit in ˚F") << "-4000" << F << " -OFL";
    QTest::newRow("open") << "open" << C << "OPEN";
}

// The plain model of what a recording shows, against the conversions' documented values.
void TestAgreement::readingModel()
{
    QFETCH(QString, reading);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QCOMPARE(shownReading(reading, unit), shown);
}

void TestAgreement::rangeModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("thType");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("read");
    const int C = ucCelsius, K = ucKelvin;
    QTest::newRow("inside") << "1369.9" << int(ttK) << C << "1369.9";
    QTest::newRow("upper limit") << "1370.0" << int(ttK) << C << "OFL";
    QTest::newRow("beyond the upper limit") << "1500.0" << int(ttK) << C << "OFL";
    QTest::newRow("lower limit") << "-200.0" << int(ttK) << C << " -OFL";
    QTest::newRow("beyond the lower limit") << "-250.0" << int(ttK) << C << " -OFL";
    QTest::newRow("above the lower limit") << "-199.9" << int(ttK) << C << "-199.9";
    QTest::newRow("type J upper limit") << "1200.0" << int(ttJ) << C << "OFL";
    QTest::newRow("type J inside") << "1199.9" << int(ttJ) << C << "1199.9";
    QTest::newRow("upper limit in K") << "1643.1" << int(ttK) << K << "OFL";
    QTest::newRow("far, single precision holds it") << "3e38" << int(ttK) << C << "OFL";
    QTest::newRow("far below") << "-3e38" << int(ttK) << C << " -OFL";
    QTest::newRow("beyond single precision") << "1e39" << int(ttK) << C << "OFL";
    QTest::newRow("beyond double precision") << "1e999" << int(ttK) << C << "OFL";
    QTest::newRow("beyond double precision, below") << "-1e999" << int(ttK) << C << " -OFL";
    QTest::newRow("1e308") << "1e308" << int(ttK) << C << "OFL";
    QTest::newRow("nan") << "nan" << int(ttK) << C << "nan";
    QTest::newRow("inf") << "inf" << int(ttK) << C << "inf";
    QTest::newRow("thousands") << "1,234.5" << int(ttK) << C << "1,234.5";
    QTest::newRow("decimal comma") << "1,2" << int(ttK) << C << "1,2";
    QTest::newRow("mark") << " -OFL" << int(ttK) << C << " -OFL";
}

// The plain range test against the limits' documented values.
void TestAgreement::rangeModel()
{
    QFETCH(QString, text);
    QFETCH(int, thType);
    QFETCH(int, unit);
    QFETCH(QString, read);
    QCOMPARE(rangeTested(text, rangeOf(qint16(thType), unit)), read);
}

void TestAgreement::differenceModel_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("difference");
    QTest::newRow("0.1") << "72.5"
                         << "72.4"
                         << "0.1";
    QTest::newRow("-0.2") << "72.4"
                          << "72.6"
                          << "-0.2";
    QTest::newRow("7 digits, then half away: 4.95") << "5"
                                                    << "0.05"
                                                    << "5.0";
    QTest::newRow("7 digits, then half away: 5.05") << "5.0"
                                                    << "-0.05"
                                                    << "5.1";
    QTest::newRow("just below a twentieth") << "20.0"
                                            << "19.95"
                                            << "0.0";
    QTest::newRow("no sign on zero") << "-0.04"
                                     << "0.0"
                                     << "0.0";
    QTest::newRow("OFL and -OFL") << "OFL"
                                  << " -OFL"
                                  << "OFL";
    QTest::newRow("-OFL and -OFL") << " -OFL"
                                   << " -OFL"
                                   << "OFL";
    QTest::newRow("second OFL") << "22.2"
                                << "OFL"
                                << " -OFL";
    QTest::newRow("second -OFL") << "22.2"
                                 << " -OFL"
                                 << "OFL";
    QTest::newRow("OPEN wins over a mark") << " -OFL"
                                           << "OPEN"
                                           << "OPEN";
    QTest::newRow("first over range") << "1500.0"
                                      << "20.0"
                                      << "OFL";
    QTest::newRow("first at the lower limit") << "-200.0"
                                              << "20.0"
                                              << " -OFL";
    QTest::newRow("second not range tested") << "20.0"
                                             << "1500.0"
                                             << "-1480.0";
    QTest::newRow("second below the limit") << "20.0"
                                            << "-250.0"
                                            << "270.0";
    QTest::newRow("first beyond single precision") << "1e39"
                                                   << "20.0"
                                                   << "OFL";
    QTest::newRow("second infinite") << "21.0"
                                     << "1e999"
                                     << " -OFL";
    QTest::newRow("second infinite below") << "21.0"
                                           << "-1e39"
                                           << "OFL";
    QTest::newRow("second far") << "-150.0"
                                << "3.4e38"
                                << "-340000000000000000000000000000000000000.0";
    QTest::newRow("second damaged") << "21.0"
                                    << "abc"
                                    << "OPEN";
    QTest::newRow("second nan") << "21.0"
                                << "nan"
                                << "OPEN";
    QTest::newRow("second in thousands") << "21.0"
                                         << "1,234.5"
                                         << "OPEN";
    QTest::newRow("first damaged") << "abc"
                                   << "21.0"
                                   << "OPEN";
    QTest::newRow("first nan") << "nan"
                               << "21.0"
                               << "OPEN";
    QTest::newRow("damaged beside a mark") << "OFL"
                                           << "abc"
                                           << "OPEN";
}

// The plain difference against values worked out by hand (type K in ˚C).
void TestAgreement::differenceModel()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, difference);
    QCOMPARE(differenceOf(a, b, rangeOf(ttK, ucCelsius)), difference);
}

void TestAgreement::stampModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("live") << "2026/01/02 03:04:05"
                          << "2026/01/02"
                          << "03:04:05";
    QTest::newRow("unpadded") << "2012/3/5 7:8:9"
                              << "2012/03/05"
                              << "07:08:09";
    QTest::newRow("no date") << kNoDate << QString() << QString();
    QTest::newRow("no time of day") << "2026/01/02 24:00:00" << QString() << QString();
    QTest::newRow("dashes") << "2026-01-02 03:04:05" << QString() << QString();
}

void TestAgreement::stampModel()
{
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const auto stamp = readStamp(text);
    QCOMPARE(stamp.has_value(), !date.isNull());
    if (stamp) {
        QCOMPARE(stamp->first, date);
        QCOMPARE(stamp->second, time);
    }
}

// The plain summaries on the sequences' own values.
void TestAgreement::summaryModel()
{
    QCOMPARE(summaryOf({"0.1", "0.2"}).mean, QStringLiteral("0.2"));
    QCOMPARE(summaryOf({"-0.1", "-0.2"}).mean, QStringLiteral("-0.2"));
    QCOMPARE(summaryOf({"0.3", "0.4"}).mean, QStringLiteral("0.4"));
    QCOMPARE(summaryOf({"OFL", "1369.9", " -OFL", "22.2", "OPEN"}).mean, QStringLiteral("696.1"));
    QCOMPARE(summaryOf({"19.95", "20.05", "-0.05"}).mean, QStringLiteral("13.3"));
    const Summary ties = summaryOf({"OPEN", "0.1", "0.1", "-2.4", "-2.4", "OFL"});
    QCOMPARE(ties.maxSample, 2);
    QCOMPARE(ties.minSample, 4);
    QCOMPARE(ties.count, 5);
    const Summary none = summaryOf({"OPEN", "OFL", "1e39", "nan", "1e999"});
    QCOMPARE(none.maxSample, 0);
    QCOMPARE(none.count, 1);
    QCOMPARE(none.mean, QStringLiteral("0.0"));
    const Summary damaged = summaryOf({"1,234.5", "abc", "20.0", "1,2", " -OFL"});
    QCOMPARE(damaged.maxSample, 3);
    QCOMPARE(damaged.minSample, 3);
    QCOMPARE(damaged.count, 2);
    QCOMPARE(damaged.mean, QStringLiteral("20.0"));
    QVERIFY(tableShows("1,369.9", "1369.9") && tableShows("20.1", "20.05") &&
            tableShows("-0.1", "-0.05") && tableShows(" -OFL", " -OFL") &&
            tableShows("1,234.5", "1,234.5") && tableShows("1,234,567.0", "1234567") &&
            tableShows("-123,456.8", "-123456.75") && tableShows("20.0", "2e1"));
    QVERIFY(!tableShows("1369.9", "1369.9") && !tableShows("0.1", "0.2") &&
            !tableShows("OFL", " -OFL") && !tableShows("1234.5", "1,234.5"));
}

void TestAgreement::savedAndOpened(MainWindowRig &rig, const Expected &e, Findings &f)
{
    frmMdiMain &w = rig.window();
    const RecordingView before = viewOf(w);
    for (const QString &name : {QStringLiteral("saved.csv"), QStringLiteral("saved.txt")}) {
        f.stage(QStringLiteral("File > Save ") + name);
        if (!run(rig, "mnuFileSave", path(name))) {
            f.add(QStringLiteral("File > Save did not run"));
            continue;
        }
        checkFile(f, path(name), name.endsWith(QLatin1String(".csv")) ? u',' : u'\t', w.grdFile);
    }
    for (const QString &name : {QStringLiteral("saved.csv"), QStringLiteral("saved.txt")}) {
        f.stage(QStringLiteral("File > Open ") + name);
        if (!run(rig, "mnuFileOpen", path(name))) {
            f.add(QStringLiteral("File > Open did not run"));
            continue;
        }
        checkViews(w, e, f);
        f.stage(QStringLiteral("File > Open ") + name +
                QStringLiteral(", against the views before"));
        checkSameViews(f, before, viewOf(w));
    }
}

// A recording in the sequence's unit, the six table windows open from its start: every view
// live, then the table windows opened afresh, then the files saved and opened again.
void TestAgreement::recorded()
{
    QFETCH(int, sequence);
    const Sequence &s = sequences()[sequence];
    Expected e = expectedOf(s);
    e.stamps.clear();
    Findings f(QString::fromUtf8(s.name));
    SwappableMeter device(kPort);
    MainWindowRig rig(kPort, settings(kUnitSetting[s.unit], "23:59:59"));
    QVERIFY(plugInAndConnect(device, {"--model", "3"}, rig));
    frmMdiMain &w = rig.window();
    showAllTables(w);
    QVERIFY(rig.run("mnuRunStart"));
    for (const Readings &readings : s.readings)
        QVERIFY(takeSample(device.sim(), rig, readings));
    QVERIFY(rig.run("mnuRunStop"));

    f.stage(QStringLiteral("recorded, table windows open from the start"));
    checkViews(w, e, f);
    const RecordingView live = viewOf(w);

    QVERIFY(closeAllTables(w));
    showAllTables(w);
    f.stage(QStringLiteral("recorded, table windows opened afterwards"));
    checkViews(w, e, f);
    f.stage(QStringLiteral("table windows opened afterwards, against those open from the start"));
    checkSameViews(f, live, viewOf(w));

    savedAndOpened(rig, e, f);
    verdict(f);
}

// A file built by the store's own routines from the sequence's cell texts, opened with the
// six table windows open, then the table windows opened afresh, then saved and opened
// again. The unit setting is another than the file's: the file's own unit is the one shown.
void TestAgreement::opened()
{
    QFETCH(int, sequence);
    const Sequence &s = sequences()[sequence];
    const Expected e = expectedOf(s);
    Findings f(QString::fromUtf8(s.name));

    gUnit = qint16(s.unit);
    SetTempRange(s.thType);
    RawData.Model = mcVK514;
    RawData.ThType = s.thType;
    DataSheet sheet;
    InitDataGrid(sheet, dmRealTime, QDateTime(QDate(2026, 1, 2), QTime(3, 0, 0)));
    RawData.ThType = ttK; // as the acquisition runs leave it
    for (int k = 0; k < e.given.size(); ++k) {
        const QStringList &texts = e.given[k];
        ConvData.DateTime = e.stamps[k];
        ConvData.SetTemp = texts[0];
        ConvData.T1 = texts[1];
        ConvData.T2 = texts[2];
        ConvData.T3 = texts[3];
        ConvData.T4 = texts[4];
        AddDataRow(sheet);
    }
    if (s.unitCell) {
        sheet.setTextMatrix(SheetUnitRow, SheetDateCol, e.unitCell);
        for (int r = SheetFirstDataRow; r < sheet.Rows(); ++r)
            sheet.setTextMatrix(r, sheet.Cols() - 1, e.unitCell);
    }
    const QString built = path(QStringLiteral("built.csv"));
    QVERIFY(sheet.SaveGrid(built, FlexGrid::flexFileCommaText));
    f.stage(QStringLiteral("the store's own file"));
    checkFile(f, built, u',', sheet);

    RawData.Model = mcUnknown;
    const int setting = s.unitCell ? s.unit : (s.unit + 1) % 3;
    MainWindowRig rig(0, settings(kUnitSetting[setting], "00:00:01"));
    QVERIFY(rig.load());
    frmMdiMain &w = rig.window();
    showAllTables(w);
    QVERIFY(run(rig, "mnuFileOpen", built));
    if (s.unitCell) {
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].prompt,
                 QStringLiteral("The file names no known unit (%1): its values are shown in %2.")
                     .arg(quoted(e.unitCell), e.unit));
    } else {
        QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.value(0).prompt));
    }
    f.stage(QStringLiteral("opened, table windows open before"));
    checkViews(w, e, f);
    const RecordingView first = viewOf(w);

    QVERIFY(closeAllTables(w));
    showAllTables(w);
    f.stage(QStringLiteral("opened, table windows opened afterwards"));
    checkViews(w, e, f);
    f.stage(QStringLiteral("table windows opened afterwards, against those open before"));
    checkSameViews(f, first, viewOf(w));

    savedAndOpened(rig, e, f);

    // Setup > Unit changes the unit of the next run; the file stays in the unit it was
    // opened in, in the views open and in those opened afterwards.
    QVERIFY(changeUnit(rig, (setting + 1) % 3));
    f.stage(QStringLiteral("after Setup > Unit, table windows open before"));
    checkViews(w, e, f);
    QVERIFY(closeAllTables(w));
    showAllTables(w);
    f.stage(QStringLiteral("after Setup > Unit, table windows opened afterwards"));
    checkViews(w, e, f);
    verdict(f);
}

QTEST_MAIN(TestAgreement)
#include "tst_agreement.moc"
