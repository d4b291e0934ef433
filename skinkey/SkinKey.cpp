// The picture-button control: its life and its properties.

#include "skinkey/SkinKey.h"

#include "skinkey/SkinKeyServer.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <chrono>

namespace
{

constexpr int kPressInterval = 100; // ms between press-timer ticks
// The pointer value that shows MouseIcon instead of a standard shape.
constexpr qint16 kCustomPointer = 99;

// Maps 1 to 15 onto Qt shapes, some shared (1 and 4 both give the arrow, 5 and 15 both size-all);
// 0, 99 and anything else give the arrow, so applyMousePointer handles 0 and 99 before calling.
Qt::CursorShape cursorShape(qint16 pointer)
{
    switch (pointer) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 4:
        return Qt::ArrowCursor;
    case 5:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    case 15:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Accepts 0 to 15 and 99 only; for example 16 or -1 is refused and setSurfacePointer leaves
// m_MousePointer unchanged.
bool validPointer(qint16 pointer)
{
    return (pointer >= 0 && pointer <= 15) || pointer == kCustomPointer;
}

} // namespace

// Each construction is paired with one SkinKeyServer::ObjectDestroyed in the destructor. The label
// and timer are children and go with the control; the timer is only set up here, not started.
SkinKey::SkinKey(QWidget *parent) : QWidget(parent)
{
    SkinKeyServer::ObjectCreated();
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    // The control decides what the caption's mouse input does (see overCaption()).
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCaption->adjustSize();
    tmrPress = new QTimer(this);
    tmrPress->setObjectName(QStringLiteral("tmrPress"));
    tmrPress->setInterval(kPressInterval);
    connect(tmrPress, &QTimer::timeout, this, &SkinKey::tmrPress_Timer);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    UserControl_Initialize();
}

SkinKey::~SkinKey()
{
    ReleaseCapture();
    SkinKeyServer::ObjectDestroyed();
}

void SkinKey::UserControl_Initialize()
{
    m_State = sknUp;
}

void SkinKey::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

// Seconds from the clock given to SetClock when there is one, otherwise the steady clock; only the
// difference between two readings has meaning.
double SkinKey::now() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// --- Properties

void SkinKey::changed(const char *name)
{
    Q_EMIT propertyChanged(QLatin1String(name));
}

QString SkinKey::Caption() const
{
    return lblCaption->text();
}

// The label is sized to the new text before the resize pass runs, so that pass works from its new
// size.
void SkinKey::SetCaption(const QString &caption)
{
    lblCaption->setText(caption);
    lblCaption->adjustSize();
    UserControl_Resize();
    changed("Caption");
}

bool SkinKey::SetMousePointer(qint16 pointer)
{
    if (!setSurfacePointer(pointer))
        return false;
    changed("MousePointer");
    return true;
}

// Applies the pointer without raising propertyChanged; SetMousePointer adds that notice.
bool SkinKey::setSurfacePointer(qint16 pointer)
{
    if (!validPointer(pointer))
        return false;
    m_MousePointer = pointer;
    applyMousePointer();
    return true;
}

void SkinKey::SetMouseIcon(const QPixmap &icon)
{
    m_MouseIcon = icon;
    applyMousePointer();
    changed("MouseIcon");
}

// 0 restores the inherited cursor; 99 shows MouseIcon, or the inherited cursor while no icon is
// set; other values take a standard shape. SetMouseIcon calls this again, so a new icon shows at
// once under 99.
void SkinKey::applyMousePointer()
{
    if (m_MousePointer == 0)
        unsetCursor();
    else if (m_MousePointer == kCustomPointer)
        m_MouseIcon.isNull() ? unsetCursor() : setCursor(QCursor(m_MouseIcon));
    else
        setCursor(cursorShape(m_MousePointer));
}

QFont SkinKey::Font() const
{
    return lblCaption->font();
}

void SkinKey::SetFont(const QFont &font)
{
    lblCaption->setFont(font);
    lblCaption->adjustSize();
    updateMask();
    changed("Font");
}

// WA_ForceDisabled is set only when the control itself is disabled, so a control disabled only
// through a disabled parent still reports true.
bool SkinKey::Enabled() const
{
    return !testAttribute(Qt::WA_ForceDisabled);
}

void SkinKey::SetEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    // The up or disabled look is drawn at once, whatever state the mouse last left.
    DrawButton(enabled ? sknUp : sknDisable);
    changed("Enabled");
}

void SkinKey::SetBackColor(quint32 color)
{
    m_BackColor = color;
    update();
    changed("BackColor");
}

bool SkinKey::SetBackStyle(EnumBorderStyle style)
{
    // A value cast from outside the enum, such as 2, returns false before anything changes.
    if (style != sknTransparent && style != sknSolid)
        return false;
    setSurfaceBackStyle(style);
    changed("BackStyle");
    return true;
}

void SkinKey::SetTextColorUp(quint32 color)
{
    store(m_TextColorUp, color, "TextColorUp");
}

void SkinKey::SetTextColorDown(quint32 color)
{
    store(m_TextColorDown, color, "TextColorDown");
}

void SkinKey::SetTextColorHover(quint32 color)
{
    store(m_TextColorHover, color, "TextColorHover");
}

void SkinKey::SetTextColorDisable(quint32 color)
{
    store(m_TextColorDisable, color, "TextColorDisable");
}

void SkinKey::SetPicDown(const QPixmap &picture)
{
    store(m_PicDown, picture, "PicDown");
}

void SkinKey::SetPicHover(const QPixmap &picture)
{
    store(m_PicHover, picture, "PicHover");
}

void SkinKey::SetPicDisable(const QPixmap &picture)
{
    store(m_PicDisable, picture, "PicDisable");
}

// Of the four state pictures, only the up picture runs the resize pass.
void SkinKey::SetPicUp(const QPixmap &picture)
{
    m_PicUp = picture;
    UserControl_Resize();
    changed("PicUp");
}

void SkinKey::SetLongTime(qint16 seconds)
{
    store(m_LongTime, seconds, "LongTime");
}

void SkinKey::SetCheckBox(bool checkBox)
{
    store(m_CheckBox, checkBox, "CheckBox");
}

void SkinKey::SetValue(EnumCheckBoxState value)
{
    store(m_Value, value, "Value");
}

void SkinKey::SetMaskPicture(const QPixmap &picture)
{
    m_MaskPicture = picture;
    updateMask();
    changed("MaskPicture");
}

void SkinKey::SetMaskColor(quint32 color)
{
    m_MaskColor = color;
    updateMask();
    changed("MaskColor");
}

void SkinKey::SetClickContinue(bool clickContinue)
{
    store(m_ClickContinue, clickContinue, "ClickContinue");
}
