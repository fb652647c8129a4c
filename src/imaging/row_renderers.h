#pragma once

#include "imaging/pixel_combine.h"

#include <cstdint>

class TPVBitmap;

// The row renderers behind TPVBitmap::RenderToPVBitmap, and the arithmetic that it shares with them. Only the
// zoomed drawing includes this.

namespace ZoomedRendering {

inline constexpr int kOneToOne = 16384;  ///< A step of one source pixel for each destination pixel.

/// One clipped draw: the source and destination corners, the inclusive destination rectangle x1..x2 by y1..y2 and
/// what is drawn there.
struct RenderJob {
    TPVBitmap* source = nullptr;
    TPVBitmap* dest = nullptr;
    std::uint8_t* const* rows = nullptr;
    const std::int32_t* xlut = nullptr;  // entry 0 belongs to column x1
    const std::int32_t* ylut = nullptr;  // entry 0 belongs to row y1
    int sx = 0, sy = 0, dx = 0, dy = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int xStep = 0, yStep = 0;
    bool duplicateRows = false;
    TPVRenderOperation operation = pvroCopy;
    bool blended = false;
    int transparency = 255;
    bool sourceAlpha = false;
    const std::uint8_t* alphaRow = nullptr;
    double opacity = 1;

    int Width() const { return x2 - x1 + 1; }
    bool OneToOne() const { return xStep == kOneToOne && yStep == kOneToOne; }
};

/// Draws the job's rectangle with the renderer of the source's pixel format; a format without one draws nothing.
void RenderRows(const RenderJob& job);

/// Trunc of a value that settings or stored layers may put anywhere: out of range it takes the nearer end, NaN is 0.
int TruncToInt(double value);
long long TruncToLong(double value);

}  // namespace ZoomedRendering
