#pragma once
// The small windows are laid out in twips, as they were designed; 15 twips make one pixel
// at 96 dots per inch.

#include <cmath>

namespace Twips
{

constexpr int PerPixel = 15;

/// Pixels for a length in twips, rounded to the nearest.
inline int Px(double twips)
{
    return static_cast<int>(std::lround(twips / PerPixel));
}

} // namespace Twips
