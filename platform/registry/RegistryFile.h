#pragma once
// The in-memory form of a registry-export text file ("Windows Registry Editor Version 5.00")
// and its reading and writing. Used by the registry calls; nothing else needs it.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vkreg::detail {

struct RegValue {
    QString name;    ///< empty = the default value "@"
    DWORD type = 0;  ///< REG_SZ, REG_BINARY or REG_DWORD
    QByteArray data; ///< REG_SZ: UTF-8 text without the NUL; REG_DWORD: 4 bytes, low first
};

/// Lines of the file that are not read (comments, unknown value types, syntax errors): one
/// line, or a value line with its continuation lines. Kept byte for byte, line ends
/// included, so that a rewrite loses nothing.
struct UnreadLines {
    QByteArray lines;  ///< the lines joined by '\n', without the last line's '\n'
    QString valueName; ///< the value the lines set, when they are a value line
    bool isValue = false;
};

class RegKey
{
  public:
    explicit RegKey(QString keyName = QString());

    QString name;

    const std::vector<RegValue> &values() const { return m_values; }
    const std::vector<RegKey> &subkeys() const { return m_subkeys; }
    const std::vector<UnreadLines> &otherLines() const { return m_other; }

    /// Look-ups by name, without regard to case as the registry's names are; hashed, so a
    /// key with thousands of subkeys costs no more than one with a few.
    RegKey *child(const QString &childName);
    const RegKey *child(const QString &childName) const;
    RegKey &ensureChild(const QString &childName);
    /// Appends a subkey of a name not yet taken.
    RegKey &addChild(RegKey key);
    bool removeChild(const QString &childName);
    const RegValue *value(const QString &valueName) const;
    /// Sets a value; unread lines that set a value of that name go, since they would come
    /// back on the next read.
    void setValue(const RegValue &v);
    /// A value read from the file; a later one of the same name replaces it, and unread
    /// lines stay.
    void readValue(const RegValue &v);
    void addOtherLines(const UnreadLines &lines);
    /// Removes values, subkeys and unread lines; the name stays.
    void clear();

  private:
    std::vector<RegValue> m_values;
    std::vector<RegKey> m_subkeys; ///< in file order, which is the enumeration order
    std::vector<UnreadLines> m_other;
    QHash<QString, int> m_childIndex; ///< case-folded name -> position in m_subkeys
    QHash<QString, int> m_valueIndex; ///< case-folded name -> position in m_values
    int m_unreadValues = 0;           ///< entries of m_other that are value lines
};

constexpr int kRootCount = 3;

struct RegHive {
    RegKey roots[kRootCount];           ///< indexed by rootIndex()
    std::vector<UnreadLines> preamble; ///< unread lines before the first key
    std::vector<UnreadLines> orphans;  ///< lines under key headers that could not be read
    bool byteOrderMark = false;        ///< the file began with one; a rewrite keeps it

    RegKey *find(int root, const QStringList &path);
    const RegKey *find(int root, const QStringList &path) const;
    RegKey &ensure(int root, const QStringList &path);
};

/// 0..2 for the predefined keys, -1 for anything else.
int rootIndex(HKEY key);
QString rootName(int root);

/// Splits "A\B\C" into its names; empty names (doubled or trailing backslashes) are dropped.
QStringList splitKeyPath(const QString &path);

/// The data of a REG_DWORD value: 4 bytes, low first.
QByteArray dwordData(quint32 v);

RegHive parseRegistryText(const QByteArray &text);
QByteArray formatRegistryText(const RegHive &hive);

/// The file's text; a missing file is an empty registry. A file that exists but cannot be
/// read gives ERROR_ACCESS_DENIED (and no text), so a writer never replaces what it could
/// not see.
LONG readRegistryFile(const QString &path, QByteArray *text);
/// Replaces the file atomically with the text of hive; the file is not touched when it
/// already holds that text (current). On failure the old file stays whole.
LONG saveRegistryFile(const QString &path, const RegHive &hive, const QByteArray &current);

} // namespace vkreg::detail
