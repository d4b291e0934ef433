/*
 * Holds one StampTexts code per chart x position; a row's date and time cells are packed straight
 * into a stamp where they fit its pattern, and otherwise joined into a text that StampTexts keeps.
 */
#include "views/rules/PointTimeTexts.h"

#include "main/modDataStore.h"
#include "platform/FlexGrid.h"
#include "views/rules/StampCode.h"

void PointTimeTexts::Reset()
{
    Clear();
    // Reset thus leaves Size at 1, its one entry reading back empty.
    m_codes.push_back(StampTexts::NoText);
}

void PointTimeTexts::Clear()
{
    m_codes.clear();
    m_codes.shrink_to_fit();
    m_texts.Clear();
}

void PointTimeTexts::Reserve(int n)
{
    m_codes.reserve(std::size_t(n));
}

QString PointTimeTexts::At(int k) const
{
    if (k < 0 || k >= Size())
        return QString();
    return m_texts.Text(m_codes[std::size_t(k)]);
}

void PointTimeTexts::Set(int k, const QString &text)
{
    if (k >= 0 && k < Size())
        m_codes[std::size_t(k)] = m_texts.OfText(text);
}

void PointTimeTexts::Append(const QString &text)
{
    m_codes.push_back(m_texts.OfText(text));
}

void PointTimeTexts::Append(QByteArrayView date, QByteArrayView time)
{
    StampTexts::Code code = 0;
    if (StampCode::Pack(date, time, code))
        m_codes.push_back(code);
    else
        Append(RowStampText(FlexGrid::TextOf(date), FlexGrid::TextOf(time)));
}
