#pragma once
// The date and time of each x position of the trend chart: entry k holds the text of the
// points at x = k + 1. A million samples are kept as packed stamps of 8 bytes each; a text
// that is no stamp (a damaged file's cell) is kept as it came.

#include <QByteArrayView>
#include <QString>

#include <vector>

class PointTimes
{
  public:
    /// One empty entry, as after a reset of the chart.
    void Reset();
    void Clear();
    void Reserve(int n);

    int Size() const { return int(m_codes.size()); }
    bool IsEmpty() const { return m_codes.empty(); }
    QString At(int k) const;
    void Set(int k, const QString &text);
    void Append(const QString &text);
    /// Appends date + " " + time from the UTF-8 cells of a data row.
    void Append(QByteArrayView date, QByteArrayView time);

  private:
    quint64 Code(const QString &text);

    // 0: the empty text; a packed stamp; else 1 + an index into m_texts.
    std::vector<quint64> m_codes;
    std::vector<QString> m_texts;
};
