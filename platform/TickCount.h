#pragma once
// The system's 32-bit millisecond tick: a steady clock that never jumps with the wall
// clock and wraps every 2^32 ms (about 49.7 days).

#include <QtGlobal>

/// Milliseconds of the steady clock, cut to 32 bits.
quint32 GetTickCount();

/// Milliseconds from start to now, right across a wrap of the 32-bit count.
inline quint32 TickDiff(quint32 now, quint32 start) { return now - start; }
