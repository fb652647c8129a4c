#pragma once

class TPVBitmap;
class TPVMask;

// Cutting a selection out of a picture into a picture of the selection's bounding box.

/// Makes dest a picture of the mask's box in source's format, filled with background (as TPVBitmap::Fill takes it),
/// with the selected pixels of source and their alpha values copied in. Nothing when the mask is empty.
void CopySelectionWithBackground(TPVBitmap& source, TPVBitmap& dest, TPVMask& mask, int background);
