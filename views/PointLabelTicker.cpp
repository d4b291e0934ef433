#include "views/PointLabelTicker.h"

#include "views/FastLineSeries.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

PointLabelTicker::PointLabelTicker(QCPAxis *axis) : m_axis(axis) {}

double PointLabelTicker::getTickStep(const QCPRange &range)
{
    const int pixels = std::max(1, m_axis->axisRect() ? m_axis->axisRect()->width() : 1);
    const int labelWidth =
        QFontMetrics(m_axis->tickLabelFont()).horizontalAdvance(QStringLiteral("0000/00/00")) + 12;
    const double needed = range.size() * labelWidth / pixels;
    if (!(needed > 1))
        return 1; // every sample has room for its label
    // The next of 1, 2, 5 times a power of ten, so the labels stay readable while zooming.
    const double magnitude = std::pow(10.0, std::floor(std::log10(needed)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        if (mantissa * magnitude >= needed)
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

int PointLabelTicker::getSubTickCount(double)
{
    return 0;
}

QString PointLabelTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // The label of the first line with a point at this x; a plain number while the chart
    // holds no point at all, so an empty chart still reads as an axis.
    const QCustomPlot *chart = m_axis->parentPlot();
    bool anyPoint = false;
    for (int i = 0; i < chart->graphCount(); ++i) {
        const auto *series = qobject_cast<const FastLineSeries *>(chart->graph(i));
        if (!series || series->Count() == 0)
            continue;
        anyPoint = true;
        const int index = series->IndexOfX(tick);
        if (index >= 0)
            return series->Label(index).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return anyPoint ? QString() : QString::number(tick, 'g', 10);
}
