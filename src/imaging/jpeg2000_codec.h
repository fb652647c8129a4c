#pragma once

#include "imaging/file_formats.h"

// JPEG 2000 pictures: the JP2 file (its boxes around a code stream) and the bare code stream. Each reader takes either
// kind, whatever it was called for, and sets the parameters' FileType to the kind it found.

bool ReadJpeg2000(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                  bool paramsOnly);
bool ReadJpeg2000CodeStream(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                            const TPVProgressContext& progress, bool paramsOnly);
/// Writes a JP2 file: grey or colour by the parameters' bits and samples, the alpha channel as an opacity component,
/// the resolution when the parameters give one; losslessly unless J2000Rate asks for a smaller file.
bool WriteJpeg2000(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
/// Writes the bare code stream of the same picture; it has no room for the resolution.
bool WriteJpeg2000CodeStream(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params,
                             const TPVProgressContext& progress);
