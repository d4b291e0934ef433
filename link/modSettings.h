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

QString ReadIni(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue);
bool WriteIni(const QString &file, const QString &section, const QString &key,
              const QString &value);
bool LoadSettings();
bool SaveSettings();
