#pragma once

#include "imaging/progress_record.h"

class TPVBaseBitmap;
class TPVBitmap;

// Area-weighted bilinear (mode 0) and bicubic (mode 1) resampling, which the filtered resampler hands its two
// interpolating filters. Each answers whether it did the work: false leaves the target untouched, and the caller then
// resamples with the settings' default filter instead.

/// pv24RGB or pv8g, source and target of one format. alpha, of the source's size, is read to choose sample colours.
bool ResampleInterpolated(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, void* sender,
                          const TPVProgressEvent& onProgress, int mode);
/// pvRGB48 or pv16g, source and target of one format.
bool ResampleInterpolated16(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                            const TPVProgressEvent& onProgress, int mode);
