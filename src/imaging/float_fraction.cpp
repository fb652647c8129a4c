/*
 * Tries the special inputs first (NaN, too large, whole, tiny), then walks the continued fraction
 * of the magnitude and puts the sign back on the numerator at the end.
 */
#include "imaging/float_fraction.h"

#include <cmath>
#include <limits>

namespace {

constexpr int32_t kLargest = 999'999'999;

bool FitsInt32(double value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

void FloatToFraction(double value, double tolerance, int32_t& numerator, int32_t& denominator)
{
    if (std::isnan(value)) {
        numerator = 0;
        denominator = 1;
        return;
    }
    const int32_t sign = value < 0 ? -1 : 1;
    const double v = std::fabs(value);
    denominator = 1;
    if (v > 1E19 || !FitsInt32(std::trunc(v))) {
        numerator = sign * kLargest;
        return;
    }
    if (v == std::trunc(v)) {
        numerator = sign * static_cast<int32_t>(v);
        return;
    }
    if (v < 1E-19) {
        numerator = sign;
        denominator = kLargest;
        return;
    }
    // The whole part over 1 is the first candidate, so there is an answer even if the first step
    // already breaks out.
    int64_t bestP = static_cast<int64_t>(v);
    int64_t bestQ = 1;
    int64_t q = 1, qBefore = 0;
    double f = v;
    for (;;) {
        // The remainder is never 0 here: whole values returned above, and the loop ends once f is
        // whole.
        f = 1 / (f - std::trunc(f));
        const double a = std::trunc(f);
        // Checked in floating point first: a partial quotient can be far beyond 64 bits.
        const double nextQ = a * static_cast<double>(q) + static_cast<double>(qBefore);
        if (!FitsInt32(nextQ))
            break;
        const int64_t qNext = static_cast<int64_t>(a) * q + qBefore;
        // The numerator is rounded from v and the new denominator instead of having its own
        // recurrence. For 0.75, the first round gives 1/1; then a is 3, qNext is 3 * 1 + 1 = 4 and
        // pNext is 3.
        const double pNext = std::trunc(v * static_cast<double>(qNext) + 0.5);
        if (!FitsInt32(pNext))
            break;
        bestP = static_cast<int64_t>(pNext);
        bestQ = qNext;
        if (std::fabs(v - pNext / static_cast<double>(qNext)) < tolerance || f == std::trunc(f))
            break;
        qBefore = q;
        q = qNext;
    }
    numerator = sign * static_cast<int32_t>(bestP);
    denominator = static_cast<int32_t>(bestQ);
}
