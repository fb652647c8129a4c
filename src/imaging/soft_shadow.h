#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/progress_record.h"

class TPVBitmap;

// Soft drop shadows made from a picture's alpha channel: the channel is blurred and moved by the offset, and where the
// picture itself is transparent the shadow colour is drawn with the blurred alpha. Partly transparent pixels are
// blended over the shadow beneath them.
//
// These are the plain routines behind the processing component's soft shadow: the component resolves its colour with
// TColorToRGB, saves its undo step and calls AddSoftShadowToBitmap on its work picture; the vector view calls
// AddSoftShadowRect around each object it redraws.

struct ShadowParameters {
    /// The standard deviation of the blur, in pixels.
    double Radius = 3;
    int OffsetX = 3;
    int OffsetY = 3;
    TRGB ShadowColor;
    /// 0 to 100, clamped: 100 draws the blurred alpha as it is, 0 a third of it.
    int Intensity = 100;
    /// Grows the canvas by the shadow's extent, the picture centred, so that the shadow fits beside it.
    bool AdaptSize = false;
};

/// The border the shadow needs around a picture: at least 1.
int SoftShadowExtent(int offsetX, int offsetY, double radius);

/// Adds the shadow to the whole picture (pv24RGB, or pv1g, where the shadow is always black). Other formats get no
/// composed pixels: their alpha channel is left as the shadow's mask. The blur reports its progress.
void AddSoftShadowToBitmap(TPVBitmap& bitmap, const ShadowParameters& shadow, void* sender,
                           const TPVProgressEvent& onProgress);

/// Adds the shadow of the object whose inclusive rectangle is given, blurring and composing only around it, and gives
/// the extent that the caller adds around the rectangle it redraws. A radius of 0 blurs once with the quick 3 x 3 box
/// blur and measures the extent as for radius 2. AdaptSize is not used.
int AddSoftShadowRect(TPVBitmap& bitmap, const ShadowParameters& shadow, int left, int top, int right, int bottom);

/// The processing unit's quick blur, its registered "Blur" filter (nine weights of 1, divisor 9), on the inclusive
/// rectangle of a pv8g picture, which must lie inside it. The neighbours of the rectangle's edge pixels are read from
/// the picture around it (the picture's own edge repeats outwards); only the rectangle changes.
void BoxBlur3x3Rect8(TPVBitmap& bitmap, int x1, int y1, int x2, int y2);
