#pragma once
// Frames in tests are written the way a line monitor shows them.

#include <QByteArray>

/// Bytes written as hexadecimal pairs, blanks between them allowed: hex("EC 80 F3").
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
