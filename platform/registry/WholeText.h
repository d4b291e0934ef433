#pragma once
// Bytes as text with every character kept. Qt's decoders take a leading U+FEFF for a byte
// order mark and drop it; in a registry name or value, a data store cell or a file name it
// is part of the text. Kept with the registry layer, the one part of the program that the
// picture-button library links as well.

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

namespace vkreg
{

/// Bytes in an encoding as text, a leading U+FEFF included.
QString wholeText(QByteArrayView bytes, QStringConverter::Encoding encoding);
/// UTF-8 bytes (registry names and REG_SZ data, data store cells) the same way.
QString textFromUtf8(QByteArrayView bytes);

} // namespace vkreg
