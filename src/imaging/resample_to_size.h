#pragma once

#include "imaging/progress_record.h"
#include "imaging/resample_filter.h"

class TPVBitmap;

// The size rules of resampling, and the choice of resampler for a pair of pictures.
//
// A requested side of -1 follows the other side in the picture's proportions, 0 keeps the picture's side, and any
// other value counts by its absolute value; every side is at least one pixel. Fit places the picture's proportions
// inside the requested box instead, enlarging when the box is larger. Sizes are computed in 64 bits, so a side times
// the other picture side cannot overflow.

/// The size that a resample of an origWidth x origHeight picture to width x height gives, by the rules above. Fit is
/// off when a requested side is below 1; two negative sides stay as they are.
void ComputeNewSize(int& width, int& height, int origWidth, int origHeight, bool fit);

/// Scales source into target, which the caller has allocated at the new size in the source's format. The same size is
/// a full copy, alpha channel included. rfNone takes the nearest pixel; a pv1g source gives a pv1g target with the two
/// projection filters and a grey pv24RGB one with the others; any other source goes through the filter. A source
/// alpha channel is scaled into the target's with the same filter (nearest for rfNone), and the target's keeps its
/// fully-opaque flag.
void ResizeBitmapTo(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter, const TPVProgressEvent& onProgress,
                    void* sender);

/// Scales the bitmap in place to newWidth x newHeight through a copy. Nothing for an empty bitmap, a side below 1 or
/// the bitmap's own size.
void ResampleInPlace(TPVBitmap& bitmap, TResampleFilter filter, int newWidth, int newHeight,
                     const TPVProgressEvent& onProgress, void* sender);

/// Scales source into target at the size ComputeNewSize gives for the requested one, allocating target in the
/// source's format with its colour profile; source is not changed. False, with target untouched, when source has no
/// pixels or the size is not a picture (two negative sides stay negative).
bool ResampleBitmapTo(TPVBitmap& source, TPVBitmap& target, int width, int height, TResampleFilter filter, bool fit,
                      const TPVProgressEvent& onProgress, void* sender);
/// Scales the bitmap itself: through a temporary from ResampleBitmapTo, whose whole content it then takes. Nothing
/// when the bitmap has no pixels or the requested size is its own.
bool ResampleBitmap(TPVBitmap& bitmap, int width, int height, TResampleFilter filter, bool fit,
                    const TPVProgressEvent& onProgress, void* sender);
