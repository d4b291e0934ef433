#include "link/modCommLib.h"

#include "link/MeterProtocol.h"

QString RawToString(qint32 raw)
{
    // The value as it comes, never masked to 16 bits; the link takes no reply whose digits
    // could make it larger.
    if (raw == RawOpen)
        return QStringLiteral("OPEN");
    if (raw < 32768)
        return QStringLiteral("%1.%2").arg(raw / 10).arg(raw % 10);
    const qint32 m = 65536 - raw;
    return QStringLiteral("-%1.%2").arg(m / 10).arg(m % 10);
}
