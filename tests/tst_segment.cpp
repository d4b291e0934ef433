/*
 * Tests the Segment digit widget through its setters, its meta-object properties and its property
 * bag. The helpers read back which segments are lit, find the label that draws one segment, and
 * make plain pixmaps. Loading goes through StoredDigit, which hands a QVariantMap to
 * UserControl_ReadProperties, and storing goes through UserControl_WriteProperties into the same
 * kind of map. Positions are set in twips and checked on the labels in pixels, at 15 twips to a
 * pixel. Most tests build a fresh digit, but a few change values first so a reset or a lack of
 * change can be seen.
 */
#include "vmeter/Segment.h"

#include <QLabel>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

namespace
{

/// The segments a digit shows, as their numbers: "0123456" for an 8.
QString lit(const Segment &digit)
{
    QString shown;
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        // Indices are added in rising order, so each expected string in the tables must also be in
        // rising order; a 1 lighting segments 2 and 5 reads "25".
        if (digit.SegmentShown(n))
            shown += QString::number(n);
    }
    return shown;
}

QLabel *image(Segment &digit, int n)
{
    // The label is found by its object name; a missing child gives null, and the tests dereference
    // the result without a check.
    return digit.findChild<QLabel *>(QStringLiteral("imgSeg_%1").arg(n));
}

QPixmap solid(int w, int h)
{
    QPixmap p(w, h);
    // The fill gives the pixmap defined contents; the tests look only at its size or its cache
    // key.
    p.fill(Qt::black);
    return p;
}

/// A digit loaded from stored data, as a window loads its digits.
struct StoredDigit {
    Segment digit;
    // The bag is read without a call to UserControl_InitProperties first, so loadedWithoutKeys
    // sees what a read alone leaves behind.
    explicit StoredDigit(const QVariantMap &bag = {}) { digit.UserControl_ReadProperties(bag); }
};

} // namespace

class TestSegment : public QObject
{
    Q_OBJECT

  private slots:
    void characters_data();
    void characters();
    void values_data();
    void values();
    void nullValue();
    void interface();
    void defaults();
    void writesNotify_data();
    void writesNotify();
    void positionsAndPictures();
    void pictureWriteAppliesLayout();
    void loadedWithoutKeys();
    void loadedShowsEveryCharacterSegment();
    void storeAndLoad();
    void badStoredValue();
    void unchangedValueDoesNotRepaint();
};

void TestSegment::characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("segments");

    // Each entry pairs the characters that share one pattern, so "Aa" yields a row "A" and a row
    // "a", both expecting "012345".
    const struct {
        const char *texts;
        const char *segments;
    } rows[] = {
        {"0", "012456"},  {"1", "25"},     {"2", "02346"},  {"3", "02356"},   {"4", "1235"},
        {"5", "01356"},   {"6", "013456"}, {"7", "025"},    {"8", "0123456"}, {"9", "012356"},
        {"Aa", "012345"}, {"Bb", "13456"}, {"C", "0146"},   {"c", "346"},     {"Dd", "23456"},
        {"Ee", "01346"},  {"Ff", "0134"},  {"Gg", "01456"}, {"H", "12345"},   {"h", "1345"},
        {"Ii", "25"},     {"Jj", "2456"},  {"Kk", ""},      {"Ll", "146"},    {"Mm", "0345"},
        {"Nn", "345"},    {"Oo", "3456"},  {"Pp", "01234"}, {"Qq", "01235"},  {"Rr", "34"},
        {"Ss", "01356"},  {"Tt", "1346"},  {"U", "12456"},  {"u", "456"},     {"Vv", "12456"},
        {"Ww", "0456"},   {"Xx", ""},      {"Yy", "12356"}, {"Zz", ""},       {"-", "3"},
    };
    for (const auto &row : rows) {
        // Rows are named by the character itself, which keeps each name unique across the table.
        for (const QChar c : QString::fromLatin1(row.texts))
            QTest::newRow(qPrintable(QString(c)))
                << QString(c) << QString::fromLatin1(row.segments);
    }
    // The whole text is looked up: anything else is dark.
    QTest::newRow("blank") << QStringLiteral(" ") << QString();
    // An empty text, a text of more than one character and a character not in the table must all
    // leave every segment dark.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("10") << QStringLiteral("10") << QString();
    QTest::newRow("88") << QStringLiteral("88") << QString();
    QTest::newRow("8 with a blank") << QStringLiteral("8 ") << QString();
    QTest::newRow("underline") << QStringLiteral("_") << QString();
    QTest::newRow("colon") << QStringLiteral(":") << QString();
    QTest::newRow("degree") << QStringLiteral("˚") << QString();
}

void TestSegment::characters()
{
    QFETCH(QString, text);
    QFETCH(QString, segments);
    Segment digit;
    // Starting from an 8 means an empty expectation proves the segments were switched off rather
    // than never lit.
    digit.SetValue(QStringLiteral("8"));
    // SetValue returns true even for a text with no pattern, and Value gives back the text exactly
    // as it was passed.
    QVERIFY(digit.SetValue(text));
    QCOMPARE(lit(digit), segments);
    QCOMPARE(digit.Value(), QVariant(text));
}

void TestSegment::values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("segments");
    // A number that names one digit lights that digit whatever its type, as with 16-bit 8, 32-bit
    // 4 and double 7.
    QTest::newRow("16-bit 8") << QVariant::fromValue<qint16>(8) << "0123456";
    QTest::newRow("32-bit 4") << QVariant(4) << "1235";
    QTest::newRow("double 7") << QVariant(7.0) << "025";
    // Ten, true and an empty variant light nothing, yet SetValue still reports success for them.
    QTest::newRow("number 10") << QVariant(10) << "";
    QTest::newRow("True") << QVariant(true) << "";
    QTest::newRow("empty value") << QVariant() << "";
    QTest::newRow("character") << QVariant(QChar(u'E')) << "01346";
}

void TestSegment::values()
{
    QFETCH(QVariant, value);
    QFETCH(QString, segments);
    Segment digit;
    QVERIFY(digit.SetValue(value));
    QCOMPARE(lit(digit), segments);
}

void TestSegment::nullValue()
{
    // The digit starts as a 1, so the check on "25" at the end shows the old look survives the
    // null.
    Segment digit;
    digit.SetValue(QStringLiteral("1"));
    QSignalSpy changed(&digit, &Segment::propertyChanged);
    // A null has no text: it is kept and told, but the digit keeps its look.
    QVERIFY(!digit.SetValue(QVariant::fromValue(nullptr)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Value"));
    // The null itself is stored, so Value reads back with the Nullptr type.
    QCOMPARE(digit.Value().metaType().id(), int(QMetaType::Nullptr));
    QCOMPARE(lit(digit), QStringLiteral("25"));
}

void TestSegment::interface()
{
    const QMetaObject &meta = Segment::staticMetaObject;
    QCOMPARE(meta.classInfo(meta.indexOfClassInfo("ProgID")).value(), "Pyrolog.Segment");
    QStringList names;
    // Starting at propertyOffset lists only Segment's own properties, not QWidget's; adding,
    // renaming or reordering one fails this comparison.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QLatin1String(meta.property(i).name());
    QCOMPARE(names,
             QStringList({"BackColor", "X0",       "X1",       "X2",       "X3",       "X4",
                          "X5",        "X6",       "Y0",       "Y1",       "Y2",       "Y3",
                          "Y4",        "Y5",       "Y6",       "Value",    "Picture0", "Picture1",
                          "Picture2",  "Picture3", "Picture4", "Picture5", "Picture6"}));
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        QVERIFY2(meta.property(i).isWritable(), meta.property(i).name());
}

void TestSegment::defaults()
{
    Segment digit;
    // Values are changed first, so the checks show UserControl_InitProperties resets them instead
    // of only matching what a new digit starts with.
    digit.SetX(2, 300);
    digit.SetPicture(1, solid(3, 3));
    digit.SetValue(QStringLiteral("1"));
    digit.UserControl_InitProperties();
    QCOMPARE(digit.BackColor(), 0x4AA41Bu);
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        QCOMPARE(digit.X(n), 0);
        QCOMPARE(digit.Y(n), 0);
        QVERIFY(digit.Picture(n).isNull());
    }
    QCOMPARE(digit.Value(), QVariant::fromValue<qint16>(8));
    // The default must be a 16-bit 8, not just any 8.
    QCOMPARE(digit.Value().metaType().id(), int(QMetaType::Short));
}

void TestSegment::writesNotify_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("BackColor") << "BackColor" << QVariant::fromValue<quint32>(0x123456);
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        const QString x = QStringLiteral("X%1").arg(n), y = QStringLiteral("Y%1").arg(n);
        const QString p = QStringLiteral("Picture%1").arg(n);
        QTest::newRow(qPrintable(x)) << x << QVariant::fromValue<qint32>(150 + n);
        // Y values go negative so that negative positions are also sent through setProperty.
        QTest::newRow(qPrintable(y)) << y << QVariant::fromValue<qint32>(-30 * n);
        QTest::newRow(qPrintable(p)) << p << QVariant(solid(4 + n, 2));
    }
    QTest::newRow("Value") << "Value" << QVariant(QStringLiteral("A"));
}

void TestSegment::writesNotify()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    Segment digit;
    QSignalSpy changed(&digit, &Segment::propertyChanged);
    // The write goes through the meta-object by name and must emit exactly one propertyChanged
    // carrying that name.
    QVERIFY(digit.setProperty(qPrintable(property), value));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), property);
    const QVariant read = digit.property(qPrintable(property));
    // A pixmap is compared by its cache key, so the same pixmap must be read back.
    if (value.canConvert<QPixmap>() && value.metaType().id() == QMetaType::QPixmap)
        QCOMPARE(read.value<QPixmap>().cacheKey(), value.value<QPixmap>().cacheKey());
    else
        QCOMPARE(read, value);
}

void TestSegment::positionsAndPictures()
{
    StoredDigit stored(
        {{"X4", 150}, {"Y4", 300}, {"Picture4", solid(7, 9)}, {"Picture0", solid(5, 2)}});
    Segment &digit = stored.digit;
    const QPoint before[] = {image(digit, 0)->pos(), image(digit, 1)->pos()};
    // Writing X4 moves only its own segment, in twips.
    digit.SetX(4, 600);
    QCOMPARE(image(digit, 4)->pos(), QPoint(40, 20));
    QCOMPARE(image(digit, 0)->pos(), before[0]);
    QCOMPARE(image(digit, 1)->pos(), before[1]);
    QCOMPARE(image(digit, 4)->pixmap().size(), QSize(7, 9));
    QCOMPARE(image(digit, 0)->pixmap().size(), QSize(5, 2));
}

void TestSegment::pictureWriteAppliesLayout()
{
    Segment digit;
    digit.UserControl_InitProperties();
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        digit.SetPicture(n, solid(10 + n, 4));
        // X = 15n twips lands at n pixels and Y = 30n at 2n, which the loop below checks.
        digit.SetX(n, 15 * n);
        digit.SetY(n, 30 * n);
    }
    // Writing one picture applies every picture and every place again.
    digit.SetPicture(3, solid(20, 6));
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        QCOMPARE(image(digit, n)->pos(), QPoint(n, 2 * n));
        // Each label takes the size of its own picture, so segment 3 now measures 20 by 6.
        QCOMPARE(image(digit, n)->size(), n == 3 ? QSize(20, 6) : QSize(10 + n, 4));
    }
    digit.SetPicture(3, QPixmap()); // none clears it
    QVERIFY(image(digit, 3)->pixmap().isNull());
}

void TestSegment::loadedWithoutKeys()
{
    StoredDigit stored;
    // An empty bag leaves every label at the origin with no picture, and every segment shown.
    for (int n = 0; n < Segment::SegmentCount; ++n) {
        QCOMPARE(image(stored.digit, n)->pos(), QPoint(0, 0));
        QVERIFY(image(stored.digit, n)->pixmap().isNull());
        QVERIFY(stored.digit.SegmentShown(n));
    }
    QCOMPARE(stored.digit.BackColor(), 0x4AA41Bu);
    QCOMPARE(stored.digit.Value(), QVariant::fromValue<qint16>(8));
}

void TestSegment::loadedShowsEveryCharacterSegment()
{
    // The stored value is not shown: every segment is up until the first write.
    StoredDigit stored({{"Value", QStringLiteral("1")}});
    // The stored value reads back as the text it was given, while the look stays at every segment
    // lit until SetValue.
    QCOMPARE(stored.digit.Value(), QVariant(QStringLiteral("1")));
    QCOMPARE(lit(stored.digit), QStringLiteral("0123456"));
    stored.digit.SetValue(QStringLiteral("1"));
    QCOMPARE(lit(stored.digit), QStringLiteral("25"));
}

void TestSegment::storeAndLoad()
{
    Segment digit;
    digit.UserControl_InitProperties();
    QVariantMap bag;
    // A digit with only default values writes no keys at all, so the bag stays empty.
    digit.UserControl_WriteProperties(bag);
    QVERIFY2(bag.isEmpty(), qPrintable(bag.keys().join(QLatin1Char(' ')))); // all defaults

    digit.SetBackColor(0x010203);
    digit.SetX(5, 450);
    digit.SetY(6, 975);
    digit.SetPicture(2, solid(16, 38));
    digit.SetValue(QStringLiteral("7"));
    digit.UserControl_WriteProperties(bag);
    // Only the changed properties are written, and the keys come back in QVariantMap's sorted
    // order.
    QCOMPARE(bag.keys(), QStringList({"BackColor", "Picture2", "Value", "X5", "Y6"}));

    StoredDigit loaded(bag);
    QCOMPARE(loaded.digit.BackColor(), 0x010203u);
    QCOMPARE(loaded.digit.X(5), 450);
    QCOMPARE(loaded.digit.Y(6), 975);
    QCOMPARE(loaded.digit.Picture(2).size(), QSize(16, 38));
    QCOMPARE(loaded.digit.Value(), QVariant(QStringLiteral("7")));
    // 450 twips is 30 pixels, and 975 twips on the next line is 65.
    QCOMPARE(image(loaded.digit, 5)->pos(), QPoint(30, 0));
    QCOMPARE(image(loaded.digit, 6)->pos(), QPoint(0, 65));
}

void TestSegment::badStoredValue()
{
    Segment digit;
    QString error;
    // Keys are read in map order X0, X1, X2, and the read stops at X2, whose text will not
    // convert; the call returns false.
    QVERIFY(!digit.UserControl_ReadProperties(
        {{"X0", 30}, {"X1", 45}, {"X2", QStringLiteral("left")}}, &error));
    // The message starts with the name of the key that failed.
    QVERIFY2(error.startsWith(QStringLiteral("X2")), qPrintable(error));
    // What came before the failing key stays applied.
    QCOMPARE(digit.X(0), 30);
    QCOMPARE(digit.X(1), 45);
}

void TestSegment::unchangedValueDoesNotRepaint()
{
    QWidget host;
    host.resize(120, 120);
    auto *digit = new Segment(&host);
    digit->SetValue(QStringLiteral("8"));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            // Returning false lets every paint still reach its widget.
            return false;
        }
    } counter;
    // Paints are counted on every segment label, on the digit and on the host, so a repaint
    // anywhere in the widget shows up.
    for (QLabel *segment : digit->findChildren<QLabel *>())
        segment->installEventFilter(&counter);
    digit->installEventFilter(&counter);
    host.installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Events from showing the window are handled first and then the count is zeroed, so only the
    // writes below are counted.
    counter.paints = 0;

    for (int i = 0; i < 20; ++i)
        digit->SetValue(QStringLiteral("8"));
    // The wait gives any queued repaint time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    digit->SetValue(QStringLiteral("1")); // a change is drawn
    // A different value must cause a paint within QTRY_VERIFY's timeout, which shows the counter
    // can see repaints at all.
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(TestSegment)
#include "tst_segment.moc"
