#pragma once
// The meter simulator's stored log as the data store must hold it after a download.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace SimulatorLog
{

/// The data store row of the simulator's record i in ˚F (a VK514 sheet): readings 700+i,
/// 710+i, 720+i, 730+i, fifth 650+i, taken 2026-01-02 03:04:05 plus i minutes.
inline QStringList recordRow(int i)
{
    const auto tenths = [](int raw) { return QString::number(raw / 10.0, 'f', 1); };
    const QDateTime at = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).addSecs(qint64(i) * 60);
    return {QString::number(i + 1),
            at.toString(QStringLiteral("yyyy/MM/dd")),
            at.toString(QStringLiteral("hh:mm:ss")),
            tenths(650 + i),
            tenths(700 + i),
            tenths(710 + i),
            tenths(720 + i),
            tenths(730 + i),
            QStringLiteral("-1.0"),
            QStringLiteral("-1.0"),
            QStringLiteral("\u02DAF")};
}

} // namespace SimulatorLog
