#include "platform/registry/WholeText.h"

#include <QStringDecoder>

namespace vkreg
{

QString wholeText(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decode(encoding, QStringConverter::Flag::ConvertInitialBom |
                                        QStringConverter::Flag::Stateless);
    return decode(bytes);
}

QString textFromUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8 differs only in dropping a leading mark, and takes half the time of
    // a decoder made for the call: a data store's statistics read every cell they fold.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return wholeText(bytes, QStringConverter::Utf8);
}

} // namespace vkreg
