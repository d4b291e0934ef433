#include "platform/IniFile.h"

#include "platform/IniText.h"
#include "platform/registry/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QMutex>
#include <cstring>
#include <memory>
#include <sys/stat.h>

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

// When and how the file was last changed, as far as the file system tells.
struct Stamp {
    qint64 size = -1;
    qint64 modified = 0; ///< nanoseconds
    qint64 changed = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp &o) const
    {
        return size == o.size && modified == o.modified && changed == o.changed &&
               inode == o.inode && device == o.device;
    }
};

Stamp stampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, quint64(st.st_ino),
            quint64(st.st_dev)};
}

// The file's lines as last read. A start-up reads and writes a handful of keys of one file
// that does not change between them: it is taken apart once, and read again only when its
// stamp changed. A stamp taken within moments of the file's last change cannot show a
// change made in the same clock tick, so until the file has settled its text is read and
// compared each time.
struct ParsedFile {
    QMutex mutex;
    QString path;
    Stamp stamp;
    bool settled = false; ///< the stamp shows every later change
    std::shared_ptr<const IniText> ini;
};

constexpr qint64 kSettleNs = 2000000000;

Load loadIni(const char *fileName, std::shared_ptr<const IniText> *ini)
{
    const QString path = QString::fromUtf8(fileName);
    static ParsedFile parsed;
    QMutexLocker lock(&parsed.mutex);
    const Stamp stamp = stampOf(path);
    if (parsed.ini && parsed.settled && parsed.path == path && parsed.stamp == stamp &&
        stamp.size >= 0) {
        *ini = parsed.ini;
        return Load::Loaded;
    }
    QByteArray text;
    const Load result = readFile(path, &text);
    if (!parsed.ini || parsed.path != path || parsed.ini->text() != text) {
        parsed.ini = std::make_shared<const IniText>(text);
        parsed.path = path;
    }
    parsed.stamp = stamp;
    // The change time, unlike the modification time, cannot be set back by a program.
    parsed.settled = result == Load::Loaded &&
                     stamp.changed < QDateTime::currentMSecsSinceEpoch() * 1000000 - kSettleNs;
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
    // A file that already holds the text is left alone: nothing can be lost by a write that
    // is not needed, even on a full disk.
    const QString path = QString::fromUtf8(fileName);
    if (key && value && loaded->holds(section, key, value))
        return true;
    IniText ini = *loaded;
    if (!key)
        ini.removeSection(section);
    else if (!value)
        ini.removeKey(section, key);
    else if (!ini.setValue(section, key, value))
        return false;
    if (ini.text() == loaded->text() && (QFileInfo(path).isFile() || ini.text().isEmpty()))
        return true;
    return SafeSave::replaceFile(path, ini.text()) == SafeSave::Saved;
}
