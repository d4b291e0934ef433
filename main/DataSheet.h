#pragma once
// The data store: a grid of text cells laid out as the data sheet (modDataStore.h), and
// what the program knows of its rows beyond their text, kept beside the cells in memory and
// never saved:
// - the meter's readings of each row of a recording as received (degrees Fahrenheit written
//   "72.5", kept as their tenths, or a mark such as "OPEN"), so that a change of unit derives
//   every row again from what the meter said, exactly as a recording in the new unit takes
//   it. Only a recording changes its unit: a downloaded log's rows keep no readings;
// - the exact running sum and count of each channel's numbers, so that the average row is
//   the true mean of the rows, not a mean made again from its own rounded text.
// Loading a file forgets both: a file holds only its cells.

#include "link/RunningMean.h"
#include "link/ValueCodes.h"
#include "platform/FlexGrid.h"

#include <array>
#include <vector>

struct MeterData;

class DataSheet : public FlexGrid
{
  public:
    /// Channel columns a sheet can have (a four-input meter's inputs and differences).
    static constexpr int MaxChannels = 6;

    // Loading replaces every cell: what was known of the old rows goes.
    bool LoadGrid(const QString &fileName, int format);
    bool LoadGrid(QIODevice &device, int format);
    bool fromText(const QByteArray &text, QChar separator, qsizetype pieceBytes = kReadPieceBytes);

    /// Forgets the readings and the channel sums; the cells stay. Until SetMeanRows the
    /// sums are unknown.
    void Forget();

    /// Keeps the meter's readings (SetTemp, T1 to T4 of reading) of the sample in grid row
    /// `row` of a recording.
    void SetReading(int row, const MeterData &reading);
    /// The readings kept for grid row `row` into SetTemp, T1 to T4 of reading; false (reading
    /// unchanged) for a row that has none.
    bool Reading(int row, MeterData &reading) const;

    /// The running mean of the numbers in channel column col (from SheetFirstChannelCol), over
    /// the data rows counted by MeanRows.
    RunningMean &Mean(int col);
    /// How many data rows the channel sums take in, from the first; -1 while unknown.
    int MeanRows() const { return m_meanRows; }
    /// Empties the channel sums; they now take in no row.
    void ClearMeans();
    void SetMeanRows(int rows) { m_meanRows = rows; }

    /// The unit (a UnitCode) of the sheet's values when its unit cell names none: the unit
    /// setting when the sheet was laid out or loaded, so that a file stays in the unit it
    /// was opened in whatever the setting becomes; -1 before either.
    int FallbackUnit() const { return m_fallbackUnit; }
    void SetFallbackUnit(int unit) { m_fallbackUnit = unit; }

  private:
    void Loaded();

    static constexpr int ReadingValues = 5; // SetTemp, T1 to T4
    // A row without readings.
    static constexpr ValueCodes::Code NoReading = ValueCodes::NoCode;

    std::vector<std::array<ValueCodes::Code, ReadingValues>> m_readings; // by data row
    ValueCodes m_readingCodes;
    std::array<RunningMean, MaxChannels> m_means;
    int m_meanRows = -1;
    int m_fallbackUnit = -1;
};
