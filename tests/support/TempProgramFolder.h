#pragma once
// Test fixtures: an environment variable set for one scope, and a temporary program folder
// named by VK510_PROGRAM_DIR so the settings file lands there.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// Sets (or, with a null value, removes) an environment variable; restores it on destruction.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_wasSet;
};

class TempProgramFolder
{
public:
    TempProgramFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    /// The file's bytes; a null array when it does not exist.
    QByteArray readFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};
