#pragma once
// The smallest and largest of any run of a long value list, found without walking the
// run: minima and maxima kept per block of 8 values, per block of 8 blocks, and so on.
// A chart draws 100,000 samples on a few hundred pixels by asking it once per pixel; the
// small blocks keep the values read at a run's ends to a cache line or two.

#include <array>
#include <limits>
#include <vector>

class MinMaxIndex
{
  public:
    /// Values per block of the finest level; a run that starts and ends on multiples of it
    /// is answered from the blocks alone.
    static constexpr int BlockSize = 8;

    /// Forgets every value.
    void Clear();
    /// Room for n values, so a long rebuild does not grow the blocks step by step.
    void Reserve(int n);
    /// Takes the next value at the end of the list.
    void Append(double v);
    int Count() const { return m_count; }

    /// Minimum and maximum of the values [first, last); leaf(i) gives value i. False (and
    /// nothing written) for an empty run.
    template <class Leaf>
    bool Range(int first, int last, Leaf leaf, double &min, double &max) const;

  private:
    static constexpr int FanBits = 3;
    static constexpr int Fan = 1 << FanBits;
    static_assert(Fan == BlockSize, "the finest blocks are the fan's");
    static constexpr int Levels = 7; // blocks of 8 up to 2,097,152 values

    struct Span {
        double Min;
        double Max;
    };
    // 16 bytes per block of 8 values, and a seventh more for the levels above: under 2.3
    // bytes a value.
    static_assert(sizeof(Span) == 16 && BlockSize == 8, "the blocks take 2 bytes a value");

    int m_count = 0;
    std::array<std::vector<Span>, Levels> m_levels; // whole blocks only
    std::array<Span, Levels> m_open{};              // the block being filled at each level
};

template <class Leaf>
bool MinMaxIndex::Range(int first, int last, Leaf leaf, double &min, double &max) const
{
    if (first < 0)
        first = 0;
    if (last > m_count)
        last = m_count;
    if (first >= last)
        return false;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    int i = first;
    while (i < last) {
        // The largest block that starts at i and ends inside the run; a single value else.
        int level = -1;
        int size = 1;
        for (int k = 0, shift = FanBits; k < Levels; ++k, shift += FanBits) {
            const int s = 1 << shift;
            if ((i & (s - 1)) != 0 || i + s > last)
                break;
            level = k;
            size = s;
        }
        if (level < 0) {
            const double v = leaf(i);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        } else {
            const Span &span =
                m_levels[std::size_t(level)][std::size_t(i >> (FanBits * (level + 1)))];
            lo = span.Min < lo ? span.Min : lo;
            hi = span.Max > hi ? span.Max : hi;
        }
        i += size;
    }
    min = lo;
    max = hi;
    return true;
}
