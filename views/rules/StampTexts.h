#pragma once
// The date-and-time texts of samples as one 64-bit code each, for views that keep one per
// row of a million: a packed stamp (StampCode) for the usual "yyyy/mm/dd hh:mm:ss", else
// numbers of texts kept here once each, so that a damaged file's cell still shows as it came.

#include "platform/TextTable.h"

#include <QString>

#include <utility>
#include <vector>

class StampTexts
{
  public:
    using Code = quint64;
    static_assert(sizeof(Code) == 8, "a sample's time is kept in 8 bytes");
    /// The code of the empty text.
    static constexpr Code NoText = 0;
    /// Bits of each text number in the code of a date and time kept apart.
    static constexpr int PairIndexBits = 24;

    /// pairIndexBits (at most PairIndexBits) lowers the texts a pair code can number, so a
    /// test can reach the end of them.
    explicit StampTexts(int pairIndexBits = PairIndexBits);

    /// Forgets every text kept.
    void Clear();

    /// A whole date-and-time text: its packed stamp where it packs, else the text itself.
    Code OfText(const QString &text);
    /// A text kept whole even where it would pack: its date is the whole text, its time
    /// empty.
    Code KeepWhole(const QString &text);
    /// A date and a time that are shown apart: their packed stamp where date + " " + time
    /// packs, else both texts.
    Code OfPair(const QString &date, const QString &time);

    /// The whole text: date + " " + time of a pair.
    QString Text(Code code) const;
    /// The date of a stamp or pair; a whole text that is no stamp comes back whole.
    QString Date(Code code) const;
    /// The time of a stamp or pair; empty for a whole text that is no stamp.
    QString Time(Code code) const;

  private:
    // Below the packed stamps' flag: texts kept here, a whole one or a pair.
    static constexpr Code TextFlag = Code(1) << 61;
    static constexpr Code PairFlag = Code(1) << 60;
    // A pair whose texts' numbers do not both fit: numbered in m_widePairs instead.
    static constexpr Code WideFlag = Code(1) << 59;

    std::pair<quint32, quint32> PairOf(Code code) const;

    TextTable m_texts;
    std::vector<std::pair<quint32, quint32>> m_widePairs; // date and time text numbers
    int m_pairIndexBits;
};
