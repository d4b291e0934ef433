#pragma once
// Port numbers (1 = COM1) stand for serial devices. The default map is fixed per device
// name so a meter keeps its number: COM1-COM16 are /dev/ttyS0-15, COM17-COM32 are
// /dev/ttyACM0-15 (USB CDC devices such as the meter), COM33-COM48 are /dev/ttyUSB0-15.
// VK510_PORTS ("N=/dev/path" entries separated by commas) overrides single numbers.

#include <QList>
#include <QString>

namespace PortMap {

/// Device path behind port number n; empty when n has none.
QString devicePath(int port);

/// Port number of a device path (the reverse of devicePath); 0 when it has none.
int portNumber(const QString &devicePath);

/// Every port number that names a device, ascending: the default ranges and the
/// VK510_PORTS numbers.
QList<int> numbers();

} // namespace PortMap
