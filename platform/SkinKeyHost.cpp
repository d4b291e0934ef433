/*
 * Creates a control from an in-process class library that is found through the registry. The
 * ProgID's CLSID subkey gives the class id, and that id's InprocServer32 default value gives the
 * library path. Create loads the library, resolves its DllGetClassObject export, asks it for a
 * class factory and has the factory build a widget under the parent. Each failing step returns its
 * own status and a message.
 */
#include "platform/SkinKeyHost.h"

#include "platform/registry/Registry.h"
#include "skinkey/SkinKeyFactory.h"

#include <QLibrary>
#include <QUuid>
#include <QWidget>

namespace
{

// The default value of a registry key as text, empty when the key or value is missing.
QString defaultValue(const QString &path)
{
    vkreg::HKEY key = 0;
    if (vkreg::RegOpenKeyA(vkreg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key) !=
        vkreg::ERROR_SUCCESS)
        return QString();
    QByteArray data(1024, '\0');
    vkreg::DWORD type = 0;
    vkreg::DWORD size = static_cast<vkreg::DWORD>(data.size());
    vkreg::LONG rc = vkreg::RegQueryValueExA(key, nullptr, &type,
                                             reinterpret_cast<unsigned char *>(data.data()), &size);
    // If the first 1024-byte buffer is too small, the read reports the size it needs. The buffer
    // grows to that size and the read is repeated once.
    if (rc == vkreg::ERROR_MORE_DATA) {
        data.resize(static_cast<int>(size));
        rc = vkreg::RegQueryValueExA(key, nullptr, &type,
                                     reinterpret_cast<unsigned char *>(data.data()), &size);
    }
    vkreg::RegCloseKey(key);
    // A missing key, a failed read or a value that is not REG_SZ all give an empty text.
    if (rc != vkreg::ERROR_SUCCESS || type != vkreg::REG_SZ)
        return QString();
    // The data is cut to the bytes read and then at the first NUL, so a stored terminator does not
    // end up in the text.
    data.truncate(static_cast<int>(size));
    const int end = data.indexOf('\0');
    if (end >= 0)
        data.truncate(end);
    return QString::fromUtf8(data);
}

// Copies QUuid's fields one by one into the plain GUID layout that is passed to the library.
SkinKeyGuid toGuid(const QUuid &id)
{
    SkinKeyGuid guid{};
    guid.Data1 = id.data1;
    guid.Data2 = id.data2;
    guid.Data3 = id.data3;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = id.data4[i];
    return guid;
}

SkinKeyHost::Result failure(SkinKeyHost::Status status, const QString &message)
{
    SkinKeyHost::Result result;
    result.status = status;
    result.message = message;
    return result;
}

QString hex(SkinKeyResult rc)
{
    // Writes eight hex digits padded with zeros, with the whole text upper-cased: code 5 gives
    // 0X00000005.
    return QStringLiteral("0x%1").arg(static_cast<quint32>(rc), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString SkinKeyHost::RegisteredLibrary(const QString &progId, QString *clsid)
{
    const QString id = defaultValue(progId + QStringLiteral("\\CLSID"));
    // The class id text is handed back even when it is empty or the library lookup that follows
    // fails.
    if (clsid)
        *clsid = id;
    if (id.isEmpty())
        return QString();
    return defaultValue(QStringLiteral("CLSID\\%1\\InprocServer32").arg(id));
}

SkinKeyHost::Result SkinKeyHost::Create(const QString &progId, QWidget *parent)
{
    QString clsidText;
    const QString path = RegisteredLibrary(progId, &clsidText);
    const QUuid clsid(clsidText);
    // A QUuid built from text that is not a valid class id is null, so a malformed registration
    // counts as not registered.
    if (clsidText.isEmpty() || clsid.isNull() || path.isEmpty())
        return failure(Status::NotRegistered,
                       QStringLiteral("The control %1 is not registered.").arg(progId));

    // Destroying a QLibrary object does not unload the library, so the library stays loaded after
    // this function returns.
    QLibrary library(path);
    if (!library.load())
        return failure(Status::LibraryMissing,
                       QStringLiteral("The control library %1 cannot be loaded: %2")
                           .arg(path, library.errorString()));
    const auto getClassObject =
        reinterpret_cast<SkinKeyDllGetClassObject>(library.resolve("DllGetClassObject"));
    if (!getClassObject)
        return failure(Status::NoEntryPoint,
                       QStringLiteral("%1 is not a control library.").arg(path));

    const SkinKeyGuid guid = toGuid(clsid);
    const SkinKeyGuid iid = SKINKEY_IID_ICLASSFACTORY_INIT;
    void *object = nullptr;
    const SkinKeyResult rc = getClassObject(&guid, &iid, &object);
    if (rc != S_OK || !object)
        return failure(
            Status::WrongClass,
            QStringLiteral("%1 does not provide the class %2 (%3).").arg(path, clsidText, hex(rc)));

    auto *factory = static_cast<SkinKeyClassFactory *>(object);
    void *widget = nullptr;
    const SkinKeyResult created = factory->CreateInstance(factory, parent, &widget);
    // The factory is released right after its single CreateInstance call, whether or not that call
    // succeeded.
    factory->Release(factory);
    if (created != S_OK || !widget)
        return failure(
            Status::CreateFailed,
            QStringLiteral("The control %1 could not be created (%2).").arg(progId, hex(created)));
    Result result;
    result.status = Status::Created;
    result.control = static_cast<QWidget *>(widget);
    return result;
}
