#pragma once

#include "imaging/file_formats.h"

// The portable bit, grey and pixel maps, read by the library itself: P1 to P6, plain (decimal text) and raw (bytes),
// any maximum value from 1 to 65535, and comments wherever white space may stand. A bit map becomes pv1g, a grey map
// pv8g (pv16g above 8 bits), a pixel map pv24RGB (pvRGB48 above 8 bits), the values scaled to the full range.
bool ReadPxm(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
