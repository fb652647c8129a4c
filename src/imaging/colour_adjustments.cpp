/*
 * Changes the colours of a rectangle of a 24-bit picture in place, and counts histograms. The
 * adjustments check the format and clamp the rectangle; the simple ones then build one 256-entry
 * table per channel, the others compute each pixel. Row loops run in order or are shared among
 * threads, and in the shared ones each band keeps its own work buffers and takes a lock only to
 * add its counts. The equalisation reads neighbouring pixels, so it writes to a separate picture
 * first.
 */
#include "imaging/colour_adjustments.h"

#include "imaging/bitmap.h"
#include "imaging/colour_models.h"
#include "imaging/global_settings.h"
#include "imaging/grey_row.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/row_band_blocks.h"
#include "imaging/row_bands.h"
#include "imaging/selection_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

using ByteTable = std::array<std::uint8_t, 256>;

// The rectangle of an adjustment, clamped to the picture; empty when nothing of it lies inside.
struct Area {
    // The right and bottom edges are exclusive, so widths and row counts are plain differences.
    int x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
    int Rows() const { return y2 - y1; }
};

Area Clamped(TPVBitmap& bitmap, int x1, int y1, int x2, int y2)
{
    // On a 100 x 50 picture, (-5, 10) to (200, 60) becomes (0, 10) to (100, 50). A rectangle
    // wholly outside comes out with its edges crossed, and the loops over it don't run.
    return {std::max(x1, 0), std::max(y1, 0), IntMin(x2, bitmap.GetWidth()), IntMin(y2, bitmap.GetHeight())};
}

void ReportRow(const TPVProgressEvent& onProgress, void* sender, int done, int rows)
{
    if (onProgress)
        onProgress(sender, static_cast<int>(done * 100 / (rows - 0.5)));
}

// Grey levels with the weights of the picture's settings, read once per call.
class Grey {
public:
    explicit Grey(const TPVBitmap& bitmap)
    {
        const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
        red_ = settings.GreyWeightRed;
        green_ = settings.GreyWeightGreen;
        blue_ = settings.GreyWeightBlue;
    }
    // The weights are percentages: with 30, 59 and 11, red 200, green 100, blue 50 gives 12450 /
    // 100 = 124. The clamp matters for weights that are negative or add up to more than 100.
    int operator()(const TRGB& c) const { return ClampToByte((red_ * c.r + green_ * c.g + blue_ * c.b) / 100); }

private:
    int red_, green_, blue_;
};

// Calls pixel(TRGB&) for every pixel of the area of a pv24RGB picture, row by row, reporting after each row.
template <class Pixel>
void ForEachPixel(TPVBitmap& bitmap, const Area& area, const TPVProgressEvent& onProgress, void* sender, Pixel pixel)
{
    for (int y = area.y1; y < area.y2; ++y) {
        if (std::uint8_t* row = bitmap.Scanline(y)) {
            // The row's bytes are used as TRGB, whose members lie in the order blue, green, red.
            TRGB* p = reinterpret_cast<TRGB*>(row) + area.x1;
            for (int x = area.x1; x < area.x2; ++x, ++p)
                pixel(*p);
        }
        ReportRow(onProgress, sender, y - area.y1 + 1, area.Rows());
    }
    // Scanline maps rows of a file-stored picture, and the mappings are released once the loop no
    // longer uses them.
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

void ApplyTables(TPVBitmap& bitmap, const Area& area, const ByteTable& red, const ByteTable& green,
                 const ByteTable& blue, const TPVProgressEvent& onProgress, void* sender)
{
    // Each channel is looked up on its own, so an adjustment done this way costs the same per
    // pixel whatever its formula.
    ForEachPixel(bitmap, area, onProgress, sender, [&](TRGB& p) {
        p.r = red[p.r];
        p.g = green[p.g];
        p.b = blue[p.b];
    });
}

// The pixels of the area with the rows shared out among the cores; the reports come from the caller's thread.
template <class Pixel>
void ForEachPixelShared(TPVBitmap& bitmap, const Area& area, const TPVProgressEvent& onProgress, void* sender,
                        const Pixel& pixel)
{
    // Several threads call the same pixel object at once, so it must not change state of its own
    // or anything shared; writing the pixel it is given is fine, since the bands don't overlap.
    ShareRowsOutInBlocks(
        bitmap, bitmap, area.y1, area.y2, 8,
        [&](int first, int end) {
            for (int y = first; y < end; ++y)
                if (std::uint8_t* row = bitmap.Scanline(y)) {
                    TRGB* p = reinterpret_cast<TRGB*>(row) + area.x1;
                    for (int x = area.x1; x < area.x2; ++x, ++p)
                        pixel(*p);
                }
        },
        [&](int done) { ReportRow(onProgress, sender, done, area.Rows()); });
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

// RGB2HSV and HSV2RGB with their divisions and roundings between the byte and the 0 … 99 scale looked up in tables;
// the integer steps are theirs, so the bytes are the same.
class HsvShifter {
public:
    // Bytes fold into 100 steps, so the trip isn't exact: 128 becomes 50, and 50 becomes 129.
    HsvShifter(int hue, int sat, int val) : hue_(hue), sat_(sat), val_(val)
    {
        for (int i = 0; i < 256; ++i)
            toScale_[i] = static_cast<int>(Round(static_cast<double>(i) / 255 * 99));
        for (int i = 0; i < 100; ++i)
            toByte_[i] = static_cast<std::uint8_t>(Round(static_cast<double>(i) / 99 * 255));
    }

    // Red 80, green 50, blue 20 on the 0 to 99 scale has a spread of 60, which gives saturation 60
    // x 99 / 80 = 74, hue (50 - 20) x 60 / 60 = 30 and value 80.
    void operator()(TRGB& pixel) const
    {
        const int r = toScale_[pixel.r];
        const int g = toScale_[pixel.g];
        const int b = toScale_[pixel.b];
        const int max = std::max({r, g, b});
        const int min = std::min({r, g, b});
        const int s = max == 0 ? 0 : (max - min) * 99 / max;
        int h = 0;
        // Saturation is 0 exactly when the spread is 0, since max is at most 99 and a spread of 1
        // already gives 1. The divisions by d are therefore never by zero, and greys keep hue 0.
        if (s != 0) {
            const int d = max - min;
            if (r == max)
                h = (g - b) * 60 / d;
            else if (g == max)
                h = (b - r) * 60 / d + 120;
            else
                h = (r - g) * 60 / d + 240;
            // With red the largest and blue above green the hue comes out negative: -30 becomes
            // 330.
            if (h < 0)
                h += 360;
        }
        // The shifted sums may lie outside their scales and are passed on as they are.
        Store(pixel, h + hue_, s + sat_, max + val_);
    }

private:
    void Store(TRGB& pixel, int h, int s, int v) const
    {
        // The channels index toByte_ without a check, so they have to be 0 to 99.
        const HSVChannels channels = HSVToChannels(h, s, v);
        pixel.r = toByte_[channels.R];
        pixel.g = toByte_[channels.G];
        pixel.b = toByte_[channels.B];
    }

    int hue_, sat_, val_;
    std::array<int, 256> toScale_{};
    std::array<std::uint8_t, 100> toByte_{};
};

std::uint32_t RgbOrder(const TRGB& p)
{
    // RGB2HSL is given red in the top byte, while TRGB keeps blue first in memory.
    return static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b;
}

// The steps of the equalisation's row, each a loop of its own over whole rows so that it runs on whole vectors.

struct GreyWeightsOf {
    int Red, Green, Blue;
};

/// The sums down each column of three rows.
void SumColumns(const std::uint8_t* __restrict above, const std::uint8_t* __restrict at,
                const std::uint8_t* __restrict below, int* __restrict sums, std::size_t count)
{
    // The count is in bytes, not pixels, so the three channels are summed alike without being told
    // apart.
    for (std::size_t i = 0; i < count; ++i)
        sums[i] = above[i] + at[i] + below[i];
}

/// The mean of each byte's 3 x 3 neighbourhood from its column sums (the neighbours' three bytes apart).
void MeansOfThree(const int* __restrict sums, std::uint8_t* __restrict means, std::size_t count)
{
    // Reads from sums[-3] to sums[count + 2], so the caller must supply one whole pixel of sums on
    // either side. A sum of nine bytes is at most 2295, so the mean never exceeds 255.
    for (std::size_t i = 0; i < count; ++i)
        means[i] = static_cast<std::uint8_t>(ClampToByte((sums[i - 3] + sums[i] + sums[i + 3]) / 9));
}

/// The grey level of each pixel of a row, as Grey gives it.
void GreyLevels(const std::uint8_t* __restrict pixels, std::uint8_t* __restrict greys, std::size_t count,
                GreyWeightsOf weights)
{
    // Weights that are not negative and add up to at most 100 never leave 0 .. 255.
    if (weights.Red >= 0 && weights.Green >= 0 && weights.Blue >= 0 &&
        weights.Red + weights.Green + weights.Blue <= 100) {
        // This helper serves only weights that can't leave the byte range; the loop below clamps
        // and handles the rest.
        ColourRowToGrey8(pixels, greys, static_cast<int>(count), weights.Red, weights.Green, weights.Blue);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        greys[i] = static_cast<std::uint8_t>(ClampToByte(
            (weights.Red * pixels[3 * i + 2] + weights.Green * pixels[3 * i + 1] + weights.Blue * pixels[3 * i]) /
            100));
}

/// The grey histogram of a whole pv24RGB picture, counted as CalcHistogram counts it: row by row, each row's levels
/// first, then counted into four planes in turn (neighbouring pixels often share a level, and one count need not
/// wait for the one before it).
std::array<std::uint64_t, 256> GreyHistogram(TPVBitmap& bitmap, GreyWeightsOf weights)
{
    std::array<std::uint64_t, 256> histogram{};
    const int width = bitmap.GetWidth();
    std::mutex adding;
    ShareRowsOut(bitmap, bitmap, bitmap.GetHeight(), 64, [&](int first, int end) {
        // Counts and levels belong to the band, so counting needs no lock.
        std::vector<std::uint32_t> counts(4 * 256, 0);
        std::vector<std::uint8_t> greys(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            const std::uint8_t* row = bitmap.Scanline(y);
            if (!row)
                continue;
            GreyLevels(row, greys.data(), greys.size(), weights);
            std::size_t x = 0;
            for (; x + 4 <= greys.size(); x += 4) {
                ++counts[greys[x]];
                ++counts[256 + greys[x + 1]];
                ++counts[512 + greys[x + 2]];
                ++counts[768 + greys[x + 3]];
            }
            // The up to three pixels left over from the groups of four go into the first plane.
            for (; x < greys.size(); ++x)
                ++counts[greys[x]];
        }
        // The lock covers only the adding of the four planes, so bands wait for each other briefly
        // at their ends.
        const std::lock_guard lock(adding);
        for (std::size_t i = 0; i < 256; ++i)
            histogram[i] += std::uint64_t{counts[i]} + counts[256 + i] + counts[512 + i] + counts[768 + i];
    });
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
    return histogram;
}

bool Is24(TPVBitmap& bitmap)
{
    return bitmap.GetPixelFormat() == pv24RGB && !bitmap.IsEmpty();
}

}  // namespace

void ConvertRectToGray(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, const TPVProgressEvent& onProgress,
                       void* sender)
{
    if (!Is24(bitmap))
        return;
    const Grey grey(bitmap);
    ForEachPixel(bitmap, Clamped(bitmap, x1, y1, x2, y2), onProgress, sender, [&](TRGB& p) {
        const auto g = static_cast<std::uint8_t>(grey(p));
        p = {g, g, g};
    });
}

void HSVShift(TPVBitmap& bitmap, int hueShift, int satShift, int valShift, int x1, int y1, int x2, int y2,
              const TPVProgressEvent& onProgress, void* sender)
{
    if (!Is24(bitmap))
        return;
    // The tables are built once here and then read by all threads.
    const HsvShifter shift(hueShift, satShift, valShift);
    ForEachPixelShared(bitmap, Clamped(bitmap, x1, y1, x2, y2), onProgress, sender, shift);
}

void HSLShift(TPVBitmap& bitmap, int hueShift, int satShift, int lumShift, int x1, int y1, int x2, int y2,
              const TPVProgressEvent& onProgress, void* sender)
{
    if (!Is24(bitmap))
        return;
    // Hue becomes a fraction of the circle, the others fractions of 1: a hue shift of 90 is 0.25
    // and a saturation shift of -20 is -0.2.
    const double hue = hueShift / 360.0;
    const double sat = satShift / 100.0;
    const double lum = lumShift / 100.0;
    ForEachPixelShared(bitmap, Clamped(bitmap, x1, y1, x2, y2), onProgress, sender, [=](TRGB& p) {
        double h = 0, s = 0, l = 0;
        RGB2HSL(h, s, l, RgbOrder(p));
        // The shifted sums go to HSL2RGB without being wrapped or limited here.
        HSL2RGB(p, l + lum, s + sat, h + hue);
    });
}

void AdjustContrast(TPVBitmap& bitmap, double contrast, int centreR, int centreG, int centreB, int x1, int y1, int x2,
                    int y2, const TPVProgressEvent& onProgress, void* sender)
{
    if (!Is24(bitmap))
        return;
    // Contrast 10 doubles the distance from the centre, -25 halves it (1 - 5 / 10) and -100 makes
    // it 0, so that everything falls on the centre. The square root makes small negative values
    // act more strongly than large ones in proportion.
    const double factor = contrast >= 0 ? contrast / 10 + 1 : 1 - std::sqrt(-contrast) / 10;
    const auto table = [factor](int centre) {
        ByteTable t{};
        // With centre 128 and factor 2, level 138 becomes 148 and 100 becomes 72. Large results
        // are limited to -1 and 256 before the cast to int, so it can't overflow, and ClampToByte
        // then brings them to 0 and 255.
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(
                ClampToByte(static_cast<int>(std::clamp<long long>(Round((i - centre) * factor + centre), -1, 256))));
        return t;
    };
    ApplyTables(bitmap, Clamped(bitmap, x1, y1, x2, y2), table(centreR), table(centreG), table(centreB), onProgress,
                sender);
}

void AdjustIntensity(TPVBitmap& bitmap, int offsetR, int offsetG, int offsetB, int x1, int y1, int x2, int y2,
                     const TPVProgressEvent& onProgress, void* sender)
{
    if (!Is24(bitmap))
        return;
    const auto table = [](int offset) {
        ByteTable t{};
        // The sum is formed in 64 bits because an offset near the limits of int would overflow
        // when the level is added.
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(
                ClampToByte(static_cast<int>(std::clamp<long long>(static_cast<long long>(i) + offset, -1, 256))));
        return t;
    };
    ApplyTables(bitmap, Clamped(bitmap, x1, y1, x2, y2), table(offsetR), table(offsetG), table(offsetB), onProgress,
                sender);
}

void ThresholdColors(TPVBitmap& bitmap, TRGB downLimit, TRGB upLimit, TRGB downValue, TRGB upValue, int x1, int y1,
                     int x2, int y2, const TPVProgressEvent& onProgress, void* sender)
{
    // Limits of 0 and 255 on all channels mean no threshold. Without this exit the table would
    // still send level 0 to downValue, as the lower limit is inclusive.
    if (!Is24(bitmap) || (downLimit == TRGB{0, 0, 0} && upLimit == TRGB{255, 255, 255}))
        return;
    const auto table = [](int down, int up, int downTo, int upTo) {
        ByteTable t{};
        for (int i = 0; i < 256; ++i) {
            // With limits 50 and 200 and values 0 and 255, level 50 becomes 0, 51 and 200 stay,
            // and 201 becomes 255. The upper test sees the replaced level, so a down value above
            // the upper limit ends as the up value.
            int v = i <= down ? downTo : i;
            t[i] = static_cast<std::uint8_t>(v > up ? upTo : v);
        }
        return t;
    };
    ApplyTables(bitmap, Clamped(bitmap, x1, y1, x2, y2), table(downLimit.r, upLimit.r, downValue.r, upValue.r),
                table(downLimit.g, upLimit.g, downValue.g, upValue.g),
                table(downLimit.b, upLimit.b, downValue.b, upValue.b), onProgress, sender);
}

void StretchLevels(TPVBitmap& bitmap, TRGB blackPoint, TRGB whitePoint, int x1, int y1, int x2, int y2,
                   const TPVProgressEvent& onProgress, void* sender)
{
    if (!Is24(bitmap))
        return;
    // The table divides by the white level, so 0 is raised to 1. The initialiser runs blue, green,
    // red, the order of TRGB's members.
    whitePoint = {std::max<std::uint8_t>(whitePoint.b, 1), std::max<std::uint8_t>(whitePoint.g, 1),
                  std::max<std::uint8_t>(whitePoint.r, 1)};
    if (whitePoint == blackPoint)
        return;
    const auto table = [](int black, int white) {
        // A black point of 255 would make the divisor 0, so 1 stands in.
        const double d = black == 255 ? 1 : 255 - black;
        ByteTable t{};
        for (int i = 0; i < 256; ++i) {
            // Black 50 and white 200 take level 100 first to 50 / 205 x 255 = 62 and then to 62 /
            // 200 x 255 = 79. The white point thus applies to the scale left by the black step,
            // and the first result is rounded and clamped in between.
            const int first = ClampToByte(static_cast<int>(Round((i - black) / d * 255)));
            t[i] = static_cast<std::uint8_t>(
                ClampToByte(static_cast<int>(Round(static_cast<double>(first) / white * 255))));
        }
        return t;
    };
    ApplyTables(bitmap, Clamped(bitmap, x1, y1, x2, y2), table(blackPoint.r, whitePoint.r),
                table(blackPoint.g, whitePoint.g), table(blackPoint.b, whitePoint.b), onProgress, sender);
}

void HistAutoEqualizeRect(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, const TPVProgressEvent& onProgress,
                          void* sender)
{
    if (!Is24(bitmap))
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const Area area = Clamped(bitmap, x1, y1, x2, y2);

    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    const GreyWeightsOf weights{settings.GreyWeightRed, settings.GreyWeightGreen, settings.GreyWeightBlue};
    // The counts cover the whole picture even when just a rectangle is changed, so a part is
    // equalised on the same scale as the whole.
    const std::array<std::uint64_t, 256> greyCounts = GreyHistogram(bitmap, weights);
    // The number of pixels each of the 256 output levels would hold if they were spread evenly.
    const double target = static_cast<double>(width) * height / 256;
    ByteTable low{}, high{};
    double accumulated = 0;
    long long level = 0;
    // Each grey level gets the range of output levels its pixels fill, and the remainder carries
    // over. With a target of 2, a first level of 6 pixels gets low 0 and high 2 with 2 left over;
    // a next one of 1 pixel makes 3 and gets low 2 and high 3.
    for (int i = 0; i < 256; ++i) {
        low[i] = static_cast<std::uint8_t>(ClampToByte(static_cast<int>(std::min<long long>(level, 256))));
        accumulated += static_cast<double>(greyCounts[i]);
        while (accumulated > target) {
            accumulated -= target;
            ++level;
        }
        high[i] = static_cast<std::uint8_t>(ClampToByte(static_cast<int>(std::min<long long>(level, 256))));
    }
    if (area.Empty())
        return;

    // The results go into a picture of the rectangle's size and are copied back at the end, since every pixel's
    // neighbourhood is read from the unchanged picture.
    const int areaWidth = area.x2 - area.x1;
    TPVBitmap result(areaWidth, area.Rows(), pv24RGB);
    if (result.IsEmpty())
        return;
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    const auto columnsWide = static_cast<std::size_t>(areaWidth);
    const auto band = [&](int first, int end) {
        // The rows above, at and below the pixel (the picture's edge rows repeated beyond it, and each row's edge
        // pixels at either end), copied so that file-stored rows stay valid, and their sums down each column.
        std::vector<std::uint8_t> rows[3];
        const auto load = [&](std::vector<std::uint8_t>& buffer, int y) {
            // The buffer starts at zero, so a row that can't be had counts as black instead of
            // keeping the pixels of an earlier row.
            buffer.assign(rowBytes + 6, 0);
            if (const std::uint8_t* row = bitmap.Scanline(IntClamp(y, 0, height - 1))) {
                std::memcpy(buffer.data() + 3, row, rowBytes);
                std::memcpy(buffer.data(), row, 3);
                std::memcpy(buffer.data() + 3 + rowBytes, row + rowBytes - 3, 3);
            }
        };
        // Each band loads its own first three rows, so it doesn't depend on the band before it.
        // Row -1 or one past the end is clamped to the edge row.
        load(rows[0], first - 1);
        load(rows[1], first);
        load(rows[2], first + 1);
        // Column x of the picture is at 3 × (x + 1) in the copies; the area's columns and one on either side count.
        const std::size_t from = 3 * static_cast<std::size_t>(area.x1);
        const std::size_t to = 3 * (static_cast<std::size_t>(area.x2) + 2);
        std::vector<int> columns(rowBytes + 6);
        std::vector<std::uint8_t> means(3 * columnsWide), meanGreys(columnsWide), ownGreys(columnsWide);
        std::vector<TRGB> out(columnsWide);
        for (int y = first; y < end; ++y) {
            if (y > first) {
                // The two swaps move the window down a row without copying pixels; the oldest
                // buffer ends up last and is refilled.
                std::swap(rows[0], rows[1]);
                std::swap(rows[1], rows[2]);
                load(rows[2], y + 1);
            }
            // For columns 0 to 10 the range is bytes 0 to 36, which is 12 pixels: the area's ten
            // and one neighbour on each side.
            SumColumns(rows[0].data() + from, rows[1].data() + from, rows[2].data() + from, columns.data() + from,
                       to - from);
            MeansOfThree(columns.data() + from + 3, means.data(), 3 * columnsWide);
            // Three bytes further than from, to step over the left neighbour; the means start at
            // the same pixel.
            const std::uint8_t* here = rows[1].data() + from + 3;
            GreyLevels(means.data(), meanGreys.data(), columnsWide, weights);
            GreyLevels(here, ownGreys.data(), columnsWide, weights);
            for (std::size_t i = 0; i < columnsWide; ++i) {
                const TRGB p{here[3 * i], here[3 * i + 1], here[3 * i + 2]};
                const int gN = meanGreys[i];
                const int gP = ownGreys[i];
                TRGB& o = out[i];
                // The pixel's own grey picks the range and the neighbourhood's grey picks the
                // place in it. With a range of 90 to 110, a mean grey of 80 takes the low table,
                // 130 the high one, and 105 the mean colour itself. The tables are then read at
                // each channel's own level, not at the grey one.
                if (low[gP] == high[gP] || gN < low[gP])
                    o = {low[p.b], low[p.g], low[p.r]};
                else if (gN > high[gP])
                    o = {high[p.b], high[p.g], high[p.r]};
                else
                    o = {means[3 * i], means[3 * i + 1], means[3 * i + 2]};
            }
            if (std::uint8_t* row = result.Scanline(y - area.y1))
                std::memcpy(row, out.data(), out.size() * 3);
        }
    };
    ShareRowsOutInBlocks(bitmap, result, area.y1, area.y2, 16, band,
                         [&](int done) { ReportRow(onProgress, sender, done, area.Rows()); });
    // Rows of both pictures may be mapped from files, and both sets are released before the copy
    // back.
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
    if (result.Location() == pvFile)
        result.ReleaseAllMappedRows();
    result.CopyRectTo(bitmap, 0, 0, area.x1, area.y1, areaWidth, area.Rows());
}

void CalcHistogram(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, TPVMask* mask, TPVHistogram& histogram)
{
    histogram.clear();
    // At least one channel is assumed, so the division below is never by zero.
    const int channels = std::max(bitmap.GetChannels(), 1);
    const int bits = std::clamp(bitmap.GetBitCount() / channels, 0, 16);
    // 24 bits in 3 channels make 256 entries, 16 grey bits make 65536. The entries exist, all
    // zero, even for formats that aren't counted.
    const std::size_t size = std::size_t{1} << bits;
    histogram.assign(size, TPVHistogramItem{});
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (bitmap.IsEmpty() || (format != pv8g && format != pv16g && format != pv24RGB))
        return;
    const Area area = Clamped(bitmap, x1, y1, x2, y2);
    if (area.Empty())
        return;
    // An empty mask counts as no mask, so it selects the whole area and not nothing.
    const bool everyPixel = mask == nullptr || mask->IsEmpty();
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    // The weighted products are looked up per level, and their sum divided by 100 is the grey
    // formula used by Grey.
    std::array<int, 256> red{}, green{}, blue{};
    for (int i = 0; i < 256; ++i) {
        red[i] = settings.GreyWeightRed * i;
        green[i] = settings.GreyWeightGreen * i;
        blue[i] = settings.GreyWeightBlue * i;
    }

    // Each band counts into planes of its own, added to the histogram at its end.
    std::mutex adding;
    // The shared rows are numbered from 0 here, so area.y1 is added to reach the picture's rows.
    ShareRowsOut(bitmap, bitmap, area.Rows(), 64, [&](int first, int end) {
        // Four planes in one block: red, green, blue and grey. Grey formats use just the last.
        std::vector<std::uint32_t> counts(4 * size, 0);
        std::uint32_t* r = counts.data();
        std::uint32_t* g = r + size;
        std::uint32_t* b = g + size;
        std::uint32_t* grey = b + size;
        for (int y = area.y1 + first; y < area.y1 + end; ++y) {
            const std::uint8_t* row = bitmap.Scanline(y);
            if (!row)
                continue;
            for (int x = area.x1; x < area.x2; ++x) {
                // The mask is read from several threads at the same time.
                if (!everyPixel && !mask->IsPixelSet(x, y))
                    continue;
                if (format == pv24RGB) {
                    const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
                    ++b[p[0]];
                    ++g[p[1]];
                    ++r[p[2]];
                    ++grey[ClampToByte((red[p[2]] + green[p[1]] + blue[p[0]]) / 100)];
                } else {
                    std::size_t v = row[x];
                    if (format == pv16g) {
                        std::uint16_t word = 0;
                        // The word is copied out, so the row needs no 16-bit alignment.
                        std::memcpy(&word, row + 2 * static_cast<std::size_t>(x), 2);
                        v = word;
                    }
                    ++grey[v];
                }
            }
        }
        const std::lock_guard lock(adding);
        for (std::size_t i = 0; i < size; ++i) {
            TPVHistogramItem& item = histogram[i];
            if (format == pv24RGB) {
                item.R += r[i];
                item.G += g[i];
                item.B += b[i];
                item.Gray += grey[i];
            } else {
                // A grey picture gives the same count to all four members, so a reader may use
                // whichever it likes.
                item.R += grey[i];
                item.G += grey[i];
                item.B += grey[i];
                item.Gray += grey[i];
            }
        }
    });
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}
