#include "platform/registry/LivePorts.h"

#include "platform/registry/PortMap.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>
#include <QSet>
#include <optional>
#include <sys/stat.h>

namespace vkreg {

namespace {

constexpr quint16 kMeterVendor = 0x04D8;
constexpr quint16 kMeterProduct = 0x000A;
const char kDeviceKey[] = "Vid_04d8&Pid_000a";
const char kDriverName[] = "VK510 USB Driver";
const char kFirstUsbSerial[] = "\\Device\\USBSER000";
// Removable and surprise-removal-safe, what a working USB serial device reports.
constexpr quint32 kCapabilities = 0x84;
// Listing the system's serial ports takes milliseconds and one port search reads the
// live keys dozens of times, so a listing is reused for a moment. A device that comes or
// goes adds or removes its node in /dev, so while /dev is unchanged the listing stands
// longer: a program waiting for its meter searches on every poll and must stay light.
constexpr qint64 kListingLifeMs = 1000;
constexpr qint64 kUnchangedListingLifeMs = 10000;

struct Listing {
    QMutex mutex;
    std::optional<QList<LivePort>> testPorts;
    QList<LivePort> cached;
    QElapsedTimer age;
    std::optional<timespec> devStamp; // /dev's change time when the listing was taken
};

// When the device folder last changed; none when it cannot be looked at.
std::optional<timespec> deviceFolderStamp()
{
    struct stat st {
    };
    if (::stat("/dev", &st) != 0)
        return std::nullopt;
    return st.st_mtim;
}

bool sameStamp(const std::optional<timespec> &a, const std::optional<timespec> &b)
{
    return a && b && a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

bool listingStale(const Listing &l, const std::optional<timespec> &devStamp)
{
    if (!l.age.isValid())
        return true;
    const qint64 age = l.age.elapsed();
    if (age <= kListingLifeMs)
        return false;
    return age > kUnchangedListingLifeMs || !sameStamp(l.devStamp, devStamp);
}

Listing &listing()
{
    static Listing l;
    return l;
}

QList<LivePort> systemPorts()
{
    QList<LivePort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        ports.append({info.systemLocation(), info.vendorIdentifier(), info.productIdentifier(),
                      info.serialNumber()});
    }
    return ports;
}

detail::RegValue textValue(const QString &name, const QString &text)
{
    return {name, REG_SZ, text.toUtf8()};
}

detail::RegValue dwordValue(const QString &name, quint32 v)
{
    return {name, REG_DWORD, detail::dwordData(v)};
}

// A unique instance name: the device's serial number, else its device name.
QString instanceName(const LivePort &port, QSet<QString> *taken)
{
    QString name = port.serialNumber.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || taken->contains(name.toLower()))
        name = QFileInfo(port.systemLocation).fileName();
    taken->insert(name.toLower());
    return name;
}

} // namespace

void setLivePortsForTest(const QList<LivePort> &ports)
{
    QMutexLocker lock(&listing().mutex);
    listing().testPorts = ports;
}

void clearLivePortsForTest()
{
    QMutexLocker lock(&listing().mutex);
    listing().testPorts.reset();
    listing().age.invalidate();
}

namespace detail {

QList<LivePort> currentPorts()
{
    Listing &l = listing();
    QMutexLocker lock(&l.mutex);
    if (l.testPorts)
        return *l.testPorts;
    const std::optional<timespec> devStamp = deviceFolderStamp();
    if (listingStale(l, devStamp)) {
        l.cached = systemPorts();
        l.age.start();
        l.devStamp = devStamp;
    }
    return l.cached;
}

QStringList liveUsbPath()
{
    return {QStringLiteral("SYSTEM"), QStringLiteral("CurrentControlSet"), QStringLiteral("Enum"),
            QStringLiteral("USB")};
}

QStringList liveSerialCommPath()
{
    return {QStringLiteral("HARDWARE"), QStringLiteral("DEVICEMAP"), QStringLiteral("SERIALCOMM")};
}

void graftLiveKeys(RegHive *hive, const QList<LivePort> &ports)
{
    const int hklm = rootIndex(HKEY_LOCAL_MACHINE);
    // One key at a time: ensure() may move sibling keys.
    for (const QStringList &path : {liveUsbPath(), liveSerialCommPath()}) {
        hive->ensure(hklm, path).clear();
    }

    QStringList comPorts;
    QSet<QString> taken;
    RegKey device{QString::fromLatin1(kDeviceKey)};
    for (const LivePort &port : ports) {
        if (port.vendorId != kMeterVendor || port.productId != kMeterProduct)
            continue;
        // Without a port number the program could not open the device anyway.
        const int n = PortMap::portNumber(port.systemLocation);
        if (n <= 0)
            continue;
        const QString com = QStringLiteral("COM%1").arg(n);
        RegKey instance(instanceName(port, &taken));
        instance.setValue(dwordValue(QStringLiteral("Capabilities"), kCapabilities));
        instance.setValue(textValue(QStringLiteral("FriendlyName"),
                                    QStringLiteral("%1 (%2)").arg(kDriverName, com)));
        device.addChild(std::move(instance));
        comPorts << com;
    }
    if (comPorts.isEmpty())
        return;
    hive->ensure(hklm, liveUsbPath()).addChild(std::move(device));
    hive->ensure(hklm, liveSerialCommPath())
        .setValue(textValue(QLatin1String(kFirstUsbSerial), comPorts.first()));
}

} // namespace detail
} // namespace vkreg
