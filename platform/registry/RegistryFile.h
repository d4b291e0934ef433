#pragma once
// The in-memory form of a registry-export text file ("Windows Registry Editor Version 5.00")
// and its reading and writing. Used by the registry calls; nothing else needs it.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vkreg::detail {

struct RegValue {
    QString name;    ///< empty = the default value "@"
    DWORD type = 0;  ///< REG_SZ, REG_BINARY or REG_DWORD
    QByteArray data; ///< REG_SZ: UTF-8 text without the NUL; REG_DWORD: 4 bytes, low first
};

struct RegKey {
    QString name;
    std::vector<RegValue> values;
    std::vector<RegKey> subkeys; ///< in file order, which is the enumeration order
    /// Lines of this key that are not read (comments, unknown value types, syntax errors),
    /// written back unchanged so a rewrite loses nothing.
    QStringList otherLines;

    /// Case-insensitive look-ups, as the registry's names are.
    RegKey *child(const QString &childName);
    const RegKey *child(const QString &childName) const;
    RegKey &ensureChild(const QString &childName);
    bool removeChild(const QString &childName);
    const RegValue *value(const QString &valueName) const;
    void setValue(const RegValue &v);
};

constexpr int kRootCount = 3;

struct RegHive {
    RegKey roots[kRootCount]; ///< indexed by rootIndex()
    QStringList preamble;     ///< unread lines before the first key
    QStringList orphans;      ///< lines under key headers that could not be read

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
/// Replaces the file atomically.
LONG saveRegistryFile(const QString &path, const RegHive &hive);

} // namespace vkreg::detail
