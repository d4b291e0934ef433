#include "platform/IniFile.h"

#include "platform/IniText.h"
#include "platform/registry/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cstring>
#include <memory>

namespace
{

enum class Load { Missing, Loaded, Failed };

// A file that exists but cannot be read must not be written over.
Load readFile(const QString &path, QByteArray *text)
{
    text->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return Load::Missing;
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return Load::Failed;
    *text = f.readAll();
    return f.error() == QFileDevice::NoError ? Load::Loaded : Load::Failed;
}

// The file's lines as last read. A start-up reads a handful of keys from one file that
// rarely changes between them: its text is read every time, but taken apart again only
// when it differs.
struct ParsedFile {
    QMutex mutex;
    QString path;
    std::shared_ptr<const IniText> ini;
};

Load loadIni(const char *fileName, std::shared_ptr<const IniText> *ini)
{
    const QString path = QString::fromUtf8(fileName);
    QByteArray text;
    const Load result = readFile(path, &text);
    static ParsedFile parsed;
    QMutexLocker lock(&parsed.mutex);
    if (!parsed.ini || parsed.path != path || parsed.ini->text() != text) {
        parsed.ini = std::make_shared<const IniText>(text);
        parsed.path = path;
    }
    *ini = parsed.ini;
    return result;
}

// Bytes of text that fit into room bytes without splitting a UTF-8 sequence.
size_t fittingBytes(const char *text, size_t room)
{
    size_t n = std::strlen(text);
    if (n <= room)
        return n;
    n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n; // text[n] continues a character that starts before it
    return n;
}

} // namespace

quint32 GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, quint32 size, const char *fileName)
{
    if (!buffer || size == 0)
        return 0;
    QByteArray text = defaultValue ? QByteArray(defaultValue) : QByteArray();
    std::shared_ptr<const IniText> ini;
    if (section && key && fileName && loadIni(fileName, &ini) == Load::Loaded) {
        if (const std::optional<QByteArray> v = ini->value(section, key))
            text = *v;
    }
    const size_t n = fittingBytes(text.constData(), size - 1);
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
    return quint32(n);
}

bool WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                const char *fileName)
{
    if (!section || !fileName ||
        !IniText::isWritable(section, key ? key : "k", value ? value : ""))
        return false;
    std::shared_ptr<const IniText> loaded;
    if (loadIni(fileName, &loaded) == Load::Failed)
        return false;
    IniText ini = *loaded;
    if (!key)
        ini.removeSection(section);
    else if (!value)
        ini.removeKey(section, key);
    else if (!ini.setValue(section, key, value))
        return false;
    // A file that already holds the text is left alone: nothing can be lost by a write that
    // is not needed, even on a full disk.
    const QString path = QString::fromUtf8(fileName);
    if (ini.text() == loaded->text() && (QFileInfo(path).isFile() || ini.text().isEmpty()))
        return true;
    return SafeSave::replaceFile(path, ini.text()) == SafeSave::Saved;
}
