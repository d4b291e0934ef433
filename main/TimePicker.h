#pragma once

#include <QFrame>
#include <QTime>
#include <QVariantMap>

#include <array>

class QLabel;
class QLineEdit;
class QToolButton;

/// Entry of a time of day as hours, minutes and seconds: three two-digit fields separated by
/// colons and an up-down spinner that steps the current field with wrap-around.
class TimePicker : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(short BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QTime Value READ Value WRITE SetValue)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TimePicker(QWidget *parent = nullptr);

    short BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(short style);
    /// The time the fields show.
    QTime Value() const;
    /// Takes the time of day and writes each field as two digits.
    void SetValue(const QTime &value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    /// Saved properties: "BorderStyle", "Value" ("hh:mm:ss"), "Enabled".
    void ReadProperties(const QVariantMap &bag);
    void WriteProperties(QVariantMap &bag) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    /// A property was written and needs saving.
    void PropertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void BuildControls();
    void PlaceControls();
    double HorizontalScale() const;
    int FieldOf(const QObject *object) const;
    bool FilterKey(const QKeyEvent *event) const;
    int FieldNumber(int index) const;

    void txtField_Change(int index);
    void txtField_GotFocus(int index);
    void txtField_LostFocus(int index);
    void updScroll_MouseDown();
    void updScroll_Step(int step);
    void updScroll_SetValue(int value);
    void updScroll_Change();

    std::array<QLineEdit *, 3> txtField{};
    std::array<QLabel *, 2> lblSep{};
    QWidget *updScroll = nullptr;
    QToolButton *updUp = nullptr;
    QToolButton *updDown = nullptr;

    // The spinner's own state, as the up-down control keeps it.
    int m_updMin = 0;
    int m_updMax = 100;
    int m_updValue = 0;

    std::array<short, 3> m_Time{};
    QTime m_Value{0, 0, 0};
    short m_Index = 2;
    short m_borderStyle = 1;
};
