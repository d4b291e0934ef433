#pragma once
// Texts kept once each and known by their number: a store of a million cells keeps its few
// texts that are no plain number (marks, units, damaged cells) here, and a number per cell.

#include <QHash>
#include <QString>

#include <vector>

class TextTable
{
  public:
    /// Holds the empty text alone, as number 0.
    TextTable();
    /// Back to the empty text alone.
    void Clear();
    /// The text's number; a text not held yet is added with the next number.
    quint32 IndexOf(const QString &text);
    /// The text of a number that IndexOf gave.
    const QString &At(quint32 index) const
    {
        Q_ASSERT(index < m_texts.size());
        return m_texts[index];
    }
    quint32 Size() const { return quint32(m_texts.size()); }

  private:
    std::vector<QString> m_texts;
    QHash<QString, quint32> m_index;
};
