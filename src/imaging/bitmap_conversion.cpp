// Changing a picture's pixel format, and its alpha channel.
//
// The conversions are the library's own integer formulas, not a general colour engine's: grey is the weighted sum of
// the global grey weights divided by 100, 16-bit grey and float grey use fixed luma weights, one-bit pictures come from
// an ordered 8 x 8 dither or, as the target's MonoConversion asks, from a threshold at the grey of the mean colour,
// and results are truncated. Float and ranged results are clamped to the target's range (NaN gives 0), so a float a
// little above 1.0 stays white instead of wrapping to black. Every conversion is one pass over the rows; the
// per-sample arithmetic that allows it is looked up in tables made once per call. Colour reduced to a palette takes
// the quantizer's palette, and the threshold reads the mean colour first: those two read the rows twice.
//
// The conversions run on the calling thread. Colour to grey, the one asked for most, has a row loop of its own.
//
// A format change rebuilds the storage around the old pixels. The old storage is kept aside until the new one is had
// and comes back unchanged when it is not, or when the pair of formats has no conversion in this library. A picture
// kept in a raster image stays there when the new format can live in one, and moves to memory otherwise, so that the
// recorded format always describes the rows.

#include "imaging/bitmap.h"
#include "imaging/bitmap_lab_conversion.h"
#include "imaging/black_white.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/colour_quantizer.h"
#include "imaging/global_settings.h"
#include "imaging/grey_row.h"
#include "imaging/library_context.h"
#include "imaging/ordered_dither.h"
#include "imaging/raster_image.h"
#include "imaging/row_bands.h"
#include "imaging/selection_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <typename T>
T Read(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
void Write(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

std::uint8_t FloatToByte(float v)
{
    if (!(v > 0))
        return 0;
    return v >= 1 ? 255 : static_cast<std::uint8_t>(v * 255);
}

std::uint16_t FloatToWord(float v)
{
    if (!(v > 0))
        return 0;
    return v >= 1 ? 65535 : static_cast<std::uint16_t>(v * 65535);
}

// Weighted grey of 8-bit samples through three product tables, with the weights of the given settings (those of the
// converted picture's context); the sum is divided by 100 and clamped to a byte.
struct GreyTable {
    explicit GreyTable(const TPVPictavoGlobalSettings& settings)
    {
        for (int i = 0; i < 256; ++i) {
            red[i] = settings.GreyWeightRed * i;
            green[i] = settings.GreyWeightGreen * i;
            blue[i] = settings.GreyWeightBlue * i;
        }
    }
    std::uint8_t operator()(int r, int g, int b) const
    {
        const int sum = red[r] + green[g] + blue[b];
        return static_cast<std::uint8_t>(std::clamp(sum / 100, 0, 255));
    }
    int red[256], green[256], blue[256];
};

std::uint16_t Grey16(int r, int g, int b)
{
    return static_cast<std::uint16_t>((54484 * r + 183241 * g + 19275 * b) / 1000);
}

float Luma(int r, int g, int b)
{
    return static_cast<float>((0.2126 * r + 0.7152 * g + 0.0722 * b) / 255);
}

// A one-bit row from a level 0..63 for each column: white where the matrix element of the pixel is below it.
template <typename Level>
void DitherRow(std::uint8_t* to, int width, int y, Level level)
{
    std::uint8_t threshold[8];
    for (int i = 0; i < 8; ++i)
        threshold[i] = static_cast<std::uint8_t>(BayerThreshold(i, y));
    for (int x0 = 0; x0 < width; x0 += 8) {
        const int n = std::min(8, width - x0);
        std::uint8_t byte = 0;
        for (int i = 0; i < n; ++i)
            if (threshold[i] < level(x0 + i))
                byte |= static_cast<std::uint8_t>(0x80 >> i);
        to[x0 >> 3] = byte;
    }
}

bool Bit(const std::uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

bool IsGreyOrBits(TPVPixelFormat f)
{
    return f == pv1g || f == pv8p || f == pv8g || f == pv16g || f == pv32f;
}

// Whether the pair is converted directly (not through pv24RGB).
bool Direct(TPVPixelFormat from, TPVPixelFormat to, int mono)
{
    // The threshold method reads grey, palette and 24-bit pictures itself; the rest reach it through pv24RGB.
    if (to == pv1g && mono != 0)
        return IsGreyOrBits(from) || from == pv24RGB;
    switch (from) {
    case pv1g:
    case pv8p:
    case pv8g:
    case pv16g:
    case pv32f: return to != pvCMYK && to != pvCIELab;
    case pv24RGB: return true;
    case pvCMYK:
    case pvCIELab: return to == pv24RGB || to == pv32RGB;
    case pvRGB48: return to != pv8p && to != pvCMYK && to != pvCIELab;
    case pv32RGB: return to == pv24RGB;
    default: return false;
    }
}

// Whether the pair converts, directly or through pv24RGB.
bool Available(TPVPixelFormat from, TPVPixelFormat to, int mono)
{
    if (from == to || from == pvNone || to == pvNone)
        return true;
    if (Direct(from, to, mono))
        return true;
    return from != pv24RGB && Available(from, pv24RGB, mono) && Available(pv24RGB, to, mono);
}

void GreyRampPalette(TPVBitmap& dest)
{
    for (int i = 0; i < 256; ++i)
        dest.SetPaletteColor(i, static_cast<std::uint32_t>(i) * 0x010101u);
}

// Grey to colour through the destination's value range, when it has one: clamped to the whole numbers of the range
// and stretched over 0..255. The range is then cleared.
std::vector<std::uint8_t> RangeTable(TPVBitmap& dest, int levels, int shift)
{
    std::vector<std::uint8_t> table(levels);
    const double span = dest.ValueRangeMax - dest.ValueRangeMin;
    if (span == 0) {
        for (int v = 0; v < levels; ++v)
            table[v] = static_cast<std::uint8_t>(v >> shift);
        return table;
    }
    // A range read from a file may hold any double; outside the integers (or NaN) it is taken to the nearest end,
    // which no level reaches anyway.
    const auto whole = [](double value) {
        if (std::isnan(value))
            return 0;
        return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    };
    const int lo = whole(dest.ValueRangeMin);
    const int hi = whole(dest.ValueRangeMax);
    for (int v = 0; v < levels; ++v) {
        const int c = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
        const double scaled = (static_cast<double>(c) - lo) / span * 255;
        table[v] = std::isnan(scaled) ? 0 : static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
    }
    dest.ValueRangeMin = dest.ValueRangeMax = 0;
    return table;
}

void PutRgb(std::uint8_t* to, TPVPixelFormat format, int x, int r, int g, int b)
{
    switch (format) {
    case pv24RGB:
        to[3 * x] = static_cast<std::uint8_t>(b);
        to[3 * x + 1] = static_cast<std::uint8_t>(g);
        to[3 * x + 2] = static_cast<std::uint8_t>(r);
        break;
    case pv32RGB:
        to[4 * x] = static_cast<std::uint8_t>(b);
        to[4 * x + 1] = static_cast<std::uint8_t>(g);
        to[4 * x + 2] = static_cast<std::uint8_t>(r);
        to[4 * x + 3] = 255;
        break;
    case pvRGB48:
        Write<std::uint16_t>(to + 6 * x, static_cast<std::uint16_t>(r * 257));
        Write<std::uint16_t>(to + 6 * x + 2, static_cast<std::uint16_t>(g * 257));
        Write<std::uint16_t>(to + 6 * x + 4, static_cast<std::uint16_t>(b * 257));
        break;
    default: break;
    }
}

// Rows of one grey format into another grey, float, palette or colour format; grey is read as an exact value and
// written by each target's formula.
void ConvertGreyRows(TPVBitmap& dest, TPVBitmap& source)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (to == pv8p) {
        if (from == pv1g) {
            dest.SetPaletteColor(0, 0);
            dest.SetPaletteColor(1, 0xFFFFFF);
        } else {
            GreyRampPalette(dest);
        }
    }
    std::vector<std::uint8_t> range;
    if (to == pv24RGB && (from == pv8g || from == pv16g))
        range = RangeTable(dest, from == pv8g ? 256 : 65536, from == pv8g ? 0 : 8);
    const GreyTable grey(source.LibraryContext().Settings());
    // Every index has an entry: those beyond the recorded palette are black.
    std::array<TPVRGB, 256> pal{};
    if (from == pv8p && source.GetPalette())
        std::copy_n(source.GetPalette(), std::clamp(source.GetPaletteLength(), 0, 256), pal.begin());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source.Scanline(y);
        std::uint8_t* d = dest.Scanline(y);
        if (!s || !d)
            return;
        if (from == pv8g && to == pv8p) {
            std::memcpy(d, s, static_cast<std::size_t>(width));
            continue;
        }
        // Each source pixel as a byte level, a word level and a float, and the palette colour for pv8p.
        auto level8 = [&](int x) -> int {
            switch (from) {
            case pv1g: return Bit(s, x) ? 255 : 0;
            case pv8g: return s[x];
            case pv16g: return Read<std::uint16_t>(s + 2 * x) >> 8;
            case pv32f: return FloatToByte(Read<float>(s + 4 * x));
            default: return 0;
            }
        };
        if (to == pv1g) {
            if (from == pv8p) {
                DitherRow(d, width, y, [&](int x) {
                    const TPVRGB c = pal[s[x]];
                    return grey(c.r, c.g, c.b) >> 2;
                });
            } else if (from == pv16g) {
                DitherRow(d, width, y, [&](int x) { return Read<std::uint16_t>(s + 2 * x) >> 10; });
            } else {
                DitherRow(d, width, y, [&](int x) { return level8(x) >> 2; });
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (from == pv8p) {
                const TPVRGB c = pal[s[x]];
                switch (to) {
                case pv8g: d[x] = grey(c.r, c.g, c.b); break;
                case pv16g: Write<std::uint16_t>(d + 2 * x, Grey16(c.r, c.g, c.b)); break;
                case pv32f: Write<float>(d + 4 * x, Luma(c.r, c.g, c.b)); break;
                default: PutRgb(d, to, x, c.r, c.g, c.b); break;
                }
                continue;
            }
            switch (to) {
            case pv8p: d[x] = static_cast<std::uint8_t>(from == pv1g ? Bit(s, x) : level8(x)); break;
            case pv8g: d[x] = static_cast<std::uint8_t>(level8(x)); break;
            case pv16g:
                Write<std::uint16_t>(d + 2 * x, from == pv32f ? FloatToWord(Read<float>(s + 4 * x))
                                                              : static_cast<std::uint16_t>(level8(x) * 257));
                break;
            case pv32f:
                Write<float>(d + 4 * x, from == pv16g ? Read<std::uint16_t>(s + 2 * x) / 65535.0f
                                                      : static_cast<float>(level8(x)) / 255.0f);
                break;
            case pvRGB48: {
                std::uint16_t w = 0;
                switch (from) {
                case pv1g: w = Bit(s, x) ? 65535 : 0; break;
                case pv8g: w = static_cast<std::uint16_t>(s[x] * 257); break;
                case pv16g: w = Read<std::uint16_t>(s + 2 * x); break;
                default: w = FloatToWord(Read<float>(s + 4 * x)); break;
                }
                Write<std::uint16_t>(d + 6 * x, w);
                Write<std::uint16_t>(d + 6 * x + 2, w);
                Write<std::uint16_t>(d + 6 * x + 4, w);
                break;
            }
            case pv24RGB: {
                const int v = from == pv8g    ? range[s[x]]
                              : from == pv16g ? range[Read<std::uint16_t>(s + 2 * x)]
                                              : level8(x);
                PutRgb(d, to, x, v, v, v);
                break;
            }
            case pv32RGB: {
                const int v = level8(x);
                PutRgb(d, to, x, v, v, v);
                break;
            }
            default: break;
            }
        }
    }
}

// Rows of pv24RGB, pvCMYK, pvRGB48 or pv32RGB into the formats they convert to directly.
void ConvertColourRows(TPVBitmap& dest, TPVBitmap& source)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    TPVPictavoGlobalSettings& settings = source.LibraryContext().Settings();
    const GreyTable grey(settings);
    std::vector<std::uint8_t> cmykRow;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source.Scanline(y);
        std::uint8_t* d = dest.Scanline(y);
        if (!s || !d)
            return;
        if (from == pvRGB48) {
            if (to == pv1g) {
                DitherRow(d, width, y, [&](int x) {
                    const std::uint8_t* p = s + 6 * x;
                    return grey(Read<std::uint16_t>(p) >> 8, Read<std::uint16_t>(p + 2) >> 8,
                                Read<std::uint16_t>(p + 4) >> 8) >>
                           2;
                });
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = s + 6 * x;
                const int r = Read<std::uint16_t>(p), g = Read<std::uint16_t>(p + 2), b = Read<std::uint16_t>(p + 4);
                switch (to) {
                case pv8g: d[x] = grey(r >> 8, g >> 8, b >> 8); break;
                case pv16g:
                    Write<std::uint16_t>(d + 2 * x, static_cast<std::uint16_t>((212 * r + 713 * g + 75 * b) / 1000));
                    break;
                case pv32f:
                    Write<float>(d + 4 * x,
                                 static_cast<float>((0.2126 * r / 256 + 0.7152 * g / 256 + 0.0722 * b / 256) / 255));
                    break;
                case pv24RGB:
                case pv32RGB: PutRgb(d, to, x, r >> 8, g >> 8, b >> 8); break;
                default: break;
                }
            }
            continue;
        }
        if (from == pvCMYK && to == pv24RGB) {
            CMYKRowToRGB(settings, s, d, width);
            continue;
        }
        if (from == pvCMYK || from == pv32RGB) {
            const std::uint8_t* colours = s;
            std::size_t step = 4;
            if (from == pvCMYK) {
                cmykRow.resize(3 * static_cast<std::size_t>(width));
                CMYKRowToRGB(settings, s, cmykRow.data(), width);
                colours = cmykRow.data();
                step = 3;
            }
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = colours + step * x;
                PutRgb(d, to, x, p[2], p[1], p[0]);
            }
            continue;
        }
        // pv24RGB
        if (to == pv1g) {
            DitherRow(d, width, y, [&](int x) { return grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]) >> 2; });
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
            switch (to) {
            case pv16g: Write<std::uint16_t>(d + 2 * x, Grey16(r, g, b)); break;
            case pv32f: Write<float>(d + 4 * x, Luma(r, g, b)); break;
            case pvCMYK:
                Write<std::uint32_t>(d + 4 * x, RGBToCMYK(settings, static_cast<std::uint32_t>(r) << 16 | g << 8 | b));
                break;
            default: PutRgb(d, to, x, r, g, b); break;
            }
        }
    }
}

// Weighted grey of one pv24RGB row: with weights of at most 100 in all through the fast row loop, other weights
// through the clamping table.
void ColourRowToGrey(const std::uint8_t* s, std::uint8_t* d, int width, const GreyTable& grey, bool plain)
{
    if (plain) {
        ColourRowToGrey8(s, d, width, grey.red[1], grey.green[1], grey.blue[1]);
        return;
    }
    for (int x = 0; x < width; ++x, s += 3)
        d[x] = grey(s[2], s[1], s[0]);
}

// pv24RGB to pv8g, the conversion that readers and the views ask for most, row by row, in bands among the cores.
void ConvertColourToGreyRows(TPVBitmap& dest, TPVBitmap& source)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const GreyTable grey(source.LibraryContext().Settings());
    const bool plain = grey.red[1] >= 0 && grey.green[1] >= 0 && grey.blue[1] >= 0 &&
                       grey.red[1] + grey.green[1] + grey.blue[1] <= 100;
    // A band of fewer rows costs more to start than it saves.
    constexpr int kRowsABand = 64;
    ShareRowsOut(source, dest, height, kRowsABand, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::uint8_t* s = source.Scanline(y);
            std::uint8_t* d = dest.Scanline(y);
            if (!s || !d)
                return;
            ColourRowToGrey(s, d, width, grey, plain);
        }
    });
}

// pv24RGB to pv8p: the quantizer's palette for PaletteUsed colours, the rest of the 256 entries black, and each
// pixel's nearest entry.
void ConvertColourToPaletteRows(TPVBitmap& dest, TPVBitmap& source)
{
    const int colours = std::clamp(dest.PaletteUsed, 1, 256);
    std::array<TPVRGB, 256> palette{};
    TPVQuantizer quantizer(source, colours, palette.data());
    for (int i = 0; i < 256; ++i)
        dest.SetPaletteColor(i, palette[i].b | palette[i].g << 8 | palette[i].r << 16);
    const int width = source.GetWidth();
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width));
    for (int y = 0; y < source.GetHeight(); ++y) {
        const std::uint8_t* s = source.Scanline(y);
        if (!s)
            return;
        for (int x = 0; x < width; ++x, s += 3)
            indexes[x] = static_cast<std::uint8_t>(quantizer.GetColorIndex(s[0] | s[1] << 8 | s[2] << 16));
        std::uint8_t* d = dest.Scanline(y);
        if (!d)
            return;
        std::memcpy(d, indexes.data(), indexes.size());
    }
}

// Converts the rows of a source of the same size; false when the pair has no conversion here.
bool ConvertRows(TPVBitmap& dest, TPVBitmap& source)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    if (from == pvNone || from == to)
        return true;
    if (!Available(from, to, dest.MonoConversion))
        return false;
    if (!Direct(from, to, dest.MonoConversion)) {
        source.ChangePixelFormat(pv24RGB);
        if (source.GetPixelFormat() != pv24RGB)
            return false;
        return ConvertRows(dest, source);
    }
    if (to == pv1g && dest.MonoConversion != 0)
        ConvertToBlackWhite(source, dest, kMeanColourThreshold);
    else if (from == pv24RGB && to == pv8g)
        ConvertColourToGreyRows(dest, source);
    else if (from == pv24RGB && to == pv8p)
        ConvertColourToPaletteRows(dest, source);
    else if (from == pvCIELab || to == pvCIELab)
        ConvertLabRows(dest, source);
    else if (IsGreyOrBits(from))
        ConvertGreyRows(dest, source);
    else
        ConvertColourRows(dest, source);
    if (dest.Location() == pvFile)
        dest.ReleaseAllMappedRows();
    return true;
}

bool CanLiveInRasterImage(TPVPixelFormat format)
{
    return format == pv1g || format == pv8p || format == pv8g || format == pv24RGB || format == pv32RGB;
}

std::unique_ptr<TPVBitmap> MakeAlpha(TPVLibraryContext& context, int width, int height, TPVLocation location,
                                     BitmapMemory* memory)
{
    auto alpha = std::make_unique<TPVBitmap>(context, memory);
    alpha->IsAlpha = true;
    alpha->SetLocationField(location == pvTBitmap ? pvMemory : location);
    alpha->Allocate(width, height, pv8g);
    alpha->Fill(255);
    return alpha;
}

void CopyAlphaRows(TPVBitmap& dest, TPVBitmap& source)
{
    const int bytes = std::min(dest.GetRowLen(), source.GetRowLen());
    for (int y = 0; y < std::min(dest.GetHeight(), source.GetHeight()); ++y) {
        const std::uint8_t* s = source.Scanline(y);
        std::uint8_t* d = dest.Scanline(y);
        if (s && d)
            std::memcpy(d, s, static_cast<std::size_t>(bytes));
    }
    if (dest.Location() == pvFile)
        dest.ReleaseAllMappedRows();
    dest.Full = source.Full;
}

}  // namespace

void TPVBitmap::SetPixelFormat(TPVPixelFormat format)
{
    if (format == pixelFormat_)
        return;
    ChangePixelFormat(format);
}

void TPVBitmap::ChangePixelFormat(TPVPixelFormat format)
{
    if (format == pixelFormat_ || format >= kPixelFormatCount)
        return;
    if (IsVirtual() || IsEmpty() || pixelFormat_ == pvNone) {
        pixelFormat_ = format;
        SetFormatFields();
        return;
    }
    if (!Available(pixelFormat_, format, MonoConversion))
        return;
    if (location_ == pvTBitmap && vclBitmap_ && CanLiveInRasterImage(format)) {
        ChangeRasterImageFormat(format);
        return;
    }
    if (location_ == pvMemory && !bitsExternal_ && LabConvertsInPlace(pixelFormat_, format)) {
        // The rows keep their length: they are converted where they are, which spares the fresh pages of a second
        // picture. As after an allocation, the pixels are not known to be at their maximum.
        ConvertLabRowsInPlace(*this, format);
        pixelFormat_ = format;
        SetFormatFields();
        Full = false;
        return;
    }
    TPVBitmap old(*context_, memory_);
    MoveStorageTo(old);
    if (location_ == pvTBitmap && !CanLiveInRasterImage(format))
        location_ = pvMemory;
    if (!Allocate(old.width_, old.height_, format)) {
        old.MoveStorageTo(*this);
        return;
    }
    ColorProfile = old.ColorProfile;
    std::unique_ptr<TPVBitmap> alpha = std::move(old.AlphaChannel);
    if (!ConvertRows(*this, old)) {
        // The way through pv24RGB could not be had: the old picture comes back as it was.
        old.AlphaChannel = std::move(alpha);
        old.MoveStorageTo(*this);
        return;
    }
    AlphaChannel = std::move(alpha);
    if (location_ == pvTBitmap)
        SyncVclPalette();
}

// A raster image stays the storage, also when it is a caller's: the pixels are converted into memory first, then the
// image takes the new depth and the converted rows.
void TPVBitmap::ChangeRasterImageFormat(TPVPixelFormat format)
{
    TPVBitmap converted(*context_, memory_);
    converted.SetLocationField(pvMemory);
    converted.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    converted.MonoConversion = MonoConversion;
    converted.ValueRangeMin = ValueRangeMin;
    converted.ValueRangeMax = ValueRangeMax;
    // A 24-bit raster image dithers as the processing routines do, which keeps near-white pixels white.
    const bool dither = pixelFormat_ == pv24RGB && format == pv1g && MonoConversion == 0;
    if (!converted.Allocate(width_, height_, format) ||
        !(dither ? DitherToBW(*this, converted) : ConvertRows(converted, *this)))
        return;
    ValueRangeMin = converted.ValueRangeMin;
    ValueRangeMax = converted.ValueRangeMax;
    std::unique_ptr<TPVBitmap> alpha = std::move(AlphaChannel);
    const TPVICC profile = ColorProfile;
    pixelFormat_ = format;
    if (!AllocateStorage()) {
        // The image could not take the new depth: the converted rows stay, in memory.
        converted.MoveStorageTo(*this);
    } else {
        const std::int64_t bytes = std::min(rowLen_, converted.rowLen_);
        for (int y = 0; y < height_; ++y)
            std::memcpy(Scanline(y), converted.Scanline(y), static_cast<std::size_t>(bytes));
        converted.CopyPaletteTo(*this);
        SyncVclPalette();
    }
    ColorProfile = profile;
    AlphaChannel = std::move(alpha);
}

void TPVBitmap::CopyFromPVBitmap(TPVBitmap& source)
{
    if (&source == this || source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight() ||
        location_ == pvTBitmap)
        return;
    ConvertRows(*this, source);
    if (source.AlphaChannel && !IsAlpha) {
        TPVBitmap* alpha = GetAlphaChannel();
        if (alpha)
            CopyAlphaRows(*alpha, *source.AlphaChannel);
    }
}

bool TPVBitmap::ConvertToAllowedFormat(std::uint16_t allowed, bool convert)
{
    auto isAllowed = [allowed](int format) { return format >= 0 && format < 16 && ((allowed >> format) & 1); };
    if (allowed == 0 || isAllowed(pixelFormat_))
        return true;
    if (!convert)
        return false;
    static const std::vector<TPVPixelFormat> kPreferences[kPixelFormatCount] = {
        {},
        {pv8g, pv16g, pv32f, pv24RGB},
        {pv24RGB, pvCMYK, pvRGB48, pvCIELab},
        {pv16g, pv32f, pv24RGB, pvCMYK, pvRGB48},
        {pv32f, pv8g, pvRGB48, pv24RGB, pvCMYK},
        {pvCMYK, pvCIELab, pvRGB48, pv8p, pv16g, pv8g},
        {pv16g, pv8g, pv24RGB, pvRGB48, pvCIELab},
        {pv24RGB, pvRGB48, pvCIELab, pv8g},
        {pv24RGB, pvCMYK, pvCIELab, pv16g},
        {pv24RGB, pvCMYK, pvRGB48, pv8g},
        {pv24RGB, pvCMYK, pvRGB48, pv8g},
    };
    std::vector<TPVPixelFormat> tried;
    if (pixelFormat_ < kPixelFormatCount) {
        if (pixelFormat_ == pvNone)
            return false;
        tried = kPreferences[pixelFormat_];
        for (int code = 10; code >= 0; --code)
            tried.push_back(static_cast<TPVPixelFormat>(code));
    }
    for (TPVPixelFormat format : tried) {
        if (!isAllowed(format))
            continue;
        SetPixelFormat(format);
        // A pair that cannot be converted, or storage that cannot be had, leaves the picture as it was.
        return pixelFormat_ == format;
    }
    return false;
}

std::unique_ptr<TPVBitmap> TPVBitmap::CreateAlpha(int width, int height, TPVLocation location)
{
    return MakeAlpha(CurrentLibraryContext(), width, height, location, nullptr);
}

std::unique_ptr<TPVBitmap> TPVBitmap::CreateAlpha(TPVLibraryContext& context, int width, int height,
                                                  TPVLocation location)
{
    return MakeAlpha(context, width, height, location, nullptr);
}

TPVBitmap* TPVBitmap::GetAlphaChannel()
{
    if (IsAlpha)
        return nullptr;
    if (!AlphaChannel)
        AlphaChannel = MakeAlpha(*context_, width_, height_, location_, memory_);
    return AlphaChannel.get();
}

std::unique_ptr<TPVBitmap> TPVBitmap::SetAlphaChannelObject(std::unique_ptr<TPVBitmap> alpha)
{
    if (alpha)
        alpha->IsAlpha = true;
    std::swap(alpha, AlphaChannel);
    return alpha;
}

void TPVBitmap::RemoveAlphaChannel(bool merge, TColor background)
{
    if (IsAlpha || !AlphaChannel)
        return;
    if (merge && pixelFormat_ == pv24RGB) {
        const TRGB bg = TColorToRGB(background);
        const int back[3] = {bg.b, bg.g, bg.r};
        TPVBitmap& alpha = *AlphaChannel;
        const int rows = std::min(height_, alpha.GetHeight());
        const int columns = std::min(width_, alpha.GetWidth());
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* row = Scanline(y);
            const std::uint8_t* a = alpha.Scanline(y);
            if (!row || !a)
                break;
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& sample = row[3 * x + c];
                    // An arithmetic shift floors toward minus infinity, as the blend asks.
                    sample = static_cast<std::uint8_t>(back[c] + (((sample - back[c]) * a[x]) >> 8));
                }
        }
        if (location_ == pvFile)
            ReleaseAllMappedRows();
    }
    AlphaChannel.reset();
}

void TPVBitmap::CopyFromMask(TPVMask* mask)
{
    if (!mask) {
        Fill(255);
        return;
    }
    if (mask->BitsPerPixel != 1 && mask->BitsPerPixel != 8)
        return;
    // An alpha channel is read as one byte a pixel everywhere, so a one-bit mask becomes 0 and 255 in it.
    const bool expand = mask->BitsPerPixel == 1 && IsAlpha;
    const TPVPixelFormat format = mask->BitsPerPixel == 1 && !IsAlpha ? pv1g : pv8g;
    if (!Allocate(mask->Width, mask->Height, format))
        return;
    const std::int64_t bytes = std::min<std::int64_t>(mask->RowLen, rowLen_);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* s = mask->GetScanline(y);
        std::uint8_t* d = Scanline(y);
        if (!s || !d)
            break;
        if (expand) {
            for (int x = 0; x < width_; ++x)
                d[x] = Bit(s, x) ? 255 : 0;
        } else {
            std::memcpy(d, s, static_cast<std::size_t>(bytes));
        }
    }
    if (location_ == pvFile)
        ReleaseAllMappedRows();
    Full = mask->Full;
}

void BitmapToMask(TPVBitmap& bitmap, TPVMask& mask)
{
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (format != pv1g && format != pv8g && format != pv24RGB)
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    mask.AllocateBits(width, height, format == pv1g ? 1 : 8);
    const std::int64_t bytes = std::min<std::int64_t>(mask.RowLen, bitmap.GetRowLen());
    const GreyTable grey(bitmap.LibraryContext().Settings());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = bitmap.Scanline(y);
        std::uint8_t* d = mask.GetScanline(y);
        if (!s || !d)
            break;
        if (format == pv24RGB) {
            for (int x = 0; x < width; ++x)
                d[x] = static_cast<std::uint8_t>(grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]) >> 2);
        } else {
            std::memcpy(d, s, static_cast<std::size_t>(bytes));
        }
    }
    if (format != pv24RGB)
        mask.Full = bitmap.Full;
}

bool VclToGrey8(RasterImage& source, RasterImage& dest)
{
    if (&source == &dest || source.Bits() != 24)
        return false;
    const int width = source.Width();
    const int height = source.Height();
    if (!dest.SetSize(1, 1) || !dest.SetBits(8) || !dest.SetSize(width, height))
        return false;
    QVector<QRgb> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = qRgb(i, i, i);
    dest.SetColorTable(ramp);
    // A canvas picture keeps no library context: the weights are the current context's.
    const GreyTable grey(CurrentLibraryContext().Settings());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source.Row(y);
        std::uint8_t* d = dest.Row(y);
        for (int x = 0; x < width; ++x, s += 3)
            d[x] = grey(s[2], s[1], s[0]);
    }
    return true;
}
