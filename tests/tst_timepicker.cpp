/*
 * Qt Test suite for a TimePicker widget built from three line edits (hours, minutes and seconds,
 * named txtField0 to txtField2), two separator labels and a spinner with up and down tool buttons.
 * For every test, init builds a fresh picker inside a shown and active host window, and cleanup
 * deletes both. The helpers find the parts by object name, move the focus as Tab would and click
 * the spinner buttons. The data-driven tests check field texts and Value() after setting values,
 * typing, pasting and spinning. Other tests cover tab order, the height fixed by BorderStyle,
 * enabling, and saving properties to a QVariantMap and reading them back.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "main/TimePicker.h"

// Keys as text: "\b" is Backspace, every other character is typed as it is.
static void TypeKeys(QLineEdit *field, const QString &keys)
{
    // Backspace has to be sent as its own key code. Every other character goes through toLatin1,
    // so only Latin-1 text can be typed.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, c.toLatin1());
    }
}

// Qt Test runs each private slot as a test, calling init before it and cleanup after it. A slot
// ending in _data supplies the rows for the test slot of the same name.
class TestTimePicker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void valueShowsTwoDigits_data();
    void valueShowsTwoDigits();
    void typing_data();
    void typing();
    void badFieldText_data();
    void badFieldText();
    void spinning_data();
    void spinning();
    void spinnerStepsTheLastFocusedField();
    void tabOrder();
    void spinnerFormatsATypedField();
    void borderStyleFixesHeight_data();
    void borderStyleFixesHeight();
    void disabledGreysEveryPart();
    void savedProperties();

private:
    // Index 0 is the hours field, 1 the minutes and 2 the seconds, as the two-digit rows show:
    // 01:02:03 reads back as "01", "02", "03".
    QLineEdit *Field(int index) const
    {
        return m_picker->findChild<QLineEdit *>(QStringLiteral("txtField%1").arg(index));
    }
    QStringList Fields() const { return {Field(0)->text(), Field(1)->text(), Field(2)->text()}; }
    // Moves the focus into a field from its neighbour, as the Tab key would.
    void Focus(int index)
    {
        // Focusing the next field first makes sure the target really gains the focus and gets a
        // focus-in with TabFocusReason, even if it had the focus already. For index 2, field 0 is
        // focused first.
        Field((index + 1) % 3)->setFocus(Qt::TabFocusReason);
        Field(index)->setFocus(Qt::TabFocusReason);
        QVERIFY(Field(index)->hasFocus());
    }
    void Spin(int steps)
    {
        // Positive steps click the up button and negative steps the down button, one click per
        // step. Zero clicks nothing.
        auto *button = m_picker->findChild<QToolButton *>(
            steps > 0 ? QStringLiteral("updScrollUp") : QStringLiteral("updScrollDown"));
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // The host is the picker's parent, so deleting the host also deletes the picker.
    QWidget *m_host = nullptr;
    TimePicker *m_picker = nullptr;
};

void TestTimePicker::init()
{
    m_host = new QWidget;
    m_picker = new TimePicker(m_host);
    m_picker->setObjectName(QStringLiteral("dtpInterval"));
    m_picker->resize(100, 20);
    m_host->show();
    m_host->activateWindow();
    // Focus checks and key clicks only work once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_host));
}

void TestTimePicker::cleanup()
{
    delete m_host;
    m_host = nullptr;
    // The picker was deleted along with its host, so its pointer is only cleared here.
    m_picker = nullptr;
}

void TestTimePicker::valueShowsTwoDigits_data()
{
    QTest::addColumn<QTime>("value");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("01:02:03") << QTime(1, 2, 3) << QStringList{"01", "02", "03"};
    QTest::newRow("23:59:59") << QTime(23, 59, 59) << QStringList{"23", "59", "59"};
    QTest::newRow("milliseconds dropped") << QTime(0, 0, 1, 500) << QStringList{"00", "00", "01"};
}

void TestTimePicker::valueShowsTwoDigits()
{
    QFETCH(QTime, value);
    QFETCH(QStringList, fields);
    // A new picker shows zero in every field before any value is set.
    QCOMPARE(Fields(), (QStringList{"00", "00", "00"}));
    m_picker->SetValue(value);
    QCOMPARE(Fields(), fields);
    // Value keeps whole seconds only, so 00:00:01.500 reads back as 00:00:01.
    QCOMPARE(m_picker->Value(), QTime(value.hour(), value.minute(), value.second()));
}

void TestTimePicker::typing_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("value");

    // Each field starts selected with the value 10:20:30.
    QTest::newRow("hours 7") << 0 << "7" << "7" << QTime(7, 20, 30);
    // A keystroke that would take the field out of range (75 is more than 23 hours, 60 is more
    // than 59 minutes) is undone, and the text from before it stays.
    QTest::newRow("hours 75 puts back 7") << 0 << "75" << "7" << QTime(7, 20, 30);
    QTest::newRow("hours 23") << 0 << "23" << "23" << QTime(23, 20, 30);
    QTest::newRow("hours 24 puts back 2") << 0 << "24" << "2" << QTime(2, 20, 30);
    QTest::newRow("minutes 59") << 1 << "59" << "59" << QTime(10, 59, 30);
    QTest::newRow("minutes 60 puts back 6") << 1 << "60" << "6" << QTime(10, 6, 30);
    QTest::newRow("seconds 08") << 2 << "08" << "08" << QTime(10, 20, 8);
    QTest::newRow("letter dropped") << 2 << "a" << "30" << QTime(10, 20, 30);
    // Keys that are not digits are ignored, so "1x:2" types "12" and the minutes become 12.
    QTest::newRow("letters between digits dropped") << 1 << "1x:2" << "12" << QTime(10, 12, 30);
    QTest::newRow("sign dropped") << 0 << "-1" << "1" << QTime(1, 20, 30);
    // A field holds at most two digits, so the 3 in "123" is refused.
    QTest::newRow("third digit refused") << 2 << "123" << "12" << QTime(10, 20, 12);
    // Emptying a field brings back its last text. "7" followed by Backspace leaves "7".
    QTest::newRow("deleting the only digit puts it back") << 0 << "7\b" << "7" << QTime(7, 20, 30);
    // "45", then Backspace leaves "4", then "3" gives "43", so the value becomes 10:43:30.
    QTest::newRow("backspace then digit") << 1 << "45\b3" << "43" << QTime(10, 43, 30);
}

void TestTimePicker::typing()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QTime, value);

    m_picker->SetValue(QTime(10, 20, 30));
    Focus(field);
    // Focus selects the whole text, so the first digit typed replaces it. That is why typing "7"
    // gives "7" and not "107".
    QCOMPARE(Field(field)->selectedText(), Field(field)->text());
    TypeKeys(Field(field), keys);
    QCOMPARE(Field(field)->text(), text);
    QCOMPARE(m_picker->Value(), value);
}

void TestTimePicker::badFieldText_data()
{
    // Text put into a field other than by typing (pasting, for one).
    QTest::addColumn<int>("field");
    // The column holds text given to setText. The shown column holds what the field displays
    // afterwards: bad text is replaced by the field's previous value.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty hours") << 0 << "" << "10";
    QTest::newRow("letters") << 1 << "ab" << "20";
    QTest::newRow("hours 24") << 0 << "24" << "10";
    QTest::newRow("minutes 60") << 1 << "60" << "20";
    QTest::newRow("seconds 99") << 2 << "99" << "30";
    QTest::newRow("minus one") << 2 << "-1" << "30";
    QTest::newRow("seconds 59 accepted") << 2 << "59" << "59";
}

void TestTimePicker::badFieldText()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    m_picker->SetValue(QTime(10, 20, 30));
    Field(field)->setText(text);
    QCOMPARE(Field(field)->text(), shown);
    // Only the edited field takes the shown number, and the others keep 10, 20 and 30. Field 2
    // with "59" expects 10:20:59.
    const QList<int> expected{field == 0 ? shown.toInt() : 10, field == 1 ? shown.toInt() : 20,
                              field == 2 ? shown.toInt() : 30};
    QCOMPARE(m_picker->Value(), QTime(expected[0], expected[1], expected[2]));
}

void TestTimePicker::spinning_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QTime>("value");
    QTest::addColumn<QString>("text");

    // Spinning wraps within one field and never carries into its neighbour. 01:59:02 with the
    // minutes stepped up gives 01:00:02, and the hour stays 1.
    QTest::newRow("hours 23 up wraps to 00") << 0 << QTime(23, 0, 0) << 1 << QTime(0, 0, 0) << "00";
    QTest::newRow("hours 00 down wraps to 23") << 0 << QTime(0, 5, 6) << -1 << QTime(23, 5, 6) << "23";
    QTest::newRow("minutes 00 down wraps to 59") << 1 << QTime(1, 0, 2) << -1 << QTime(1, 59, 2) << "59";
    QTest::newRow("minutes 59 up wraps to 00") << 1 << QTime(1, 59, 2) << 1 << QTime(1, 0, 2) << "00";
    QTest::newRow("seconds 59 up wraps to 00") << 2 << QTime(0, 0, 59) << 1 << QTime(0, 0, 0) << "00";
    QTest::newRow("seconds 30 up three") << 2 << QTime(0, 0, 30) << 3 << QTime(0, 0, 33) << "33";
    // Two steps from hour 22 pass 23 and wrap to 00.
    QTest::newRow("hours 22 up twice") << 0 << QTime(22, 0, 0) << 2 << QTime(0, 0, 0) << "00";
    QTest::newRow("seconds 01 down twice") << 2 << QTime(0, 0, 1) << -2 << QTime(0, 0, 59) << "59";
    QTest::newRow("hours 09 up") << 0 << QTime(9, 0, 0) << 1 << QTime(10, 0, 0) << "10";
}

void TestTimePicker::spinning()
{
    QFETCH(int, field);
    QFETCH(QTime, start);
    QFETCH(int, steps);
    QFETCH(QTime, value);
    QFETCH(QString, text);

    m_picker->SetValue(start);
    Focus(field);
    Spin(steps);
    QCOMPARE(Field(field)->text(), text);
    QCOMPARE(m_picker->Value(), value);
    QVERIFY(Field(field)->hasFocus());
    // After a spin the field keeps the focus and its new text is selected.
    QCOMPARE(Field(field)->selectedText(), text);
}

void TestTimePicker::spinnerStepsTheLastFocusedField()
{
    // The seconds field is current in a control that has not had the focus yet (the one that
    // took the window's first focus has its hours current).
    delete m_picker;
    m_picker = new TimePicker(m_host);
    m_picker->show();
    m_picker->SetValue(QTime(5, 6, 7));
    // With the seconds current, 05:06:07 steps up to 05:06:08.
    Spin(1);
    QCOMPARE(m_picker->Value(), QTime(5, 6, 8));
    Focus(0);
    // Focusing the hours makes them current, so this click steps 5 down to 4.
    Spin(-1);
    QCOMPARE(m_picker->Value(), QTime(4, 6, 8));
    // The focus leaves the control; the hours stay current.
    QLineEdit outside(m_host);
    outside.show();
    outside.setFocus(Qt::TabFocusReason);
    // The hours go from 4 to 5, and the click takes the focus back into the hours field.
    Spin(1);
    QCOMPARE(m_picker->Value(), QTime(5, 6, 8));
    QVERIFY(Field(0)->hasFocus());
}

void TestTimePicker::tabOrder()
{
    QLineEdit outside(m_host);
    outside.setObjectName(QStringLiteral("outside"));
    outside.show();
    // The lambda starts outside the picker and presses the key four times, recording the focus
    // widget's name each time. Three fields plus the outside editor bring the walk back to where
    // it began.
    const auto walk = [&outside](Qt::Key key) {
        outside.setFocus(Qt::OtherFocusReason);
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    };
    // The seconds field is current, yet Tab enters at the hours.
    QCOMPARE(walk(Qt::Key_Tab), (QStringList{"txtField0", "txtField1", "txtField2", "outside"}));
    // Backtab enters at the seconds and walks backwards.
    QCOMPARE(walk(Qt::Key_Backtab), (QStringList{"txtField2", "txtField1", "txtField0", "outside"}));

    // Focus given to the control goes to the current field, its text selected.
    m_picker->SetValue(QTime(4, 5, 6));
    Focus(1);
    outside.setFocus(Qt::OtherFocusReason);
    // Focusing the control itself passes the focus to its current field, here the minutes.
    m_picker->setFocus(Qt::OtherFocusReason);
    QVERIFY(Field(1)->hasFocus());
    QCOMPARE(Field(1)->selectedText(), QStringLiteral("05"));
}

void TestTimePicker::spinnerFormatsATypedField()
{
    Focus(1);
    // A typed digit stays unpadded until something reformats the field.
    TypeKeys(Field(1), QStringLiteral("7"));
    QCOMPARE(Field(1)->text(), QStringLiteral("7"));
    // The spinner reads "7", steps it to 8 and writes the value back padded as "08". The value is
    // 00:08:00 because the picker started at zero.
    Spin(1);
    QCOMPARE(Field(1)->text(), QStringLiteral("08"));
    QCOMPARE(m_picker->Value(), QTime(0, 8, 0));
}

void TestTimePicker::borderStyleFixesHeight_data()
{
    QTest::addColumn<short>("style");
    QTest::addColumn<int>("height");
    // At 15 twips per pixel (96 DPI), 300 twips is 20 pixels and 255 twips is 17.
    QTest::newRow("fixed single: 300 twips") << short(1) << 20;
    QTest::newRow("none: 255 twips") << short(0) << 17;
}

void TestTimePicker::borderStyleFixesHeight()
{
    QFETCH(short, style);
    QFETCH(int, height);
    m_picker->SetBorderStyle(style);
    // Asking for a height of 60 still leaves the height fixed by the style.
    m_picker->resize(150, 60);
    QCOMPARE(m_picker->height(), height);
    const QWidget *spinner = m_picker->findChild<QWidget *>(QStringLiteral("updScroll"));
    QCOMPARE(spinner->width(), 17);
    // With no border the spinner touches the right edge. With a border it stays inside the frame.
    if (style == 0)
        QCOMPARE(spinner->geometry().right(), m_picker->width() - 1);
    else
        QVERIFY(spinner->geometry().right() < m_picker->width() - m_picker->frameWidth());
    // The spinner stays clear of the seconds field.
    QVERIFY(spinner->x() > Field(2)->geometry().right());
}

void TestTimePicker::disabledGreysEveryPart()
{
    m_picker->SetEnabled(false);
    QVERIFY(!m_picker->Enabled());
    const QList<QWidget *> parts{Field(0),
                                 Field(1),
                                 Field(2),
                                 m_picker->findChild<QLabel *>(QStringLiteral("lblSep0")),
                                 m_picker->findChild<QLabel *>(QStringLiteral("lblSep1")),
                                 m_picker->findChild<QWidget *>(QStringLiteral("updScroll"))};
    for (QWidget *part : parts)
        QVERIFY2(!part->isEnabled(), qPrintable(part->objectName()));
    m_picker->SetEnabled(true);
    for (QWidget *part : parts)
        QVERIFY2(part->isEnabled(), qPrintable(part->objectName()));
}

void TestTimePicker::savedProperties()
{
    // Each PropertyChanged emission records its arguments, and the first argument is the
    // property's name.
    QSignalSpy changed(m_picker, &TimePicker::PropertyChanged);
    m_picker->SetValue(QTime(1, 2, 3));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("Value"));

    // The saved value is the one last written, not what was typed since.
    Field(0)->setText(QStringLiteral("9"));
    QVariantMap bag;
    m_picker->WriteProperties(bag);
    // The value is saved as "hh:mm:ss" text, next to the default BorderStyle 1 and Enabled true.
    QCOMPARE(bag, (QVariantMap{{"BorderStyle", 1}, {"Value", "01:02:03"}, {"Enabled", true}}));

    TimePicker restored(m_host);
    restored.ReadProperties({{"BorderStyle", 0}, {"Value", "12:34:56"}, {"Enabled", false}});
    QCOMPARE(restored.BorderStyle(), short(0));
    QCOMPARE(restored.Value(), QTime(12, 34, 56));
    QVERIFY(!restored.Enabled());

    TimePicker defaults(m_host);
    // With an empty map, every property takes its default: border style 1, midnight, enabled.
    defaults.ReadProperties({});
    QCOMPARE(defaults.BorderStyle(), short(1));
    QCOMPARE(defaults.Value(), QTime(0, 0, 0));
    QVERIFY(defaults.Enabled());
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestTimePicker)
#include "tst_timepicker.moc"
