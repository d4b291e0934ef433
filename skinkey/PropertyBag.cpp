/*
 * A small ordered store of named values: WriteProperty appends a new entry or updates the matching
 * one in place, and every look-up goes through indexOf, a linear scan that matches names without
 * regard to case. Reading never adds an entry, so the default given to ReadProperty is returned
 * only when no entry matches.
 */
#include "skinkey/PropertyBag.h"

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : m_entries.at(i).value;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    const qsizetype i = indexOf(name);
    if (i < 0) {
        m_entries.append({name, value, defaultValue});
        return;
    }
    // The entry keeps its first spelling of the name and its position, so the order keys() gives
    // is unchanged.
    m_entries[i].value = value;
    m_entries[i].defaultValue = defaultValue;
}

bool PropertyBag::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names << e.name;
    return names;
}

QVariant PropertyBag::defaultValue(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QVariant() : m_entries.at(i).defaultValue;
}

void PropertyBag::clear()
{
    m_entries.clear();
}

// Property names compare without regard to case, as the control runtime's do.
qsizetype PropertyBag::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
