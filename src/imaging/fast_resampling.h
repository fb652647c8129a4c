#pragma once

#include "imaging/progress_record.h"

class TPVBaseBitmap;

// Resamplers that trade quality for speed, and those of one-bit pictures.
//
// The fast linear family interpolates between two neighbours along a direction that grows and averages a run of
// source pixels along one that shrinks, in fixed point with 17 fraction bits. Its averaging runs include their right
// and bottom ends, so neighbouring target pixels share a source column or row, and the last target pixel of a
// direction averages a single source pixel. Projection keeps thin black (or thin white) lines of one-bit pictures
// alive when they shrink. Every routine fills the whole target at the size its caller gave it; none changes a size.
// OnProgress is called with sender when it is set.

/// pv24RGB to pv24RGB. Nothing when either picture has no width or no height.
void ResampleFastLinear(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender, const TPVProgressEvent& onProgress);
/// One byte a pixel to one byte a pixel; the source has pixels.
void ResampleFastLinear8(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                         const TPVProgressEvent& onProgress);
/// pv16g to pv16g; the source has pixels.
void ResampleFastLinear16(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                          const TPVProgressEvent& onProgress);
/// A pv1g source into a pv24RGB grey target; the source has pixels. A picture that shrinks both ways is averaged
/// by ResampleRectAveraging.
void ResampleFastLinearMono(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                            const TPVProgressEvent& onProgress);
/// pv1g to pv1g. In black mode a target pixel is black when any source pixel of its block is; in white mode white
/// when any is. A target of another format becomes pv1g of its size. Returns the target.
TPVBaseBitmap& ProjectMonochrome(TPVBaseBitmap& source, TPVBaseBitmap& target, bool whiteMode, void* sender,
                                 const TPVProgressEvent& onProgress);
/// pv24RGB to pv1g, as ProjectMonochrome: black counts where red, green and blue are all below 128, white where all
/// are above 128. Returns the target.
TPVBaseBitmap& ProjectToMonochrome(TPVBaseBitmap& source, TPVBaseBitmap& target, bool whiteMode, void* sender,
                                   const TPVProgressEvent& onProgress);
/// Averages the inclusive rectangle x1..x2 by y1..y2 of a pv1g source into the whole pv24RGB target as grey. Nothing
/// when either picture has no width or no height.
void ResampleRectAveraging(TPVBaseBitmap& source, int x1, int y1, TPVBaseBitmap& target, int y2, int x2);
