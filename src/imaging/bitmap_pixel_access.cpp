// Single alpha values, fills of the whole picture or of a rectangle in any pixel format, and moving the rows from one
// storage place to another.
//
// A fill value arrives as a double and is truncated toward zero; the formats read it each in their own way: one-bit
// pixels set or clear, 8 and 16 bits take the low byte or word, the colour formats read it as a TColor (system
// colours resolved), and a float picture stores the double itself on Fill but the truncated value on FillRect.
//
// An alpha channel's Full flag after FillRect is kept exact without rescanning the channel each time: a value below 255
// clears it, 255 keeps a channel that was already full, and only 255 on a channel not known to be full scans it.
//
// SetLocation keeps the old storage aside until the new one is had, and hands it back unchanged when it is not. A
// 16-bit grey picture can only live in a raster image as 8-bit grey; its rows are converted on the way (the high byte
// of each word, as the picture reads them as colours) rather than copied byte for byte.

#include "imaging/bitmap.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/colour_helpers.h"
#include "imaging/lab_colour.h"
#include "imaging/library_context.h"
#include "imaging/raster_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The fill value truncated toward zero; NaN is 0 and values beyond 64 bits are clamped.
std::int64_t TruncatedValue(double value)
{
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (whole <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

bool IsWhite(TRGB colour)
{
    return colour.r == 255 && colour.g == 255 && colour.b == 255;
}

// One pixel of the value in the format, as bytes, for the formats of eight bits and more.
struct FillPixel {
    std::uint8_t bytes[8]{};
    int size = 0;
    bool keepFourthByte = false;
    bool full = false;
};

// The CMYK value comes through the settings of the filled picture's context.
FillPixel EncodeFill(TPVPictavoGlobalSettings& settings, TPVPixelFormat format, double value, std::int64_t v,
                     bool valueAsFloat)
{
    FillPixel pixel;
    const TRGB colour = TColorToRGB(static_cast<TColor>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu));
    switch (format) {
    case pv8p:
    case pv8g:
        pixel.size = 1;
        pixel.bytes[0] = static_cast<std::uint8_t>(v);
        pixel.full = v == 255;
        break;
    case pv16g: {
        pixel.size = 2;
        const auto word = static_cast<std::uint16_t>(v);
        std::memcpy(pixel.bytes, &word, 2);
        pixel.full = v == 65535;
        break;
    }
    case pv24RGB:
    case pv32RGB:
        pixel.size = format == pv24RGB ? 3 : 4;
        pixel.keepFourthByte = format == pv32RGB;
        pixel.bytes[0] = colour.b;
        pixel.bytes[1] = colour.g;
        pixel.bytes[2] = colour.r;
        pixel.full = IsWhite(colour);
        break;
    case pv32f: {
        pixel.size = 4;
        const float stored = valueAsFloat ? static_cast<float>(value) : static_cast<float>(v);
        std::memcpy(pixel.bytes, &stored, 4);
        pixel.full = valueAsFloat ? value == 1.0 : stored == 1.0f;
        break;
    }
    case pvCMYK: {
        pixel.size = 4;
        const std::uint32_t cmyk =
            RGBToCMYK(settings, static_cast<std::uint32_t>(colour.r) << 16 | colour.g << 8 | colour.b);
        std::memcpy(pixel.bytes, &cmyk, 4);
        pixel.full = IsWhite(colour);
        break;
    }
    case pvRGB48: {
        pixel.size = 6;
        const std::uint16_t words[3] = {static_cast<std::uint16_t>(colour.r * 257),
                                        static_cast<std::uint16_t>(colour.g * 257),
                                        static_cast<std::uint16_t>(colour.b * 257)};
        std::memcpy(pixel.bytes, words, 6);
        pixel.full = IsWhite(colour);
        break;
    }
    case pvCIELab: {
        pixel.size = 3;
        const std::uint32_t lab = RGBToLab({colour.b, colour.g, colour.r});
        pixel.bytes[0] = static_cast<std::uint8_t>(lab);
        pixel.bytes[1] = static_cast<std::uint8_t>(lab >> 8);
        pixel.bytes[2] = static_cast<std::uint8_t>(lab >> 16);
        pixel.full = IsWhite(colour);
        break;
    }
    default: break;
    }
    return pixel;
}

void WritePixels(std::uint8_t* at, const FillPixel& pixel, int count)
{
    if (!at || count <= 0)
        return;
    if (pixel.size == 1) {
        std::memset(at, pixel.bytes[0], count);
        return;
    }
    const int written = pixel.keepFourthByte ? 3 : pixel.size;
    for (int i = 0; i < count; ++i, at += pixel.size)
        std::memcpy(at, pixel.bytes, written);
}

// Sets or clears the bits of columns first to last of a one-bit row.
void WriteBits(std::uint8_t* row, int first, int last, bool set)
{
    for (int x = first; x <= last;) {
        if (x % 8 == 0 && x + 7 <= last) {
            const int bytes = (last + 1 - x) / 8;
            std::memset(row + x / 8, set ? 0xFF : 0, bytes);
            x += bytes * 8;
            continue;
        }
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        row[x / 8] = set ? row[x / 8] | bit : row[x / 8] & ~bit;
        ++x;
    }
}

}  // namespace

// ---- Alpha values ----

std::uint8_t TPVBitmap::GetAlphaPixel(int x, int y)
{
    if (IsAlpha)
        return GetPixel8(x, y);
    if (!AlphaChannel) {
        AlphaChannel = std::make_unique<TPVBitmap>(*context_, memory_);
        AlphaChannel->IsAlpha = true;
        AlphaChannel->Allocate(GetWidth(), GetHeight(), pv8g);
        AlphaChannel->Fill(255);
    }
    return AlphaChannel->GetPixel8(x, y);
}

void TPVBitmap::SetAlphaPixel(int x, int y, std::uint8_t value)
{
    if (!IsAlpha)
        GetAlphaPixel(x, y);
    TPVBitmap& target = IsAlpha ? *this : *AlphaChannel;
    if (std::uint8_t* row = target.Scanline(y))
        row[x] = value;
    if (value < 255) {
        target.Full = false;
        Full = false;
    }
}

// ---- Fills ----

void TPVBitmap::Fill(double value)
{
    const TPVPixelFormat format = GetPixelFormat();
    if (format < pv1g || format > pv32RGB || IsVirtual())
        return;
    const TPVAccess previousAccess = Access;
    Access = format == pv32RGB ? kAccessReadWrite : kAccessWrite;
    const std::int64_t v = TruncatedValue(value);
    bool full = false;
    if (format == pv1g) {
        for (int y = 0; y < height_; ++y)
            if (std::uint8_t* row = Scanline(y))
                std::memset(row, v != 0 ? 0xFF : 0, rowLen_);
        full = v != 0;
    } else {
        const FillPixel pixel = EncodeFill(context_->Settings(), format, value, v, true);
        if (pixel.size == 1) {
            for (int y = 0; y < height_; ++y)
                if (std::uint8_t* row = Scanline(y))
                    std::memset(row, pixel.bytes[0], rowLen_);
        } else if (pixel.keepFourthByte) {
            for (int y = 0; y < height_; ++y)
                WritePixels(Scanline(y), pixel, width_);
        } else if (height_ > 0) {
            std::vector<std::uint8_t> built(rowLen_);
            WritePixels(built.data(), pixel, width_);
            for (int y = 0; y < height_; ++y)
                if (std::uint8_t* row = Scanline(y))
                    std::memcpy(row, built.data(), rowLen_);
        }
        full = pixel.full;
    }
    // The last mapped row of a file-stored picture is written back while the access still allows writing.
    if (location_ == pvFile)
        ReleaseAllMappedRows();
    Access = previousAccess;
    Full = full;
}

void TPVBitmap::FillRect(int x1, int y1, int x2, int y2, double value)
{
    const TPVPixelFormat format = GetPixelFormat();
    if (format < pv1g || format > pv32RGB)
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    const std::int64_t v = TruncatedValue(value);
    const bool written = y2 >= y1 && x2 >= x1;
    if (written) {
        const FillPixel pixel = EncodeFill(context_->Settings(), format, value, v, false);
        for (int y = y1; y <= y2; ++y) {
            if (format == pv1g) {
                if (std::uint8_t* row = Scanline(y))
                    WriteBits(row, x1, x2, v != 0);
            } else {
                WritePixels(GetPixelPointer(y, x1, x2 - x1 + 1), pixel, x2 - x1 + 1);
            }
        }
        if (location_ == pvFile)
            ReleaseAllMappedRows();
    }
    if (IsAlpha && format == pv8g) {
        const auto stored = static_cast<std::uint8_t>(v);
        if (written && stored < 255)
            Full = false;
        else if (!Full)
            UpdateOpaqueFlag();
    }
}

// ---- Moving the storage ----

bool TPVBitmap::SetLocation(TPVLocation location)
{
    SyncIfVcl();
    if (location == location_ || IsVirtual())
        return true;
    if (IsEmpty()) {
        location_ = location;
        forceReallocate_ = true;
        return true;
    }
    forceReallocate_ = true;
    TPVBitmap old(*context_, memory_);
    MoveStorageTo(old);
    const TPVICC profile = old.ColorProfile;
    location_ = location;
    if (!Allocate(old.width_, old.height_, old.pixelFormat_)) {
        old.MoveStorageTo(*this);
        return false;
    }
    if (location_ == old.location_) {
        old.MoveStorageTo(*this);
        return true;
    }
    const bool wordsToBytes = old.pixelFormat_ == pv16g && pixelFormat_ == pv8g;
    const std::int64_t bytes = std::min(rowLen_, old.rowLen_);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* from = old.Scanline(y);
        std::uint8_t* to = Scanline(y);
        if (!from || !to)
            continue;
        if (wordsToBytes) {
            for (int x = 0; x < width_; ++x)
                to[x] = from[2 * x + 1];
        } else {
            std::memcpy(to, from, bytes);
        }
    }
    if (location_ == pvFile)
        ReleaseAllMappedRows();
    const int entries = std::min<int>(paletteLength_, std::min(palette_.size(), old.palette_.size()));
    std::copy_n(old.palette_.begin(), entries, palette_.begin());
    SyncVclPalette();
    IsAlpha = old.IsAlpha;
    AlphaChannel = std::move(old.AlphaChannel);
    ColorProfile = profile;
    return true;
}

void TPVBitmap::CopyPaletteFromVcl(RasterImage* image, int count)
{
    if (!image)
        return;
    if (palette_.empty()) {
        palette_.assign(256, TPVRGB{});
        paletteLength_ = 256;
    }
    if (palette_.size() < 256)
        palette_.resize(256, TPVRGB{});
    const QVector<QRgb>& colors = image->ColorTable();
    const int entries = std::min({count, 256, static_cast<int>(colors.size())});
    for (int i = 0; i < entries; ++i)
        palette_[i] = {static_cast<std::uint8_t>(qBlue(colors[i])), static_cast<std::uint8_t>(qGreen(colors[i])),
                       static_cast<std::uint8_t>(qRed(colors[i]))};
}
