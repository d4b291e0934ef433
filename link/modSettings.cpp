#include "link/modSettings.h"

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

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

// The settings the last load could not read, each with what its variable held then. A save
// leaves their stored text alone until the program gives them a new value, so one bad
// value in the file costs none of the others.
struct Unread {
    std::optional<qint16> port;
    std::optional<QString> settings;
    std::optional<qint16> unit;
    std::optional<QString> interval;
};

Unread gUnread;

enum class Key { Port, Settings, Unit, Interval };

// The load stopped at key: it and every key after it keep their previous values.
void markUnread(Key from)
{
    gUnread.port = from <= Key::Port ? std::optional<qint16>(gPort) : std::nullopt;
    gUnread.settings = from <= Key::Settings ? std::optional<QString>(gSettings) : std::nullopt;
    gUnread.unit = from <= Key::Unit ? std::optional<qint16>(gUnit) : std::nullopt;
    gUnread.interval = from <= Key::Interval ? std::optional<QString>(gInterval) : std::nullopt;
}

// Writes one setting unless it is one the load could not read and still holds the value it
// had then.
template <typename T>
bool saveSetting(std::optional<T> *unread, const T &value, const char *section, const char *key,
                 const QString &text)
{
    if (*unread && **unread == value)
        return true;
    if (!WriteIni(SettingsFile(), QLatin1String(section), QLatin1String(key), text))
        return false;
    unread->reset();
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
    gUnread = Unread();
    if (!readInt16(file, "COMM", "Port", 1, &gPort)) {
        markUnread(Key::Port);
        return false;
    }
    gSettings = ReadIni(file, QStringLiteral("COMM"), QStringLiteral("Settings"),
                        QStringLiteral("9600,n,8,1"));
    if (!readInt16(file, "OPTION", "Unit", 2, &gUnit)) {
        markUnread(Key::Unit);
        return false;
    }
    gInterval = ReadIni(file, QStringLiteral("OPTION"), QStringLiteral("Interval"),
                        QStringLiteral("00:00:01"));
    if (!QFileInfo(file).isFile())
        SaveSettings(); // creates the file from the defaults just read
    return true;
}

bool SaveSettings()
{
    // Stops at the first key that cannot be written; the keys before it stay written.
    return saveSetting(&gUnread.port, gPort, "COMM", "Port", QString::number(gPort)) &&
           saveSetting(&gUnread.settings, gSettings, "COMM", "Settings", gSettings) &&
           saveSetting(&gUnread.unit, gUnit, "OPTION", "Unit", QString::number(gUnit)) &&
           saveSetting(&gUnread.interval, gInterval, "OPTION", "Interval", gInterval);
}
