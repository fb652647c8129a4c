#pragma once

#include <array>
#include <cstdint>

// A smooth rise from 0 to 128 over the 256 values of a channel: entry i is Round(64 − 64 × cos(i × π / 255)), halves to
// even. One of the pixel combine operations adds the ramp values of its two channels.

using CosineRampTable = std::array<std::int32_t, 256>;

/// The table, made once on the first call (from any thread) and never changed afterwards.
const CosineRampTable& CosineRamp();
