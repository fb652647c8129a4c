#include "imaging/interpolated_resampling.h"

// The interpolating resamplers are not part of the library yet: both answer that they did nothing, so that every
// bilinear and bicubic request is served by the default filter.

bool ResampleInterpolated(TPVBaseBitmap&, TPVBaseBitmap&, TPVBitmap*, void*, const TPVProgressEvent&, int)
{
    return false;
}

bool ResampleInterpolated16(TPVBaseBitmap&, TPVBaseBitmap&, void*, const TPVProgressEvent&, int)
{
    return false;
}
