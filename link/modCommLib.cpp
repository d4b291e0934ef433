#include "link/modCommLib.h"

#include "link/MeterProtocol.h"

QString RawToString(qint32 raw)
{
    // Only the low 16 bits are a reading; a corrupt frame can carry more.
    const qint32 value = raw & 0xFFFF;
    if (value == RawOpen)
        return QStringLiteral("OPEN");
    if (value < 32768)
        return QStringLiteral("%1.%2").arg(value / 10).arg(value % 10);
    const qint32 m = 65536 - value;
    return QStringLiteral("-%1.%2").arg(m / 10).arg(m % 10);
}
