#pragma once

#include "imaging/file_formats.h"

// PCX pictures, and multi-page PCX files: a table of up to 1023 page offsets, each page a whole PCX picture.

bool ReadPcx(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
/// Black and white pictures as one bit plane, palette and grey ones as eight bits with a palette, the rest as three
/// eight-bit planes; always run-length coded.
bool WritePcx(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
/// Reads the page FrameIndex of a multi-page file.
bool ReadMultiPagePcx(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                      bool paramsOnly);
/// The pages of a multi-page file from the stream's position; 0 when it is not one.
int CountPcxPages(TPVStream& stream);
