#include "views/ValueTicker.h"

#include "views/rules/TableCells.h"

#include <QFontMetrics>

#include <algorithm>

double ValueTicker::getTickStep(const QCPRange &range)
{
    // A short axis (a tiled window) gets fewer labels, each two label heights apart at
    // least; a tall one keeps the usual five.
    if (m_axis && m_axis->axisRect()) {
        const int room = m_axis->orientation() == Qt::Vertical ? m_axis->axisRect()->height()
                                                                : m_axis->axisRect()->width();
        const int label = std::max(1, QFontMetrics(m_axis->tickLabelFont()).height());
        setTickCount(std::clamp(room / (2 * label), 1, 5));
    }
    return std::max(0.1, QCPAxisTicker::getTickStep(range));
}

int ValueTicker::getSubTickCount(double)
{
    return 4;
}

QString ValueTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // Ticks sit on multiples of the step: snap away the floating-point dust first.
    const double tenths = std::round(tick * 10.0) / 10.0;
    return TableCells::DisplayText(QString::number(tenths, 'f', 1));
}
