#pragma once
// Value texts as 32-bit codes, for stores that keep one for each of a million cells: a
// number of tenths as twice those tenths (an even code), any other text as twice its number
// among the texts kept here, plus one (an odd code). Nearly every value is "#0.0" text of
// its tenths, so the few other texts (marks, damaged cells) are all that is kept as text.

#include "link/NumberText.h"
#include "platform/TextTable.h"

#include <QString>
#include <QStringView>

#include <limits>

class ValueCodes
{
  public:
    using Code = qint32;
    /// The most tenths a code holds either way (±53,687,091.1).
    static constexpr qint64 MaxTenths = (qint64(1) << 29) - 1;
    static_assert(MaxTenths == 536870911);
    static_assert(2 * MaxTenths <= std::numeric_limits<Code>::max() &&
                      -2 * MaxTenths >= std::numeric_limits<Code>::min(),
                  "a code holds twice its tenths");
    static_assert(MaxTenths < TenthsOfTextLimit, "every number a code holds has its text");
    /// The code of the empty text.
    static constexpr Code EmptyCode = 1;
    /// A code that no value has: even, but for more tenths than a code holds.
    static constexpr Code NoCode = std::numeric_limits<Code>::min();
    static_assert(NoCode % 2 == 0 && NoCode / 2 < -MaxTenths, "no value has NoCode");

    /// Whether a code holds that many tenths.
    static bool HoldsTenths(qint64 tenths) { return tenths >= -MaxTenths && tenths <= MaxTenths; }
    /// The code of a number of tenths that HoldsTenths.
    static Code OfTenths(qint64 tenths);
    /// The code of a value text's tenths: where TenthsOfText reads it and a code holds them;
    /// false (code unchanged) for any other text.
    static bool TenthsCode(QStringView text, Code &code);

    /// Forgets every text kept.
    void Clear() { m_texts.Clear(); }
    /// A text kept as it is, without a look for a number in it.
    Code OfText(const QString &text);
    /// A value text: its tenths where TenthsCode takes it, else the text itself.
    Code OfValueText(const QString &text);

    static bool IsTenths(Code code) { return code % 2 == 0; }
    /// The tenths of a code that IsTenths.
    static qint64 Tenths(Code code);
    /// The text of a code that is not IsTenths.
    const QString &KeptText(Code code) const;
    /// The value text of a code: "#0.0" of its tenths (TenthsText), or the text kept.
    QString Text(Code code) const;

  private:
    TextTable m_texts;
};
