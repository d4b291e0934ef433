/*
 * Pure geometry for arranging windows: Tile splits an area's height or width into count bands, and
 * the icon functions place equal icons in rows filling upward from the bottom edge.
 */
#include "main/MdiArrange.h"

#include <algorithm>

namespace
{

int IconsPerRow(const QRect &area, const QSize &icon)
{
    // Both maxima keep the result at least 1, so a zero-width icon or a narrow area still gives
    // one icon per row.
    return std::max(1, area.width() / std::max(1, icon.width()));
}

} // namespace

QVector<QRect> MdiArrange::Tile(const QRect &area, int count, Qt::Orientation orientation)
{
    QVector<QRect> frames;
    const bool rows = orientation == Qt::Vertical;
    const int length = rows ? area.height() : area.width();
    for (int i = 0; i < count; ++i) {
        // Edges from the whole length, so the rounding never adds up to a gap at the end.
        const int from = length * i / count;
        // For a length of 100 and 3 windows the edges are 0, 33, 66 and 100, so the bands are 33,
        // 33 and 34.
        const int to = length * (i + 1) / count;
        frames.append(rows ? QRect(area.left(), area.top() + from, area.width(), to - from)
                           : QRect(area.left() + from, area.top(), to - from, area.height()));
    }
    return frames;
}

QVector<QPoint> MdiArrange::Icons(const QRect &area, const QSize &icon, int count)
{
    QVector<QPoint> corners;
    const int perRow = IconsPerRow(area, icon);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        corners.append(QPoint(area.left() + (i % perRow) * icon.width(),
                              area.top() + area.height() - (row + 1) * icon.height()));
    }
    return corners;
}

int MdiArrange::IconRowsHeight(const QRect &area, const QSize &icon, int count)
{
    if (count <= 0)
        return 0;
    const int perRow = IconsPerRow(area, icon);
    // Rounds up: 7 icons at 3 per row take 3 rows.
    return (count + perRow - 1) / perRow * icon.height();
}
