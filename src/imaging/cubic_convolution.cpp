#include "imaging/cubic_convolution.h"

#include <algorithm>
#include <cmath>

namespace {

// The kernel at a distance of up to one sample, and between one and two samples.
double Inner(double x)
{
    x = std::fabs(x);
    return x * x * x - 2 * x * x + 1;
}

double Outer(double x)
{
    x = std::fabs(x);
    return -x * x * x + 5 * x * x - 8 * x + 4;
}

}  // namespace

double CubicInterpolate(double a, double b, double c, double d, double t, double low, double high)
{
    const double value = Outer(t + 1) * a + Inner(t) * b + Inner(t - 1) * c + Outer(t - 2) * d;
    return std::clamp(value, low, high);
}
