#pragma once

#include "imaging/progress_record.h"

class TPVBaseBitmap;
class TPVBitmap;

// Area-weighted bilinear (mode 0) and bicubic (mode 1) resampling, which the filtered resampler hands its two
// interpolating filters. The target keeps its size: each of its pixels is the area-weighted sum of the source pixels it
// overlaps, each sampled at the overlap's right and bottom boundary (not at pixel centres), by interpolation along the
// directions in which the picture grows and as the pixel itself along those in which it shrinks. Bicubic samples are
// clamped after the row pass and again after the column pass; the result is rounded halves to even. Rows are written
// top to bottom, and progress is reported after each. Each answers whether it did the work: false (another format,
// formats that differ, an empty side) leaves the target untouched, and the caller then resamples with the settings'
// default filter instead.

/// pv24RGB or pv8g, source and target of one format. alpha, one byte a pixel of the source's size, is read (never
/// changed) to choose sample colours: in a 24-bit bilinear enlargement whose four corners differ in alpha, the sample
/// takes the colour of the last corner that is more opaque than another.
bool ResampleInterpolated(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, void* sender,
                          const TPVProgressEvent& onProgress, int mode);
/// pvRGB48 or pv16g, source and target of one format.
bool ResampleInterpolated16(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                            const TPVProgressEvent& onProgress, int mode);
