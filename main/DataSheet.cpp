/*
 * Keeps a loaded grid of samples together with a per-row cache of each sample's five readings as
 * codes, and a running mean per channel. Every successful load, from a file, a device or text,
 * goes through Loaded, which drops the cached readings and means and takes gUnit as the fallback
 * unit. SetReading fills the cache row by row, and Reading gives the texts back only for rows that
 * were set.
 */
#include "main/DataSheet.h"

#include "link/modSettings.h"
#include "link/modZtComm.h"
#include "main/modDataStore.h"

#include <algorithm>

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
    m_readingCodes.Clear();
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
    // A column before SheetFirstChannelCol or past the last channel lands on the nearest mean in
    // release builds; the assert stops it in debug builds.
    const int channel = std::clamp(col - SheetFirstChannelCol, 0, MaxChannels - 1);
    Q_ASSERT(channel == col - SheetFirstChannelCol);
    return m_means[std::size_t(channel)];
}

void DataSheet::SetReading(int row, const MeterData &reading)
{
    const int i = row - SheetFirstDataRow;
    if (i < 0)
        return;
    // Rows skipped between the last one set and this one are filled with NoReading, so Reading
    // reports them as unset.
    if (std::size_t(i) >= m_readings.size()) {
        std::array<ValueCodes::Code, ReadingValues> none;
        none.fill(NoReading);
        m_readings.resize(std::size_t(i) + 1, none);
    }
    // The meter's numbers are written as their tenths are ("72.5", RawToString), so they are
    // kept as tenths and come back as the very text; marks are kept as they came.
    ValueCodes &codes = m_readingCodes;
    m_readings[std::size_t(i)] = {codes.OfValueText(reading.SetTemp), codes.OfValueText(reading.T1),
                                  codes.OfValueText(reading.T2), codes.OfValueText(reading.T3),
                                  codes.OfValueText(reading.T4)};
}

bool DataSheet::Reading(int row, MeterData &reading) const
{
    const int i = row - SheetFirstDataRow;
    // Only the first code (SetTemp) is checked, since SetReading writes all five together.
    if (i < 0 || std::size_t(i) >= m_readings.size() || m_readings[std::size_t(i)][0] == NoReading)
        return false;
    const auto &codes = m_readings[std::size_t(i)];
    reading.SetTemp = m_readingCodes.Text(codes[0]);
    reading.T1 = m_readingCodes.Text(codes[1]);
    reading.T2 = m_readingCodes.Text(codes[2]);
    reading.T3 = m_readingCodes.Text(codes[3]);
    reading.T4 = m_readingCodes.Text(codes[4]);
    return true;
}
