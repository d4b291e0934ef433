// The library's four entry points: registration of the class and its type library, the
// class factory, and the answer whether the library may be unloaded.

#include "skinkey/SkinKeyServer.h"

#include "skinkey/SkinKey.h"
#include "skinkey/SkinKeyFactory.h"
#include "skinkey_export.h"

#include "platform/registry/Registry.h"
#include "platform/registry/WholeText.h"

#include <QApplication>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace
{

// g_objects and g_locks decide DllCanUnloadNow: both must be zero for S_OK. g_factoryRefs only
// supplies the values AddRef and Release return and plays no part in unloading.
std::atomic<int> g_objects{0};
std::atomic<int> g_locks{0};
std::atomic<uint32_t> g_factoryRefs{0};

// DllGetClassObject compares these byte for byte with the caller's GUIDs, so their field values
// and layout must match SkinKeyGuid exactly.
constexpr SkinKeyGuid kClsid = SKINKEY_CLSID_INIT;
constexpr SkinKeyGuid kIidUnknown = SKINKEY_IID_IUNKNOWN_INIT;
constexpr SkinKeyGuid kIidClassFactory = SKINKEY_IID_ICLASSFACTORY_INIT;

// The same constants build the keys that are written and those unregisterTypeLibrary removes, so
// changing one changes both.
const char *const kLibId = "{D09E51AD-63A4-4E20-8373-1617C61970D5}";
const char *const kIidDefault = "{0866B92E-A3CA-4544-88E2-7EA2359FBFE7}"; // _SkinKey
const char *const kIidEvents = "{1D270A53-75BD-4056-8061-18C1D4B11708}";  // __SkinKey
const char *const kTypeLibVersion = "6.0";
const char *const kDispatchProxy = "{00020424-0000-0000-C000-000000000046}";
// Recompose on resize, cannot link inside, inside-out, activate when visible, set client
// site first.
constexpr unsigned kMiscStatus = 0x00020191;

// Counts down by one, never below zero (an unmatched release changes nothing); the new count.
template <typename T> T countDown(std::atomic<T> &counter)
{
    // On failure compare_exchange_weak reloads count, so the loop retries with the current value
    // until it succeeds or sees zero. Counter 1: exchanged to 0, returns 0. Counter 0: loop
    // skipped, returns 0.
    T count = counter.load();
    while (count > 0 && !counter.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? count - 1 : 0;
}

bool sameGuid(const SkinKeyGuid &a, const SkinKeyGuid &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- The class factory

uint32_t factoryAddRef(SkinKeyClassFactory *)
{
    // The factory is one static object, so the count is never used to free it; it only yields the
    // returned number.
    return ++g_factoryRefs;
}

uint32_t factoryRelease(SkinKeyClassFactory *)
{
    return countDown(g_factoryRefs);
}

// The factory argument is not used; every call makes a new widget independent of which factory
// pointer was passed.
SkinKeyResult factoryCreateInstance(SkinKeyClassFactory *, void *parent, void **widget)
{
    if (!widget)
        return E_POINTER;
    *widget = nullptr;
    // Widgets need the application object of a widget program.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return E_FAIL;
    // The parent, when not null, takes ownership as for any child widget; with a null parent the
    // caller owns the returned widget.
    QWidget *control = new SkinKey(static_cast<QWidget *>(parent));
    *widget = control;
    return S_OK;
}

SkinKeyResult factoryLockServer(SkinKeyClassFactory *, int lock)
{
    if (lock)
        ++g_locks;
    else
        countDown(g_locks);
    return S_OK;
}

// One static factory is handed to every caller; the initialiser's order must follow the member
// order of SkinKeyClassFactory.
SkinKeyClassFactory g_factory = {factoryAddRef, factoryRelease, factoryCreateInstance,
                                 factoryLockServer};

// --- Registration

// The file this code was loaded from. Its name is decoded whole: a relative name that
// begins with U+FEFF keeps it (QString::fromLocal8Bit would take it for a byte order mark
// and register a library path that does not exist).
QString libraryPath()
{
    // Passing the address of a function in this library makes dladdr report the file it was loaded
    // from. On failure the empty result leads DllRegisterServer to return SELFREG_E_CLASS before
    // writing anything.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&libraryPath), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(vkreg::wholeText(QByteArrayView(info.dli_fname), QStringConverter::System))
        .absoluteFilePath();
}

// Creates or opens the key under HKEY_CLASSES_ROOT and stores a REG_SZ; a null name sets the key's
// default value. Returns the first error met.
vkreg::LONG setText(const QString &path, const char *name, const QString &value)
{
    vkreg::HKEY key = 0;
    vkreg::LONG rc =
        vkreg::RegCreateKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key);
    if (rc != vkreg::ERROR_SUCCESS)
        return rc;
    // The size includes the terminating NUL: "Apartment" is stored as 10 bytes.
    const QByteArray data = value.toUtf8() + '\0';
    rc = vkreg::RegSetValueExA(key, name, vkreg::REG_SZ,
                               reinterpret_cast<const unsigned char *>(data.constData()),
                               static_cast<vkreg::DWORD>(data.size()));
    vkreg::RegCloseKey(key);
    return rc;
}

// Used for keys that only need to exist and carry no value.
vkreg::LONG createKey(const QString &path)
{
    vkreg::HKEY key = 0;
    const vkreg::LONG rc =
        vkreg::RegCreateKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key);
    if (rc == vkreg::ERROR_SUCCESS)
        vkreg::RegCloseKey(key);
    return rc;
}

struct TextValue {
    QString key;
    const char *name; // nullptr: the key's default value
    QString value;
};

// Stops at the first failure and leaves earlier values in place; DllRegisterServer removes them.
bool writeAll(const QVector<TextValue> &values)
{
    for (const TextValue &v : values) {
        if (setText(v.key, v.name, v.value) != vkreg::ERROR_SUCCESS)
            return false;
    }
    return true;
}

bool registerClass(const QString &library)
{
    const QString progId = QStringLiteral(SKINKEY_PROGID);
    const QString clsid = QStringLiteral(SKINKEY_CLSID_TEXT);
    const QString cls = QStringLiteral("CLSID\\") + clsid;
    // MiscStatus\1 receives kMiscStatus in decimal: 0x00020191 is written as "131473".
    if (!writeAll({
            {progId, nullptr, QStringLiteral("SkinKey")},
            {progId + QStringLiteral("\\CLSID"), nullptr, clsid},
            {cls, nullptr, progId},
            {cls + QStringLiteral("\\ProgID"), nullptr, progId},
            {cls + QStringLiteral("\\InprocServer32"), nullptr, library},
            {cls + QStringLiteral("\\InprocServer32"), "ThreadingModel",
             QStringLiteral("Apartment")},
            {cls + QStringLiteral("\\MiscStatus"), nullptr, QStringLiteral("0")},
            {cls + QStringLiteral("\\MiscStatus\\1"), nullptr, QString::number(kMiscStatus)},
            {cls + QStringLiteral("\\ToolboxBitmap32"), nullptr,
             library + QStringLiteral(", 30000")},
            {cls + QStringLiteral("\\TypeLib"), nullptr, QLatin1String(kLibId)},
            {cls + QStringLiteral("\\Version"), nullptr, QLatin1String(kTypeLibVersion)},
        }))
        return false;
    // The class is flagged as a control.
    return createKey(cls + QStringLiteral("\\Control")) == vkreg::ERROR_SUCCESS;
}

bool registerTypeLibrary(const QString &library)
{
    // Gives "TypeLib\<library id>\6.0"; unregisterTypeLibrary removes the whole "TypeLib\<library
    // id>" tree, so every version goes with it.
    const QString lib = QStringLiteral("TypeLib\\%1\\%2")
                            .arg(QLatin1String(kLibId), QLatin1String(kTypeLibVersion));
    QVector<TextValue> values = {
        {lib, nullptr, QStringLiteral("SkinKeyLib")},
        {lib + QStringLiteral("\\0\\win64"), nullptr, library},
        {lib + QStringLiteral("\\FLAGS"), nullptr, QStringLiteral("0")},
        {lib + QStringLiteral("\\HELPDIR"), nullptr, QFileInfo(library).absolutePath()},
    };
    const struct {
        const char *iid;
        const char *name;
    } interfaces[] = {{kIidDefault, "_SkinKey"}, {kIidEvents, "__SkinKey"}};
    // Each interface key gets its name, the dispatch proxy as proxy/stub class, and the type
    // library id with its version.
    for (const auto &i : interfaces) {
        const QString key = QStringLiteral("Interface\\") + QLatin1String(i.iid);
        values.append({key, nullptr, QLatin1String(i.name)});
        values.append(
            {key + QStringLiteral("\\ProxyStubClsid32"), nullptr, QLatin1String(kDispatchProxy)});
        values.append({key + QStringLiteral("\\TypeLib"), nullptr, QLatin1String(kLibId)});
        values.append(
            {key + QStringLiteral("\\TypeLib"), "Version", QLatin1String(kTypeLibVersion)});
    }
    return writeAll(values);
}

// Removes a key tree; a key that is not there is already removed.
bool removeTree(const QString &path)
{
    const vkreg::LONG rc =
        vkreg::RegDeleteTreeA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData());
    // A missing key counts as removed, so unregistering twice, or after a registration that
    // stopped part way, still succeeds.
    return rc == vkreg::ERROR_SUCCESS || rc == vkreg::ERROR_FILE_NOT_FOUND;
}

bool unregisterClass()
{
    // Both removals run before the results are combined, so a failure on the ProgID tree does not
    // stop removal of the class tree.
    const bool progId = removeTree(QStringLiteral(SKINKEY_PROGID));
    const bool cls = removeTree(QStringLiteral("CLSID\\" SKINKEY_CLSID_TEXT));
    return progId && cls;
}

bool unregisterTypeLibrary()
{
    const bool lib = removeTree(QStringLiteral("TypeLib\\") + QLatin1String(kLibId));
    const bool def = removeTree(QStringLiteral("Interface\\") + QLatin1String(kIidDefault));
    const bool events = removeTree(QStringLiteral("Interface\\") + QLatin1String(kIidEvents));
    return lib && def && events;
}

} // namespace

namespace SkinKeyServer
{

// The counter feeds DllCanUnloadNow; each creation must be matched by one ObjectDestroyed.
void ObjectCreated()
{
    ++g_objects;
}

void ObjectDestroyed()
{
    --g_objects;
}

} // namespace SkinKeyServer

extern "C" {

SKINKEY_EXPORT SkinKeyResult DllRegisterServer(void)
{
    // Without a path nothing is written and the failure is reported as a class failure.
    const QString library = libraryPath();
    if (library.isEmpty())
        return SELFREG_E_CLASS;
    SkinKeyResult result = S_OK;
    // The type library is written only once the class record succeeded; a failure in either step
    // removes both sets of keys.
    if (!registerClass(library))
        result = SELFREG_E_CLASS;
    else if (!registerTypeLibrary(library))
        result = SELFREG_E_TYPELIB;
    if (result != S_OK) {
        // Leave no half-written record behind.
        unregisterClass();
        unregisterTypeLibrary();
    }
    return result;
}

SKINKEY_EXPORT SkinKeyResult DllUnregisterServer(void)
{
    // Both removals run first; a class failure takes precedence in the result over a type library
    // failure.
    const bool cls = unregisterClass();
    const bool lib = unregisterTypeLibrary();
    if (!cls)
        return SELFREG_E_CLASS;
    return lib ? S_OK : SELFREG_E_TYPELIB;
}

SKINKEY_EXPORT SkinKeyResult DllGetClassObject(const SkinKeyGuid *clsid, const SkinKeyGuid *iid,
                                               void **out)
{
    // out is checked and cleared before any other test, so every later failure leaves *out null.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!clsid || !iid)
        return E_INVALIDARG;
    if (!sameGuid(*clsid, kClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!sameGuid(*iid, kIidUnknown) && !sameGuid(*iid, kIidClassFactory))
        return E_NOINTERFACE;
    // The caller receives the factory with one reference added.
    g_factory.AddRef(&g_factory);
    *out = &g_factory;
    return S_OK;
}

SKINKEY_EXPORT SkinKeyResult DllCanUnloadNow(void)
{
    // Factory references are not counted: a host holding only the factory may still be told the
    // library can unload.
    return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

} // extern "C"
