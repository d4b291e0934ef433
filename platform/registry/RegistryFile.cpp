#include "platform/registry/RegistryFile.h"

#include "platform/registry/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vkreg::detail {

namespace {

const char kHeader5[] = "Windows Registry Editor Version 5.00";
const char kHeader4[] = "REGEDIT4";
const char *const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                            "HKEY_LOCAL_MACHINE"};
constexpr int kHexLineWidth = 80; // where the writer wraps long hex data, as regedit does
// The registry's own limits on a key: nesting deeper, or a longer name, cannot exist there.
// Keys are nested in memory and written out by their whole path, so without these limits a
// single header line of a few hundred kilobytes would exhaust the stack and take time that
// grows with the square of its length.
constexpr int kMaxKeyDepth = 512;
constexpr int kMaxKeyNameLength = 255;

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

// "[ROOT\A\B]" -> root and names; false for anything else, a key beyond the registry's
// limits included.
bool parseKeyHeader(const QString &line, int *root, QStringList *path)
{
    if (line.size() < 3 || !line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return false;
    const QStringView inner = QStringView(line).mid(1, line.size() - 2);
    if (inner.count(QLatin1Char('\\')) > kMaxKeyDepth)
        return false;
    QStringList names = inner.toString().split(QLatin1Char('\\'));
    *root = rootFromName(names.takeFirst());
    if (*root < 0 || names.contains(QString()))
        return false;
    for (const QString &name : std::as_const(names)) {
        if (name.size() > kMaxKeyNameLength)
            return false;
    }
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

// Escaped byte by byte: the text goes out as it came, never through a decoder that could
// change a character of it.
QByteArray quoted(const QByteArray &text)
{
    QByteArray s = text;
    s.replace('\\', "\\\\");
    s.replace('"', "\\\"");
    return '"' + s + '"';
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

// A line of the file without its line end, as read to tell what kind of line it is. A
// U+FEFF at its start is passed over, so that a key header carrying one still ends the key
// before it; such a line is never read, only kept (see isCleanUtf8).
QString lineText(const QByteArray &raw)
{
    QString text = textFromUtf8(raw.endsWith('\r') ? raw.chopped(1) : raw);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

// Blanks only: layout, which the writer makes its own. A line holding any other character,
// an invisible one included, is kept.
bool isBlankLine(const QByteArray &raw)
{
    return std::all_of(raw.begin(), raw.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

void addLine(QByteArray *out, const QByteArray &line)
{
    *out += line;
    *out += '\n';
}

void addLine(QByteArray *out, const QString &line)
{
    addLine(out, line.toUtf8());
}

// "name"=hex:01,02,... wrapped with a trailing backslash like regedit's export.
void formatHex(const QString &prefix, const QByteArray &data, QByteArray *out)
{
    QString line = prefix + QLatin1String("hex:");
    for (int i = 0; i < data.size(); ++i) {
        QString item = QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < data.size())
            item += QLatin1Char(',');
        if (line.size() + item.size() > kHexLineWidth - 1 && i > 0) {
            addLine(out, line + QLatin1Char('\\'));
            line = QStringLiteral("  ");
        }
        line += item;
    }
    addLine(out, line);
}

void formatValue(const RegValue &v, QByteArray *out)
{
    const QByteArray name = v.name.isEmpty() ? QByteArray("@") : quoted(v.name.toUtf8());
    const QString prefix = textFromUtf8(name) + '=';
    switch (v.type) {
    case REG_SZ:
        addLine(out, name + '=' + quoted(v.data));
        break;
    case REG_DWORD:
        addLine(out, prefix + formatDword(v.data));
        break;
    default:
        formatHex(prefix, v.data, out);
        break;
    }
}

void formatUnread(const std::vector<UnreadLines> &blocks, QByteArray *out)
{
    for (const UnreadLines &b : blocks) {
        *out += b.lines;
        *out += '\n';
        // Lines ending in a backslash would take the next line as their continuation; a
        // blank line keeps them apart, as it did where blank lines were dropped.
        const QByteArray last = b.lines.mid(b.lines.lastIndexOf('\n') + 1);
        if (lineText(last).trimmed().endsWith(QLatin1Char('\\')))
            *out += '\n';
    }
}

void formatKey(const RegKey &key, const QString &path, bool isRoot, QByteArray *out)
{
    // A key with neither values nor other lines is implied by its subkeys; an empty leaf
    // must be written or it would vanish.
    const bool write = !key.values().empty() || !key.otherLines().empty() ||
                       (key.subkeys().empty() && !isRoot);
    if (write) {
        addLine(out, QLatin1Char('[') + path + QLatin1Char(']'));
        for (const RegValue &v : key.values())
            formatValue(v, out);
        formatUnread(key.otherLines(), out);
        *out += '\n';
    }
    for (const RegKey &sub : key.subkeys())
        formatKey(sub, path + QLatin1Char('\\') + sub.name, false, out);
}

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

// Text that reads back as the same bytes: anything else is kept as unread lines, since
// writing it as text would replace what the decoder could not read. So is a line that
// begins with U+FEFF: read as a key or a value, the mark would be lost in the rewrite.
bool isCleanUtf8(const QByteArray &bytes, QString *text)
{
    *text = textFromUtf8(bytes);
    return !text->startsWith(QChar::ByteOrderMark) && text->toUtf8() == bytes;
}

// Whether raw line i continues the value line before it: a hex value wraps onto lines
// of its own, which are neither blank nor key headers.
bool continues(const QList<QByteArray> &lines, int i)
{
    if (i >= lines.size())
        return false;
    const QString t = lineText(lines.at(i)).trimmed();
    return !t.isEmpty() && !t.startsWith(QLatin1Char('['));
}

// A value line and its continuation lines as one line: each break and the backslash
// before it go, and so do the blanks around them.
QString joinedValueLine(const QString &lines)
{
    QString joined;
    const QStringList parts = lines.split(QLatin1Char('\n'));
    for (int k = 0; k < parts.size(); ++k) {
        QString part = parts.at(k);
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        if (k == 0) {
            joined = part; // its data start where the name's line says
            continue;
        }
        while (joined.endsWith(QLatin1Char(' ')) || joined.endsWith(QLatin1Char('\t')))
            joined.chop(1);
        joined.chop(1); // the continuation mark
        joined += part.trimmed();
    }
    return joined;
}

} // namespace

RegKey::RegKey(QString keyName) : name(std::move(keyName)) {}

RegKey *RegKey::child(const QString &childName)
{
    const auto it = m_childIndex.constFind(folded(childName));
    return it == m_childIndex.constEnd() ? nullptr : &m_subkeys[size_t(*it)];
}

const RegKey *RegKey::child(const QString &childName) const
{
    return const_cast<RegKey *>(this)->child(childName);
}

RegKey &RegKey::ensureChild(const QString &childName)
{
    if (RegKey *k = child(childName))
        return *k;
    return addChild(RegKey(childName));
}

RegKey &RegKey::addChild(RegKey key)
{
    m_childIndex.insert(folded(key.name), int(m_subkeys.size()));
    m_subkeys.push_back(std::move(key));
    return m_subkeys.back();
}

bool RegKey::removeChild(const QString &childName)
{
    const auto it = m_childIndex.constFind(folded(childName));
    if (it == m_childIndex.constEnd())
        return false;
    m_subkeys.erase(m_subkeys.begin() + *it);
    m_childIndex.clear();
    for (size_t i = 0; i < m_subkeys.size(); ++i)
        m_childIndex.insert(folded(m_subkeys[i].name), int(i));
    return true;
}

const RegValue *RegKey::value(const QString &valueName) const
{
    const auto it = m_valueIndex.constFind(folded(valueName));
    return it == m_valueIndex.constEnd() ? nullptr : &m_values[size_t(*it)];
}

void RegKey::setValue(const RegValue &v)
{
    if (m_unreadValues > 0) {
        const QString key = folded(v.name);
        const auto before = m_other.size();
        m_other.erase(std::remove_if(m_other.begin(), m_other.end(),
                                     [&](const UnreadLines &u) {
                                         return u.isValue && folded(u.valueName) == key;
                                     }),
                      m_other.end());
        m_unreadValues -= int(before - m_other.size());
    }
    readValue(v);
}

void RegKey::readValue(const RegValue &v)
{
    const QString key = folded(v.name);
    const auto it = m_valueIndex.constFind(key);
    if (it != m_valueIndex.constEnd()) {
        RegValue &old = m_values[size_t(*it)];
        old.type = v.type; // the name keeps its first spelling
        old.data = v.data;
        return;
    }
    m_valueIndex.insert(key, int(m_values.size()));
    m_values.push_back(v);
}

void RegKey::addOtherLines(const UnreadLines &lines)
{
    m_other.push_back(lines);
    if (lines.isValue)
        ++m_unreadValues;
}

void RegKey::clear()
{
    *this = RegKey(name);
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

    // The file's own byte order mark; one more is the first line's text.
    const QByteArray bom("\xEF\xBB\xBF");
    hive.byteOrderMark = text.startsWith(bom);
    const QList<QByteArray> lines = (hive.byteOrderMark ? text.mid(bom.size()) : text).split('\n');

    RegKey *current = nullptr;
    std::vector<UnreadLines> *sink = &hive.preamble; // where unread lines outside keys go
    const auto keep = [&](const UnreadLines &u) {
        if (current)
            current->addOtherLines(u);
        else
            sink->push_back(u);
    };
    bool seenVersion = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines.at(i)))
            continue;
        const QString line = lineText(lines.at(i));
        const QString t = line.trimmed();
        if (!seenVersion && !current) {
            // The version line as it stands: after a second byte order mark it is a line
            // of text, kept unread.
            QString exact;
            const bool clean = isCleanUtf8(lines.at(i), &exact);
            const QString version = exact.trimmed();
            if (clean &&
                (version == QLatin1String(kHeader5) || version == QLatin1String(kHeader4))) {
                seenVersion = true;
                continue;
            }
        }
        if (t.startsWith(QLatin1Char('['))) {
            int root = -1;
            QStringList path;
            QString clean;
            if (isCleanUtf8(lines.at(i), &clean) && parseKeyHeader(t, &root, &path)) {
                current = &hive.ensure(root, path);
            } else {
                current = nullptr;
                sink = &hive.orphans;
                sink->push_back({lines.at(i), QString(), false});
            }
            continue;
        }
        // A value line, taken with its continuation lines when its data is hex.
        QString name;
        int dataPos = 0;
        const bool named = current && parseValueName(line, &name, &dataPos);
        QByteArray raw = lines.at(i);
        if (named && isHexData(line, dataPos)) {
            while (lineText(lines.at(i)).trimmed().endsWith(QLatin1Char('\\')) &&
                   continues(lines, i + 1)) {
                raw += '\n';
                raw += lines.at(++i);
            }
        }
        QString whole;
        RegValue v{name, 0, {}};
        if (named && isCleanUtf8(raw, &whole)) {
            if (parseValueData(joinedValueLine(whole).mid(dataPos), &v)) {
                current->readValue(v);
                continue;
            }
        }
        keep({raw, name, named});
    }
    return hive;
}

QByteArray formatRegistryText(const RegHive &hive)
{
    QByteArray out = QByteArray(hive.byteOrderMark ? "\xEF\xBB\xBF" : "") + kHeader5 + "\n\n";
    if (!hive.preamble.empty()) {
        formatUnread(hive.preamble, &out);
        out += '\n';
    }
    for (int i = 0; i < kRootCount; ++i)
        formatKey(hive.roots[i], rootName(i), true, &out);
    if (!hive.orphans.empty()) {
        formatUnread(hive.orphans, &out);
        out += '\n';
    }
    out.chop(1); // the blank line after the last block ends the file as a line end
    return out;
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
    if (f.error() != QFileDevice::NoError)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG saveRegistryFile(const QString &path, const RegHive &hive, const QByteArray &current)
{
    const QByteArray text = formatRegistryText(hive);
    if (text == current && QFileInfo(path).isFile())
        return ERROR_SUCCESS;
    switch (SafeSave::replaceFile(path, text)) {
    case SafeSave::Saved:
        return ERROR_SUCCESS;
    case SafeSave::CannotCreate:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_CANTWRITE;
    }
}

} // namespace vkreg::detail
