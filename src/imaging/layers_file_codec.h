#pragma once

#include "imaging/file_formats.h"

// Layers files as the input/output component reads them without a view: every layer is loaded into a layer list of
// the reader's own and the picture becomes the layers merged, while the parameters give the background layer's size.
// A component attached to an image view hands the stream to the view instead, which keeps the layers.

bool ReadLayersFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                    bool paramsOnly);
