#pragma once
// Private-profile (INI) files with the Windows calls' behaviour: sections and keys compare
// without regard to case, a missing file or key reads as the default, and writing one key
// keeps every other line of the file byte for byte. Texts are UTF-8.

#include <QtGlobal>

/// Copies the value of key in section (or defaultValue when there is none) into buffer,
/// at most size - 1 bytes and a NUL, never cutting a character in two. Returns the number
/// of bytes copied, without the NUL. A null section or key reads as missing.
quint32 GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, quint32 size, const char *fileName);

/// Sets key in section to value, creating the file, section and key as needed; a null value
/// removes the key, a null key the whole section. Only the lines concerned change. The file
/// is replaced atomically and only when its text changes; a failed write leaves it whole.
/// False when the file cannot be read or written, or a name or value would not read back
/// (see IniText::isWritable).
bool WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                const char *fileName);
