/*
 * Keeps an INI text as raw bytes plus an index of its lines, each recording its kind and where its
 * name and value sit, so that an edit touches only the bytes of the lines concerned. Every edit
 * rewrites m_text and then calls parse to rebuild the index, so any Line reference or index taken
 * before an edit is stale after it. Lookups walk the lines in order and track whether the last
 * section header matched: keys above the first header belong to no section, and sections with the
 * same name act as one. Names compare without ASCII case after trimming blanks.
 */
#include "platform/IniText.h"

#include <algorithm>

namespace
{

// Only space and tab count as blanks; any other whitespace stays part of a name or value.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Folds ASCII letters only, so the bytes of UTF-8 sequences must match exactly.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.sliced(a, b - a);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool hasLineBreak(QByteArrayView s)
{
    return s.contains('\n') || s.contains('\r');
}

} // namespace

IniText::IniText(QByteArray text) : m_text(std::move(text))
{
    parse();
}

// Splits on \n, \r or \r\n, a pair counting as one line end. A last line without an end gets
// endLength 0, and an empty text gives no lines. Example: "a\r\nb" gives lines at 0 and 3, with
// endLength 2 and 0.
void IniText::parse()
{
    m_lines.clear();
    const qsizetype n = m_text.size();
    const char *t = m_text.constData();
    for (qsizetype start = 0; start < n;) {
        qsizetype e = start;
        while (e < n && t[e] != '\n' && t[e] != '\r')
            ++e;
        qsizetype end = e;
        if (end < n)
            end += (t[end] == '\r' && end + 1 < n && t[end + 1] == '\n') ? 2 : 1;
        m_lines.push_back(readLine(start, e, end));
        start = end;
    }
}

IniText::Line IniText::readLine(qsizetype start, qsizetype contentEnd, qsizetype end) const
{
    Line line;
    line.start = start;
    line.length = quint32(contentEnd - start);
    line.endLength = quint8(end - contentEnd);
    qsizetype p = start;
    // A byte order mark opens the file, not its first line.
    if (start == 0 && m_text.startsWith("\xEF\xBB\xBF"))
        p = qMin<qsizetype>(3, contentEnd);
    while (p < contentEnd && isBlank(m_text[p]))
        ++p;
    const QByteArrayView content(m_text.constData() + p, contentEnd - p);
    // Stores the trimmed name as an offset from the line start, so "[ Foo ]" records "Foo".
    const auto setName = [&](qsizetype a, qsizetype b) {
        const QByteArrayView name = trimmed(QByteArrayView(m_text.constData() + a, b - a));
        line.nameOffset = quint32(name.data() - m_text.constData() - start);
        line.nameLength = quint32(name.size());
    };
    if (content.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (content[0] == ';' || content[0] == '#') {
        line.kind = Kind::Comment;
    } else if (content[0] == '[') {
        const qsizetype close = content.indexOf(']');
        // When found, close is at least 1 because content[0] is '['. "[]" makes a section with an
        // empty name; a '[' line without ']', like a line with no '=' or an empty name, keeps the
        // kind a Line starts with.
        if (close > 0) {
            line.kind = Kind::Section;
            setName(p + 1, p + close);
        }
    } else if (const qsizetype eq = content.indexOf('='); eq >= 0) {
        setName(p, p + eq);
        if (line.nameLength > 0) {
            line.kind = Kind::Key;
            // Points just past '=' and is relative to the line start; value() trims what follows.
            line.valueOffset = quint32(p + eq + 1 - start);
        }
    }
    return line;
}

bool IniText::nameIs(const Line &line, QByteArrayView name) const
{
    return sameName(QByteArrayView(m_text.constData() + line.start + line.nameOffset,
                                   line.nameLength),
                    trimmed(name));
}

int IniText::firstSection(QByteArrayView section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && nameIs(m_lines[i], section))
            return int(i);
    }
    return -1;
}

// Searches every section of that name in file order, so a key repeated across duplicate sections
// is found in each one.
std::vector<int> IniText::keyLines(QByteArrayView section, QByteArrayView key, bool firstOnly) const
{
    std::vector<int> found;
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (l.kind == Kind::Section) {
            inSection = nameIs(l, section);
        } else if (inSection && l.kind == Kind::Key && nameIs(l, key)) {
            found.push_back(int(i));
            if (firstOnly)
                break;
        }
    }
    return found;
}

int IniText::findKey(QByteArrayView section, QByteArrayView key) const
{
    const std::vector<int> found = keyLines(section, key, true);
    return found.empty() ? -1 : found.front();
}

std::optional<QByteArray> IniText::value(QByteArrayView section, QByteArrayView key) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    const Line &l = m_lines[size_t(i)];
    // The value runs to the end of the line, so a trailing ";x" stays part of it. Example: "  Name
    // = a b  " looked up as "name" gives "a b".
    QByteArrayView v(m_text.constData() + l.start + l.valueOffset, l.length - l.valueOffset);
    if (const qsizetype nul = v.indexOf('\0'); nul >= 0)
        v.truncate(nul);
    return trimmed(v).toByteArray();
}

bool IniText::isWritable(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArrayView k = trimmed(key);
    // Rejects text that would split into several lines or parse back as another kind of line: a
    // key ";x" would read as a comment, and a section "a]b" would read as "a".
    return !hasLineBreak(section) && !section.contains(']') && !hasLineBreak(key) &&
           !k.isEmpty() && !k.contains('=') && k[0] != '[' && k[0] != ';' && k[0] != '#' &&
           !hasLineBreak(value) && !value.contains('\0');
}

// The first line end in the file sets the style for new lines; "\n" when no line has one.
QByteArray IniText::lineEnd() const
{
    for (const Line &l : m_lines) {
        if (l.endLength > 0)
            return m_text.mid(l.contentEnd(), l.endLength);
    }
    return QByteArrayLiteral("\n");
}

qsizetype IniText::newSectionPlace() const
{
    // The run of comments and blank lines at the end; new sections go before its first
    // comment. A file of nothing else keeps them as its opening comment.
    int firstComment = -1;
    int i = int(m_lines.size()) - 1;
    for (; i >= 0; --i) {
        const Kind k = m_lines[size_t(i)].kind;
        if (k != Kind::Blank && k != Kind::Comment)
            break;
        if (k == Kind::Comment)
            firstComment = i;
    }
    // Example: the lines key, blank, ";a", blank, ";b" give firstComment 2, so a new section lands
    // after the first blank and before ";a". With no comment in the run, or no lines but blanks
    // and comments, the new section goes at the end.
    if (i < 0 || firstComment < 0)
        return m_text.size();
    return m_lines[size_t(firstComment)].start;
}

void IniText::insertLines(qsizetype at, const QByteArray &lines)
{
    m_text.insert(at, lines);
    parse();
}

bool IniText::holds(QByteArrayView section, QByteArrayView key, QByteArrayView value) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return false;
    const Line &l = m_lines[size_t(i)];
    const qsizetype nameEnd = l.start + l.nameOffset + l.nameLength;
    const QByteArrayView rest(m_text.constData() + nameEnd, l.contentEnd() - nameEnd);
    // Holds only when the line is the name followed directly by "=value". "k = v" does not hold
    // "v", so setValue rewrites that line as "k=v".
    return rest.size() == value.size() + 1 && rest[0] == '=' && rest.sliced(1) == value;
}

bool IniText::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    if (!isWritable(section, key, value))
        return false;
    if (holds(section, key, value))
        return true;
    if (const int i = findKey(section, key); i >= 0) {
        // The line keeps its indent and its spelling of the name: "name=value".
        const Line &l = m_lines[size_t(i)];
        const qsizetype nameEnd = l.start + l.nameOffset + l.nameLength;
        // Replaces everything from the end of the name to the end of the content; the line end is
        // kept.
        m_text.replace(nameEnd, l.contentEnd() - nameEnd, '=' + value.toByteArray());
        parse();
        return true;
    }
    const QByteArray keyLine = trimmed(key).toByteArray() + '=' + value.toByteArray();
    const int header = firstSection(section);
    // Only the first section with that name gets the new key.
    if (header >= 0) {
        // After the section's last key, or its header when it has none.
        size_t after = size_t(header);
        // Comments and blank lines after the section's last key stay after the new line.
        for (size_t j = after + 1; j < m_lines.size() && m_lines[j].kind != Kind::Section; ++j) {
            if (m_lines[j].kind == Kind::Key)
                after = j;
        }
        const Line &l = m_lines[after];
        // The new line takes the line end of the one before it; the last line of a file
        // may have none yet.
        const QByteArray eol =
            l.endLength > 0 ? m_text.mid(l.contentEnd(), l.endLength) : lineEnd();
        // Example: "[s]\na=1" with b=2 becomes "[s]\na=1\nb=2\n", which also terminates the old
        // last line.
        insertLines(l.end(), (l.endLength > 0 ? QByteArray() : eol) + keyLine + eol);
        return true;
    }
    const qsizetype at = newSectionPlace();
    QByteArray lines;
    QByteArray eol = lineEnd();
    // at is 0 only for an empty text, since any other place returned lies at the end or after a
    // non-comment line.
    if (at > 0) {
        // The line just ahead of at; it exists because at > 0.
        const auto before = std::find_if(m_lines.rbegin(), m_lines.rend(),
                                         [at](const Line &l) { return l.start < at; });
        if (before->endLength > 0)
            eol = m_text.mid(before->contentEnd(), before->endLength);
        else
            lines += eol; // the last line gets its line end
        if (before->kind != Kind::Blank)
            lines += eol; // sections stand apart
    }
    // Example: "a=1" with no line end, given section s and k=v, becomes "a=1\n\n[s]\nk=v\n".
    lines += '[' + trimmed(section).toByteArray() + ']' + eol + keyLine + eol;
    insertLines(at, lines);
    return true;
}

// Expects the indexes in ascending order without repeats, as keyLines and removeSection produce
// them; each line is dropped together with its line end.
void IniText::removeLines(const std::vector<int> &indexes)
{
    if (indexes.empty())
        return;
    QByteArray kept;
    kept.reserve(m_text.size());
    qsizetype from = 0;
    for (const int i : indexes) {
        const Line &l = m_lines[size_t(i)];
        kept += QByteArrayView(m_text.constData() + from, l.start - from);
        from = l.end();
    }
    kept += QByteArrayView(m_text.constData() + from, m_text.size() - from);
    m_text = kept;
    parse();
}

void IniText::removeKey(QByteArrayView section, QByteArrayView key)
{
    removeLines(keyLines(section, key, false));
}

// Removes every section of that name, from its header up to the next header, including comments
// and blank lines inside it.
void IniText::removeSection(QByteArrayView section)
{
    std::vector<int> lines;
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (l.kind == Kind::Section)
            inSection = nameIs(l, section);
        if (inSection)
            lines.push_back(int(i));
    }
    removeLines(lines);
}
