#pragma once

#include "imaging/progress_record.h"
#include "imaging/resample_filter.h"

#include <vector>

class TPVBaseBitmap;
class TPVBitmap;

// The resampling engine: scales the pixels of one picture into another whose size the caller has set.
//
// The kernel filters use the separable two-pass scheme: a horizontal pass from the source into a work picture of the
// target's width and the source's height, then a vertical pass into the target. Each target index has a list of
// source indices and weights, built once per call, with 8 fraction bits; indices beyond an edge are mirrored back into
// the picture. The horizontal pass of 24-bit pictures runs on one thread per processor core, each on its own band of
// rows; a source whose rows come from a temporary file, or from a caller's row provider, is read on one thread, since
// its row access is not safe from several. Progress of that pass comes from the first thread, directly, so a handler
// must be safe on a worker thread.

/// The kernel of a table filter at x, and its support radius; rfTriangle to rfLinear only.
double ResampleKernel(TResampleFilter filter, double x);
double ResampleSupport(TResampleFilter filter);

/// A contribution: a source index and its weight, 256 being one.
struct TResampleContribution {
    int Pixel = 0;
    int Weight = 0;
};

/// The contribution list of each target index along one axis of source size n and target size m.
std::vector<std::vector<TResampleContribution>> BuildContributions(int sourceSize, int targetSize,
                                                                   TResampleFilter filter);

/// Resamples any pixel format. Source and target of pv24RGB, or both pv8g or pv16g, keep their format; any other
/// source leaves a pv24RGB target (a TPVBitmap target is changed to it). alpha, the source's alpha channel, only
/// guides the bilinear and bicubic resampler; it is never resampled here. filter is never rfNone.
void ResampleWithFilter(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, void* sender,
                        const TPVProgressEvent& onProgress, TResampleFilter filter);
/// One byte a pixel (an alpha channel or pv8g) into one byte a pixel. No progress.
void ResampleKeepingAlpha(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter);
/// pv16g into pv16g. No progress.
void ResampleGray16(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter);
/// A pv1g source: into a pv1g target with the two projection filters, else into a pv24RGB grey target. The caller
/// gives the target that format. No progress.
void ResampleMonochrome(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter);
/// Nearest neighbour between pictures of one pixel format; a pv8p source hands its palette on.
void ResampleNearest(TPVBaseBitmap* source, TPVBaseBitmap* target, void* sender, const TPVProgressEvent& onProgress);
/// Fills a TPVBitmap target with the colour of pixel (0, 0) of a TPVBitmap source; nothing for other pictures.
void FillFromFirstPixel(TPVBaseBitmap& source, TPVBaseBitmap& target);
