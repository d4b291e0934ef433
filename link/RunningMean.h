#pragma once
// The mean of a channel's values as they arrive, kept exactly: the sum of the numbers and
// how many there were. A mean made again from its own rounded text stops moving once a new
// value would shift it by less than half a tenth; this one never does.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class RunningMean
{
  public:
    /// Forgets every value.
    void Clear();
    /// Takes in a value text: a numeric one (NumberText.h) counts; a mark, an empty text or
    /// anything else adds nothing.
    void Add(QStringView value);
    void Add(QByteArrayView value);
    /// Takes in a number of tenths.
    void AddTenths(qint64 tenths);

    /// How many numbers were taken in.
    qint64 Count() const { return m_count; }
    /// The mean in tenths, rounded half away from zero; false while nothing was counted or
    /// when it lies beyond what "#0.0" writes exactly.
    bool MeanTenths(qint64 &tenths) const;
    /// The mean formatted "#0.0"; "0.0" while nothing was counted, as a running average
    /// starts.
    QString Text() const;

  private:
    template <class View> void AddText(View value);
    /// The mean as the nearest double, for sums beyond the exact reading.
    double NearestMean() const;

    __int128 m_units = 0; // sum of the exactly read numbers, in ExactDecimalUnits
    double m_far = 0;     // sum of the numbers beyond an exact reading
    qint64 m_count = 0;
};
