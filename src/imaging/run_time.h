#pragma once

#include <cmath>

// The picture routines' arithmetic. Their exact results (blends, conversions, truncations) depend on how a value is
// rounded, so the whole library rounds through these.

/// Rounds to the nearest whole number, halves to the even one, as every rounding of the library does.
inline long long RoundHalfEven(double value)
{
    return std::llrint(value);
}
