#pragma once

#include "imaging/file_formats.h"

// Targa pictures, read by the library itself: colour-mapped, true-colour and grey files (types 1, 2 and 3) and their
// run-length coded forms (9, 10 and 11); pixels of 8, 15, 16, 24 or 32 bits and colour maps of 15, 16, 24 or 32 bits;
// every origin; the image ID field skipped; alpha from the descriptor's attribute bits, overruled by the extension
// area's alpha type where the file has one.
bool ReadTarga(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
               bool paramsOnly);
