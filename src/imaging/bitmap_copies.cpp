#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/library_context.h"
#include "imaging/raster_image.h"
#include "imaging/raster_image_helpers.h"
#include "imaging/raster_row_depths.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

// Whole copies into a picture: from another picture, from a raster image and from a drawing picture.
//
// A copy never leaves a format recorded over rows of another: into raster-image storage, a format that a raster image
// cannot hold (16-bit grey, float, CMYK, 48-bit colour, Lab) moves the copy to memory, and the rows there keep the
// image's own 32-bit alignment, whatever alignment the source had, since the image decides where its rows start.
//
// Rows are copied in picture order, so the copy reads the right way up whichever way the source keeps its rows; the
// source's reversed-rows flag is therefore not taken. Two file-stored pictures of the same row length are copied file
// to file in large pieces, which costs neither a mapping per row nor resident memory.

namespace {

bool FitsRasterImage(TPVPixelFormat format)
{
    return format == pv1g || format == pv8p || format == pv8g || format == pv24RGB || format == pv32RGB;
}

bool FileStored(TPVBitmap& bitmap)
{
    return bitmap.Location() == pvFile && bitmap.FileBuffer().IsAllocated() && !bitmap.IsVirtual();
}

// Copies every row of source into dest, which has source's size and format; the source is read, the destination only
// written, for the length of the copy.
void CopyAllRows(TPVBitmap& source, TPVBitmap& dest)
{
    if (dest.IsEmpty() || source.IsEmpty())
        return;
    const TPVAccess sourceAccess = source.Access;
    const TPVAccess destAccess = dest.Access;
    source.Access = kAccessRead;
    dest.Access = kAccessWrite;
    const int height = std::min(source.GetHeight(), dest.GetHeight());
    if (FileStored(source) && FileStored(dest) && source.RowLen64() == dest.RowLen64()) {
        source.ReleaseAllMappedRows();
        dest.ReleaseAllMappedRows();
        source.FileBuffer().CopyTo(dest.FileBuffer(), source.RowLen64() * height, 0);
    } else {
        const auto bytes = static_cast<std::size_t>(std::min(source.RowLen64(), dest.RowLen64()));
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = source.Scanline(y);
            std::uint8_t* to = dest.Scanline(y);
            if (from && to)
                std::memcpy(to, from, bytes);
        }
    }
    source.Access = sourceAccess;
    dest.Access = destAccess;
}

}  // namespace

void TPVBitmap::Assign(TPVBaseBitmap& base)
{
    auto* source = dynamic_cast<TPVBitmap*>(&base);
    if (!source || source == this)
        return;
    forceReallocate_ = true;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const TPVPixelFormat format = source->GetPixelFormat();
    if (location_ == pvTBitmap) {
        if (source->IsEmpty())
            return;
        if (!FitsRasterImage(format)) {
            FreeImage(true);
            location_ = pvMemory;
        }
    }
    rowAlignment_ = location_ == pvTBitmap ? 32 : source->rowAlignment_;
    if (Allocate(width, height, format)) {
        CopyAllRows(*source, *this);
        // Allocating clears Full, so the source's flag is taken only now.
        Full = source->Full;
    }
    forceReallocate_ = true;

    if (!IsAlpha) {
        if (source->AlphaChannel && !IsEmpty()) {
            if (!AlphaChannel) {
                AlphaChannel = std::make_unique<TPVBitmap>(*context_, memory_);
                AlphaChannel->IsAlpha = true;
                AlphaChannel->MemoryThreshold = MemoryThreshold;
                AlphaChannel->SetLocationField(location_ == pvTBitmap ? pvMemory : location_);
            }
            AlphaChannel->Assign(*source->AlphaChannel);
        } else {
            RemoveAlphaChannel(false, 0);
        }
    }
    source->CopyPaletteTo(*this);
    MonoConversion = source->MonoConversion;
    ValueRangeMin = source->ValueRangeMin;
    ValueRangeMax = source->ValueRangeMax;
    ColorOffsets = source->ColorOffsets;
    OffsetsActive = source->OffsetsActive;
    Contrast = source->Contrast;
    ColorProfile = source->ColorProfile;
}

void TPVBitmap::AssignImage(TPVBaseBitmap& base)
{
    auto& source = dynamic_cast<TPVBitmap&>(base);
    if (&source == this || source.IsEmpty())
        return;
    forceReallocate_ = true;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const TPVPixelFormat format = source.GetPixelFormat();
    // The alpha channel stays as it is, also when its size no longer matches: callers that change the size replace it.
    std::unique_ptr<TPVBitmap> alpha = std::move(AlphaChannel);
    if (location_ == pvTBitmap && !FitsRasterImage(format)) {
        FreeImage(false);
        location_ = pvMemory;
    }
    if (location_ == pvTBitmap)
        rowAlignment_ = 32;
    if (Allocate(width, height, format))
        CopyAllRows(source, *this);
    Full = false;
    forceReallocate_ = true;
    source.CopyPaletteTo(*this);
    // The source may be a temporary whose profile is the very holder that asked for the copy; copy it last.
    ColorProfile = source.ColorProfile;
    AlphaChannel = std::move(alpha);
}

std::unique_ptr<TPVBitmap> TPVBitmap::CreateCopy(TPVBaseBitmap& source)
{
    auto copy = std::make_unique<TPVBitmap>();
    copy->Assign(source);
    return copy;
}

// ---- From a raster image ----

void TPVBitmap::CopyFromTBitmap(RasterImage* image)
{
    if (!image)
        return;
    const int bits = image->Bits();
    const int width = image->Width();
    const int height = image->Height();
    if (location_ == pvTBitmap) {
        if (bits != 1 && bits != 24 && bits != 32 && !image->SetBits(24))
            return;
        if (!vclBitmap_) {
            vclBitmap_ = new RasterImage;
            vclBitmapExternal_ = false;
        }
        if (vclBitmap_ != image && !CopyTBitmapPixels(*image, *vclBitmap_))
            return;
        palette_.clear();
        paletteLength_ = 0;
        width_ = vclBitmap_->Width();
        height_ = vclBitmap_->Height();
        pixelFormat_ = vclBitmap_->Bits() == 1 ? pv1g : vclBitmap_->Bits() == 32 ? pv32RGB : pv24RGB;
        rowAlignment_ = 32;
        SetFormatFields();
        BuildVclRows();
        // An alpha channel of the old size would be read past its rows.
        AlphaChannel.reset();
        Full = false;
        return;
    }

    const QVector<QRgb>& colors = image->ColorTable();
    const bool monochrome =
        bits == 1 && colors.size() >= 2 && colors[0] == qRgb(0, 0, 0) && colors[1] == qRgb(255, 255, 255);
    enum class Rows { Copied, Indices1, Indices4, Rgb555, Rgb565 } rows = Rows::Copied;
    TPVPixelFormat format = pvNone;
    int paletteEntries = 0;
    switch (bits) {
    case 1:
        format = monochrome ? pv1g : pv8p;
        rows = monochrome ? Rows::Copied : Rows::Indices1;
        paletteEntries = monochrome ? 0 : 2;
        break;
    case 4:
        format = pv8p;
        rows = Rows::Indices4;
        paletteEntries = 16;
        break;
    case 8:
        format = pv8p;
        paletteEntries = 256;
        break;
    case 15:
        format = pv24RGB;
        rows = Rows::Rgb555;
        break;
    case 16:
        format = pv24RGB;
        rows = Rows::Rgb565;
        break;
    case 24: format = pv24RGB; break;
    case 32: format = pv32RGB; break;
    default: return;
    }
    if (Allocate(width, height, format)) {
        if (paletteEntries > 0)
            CopyPaletteFromVcl(image, paletteEntries);
        const std::int64_t sourceRow = (static_cast<std::int64_t>(width) * bits + 31) / 32 * 4;
        const auto bytes =
            static_cast<std::size_t>(std::min({rowLen_, sourceRow, std::int64_t{image->BytesPerLine()}}));
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = image->Row(y);
            std::uint8_t* to = Scanline(y);
            if (!from || !to)
                continue;
            switch (rows) {
            case Rows::Copied: std::memcpy(to, from, bytes); break;
            case Rows::Indices1: BitRowToIndices(from, to, width); break;
            case Rows::Indices4: NibbleRowToIndices(from, to, width); break;
            case Rows::Rgb555: Rgb555RowToBGR(from, to, width); break;
            case Rows::Rgb565: Rgb565RowToBGR(from, to, width); break;
            }
        }
    }
    Full = false;
}

// ---- From a drawing picture ----

void TPVBitmap::CopyFromDibbitmap(TPVDibbitmap* dib)
{
    if (!dib)
        return;
    TPVBaseBitmap& source = *dib;
    const int bits = source.GetBitCount();
    const TPVPixelFormat format = bits == 1 ? pv1g : bits == 8 ? pv8g : bits == 24 ? pv24RGB : pvNone;
    // Rows of any other depth have no format here to be copied into.
    if (format == pvNone)
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (location_ == pvTBitmap)
        rowAlignment_ = 32;
    if (!Allocate(width, height, format))
        return;
    const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(rowLen_, source.GetRowLen()));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = source.Scanline(y);
        std::uint8_t* to = Scanline(y);
        if (from && to)
            std::memcpy(to, from, bytes);
    }
    Full = false;
}
