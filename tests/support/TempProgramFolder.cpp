/*
 * ScopedEnv sets or removes a variable and puts back its earlier state. TempProgramFolder sets
 * VK510_PROGRAM_DIR to its temporary folder.
 */
#include "tests/support/TempProgramFolder.h"

#include <QFile>

ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

// m_dir is declared before m_env, so the folder exists before its path is read here.
TempProgramFolder::TempProgramFolder() : m_env("VK510_PROGRAM_DIR", m_dir.path().toUtf8()) {}

bool TempProgramFolder::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray TempProgramFolder::readFile(const QString &name) const
{
    QFile f(filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
