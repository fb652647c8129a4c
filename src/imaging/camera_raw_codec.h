#pragma once

#include "imaging/file_formats.h"

/// Reads a camera's raw file: the developed picture in 24 bits (half its width and height with Params.RawHalfSize), or
/// with Params.UseEmbeddedThumbnail the picture the camera stored beside it, when there is one. Orientation is applied.
bool ReadCameraRaw(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                   bool paramsOnly);
