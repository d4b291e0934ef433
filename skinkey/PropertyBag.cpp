#include "skinkey/PropertyBag.h"

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const Entry *e = find(name);
    return e ? e->value : defaultValue;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    for (Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.value = value;
            e.defaultValue = defaultValue;
            return;
        }
    }
    m_entries.append({name, value, defaultValue});
}

bool PropertyBag::contains(const QString &name) const
{
    return find(name) != nullptr;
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
    const Entry *e = find(name);
    return e ? e->defaultValue : QVariant();
}

void PropertyBag::clear()
{
    m_entries.clear();
}

// Property names compare without regard to case, as the control runtime's do.
const PropertyBag::Entry *PropertyBag::find(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}
