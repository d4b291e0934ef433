#pragma once

#include <QString>

/// A raw reading (tenths of a degree Fahrenheit, 16-bit two's complement held in 0-65535)
/// as text with one decimal: 2620 -> "262.0", 65436 -> "-10.0", RawOpen -> "OPEN".
QString RawToString(qint32 raw);
