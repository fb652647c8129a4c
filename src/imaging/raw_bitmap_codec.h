#pragma once

#include "imaging/file_formats.h"

// The raw bitmap format: a file that holds one picture's raw record, every pixel format, palette and alpha channel
// stored exactly as in memory.

bool ReadRawBitmap(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                   bool paramsOnly);
bool WriteRawBitmap(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
