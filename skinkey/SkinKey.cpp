#include "skinkey/SkinKey.h"

#include "skinkey/PropertyBag.h"
#include "skinkey/SkinKeyServer.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <limits>

namespace
{

constexpr int kPressInterval = 100; // ms between press-timer ticks
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerInch = 96.0;
constexpr double kHimetricPerInch = 2540.0;
constexpr qint16 kCustomPointer = 99;

// Mouse buttons and shift keys as the events report them.
qint16 buttonCode(Qt::MouseButtons buttons)
{
    qint16 code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

qint16 shiftCode(Qt::KeyboardModifiers modifiers)
{
    qint16 code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// Virtual-key codes: letters and digits are their upper-case characters.
qint16 keyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<qint16>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<qint16>(112 + key - Qt::Key_F1);
    static const struct {
        int qt;
        qint16 vk;
    } table[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},  {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},   {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},   {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
    };
    for (const auto &entry : table) {
        if (entry.qt == key)
            return entry.vk;
    }
    return 0;
}

// OLE colour: 0x00BBGGRR, or with the top bit set the index of a system colour.
QColor oleColor(quint32 color, const QPalette &palette)
{
    if (!(color & 0x80000000u))
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    switch (color & 0xFFFFu) {
    case 4:
    case 5:
        return palette.color(QPalette::Base);
    case 7:
    case 8:
    case 9:
    case 19:
        return palette.color(QPalette::WindowText);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 21:
        return palette.color(QPalette::Shadow);
    case 22:
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

// The size the control takes from its up picture, in pixels: the picture's HIMETRIC size
// divided by 27, plus one, in twips as a single-precision number.
int keySide(int pixels)
{
    const long himetric = std::lround(pixels * kHimetricPerInch / kPixelsPerInch);
    const float twips = static_cast<float>((himetric / 27.0 + 1.0) * kTwipsPerPixel);
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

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

bool validPointer(qint16 pointer)
{
    return (pointer >= 0 && pointer <= 15) || pointer == kCustomPointer;
}

// --- Conversions of stored values; each fails like the runtime's own conversion, with
// its message in `fault`, and then leaves `out` as it was.

const char *const kTypeMismatch = "Type mismatch";
const char *const kOverflow = "Overflow";
const char *const kInvalidValue = "Invalid property value";

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool fail(QString *fault, const char *why)
{
    *fault = QLatin1String(why);
    return false;
}

// A whole number in [min, max]; text must read as a number; fractions round to even.
bool toWhole(const QVariant &v, qint64 min, qint64 max, qint64 *out, QString *fault)
{
    double number = 0;
    if (v.typeId() == QMetaType::Bool) {
        number = v.toBool() ? -1 : 0;
    } else if (isNumber(v)) {
        number = v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        number = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return fail(fault, kTypeMismatch);
    } else {
        return fail(fault, kTypeMismatch);
    }
    number = std::nearbyint(number);
    if (!std::isfinite(number) || number < min || number > max)
        return fail(fault, kOverflow);
    *out = static_cast<qint64>(number);
    return true;
}

bool toBoolean(const QVariant &v, bool *out, QString *fault)
{
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        for (const bool flag : {true, false}) {
            if (text.compare(QLatin1String(flag ? "True" : "False"), Qt::CaseInsensitive) == 0) {
                *out = flag;
                return true;
            }
        }
    }
    qint64 number = 0;
    const qint64 limit = std::numeric_limits<qint64>::max() / 2;
    if (!toWhole(v, -limit, limit, &number, fault))
        return false;
    *out = number != 0;
    return true;
}

bool toShort(const QVariant &v, qint16 *out, QString *fault)
{
    qint64 number = 0;
    if (!toWhole(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &number,
                 fault))
        return false;
    *out = static_cast<qint16>(number);
    return true;
}

bool toColor(const QVariant &v, quint32 *out, QString *fault)
{
    qint64 number = 0;
    if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(),
                 &number, fault))
        return false;
    *out = static_cast<quint32>(number);
    return true;
}

bool toText(const QVariant &v, QString *out, QString *fault)
{
    if (!v.isValid()) {
        out->clear();
        return true;
    }
    if (v.typeId() != QMetaType::QString && !isNumber(v) && v.typeId() != QMetaType::Bool)
        return fail(fault, kTypeMismatch);
    *out = v.toString();
    return true;
}

// A stored picture: a picture, an image, a file name, or nothing (none).
bool toPicture(const QVariant &v, QPixmap *out, QString *fault)
{
    QPixmap picture;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::QPixmap:
        picture = v.value<QPixmap>();
        break;
    case QMetaType::QImage:
        picture = QPixmap::fromImage(v.value<QImage>());
        break;
    case QMetaType::QString:
        if (v.toString().isEmpty())
            break;
        picture = SkinKey::LoadPicture(v.toString(), fault);
        if (picture.isNull())
            return false;
        break;
    default:
        return fail(fault, kTypeMismatch);
    }
    *out = picture;
    return true;
}

bool toFont(const QVariant &v, QFont *out, QString *fault)
{
    if (v.typeId() == QMetaType::QFont) {
        *out = v.value<QFont>();
        return true;
    }
    if (v.typeId() == QMetaType::QString && out->fromString(v.toString()))
        return true;
    return fail(fault, kTypeMismatch);
}

QVariant pictureValue(const QPixmap &picture)
{
    return picture.isNull() ? QVariant() : QVariant(picture);
}

// The stored keys, in the order they are read and written.
enum Key {
    kCaption,
    kMousePointer,
    kMouseIcon,
    kPicture,
    kFont,
    kEnabled,
    kBackColor,
    kBackStyle,
    kTextColorUp,
    kTextColorDown,
    kTextColorHover,
    kTextColorDisable,
    kPicUp,
    kPicDown,
    kPicHover,
    kPicDisable,
    kLongTime,
    kClickContinue,
    kCheckBox,
    kValue,
    kMaskPicture,
    kMaskColor,
    kKeyCount
};

const char *const kKeyNames[kKeyCount] = {
    "Caption",        "MousePointer",     "MouseIcon",     "Picture",     "Font",
    "Enabled",        "BackColor",        "BackStyle",     "TextColorUp", "TextColorDown",
    "TextColorHover", "TextColorDisable", "PicUp",         "PicDown",     "PicHover",
    "PicDisable",     "LongTime",         "ClickContinue", "CheckBox",    "Value",
    "MaskPicture",    "MaskColor",
};

QFont ambientFont(const QWidget *control)
{
    const QWidget *container = control->parentWidget();
    return container ? container->font() : QApplication::font();
}

QVariant keyDefault(int key, const QWidget *control)
{
    switch (key) {
    case kCaption:
        return QString();
    case kFont:
        return ambientFont(control);
    case kEnabled:
        return true;
    case kBackColor:
        return 0x8000000Fu;
    case kBackStyle:
        return int(SkinKey::sknSolid);
    case kClickContinue:
    case kCheckBox:
        return false;
    case kMousePointer:
    case kLongTime:
    case kValue:
        return 0;
    case kTextColorUp:
    case kTextColorDown:
    case kTextColorHover:
    case kTextColorDisable:
    case kMaskColor:
        return 0u;
    default:
        return QVariant(); // pictures: none
    }
}

} // namespace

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

// --- Persistence

void SkinKey::UserControl_InitProperties()
{
    m_LongTime = 0;
    m_TextColorUp = m_TextColorDown = m_TextColorHover = m_TextColorDisable = 0;
    m_PicUp = m_PicDown = m_PicHover = m_PicDisable = QPixmap();
    m_CheckBox = false;
    m_Value = sknUnChecked;
    m_ClickContinue = false;
}

bool SkinKey::UserControl_ReadProperties(const PropertyBag &bag, QString *error)
{
    for (int key = 0; key < kKeyCount; ++key) {
        const QString name = QLatin1String(kKeyNames[key]);
        QString fault;
        if (!applyStored(key, bag.ReadProperty(name, keyDefault(key, this)), &fault)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, fault);
            return false;
        }
    }
    UserControl_Resize();
    return true;
}

// Converts a stored value and applies it where its key belongs; a value that does not
// convert changes nothing.
bool SkinKey::applyStored(int key, const QVariant &v, QString *fault)
{
    switch (key) {
    case kCaption: {
        QString text;
        if (!toText(v, &text, fault))
            return false;
        lblCaption->setText(text);
        lblCaption->adjustSize();
        return true;
    }
    case kMousePointer: {
        qint16 pointer = 0;
        if (!toShort(v, &pointer, fault))
            return false;
        return setSurfacePointer(pointer) || fail(fault, kInvalidValue);
    }
    case kMouseIcon:
        if (!toPicture(v, &m_MouseIcon, fault))
            return false;
        applyMousePointer();
        return true;
    case kPicture: {
        QPixmap picture;
        if (!toPicture(v, &picture, fault))
            return false;
        setSurfacePicture(picture);
        return true;
    }
    case kFont: {
        QFont font = ambientFont(this);
        if (!toFont(v, &font, fault))
            return false;
        lblCaption->setFont(font);
        lblCaption->adjustSize();
        return true;
    }
    case kEnabled: {
        bool enabled = true;
        if (!toBoolean(v, &enabled, fault))
            return false;
        QWidget::setEnabled(enabled); // the surface itself: nothing is drawn here
        return true;
    }
    case kBackColor:
        if (!toColor(v, &m_BackColor, fault))
            return false;
        update();
        return true;
    case kBackStyle: {
        qint16 style = 0;
        if (!toShort(v, &style, fault))
            return false;
        if (style != sknTransparent && style != sknSolid)
            return fail(fault, kInvalidValue);
        setSurfaceBackStyle(static_cast<EnumBorderStyle>(style));
        return true;
    }
    case kTextColorUp:
        return toColor(v, &m_TextColorUp, fault);
    case kTextColorDown:
        return toColor(v, &m_TextColorDown, fault);
    case kTextColorHover:
        return toColor(v, &m_TextColorHover, fault);
    case kTextColorDisable:
        return toColor(v, &m_TextColorDisable, fault);
    case kPicUp:
        return toPicture(v, &m_PicUp, fault);
    case kPicDown:
        return toPicture(v, &m_PicDown, fault);
    case kPicHover:
        return toPicture(v, &m_PicHover, fault);
    case kPicDisable:
        return toPicture(v, &m_PicDisable, fault);
    case kLongTime:
        return toShort(v, &m_LongTime, fault);
    case kClickContinue:
        return toBoolean(v, &m_ClickContinue, fault);
    case kCheckBox:
        return toBoolean(v, &m_CheckBox, fault);
    case kValue: {
        qint64 value = 0;
        if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                     &value, fault))
            return false;
        m_Value = static_cast<EnumCheckBoxState>(value);
        return true;
    }
    case kMaskPicture:
        if (!toPicture(v, &m_MaskPicture, fault))
            return false;
        updateMask();
        return true;
    default: // kMaskColor
        if (!toColor(v, &m_MaskColor, fault))
            return false;
        updateMask();
        return true;
    }
}

void SkinKey::UserControl_WriteProperties(PropertyBag &bag) const
{
    const auto write = [&](int key, const QVariant &value) {
        bag.WriteProperty(QLatin1String(kKeyNames[key]), value, keyDefault(key, this));
    };
    write(kCaption, lblCaption->text());
    write(kMousePointer, int(m_MousePointer));
    write(kMouseIcon, pictureValue(m_MouseIcon));
    write(kPicture, pictureValue(m_Picture));
    write(kFont, lblCaption->font());
    write(kEnabled, Enabled());
    write(kBackColor, m_BackColor);
    write(kBackStyle, int(m_BackStyle));
    write(kTextColorUp, m_TextColorUp);
    write(kTextColorDown, m_TextColorDown);
    write(kTextColorHover, m_TextColorHover);
    write(kTextColorDisable, m_TextColorDisable);
    write(kPicUp, pictureValue(m_PicUp));
    write(kPicDown, pictureValue(m_PicDown));
    write(kPicHover, pictureValue(m_PicHover));
    write(kPicDisable, pictureValue(m_PicDisable));
    write(kLongTime, int(m_LongTime));
    write(kClickContinue, m_ClickContinue);
    write(kCheckBox, m_CheckBox);
    write(kValue, int(m_Value));
    write(kMaskPicture, pictureValue(m_MaskPicture));
    write(kMaskColor, m_MaskColor);
}

QPixmap SkinKey::LoadPicture(const QString &fileName, QString *error)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error) {
            *error = QFile::exists(fileName) ? QStringLiteral("Invalid picture: %1").arg(fileName)
                                             : QStringLiteral("File not found: %1").arg(fileName);
        }
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}

void SkinKey::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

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

bool SkinKey::Enabled() const
{
    return !testAttribute(Qt::WA_ForceDisabled);
}

void SkinKey::SetEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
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

// --- Mouse capture

bool SkinKey::HasCapture() const
{
    return m_CaptureWindow != nullptr;
}

// The capture holds the mouse input of the control's own window only, so other windows
// (a message box raised from an event handler, say) keep theirs.
void SkinKey::SetCapture()
{
    if (HasCapture() || !isVisible())
        return;
    QWindow *window = this->window()->windowHandle();
    if (!window)
        return;
    m_CaptureWindow = window;
    window->installEventFilter(this);
}

void SkinKey::ReleaseCapture()
{
    m_PressCapture = false;
    if (m_CaptureWindow)
        m_CaptureWindow->removeEventFilter(this);
    m_CaptureWindow = nullptr;
}

bool SkinKey::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_CaptureWindow && captureEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Mouse input of the captured window that would not reach the control by itself comes to
// it here, in its own coordinates.
bool SkinKey::captureEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    case QEvent::Leave:
        // The pointer left the window: the last move out of the control.
        UserControl_MouseMove(buttonCode(QGuiApplication::mouseButtons()),
                              shiftCode(QGuiApplication::keyboardModifiers()), -1.0f, -1.0f);
        return false;
    default:
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF local = mouse->position() - QPointF(mapTo(window(), QPoint(0, 0)));
    // Over the control, or while the platform holds a press for it, it gets the input anyway.
    if (overControl(local.toPoint()) ||
        (m_PressCapture && event->type() != QEvent::MouseButtonPress))
        return false;
    QMouseEvent mine(event->type(), local, mouse->scenePosition(), mouse->globalPosition(),
                     mouse->button(), mouse->buttons(), mouse->modifiers(),
                     mouse->pointingDevice());
    switch (event->type()) {
    case QEvent::MouseMove:
        mouseMoveEvent(&mine);
        break;
    case QEvent::MouseButtonPress:
        mousePressEvent(&mine);
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(&mine);
        break;
    default:
        mouseDoubleClickEvent(&mine);
        break;
    }
    return true;
}

// Where the platform delivers the pointer to the control by itself: inside its area and,
// when it is transparent, inside its mask.
bool SkinKey::overControl(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return false;
    const QRegion region = mask();
    return region.isEmpty() || region.contains(pos);
}

// The caption label takes the presses on it; an empty caption covers nothing.
bool SkinKey::overCaption(const QPoint &pos) const
{
    return !lblCaption->text().isEmpty() && lblCaption->isVisible() &&
           lblCaption->geometry().contains(pos);
}

// --- Mouse and keyboard input, as the platform delivers it

// A press on the caption (or while one is held there) stays with the caption; any other
// press is the control's, and the platform then holds the pointer for it, so that further
// presses come to the control even over the caption.
bool SkinKey::takePress(const QPoint &pos)
{
    if (!m_PressCapture && (m_CaptionPress || overCaption(pos))) {
        m_CaptionPress = true;
        return false;
    }
    m_PressCapture = true;
    return true;
}

void SkinKey::mousePressEvent(QMouseEvent *event)
{
    if (!takePress(event->position().toPoint()))
        return;
    UserControl_MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                          float(event->position().x()), float(event->position().y()));
}

void SkinKey::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    if (takePress(event->position().toPoint()))
        UserControl_DblClick();
}

void SkinKey::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const qint16 button = buttonCode(event->buttons());
    const qint16 shift = shiftCode(event->modifiers());
    if (m_CaptionPress || overCaption(pos)) {
        const QPointF local = event->position() - QPointF(lblCaption->pos());
        lblCaption_MouseMove(button, shift, float(local.x()), float(local.y()));
        return;
    }
    // Without the capture the pointer outside belongs to whatever lies under it.
    if (!overControl(pos) && !HasCapture() && !m_PressCapture)
        return;
    UserControl_MouseMove(button, shift, float(event->position().x()),
                          float(event->position().y()));
}

void SkinKey::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool lastButton = event->buttons() == Qt::NoButton;
    if (m_CaptionPress) {
        m_CaptionPress = !lastButton;
        return;
    }
    const bool over = overControl(pos);
    const bool delivered = over || HasCapture() || m_PressCapture;
    if (lastButton)
        m_PressCapture = false;
    if (!delivered)
        return;
    UserControl_MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()),
                        float(event->position().x()), float(event->position().y()));
    if (lastButton && over)
        UserControl_Click();
}

void SkinKey::keyPressEvent(QKeyEvent *event)
{
    UserControl_KeyDown(keyCode(event), shiftCode(event->modifiers()));
    const QString text = event->text();
    if (!text.isEmpty()) {
        const char16_t c = text.at(0).unicode();
        UserControl_KeyPress(static_cast<qint16>(c < 256 ? c : u'?'));
    }
}

void SkinKey::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    UserControl_KeyUp(keyCode(event), shiftCode(event->modifiers()));
}

void SkinKey::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

// A hidden or disabled control gives the capture up: it gets no input to lose it by.
void SkinKey::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        ReleaseCapture();
}

void SkinKey::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ReleaseCapture();
}

// --- The control's handlers

void SkinKey::UserControl_MouseDown(qint16 Button, qint16 Shift, float X, float Y)
{
    Q_EMIT MouseDown(Button, Shift, X, Y);
    if (m_State != sknDown) {
        m_State = sknDown;
        DrawButton(sknDown);
    }
    m_PressTime = now();
    if (!m_CheckBox && !tmrPress->isActive())
        tmrPress->start();
}

// The second press of a double click counts as a press.
void SkinKey::UserControl_DblClick()
{
    UserControl_MouseDown(1, 0, 100, 100);
}

void SkinKey::UserControl_MouseMove(qint16 Button, qint16 Shift, float X, float Y)
{
    Q_EMIT MouseMove(Button, Shift, X, Y);
    const EnumButtonState before = m_State;
    const bool inside = X > 0 && X < width() && Y > 0 && Y < height();
    if (inside) {
        SetCapture();
        if (!m_CheckBox) {
            if (Button != 1 && m_State != sknHover)
                m_State = sknHover;
            else if (Button == 1 && m_State == sknHover)
                m_State = sknDown;
        } else if (Button != 1 && m_State != sknHover && m_State != sknDown) {
            m_State = sknHover;
        }
    } else {
        ReleaseCapture();
        if (!m_CheckBox || m_Value == sknUnChecked)
            m_State = sknUp;
    }
    if (m_State != before)
        DrawButton(m_State);
}

void SkinKey::lblCaption_MouseMove(qint16 Button, qint16 Shift, float X, float Y)
{
    UserControl_MouseMove(Button, Shift, X, Y);
}

void SkinKey::UserControl_MouseUp(qint16 Button, qint16 Shift, float X, float Y)
{
    Q_EMIT MouseUp(Button, Shift, X, Y);
    if (m_PressTime)
        Q_EMIT Click();
    const EnumButtonState before = m_State;
    if (m_CheckBox) {
        if (m_Value == sknUnChecked) {
            m_Value = sknChecked;
            m_State = sknDown;
        } else if (m_Value == sknChecked) {
            m_Value = sknUnChecked;
            m_State = sknUp;
        }
    }
    if (m_State != before)
        DrawButton(m_State);
    tmrPress->stop();
}

void SkinKey::UserControl_Click()
{
    tmrPress->stop();
}

void SkinKey::tmrPress_Timer()
{
    if (m_State != sknDown || !m_PressTime || m_LongTime == 0)
        return;
    const float elapsed = static_cast<float>(now() - *m_PressTime);
    if (elapsed > static_cast<float>(m_LongTime)) {
        Q_EMIT ClickLong();
        if (!m_ClickContinue) {
            m_PressTime.reset();
            tmrPress->stop();
        }
    }
}

void SkinKey::UserControl_KeyDown(qint16 KeyCode, qint16 Shift)
{
    Q_EMIT KeyDown(KeyCode, Shift);
}

void SkinKey::UserControl_KeyPress(qint16 KeyAscii)
{
    Q_EMIT KeyPress(KeyAscii);
}

void SkinKey::UserControl_KeyUp(qint16 KeyCode, qint16 Shift)
{
    Q_EMIT KeyUp(KeyCode, Shift);
}

// --- Drawing and sizing

void SkinKey::DrawButton(EnumButtonState state)
{
    const auto show = [this](const QPixmap &first) {
        if (!first.isNull())
            setSurfacePicture(first);
        else if (!m_PicUp.isNull())
            setSurfacePicture(m_PicUp);
    };
    switch (state) {
    case sknUp:
        if (m_PicUp.isNull()) {
            setSurfacePicture(QPixmap());
            setSurfaceBackStyle(sknSolid);
        } else {
            setSurfacePicture(m_PicUp);
        }
        lblCaption->setEnabled(true);
        setCaptionColor(m_TextColorUp);
        break;
    case sknDown:
        show(m_PicDown);
        lblCaption->setEnabled(true);
        setCaptionColor(m_TextColorDown);
        break;
    case sknHover:
        show(m_PicHover);
        lblCaption->setEnabled(true);
        setCaptionColor(m_TextColorHover);
        break;
    case sknDisable:
        show(m_PicDisable);
        lblCaption->setEnabled(false);
        setCaptionColor(m_TextColorDisable);
        break;
    }
}

void SkinKey::UserControl_Resize()
{
    DrawButton(Enabled() ? sknUp : sknDisable);
    if (!m_PicUp.isNull())
        resize(keySide(m_PicUp.width()), keySide(m_PicUp.height()));
    lblCaption->move((width() - lblCaption->width()) / 2, (height() - lblCaption->height()) / 2);
    updateMask();
}

void SkinKey::setSurfacePicture(const QPixmap &picture)
{
    m_Picture = picture;
    update();
}

void SkinKey::setSurfaceBackStyle(EnumBorderStyle style)
{
    m_BackStyle = style;
    updateMask();
    update();
}

// A disabled caption keeps the platform's greyed look whatever its colour.
void SkinKey::setCaptionColor(quint32 color)
{
    QPalette palette = lblCaption->palette();
    const QColor c = oleColor(color, palette);
    palette.setColor(QPalette::Active, QPalette::WindowText, c);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, c);
    lblCaption->setPalette(palette);
}

// A transparent control shows, and takes the pointer, only where its mask picture differs
// from the mask colour (and where its caption is).
void SkinKey::updateMask()
{
    if (m_BackStyle == sknSolid) {
        clearMask();
        return;
    }
    QRegion region;
    if (!m_MaskPicture.isNull()) {
        const QImage image = m_MaskPicture.toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb transparent = oleColor(m_MaskColor, palette()).rgb() & RGB_MASK;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            int x = 0;
            while (x < image.width()) {
                while (x < image.width() && (line[x] & RGB_MASK) == transparent)
                    ++x;
                const int start = x;
                while (x < image.width() && (line[x] & RGB_MASK) != transparent)
                    ++x;
                if (x > start)
                    region += QRect(start, y, x - start, 1);
            }
        }
    }
    if (!lblCaption->text().isEmpty())
        region += lblCaption->geometry();
    // An empty region would mean "no mask": keep one pixel outside the control instead.
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    setMask(region);
}

void SkinKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_BackStyle == sknSolid)
        painter.fillRect(rect(), oleColor(m_BackColor, palette()));
    if (!m_Picture.isNull())
        painter.drawPixmap(0, 0, m_Picture);
}
