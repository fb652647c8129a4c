#pragma once

#include "imaging/pixel_formats.h"

class TPVBitmap;

// Rows of a picture between pv24RGB and pvCIELab, and from pvCIELab to pv32RGB, for pictures of the same size. Other
// pairs with pvCIELab go through pv24RGB, which the format change arranges.
void ConvertLabRows(TPVBitmap& dest, TPVBitmap& source);
/// Whether the rows of a picture in format from can be turned into format to where they are: pv24RGB and pvCIELab,
/// both ways, have three bytes a pixel, and each pixel is read before it is written.
bool LabConvertsInPlace(TPVPixelFormat from, TPVPixelFormat to);
/// Converts the rows of bitmap, in one of the formats of LabConvertsInPlace, to the other, where they are; the caller
/// then gives the bitmap its new format.
void ConvertLabRowsInPlace(TPVBitmap& bitmap, TPVPixelFormat to);
