#include "platform/registry/Registry.h"

#include "platform/registry/LivePorts.h"
#include "platform/registry/RegistryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <cstring>
#include <map>
#include <memory>

namespace vkreg {

namespace {

using detail::RegHive;
using detail::RegKey;
using detail::RegValue;

// An opened key: its root and the names below it. The key itself is looked up on every
// call, so a key removed after opening is noticed.
struct OpenKey {
    int root = -1;
    QStringList path;
};

struct Handles {
    QMutex mutex;
    std::map<HKEY, OpenKey> open;
    HKEY next = 0x1000;
};

Handles &handles()
{
    static Handles h;
    return h;
}

// Read on every call: tests point VK510_REGISTRY at a new file per case.
bool liveMode()
{
    return qEnvironmentVariableIsEmpty("VK510_REGISTRY");
}

QString backingFile()
{
    return liveMode() ? defaultRegistryFile() : qEnvironmentVariable("VK510_REGISTRY");
}

bool resolve(HKEY key, OpenKey *out)
{
    const int root = detail::rootIndex(key);
    if (root >= 0) {
        *out = OpenKey{root, {}};
        return true;
    }
    Handles &h = handles();
    QMutexLocker lock(&h.mutex);
    const auto it = h.open.find(key);
    if (it == h.open.end())
        return false;
    *out = it->second;
    return true;
}

HKEY newHandle(const OpenKey &key)
{
    Handles &h = handles();
    QMutexLocker lock(&h.mutex);
    const HKEY id = h.next;
    h.next += 4;
    h.open.emplace(id, key);
    return id;
}

bool emptyName(const char *s)
{
    return !s || !*s;
}

OpenKey below(const OpenKey &base, const char *subKey)
{
    OpenKey k = base;
    if (subKey)
        k.path << detail::splitKeyPath(textFromUtf8(subKey));
    return k;
}

bool startsWith(const QStringList &path, const QStringList &prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i) {
        if (path.at(i).compare(prefix.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// True for keys the live system provides, which cannot be written.
bool isLive(const OpenKey &k)
{
    return liveMode() && k.root == detail::rootIndex(HKEY_LOCAL_MACHINE) &&
           (startsWith(k.path, detail::liveUsbPath()) ||
            startsWith(k.path, detail::liveSerialCommPath()));
}

// The file's keys as last parsed. One port search makes over a hundred calls and the file
// rarely changes between them: its text is read every time, but parsed again only when
// it differs.
struct ParsedFile {
    QMutex mutex;
    QByteArray text;
    std::shared_ptr<const RegHive> hive;
};

LONG loadFile(const QString &path, std::shared_ptr<const RegHive> *hive,
              QByteArray *fileText = nullptr)
{
    QByteArray text;
    const LONG rc = detail::readRegistryFile(path, &text);
    if (fileText)
        *fileText = text;
    static ParsedFile parsed;
    QMutexLocker lock(&parsed.mutex);
    if (!parsed.hive || parsed.text != text) {
        parsed.hive = std::make_shared<const RegHive>(detail::parseRegistryText(text));
        parsed.text = text;
    }
    *hive = parsed.hive;
    return rc;
}

// The file's keys with the live keys grafted in, as last made.
struct LiveView {
    QMutex mutex;
    std::shared_ptr<const RegHive> file;
    QList<LivePort> ports;
    QString mapping;
    std::shared_ptr<const RegHive> view;
};

// What the calls read: the file, with the live keys in place when no file is named. The
// view is made again only when the file, the devices or the port mapping changed, so a
// large file is not copied for every call of a port search.
std::shared_ptr<const RegHive> readView()
{
    std::shared_ptr<const RegHive> file;
    loadFile(backingFile(), &file);
    if (!liveMode())
        return file;
    const QList<LivePort> ports = detail::currentPorts();
    const QString mapping = qEnvironmentVariable("VK510_PORTS");
    static LiveView cached;
    QMutexLocker lock(&cached.mutex);
    if (!cached.view || cached.file != file || cached.ports != ports || cached.mapping != mapping) {
        auto view = std::make_shared<RegHive>(*file);
        detail::graftLiveKeys(view.get(), ports);
        cached.file = file;
        cached.ports = ports;
        cached.mapping = mapping;
        cached.view = view;
    }
    return cached.view;
}

bool existsInView(const OpenKey &k)
{
    return readView()->find(k.root, k.path) != nullptr;
}

// The file's keys, to change key k in, and the text they were read from; the live keys
// cannot be changed.
struct Edit {
    RegHive hive;
    QByteArray text;
};

LONG loadForWrite(const OpenKey &k, Edit *edit)
{
    if (isLive(k))
        return ERROR_ACCESS_DENIED;
    const QString file = backingFile();
    if (liveMode())
        QDir().mkpath(QFileInfo(file).absolutePath());
    std::shared_ptr<const RegHive> parsed;
    const LONG rc = loadFile(file, &parsed, &edit->text);
    edit->hive = *parsed;
    return rc;
}

LONG save(const Edit &edit)
{
    return detail::saveRegistryFile(backingFile(), edit.hive, edit.text);
}

LONG missingKey(const OpenKey &k)
{
    return k.path.isEmpty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

bool validValue(DWORD type, const unsigned char *data, DWORD dataSize)
{
    if (!data && dataSize > 0)
        return false;
    switch (type) {
    case REG_SZ: {
        const QByteArray text(reinterpret_cast<const char *>(data), int(dataSize));
        const QByteArray upToNul =
            text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
        // A line break would end the line of the file in the middle of the text, and bytes
        // that are not UTF-8 would be written as other characters than were given.
        return !upToNul.contains('\n') && !upToNul.contains('\r') &&
               textFromUtf8(upToNul).toUtf8() == upToNul;
    }
    case REG_DWORD:
        return dataSize == 4;
    case REG_BINARY:
        return true;
    default:
        return false;
    }
}

RegValue makeValue(const QString &name, DWORD type, const unsigned char *data, DWORD dataSize)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(dataSize));
    if (type == REG_SZ) {
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
    }
    return {name, type, bytes};
}

// The key behind a handle in a fresh view of the registry; *node points into *view.
LONG findInView(HKEY key, std::shared_ptr<const RegHive> *view, const RegKey **node)
{
    OpenKey k;
    if (!resolve(key, &k))
        return ERROR_INVALID_HANDLE;
    *view = readView();
    *node = (*view)->find(k.root, k.path);
    return *node ? ERROR_SUCCESS : missingKey(k);
}

// The start shared by opening and creating: true with *k the key asked for; false when
// the call ends here with *rc (a bad argument, or no subkey: the key itself is the result).
bool keyToOpen(HKEY key, const char *subKey, HKEY *result, OpenKey *k, LONG *rc)
{
    if (!result) {
        *rc = ERROR_INVALID_PARAMETER;
        return false;
    }
    *result = 0;
    OpenKey base;
    if (!resolve(key, &base)) {
        *rc = ERROR_INVALID_HANDLE;
        return false;
    }
    if (emptyName(subKey)) {
        *result = key;
        *rc = ERROR_SUCCESS;
        return false;
    }
    *k = below(base, subKey);
    return true;
}

} // namespace

LONG RegOpenKeyA(HKEY key, const char *subKey, HKEY *result)
{
    OpenKey k;
    LONG rc = ERROR_SUCCESS;
    if (!keyToOpen(key, subKey, result, &k, &rc))
        return rc;
    if (!existsInView(k))
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(k);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *nameSize)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const RegHive> view;
    const RegKey *node = nullptr;
    if (const LONG rc = findInView(key, &view, &node); rc != ERROR_SUCCESS)
        return rc;
    if (index >= node->subkeys().size())
        return ERROR_NO_MORE_ITEMS;
    const QByteArray n = node->subkeys().at(index).name.toUtf8();
    if (DWORD(n.size()) + 1 > *nameSize)
        return ERROR_MORE_DATA;
    std::memcpy(name, n.constData(), size_t(n.size()) + 1);
    *nameSize = DWORD(n.size());
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char *valueName, DWORD *type, unsigned char *data,
                      DWORD *dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const RegHive> view;
    const RegKey *node = nullptr;
    if (const LONG rc = findInView(key, &view, &node); rc != ERROR_SUCCESS)
        return rc;
    const RegValue *v = node->value(valueName ? textFromUtf8(valueName) : QString());
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    QByteArray bytes = v->data;
    if (v->type == REG_SZ)
        bytes.append('\0');
    if (type)
        *type = v->type;
    if (!dataSize)
        return ERROR_SUCCESS;
    const DWORD needed = DWORD(bytes.size());
    const DWORD room = *dataSize;
    *dataSize = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.constData(), needed);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (detail::rootIndex(key) >= 0)
        return ERROR_SUCCESS;
    Handles &h = handles();
    QMutexLocker lock(&h.mutex);
    return h.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegCreateKeyA(HKEY key, const char *subKey, HKEY *result)
{
    OpenKey k;
    LONG rc = ERROR_SUCCESS;
    if (!keyToOpen(key, subKey, result, &k, &rc))
        return rc;
    for (const QString &n : k.path) {
        if (n.contains(QLatin1Char('\n')) || n.contains(QLatin1Char('\r')))
            return ERROR_INVALID_PARAMETER;
    }
    if (!existsInView(k)) {
        Edit edit;
        rc = loadForWrite(k, &edit);
        if (rc != ERROR_SUCCESS)
            return rc;
        edit.hive.ensure(k.root, k.path);
        rc = save(edit);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    *result = newHandle(k);
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char *valueName, DWORD type, const unsigned char *data,
                    DWORD dataSize)
{
    OpenKey k;
    if (!resolve(key, &k))
        return ERROR_INVALID_HANDLE;
    const QString name = valueName ? textFromUtf8(valueName) : QString();
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
        !validValue(type, data, dataSize))
        return ERROR_INVALID_PARAMETER;
    Edit edit;
    LONG rc = loadForWrite(k, &edit);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A key seen only as a parent of the live keys is not in the file yet.
    if (!edit.hive.find(k.root, k.path) && !existsInView(k))
        return missingKey(k);
    edit.hive.ensure(k.root, k.path).setValue(makeValue(name, type, data, dataSize));
    return save(edit);
}

LONG RegDeleteTreeA(HKEY key, const char *subKey)
{
    OpenKey base;
    if (!resolve(key, &base))
        return ERROR_INVALID_HANDLE;
    const OpenKey k = below(base, subKey);
    Edit edit;
    LONG rc = loadForWrite(k, &edit);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegKey *node = edit.hive.find(k.root, k.path);
    if (!node)
        return existsInView(k) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    if (k.path.size() == base.path.size()) {
        node->clear(); // Windows keeps the key itself and empties it
    } else {
        OpenKey parent = k;
        const QString last = parent.path.takeLast();
        edit.hive.find(parent.root, parent.path)->removeChild(last);
    }
    return save(edit);
}

QString defaultRegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VK510/registry.reg");
}

} // namespace vkreg
