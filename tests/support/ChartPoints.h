#pragma once
// The points of a chart line in tests: a trend line keeps its points itself, a table
// chart's line in the chart kit's container.

#include "views/FastLineSeries.h"

#include <QList>
#include <QPointF>
#include <qcustomplot.h>

/// (x, y) of every point of a line, in x order.
inline QList<QPointF> chartPoints(const QCPGraph *line)
{
    QList<QPointF> points;
    if (const auto *fast = qobject_cast<const FastLineSeries *>(line)) {
        for (int i = 0; i < fast->Count(); ++i)
            points.append(QPointF(fast->XValue(i), fast->YValue(i)));
        return points;
    }
    for (auto it = line->data()->constBegin(); it != line->data()->constEnd(); ++it)
        points.append(QPointF(it->key, it->value));
    return points;
}
