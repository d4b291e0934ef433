#include "views/rules/MinMaxIndex.h"

void MinMaxIndex::Clear()
{
    m_count = 0;
    m_open = {};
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
    // A block is kept once it is whole, which is all a run asks for; the block being filled
    // at each level is the open one. A value thus touches one level seven times in eight.
    Span span{v, v};
    int index = m_count++; // of the value, then of the block just made whole at each level
    for (std::size_t level = 0; level < m_levels.size(); ++level) {
        Span &open = m_open[level];
        if ((index & (Fan - 1)) == 0) {
            open = span;
        } else {
            open.Min = span.Min < open.Min ? span.Min : open.Min;
            open.Max = span.Max > open.Max ? span.Max : open.Max;
        }
        if ((index & (Fan - 1)) != Fan - 1)
            return;
        m_levels[level].push_back(open);
        span = open;
        index >>= FanBits;
    }
}
