#include "link/modSettings.h"

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>

qint16 gPort = 0;
QString gSettings;
qint16 gUnit = 0;
QString gInterval;

namespace {

constexpr int kReadBufferSize = 200;

// Blanks only; other white space is part of the value.
QString trimBlanks(const QString &s)
{
    int first = 0;
    int last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && s.at(last - 1) == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

/// Reads a 16-bit setting: numeric text rounds half to even, other text gives the default.
/// False, with target unchanged, when the number does not fit 16 bits.
bool readInt16(const QString &file, const char *section, const char *key, qint16 defaultValue,
               qint16 *target)
{
    const QString text =
        ReadIni(file, QLatin1String(section), QLatin1String(key), QString::number(defaultValue));
    if (!isNumber(text)) {
        *target = defaultValue;
        return true;
    }
    const double rounded = std::nearbyint(text.toDouble()); // the default mode: half to even
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        return false;
    *target = qint16(rounded);
    return true;
}

} // namespace

QString SettingsFile()
{
    return QDir(ProgramFolder::path()).filePath(QStringLiteral("Q520.ini"));
}

QString ReadIni(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue)
{
    QByteArray buffer(kReadBufferSize, '\0');
    const quint32 n = GetPrivateProfileStringA(
        section.toUtf8().constData(), key.toUtf8().constData(), defaultValue.toUtf8().constData(),
        buffer.data(), kReadBufferSize, file.toUtf8().constData());
    const QString value = trimBlanks(QString::fromUtf8(buffer.constData(), int(n)));
    return value.isEmpty() ? defaultValue : value;
}

bool WriteIni(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A blank keeps the key in the file; it reads back as the default.
    const QString text = value.isEmpty() ? QStringLiteral(" ") : value;
    return WritePrivateProfileStringA(section.toUtf8().constData(), key.toUtf8().constData(),
                                      text.toUtf8().constData(), file.toUtf8().constData());
}

bool LoadSettings()
{
    const QString file = SettingsFile();
    if (!readInt16(file, "COMM", "Port", 1, &gPort))
        return false;
    gSettings = ReadIni(file, QStringLiteral("COMM"), QStringLiteral("Settings"),
                        QStringLiteral("9600,n,8,1"));
    if (!readInt16(file, "OPTION", "Unit", 2, &gUnit))
        return false;
    gInterval = ReadIni(file, QStringLiteral("OPTION"), QStringLiteral("Interval"),
                        QStringLiteral("00:00:01"));
    if (!QFileInfo(file).isFile())
        SaveSettings(); // creates the file from the defaults just read
    return true;
}

bool SaveSettings()
{
    const QString file = SettingsFile();
    // Stops at the first key that cannot be written; the keys before it stay written.
    return WriteIni(file, QStringLiteral("COMM"), QStringLiteral("Port"), QString::number(gPort)) &&
           WriteIni(file, QStringLiteral("COMM"), QStringLiteral("Settings"), gSettings) &&
           WriteIni(file, QStringLiteral("OPTION"), QStringLiteral("Unit"),
                    QString::number(gUnit)) &&
           WriteIni(file, QStringLiteral("OPTION"), QStringLiteral("Interval"), gInterval);
}
