/*
 * Keeps the minimum and maximum of appended values per block at several levels, each level's
 * blocks wider than the last by a shift of FanBits more bits of the sample index.
 */
#include "views/MinMaxIndex.h"

void MinMaxIndex::Clear()
{
    m_count = 0;
    for (auto &level : m_levels)
        level.clear();
}

void MinMaxIndex::Reserve(int n)
{
    int blocks = n;
    for (auto &level : m_levels) {
        blocks = (blocks + Fan - 1) / Fan;
        level.reserve(std::size_t(blocks));
    }
}

void MinMaxIndex::Append(double v)
{
    const int index = m_count++;
    int shift = FanBits;
    for (auto &level : m_levels) {
        const std::size_t block = std::size_t(index >> shift);
        // Indices only grow, so a block index equal to the level's size opens that block with this
        // value.
        if (block == level.size()) {
            level.push_back({v, v});
        } else {
            Span &span = level[block];
            span.Min = v < span.Min ? v : span.Min;
            span.Max = v > span.Max ? v : span.Max;
        }
        shift += FanBits;
    }
}
