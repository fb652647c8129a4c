/*
 * Brings a picture into one of four sample formats on construction and derives colour space, bit
 * depth, colour table and row size from the format that results. Row then serves the samples line
 * by line, rearranging only colour rows. A separate function turns a pixel size into points.
 */
#include "imaging/page_image_samples.h"

#include "imaging/global_settings.h"
#include "imaging/io_params.h"

#include <cstring>

namespace {

TPVPixelFormat PageFormat(TPVPixelFormat source)
{
    switch (source) {
    case pv1g:
    case pv8p:
    case pv8g: return source;
    case pv16g:
    case pv32f: return pv8g;
    default: return pv24RGB;
    }
}

}  // namespace

TPVPageImageSamples::TPVPageImageSamples(TPVBitmap& bitmap)
    : picture_(bitmap, PageFormat(bitmap.GetPixelFormat()),
               FormatBit(pv1g) | FormatBit(pv8p) | FormatBit(pv8g) | FormatBit(pv24RGB))
{
    // Without a picture the members keep their defaults: size 0, no palette and no row buffer.
    if (!picture_.IsValid())
        return;
    width_ = picture_->GetWidth();
    height_ = picture_->GetHeight();
    switch (picture_->GetPixelFormat()) {
    case pv1g:
        colourSpace_ = TPVPageColourSpace::Grey;
        bits_ = 1;
        break;
    case pv8g: colourSpace_ = TPVPageColourSpace::Grey; break;
    case pv8p:
        colourSpace_ = TPVPageColourSpace::Indexed;
        // The table is 768 bytes however short the palette is; the zeros stand wherever the loop
        // stops early.
        palette_.fill('\0', 256 * 3);
        for (int i = 0; i < 256 && i < picture_->GetPaletteLength(); ++i) {
            TPVRGB colour;
            picture_->GetPaletteColor(i, colour);
            palette_[i * 3] = static_cast<char>(colour.r);
            palette_[i * 3 + 1] = static_cast<char>(colour.g);
            palette_[i * 3 + 2] = static_cast<char>(colour.b);
        }
        break;
    default: colourSpace_ = TPVPageColourSpace::RGB; break;
    }
    // Rounded up to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2. The cast comes first so
    // that the product is computed in 64 bits.
    rowBytes_ = (static_cast<std::int64_t>(width_) * Components() * bits_ + 7) / 8;
    row_.resize(static_cast<std::size_t>(rowBytes_));
}

// Colour rows are stored blue first, so they are turned round in row_, which the next call
// overwrites; other rows are returned as a pointer into the picture itself.
const std::uint8_t* TPVPageImageSamples::Row(int y)
{
    const std::uint8_t* stored = picture_->Scanline(y);
    if (colourSpace_ != TPVPageColourSpace::RGB)
        return stored;  // grey, one-bit and index rows are stored as the page formats want them
    for (int x = 0; x < width_; ++x) {
        row_[x * 3] = stored[x * 3 + 2];
        row_[x * 3 + 1] = stored[x * 3 + 1];
        row_[x * 3 + 2] = stored[x * 3];
    }
    return row_.data();
}

TPVPageSize PageSizeAtResolution(int width, int height, const TPVIOParams& params,
                                 const TPVPictavoGlobalSettings& settings)
{
    // Each axis falls back separately, to the settings and then to 300. At 300, 600 pixels make
    // 144 points.
    const int dpiX = params.DpiX > 0 ? params.DpiX : (settings.DefaultDpiX > 0 ? settings.DefaultDpiX : 300);
    const int dpiY = params.DpiY > 0 ? params.DpiY : (settings.DefaultDpiY > 0 ? settings.DefaultDpiY : 300);
    return {width * 72.0 / dpiX, height * 72.0 / dpiY};
}
