#include "link/modMain.h"

#include "link/modSettings.h"

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <limits>

using namespace vkreg;

qint16 gUsbPort = 0;
QString gCapabilities;
QString gFriendlyName;
QString gSerialComm;

namespace {

const char kDeviceKey[] = "SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_04d8&Pid_000a";
const char kSerialCommKey[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
const char kFirstUsbSerial[] = "\\Device\\USBSER000";
const char kDriverName[] = "VK510 USB Driver";
constexpr int kMaxInstances = 12;
constexpr DWORD kNameBufferSize = 255;

// The value into buffer, at most its size; false when the query fails.
bool queryInto(HKEY hKey, const QByteArray &name, QByteArray *buffer)
{
    DWORD size = DWORD(buffer->size());
    return RegQueryValueExA(hKey, name.constData(), nullptr,
                            reinterpret_cast<unsigned char *>(buffer->data()),
                            &size) == ERROR_SUCCESS;
}

QString textValue(HKEY hKey, const QByteArray &name, DWORD size)
{
    QByteArray buffer(int(size), '\0');
    if (!queryInto(hKey, name, &buffer))
        return {};
    // Every character, a leading U+FEFF included: QString::fromUtf8 would drop that one.
    return textFromUtf8(
        QByteArrayView(buffer.constData(), qstrnlen(buffer.constData(), uint(size))));
}

// The first two bytes, low first, as a signed 16-bit number; a longer value is read
// whole so the query never writes past the buffer.
QString binaryValue(HKEY hKey, const QByteArray &name, DWORD size)
{
    QByteArray buffer(int(qMax<DWORD>(size, 2)), '\0');
    if (!queryInto(hKey, name, &buffer))
        return {};
    const auto lo = quint8(buffer.at(0));
    const auto hi = quint8(buffer.at(1));
    return QString::number(qint16(quint16(lo | (hi << 8))));
}

QString dwordValue(HKEY hKey, const QByteArray &name)
{
    QByteArray buffer(4, '\0');
    if (!queryInto(hKey, name, &buffer))
        return {};
    qint32 v = 0;
    std::memcpy(&v, buffer.constData(), sizeof v); // little-endian, as the registry stores it
    return QString::number(v);
}

// Names of the first 12 subkeys; empty names after the last one.
QStringList deviceInstances()
{
    QStringList names;
    for (int i = 0; i < kMaxInstances; ++i)
        names << QString();
    HKEY device = 0;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kDeviceKey, &device) != ERROR_SUCCESS)
        return names;
    for (int i = 0; i < kMaxInstances; ++i) {
        char buffer[kNameBufferSize];
        std::memset(buffer, ' ', sizeof buffer);
        DWORD length = kNameBufferSize;
        RegEnumKeyExA(device, DWORD(i), buffer, &length);
        if (length == kNameBufferSize) // no subkey i, or the call failed
            break;
        names[i] = textFromUtf8(QByteArrayView(buffer, length)); // the name opened below
    }
    RegCloseKey(device);
    return names;
}

// Leading decimal digits after blanks; 0 without digits or beyond a port number's range.
qint16 leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    qint32 n = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        n = n * 10 + (text.at(i).unicode() - '0');
        if (n > std::numeric_limits<qint16>::max())
            return 0;
    }
    return qint16(n);
}

} // namespace

QString QueryRegValue(HKEY hKey, const QString &valueName)
{
    const QByteArray name = valueName.toUtf8();
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(hKey, name.constData(), &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    switch (type) {
    case REG_SZ:
        return textValue(hKey, name, size);
    case REG_BINARY:
        return binaryValue(hKey, name, size);
    case REG_DWORD:
        return dwordValue(hKey, name);
    default:
        return {};
    }
}

QString GetRegValue(HKEY root, const QString &subKey, const QString &valueName)
{
    // A failed open leaves the handle 0, and the query on it fails: an empty result.
    HKEY key = 0;
    RegOpenKeyA(root, subKey.toUtf8().constData(), &key);
    const QString result = QueryRegValue(key, valueName);
    RegCloseKey(key);
    return result;
}

void FindUsbComPort()
{
    const QString driver = QLatin1String(kDriverName);
    gCapabilities.clear();
    gFriendlyName.clear();
    const QStringList names = deviceInstances();
    // The empty names after the last instance are searched as well, as the device key.
    for (const QString &name : names) {
        const QString path = QLatin1String(kDeviceKey) + QLatin1Char('\\') + name;
        gCapabilities = GetRegValue(HKEY_LOCAL_MACHINE, path, QStringLiteral("Capabilities"));
        gFriendlyName = GetRegValue(HKEY_LOCAL_MACHINE, path, QStringLiteral("FriendlyName"));
        gSerialComm = GetRegValue(HKEY_LOCAL_MACHINE, QLatin1String(kSerialCommKey),
                                  QLatin1String(kFirstUsbSerial));
        const bool driverNamed = gFriendlyName.contains(driver);
        if (!gCapabilities.isEmpty() && !gSerialComm.isEmpty() && driverNamed) {
            gFriendlyName.remove(driver)
                .remove(QStringLiteral("(COM"))
                .remove(QLatin1Char(')'))
                .remove(QLatin1Char(' '));
            gSerialComm.remove(QStringLiteral("COM")).remove(QLatin1Char(' '));
            if (gFriendlyName == gSerialComm)
                break;
            gFriendlyName.clear();
            gSerialComm.clear();
        } else if (driverNamed && gCapabilities == QLatin1String("4")) {
            break; // the meter's instance is in that state: nothing to find
        }
    }
    gUsbPort = leadingNumber(gSerialComm);
}

void DetectPort()
{
    gUsbPort = 0;
    FindUsbComPort();
    gPort = gUsbPort;
    if (gUsbPort >= 1)
        WriteIni(SettingsFile(), QStringLiteral("COMM"), QStringLiteral("Port"),
                 QString::number(gUsbPort));
}
