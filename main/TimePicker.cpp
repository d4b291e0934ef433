/*
 * A time-of-day entry built from three digit fields, two colon labels and a two-button spinner,
 * placed from twip design positions and widened to suit the font. An event filter on each field
 * drops non-digit keys and tracks which field is current, and every text change is range-checked
 * into m_Time. The spinner steps the current field through a range one wider than the field's own
 * at each end, and landing on either extra value wraps to the other end. SetValue and
 * ReadProperties write all fields at once, and Value reads them back from m_Time.
 */
#include "main/TimePicker.h"
#include "main/Twips.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using Twips::Px;

// Design geometry in twips, turned into pixels by Px; FieldLeft holds each field's left edge, and
// horizontal values are also multiplied by HorizontalScale.
constexpr int FieldLeft[3] = {60, 390, 720};
constexpr int SepWidth = 60;
constexpr int FieldTop = 30;
constexpr int SpinWidth = 255, SpinHeight = 240;
// Upper limit of each field: the first number that is out of range.
constexpr int Limit[3] = {24, 60, 60};

// Format of the saved "Value" property, both when it is read and when it is written.
const char *const ValueFormat = "hh:mm:ss";

QString TwoDigits(int number)
{
    // Pads with zeros to two digits: 7 gives "07".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

TimePicker::TimePicker(QWidget *parent) : QFrame(parent)
{
    BuildControls();
    SetBorderStyle(1);
    // The seconds field is current until a field takes the focus, so focus first given to the
    // control lands there.
    m_Index = 2;
}

void TimePicker::BuildControls()
{
    for (int i = 0; i < 3; ++i) {
        QLineEdit *field = new QLineEdit(QStringLiteral("00"), this);
        field->setObjectName(QStringLiteral("txtField%1").arg(i));
        field->setMaxLength(2);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setTextMargins(0, 0, 0, 0);
        field->setContentsMargins(0, 0, 0, 0);
        // The filter lets eventFilter drop non-digit keys and learn which field gains or loses the
        // focus.
        field->installEventFilter(this);
        // Each edit is checked by txtField_Change, which also runs for text written by SetValue
        // and by the spinner.
        connect(field, &QLineEdit::textChanged, this, [this, i] { txtField_Change(i); });
        txtField[i] = field;
        if (i < 2) {
            lblSep[i] = new QLabel(QStringLiteral(":"), this);
            lblSep[i]->setObjectName(QStringLiteral("lblSep%1").arg(i));
            lblSep[i]->setAlignment(Qt::AlignCenter);
        }
    }

    updScroll = new QWidget(this);
    updScroll->setObjectName(QStringLiteral("updScroll"));
    updUp = new QToolButton(updScroll);
    updUp->setObjectName(QStringLiteral("updScrollUp"));
    updUp->setArrowType(Qt::UpArrow);
    updDown = new QToolButton(updScroll);
    updDown->setObjectName(QStringLiteral("updScrollDown"));
    updDown->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {updUp, updDown}) {
        // The field keeps the focus while the spinner is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setIconSize(QSize(7, 4));
    }
    // The down button takes whatever is left, so the two halves together always fill the spinner's
    // height.
    const int half = Px(SpinHeight) / 2;
    updScroll->resize(Px(SpinWidth), Px(SpinHeight));
    updUp->setGeometry(0, 0, Px(SpinWidth), half);
    updDown->setGeometry(0, half, Px(SpinWidth), Px(SpinHeight) - half);
    // pressed() comes on the press and again on each auto-repeat, as the spinner steps.
    connect(updUp, &QToolButton::pressed, this, [this] { updScroll_Step(+1); });
    connect(updDown, &QToolButton::pressed, this, [this] { updScroll_Step(-1); });
}

void TimePicker::SetBorderStyle(short style)
{
    // Any nonzero style counts as 1.
    m_borderStyle = style == 0 ? 0 : 1;
    if (m_borderStyle == 1) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setFixedHeight(Px(300));
    } else {
        setFrameStyle(QFrame::NoFrame);
        setFixedHeight(Px(255));
    }
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    PlaceControls();
    Q_EMIT PropertyChanged(QStringLiteral("BorderStyle"));
}

double TimePicker::HorizontalScale() const
{
    // The design fits two digits of a small font; a larger font widens the layout to match.
    const QFontMetrics metrics(txtField[0]->font());
    const int needed = metrics.horizontalAdvance(QStringLiteral("00")) + 4;
    return std::max(1.0, static_cast<double>(needed) / Px(240));
}

void TimePicker::PlaceControls()
{
    // Design positions are inside the border.
    const int inset = m_borderStyle == 1 ? frameWidth() : 0;
    const double scale = HorizontalScale();
    // Only horizontal values scale with the font; tops and heights use plain Px.
    const auto x = [scale](int twips) { return static_cast<int>(std::lround(Px(twips) * scale)); };
    for (int i = 0; i < 3; ++i)
        txtField[i]->setGeometry(inset + x(FieldLeft[i]), inset + Px(FieldTop), x(240), Px(210));
    // Each colon sits midway between the digits of its neighbours.
    for (int i = 0; i < 2; ++i) {
        // right() is the field's last pixel, so this is the middle of the gap: at scale 1 with no
        // inset the first field spans 4 to 19 and the second starts at 26, giving 23, and the 4 px
        // colon covers 21 to 24.
        const int gapMiddle = (txtField[i]->geometry().right() + txtField[i + 1]->x() + 1) / 2;
        const int sepWidth = x(SepWidth);
        lblSep[i]->setGeometry(gapMiddle - sepWidth / 2, inset + Px(FieldTop), sepWidth, Px(180));
    }
    // With a border the spinner stops 4 px (60 twips) short of the right edge, shifted by the
    // inset; without one it sits flush right.
    const int spinLeft = m_borderStyle == 1 ? width() - updScroll->width() - Px(60) + inset
                                            : width() - updScroll->width();
    updScroll->move(spinLeft, inset);
}

void TimePicker::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    PlaceControls();
}

void TimePicker::focusInEvent(QFocusEvent *event)
{
    // Focus given to the control goes on to the current field, which selects its text. No
    // focus proxy: Qt would enter the control at that field on Tab and skip the ones before it.
    QFrame::focusInEvent(event);
    txtField[m_Index]->setFocus(event->reason());
}

void TimePicker::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The layout scale comes from the fields' font, so a new font re-places every part.
    if (event->type() == QEvent::FontChange)
        PlaceControls();
}

QSize TimePicker::sizeHint() const
{
    // Width: the 1000-twip field layout scaled like the fields, plus the spinner and a 4 px
    // margin; the height stays the fixed one set by SetBorderStyle.
    return {static_cast<int>(std::lround(Px(1000) * HorizontalScale())) + Px(SpinWidth) + Px(60),
            height()};
}

QTime TimePicker::Value() const
{
    // Built from m_Time, which txtField_Change updates as the fields are edited.
    return QTime(m_Time[0], m_Time[1], m_Time[2]);
}

void TimePicker::SetValue(const QTime &value)
{
    // An invalid time becomes midnight and milliseconds are dropped, so the stored time matches
    // what the fields can show.
    m_Value = value.isValid() ? QTime(value.hour(), value.minute(), value.second()) : QTime(0, 0);
    m_Time = {static_cast<short>(m_Value.hour()), static_cast<short>(m_Value.minute()),
              static_cast<short>(m_Value.second())};
    for (int i = 0; i < 3; ++i)
        txtField[i]->setText(TwoDigits(m_Time[i]));
    Q_EMIT PropertyChanged(QStringLiteral("Value"));
}

void TimePicker::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    QWidget *const parts[] = {txtField[0], txtField[1], txtField[2],
                              lblSep[0],   lblSep[1],   updScroll};
    for (QWidget *part : parts)
        part->setEnabled(enabled);
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

void TimePicker::ReadProperties(const QVariantMap &bag)
{
    // Missing entries default to a bordered frame, midnight and enabled. The enabled state goes
    // through setEnabled, so unlike the other two it emits no PropertyChanged.
    SetBorderStyle(static_cast<short>(bag.value(QStringLiteral("BorderStyle"), 1).toInt()));
    const QString text = bag.value(QStringLiteral("Value"), QStringLiteral("00:00:00")).toString();
    SetValue(QTime::fromString(text, QLatin1String(ValueFormat)));
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
}

void TimePicker::WriteProperties(QVariantMap &bag) const
{
    bag.insert(QStringLiteral("BorderStyle"), m_borderStyle);
    // Saves m_Value, the time last given to SetValue; typing in the fields changes only m_Time.
    bag.insert(QStringLiteral("Value"), m_Value.toString(QLatin1String(ValueFormat)));
    bag.insert(QStringLiteral("Enabled"), isEnabled());
}

int TimePicker::FieldOf(const QObject *object) const
{
    for (int i = 0; i < 3; ++i)
        if (txtField[i] == object)
            return i;
    return -1;
}

int TimePicker::FieldNumber(int index) const
{
    bool ok = false;
    const int number = txtField[index]->text().toInt(&ok);
    // Text that does not parse, such as an empty field, counts as 0.
    return ok ? number : 0;
}

bool TimePicker::FilterKey(const QKeyEvent *event) const
{
    switch (event->key()) {
    // Keys that move the focus, edit or close a dialog type no character here.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return false;
    default:
        break;
    }
    // True means the key is swallowed. Keys with no text, such as arrows or Home, pass; of the
    // rest only a single digit passes, so a letter or a colon is dropped.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
}

bool TimePicker::eventFilter(QObject *watched, QEvent *event)
{
    const int index = FieldOf(watched);
    if (index >= 0) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (FilterKey(static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            txtField_GotFocus(index);
            break;
        case QEvent::FocusOut:
            txtField_LostFocus(index);
            break;
        default:
            break;
        }
    }
    // Only a swallowed key stops here; focus events are handled and still passed on.
    return QFrame::eventFilter(watched, event);
}

void TimePicker::txtField_Change(int index)
{
    QLineEdit *field = txtField[index];
    bool ok = false;
    const int number = field->text().toInt(&ok);
    // Empty text fails the parse, so clearing a field puts its previous number back, written
    // without padding. Numbers at or over the limit do the same: with "6" in the minutes, typing
    // "5" makes "65" and the text returns to "6".
    if (!ok || number >= Limit[index] || number <= -1) {
        // Setting the text runs this handler again with the previous number.
        field->setText(QString::number(m_Time[index]));
        return;
    }
    m_Time[index] = static_cast<short>(number);
}

void TimePicker::txtField_GotFocus(int index)
{
    m_Index = static_cast<short>(index);
    // The spinner range reaches one past each end, -1 to 24 for hours, so a step can land on
    // either extra value, which updScroll_Change then wraps.
    m_updMin = -1;
    m_updMax = Limit[index];
    // Syncs the spinner to the field; if the number differs, updScroll_Change rewrites the field
    // as two digits.
    updScroll_SetValue(FieldNumber(index));
    txtField[index]->selectAll();
}

void TimePicker::txtField_LostFocus(int index)
{
    // On leaving, the same sync pads a typed single digit, "5" becoming "05", unless the spinner
    // already holds that number.
    updScroll_SetValue(FieldNumber(index));
}

void TimePicker::updScroll_MouseDown()
{
    // The spinner buttons take no focus, so a click returns it to the current field; the explicit
    // call also resets the range when that field already had the focus.
    txtField[m_Index]->setFocus(Qt::OtherFocusReason);
    txtField_GotFocus(m_Index);
}

void TimePicker::updScroll_Step(int step)
{
    updScroll_MouseDown();
    // Steps from the spinner's own value: hours at 23 plus one gives 24, which wraps to 0.
    updScroll_SetValue(m_updValue + step);
}

void TimePicker::updScroll_SetValue(int value)
{
    const int clamped = std::clamp(value, m_updMin, m_updMax);
    // Clamped to the extended range; an unchanged value writes nothing.
    if (clamped == m_updValue)
        return;
    m_updValue = clamped;
    updScroll_Change();
}

void TimePicker::updScroll_Change()
{
    // At -1 the value wraps to the limit less one, at the limit to 0. The nested call writes the
    // wrapped value first, and this call then writes it again.
    if (m_updValue <= m_updMin)
        updScroll_SetValue(m_updMax - 1);
    else if (m_updValue >= m_updMax)
        updScroll_SetValue(m_updMin + 1);
    QLineEdit *field = txtField[m_Index];
    // setText runs txtField_Change, which stores the number into m_Time; selecting the text leaves
    // the field ready for the next step or typed digits.
    field->setText(TwoDigits(m_updValue));
    field->selectAll();
}
