#pragma once

#include <array>

// Cubic convolution with the kernel parameter -1: the interpolating curve through four samples at the positions -1,
// 0, 1 and 2 that passes through the two middle ones. The resamplers and the smooth rotations weight their
// neighbours with it.

/// The weights of the samples at -1, 0, 1 and 2 for the fraction t between the middle two: -t(1 - t)^2,
/// 1 - 2t^2 + t^3, t(1 + t - t^2) and -t^2(1 - t). They add up to 1.
inline std::array<double, 4> CubicWeights(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {-t + 2 * t2 - t3, 1 - 2 * t2 + t3, t + t2 - t3, -t2 + t3};
}

/// The curve through a, b, c and d (at -1, 0, 1 and 2) at the fraction t, clamped to low .. high.
double CubicInterpolate(double a, double b, double c, double d, double t, double low, double high);
