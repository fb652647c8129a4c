#pragma once

#include "imaging/file_formats.h"

// The readers and writers of the formats that Qt's image plugins decode: icons and cursors, the portable bit, grey and
// pixel maps and wireless bitmaps.

bool ReadIco(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
bool ReadCur(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
/// The images of an icon file; 0 when it cannot be read.
int CountIcoImages(TPVStream& stream);
int CountCurImages(TPVStream& stream);
/// Black and white pictures as a bit map, grey ones as a grey map, the rest as a pixel map.
bool WritePxm(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
bool ReadWbmp(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly);
/// Wireless bitmaps hold black and white only: other pictures are reduced to it at the middle grey.
bool WriteWbmp(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
