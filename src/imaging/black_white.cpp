/*
 * Reduces pictures to two levels or to a small set of colours, and supplies the grey measures this
 * needs. Rows of differing formats are turned into colours by one reader, weighted into grey
 * levels, then compared with a fixed, computed or position-dependent threshold and packed into
 * one-bit rows. The functions with a separate target need it allocated beforehand as a one-bit
 * picture of the source's size; the in-place ones build such a picture and assign it to the bitmap
 * once it is complete. Pictures kept in a file have their mapped rows released when a pass has run
 * through.
 */
#include "imaging/black_white.h"

#include "imaging/bitmap.h"
#include "imaging/colour_quantizer.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/ordered_dither.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Grey levels through three product tables, made once per call from the settings (those of the picture's context).
class GreyScale {
public:
    // The weights act as percentages: with weights 30, 59 and 11, the colour 200, 100, 50 gives
    // (6000 + 5900 + 550) / 100 = 124, the fraction being dropped. They need not add up to 100,
    // which is why the result is clamped. Components index the tables directly and must lie in 0
    // to 255.
    explicit GreyScale(const TPVPictavoGlobalSettings& settings)
    {
        for (int i = 0; i < 256; ++i) {
            red_[i] = settings.GreyWeightRed * i;
            green_[i] = settings.GreyWeightGreen * i;
            blue_[i] = settings.GreyWeightBlue * i;
        }
    }
    int operator()(int r, int g, int b) const { return std::clamp((red_[r] + green_[g] + blue_[b]) / 100, 0, 255); }
    int operator()(const TPVRGB& c) const { return (*this)(c.r, c.g, c.b); }

private:
    int red_[256], green_[256], blue_[256];
};

// Maps 0 to 1 onto 0 to 255, dropping the fraction, so 0.5 becomes 127. The test is written as a
// negation so that NaN, which fails every comparison, becomes 0 along with the negative values and
// never reaches the cast.
std::uint8_t FloatLevel(float value)
{
    if (!(value > 0))
        return 0;
    return value >= 1 ? 255 : static_cast<std::uint8_t>(value * 255);
}

template <typename T>
T ReadAt(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Reads the rows of any picture as colours, one row at a time. The formats with plain samples are read from the row;
// the rest go through the picture's own pixel reader.
class ColourRows {
public:
    // The row buffer is sized once, so the picture must keep its width, and must itself outlive
    // the reader. At most 256 palette entries are copied; the array has a slot for each possible
    // index byte, so an index beyond a short palette still reads inside it.
    explicit ColourRows(TPVBitmap& bitmap) : bitmap_(bitmap), row_(static_cast<std::size_t>(bitmap.GetWidth()))
    {
        if (bitmap.GetPixelFormat() == pv8p && bitmap.GetPalette())
            std::copy_n(bitmap.GetPalette(), std::clamp(bitmap.GetPaletteLength(), 0, 256), palette_.begin());
    }
    // Letting go of the rows here covers the early returns of the callers too. It also means that
    // a pointer into the picture's mapped rows must not be kept past the reader's lifetime.
    ~ColourRows()
    {
        if (bitmap_.Location() == pvFile)
            bitmap_.ReleaseAllMappedRows();
    }
    // A copy would share the picture, and its destructor would release mapped rows while the other
    // reader was still at work.
    ColourRows(const ColourRows&) = delete;
    ColourRows& operator=(const ColourRows&) = delete;

    /// The row's colours, or null when the row cannot be read.
    const TPVRGB* Read(int y)
    {
        // Each call overwrites the same buffer, so the pointer returned by one call shows the new
        // row after the next. Callers finish with a row before asking for another.
        const int width = bitmap_.GetWidth();
        const TPVPixelFormat format = bitmap_.GetPixelFormat();
        // These pictures are asked pixel by pixel, so this path does not touch the row storage and
        // never returns null.
        if (bitmap_.IsVirtual() || format == pvCMYK || format == pvCIELab) {
            for (int x = 0; x < width; ++x)
                row_[x] = bitmap_.GetPixelAsRGB(x, y);
            return row_.data();
        }
        const std::uint8_t* s = bitmap_.Scanline(y);
        if (!s)
            return nullptr;
        auto grey = [](std::uint8_t v) { return TPVRGB{v, v, v}; };
        for (int x = 0; x < width; ++x) {
            switch (format) {
            // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, shifted
            // down by 7 - 2 = 5.
            case pv1g: row_[x] = grey((s[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0); break;
            case pv8p: row_[x] = palette_[s[x]]; break;
            case pv8g: row_[x] = grey(s[x]); break;
            // Keeping the high byte divides by 256, so 0xABCD becomes 0xAB.
            case pv16g: row_[x] = grey(static_cast<std::uint8_t>(ReadAt<std::uint16_t>(s + 2 * x) >> 8)); break;
            case pv24RGB: row_[x] = {s[3 * x], s[3 * x + 1], s[3 * x + 2]}; break;
            case pv32RGB: row_[x] = {s[4 * x], s[4 * x + 1], s[4 * x + 2]}; break;
            case pv32f: row_[x] = grey(FloatLevel(ReadAt<float>(s + 4 * x))); break;
            // The 48-bit row stores its channels in the opposite order to the 24-bit one, so the
            // third word is read first and the first word last.
            case pvRGB48:
                row_[x] = {static_cast<std::uint8_t>(ReadAt<std::uint16_t>(s + 6 * x + 4) >> 8),
                           static_cast<std::uint8_t>(ReadAt<std::uint16_t>(s + 6 * x + 2) >> 8),
                           static_cast<std::uint8_t>(ReadAt<std::uint16_t>(s + 6 * x) >> 8)};
                break;
            default: row_[x] = {}; break;
            }
        }
        return row_.data();
    }

private:
    TPVBitmap& bitmap_;
    std::vector<TPVRGB> row_;
    std::array<TPVRGB, 256> palette_{};
};

// Guards the functions that write into a target supplied by the caller: they write packed bits row
// by row and do not resize or convert it.
bool IsOneBitOfSize(TPVBitmap& target, TPVBitmap& source)
{
    return target.GetPixelFormat() == pv1g && target.GetWidth() == source.GetWidth() &&
           target.GetHeight() == source.GetHeight() && !target.IsEmpty();
}

// A one-bit picture of the bitmap's size, in a file when the bitmap's rows are and in memory otherwise.
std::unique_ptr<TPVBitmap> NewOneBitFor(TPVBitmap& bitmap)
{
    auto oneBit = std::make_unique<TPVBitmap>();
    // The threshold and the location are set before Allocate, so that they are in place when the
    // storage is made.
    oneBit->MemoryThreshold = bitmap.MemoryThreshold;
    oneBit->SetLocationField(bitmap.Location() == pvFile ? pvFile : pvMemory);
    if (!oneBit->Allocate(bitmap.GetWidth(), bitmap.GetHeight(), pv1g))
        return nullptr;
    return oneBit;
}

// The padding bits after the last pixel of a one-bit row stay clear.
std::uint8_t LastByteMask(int width)
{
    // For a width of 10 the shift is 6 and the mask 0xC0, which keeps two pixels. The outer
    // remainder turns the shift of 8 that a width of 16 would give into 0, so a full last byte
    // keeps all its bits.
    return static_cast<std::uint8_t>(0xFF << ((8 - width % 8) % 8));
}

// The grey level of the mean colour, not the mean of the grey levels. The clamps keep the table
// indices in range.
int GreyOfAverage(TPVBitmap& bitmap)
{
    int r = 0, g = 0, b = 0;
    GetAverageColor(bitmap, r, g, b);
    const GreyScale grey(bitmap.LibraryContext().Settings());
    return grey(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

}  // namespace

// Builds all three tables for a single colour. Code that goes through many pixels should hold one
// GreyScale, as the loops below do.
int GreyLevel(TRGB colour)
{
    // A colour without a picture: the current context's weights.
    return GreyScale(CurrentLibraryContext().Settings())(colour.r, colour.g, colour.b);
}

// Averages each row first and then the rows, dropping the fraction both times, so the result can
// lie slightly below the true mean: a row with the values 1 and 2 counts as 1. A picture with no
// pixels or no format yields mid-grey, which also avoids dividing by zero.
void GetAverageColor(TPVBitmap& bitmap, int& red, int& green, int& blue)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (bitmap.IsEmpty() || bitmap.GetPixelFormat() == pvNone) {
        red = green = blue = 128;
        return;
    }
    std::int64_t total[3] = {};
    ColourRows rows(bitmap);
    for (int y = 0; y < height; ++y) {
        const TPVRGB* row = rows.Read(y);
        if (!row)
            break;
        std::int64_t sum[3] = {};
        for (int x = 0; x < width; ++x) {
            sum[0] += row[x].r;
            sum[1] += row[x].g;
            sum[2] += row[x].b;
        }
        for (int c = 0; c < 3; ++c)
            total[c] += sum[c] / width;
    }
    red = static_cast<int>(total[0] / height);
    green = static_cast<int>(total[1] / height);
    blue = static_cast<int>(total[2] / height);
}

// For a stored one-bit picture the counts go to entries 0 and 1, clear and set bits, not to 0 and
// 255. A virtual picture is counted through its colours instead, whatever its format.
void ComputeGrayHistogram(TPVBitmap& bitmap, std::array<std::int32_t, 256>& histogram)
{
    histogram.fill(0);
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (bitmap.IsEmpty())
        return;
    if (bitmap.GetPixelFormat() == pv1g && !bitmap.IsVirtual()) {
        std::int64_t set = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = bitmap.Scanline(y);
            if (!s)
                break;
            for (int i = 0; i < width / 8; ++i)
                set += std::popcount(s[i]);
            // Bits beyond the width must not be counted: with 10 pixels the first byte is counted
            // whole and the second through the mask 0xC0.
            if (width % 8)
                set += std::popcount(static_cast<std::uint8_t>(s[width / 8] & LastByteMask(width)));
        }
        if (bitmap.Location() == pvFile)
            bitmap.ReleaseAllMappedRows();
        histogram[1] = static_cast<std::int32_t>(set);
        histogram[0] = static_cast<std::int32_t>(static_cast<std::int64_t>(width) * height - set);
        return;
    }
    // Grey formats count their own level, whatever the weights; the rest the grey level of their colour.
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if ((format == pv8g || format == pv16g || format == pv32f) && !bitmap.IsVirtual()) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = bitmap.Scanline(y);
            if (!s)
                break;
            for (int x = 0; x < width; ++x) {
                const int level = format == pv8g    ? s[x]
                                  : format == pv16g ? ReadAt<std::uint16_t>(s + 2 * x) >> 8
                                                    : FloatLevel(ReadAt<float>(s + 4 * x));
                ++histogram[static_cast<std::size_t>(level)];
            }
        }
        if (bitmap.Location() == pvFile)
            bitmap.ReleaseAllMappedRows();
        return;
    }
    const GreyScale grey(bitmap.LibraryContext().Settings());
    ColourRows rows(bitmap);
    for (int y = 0; y < height; ++y) {
        const TPVRGB* row = rows.Read(y);
        if (!row)
            break;
        for (int x = 0; x < width; ++x)
            ++histogram[static_cast<std::size_t>(grey(row[x]))];
    }
}

// Picks the split at which the entropies of the darker and the lighter part add up to the most.
// Levels below t form one part and t itself belongs to the other, matching the >= test in
// ConvertToBlackWhite. With a quarter of the pixels each at 10, 20, 200 and 210, the score peaks
// once 10 and 20 are below, so the result is 21.
int MaximumEntropyThreshold(TPVBitmap& bitmap)
{
    std::array<std::int32_t, 256> histogram{};
    ComputeGrayHistogram(bitmap, histogram);
    const double n = static_cast<double>(bitmap.GetWidth()) * bitmap.GetHeight();
    if (n <= 0)
        return kMaximumEntropyThreshold;
    std::array<double, 256> p{};
    double totalEntropy = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = histogram[i] / n;
        // Levels that do not occur add nothing to the entropy, and the logarithm of zero has to be
        // avoided.
        if (p[i] != 0)
            totalEntropy -= p[i] * std::log(p[i]);
    }
    double best = 0;
    int threshold = kMaximumEntropyThreshold;
    double score = 0;
    double below = 0, belowEntropy = 0;
    for (int t = 1; t < 256; ++t) {
        // Sums over the levels below t, grown by one level each step.
        below += p[t - 1];
        if (p[t - 1] > 0)
            belowEntropy -= p[t - 1] * std::log(p[t - 1]);
        // Both parts must hold pixels, or the logarithm and one of the divisions would meet zero.
        // The logarithm's argument equals below * (1 - below), the product of the two shares.
        if (below > 0 && below < 1)
            score =
                std::log(below - below * below) + belowEntropy / below + (totalEntropy - belowEntropy) / (1 - below);
        // The strict comparison keeps the lowest of equally good thresholds. Across a run of
        // unused levels the score does not change, so the first level of that run stays chosen.
        if (score > best) {
            best = score;
            threshold = t;
        }
    }
    return threshold;
}

// Sets a bit where the grey level reaches the threshold. The two special threshold constants are
// replaced by a level computed from the source before any row is converted. A one-bit source is
// copied as it is and its threshold ignored.
bool ConvertToBlackWhite(TPVBitmap& source, TPVBitmap& target, int threshold, const ProgressRec& progress)
{
    if (&source == &target || !IsOneBitOfSize(target, source))
        return false;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    ProgressRec record = progress;
    // The extra half row keeps the reported figure below 100 even after the last row: with 200
    // rows it ends at 20000 / 200.5, which is cut to 99.
    record.RowFactor = 100 / (height + 0.5);
    if (source.GetPixelFormat() == pv1g) {
        const std::size_t bytes = static_cast<std::size_t>(std::min(source.GetRowLen(), target.GetRowLen()));
        std::vector<std::uint8_t> row(bytes);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = source.Scanline(y);
            if (!s)
                break;
            // File storage keeps one mapped row at a time, so the row is copied out before the target's is asked.
            std::memcpy(row.data(), s, bytes);
            if (std::uint8_t* d = target.Scanline(y))
                std::memcpy(d, row.data(), bytes);
            record.Report(static_cast<int>((y + 1) * record.RowFactor));
        }
    } else {
        if (threshold == kMaximumEntropyThreshold)
            threshold = MaximumEntropyThreshold(source);
        else if (threshold == kMeanColourThreshold)
            threshold = GreyOfAverage(source);
        const GreyScale grey(source.LibraryContext().Settings());
        std::vector<std::uint8_t> bits(static_cast<std::size_t>((width + 7) / 8));
        ColourRows rows(source);
        for (int y = 0; y < height; ++y) {
            const TPVRGB* row = rows.Read(y);
            if (!row)
                break;
            // Clearing first means that just the light pixels need setting, and leaves the bits
            // past the width at zero.
            std::fill(bits.begin(), bits.end(), 0);
            for (int x = 0; x < width; ++x)
                if (grey(row[x]) >= threshold)
                    bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            if (std::uint8_t* d = target.Scanline(y))
                std::memcpy(d, bits.data(), bits.size());
            record.Report(static_cast<int>((y + 1) * record.RowFactor));
        }
    }
    if (target.Location() == pvFile)
        target.ReleaseAllMappedRows();
    // The target now holds both values in general, so it must not go on being taken as filled with
    // the maximum.
    target.Full = false;
    return true;
}

// Ordered dithering: the threshold depends on the pixel's position alone, so no error is carried
// from one pixel to another. Unlike ConvertToBlackWhite, it fails as soon as a row cannot be read
// or written, and the target may then be partly filled.
bool DitherToBW(TPVBitmap& source, TPVBitmap& target, const ProgressRec& progress)
{
    if (&source == &target || source.GetPixelFormat() != pv24RGB || !IsOneBitOfSize(target, source))
        return false;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    ProgressRec record = progress;
    record.RowFactor = 100 / (height + 0.5);
    const GreyScale grey(source.LibraryContext().Settings());
    std::vector<std::uint8_t> bits(static_cast<std::size_t>((width + 7) / 8));
    ColourRows rows(source);
    for (int y = 0; y < height; ++y) {
        const TPVRGB* row = rows.Read(y);
        if (!row)
            return false;
        std::fill(bits.begin(), bits.end(), 0);
        for (int x = 0; x < width; ++x) {
            const TPVRGB& c = row[x];
            // Grey is brought down to 0 to 63 to compare with the pattern; level 128 becomes 32
            // and passes thresholds up to 31. Near-white is raised to 64, which a shifted grey
            // level cannot reach, so it passes a threshold of 63 as well.
            const int level = c.r > 250 && c.g > 250 && c.b > 250 ? 64 : grey(c) >> 2;
            if (level > BayerThreshold(x, y))
                bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        std::uint8_t* d = target.Scanline(y);
        if (!d)
            return false;
        std::memcpy(d, bits.data(), bits.size());
        record.Report(static_cast<int>((y + 1) * record.RowFactor));
    }
    if (target.Location() == pvFile)
        target.ReleaseAllMappedRows();
    target.Full = false;
    return true;
}

// The bitmap is replaced only after the whole conversion has succeeded; on failure it keeps its
// colours. The reader inside the other overload has been destroyed by then, so it no longer refers
// to rows that the assignment replaces.
bool DitherToBW(TPVBitmap& bitmap, const ProgressRec& progress)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty())
        return false;
    std::unique_ptr<TPVBitmap> oneBit = NewOneBitFor(bitmap);
    if (!oneBit || !DitherToBW(bitmap, *oneBit, progress))
        return false;
    bitmap.AssignImage(*oneBit);
    return true;
}

// Accepts the same special threshold constants as ConvertToBlackWhite, which resolves them from
// the bitmap's colours.
bool ThresholdToBW(TPVBitmap& bitmap, int threshold, const ProgressRec& progress)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty())
        return false;
    std::unique_ptr<TPVBitmap> oneBit = NewOneBitFor(bitmap);
    if (!oneBit || !ConvertToBlackWhite(bitmap, *oneBit, threshold, progress))
        return false;
    bitmap.AssignImage(*oneBit);
    return true;
}

// Succeeds for exactly two distinct colours. In the result a clear bit stands for color1 and a set
// bit for color2, the lighter of the two by weighted grey. Both references are written during the
// search, so after a null result their contents mean nothing.
std::unique_ptr<TPVBitmap> ConvertTwoColorsToBW(TPVBitmap& bitmap, TRGB& color1, TRGB& color2)
{
    if (bitmap.IsEmpty())
        return nullptr;
    auto oneBit = std::make_unique<TPVBitmap>();
    oneBit->MemoryThreshold = bitmap.MemoryThreshold;
    if (!oneBit->Allocate(bitmap.GetWidth(), bitmap.GetHeight(), pv1g))
        return nullptr;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>((width + 7) / 8));
    {
        ColourRows rows(bitmap);
        // A third colour ends the search after the row in which it turns up, since the answer is
        // then already known.
        for (int y = 0; y < height && colours.size() <= 2; ++y) {
            const TPVRGB* row = rows.Read(y);
            if (!row)
                return nullptr;
            std::fill(bits.begin(), bits.end(), 0);
            for (int x = 0; x < width; ++x) {
                const TRGB c = CreateRGB(row[x].r, row[x].g, row[x].b);
                const std::uint32_t packed = c.b | c.g << 8 | c.r << 16;
                // The first pixel settles color1 before the comparison below uses it. Later
                // colours go to color2, which is final once the count is known to be two.
                if (std::find(colours.begin(), colours.end(), packed) == colours.end()) {
                    (colours.empty() ? color1 : color2) = c;
                    colours.push_back(packed);
                }
                if (!SameRGB(c, color1))
                    bits[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
            }
            if (std::uint8_t* d = oneBit->Scanline(y))
                std::memcpy(d, bits.data(), bits.size());
        }
    }
    if (colours.size() != 2)
        return nullptr;
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    // Rounds where GreyScale drops the fraction: a weighted sum of 12460 is 125 here and 124
    // there, so the order found need not match GreyLevel for close colours.
    auto level = [&settings](TRGB c) {
        return RoundHalfEven(
            (settings.GreyWeightRed * c.r + settings.GreyWeightGreen * c.g + settings.GreyWeightBlue * c.b) / 100.0);
    };
    // Bits were set for whichever colour came second. If that one is darker, inverting the bits
    // and swapping the colours together keeps each pixel's colour. Equal levels stay in order of
    // appearance.
    if (level(color2) < level(color1)) {
        const std::size_t bytes = bits.size();
        for (int y = 0; y < height; ++y) {
            std::uint8_t* d = oneBit->Scanline(y);
            if (!d)
                break;
            for (std::size_t i = 0; i < bytes; ++i)
                d[i] = static_cast<std::uint8_t>(~d[i]);
            // The inversion has also set the unused bits at the end of the row, so they are
            // cleared again.
            d[bytes - 1] &= LastByteMask(width);
        }
        std::swap(color1, color2);
    }
    if (oneBit->Location() == pvFile)
        oneBit->ReleaseAllMappedRows();
    return oneBit;
}

// Recolours the picture in place and leaves it in 24 bits. A palette passed in must have room for
// the requested number of colours, and for one when fewer are asked for; without one, a local
// array serves for the call.
void QuantizeColors(TPVBitmap& bitmap, int colors, TRGB* palette, const ProgressRec& progress)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty())
        return;
    colors = std::max(colors, 1);
    std::vector<TRGB> own;
    if (!palette) {
        own.resize(static_cast<std::size_t>(colors));
        palette = own.data();
    }
    // Has to be built before the loop below, which overwrites the colours it is given to work
    // from.
    TPVQuantizer quantizer(bitmap, colors, palette, TPVQuantizer::kDefaultLimit);
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    ProgressRec record = progress;
    record.RowFactor = 100 / (height + 0.5);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            break;
        for (int x = 0; x < width; ++x, row += 3) {
            // Blue is the lowest byte of the packed colour, as in the stored row, so the entry is
            // written back in the order blue, green, red.
            const TRGB& entry = palette[quantizer.GetColorIndex(row[0] | row[1] << 8 | row[2] << 16)];
            row[0] = entry.b;
            row[1] = entry.g;
            row[2] = entry.r;
        }
        record.Report(static_cast<int>((y + 1) * record.RowFactor));
    }
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}
