#pragma once
// The date-and-time texts of the trend chart's x positions: entry k is the text of the
// points at x = k + 1 (every line shares x). A million samples take a StampTexts code of 8
// bytes each; a text that is no stamp (a damaged file's cell) is kept as it came.

#include "views/rules/StampTexts.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

class PointTimeTexts
{
  public:
    /// One empty entry, as after a reset of the chart.
    void Reset();
    void Clear();
    void Reserve(int n);

    int Size() const { return int(m_codes.size()); }
    bool IsEmpty() const { return m_codes.empty(); }
    /// Entry k; empty for a k outside the list.
    QString At(int k) const;
    void Set(int k, const QString &text);
    void Append(const QString &text);
    /// Appends date + " " + time from the UTF-8 cells of a data row.
    void Append(QByteArrayView date, QByteArrayView time);

  private:
    std::vector<StampTexts::Code> m_codes;
    StampTexts m_texts;
};
