/*
 * Interns texts: each distinct text gets the next number in insertion order, and the empty text is
 * always number 0.
 */
#include "platform/TextTable.h"

#include <limits>

TextTable::TextTable()
{
    Clear();
}

void TextTable::Clear()
{
    m_texts.assign(1, QString());
    // Also releases the old vector's memory, not just its elements.
    m_texts.shrink_to_fit();
    m_index.clear();
    m_index.insert(QString(), 0);
}

quint32 TextTable::IndexOf(const QString &text)
{
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return found.value();
    // Four thousand million texts would take hundreds of gigabytes first.
    Q_ASSERT(m_texts.size() < std::numeric_limits<quint32>::max());
    // A text's number is its position in m_texts, so At is a plain index.
    const auto index = quint32(m_texts.size());
    m_texts.push_back(text);
    m_index.insert(text, index);
    return index;
}
