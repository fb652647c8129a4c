#pragma once

#include "imaging/file_formats.h"

// The formats read or written through Qt's image plugins: the portable bit, grey and pixel maps (written only; the
// library reads them itself) and wireless bitmaps.

/// Black and white pictures as a bit map, grey ones as a grey map, the rest as a pixel map.
bool WritePxm(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
bool ReadWbmp(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly);
/// Wireless bitmaps hold black and white only: other pictures are reduced to it at the middle grey.
bool WriteWbmp(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
