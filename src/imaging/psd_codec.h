#pragma once

#include "imaging/file_formats.h"

// Photoshop pictures (PSD), read only, through the image manipulation library, which this file alone uses.
//
// The picture read is the file's composite, the flattened image that the file stores after its layers; the layers
// themselves are not read, so a PSD file is one picture. The library is told the format outright, after the content
// has shown "8BPS", so this entry never hands it another format to decode; and it works within fixed resource limits
// (memory, mapping, no disk, the picture's sides and area, one thread), so that a small hostile file cannot make it
// take gigabytes. Those limits are the library's own process-wide settings, set once on first use.
//
// The picture is pv24RGB, with the file's transparency as the alpha channel; a grey file read with the file's own
// format is pv8g.

bool ReadPsd(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
/// Whether the bytes at the stream's position (kept) start a PSD file: "8BPS" and version 1 (2 for the large form).
bool IsPsdStream(TPVStream& stream);
