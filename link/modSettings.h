#pragma once
// The program's four settings and the INI file "Q520.ini" in the program folder that
// keeps them.

#include <QString>

extern qint16 gPort;      ///< serial port number, 0 = none
extern QString gSettings; ///< port settings text, stored only
extern qint16 gUnit;      ///< display unit, a UnitCode
extern QString gInterval; ///< sampling interval "hh:mm:ss"

/// Full path of "Q520.ini" in the program folder.
QString SettingsFile();

/// The key's value without surrounding blanks (at most 199 characters), or defaultValue
/// when the key is missing, empty or blank.
QString ReadIni(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue);
/// Writes one key, keeping the rest of the file; an empty value is written as " ".
/// False when the file could not be written.
bool WriteIni(const QString &file, const QString &section, const QString &key,
              const QString &value);
/// Reads all four settings (missing ones take their defaults) and creates the file when
/// there is none. False when Port or Unit is a number beyond 16 bits: that setting and the
/// ones after it keep their values.
bool LoadSettings();
/// Writes all four settings; false when a key could not be written. Settings the last load
/// could not read are written only once the program has changed them, so their stored
/// text survives.
bool SaveSettings();
