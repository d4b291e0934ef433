#pragma once
// The text of a private-profile (INI) file, read and changed as the Windows calls do.
// Reading and writing share one reading of the lines, so a key the reader sees is the key
// the writer changes; a change rewrites only the line it concerns, and every other byte of
// the file, lines it cannot read included, stays as it was.
//
// Lines end at LF, CR LF or a lone CR. "[name]" starts a section (text after the "]" is
// ignored), "name=value" is a key, a line starting with ";" or "#" is a comment; anything
// else is kept but not read. Names compare without regard to ASCII case and without the
// blanks around them. When a key appears more than once, in a section or in several
// sections of one name, the first one counts.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>
#include <vector>

class IniText
{
  public:
    explicit IniText(QByteArray text = QByteArray());

    const QByteArray &text() const { return m_text; }

    /// The key's value without the blanks and tabs around it, up to a NUL byte; nothing
    /// when the key is not there.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

    /// Whether a name or value can be written so that it reads back: no line break, a
    /// section name without "]", a key name that is not blank, holds no "=" and does not
    /// look like a section or a comment, a value without NUL bytes.
    static bool isWritable(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    /// Sets a key. Its line keeps its indent and its spelling of the name: "name=value". A
    /// new key goes after the last key of its section; a new section goes last, before the
    /// comments that close the file. False (text unchanged) when the names or the value are
    /// not writable.
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    /// Whether setting the key to value would leave the text as it is.
    bool holds(QByteArrayView section, QByteArrayView key, QByteArrayView value) const;
    /// Removes every line of the key in the section's occurrences.
    void removeKey(QByteArrayView section, QByteArrayView key);
    /// Removes every occurrence of the section with its lines.
    void removeSection(QByteArrayView section);

  private:
    enum class Kind : quint8 { Blank, Comment, Section, Key, Other };
    // Offsets within the line keep the record small: a large file has many lines.
    struct Line {
        qsizetype start = 0;     ///< first byte
        quint32 length = 0;      ///< bytes before the line end
        quint8 endLength = 0;    ///< bytes of the line end: 0 (last line), 1 or 2
        Kind kind = Kind::Other;
        quint32 nameOffset = 0;  ///< section or key name, blanks trimmed
        quint32 nameLength = 0;
        quint32 valueOffset = 0; ///< after the "=" of a key

        qsizetype contentEnd() const { return start + length; }
        qsizetype end() const { return contentEnd() + endLength; }
    };

    void parse();
    Line readLine(qsizetype start, qsizetype contentEnd, qsizetype end) const;
    bool nameIs(const Line &line, QByteArrayView name) const;
    /// Index of the key's line that counts, or -1.
    // Lines of the key in every section of that name, in file order.
    std::vector<int> keyLines(QByteArrayView section, QByteArrayView key, bool firstOnly) const;
    int findKey(QByteArrayView section, QByteArrayView key) const;
    int firstSection(QByteArrayView section) const;
    /// Where a new section goes: before the comment lines that end the file.
    qsizetype newSectionPlace() const;
    /// The line end new lines get: the file's first one, or LF.
    QByteArray lineEnd() const;
    void insertLines(qsizetype at, const QByteArray &lines);
    void removeLines(const std::vector<int> &indexes);

    QByteArray m_text;
    std::vector<Line> m_lines;
};
