/*
 * Maps single characters to seven-segment patterns. The table holds each character's segments as a
 * bitmask built by seg, and SegmentPattern unpacks the first matching row into seven flags.
 */
#include "vmeter/SegmentCharTable.h"

namespace
{

// Sets bit n for each listed segment, e.g. seg({2, 5}) gives 4 + 32 = 36; an empty list gives 0.
constexpr quint8 seg(std::initializer_list<int> lit)
{
    quint8 bits = 0;
    for (const int n : lit)
        bits = static_cast<quint8>(bits | 1u << n);
    return bits;
}

} // namespace

// A row with two texts stands for both cases of a letter; a row that lights nothing is a
// character a seven-segment digit cannot draw.
const std::array<SegmentCharRow, 40> SegmentCharTable = {{
    {"0", seg({0, 1, 2, 4, 5, 6})},
    {"1", seg({2, 5})},
    {"2", seg({0, 2, 3, 4, 6})},
    {"3", seg({0, 2, 3, 5, 6})},
    {"4", seg({1, 2, 3, 5})},
    {"5", seg({0, 1, 3, 5, 6})},
    {"6", seg({0, 1, 3, 4, 5, 6})},
    {"7", seg({0, 2, 5})},
    {"8", seg({0, 1, 2, 3, 4, 5, 6})},
    {"9", seg({0, 1, 2, 3, 5, 6})},
    {"Aa", seg({0, 1, 2, 3, 4, 5})},
    {"Bb", seg({1, 3, 4, 5, 6})},
    {"C", seg({0, 1, 4, 6})},
    {"c", seg({3, 4, 6})},
    {"Dd", seg({2, 3, 4, 5, 6})},
    {"Ee", seg({0, 1, 3, 4, 6})},
    {"Ff", seg({0, 1, 3, 4})},
    {"Gg", seg({0, 1, 4, 5, 6})},
    {"H", seg({1, 2, 3, 4, 5})},
    {"h", seg({1, 3, 4, 5})},
    {"Ii", seg({2, 5})},
    {"Jj", seg({2, 4, 5, 6})},
    {"Kk", seg({})},
    {"Ll", seg({1, 4, 6})},
    {"Mm", seg({0, 3, 4, 5})},
    {"Nn", seg({3, 4, 5})},
    {"Oo", seg({3, 4, 5, 6})},
    {"Pp", seg({0, 1, 2, 3, 4})},
    {"Qq", seg({0, 1, 2, 3, 5})},
    {"Rr", seg({3, 4})},
    {"Ss", seg({0, 1, 3, 5, 6})},
    {"Tt", seg({1, 3, 4, 6})},
    {"U", seg({1, 2, 4, 5, 6})},
    {"u", seg({4, 5, 6})},
    {"Vv", seg({1, 2, 4, 5, 6})},
    {"Ww", seg({0, 4, 5, 6})},
    {"Xx", seg({})},
    {"Yy", seg({1, 2, 3, 5, 6})},
    {"Zz", seg({})},
    {"-", seg({3})},
}};

SegmentFlags SegmentPattern(const QString &text)
{
    SegmentFlags flags{};
    if (text.size() != 1)
        return flags;
    const QChar c = text.at(0);
    // Rows are searched in table order, and the search stops at the first row whose text holds the
    // character.
    for (const SegmentCharRow &row : SegmentCharTable) {
        if (QLatin1String(row.Text).contains(c)) { // exact, case-sensitive
            for (int n = 0; n < 7; ++n)
                flags[static_cast<std::size_t>(n)] = row.Segments >> n & 1u;
            break;
        }
    }
    return flags;
}
