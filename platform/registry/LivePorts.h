#pragma once
// The live part of the registry: the meter's USB serial devices as the USB serial driver
// would list them. Tests put their own device list in place so they need no device.

#include "platform/registry/RegistryFile.h"

#include <QList>
#include <QString>

namespace vkreg {

/// One serial device as the system reports it.
struct LivePort {
    QString systemLocation; ///< "/dev/ttyACM0"
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    bool operator==(const LivePort &o) const
    {
        return systemLocation == o.systemLocation && vendorId == o.vendorId &&
               productId == o.productId && serialNumber == o.serialNumber;
    }
};

/// Replaces the system's device list until clearLivePortsForTest().
void setLivePortsForTest(const QList<LivePort> &ports);
void clearLivePortsForTest();

namespace detail {

/// Where the live part hangs in HKEY_LOCAL_MACHINE.
QStringList liveUsbPath();
QStringList liveSerialCommPath();

/// The system's serial devices (or the tests' list), listed at most a moment ago.
QList<LivePort> currentPorts();

/// Puts the live keys of ports into hive, replacing whatever the file held at those places.
void graftLiveKeys(RegHive *hive, const QList<LivePort> &ports);

} // namespace detail
} // namespace vkreg
