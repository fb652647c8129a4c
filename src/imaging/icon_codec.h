#pragma once

#include "imaging/file_formats.h"

// Icon and cursor files, read by the library itself: every image of the directory (the parameters' frame index chooses
// one), each a packed bitmap of 1, 4, 8, 16, 24 or 32 bits followed by its AND mask, or a PNG file. The AND mask
// becomes the alpha channel where the colour has none: always below 32 bits, and at 32 bits when every alpha byte is
// 0. A bitmap whose mask is cut off is refused.
bool ReadIco(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
bool ReadCur(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
/// The images in the directory of an icon or cursor file; 0 when it cannot be read.
int CountIcoImages(TPVStream& stream);
int CountCurImages(TPVStream& stream);
