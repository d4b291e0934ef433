// Drawing the control in its state, its size from the up picture, and its mask.

#include "skinkey/SkinKey.h"

#include <QLabel>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace
{

constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerInch = 96.0;
constexpr double kHimetricPerInch = 2540.0;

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

} // namespace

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
