#pragma once

#include <cstdint>

// The resampling filters. The codes are stored with views, layers and vector objects, so each keeps its value.

/// The filter that a resize or a zoomed drawing uses; rfNone copies the nearest pixel.
enum TResampleFilter : std::uint8_t {
    rfNone = 0,
    rfTriangle = 1,
    rfHermite = 2,
    rfBell = 3,
    rfBSpline = 4,
    rfLanczos3 = 5,
    rfMitchell = 6,
    rfNearest = 7,
    rfLinear = 8,
    rfFastLinear = 9,
    rfBilinear = 10,
    rfBicubic = 11,
    rfProjectBW = 12,
    rfProjectWB = 13,
};
