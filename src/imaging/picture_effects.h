#pragma once

#include "imaging/progress_record.h"

#include <cstdint>

class TPVBitmap;

// Three effects of the processing unit on pv24RGB pictures (other formats are left alone): a lens that refracts an
// elliptic area, concentric waves over the whole picture, and a bump map that lights a rectangle as if its grey
// levels were heights. The lens and the waves read from a copy of the picture in memory.

/// The displacement of the point (u, v) of an ellipse with half sizes a and b under a lens of the given refraction,
/// its height z the sphere's over the smaller half size (negative refraction: a hollow lens). The horizontal angle
/// takes the cosine of its ratio, the vertical one the arc cosine, which gives the lens its lopsided look.
void LensRefraction(double& dx, double& dy, double refraction, double a, double b, double u, double v);

/// Refracts the ellipse of width × height centred at (x, y), clipped to the picture. Nothing happens when
/// |refraction| is below 1; a refraction of 1 leaves every pixel in place. Progress after each column of the area.
void LensRect(TPVBitmap& bitmap, int x, int y, int width, int height, double refraction,
              const ProgressRec& progress = {});

/// Rings of the given amplitude and wavelength (pixels) around the centre, the phase in degrees; reflective rings
/// scale the distance from the centre instead of adding to it. Nothing happens for an amplitude or wavelength of 0.
/// Samples bilinearly; progress after each row.
void WaveEffect(TPVBitmap& bitmap, int amplitude, int waveLength, int phase, bool reflective,
                const ProgressRec& progress = {});

/// Lights the rectangle (x1, y1 inclusive; x2, y2 exclusive, clamped to the picture) with a light of lightColor (an
/// RGB-order integer) whose spot is centred at (lightX, lightY) and spreads over lightWidth × lightHeight; imagePercent
/// of each pixel is its own colour, the rest the light. Nothing happens when the light has no width or no height.
void BumpMapRect(TPVBitmap& bitmap, int lightX, int lightY, int lightWidth, int lightHeight, int imagePercent,
                 std::uint32_t lightColor, int x1, int y1, int x2, int y2, const ProgressRec& progress = {});
