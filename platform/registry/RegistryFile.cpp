#include "platform/registry/RegistryFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace vkreg::detail {

namespace {

const char kHeader5[] = "Windows Registry Editor Version 5.00";
const char kHeader4[] = "REGEDIT4";
const char *const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE"};
constexpr int kHexLineWidth = 80; // where the writer wraps long hex data, as regedit does

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int rootFromName(const QString &name)
{
    for (int i = 0; i < kRootCount; ++i) {
        if (sameName(name, QLatin1String(kRootNames[i])))
            return i;
    }
    return -1;
}

// "[ROOT\A\B]" -> root and names; false for anything else.
bool parseKeyHeader(const QString &line, int *root, QStringList *path)
{
    if (line.size() < 3 || !line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return false;
    QStringList names = line.mid(1, line.size() - 2).split(QLatin1Char('\\'));
    *root = rootFromName(names.takeFirst());
    if (*root < 0 || names.contains(QString()))
        return false;
    *path = names;
    return true;
}

// A quoted text starting at pos with \\ and \" escapes; pos moves past the closing quote.
bool parseQuoted(const QString &s, int *pos, QString *out)
{
    if (*pos >= s.size() || s.at(*pos) != QLatin1Char('"'))
        return false;
    out->clear();
    for (int i = *pos + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            *pos = i + 1;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar next = s.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
                out->append(next);
                ++i;
                continue;
            }
        }
        out->append(c);
    }
    return false; // no closing quote
}

QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void skipBlanks(const QString &s, int *pos)
{
    while (*pos < s.size() && (s.at(*pos) == QLatin1Char(' ') || s.at(*pos) == QLatin1Char('\t')))
        ++*pos;
}

// The value name and the position after its "="; false when the line is no value line.
bool parseValueName(const QString &line, QString *name, int *pos)
{
    int p = 0;
    skipBlanks(line, &p);
    if (p < line.size() && line.at(p) == QLatin1Char('@')) {
        name->clear();
        ++p;
    } else if (!parseQuoted(line, &p, name)) {
        return false;
    }
    skipBlanks(line, &p);
    if (p >= line.size() || line.at(p) != QLatin1Char('='))
        return false;
    *pos = p + 1;
    return true;
}

bool parseDword(const QString &digits, QByteArray *data)
{
    const QString d = digits.trimmed();
    if (d.isEmpty() || d.size() > 8)
        return false;
    bool ok = false;
    const quint32 v = d.toUInt(&ok, 16);
    if (!ok)
        return false;
    *data = dwordData(v);
    return true;
}

bool parseHexBytes(const QString &list, QByteArray *data)
{
    data->clear();
    const QString t = list.trimmed();
    if (t.isEmpty())
        return true;
    for (const QString &part : t.split(QLatin1Char(','))) {
        const QString b = part.trimmed();
        bool ok = false;
        const uint v = b.toUInt(&ok, 16);
        if (b.isEmpty() || b.size() > 2 || !ok)
            return false;
        data->append(char(v));
    }
    return true;
}

// Reads the data part of a value line; false for syntax errors and types we do not read.
bool parseValueData(const QString &s, RegValue *v)
{
    int p = 0;
    skipBlanks(s, &p);
    const QString rest = s.mid(p);
    if (rest.startsWith(QLatin1Char('"'))) {
        QString text;
        int q = 0;
        if (!parseQuoted(rest, &q, &text) || !rest.mid(q).trimmed().isEmpty())
            return false;
        v->type = REG_SZ;
        v->data = text.toUtf8();
        return true;
    }
    if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        v->type = REG_DWORD;
        return parseDword(rest.mid(6), &v->data);
    }
    if (rest.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        v->type = REG_BINARY;
        return parseHexBytes(rest.mid(4), &v->data);
    }
    return false;
}

bool isHexData(const QString &line, int dataPos)
{
    return line.mid(dataPos).trimmed().startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

QString formatDword(const QByteArray &data)
{
    quint32 v = 0;
    for (int i = 0; i < 4 && i < data.size(); ++i)
        v |= quint32(quint8(data.at(i))) << (8 * i);
    return QStringLiteral("dword:%1").arg(v, 8, 16, QLatin1Char('0'));
}

// "name"=hex:01,02,... wrapped with a trailing backslash like regedit's export.
QStringList formatHex(const QString &prefix, const QByteArray &data)
{
    QStringList lines;
    QString line = prefix + QLatin1String("hex:");
    for (int i = 0; i < data.size(); ++i) {
        QString item = QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < data.size())
            item += QLatin1Char(',');
        if (line.size() + item.size() > kHexLineWidth - 1 && i > 0) {
            lines << line + QLatin1Char('\\');
            line = QStringLiteral("  ");
        }
        line += item;
    }
    lines << line;
    return lines;
}

QStringList formatValue(const RegValue &v)
{
    const QString prefix = (v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name)) + '=';
    switch (v.type) {
    case REG_SZ:
        return {prefix + quoted(QString::fromUtf8(v.data))};
    case REG_DWORD:
        return {prefix + formatDword(v.data)};
    default:
        return formatHex(prefix, v.data);
    }
}

void formatKey(const RegKey &key, const QString &path, bool isRoot, QStringList *out)
{
    // A key with neither values nor other lines is implied by its subkeys; an empty leaf
    // must be written or it would vanish.
    const bool write =
        !key.values.empty() || !key.otherLines.isEmpty() || (key.subkeys.empty() && !isRoot);
    if (write) {
        *out << QLatin1Char('[') + path + QLatin1Char(']');
        for (const RegValue &v : key.values)
            *out << formatValue(v);
        *out << key.otherLines << QString();
    }
    for (const RegKey &sub : key.subkeys)
        formatKey(sub, path + QLatin1Char('\\') + sub.name, false, out);
}

} // namespace

RegKey *RegKey::child(const QString &childName)
{
    auto it = std::find_if(subkeys.begin(), subkeys.end(),
                           [&](const RegKey &k) { return sameName(k.name, childName); });
    return it == subkeys.end() ? nullptr : &*it;
}

const RegKey *RegKey::child(const QString &childName) const
{
    return const_cast<RegKey *>(this)->child(childName);
}

RegKey &RegKey::ensureChild(const QString &childName)
{
    if (RegKey *k = child(childName))
        return *k;
    subkeys.push_back(RegKey{childName, {}, {}, {}});
    return subkeys.back();
}

bool RegKey::removeChild(const QString &childName)
{
    const auto before = subkeys.size();
    subkeys.erase(std::remove_if(subkeys.begin(), subkeys.end(),
                                 [&](const RegKey &k) { return sameName(k.name, childName); }),
                  subkeys.end());
    return subkeys.size() != before;
}

const RegValue *RegKey::value(const QString &valueName) const
{
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const RegValue &v) { return sameName(v.name, valueName); });
    return it == values.end() ? nullptr : &*it;
}

void RegKey::setValue(const RegValue &v)
{
    // An unread line under the same name would come back on the next read: drop it.
    otherLines.erase(std::remove_if(otherLines.begin(), otherLines.end(),
                                    [&](const QString &line) {
                                        QString name;
                                        int pos = 0;
                                        return parseValueName(line, &name, &pos) &&
                                               sameName(name, v.name);
                                    }),
                     otherLines.end());
    for (RegValue &old : values) {
        if (sameName(old.name, v.name)) {
            old.type = v.type;
            old.data = v.data;
            return;
        }
    }
    values.push_back(v);
}

RegKey *RegHive::find(int root, const QStringList &path)
{
    if (root < 0 || root >= kRootCount)
        return nullptr;
    RegKey *k = &roots[root];
    for (const QString &name : path) {
        k = k->child(name);
        if (!k)
            return nullptr;
    }
    return k;
}

const RegKey *RegHive::find(int root, const QStringList &path) const
{
    return const_cast<RegHive *>(this)->find(root, path);
}

RegKey &RegHive::ensure(int root, const QStringList &path)
{
    RegKey *k = &roots[root];
    for (const QString &name : path)
        k = &k->ensureChild(name);
    return *k;
}

int rootIndex(HKEY key)
{
    switch (key) {
    case HKEY_CLASSES_ROOT:
        return 0;
    case HKEY_CURRENT_USER:
        return 1;
    case HKEY_LOCAL_MACHINE:
        return 2;
    default:
        return -1;
    }
}

QString rootName(int root)
{
    return QLatin1String(kRootNames[root]);
}

QByteArray dwordData(quint32 v)
{
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((v >> (8 * i)) & 0xFF);
    return data;
}

QStringList splitKeyPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

RegHive parseRegistryText(const QByteArray &text)
{
    RegHive hive;
    for (int i = 0; i < kRootCount; ++i)
        hive.roots[i].name = rootName(i);

    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);

    RegKey *current = nullptr;
    QStringList *sink = &hive.preamble; // where unread lines go
    bool seenVersion = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (!seenVersion && !current &&
            (t == QLatin1String(kHeader5) || t == QLatin1String(kHeader4))) {
            seenVersion = true;
            continue;
        }
        if (t.startsWith(QLatin1Char('['))) {
            int root = -1;
            QStringList path;
            if (parseKeyHeader(t, &root, &path)) {
                current = &hive.ensure(root, path);
                sink = &current->otherLines;
            } else {
                current = nullptr;
                sink = &hive.orphans;
                sink->append(line);
            }
            continue;
        }
        // A value line, joined with its continuation lines when its data is hex.
        QString name;
        int dataPos = 0;
        const bool named = current && parseValueName(line, &name, &dataPos);
        QString joined = line;
        QStringList raw{line};
        if (named && isHexData(line, dataPos)) {
            while (joined.trimmed().endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
                joined = joined.trimmed();
                joined.chop(1);
                joined += lines.at(++i).trimmed();
                raw << lines.at(i);
            }
        }
        RegValue v{name, 0, {}};
        if (named && parseValueData(joined.mid(dataPos), &v))
            current->setValue(v);
        else
            sink->append(raw);
    }
    return hive;
}

QByteArray formatRegistryText(const RegHive &hive)
{
    QStringList out{QLatin1String(kHeader5), QString()};
    if (!hive.preamble.isEmpty())
        out << hive.preamble << QString();
    for (int i = 0; i < kRootCount; ++i)
        formatKey(hive.roots[i], rootName(i), true, &out);
    if (!hive.orphans.isEmpty())
        out << hive.orphans << QString();
    return out.join(QLatin1Char('\n')).toUtf8();
}

LONG readRegistryFile(const QString &path, QByteArray *text)
{
    text->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return ERROR_SUCCESS;
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return ERROR_ACCESS_DENIED;
    *text = f.readAll();
    return ERROR_SUCCESS;
}

LONG saveRegistryFile(const QString &path, const RegHive &hive)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return ERROR_ACCESS_DENIED;
    const QByteArray text = formatRegistryText(hive);
    if (f.write(text) != text.size() || !f.commit())
        return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

} // namespace vkreg::detail
