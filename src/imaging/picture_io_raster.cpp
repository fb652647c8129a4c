#include "imaging/bitmap.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"

// A component made for a raster image works on a picture of its own whose storage is that image, so that a load lands
// in the caller's pixels and a save writes them, without a copy either way.
std::unique_ptr<TPictavoIO> TPictavoIO::CreateForTBitmap(RasterImage& image)
{
    auto io = std::make_unique<TPictavoIO>();
    io->bitmap_->AttachTBitmap(&image, true);
    io->raster_ = &image;
    return io;
}

RasterImage* TPictavoIO::GetVclBitmap()
{
    if (RasterImage* own = bitmap_ ? bitmap_->VclBitmap() : nullptr; own && bitmap_->Location() == pvTBitmap)
        return own;
    return raster_;
}
