#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
// Narrow characters only: names and values pass through as UTF-8 bytes.
#define SI_NO_CONVERSION
// The template bodies are compiled here, the only user.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <cstring>
#include <string>

namespace {

enum class Load { Missing, Loaded, Failed };

// A file that exists but cannot be read must not be written over.
Load loadIni(const char *fileName, CSimpleIniA *ini, QByteArray *text = nullptr)
{
    ini->SetUnicode(true);
    ini->SetSpaces(false); // "key=value", as Windows writes it
    const QFileInfo info(QString::fromUtf8(fileName));
    if (!info.exists())
        return Load::Missing;
    QFile f(info.filePath());
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return Load::Failed;
    const QByteArray data = f.readAll();
    if (text)
        *text = data;
    return ini->LoadData(data.constData(), size_t(data.size())) < 0 ? Load::Failed : Load::Loaded;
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

// SimpleIni keeps comments before sections and keys but drops those after the last key:
// the file's closing block of comment lines, to be put back.
std::string closingComments(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    int first = lines.size();
    bool comment = false;
    while (first > 0) {
        const QByteArray t = lines.at(first - 1).trimmed();
        if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#'))
            break;
        comment = comment || !t.isEmpty();
        --first;
    }
    if (!comment || first == 0) // a file of comments only keeps them as its file comment
        return {};
    QByteArray block;
    for (int i = first; i < lines.size(); ++i) {
        const QByteArray t = lines.at(i).trimmed();
        if (!t.isEmpty())
            block += t + '\n';
    }
    return block.toStdString();
}

// SimpleIni separates sections by two blank lines; one is the usual form.
void collapseBlankLines(std::string *text)
{
    for (std::string::size_type at; (at = text->find("\n\n\n")) != std::string::npos;)
        text->erase(at, 1);
}

bool oneLine(const char *s)
{
    return !s || (!std::strchr(s, '\n') && !std::strchr(s, '\r'));
}

} // namespace

quint32 GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, quint32 size, const char *fileName)
{
    if (!buffer || size == 0)
        return 0;
    const char *text = defaultValue ? defaultValue : "";
    CSimpleIniA ini;
    if (section && key && fileName && loadIni(fileName, &ini) == Load::Loaded) {
        if (const char *v = ini.GetValue(section, key, nullptr))
            text = v;
    }
    const size_t n = fittingBytes(text, size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return quint32(n);
}

bool WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                const char *fileName)
{
    if (!section || !fileName || !oneLine(section) || !oneLine(key) || !oneLine(value) ||
        std::strchr(section, ']') || (key && std::strchr(key, '=')))
        return false;
    CSimpleIniA ini;
    QByteArray before;
    if (loadIni(fileName, &ini, &before) == Load::Failed)
        return false;
    if (!key)
        ini.Delete(section, nullptr);
    else if (!value)
        ini.Delete(section, key);
    else if (ini.SetValue(section, key, value) < 0)
        return false;

    std::string text;
    if (ini.Save(text, false) < 0)
        return false;
    text += closingComments(before);
    collapseBlankLines(&text);
    QSaveFile f(QString::fromUtf8(fileName));
    return f.open(QIODevice::WriteOnly) &&
           f.write(text.data(), qint64(text.size())) == qint64(text.size()) && f.commit();
}
