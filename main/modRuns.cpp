/*
 * Turns an interval setting into seconds by reading it as a time of day, with or without seconds.
 */
#include "main/modRuns.h"

#include <QTime>

int IntervalSeconds(const QString &interval)
{
    const QString text = interval.trimmed();
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t.msecsSinceStartOfDay() / 1000;
    }
    return 0;
}
