/*
 * Shows one character as a seven-segment digit made of seven labels, one per segment, and holds
 * the control's properties: back colour, each segment's place in twips, each segment's picture and
 * the value. SetValue turns the value into text, looks it up in the segment table and shows or
 * hides each label. The X, Y and picture setters move or repaint labels and emit propertyChanged.
 * The persistence calls walk the stored keys in order, and applyStored, storedValue and
 * storedDefault map each key number onto a field; after a read, ApplyLayout puts the stored
 * pictures and places on the labels.
 */
#include "vmeter/Segment.h"

#include "main/Twips.h"

#include <QLabel>

#include <stdexcept>

namespace
{

struct DesignPlace {
    int left, top; // twips
};

// Where each segment sits at design: a digit slanted to the right.
constexpr DesignPlace kDesignPlaces[Segment::SegmentCount] = {
    {210, 0}, {60, 0}, {510, 30}, {120, 480}, {0, 570}, {450, 570}, {60, 975},
};

// The stored keys, in the order they are read and written.
enum StoredKey {
    // Keys 1-7 are X0-X6 and 8-14 are Y0-Y6. The branches of applyStored, storedDefault and
    // storedValue compare key numbers against these bounds, so this order must match kKeys.
    kBackColorKey = 0,
    kFirstXKey = 1,
    kFirstYKey = 8,
    kValueKey = 15,
    kFirstPictureKey = 16,
    kKeyCount = 23,
};

const QString kKeys[kKeyCount] = {
    QStringLiteral("BackColor"), QStringLiteral("X0"),       QStringLiteral("X1"),
    QStringLiteral("X2"),        QStringLiteral("X3"),       QStringLiteral("X4"),
    QStringLiteral("X5"),        QStringLiteral("X6"),       QStringLiteral("Y0"),
    QStringLiteral("Y1"),        QStringLiteral("Y2"),       QStringLiteral("Y3"),
    QStringLiteral("Y4"),        QStringLiteral("Y5"),       QStringLiteral("Y6"),
    QStringLiteral("Value"),     QStringLiteral("Picture0"), QStringLiteral("Picture1"),
    QStringLiteral("Picture2"),  QStringLiteral("Picture3"), QStringLiteral("Picture4"),
    QStringLiteral("Picture5"),  QStringLiteral("Picture6"),
};

// This is the value an instance starts with and the value a missing Value key takes: a 16-bit 8,
// whose text "8" lights all seven segments.
QVariant defaultValue()
{
    return QVariant::fromValue<qint16>(8);
}

/// The text a stored value shows; false for a value without one (a null).
bool valueText(const QVariant &value, QString *text)
{
    // An invalid variant gives empty text, which lights no segment. A null variant has no text, so
    // SetValue leaves the segments as they are.
    if (!value.isValid()) { // empty
        text->clear();
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return false;
    case QMetaType::Bool:
        *text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case QMetaType::QString:
        *text = value.toString();
        return true;
    default:
        if (!value.canConvert<QString>())
            return false;
        *text = value.toString();
        return true;
    }
}

bool toInt32(const QVariant &v, qint32 *out)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // The number is read as 64 bits so that a value outside the 32-bit range, such as 3000000000,
    // fails instead of being cut down.
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        return false;
    *out = static_cast<qint32>(n);
    return true;
}

bool toColor(const QVariant &v, quint32 *out)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // Signed and unsigned 32-bit values are both accepted; a negative one wraps on the cast, so -1
    // becomes 0xFFFFFFFF.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return false;
    *out = static_cast<quint32>(n);
    return true;
}

bool toPicture(const QVariant &v, QPixmap *out)
{
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr) {
        *out = QPixmap();
        return true;
    }
    if (v.canConvert<QPixmap>()) {
        *out = v.value<QPixmap>();
        return true;
    }
    if (v.canConvert<QImage>()) {
        *out = QPixmap::fromImage(v.value<QImage>());
        return true;
    }
    return false;
}

} // namespace

Segment::Segment(QWidget *parent) : QWidget(parent)
{
    // The surface is not filled: the display behind the digit shows through.
    m_Value = defaultValue();
    // Each label starts with its design picture at its design place, while m_X, m_Y and m_Picture
    // stay zero and null until a read or a setter puts them on the labels.
    for (int n = 0; n < SegmentCount; ++n) {
        auto *image = new QLabel(this);
        image->setObjectName(QStringLiteral("imgSeg_%1").arg(n));
        const QPixmap picture = DesignPicture(n);
        image->setPixmap(picture);
        image->setGeometry(Twips::Px(kDesignPlaces[n].left), Twips::Px(kDesignPlaces[n].top),
                           picture.width(), picture.height());
        imgSeg[index(n)] = image;
    }
    resize(Twips::Px(765), Twips::Px(1245));
}

Segment::~Segment() = default;

std::size_t Segment::index(int n)
{
    // Every indexed access goes through here, so a segment number outside 0-6 throws
    // std::out_of_range before any array is touched.
    if (n < 0 || n >= SegmentCount)
        throw std::out_of_range("segment index");
    return static_cast<std::size_t>(n);
}

QPixmap Segment::DesignPicture(int n)
{
    return QPixmap(QStringLiteral(":/vmeter/segment/seg%1.svg").arg(index(n)));
}

// ---------------------------------------------------------------- properties

void Segment::SetBackColor(quint32 color)
{
    m_BackColor = color;
    Q_EMIT propertyChanged(QStringLiteral("BackColor"));
}

void Segment::SetX(int n, qint32 twips)
{
    m_X.at(index(n)) = twips;
    Q_EMIT propertyChanged(QStringLiteral("X%1").arg(n));
    QLabel *image = imgSeg.at(index(n));
    image->move(Twips::Px(twips), image->y());
}

void Segment::SetY(int n, qint32 twips)
{
    m_Y.at(index(n)) = twips;
    Q_EMIT propertyChanged(QStringLiteral("Y%1").arg(n));
    QLabel *image = imgSeg.at(index(n));
    image->move(image->x(), Twips::Px(twips));
}

void Segment::SetPicture(int n, const QPixmap &picture)
{
    m_Picture.at(index(n)) = picture;
    Q_EMIT propertyChanged(QStringLiteral("Picture%1").arg(n));
    // This reapplies every segment's picture and also moves every label to its stored X and Y, not
    // just segment n.
    ApplyLayout();
}

bool Segment::SetValue(const QVariant &value)
{
    m_Value = value;
    Q_EMIT propertyChanged(QStringLiteral("Value"));
    QString text;
    if (!valueText(m_Value, &text))
        return false;
    ShowChar(text);
    return true;
}

bool Segment::SegmentShown(int n) const
{
    // isHidden reflects only the label's own setVisible, so the answer holds even while the
    // Segment itself is not shown.
    return !imgSeg.at(index(n))->isHidden();
}

// ---------------------------------------------------------------- drawing

void Segment::ApplyLayout()
{
    for (int n = 0; n < SegmentCount; ++n) {
        QLabel *image = imgSeg[index(n)];
        const QPixmap &picture = m_Picture[index(n)];
        // A null picture empties the label but leaves its size as it was.
        if (picture.isNull()) {
            image->clear();
        } else {
            image->setPixmap(picture);
            image->resize(picture.size()); // each image takes its picture's own size
        }
    }
    for (int n = 0; n < SegmentCount; ++n)
        imgSeg[index(n)]->move(Twips::Px(m_X[index(n)]), Twips::Px(m_Y[index(n)]));
}

void Segment::ShowChar(const QString &text)
{
    SetSegments(SegmentPattern(text));
}

void Segment::SetSegments(const SegmentFlags &flags)
{
    // Showing a segment that is shown already repaints nothing.
    for (int n = 0; n < SegmentCount; ++n)
        imgSeg[index(n)]->setVisible(flags[index(n)]);
}

// ---------------------------------------------------------------- persistence

void Segment::UserControl_InitProperties()
{
    // Resets places, pictures and value but not the back colour; it neither emits propertyChanged
    // nor updates the labels.
    m_X.fill(0);
    m_Y.fill(0);
    m_Picture.fill(QPixmap());
    m_Value = defaultValue();
}

bool Segment::applyStored(int key, const QVariant &value, QString *fault)
{
    bool ok = true;
    if (key == kBackColorKey) {
        ok = toColor(value, &m_BackColor);
        *fault = QStringLiteral("not a colour");
    } else if (key < kValueKey) {
        // X and Y keys share one formula: key 9 (Y1) gives (9 - 1) % 7 = 1, and because 9 is not
        // below 8 it picks m_Y.
        const int n = (key - kFirstXKey) % SegmentCount;
        auto &field = key < kFirstYKey ? m_X : m_Y;
        ok = toInt32(value, &field[index(n)]);
        *fault = QStringLiteral("not a 32-bit number");
    } else if (key == kValueKey) {
        m_Value = value; // kept as stored: the digit keeps its look until the next write
    } else {
        // Keys 16-22 map to pictures 0-6; any key past them throws through index.
        ok = toPicture(value, &m_Picture[index(key - kFirstPictureKey)]);
        *fault = QStringLiteral("not a picture");
    }
    return ok;
}

QVariant Segment::storedDefault(int key)
{
    if (key == kBackColorKey)
        return QVariant::fromValue(DefaultBackColor);
    if (key < kValueKey)
        return QVariant::fromValue<qint32>(0);
    if (key == kValueKey)
        return defaultValue();
    return QVariant(); // no picture
}

QVariant Segment::storedValue(int key) const
{
    if (key == kBackColorKey)
        return QVariant::fromValue(m_BackColor);
    if (key < kFirstYKey)
        return QVariant::fromValue(m_X[index(key - kFirstXKey)]);
    if (key < kValueKey)
        return QVariant::fromValue(m_Y[index(key - kFirstYKey)]);
    if (key == kValueKey)
        return m_Value;
    const QPixmap &picture = m_Picture[index(key - kFirstPictureKey)];
    // A null picture comes back as an invalid variant, the same form its default has, so the write
    // loop treats it as unset.
    return picture.isNull() ? QVariant() : QVariant(picture);
}

bool Segment::UserControl_ReadProperties(const QVariantMap &bag, QString *error)
{
    for (int key = 0; key < kKeyCount; ++key) {
        QString fault;
        // A key the bag lacks is read as its default, so an empty bag resets every field; keys are
        // applied in kKeys order.
        if (!applyStored(key, bag.value(kKeys[key], storedDefault(key)), &fault)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(kKeys[key], fault);
            return false;
        }
    }
    // Reached only when every key was read; a failed read leaves the labels as they were.
    ApplyLayout();
    return true;
}

void Segment::UserControl_WriteProperties(QVariantMap &bag) const
{
    // As a property bag does, a value equal to its default is not stored.
    for (int key = 0; key < kKeyCount; ++key) {
        const QVariant value = storedValue(key);
        const QVariant fallback = storedDefault(key);
        // Pictures count as default when unset. Other keys compare the stored variant with the
        // default variant, e.g. an X0 of 0 against qint32 0.
        const bool isDefault = key >= kFirstPictureKey ? !value.isValid() : value == fallback;
        if (isDefault)
            bag.remove(kKeys[key]);
        else
            bag.insert(kKeys[key], value);
    }
}
