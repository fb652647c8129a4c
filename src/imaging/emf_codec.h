#pragma once

#include "imaging/file_formats.h"

// Enhanced metafiles, drawn into a picture at the size asked before the load (the parameters' Width and Height,
// either one 0 or less for the other side in proportion), or else at the size of the file's bounds.

bool ReadEmf(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
