#pragma once

#include "imaging/file_formats.h"

// Vector objects files (type 25) and layers-and-objects files (type 27) as the input/output component reads them
// without a vector view: the objects are read into a store of the reader's own and drawn into the picture. A vector
// objects file becomes a white picture reaching to the right and bottom of its objects, with the objects of layer 0
// drawn in, anti-aliased; a layers-and-objects file has the objects of each layer drawn into that layer, and the
// picture is the layers merged. A component attached to a vector view hands the stream to the view instead, which
// keeps the objects as objects.

bool ReadVectorObjectsFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                           const TPVProgressContext& progress, bool paramsOnly);
bool ReadLayersAndObjectsFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                              const TPVProgressContext& progress, bool paramsOnly);
