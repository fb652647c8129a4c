#pragma once

#include <cstdint>

// The resampling filters. The codes are stored in settings, so each enumerator keeps its value.

/// How pixels are resampled. rfTriangle to rfLinear are kernels of the filtered two-pass resampler; the others are
/// routines of their own.
enum TResampleFilter : std::uint8_t {
    rfNone = 0,  ///< Nearest neighbour, without a kernel.
    rfTriangle = 1,
    rfHermite = 2,
    rfBell = 3,
    rfBSpline = 4,
    rfLanczos3 = 5,
    rfMitchell = 6,
    rfNearest = 7,
    rfLinear = 8,
    rfFastLinear = 9,  ///< Linear when enlarging, averaging runs when reducing.
    rfBilinear = 10,
    rfBicubic = 11,
    rfProjectBW = 12,  ///< One-bit reduction that keeps thin black lines.
    rfProjectWB = 13,  ///< One-bit reduction that keeps thin white lines.
};
