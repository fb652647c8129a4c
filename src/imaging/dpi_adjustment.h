#pragma once

#include <memory>

class TPVBitmap;
class TPVIOParams;

/// Makes a picture whose two resolutions differ square again: the smaller side is rescaled to the larger side's
/// resolution (a picture wider than high gets height / DpiY × DpiX rows and DpiY := DpiX, any other picture gets
/// width / DpiX × DpiY columns and DpiX := DpiY), and params takes the new resolution. With filtered the new picture is
/// 24-bit, resampled with the global settings' filter; otherwise it keeps the source's pixel format, by nearest
/// neighbour. An alpha channel is rescaled alongside. Null, and params unchanged, when the resolutions are equal, one
/// is not above 0, or the picture is empty: the picture then stands as it is.
std::unique_ptr<TPVBitmap> AdjustBitmapDPI(TPVBitmap& bitmap, TPVIOParams& params, bool filtered);
