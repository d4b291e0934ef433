#pragma once
// Where the Window menu puts the child windows of the document area. The toolkit's own tile
// makes a grid; rows and columns here are single lines of windows.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace MdiArrange
{

/// Frames of count windows filling area: stacked one above the other (Qt::Vertical, "tile
/// in rows") or side by side (Qt::Horizontal, "tile in columns"), in order, sharing the
/// space as evenly as whole pixels allow.
QVector<QRect> Tile(const QRect &area, int count, Qt::Orientation orientation);

/// Top-left corners of count icons of one size lined up along the bottom of area from the
/// left; a full row continues in a new row above it.
QVector<QPoint> Icons(const QRect &area, const QSize &icon, int count);

/// Height the rows of count icons take at the bottom of area (0 for none).
int IconRowsHeight(const QRect &area, const QSize &icon, int count);

} // namespace MdiArrange
