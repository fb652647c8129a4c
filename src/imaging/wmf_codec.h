#pragma once

#include "imaging/file_formats.h"

// Windows metafiles, drawn into a picture. The size asked before the load (the parameters' Width and Height, either
// one 0 or less for the other side in proportion) is the picture's; with none the metafile's own size at 96 dots an
// inch.

bool ReadWmf(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
