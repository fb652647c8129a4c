#pragma once

#include "imaging/resample_filter.h"
#include "imaging/vector_objects.h"

class TPVBitmap;

// The drawing of vector objects onto bitmaps, on screen through the vector view and into pictures without one.

/// How objects are drawn into a picture.
struct TPVVDrawOptions {
    /// Draw supersampled and reduce with the settings' filter.
    bool Antialias = true;
    /// Convert a bitmap that is not 24-bit to 24 bit first.
    bool Make24Bit = true;
    /// Pen widths follow the zoom (in a picture the zoom is 1).
    bool ZoomObjectsWidth = true;
    /// The filter that stretches picture objects.
    TResampleFilter BitmapResampleFilter = rfNone;
};

/// Merges objects into the bitmap in its own pixels (bitmap coordinates, scale 1): every object of the layer in
/// painting order (hobj -3) or the one object; layer -1 takes each object whatever its layer. The objects stay.
void DrawObjectsToBitmap(TPVVectorObjects& objects, TPVBitmap& bitmap, int layer, int hobj,
                         const TPVVDrawOptions& options);
