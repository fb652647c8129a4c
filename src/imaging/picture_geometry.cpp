/*
 * Places pictures in boxes, turns them upright, and produces curve points, bell-shaped grey ramps,
 * background patterns and grey colour tables. Placement runs through CalcImageRect, which picks
 * the side that governs the scale and lets FitScale compute it; the other two placement functions
 * only prepare its arguments or read its result. Orientations are composed from two in-place
 * mirrors and a quarter turn, each applied to the picture and to its alpha channel so that both
 * stay aligned. The backgrounds take their greys from GaussianRamp.
 */
#include "imaging/picture_geometry.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"
#include "imaging/rotation.h"

#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Clamps instead of wrapping, since a large scale or far-off coordinates can lead past the range
// of int.
int ToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The scale that fits one side (size into box) and the other side (otherSize into otherBox), as CalcImageRect
// describes it.
double FitScale(int size, int box, int otherSize, int otherBox, int maxCropPercent)
{
    double scale = static_cast<double>(box) / size;
    // With 400 pixels into 200 and a crop of 20, the scale is 200 / 320 = 0.625 instead of 0.5:
    // the side becomes 250 long, of which 50, a fifth, lie outside the box. A crop of 100 would
    // divide by zero, so it takes a fixed large scale, which the check below lowers when the other
    // side would not fit.
    if (maxCropPercent > 0) {
        if (maxCropPercent == 100)
            scale = 1000;
        else
            scale = box / (static_cast<double>(static_cast<long long>(100 - maxCropPercent) * size) / 100);
        // In the same example, an other side of 200 in a box of 110 would become 125, so the scale
        // falls to 110 / 200 = 0.55.
        if (Round(otherSize * scale) > otherBox)
            scale = static_cast<double>(otherBox) / otherSize;
    }
    return scale;
}

// Reverses the order of count pixels of Bytes bytes each.
template <int Bytes>
void ReversePixels(std::uint8_t* row, int count)
{
    std::uint8_t swap[Bytes];
    // The pointers walk towards each other until they meet, so the middle pixel of an odd count
    // stays and a count of 0 or 1 changes nothing.
    for (std::uint8_t *a = row, *b = row + static_cast<std::int64_t>(count - 1) * Bytes; a < b;
         a += Bytes, b -= Bytes) {
        std::memcpy(swap, a, Bytes);
        std::memcpy(a, b, Bytes);
        std::memcpy(b, swap, Bytes);
    }
}

void ReverseBitRun(std::uint8_t* row, int count)
{
    // Swaps only bits below count; the padding bits at the end of the row keep their place, which
    // reversing whole bytes would not ensure.
    for (int left = 0, right = count - 1; left < right; ++left, --right) {
        const bool a = GetBit(row, left);
        SetBit(row, left, GetBit(row, right));
        SetBit(row, right, a);
    }
}

// Mirrors every row in place; a file-stored row is read and written through one mapping at a time.
void MirrorRows(TPVBitmap& bitmap)
{
    void (*reverse)(std::uint8_t*, int) = nullptr;
    switch (bitmap.GetPixelFormat() == pv1g ? 0 : bitmap.GetBitCount() / 8) {
    case 0: reverse = ReverseBitRun; break;
    case 1: reverse = ReversePixels<1>; break;
    case 2: reverse = ReversePixels<2>; break;
    case 3: reverse = ReversePixels<3>; break;
    case 4: reverse = ReversePixels<4>; break;
    case 6: reverse = ReversePixels<6>; break;
    // A pixel size without a reversing routine leaves the picture untouched.
    default: return;
    }
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        if (std::uint8_t* row = bitmap.Scanline(y))
            reverse(row, bitmap.GetWidth());
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

// Reverses the order of the rows. A file-stored row stays valid only until the next one is asked for, so each pair
// goes through copies.
void ReverseRows(TPVBitmap& bitmap)
{
    const int height = bitmap.GetHeight();
    const auto length = static_cast<std::size_t>(bitmap.RowLen64());
    std::vector<std::uint8_t> upper(length), lower(length);
    // The middle row of an odd height is its own mirror and is not visited.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        const std::uint8_t* a = bitmap.Scanline(top);
        if (!a)
            continue;
        std::memcpy(upper.data(), a, length);
        const std::uint8_t* b = bitmap.Scanline(bottom);
        // Nothing has been written yet, so a pair with an unreadable row stays as it was.
        if (!b)
            continue;
        std::memcpy(lower.data(), b, length);
        // Both rows are asked for again: the pointer a may have died when the bottom row was
        // mapped.
        std::memcpy(bitmap.Scanline(top), lower.data(), length);
        std::memcpy(bitmap.Scanline(bottom), upper.data(), length);
    }
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

enum class Mirror { LeftRight, TopBottom };

// Mirrors the picture and its alpha channel; sizes, formats and Full flags stay.
void MirrorPicture(TPVBitmap& bitmap, Mirror direction)
{
    // The second pointer is null when the picture has no alpha channel, which the check below
    // skips.
    for (TPVBitmap* picture : {&bitmap, bitmap.AlphaChannel.get()}) {
        if (!picture || picture->IsEmpty() || picture->IsVirtual())
            continue;
        if (direction == Mirror::LeftRight)
            MirrorRows(*picture);
        else
            ReverseRows(*picture);
    }
}

// Turns the picture and its alpha channel by a quarter, without interpolation; the canvas the turn uncovers is black
// (transparent in the alpha channel), though a quarter turn uncovers none.
void TurnPicture(TPVBitmap& bitmap, double angle)
{
    RotateNearest(bitmap, 0, nullptr, {}, angle);
    if (bitmap.AlphaChannel)
        RotateNearest(*bitmap.AlphaChannel, 0, nullptr, {}, angle);
}

}  // namespace

PictureRect CalcImageRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight, int x, int y, bool allowEnlarge,
                          bool allowShrink, bool centerH, bool centerV, int maxCropPercent, bool fill)
{
    // Returns before the divisions below, in which any of the four sizes would serve as a divisor.
    if (imageWidth == 0 || imageHeight == 0 || boxWidth == 0 || boxHeight == 0)
        return {x, y, 0, 0};
    // Without fill, the side that is larger relative to the box governs. A 400 x 200 picture in a
    // 100 x 100 box has ratios 4 and 2, so the width decides: scale 0.25, size 100 x 50. With fill
    // the height decides: scale 0.5, size 200 x 100, and the width overhangs.
    bool byWidth = static_cast<double>(imageWidth) / boxWidth > static_cast<double>(imageHeight) / boxHeight;
    if (fill)
        byWidth = !byWidth;

    const int size = byWidth ? imageWidth : imageHeight;
    const int box = byWidth ? boxWidth : boxHeight;
    // Equal sizes count as enlarging, so allowEnlarge also decides whether a picture that already
    // matches the box may grow by the crop percentage.
    const bool fit = size > box ? allowShrink : allowEnlarge;
    int newWidth = imageWidth;
    int newHeight = imageHeight;
    if (fit) {
        const double scale = byWidth ? FitScale(imageWidth, boxWidth, imageHeight, boxHeight, maxCropPercent)
                                     : FitScale(imageHeight, boxHeight, imageWidth, boxWidth, maxCropPercent);
        newWidth = ToInt(Round(imageWidth * scale));
        newHeight = ToInt(Round(imageHeight * scale));
    }

    PictureRect rect{x, y, 0, 0};
    // An overhanging picture gets a negative offset: width 200 in a box of 100 starts 50 left of
    // x. Halves are cut towards zero, so 105 in 100 gives -2 and 100 in 105 gives 2.
    if (centerH)
        rect.Left = ToInt(x + static_cast<long long>(std::trunc(boxWidth / 2.0 - newWidth / 2.0)));
    if (centerV)
        rect.Top = ToInt(y + static_cast<long long>(std::trunc(boxHeight / 2.0 - newHeight / 2.0)));
    rect.Right = ToInt(static_cast<long long>(rect.Left) + newWidth);
    rect.Bottom = ToInt(static_cast<long long>(rect.Top) + newHeight);
    return rect;
}

PictureRect CalcImageRectInBox(int imageWidth, int imageHeight, const PictureRect& box, bool allowEnlarge,
                               bool allowShrink, bool centerH, bool centerV, int maxCropPercent, bool fill)
{
    return CalcImageRect(imageWidth, imageHeight, box.Right - box.Left, box.Bottom - box.Top, box.Left, box.Top,
                         allowEnlarge, allowShrink, centerH, centerV, maxCropPercent, fill);
}

QSize GetFittedSize(int imageWidth, int imageHeight, int boxWidth, int boxHeight, bool allowEnlarge, bool fill)
{
    // At the origin and without centring, left and top are 0, so right and bottom are the size
    // itself.
    const PictureRect rect =
        CalcImageRect(imageWidth, imageHeight, boxWidth, boxHeight, 0, 0, allowEnlarge, true, false, false, 0, fill);
    return {rect.Right, rect.Bottom};
}

// The orientation tag says how the stored rows must be turned to stand upright. Positive angles turn
// counter-clockwise, so 6 (stored turned left) turns by -90 and 8 by 90. 5 is the transpose (the main diagonal stays)
// and 7 the transverse (the other diagonal stays): a clockwise turn followed by a left-right mirror gives the first,
// a counter-clockwise one the second.
void ApplyOrientation(TPVBitmap& bitmap, int orientation)
{
    switch (orientation) {
    case 2: MirrorPicture(bitmap, Mirror::LeftRight); break;
    case 3:
        // Two mirrors make a half turn, (x, y) going to (width - 1 - x, height - 1 - y), without
        // needing a rotation.
        MirrorPicture(bitmap, Mirror::TopBottom);
        MirrorPicture(bitmap, Mirror::LeftRight);
        break;
    case 4: MirrorPicture(bitmap, Mirror::TopBottom); break;
    case 5:
        // The turn has to come before the mirror; in the other order the result would be the
        // transverse of case 7.
        TurnPicture(bitmap, -90);
        MirrorPicture(bitmap, Mirror::LeftRight);
        break;
    case 6: TurnPicture(bitmap, -90); break;
    case 7:
        TurnPicture(bitmap, 90);
        MirrorPicture(bitmap, Mirror::LeftRight);
        break;
    case 8: TurnPicture(bitmap, 90); break;
    default: break;
    }
}

std::vector<QPoint> BezierPoints(QPoint p0, QPoint p1, QPoint p2, QPoint p3, int count)
{
    std::vector<QPoint> points;
    if (count <= 0)
        return points;
    points.reserve(static_cast<std::size_t>(count));
    // The curve starts one step in, which keeps p0 out and makes the last point t = 1, apart from
    // the rounding error of the repeated addition.
    const double step = 1.0 / count;
    double t = step;
    for (int i = 0; i < count; ++i, t += step) {
        const double t2 = t * t;
        const double t3 = t2 * t;
        // The cubic Bernstein weights, multiplied out; they add up to 1. At t = 0.5 they are 1/8,
        // 3/8, 3/8 and 1/8.
        const double w0 = 1 - 3 * t + 3 * t2 - t3;
        const double w1 = 3 * t - 6 * t2 + 3 * t3;
        const double w2 = 3 * t2 - 3 * t3;
        const double w3 = t3;
        points.emplace_back(ToInt(Round(w0 * p0.x() + w1 * p1.x() + w2 * p2.x() + w3 * p3.x())),
                            ToInt(Round(w0 * p0.y() + w1 * p1.y() + w2 * p2.y() + w3 * p3.y())));
    }
    return points;
}

std::vector<double> GaussianRamp(int count, int low, int high, double sigma)
{
    std::vector<double> values(static_cast<std::size_t>(std::max(count, 0)));
    // The same factor is in every value and in max, so it cancels in the division below; the shape
    // depends on sigma in the exponent alone. sigma must not be 0.
    const double factor = 1 / (sigma * std::sqrt(static_cast<double>(2 * kPi)));
    double max = -100000;
    for (int i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / count * 2 - 1;
        double& value = values[static_cast<std::size_t>(i)];
        value = factor * std::exp(-0.5 * sigma * sigma * x * x);
        max = std::max(max, value);
    }
    // Dividing by the highest sampled value makes the ramp reach high even when no sample falls
    // exactly on the middle, as with an odd count.
    for (double& value : values)
        value = value / max * (high - low) + low;
    return values;
}

void PaintStripedBackground(RasterImage& bitmap, int width, int height)
{
    if (!bitmap.SetSize(width, height) || !bitmap.SetBits(24))
        return;
    // The samples lie at -1, -0.5, 0 and 0.5. The first is exp(-0.125) = 0.8825 of the peak, hence
    // 130 + 0.8825 * 125 = 240.3, cut to 240.
    const std::vector<double> greys = GaussianRamp(4, 130, 255, 0.5);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto grey = static_cast<std::uint8_t>(std::trunc(greys[static_cast<std::size_t>(y % 4)]));
        std::memset(bitmap.Row(y), grey, static_cast<std::size_t>(bitmap.Width()) * 3);
    }
    bitmap.Changed();
}

void PaintBrushedBackground(RasterImage& bitmap, int width, int height, QRandomGenerator* random)
{
    // The width is checked as well because it becomes the exclusive bound of the random numbers
    // below.
    if (!bitmap.SetSize(width, height) || !bitmap.SetBits(24) || bitmap.Width() <= 0)
        return;
    QRandomGenerator& generator = random ? *random : *QRandomGenerator::global();
    const int columns = bitmap.Width();
    const std::vector<double> greys = GaussianRamp(columns, 160, 208, 3);
    // Declared outside the row loop, so a row begins with the offset the previous one ended with.
    int offset = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* pixel = bitmap.Row(y);
        int run = 0;
        for (int x = 0; x < columns; ++x, pixel += 3) {
            // The ramp stays at or below 208 and the offset at or below 10, so the sum of at most
            // 218 fits a byte.
            const auto grey =
                static_cast<std::uint8_t>(static_cast<int>(std::trunc(greys[static_cast<std::size_t>(x)])) + offset);
            pixel[0] = pixel[1] = pixel[2] = grey;
            ++run;
            // The limit is drawn anew for each pixel and is at least 100, so a streak runs for 101
            // pixels or more before the offset changes. Pictures of up to 100 columns therefore
            // get no streaks.
            if (run > generator.bounded(columns) + 100) {
                run = 0;
                offset = generator.bounded(11);
            }
        }
    }
    bitmap.Changed();
}

void SetGrayPaletteVcl(RasterImage& bitmap)
{
    if (bitmap.Bits() < 1 || bitmap.Bits() > 8)
        return;
    // The greys are not spread over the full range: 4 bits give 16 entries with the greys 0 to 15.
    const int entries = std::min(256, 1 << bitmap.Bits());
    QVector<QRgb> colors(entries);
    for (int i = 0; i < entries; ++i)
        colors[i] = qRgb(i, i, i);
    bitmap.SetColorTable(colors);
}

bool IsGrayPaletteVcl(const RasterImage& bitmap)
{
    if (bitmap.Bits() < 1 || bitmap.Bits() > 8)
        return true;
    const QVector<QRgb>& colors = bitmap.ColorTable();
    const auto entries = std::min<qsizetype>(colors.size(), 256);
    for (qsizetype i = 0; i < entries; ++i) {
        const QRgb c = colors[i];
        if (qRed(c) != i || qGreen(c) != i || qBlue(c) != i)
            return false;
    }
    return true;
}

void CopyVclPaletteTo(const RasterImage& bitmap, TPVBitmap& dest)
{
    if (bitmap.Bits() != 8 || dest.GetPixelFormat() != pv8p)
        return;
    const QVector<QRgb>& colors = bitmap.ColorTable();
    const auto entries = static_cast<int>(std::min<qsizetype>(colors.size(), 256));
    // The palette integer holds red in its third byte and blue in its lowest, so red 255 with
    // green 128 is 0xFF8000. Entries past the end of a shorter table are not set.
    for (int i = 0; i < entries; ++i)
        dest.SetPaletteColor(
            i, static_cast<std::uint32_t>(qBlue(colors[i]) | qGreen(colors[i]) << 8 | qRed(colors[i]) << 16));
}
