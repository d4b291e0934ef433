#pragma once
// Segment: one character shown as a seven-segment digit built from seven pictures. The
// pictures and their places are properties, so one control serves digits of any size.

#include "vmeter/SegmentCharTable.h"

#include <QPixmap>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <array>

class QLabel;

class Segment : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Pyrolog.Segment")
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(qint32 X0 READ X0 WRITE SetX0)
    Q_PROPERTY(qint32 X1 READ X1 WRITE SetX1)
    Q_PROPERTY(qint32 X2 READ X2 WRITE SetX2)
    Q_PROPERTY(qint32 X3 READ X3 WRITE SetX3)
    Q_PROPERTY(qint32 X4 READ X4 WRITE SetX4)
    Q_PROPERTY(qint32 X5 READ X5 WRITE SetX5)
    Q_PROPERTY(qint32 X6 READ X6 WRITE SetX6)
    Q_PROPERTY(qint32 Y0 READ Y0 WRITE SetY0)
    Q_PROPERTY(qint32 Y1 READ Y1 WRITE SetY1)
    Q_PROPERTY(qint32 Y2 READ Y2 WRITE SetY2)
    Q_PROPERTY(qint32 Y3 READ Y3 WRITE SetY3)
    Q_PROPERTY(qint32 Y4 READ Y4 WRITE SetY4)
    Q_PROPERTY(qint32 Y5 READ Y5 WRITE SetY5)
    Q_PROPERTY(qint32 Y6 READ Y6 WRITE SetY6)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QPixmap Picture0 READ Picture0 WRITE SetPicture0)
    Q_PROPERTY(QPixmap Picture1 READ Picture1 WRITE SetPicture1)
    Q_PROPERTY(QPixmap Picture2 READ Picture2 WRITE SetPicture2)
    Q_PROPERTY(QPixmap Picture3 READ Picture3 WRITE SetPicture3)
    Q_PROPERTY(QPixmap Picture4 READ Picture4 WRITE SetPicture4)
    Q_PROPERTY(QPixmap Picture5 READ Picture5 WRITE SetPicture5)
    Q_PROPERTY(QPixmap Picture6 READ Picture6 WRITE SetPicture6)

  public:
    static constexpr quint32 DefaultBackColor = 0x4AA41Bu; // red 27, green 164, blue 74
    static constexpr int SegmentCount = 7;

    explicit Segment(QWidget *parent = nullptr);
    ~Segment() override;

    // The container's persistence calls. The bag holds the stored values by name; a key
    // it lacks takes its default. A failing read stops at the failing key, leaves the keys
    // before it applied and names the key and the fault in `error`.
    void UserControl_InitProperties();
    bool UserControl_ReadProperties(const QVariantMap &bag, QString *error = nullptr);
    /// Stores every property that differs from its default.
    void UserControl_WriteProperties(QVariantMap &bag) const;

    /// The picture a segment has at design, the size the design places are meant for.
    static QPixmap DesignPicture(int n);

    quint32 BackColor() const { return m_BackColor; }
    void SetBackColor(quint32 color);

    qint32 X(int n) const { return m_X.at(index(n)); }
    void SetX(int n, qint32 twips);
    qint32 Y(int n) const { return m_Y.at(index(n)); }
    void SetY(int n, qint32 twips);
    QPixmap Picture(int n) const { return m_Picture.at(index(n)); }
    void SetPicture(int n, const QPixmap &picture);

    QVariant Value() const { return m_Value; }
    /// Shows the value's text; false when the value has no text form (it is stored all the
    /// same, and the digit keeps its look).
    bool SetValue(const QVariant &value);

    /// Whether segment n is shown.
    bool SegmentShown(int n) const;

    // The indexed properties under their own names.
    qint32 X0() const { return X(0); }
    qint32 X1() const { return X(1); }
    qint32 X2() const { return X(2); }
    qint32 X3() const { return X(3); }
    qint32 X4() const { return X(4); }
    qint32 X5() const { return X(5); }
    qint32 X6() const { return X(6); }
    void SetX0(qint32 v) { SetX(0, v); }
    void SetX1(qint32 v) { SetX(1, v); }
    void SetX2(qint32 v) { SetX(2, v); }
    void SetX3(qint32 v) { SetX(3, v); }
    void SetX4(qint32 v) { SetX(4, v); }
    void SetX5(qint32 v) { SetX(5, v); }
    void SetX6(qint32 v) { SetX(6, v); }
    qint32 Y0() const { return Y(0); }
    qint32 Y1() const { return Y(1); }
    qint32 Y2() const { return Y(2); }
    qint32 Y3() const { return Y(3); }
    qint32 Y4() const { return Y(4); }
    qint32 Y5() const { return Y(5); }
    qint32 Y6() const { return Y(6); }
    void SetY0(qint32 v) { SetY(0, v); }
    void SetY1(qint32 v) { SetY(1, v); }
    void SetY2(qint32 v) { SetY(2, v); }
    void SetY3(qint32 v) { SetY(3, v); }
    void SetY4(qint32 v) { SetY(4, v); }
    void SetY5(qint32 v) { SetY(5, v); }
    void SetY6(qint32 v) { SetY(6, v); }
    QPixmap Picture0() const { return Picture(0); }
    QPixmap Picture1() const { return Picture(1); }
    QPixmap Picture2() const { return Picture(2); }
    QPixmap Picture3() const { return Picture(3); }
    QPixmap Picture4() const { return Picture(4); }
    QPixmap Picture5() const { return Picture(5); }
    QPixmap Picture6() const { return Picture(6); }
    void SetPicture0(const QPixmap &p) { SetPicture(0, p); }
    void SetPicture1(const QPixmap &p) { SetPicture(1, p); }
    void SetPicture2(const QPixmap &p) { SetPicture(2, p); }
    void SetPicture3(const QPixmap &p) { SetPicture(3, p); }
    void SetPicture4(const QPixmap &p) { SetPicture(4, p); }
    void SetPicture5(const QPixmap &p) { SetPicture(5, p); }
    void SetPicture6(const QPixmap &p) { SetPicture(6, p); }

  Q_SIGNALS:
    /// Tells the container that a property was written and the instance needs saving.
    void propertyChanged(const QString &name);

  private:
    static std::size_t index(int n);
    void ApplyLayout();
    void ShowChar(const QString &text);
    void SetSegments(const SegmentFlags &flags);
    bool applyStored(int key, const QVariant &value, QString *fault);
    static QVariant storedDefault(int key);
    QVariant storedValue(int key) const;

    std::array<QLabel *, SegmentCount> imgSeg{};
    quint32 m_BackColor = DefaultBackColor;
    std::array<qint32, SegmentCount> m_X{};
    std::array<qint32, SegmentCount> m_Y{};
    std::array<QPixmap, SegmentCount> m_Picture;
    QVariant m_Value;
};
