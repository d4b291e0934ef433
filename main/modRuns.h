#pragma once
// Plain rules of the acquisition runs, kept apart from the window so they can be checked
// without one.

#include <QString>

/// Seconds from 00:00:00 to the time an interval setting ("hh:mm:ss", "h:m:s" or "h:m")
/// reads as; 0 when it does not read as a time of day.
int IntervalSeconds(const QString &interval);

/// An interval setting that allows a recording: a time of day other than 00:00:00.
inline bool IsValidInterval(const QString &interval)
{
    return IntervalSeconds(interval) > 0;
}
