#pragma once
// The container's store for one control's persisted properties: named values kept in the
// order they were written, each with the default it was written beside.

#include "skinkey_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class SKINKEY_EXPORT PropertyBag
{
  public:
    /// The stored value of `name`, or `defaultValue` when the bag holds none.
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const;
    /// Stores `value` under `name` (replacing an earlier one in place) with its default.
    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue = {});

    bool contains(const QString &name) const;
    /// Names in the order they were first written.
    QStringList keys() const;
    QVariant defaultValue(const QString &name) const;
    void clear();

  private:
    struct Entry {
        QString name;
        QVariant value;
        QVariant defaultValue;
    };
    qsizetype indexOf(const QString &name) const; // -1: none

    QVector<Entry> m_entries;
};
