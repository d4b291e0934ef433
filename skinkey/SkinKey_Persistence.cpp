// The control's stored properties: defaults, reading and writing them, and the picture
// loader they use.

#include "skinkey/SkinKey.h"

#include "skinkey/PropertyBag.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>

#include <cmath>
#include <limits>

namespace
{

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
    // Bool, the numeric types and trimmed text are read as a double first, so text such as "2.5"
    // and a double 2.5 take the same path; any other type, or text that does not parse, is a type
    // mismatch.
    double number = 0;
    if (v.typeId() == QMetaType::Bool) {
        // True becomes -1 and false 0, so a stored flag read as a number gives -1.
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
    // With the default rounding mode, halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4,
    // -0.5 gives 0.
    number = std::nearbyint(number);
    // NaN and infinity fail the finite test, and anything rounded outside [min, max] fails the
    // range test; both report Overflow, so text "1e30" read as a short is an overflow, not a type
    // mismatch.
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
        // Only the words True and False, in any case and trimmed, are taken as words; other text
        // falls through to the number path, so "yes" is a type mismatch and "0.4" rounds to 0 and
        // gives false.
        for (const bool flag : {true, false}) {
            if (text.compare(QLatin1String(flag ? "True" : "False"), Qt::CaseInsensitive) == 0) {
                *out = flag;
                return true;
            }
        }
    }
    qint64 number = 0;
    // Any whole value within plus or minus half the 64-bit maximum is accepted; a nonzero one
    // gives true, for example "2" or -1.
    const qint64 limit = std::numeric_limits<qint64>::max() / 2;
    if (!toWhole(v, -limit, limit, &number, fault))
        return false;
    *out = number != 0;
    return true;
}

bool toShort(const QVariant &v, qint16 *out, QString *fault)
{
    qint64 number = 0;
    // The range is that of a signed 16-bit value: 32767 is kept and 32768 is an overflow.
    if (!toWhole(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &number,
                 fault))
        return false;
    *out = static_cast<qint16>(number);
    return true;
}

bool toColor(const QVariant &v, quint32 *out, QString *fault)
{
    qint64 number = 0;
    // The range spans both signed and unsigned 32-bit, so -1 is accepted and the cast below turns
    // it into 0xFFFFFFFF, the same colour as 4294967295.
    if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(),
                 &number, fault))
        return false;
    *out = static_cast<quint32>(number);
    return true;
}

bool toText(const QVariant &v, QString *out, QString *fault)
{
    // An invalid variant, which is what a missing value with an empty default reads as, gives
    // empty text rather than a mismatch.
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
        // Empty text means no picture; only nonempty text is taken as a file name, and LoadPicture
        // fills fault when that file cannot be read.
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
    // Out must already hold a font, because fromString parses into it; the caller passes the
    // ambient font.
    if (v.typeId() == QMetaType::QString && out->fromString(v.toString()))
        return true;
    return fail(fault, kTypeMismatch);
}

QVariant pictureValue(const QPixmap &picture)
{
    // A null picture is written as an invalid variant, the same value keyDefault gives for every
    // picture key.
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
    // The font comes from the parent widget when there is one, otherwise from the application, so
    // the default can change with where the control sits and is computed on each call.
    const QWidget *container = control->parentWidget();
    return container ? container->font() : QApplication::font();
}

// The value returned for each key is the one a read falls back to and the one passed to
// WriteProperty beside the current value.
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
        // This branch covers MouseIcon, Picture, PicUp, PicDown, PicHover, PicDisable and
        // MaskPicture.
        return QVariant(); // pictures: none
    }
}

} // namespace

// --- Persistence

void SkinKey::UserControl_InitProperties()
{
    // Only the state pictures, text colours, timing, check-box settings and value are reset here;
    // caption, font, colours and the other surface settings keep what they held.
    m_LongTime = 0;
    m_TextColorUp = m_TextColorDown = m_TextColorHover = m_TextColorDisable = 0;
    m_PicUp = m_PicDown = m_PicHover = m_PicDisable = QPixmap();
    m_CheckBox = false;
    m_Value = sknUnChecked;
    m_ClickContinue = false;
}

bool SkinKey::UserControl_ReadProperties(const PropertyBag &bag, QString *error)
{
    // Keys are applied in enum order and reading stops at the first failure; the keys before it
    // stay applied, the failing one changes nothing and later ones are not read.
    for (int key = 0; key < kKeyCount; ++key) {
        const QString name = QLatin1String(kKeyNames[key]);
        QString fault;
        if (!applyStored(key, bag.ReadProperty(name, keyDefault(key, this)), &fault)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, fault);
            return false;
        }
    }
    // Resize runs only after every key has been applied, so layout sees the final caption and
    // font.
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
        // AdjustSize follows every caption or font change, so the label's size matches its new
        // text.
        lblCaption->adjustSize();
        return true;
    }
    case kMousePointer: {
        qint16 pointer = 0;
        if (!toShort(v, &pointer, fault))
            return false;
        // SetSurfacePointer decides which pointer numbers are valid; when it refuses one, fail
        // records Invalid property value and the whole expression is false.
        return setSurfacePointer(pointer) || fail(fault, kInvalidValue);
    }
    case kMouseIcon:
        // The icon is stored first, then the pointer is applied again, so a custom icon takes
        // effect with the pointer already set.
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
        // The font is parsed on top of the ambient font, so a font string that leaves some
        // attributes out takes them from the container.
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
        // Only the transparent and solid styles pass; any other short, such as 7, gives Invalid
        // property value.
        if (style != sknTransparent && style != sknSolid)
            return fail(fault, kInvalidValue);
        setSurfaceBackStyle(static_cast<EnumBorderStyle>(style));
        return true;
    }
    case kTextColorUp:
        // Text colours and state pictures are only stored; nothing is repainted here.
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
        // Any value in the 32-bit range is cast to the check-box state as it stands.
        if (!toWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                     &value, fault))
            return false;
        m_Value = static_cast<EnumCheckBoxState>(value);
        return true;
    }
    case kMaskPicture:
        if (!toPicture(v, &m_MaskPicture, fault))
            return false;
        // Both the mask picture and the mask colour rebuild the mask, since each affects it.
        updateMask();
        return true;
    // Any key number not matched above also ends up here.
    default: // kMaskColor
        if (!toColor(v, &m_MaskColor, fault))
            return false;
        updateMask();
        return true;
    }
}

void SkinKey::UserControl_WriteProperties(PropertyBag &bag) const
{
    // Every write passes the key's default alongside the value, in the same key order used for
    // reading.
    const auto write = [&](int key, const QVariant &value) {
        bag.WriteProperty(QLatin1String(kKeyNames[key]), value, keyDefault(key, this));
    };
    write(kCaption, lblCaption->text());
    write(kMousePointer, int(m_MousePointer));
    write(kMouseIcon, pictureValue(m_MouseIcon));
    write(kPicture, pictureValue(m_Picture));
    write(kFont, lblCaption->font());
    // The enabled state is taken from Enabled(), the counterpart of the QWidget::setEnabled call
    // made on read.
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
    // A null image covers both a missing file and unreadable data; QFile::exists decides which
    // message is given.
    if (image.isNull()) {
        // Error may be null; the picture is still null either way.
        if (error) {
            *error = QFile::exists(fileName) ? QStringLiteral("Invalid picture: %1").arg(fileName)
                                             : QStringLiteral("File not found: %1").arg(fileName);
        }
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}
