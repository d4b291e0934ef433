// Mouse capture, the mouse and keyboard input as the platform delivers it, and the
// control's handlers of that input.

#include "skinkey/SkinKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace
{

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

} // namespace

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
