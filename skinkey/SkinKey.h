#pragma once
// SkinKey: a button drawn from pictures, one per visual state, with a centred caption, a
// long press that can repeat, and a check-box mode. The class of libSkinKey.so; hosts
// create it through the library's class factory (skinkey/SkinKeyFactory.h) or link it.

#include "skinkey_export.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class PropertyBag;
class QLabel;
class QTimer;
class QWindow;

class SKINKEY_EXPORT SkinKey : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(qint16 MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(EnumBorderStyle BackStyle READ BackStyle WRITE SetBackStyle)
    Q_PROPERTY(quint32 TextColorUp READ TextColorUp WRITE SetTextColorUp)
    Q_PROPERTY(quint32 TextColorDown READ TextColorDown WRITE SetTextColorDown)
    Q_PROPERTY(quint32 TextColorHover READ TextColorHover WRITE SetTextColorHover)
    Q_PROPERTY(quint32 TextColorDisable READ TextColorDisable WRITE SetTextColorDisable)
    Q_PROPERTY(QPixmap PicDown READ PicDown WRITE SetPicDown)
    Q_PROPERTY(QPixmap PicHover READ PicHover WRITE SetPicHover)
    Q_PROPERTY(QPixmap PicDisable READ PicDisable WRITE SetPicDisable)
    Q_PROPERTY(QPixmap PicUp READ PicUp WRITE SetPicUp)
    Q_PROPERTY(qint16 LongTime READ LongTime WRITE SetLongTime)
    Q_PROPERTY(bool CheckBox READ CheckBox WRITE SetCheckBox)
    Q_PROPERTY(EnumCheckBoxState Value READ Value WRITE SetValue)
    Q_PROPERTY(QPixmap MaskPicture READ MaskPicture WRITE SetMaskPicture)
    Q_PROPERTY(quint32 MaskColor READ MaskColor WRITE SetMaskColor)
    Q_PROPERTY(bool ClickContinue READ ClickContinue WRITE SetClickContinue)
    // Help strings of the properties that carry one, under the property's name.
    Q_CLASSINFO("LongTime", "sec")
    Q_CLASSINFO("MaskPicture", "The picture that marks the clickable and drawable area of the "
                               "control when BackStyle is 0 (transparent).")
    Q_CLASSINFO("MaskColor", "The colour that marks the transparent area within MaskPicture.")

  public:
    enum EnumBorderStyle { sknTransparent = 0, sknSolid = 1 };
    Q_ENUM(EnumBorderStyle)
    enum EnumButtonState { sknUp = 0, sknDown = 1, sknHover = 2, sknDisable = 3 };
    Q_ENUM(EnumButtonState)
    enum EnumCheckBoxState { sknUnChecked = 0, sknChecked = 1 };
    Q_ENUM(EnumCheckBoxState)

    /// Seconds with fractions from a clock that neither wraps nor jumps back.
    using Clock = std::function<double()>;

    explicit SkinKey(QWidget *parent = nullptr);
    ~SkinKey() override;

    // The container's persistence calls. A failing read stops at the failing key and
    // leaves the keys before it applied; `error` then names the key and the fault.
    void UserControl_InitProperties();
    bool UserControl_ReadProperties(const PropertyBag &bag, QString *error = nullptr);
    void UserControl_WriteProperties(PropertyBag &bag) const;

    /// A picture from a file; a null pixmap and `error` set when it cannot be read.
    static QPixmap LoadPicture(const QString &fileName, QString *error = nullptr);

    /// The state last set by the mouse handlers (not necessarily the look drawn).
    EnumButtonState ButtonState() const { return m_State; }
    /// The picture the surface shows now.
    QPixmap Picture() const { return m_Picture; }
    /// Replaces the clock that times a held press (empty: the steady system clock).
    void SetClock(Clock clock);

    QString Caption() const;
    void SetCaption(const QString &caption);
    qint16 MousePointer() const { return m_MousePointer; }
    /// False (nothing changed) for a value that is not a mouse pointer.
    bool SetMousePointer(qint16 pointer);
    QPixmap MouseIcon() const { return m_MouseIcon; }
    void SetMouseIcon(const QPixmap &icon);
    QFont Font() const;
    void SetFont(const QFont &font);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    quint32 BackColor() const { return m_BackColor; }
    void SetBackColor(quint32 color);
    EnumBorderStyle BackStyle() const { return m_BackStyle; }
    /// False (nothing changed) for a value that is not a border style.
    bool SetBackStyle(EnumBorderStyle style);
    quint32 TextColorUp() const { return m_TextColorUp; }
    void SetTextColorUp(quint32 color);
    quint32 TextColorDown() const { return m_TextColorDown; }
    void SetTextColorDown(quint32 color);
    quint32 TextColorHover() const { return m_TextColorHover; }
    void SetTextColorHover(quint32 color);
    quint32 TextColorDisable() const { return m_TextColorDisable; }
    void SetTextColorDisable(quint32 color);
    QPixmap PicDown() const { return m_PicDown; }
    void SetPicDown(const QPixmap &picture);
    QPixmap PicHover() const { return m_PicHover; }
    void SetPicHover(const QPixmap &picture);
    QPixmap PicDisable() const { return m_PicDisable; }
    void SetPicDisable(const QPixmap &picture);
    QPixmap PicUp() const { return m_PicUp; }
    void SetPicUp(const QPixmap &picture);
    qint16 LongTime() const { return m_LongTime; }
    void SetLongTime(qint16 seconds);
    bool CheckBox() const { return m_CheckBox; }
    void SetCheckBox(bool checkBox);
    EnumCheckBoxState Value() const { return m_Value; }
    void SetValue(EnumCheckBoxState value);
    QPixmap MaskPicture() const { return m_MaskPicture; }
    void SetMaskPicture(const QPixmap &picture);
    quint32 MaskColor() const { return m_MaskColor; }
    void SetMaskColor(quint32 color);
    bool ClickContinue() const { return m_ClickContinue; }
    void SetClickContinue(bool clickContinue);

  Q_SIGNALS:
    // The control's events. Arguments are references: a change a handler makes is seen
    // by the code that raised the event. Connect directly.
    void ClickLong();
    void Click();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseDown(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &X, float &Y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &X, float &Y);
    /// Tells the container that a property was written and the instance needs saving.
    void propertyChanged(const QString &name);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void UserControl_Initialize();
    void UserControl_MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void UserControl_DblClick();
    void UserControl_MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void lblCaption_MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void UserControl_MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void UserControl_Click();
    void tmrPress_Timer();
    void UserControl_KeyDown(qint16 KeyCode, qint16 Shift);
    void UserControl_KeyPress(qint16 KeyAscii);
    void UserControl_KeyUp(qint16 KeyCode, qint16 Shift);
    void DrawButton(EnumButtonState state);
    void UserControl_Resize();

    bool applyStored(int key, const QVariant &value, QString *fault);
    double now() const;
    void setSurfacePicture(const QPixmap &picture);
    bool setSurfacePointer(qint16 pointer);
    void setSurfaceBackStyle(EnumBorderStyle style);
    void setCaptionColor(quint32 color);
    void applyMousePointer();
    void updateMask();
    void changed(const char *name);
    /// Stores a property's new value in its field and tells the container.
    template <typename T> void store(T &field, const T &value, const char *name)
    {
        field = value;
        changed(name);
    }

    // Mouse capture: while the control holds it, it sees every pointer move over its
    // window, also the one that takes the pointer out of its area.
    bool HasCapture() const;
    bool captureEvent(QEvent *event);
    void SetCapture();
    void ReleaseCapture();
    bool overControl(const QPoint &pos) const;
    bool overCaption(const QPoint &pos) const;
    bool takePress(const QPoint &pos);

    QLabel *lblCaption = nullptr;
    QTimer *tmrPress = nullptr;

    // Surface properties.
    QPixmap m_Picture;
    qint16 m_MousePointer = 0;
    QPixmap m_MouseIcon;
    quint32 m_BackColor = 0x8000000Fu;
    EnumBorderStyle m_BackStyle = sknSolid;
    QPixmap m_MaskPicture;
    quint32 m_MaskColor = 0;

    bool m_ClickContinue = false;
    bool m_CheckBox = false;
    EnumCheckBoxState m_Value = sknUnChecked;
    qint16 m_LongTime = 0;
    QPixmap m_PicUp, m_PicDown, m_PicHover, m_PicDisable;
    quint32 m_TextColorDisable = 0, m_TextColorUp = 0, m_TextColorDown = 0, m_TextColorHover = 0;
    EnumButtonState m_State = sknUp;
    std::optional<double> m_PressTime;

    Clock m_Clock;
    QPointer<QWindow> m_CaptureWindow; // the window whose mouse input the control holds
    bool m_PressCapture = false;       // the platform's capture of a pressed button
    bool m_CaptionPress = false;       // a press that landed on the caption label
};
