/*
 * Holds a picture of 1 or 24 bits a pixel in a RasterImage and presents it through the bitmap
 * interface. Until Allocate succeeds, and again after FreeDIB, the sizes are 0 and the pixel and
 * canvas pointers are null. The size changes only through a new allocation, and there is no
 * palette to read or set.
 */
#include "imaging/dib_bitmap.h"

#include "imaging/bit_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <cstring>
#include <limits>
#include <stdexcept>

TPVDibbitmap::TPVDibbitmap() = default;

TPVDibbitmap::~TPVDibbitmap()
{
    FreeDIB();
}

bool TPVDibbitmap::Allocate(int width, int height, int bitCount)
{
    if (width <= 0 || height <= 0 || (bitCount != 1 && bitCount != 24))
        return false;
    const std::int64_t rowLen = RowBytes(width, bitCount, 32);
    std::int64_t bytes = 0;
    if (rowLen <= 0 || rowLen > std::numeric_limits<int>::max() || !CheckedSizeProduct(rowLen, height, bytes))
        return false;
    // A request refused above leaves the old picture intact; from here on a failure leaves the
    // bitmap empty. Freeing first also avoids holding the old and new pixels at the same time.
    FreeDIB();
    // A picture whose pixels cannot be had is left empty rather than with a size and no rows, so that a caller that
    // goes on to copy rows copies none.
    auto image = std::make_unique<RasterImage>();
    if (!image->SetBits(bitCount) || !image->SetSize(width, height) || image->Image().isNull() ||
        image->BytesPerLine() != rowLen)
        return false;
    // The members are set together, only once the image is complete, so the sizes always describe
    // the image held.
    image_ = std::move(image);
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    rowLen_ = static_cast<int>(rowLen);
    return true;
}

// Pointers taken earlier from Bits, Scanline or Canvas must not be used after this, nor after an
// Allocate that got as far as freeing.
void TPVDibbitmap::FreeDIB()
{
    image_.reset();
    width_ = height_ = bitCount_ = rowLen_ = 0;
}

std::uint8_t* TPVDibbitmap::Bits() const
{
    return image_ ? image_->Row(0) : nullptr;
}

RasterCanvas* TPVDibbitmap::Canvas() const
{
    return image_ ? &image_->Canvas() : nullptr;
}

std::uint8_t* TPVDibbitmap::Scanline(int row)
{
    return image_ ? image_->Row(row) : nullptr;
}

int TPVDibbitmap::GetBitCount()
{
    return bitCount_;
}

int TPVDibbitmap::GetHeight()
{
    return height_;
}

int TPVDibbitmap::GetWidth()
{
    return width_;
}

void TPVDibbitmap::SetWidth(int)
{
    // Throws whatever the value, even the present width.
    throw std::runtime_error("Cannot resize TPVDibBitmap");
}

void TPVDibbitmap::SetHeight(int)
{
    throw std::runtime_error("Cannot resize TPVDibBitmap");
}

TPVPixelFormat TPVDibbitmap::GetPixelFormat()
{
    switch (bitCount_) {
    case 1: return pv1g;
    case 24: return pv24RGB;
    default: return pvNone;
    }
}

int TPVDibbitmap::GetRowLen()
{
    return rowLen_;
}

TPVRGB* TPVDibbitmap::GetPalette()
{
    // Callers must expect null here, in step with the palette length of 0.
    return nullptr;
}

void TPVDibbitmap::GetPaletteColor(int, TPVRGB& color)
{
    color = {};
}

void TPVDibbitmap::SetPaletteColor(int, std::uint32_t) {}

int TPVDibbitmap::GetPaletteLength()
{
    return 0;
}

bool TPVDibbitmap::Allocate(int width, int height, TPVPixelFormat format)
{
    switch (format) {
    case pv1g: return Allocate(width, height, 1);
    case pv24RGB: return Allocate(width, height, 24);
    default: return false;
    }
}

void TPVDibbitmap::Assign(TPVBaseBitmap& source)
{
    auto* dib = dynamic_cast<TPVDibbitmap*>(&source);
    // Self-assignment has to stop here, because Allocate would free the very pixels about to be
    // copied. A source of another type, or one without an image, leaves this picture unchanged.
    if (!dib || dib == this || !dib->image_)
        return;
    if (!Allocate(dib->width_, dib->height_, dib->bitCount_))
        return;
    // Equal width and bit count give both pictures the same row length, so whole rows can be
    // copied as bytes.
    for (int y = 0; y < height_; ++y)
        std::memcpy(Scanline(y), dib->Scanline(y), static_cast<std::size_t>(rowLen_));
}

void TPVDibbitmap::AssignImage(TPVBaseBitmap& source)
{
    Assign(source);
}

void TPVDibbitmap::CopyPaletteTo(TPVBitmap&) {}
