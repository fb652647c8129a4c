#pragma once

class TPVBitmap;

// Rows of a picture between pv24RGB and pvCIELab, and from pvCIELab to pv32RGB, for pictures of the same size. Other
// pairs with pvCIELab go through pv24RGB, which the format change arranges.
void ConvertLabRows(TPVBitmap& dest, TPVBitmap& source);
