#include "main/DataSheet.h"

#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/modDataStore.h"

#include <algorithm>

namespace
{

// Tenths a reading code holds: twice them must fit the code.
constexpr qint64 MaxCodeTenths = (qint64(1) << 29) - 1;

} // namespace

bool DataSheet::LoadGrid(const QString &fileName, int format)
{
    const bool loaded = FlexGrid::LoadGrid(fileName, format);
    if (loaded)
        Loaded();
    return loaded;
}

bool DataSheet::LoadGrid(QIODevice &device, int format)
{
    const bool loaded = FlexGrid::LoadGrid(device, format);
    if (loaded)
        Loaded();
    return loaded;
}

bool DataSheet::fromText(const QByteArray &text, QChar separator, qsizetype pieceBytes)
{
    const bool loaded = FlexGrid::fromText(text, separator, pieceBytes);
    if (loaded)
        Loaded();
    return loaded;
}

void DataSheet::Loaded()
{
    Forget();
    m_fallbackUnit = gUnit;
}

void DataSheet::Forget()
{
    m_readings.clear();
    m_readings.shrink_to_fit();
    m_texts.clear();
    ClearMeans();
    m_meanRows = -1;
}

void DataSheet::ClearMeans()
{
    for (RunningMean &mean : m_means)
        mean.Clear();
    m_meanRows = 0;
}

RunningMean &DataSheet::Mean(int col)
{
    const int channel = std::clamp(col - SheetFirstChannelCol, 0, MaxChannels - 1);
    Q_ASSERT(channel == col - SheetFirstChannelCol);
    return m_means[std::size_t(channel)];
}

DataSheet::Code DataSheet::CodeOf(const QString &text)
{
    // The meter's numbers are written as their tenths are; those come back as the very text.
    qint64 tenths = 0;
    if (TenthsOfText(text, tenths) && tenths >= -MaxCodeTenths && tenths <= MaxCodeTenths)
        return Code(tenths * 2);
    // Marks and anything else: kept as they came, once each.
    const auto found = std::find(m_texts.begin(), m_texts.end(), text);
    const auto index = std::size_t(found - m_texts.begin());
    if (found == m_texts.end())
        m_texts.push_back(text);
    Q_ASSERT(index < std::size_t(MaxCodeTenths));
    return Code(index * 2 + 1);
}

QString DataSheet::TextOfCode(Code code) const
{
    if (code % 2 == 0)
        return TenthsText(code / 2);
    return m_texts[std::size_t((code - 1) / 2)];
}

void DataSheet::SetReading(int row, const MeterData &reading)
{
    const int i = row - SheetFirstDataRow;
    if (i < 0)
        return;
    if (std::size_t(i) >= m_readings.size()) {
        std::array<Code, ReadingValues> none;
        none.fill(NoReading);
        m_readings.resize(std::size_t(i) + 1, none);
    }
    m_readings[std::size_t(i)] = {CodeOf(reading.SetTemp), CodeOf(reading.T1), CodeOf(reading.T2),
                                  CodeOf(reading.T3), CodeOf(reading.T4)};
}

bool DataSheet::Reading(int row, MeterData &reading) const
{
    const int i = row - SheetFirstDataRow;
    if (i < 0 || std::size_t(i) >= m_readings.size() || m_readings[std::size_t(i)][0] == NoReading)
        return false;
    const auto &codes = m_readings[std::size_t(i)];
    reading.SetTemp = TextOfCode(codes[0]);
    reading.T1 = TextOfCode(codes[1]);
    reading.T2 = TextOfCode(codes[2]);
    reading.T3 = TextOfCode(codes[3]);
    reading.T4 = TextOfCode(codes[4]);
    return true;
}
