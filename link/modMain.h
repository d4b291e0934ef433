#pragma once
// Finding the meter's USB serial port in the registry: the driver names the port in the
// friendly name of the meter's USB device, and the serial-port map names the port of the
// first USB serial device; a port both name is the meter's.

#include "platform/registry/Registry.h"

#include <QString>

extern qint16 gUsbPort;       ///< port found (3 = COM3); 0 when none
extern QString gCapabilities; ///< "Capabilities" of the device instance examined last
extern QString gFriendlyName; ///< "FriendlyName" of that instance (its port digits on a match)
extern QString gSerialComm;   ///< the first USB serial device's port name from the map

/// The value as text: REG_SZ up to its NUL, REG_BINARY as its first two bytes read as a
/// signed 16-bit number (low byte first), REG_DWORD as a signed number; empty otherwise.
QString QueryRegValue(vkreg::HKEY hKey, const QString &valueName);
/// QueryRegValue of subKey under root; empty when the key cannot be opened.
QString GetRegValue(vkreg::HKEY root, const QString &subKey, const QString &valueName);
/// Searches the first 12 instances of the meter's USB device; fills the four variables.
void FindUsbComPort();
/// Runs the search and hands its result to gPort; a found port is also written to the
/// settings file as COMM/Port.
void DetectPort();
