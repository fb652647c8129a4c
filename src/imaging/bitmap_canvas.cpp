#include "imaging/bitmap.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

// Drawing on a picture: its rows move into a raster image, whose canvas then draws on them in place. Rows that cannot
// live there (float, CMYK, 48-bit and Lab pictures) stay where they were, and the caller gets no canvas.

RasterImage* TPVBitmap::GetVclBitmap()
{
    if (IsVirtual() || !SetLocation(pvTBitmap) || location_ != pvTBitmap || !vclBitmap_)
        return nullptr;
    ApplyRowOrderTransform();
    return vclBitmap_;
}

RasterCanvas* TPVBitmap::GetCanvas()
{
    RasterImage* image = GetVclBitmap();
    if (!image)
        return nullptr;
    // Whatever is drawn next may lower a sample, so every sample is no longer known to be at its maximum.
    Full = false;
    return &image->Canvas();
}

void TPVBitmap::ApplyRowOrderTransform()
{
    if (!vclBitmap_)
        return;
    RasterCanvas& canvas = vclBitmap_->Canvas();
    if (rowsReversed_)
        canvas.SetWorldTransform(QTransform(1, 0, 0, -1, 0, height_ - 1));
    else
        canvas.ResetWorldTransform();
}
