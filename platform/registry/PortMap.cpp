/*
 * Converts between port numbers and serial device paths. Three fixed ranges of sixteen numbers
 * each map to a device-name prefix plus an index, and the VK510_PORTS environment variable
 * overrides single numbers. Every lookup parses the variable again, so the functions share no
 * state and need no call order.
 */
#include "platform/registry/PortMap.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>

namespace {

struct Range {
    int first;
    const char *prefix;
};
// Example: port 20 falls in the range starting at 17, so it maps to "/dev/ttyACM" plus 20 - 17 =
// 3, giving "/dev/ttyACM3".
constexpr Range kRanges[] = {{1, "/dev/ttyS"}, {17, "/dev/ttyACM"}, {33, "/dev/ttyUSB"}};
constexpr int kRangeSize = 16;

// Read each time: tests and users set VK510_PORTS before the program looks a port up.
QMap<int, QString> overrides()
{
    QMap<int, QString> map;
    const QString spec = qEnvironmentVariable("VK510_PORTS");
    for (const QString &entry : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // An entry with no '=' or nothing before it is skipped. A later entry for the same number
        // replaces an earlier one, because QMap::insert overwrites.
        if (eq <= 0)
            continue;
        bool ok = false;
        const int n = entry.left(eq).trimmed().toInt(&ok);
        const QString path = entry.mid(eq + 1).trimmed();
        if (ok && n > 0 && !path.isEmpty())
            map.insert(n, path);
    }
    return map;
}

} // namespace

QString PortMap::devicePath(int port)
{
    if (port <= 0)
        return {};
    const QMap<int, QString> map = overrides();
    if (map.contains(port))
        return map.value(port);
    for (const Range &r : kRanges) {
        if (port >= r.first && port < r.first + kRangeSize)
            return QLatin1String(r.prefix) + QString::number(port - r.first);
    }
    return {};
}

int PortMap::portNumber(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QMap<int, QString> map = overrides();
    // The canonical path is empty for a path that does not exist, so the second comparison can
    // only match existing files, such as a symlink that resolves to an override's device.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == path
            || (!canonical.isEmpty() && QFileInfo(it.value()).canonicalFilePath() == canonical))
            return it.key();
    }
    for (const Range &r : kRanges) {
        const QString prefix = QLatin1String(r.prefix);
        if (!path.startsWith(prefix))
            continue;
        bool ok = false;
        const int k = path.mid(prefix.size()).toInt(&ok);
        // The suffix must parse as a whole number from 0 to 15, so "/dev/ttyACM16" and
        // "/dev/ttyACM3x" both get no number.
        if (ok && k >= 0 && k < kRangeSize) {
            const int n = r.first + k;
            // A number moved elsewhere by the override no longer names this device.
            return map.contains(n) ? 0 : n;
        }
    }
    return 0;
}

QList<int> PortMap::numbers()
{
    QList<int> list;
    for (const Range &r : kRanges) {
        for (int k = 0; k < kRangeSize; ++k)
            list.append(r.first + k);
    }
    const QMap<int, QString> map = overrides();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Override numbers outside the ranges, such as 60, are added once. Numbers inside the
        // ranges are already listed.
        if (!list.contains(it.key()))
            list.append(it.key());
    }
    std::sort(list.begin(), list.end());
    return list;
}
