#pragma once
// Registry-export text for tests: the meter's USB device instances and the serial port map,
// as the registry file stand-in reads them.

#include <QByteArray>

namespace RegistryText
{

inline const QByteArray kDeviceKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_04d8&Pid_000a";
/// The capabilities value of the meter's USB chip.
inline const QByteArray kDword132 = "dword:00000084";

/// A whole export file: the header line, then the keys of body.
inline QByteArray registry(const QByteArray &body = {})
{
    return "Windows Registry Editor Version 5.00\n\n" + body;
}

/// One device instance of the meter's USB chip; an empty value is left out.
inline QByteArray instance(const QByteArray &name, const QByteArray &capabilities,
                           const QByteArray &friendlyName)
{
    QByteArray text = "[" + kDeviceKey + "\\" + name + "]\n";
    if (!capabilities.isEmpty())
        text += "\"Capabilities\"=" + capabilities + "\n";
    if (!friendlyName.isEmpty())
        text += "\"FriendlyName\"=\"" + friendlyName + "\"\n";
    return text + "\n";
}

/// The serial port map: a built-in COM1 and the first USB serial device at port.
inline QByteArray serialComm(const QByteArray &port)
{
    return "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\n"
           "\"\\\\Device\\\\Serial0\"=\"COM1\"\n"
           "\"\\\\Device\\\\USBSER000\"=\"" +
           port + "\"\n\n";
}

/// A whole export file with the meter's USB device declared at one port.
inline QByteArray meterAtPort(int port)
{
    const QByteArray com = "COM" + QByteArray::number(port);
    return registry(instance("5&2a1b&0&1", kDword132, "VK510 USB Driver (" + com + ")") +
                    serialComm(com));
}

} // namespace RegistryText
