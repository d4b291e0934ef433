#pragma once
// A plain model of a difference with its marks, for the tests and the fuzz targets: the
// steps as they decide, in order, and no routine of the program called. Each caller reads
// numbers and writes the difference its own plain way; Text is QString or std::string.

#include <cmath>

namespace PlainDiffTemp
{

/// a − b: a after the range test (rangeTested), b as it is; an empty b asks for the range
/// test alone, an empty a stays empty. single(t) reads a number of the grammar in single
/// precision, infinite beyond it (an optional, empty for any other text); digits(d) writes
/// a finite difference.
template <class Text, class RangeTested, class Single, class Digits>
Text Of(const Text &a0, const Text &b, RangeTested rangeTested, Single single, Digits digits)
{
    const Text ofl("OFL");
    const Text negOfl(" -OFL");
    const Text open("OPEN");
    const Text a = rangeTested(a0);
    if (b == Text() || a == Text())
        return a;
    // A text that is neither a number nor a mark is no reading, as an open input is none.
    const auto reading = [&](const Text &t) {
        return t == ofl || t == negOfl || t == open || bool(single(t));
    };
    if (a == open || b == open || !reading(a) || !reading(b))
        return open;
    if (a == ofl)
        return ofl;
    if (a == negOfl)
        return b == negOfl ? ofl : negOfl;
    if (b == negOfl)
        return ofl;
    if (b == ofl)
        return negOfl;
    const float d = *single(a) - *single(b);
    if (std::isnan(d))
        return open;
    if (std::isinf(d))
        return d > 0 ? ofl : negOfl;
    return digits(d);
}

} // namespace PlainDiffTemp
