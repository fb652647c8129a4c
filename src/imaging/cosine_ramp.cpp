/*
 * Fills the ramp in a function-local static, which C++ initialises once even when several threads
 * make the first call together.
 */
#include "imaging/cosine_ramp.h"

#include "imaging/number_helpers.h"

#include <cmath>
#include <numbers>

const CosineRampTable& CosineRamp()
{
    static const CosineRampTable table = [] {
        CosineRampTable ramp{};
        for (int i = 0; i < 256; ++i)
            ramp[i] = static_cast<std::int32_t>(Round(64 - 64 * std::cos(i * std::numbers::pi / 255)));
        return ramp;
    }();
    return table;
}
