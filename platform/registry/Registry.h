#pragma once
// The registry, as the program reads it and as the picture-button library writes its
// registration. Same handle, enumeration and typed-value semantics as the Windows calls.
//
// Backends:
//  - VK510_REGISTRY set: every key lives in that file (Windows registry-export text,
//    "Windows Registry Editor Version 5.00").
//  - not set: HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\USB and
//    HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM come from the live system (the
//    meter's USB serial devices); every other key lives in the default registry file
//    (see defaultRegistryFile()).

#include "platform/registry/WholeText.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace vkreg {

using HKEY = std::uintptr_t;
using LONG = long;
using DWORD = std::uint32_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Key paths are names joined by backslashes; names compare without regard to case.
// Subkeys are enumerated in the order the file lists them (new keys come last).

// Reading.
LONG RegOpenKeyA(HKEY key, const char *subKey, HKEY *result);
LONG RegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *nameSize);
LONG RegQueryValueExA(HKEY key, const char *valueName, DWORD *type, unsigned char *data,
                      DWORD *dataSize);
LONG RegCloseKey(HKEY key);

// Writing (the file backends only; the live part is read-only: ERROR_ACCESS_DENIED).
// A file that cannot be written gives ERROR_ACCESS_DENIED or ERROR_CANTWRITE.
// Types REG_SZ (UTF-8 text without line breaks), REG_BINARY and REG_DWORD (4 bytes) only.
LONG RegCreateKeyA(HKEY key, const char *subKey, HKEY *result);
LONG RegSetValueExA(HKEY key, const char *valueName, DWORD type, const unsigned char *data,
                    DWORD dataSize);
/// Removes the key and everything under it.
LONG RegDeleteTreeA(HKEY key, const char *subKey);

/// The file used when VK510_REGISTRY is not set: <user data folder>/VK510/registry.reg.
QString defaultRegistryFile();

} // namespace vkreg
