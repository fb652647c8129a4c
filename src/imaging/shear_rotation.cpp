#include "imaging/shear_rotation.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/rotation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.295779513082320877;

// A picture's pixels in one block, rowBytes bytes a row, so that the shears can address any two rows at once whatever
// the picture's storage.
struct PixelPlane {
    int width = 0;
    int height = 0;
    std::int64_t rowBytes = 0;
    std::vector<std::uint8_t> data;

    PixelPlane() = default;
    PixelPlane(int w, int h, std::int64_t bytesPerRow) : width(w), height(h), rowBytes(bytesPerRow)
    {
        data.resize(static_cast<std::size_t>(bytesPerRow * h));
    }
    std::uint8_t* Row(int y) { return data.data() + rowBytes * y; }
    const std::uint8_t* Row(int y) const { return data.data() + rowBytes * y; }
};

std::int64_t PlaneRowBytes(TPVPixelFormat format, int width)
{
    return format == pv1g ? (static_cast<std::int64_t>(width) + 7) / 8
                          : static_cast<std::int64_t>(width) * (PixelFormatBits(format) / 8);
}

// The rows of the picture, read without writing anything back to a file-stored picture. False when a row is missing.
bool ReadPlane(TPVBitmap& bitmap, PixelPlane& plane)
{
    plane =
        PixelPlane(bitmap.GetWidth(), bitmap.GetHeight(), PlaneRowBytes(bitmap.GetPixelFormat(), bitmap.GetWidth()));
    const TPVAccess access = bitmap.Access;
    bitmap.Access = kAccessRead;
    bool complete = true;
    for (int y = 0; y < plane.height && complete; ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        if (row)
            std::memcpy(plane.Row(y), row, static_cast<std::size_t>(plane.rowBytes));
        complete = row != nullptr;
    }
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
    bitmap.Access = access;
    return complete;
}

// The picture takes the plane's pixels at the plane's size; its alpha channel, palette and other fields stay, and so
// does the location of its rows. full is the Full flag the result has.
bool TakePlane(TPVBitmap& bitmap, const PixelPlane& plane, bool full)
{
    TPVBitmap result;
    result.MemoryThreshold = bitmap.MemoryThreshold;
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (!result.Allocate(plane.width, plane.height, format))
        return false;
    for (int y = 0; y < plane.height; ++y) {
        std::uint8_t* row = result.Scanline(y);
        if (!row)
            return false;
        std::memcpy(row, plane.Row(y), static_cast<std::size_t>(plane.rowBytes));
    }
    if (result.Location() == pvFile)
        result.ReleaseAllMappedRows();
    if (format == pv8p)
        bitmap.CopyPaletteTo(result);
    result.ColorProfile = bitmap.ColorProfile;
    bitmap.AssignImage(result);
    bitmap.Full = full;
    return true;
}

// The picture takes a turned copy made by one of the exact routines.
void TakeTurned(TPVBitmap& bitmap, TPVBitmap& turned)
{
    if (turned.IsEmpty())
        return;
    const bool full = turned.Full;
    bitmap.AssignImage(turned);
    bitmap.Full = full;
}

bool IsOneByte(TPVPixelFormat format)
{
    return format == pv8g || format == pv8p;
}

// A turn by a whole number of quarters, into a temporary allocated like the picture.
void TurnInto(TPVBitmap& source, TPVBitmap& target, bool clockwise)
{
    target.MemoryThreshold = source.MemoryThreshold;
    RotateQuarterInto(source, target, clockwise);
}

// ---- Three shears ----

// The 2048 already rounds the weighted sum to the nearest level, so the sum is divided without rounding again:
// rounding a second time, halves to even, would lift every odd sample by one even where nothing is blended.
inline std::uint8_t BlendSample(int a, int b, int f, int g)
{
    const long long sum = static_cast<long long>(a) * f + static_cast<long long>(b) * g + 2048;
    return static_cast<std::uint8_t>(ClampToByte(static_cast<int>(sum >> 12)));
}

template <int Channels>
inline void Blend(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int f, int g)
{
    for (int c = 0; c < Channels; ++c)
        out[c] = BlendSample(a[c], b[c], f, g);
}

template <int Channels>
void FillPixels(std::uint8_t* out, const std::uint8_t* value, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i)
        std::memcpy(out + i * Channels, value, Channels);
}

// The sizes of the three shears of a W x H picture by theta (radians, -pi/4 .. pi/4, not 0).
struct ShearSizes {
    double t = 0;  // |tan(theta / 2)|
    double s = 0;  // |sin theta|
    int w1 = 0;    // width after the first shear
    int m = 0;     // rows cut from the top and bottom of the second shear
    int w = 0;     // columns cut from the left of the third shear
    int h2 = 0;    // height after the second shear
    int w3 = 0;    // width after the third shear
};

bool FitsSize(double value)
{
    return value >= 0 && value <= INT_MAX / 4;
}

bool ComputeShearSizes(int width, int height, double theta, ShearSizes& sizes)
{
    sizes.t = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
    sizes.s = std::fabs(std::sin(theta));
    const double w1 = Round(height * sizes.t + width + 1);
    if (!FitsSize(w1))
        return false;
    sizes.w1 = static_cast<int>(w1);
    sizes.m = static_cast<int>(Round((sizes.w1 - width) * sizes.s));
    const double hf = Round(sizes.s * sizes.w1 + height + 1);
    if (!FitsSize(hf))
        return false;
    const int fullHeight = static_cast<int>(hf);
    sizes.w = static_cast<int>(Round(sizes.t * (fullHeight - height - sizes.m)));
    sizes.h2 = fullHeight - 2 * sizes.m;
    const double w3 = Round(sizes.t * sizes.h2 + sizes.w1 + 1 - 2 * sizes.w);
    if (!FitsSize(w3) || sizes.h2 < 1 || w3 < 1)
        return false;
    sizes.w3 = static_cast<int>(w3);
    return static_cast<std::int64_t>(sizes.w1) * std::max(height, sizes.h2) <= INT_MAX &&
           static_cast<std::int64_t>(sizes.w3) * sizes.h2 <= INT_MAX;
}

// Rotates source (its size W x H) by theta into a new plane. report takes a running index over the rows of the first
// shear, the columns of the second and the rows of the third.
template <int Channels, typename Report>
PixelPlane ShearPlane(PixelPlane source, double theta, bool antiAlias, const std::uint8_t* background,
                      const ShearSizes& sz, Report report)
{
    const int width = source.width;
    const int height = source.height;
    const bool positive = theta > 0;
    constexpr int C = Channels;

    // First shear: each row moves right by its offset.
    PixelPlane first(sz.w1, height, static_cast<std::int64_t>(sz.w1) * C);
    for (int i = 0; i < height; ++i) {
        const double offset = (positive ? i : height - i) * sz.t;
        const long long k = Round(offset);
        const int f = static_cast<int>(std::trunc((offset - k) * 4096));
        const int g = 4096 - f;
        std::uint8_t* out = first.Row(i);
        const std::uint8_t* in = source.Row(i);
        FillPixels<C>(out, background, sz.w1);
        if (antiAlias) {
            const std::uint8_t* left = background;
            for (int j = 0; j < width; ++j) {
                const long long x = k + j;
                if (x >= 0 && x < sz.w1)
                    Blend<C>(out + x * C, left, in + j * C, f, g);
                left = in + j * C;
            }
            if (f > 0 && k + width >= 0 && k + width < sz.w1)
                Blend<C>(out + (k + width) * C, left, background, f, g);
        } else {
            for (int j = 0; j < width; ++j) {
                const long long x = k + j;
                if (x >= 0 && x < sz.w1)
                    std::memcpy(out + x * C, in + j * C, C);
            }
        }
        report(i);
    }

    // Each buffer goes as soon as the next shear has it: a large picture holds two at a time, not four.
    std::vector<std::uint8_t>().swap(source.data);

    // Second shear: each column moves down by its offset, less the m rows cut at the top.
    PixelPlane second(sz.w1, sz.h2, static_cast<std::int64_t>(sz.w1) * C);
    for (int y = 0; y < sz.h2; ++y)
        FillPixels<C>(second.Row(y), background, sz.w1);
    for (int c = 0; c < sz.w1; ++c) {
        const double offset = (positive ? sz.w1 - c : c) * sz.s;
        long long k = Round(offset);
        const int f = static_cast<int>(Round((offset - k) * 4096));
        const int g = 4096 - f;
        k -= sz.m;
        const std::uint8_t* prev = background;
        for (int r = 0; r < height; ++r) {
            const long long y = k + r;
            if (y < 0 || y >= sz.h2)
                continue;
            const std::uint8_t* pixel = first.Row(r) + static_cast<std::int64_t>(c) * C;
            std::uint8_t* out = second.Row(static_cast<int>(y)) + static_cast<std::int64_t>(c) * C;
            if (antiAlias)
                Blend<C>(out, prev, pixel, f, g);
            else
                std::memcpy(out, pixel, C);
            prev = pixel;
        }
        if (antiAlias && f > 0 && k + height >= 0 && k + height < sz.h2)
            Blend<C>(second.Row(static_cast<int>(k + height)) + static_cast<std::int64_t>(c) * C, prev, background, f,
                     g);
        report(height + c);
    }

    std::vector<std::uint8_t>().swap(first.data);

    // Third shear: each row moves right again, less the w columns cut at the left.
    PixelPlane result(sz.w3, sz.h2, static_cast<std::int64_t>(sz.w3) * C);
    for (int r = 0; r < sz.h2; ++r) {
        const double offset = (positive ? r : sz.h2 - r) * sz.t;
        long long k = Round(offset);
        const int f = static_cast<int>(Round((offset - k) * 4096));
        const int g = 4096 - f;
        k -= sz.w;
        std::uint8_t* out = result.Row(r);
        const std::uint8_t* in = second.Row(r);
        FillPixels<C>(out, background, sz.w3);
        const std::uint8_t* prev = background;
        for (int x = 0; x < sz.w1; ++x) {
            const long long column = k + x;
            if (column < 0 || column >= sz.w3)
                continue;
            if (antiAlias)
                Blend<C>(out + column * C, prev, in + x * C, f, g);
            else
                std::memcpy(out + column * C, in + x * C, C);
            prev = in + x * C;
        }
        if (antiAlias && f > 0 && k + sz.w1 >= 0 && k + sz.w1 < sz.w3)
            Blend<C>(out + (k + sz.w1) * C, prev, background, f, g);
        report(height + sz.w1 + r);
    }
    return result;
}

// The shear rotation shared by both depths: the angle to three decimals, quarter turns into -45 .. 45, then the
// shears. reportEach says whether progress goes out after every step or only when the percentage changes.
template <int Channels>
void RotateByShears(TPVBitmap& bitmap, bool antiAlias, const std::uint8_t* background, double angle,
                    const ProgressRec& progress, bool reportEach)
{
    if (angle == 0 || !std::isfinite(angle) || bitmap.IsEmpty())
        return;
    double a = std::fmod(std::trunc(angle * 1000), 360000.0) / 1000;

    // T is the picture turned by whole quarters; the picture itself takes each turn but the last.
    TPVBitmap turned;
    bool turnedByQuarters = false;
    while (a > 45) {
        a -= 90;
        turned.FreeImage(true);
        TurnInto(bitmap, turned, false);
        turnedByQuarters = true;
        if (a > 45)
            TakeTurned(bitmap, turned);
    }
    while (a < -45) {
        a += 90;
        turned.FreeImage(true);
        TurnInto(bitmap, turned, true);
        turnedByQuarters = true;
        if (a < -45)
            TakeTurned(bitmap, turned);
    }
    if (turnedByQuarters && turned.IsEmpty())
        return;
    if (a == 0) {
        if (turnedByQuarters)
            TakeTurned(bitmap, turned);
        return;
    }

    TPVBitmap& start = turnedByQuarters ? turned : bitmap;
    const double theta = a * kPi / 180;
    ShearSizes sizes;
    if (!ComputeShearSizes(start.GetWidth(), start.GetHeight(), theta, sizes))
        return;
    try {
        PixelPlane source;
        if (!ReadPlane(start, source))
            return;
        const long long total = static_cast<long long>(source.height) + sizes.w1 + sizes.h2;
        int lastReported = -1;
        auto report = [&](int index) {
            if (!progress.OnProgress)
                return;
            const int value = static_cast<int>(static_cast<long long>(index) * 100 / total);
            if (reportEach)
                progress.Report(value);
            else
                ReportProgressOnce(value, progress, lastReported);
        };
        const PixelPlane result = ShearPlane<Channels>(std::move(source), theta, antiAlias, background, sizes, report);
        TakePlane(bitmap, result, false);
    } catch (const std::bad_alloc&) {
        // The buffers could not be had: the picture stays as it was.
    }
}

// ---- Nearest pixel ----

// Rotates a one-bit or one-byte picture by an angle that is not an exact quarter or half turn.
void RotateNearestPlane(TPVBitmap& bitmap, const std::uint8_t background, double angle, const ProgressRec* progress)
{
    const bool bits = bitmap.GetPixelFormat() == pv1g;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const double b = -angle / kDegreesPerRadian;
    const double c = std::trunc(std::cos(b) * 10000) / 10000;
    const double s = std::trunc(std::sin(b) * 10000) / 10000;
    const double newWidth = std::trunc(std::fabs(width * c) + std::fabs(height * s));
    const double newHeight = std::trunc(std::fabs(width * s) + std::fabs(height * c));
    // The truncated sine and cosine can leave a one-pixel picture none at all; it keeps one.
    const int nw = static_cast<int>(std::max(1.0, newWidth));
    const int nh = static_cast<int>(std::max(1.0, newHeight));
    if (static_cast<std::int64_t>(nw) * nh > INT_MAX)
        return;
    try {
        PixelPlane source;
        if (!ReadPlane(bitmap, source))
            return;
        PixelPlane target(nw, nh, PlaneRowBytes(bitmap.GetPixelFormat(), nw));
        std::vector<long long> dx(static_cast<std::size_t>(nw));
        std::vector<long long> dy(static_cast<std::size_t>(nw));
        for (int x = 0; x < nw; ++x) {
            const double ox = x - (nw / 2.0 - 0.5);
            dx[static_cast<std::size_t>(x)] = static_cast<long long>(std::trunc(c * ox));
            dy[static_cast<std::size_t>(x)] = static_cast<long long>(std::trunc(-s * ox));
        }
        int lastReported = -1;
        for (int y = 0; y < nh; ++y) {
            const double oy = y - (nh / 2.0 - 0.5);
            const auto rx = static_cast<long long>(std::trunc(s * oy + (width / 2.0 - 0.5)));
            const auto ry = static_cast<long long>(std::trunc(c * oy + (height / 2.0 - 0.5)));
            std::uint8_t* out = target.Row(y);
            for (int x = 0; x < nw; ++x) {
                const long long sx = rx + dx[static_cast<std::size_t>(x)];
                const long long sy = ry + dy[static_cast<std::size_t>(x)];
                const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
                if (bits) {
                    const bool set =
                        inside ? GetBit(source.Row(static_cast<int>(sy)), static_cast<int>(sx)) : background != 0;
                    if (set)
                        SetBit(out, x, true);
                } else {
                    out[x] = inside ? source.Row(static_cast<int>(sy))[sx] : background;
                }
            }
            if (progress)
                ReportProgressOnce(static_cast<int>(static_cast<long long>(y) * 100 / nh), *progress, lastReported);
        }
        TakePlane(bitmap, target, false);
    } catch (const std::bad_alloc&) {
        // The picture stays as it was.
    }
}

void RotateNearestBits(TPVBitmap& bitmap, std::uint8_t background, double angle, const ProgressRec* progress)
{
    if (bitmap.IsEmpty())
        return;
    TPVBitmap turned;
    turned.MemoryThreshold = bitmap.MemoryThreshold;
    if (angle == 90 || angle == -90 || angle == 270) {
        RotateQuarterInto(bitmap, turned, angle != 90);
        TakeTurned(bitmap, turned);
    } else if (angle == 180 || angle == -180) {
        RotateHalfInto(bitmap, turned);
        TakeTurned(bitmap, turned);
    } else if (std::isfinite(angle)) {
        RotateNearestPlane(bitmap, background, angle, progress);
    }
}

}  // namespace

void Rotate90CW24(TPVBitmap& source, TPVBitmap& target)
{
    if (source.GetPixelFormat() == pv24RGB)
        RotateQuarterInto(source, target, true);
}

void Rotate90CCW24(TPVBitmap& source, TPVBitmap& target)
{
    if (source.GetPixelFormat() == pv24RGB)
        RotateQuarterInto(source, target, false);
}

void Rotate90CW8(TPVBitmap& source, TPVBitmap& target)
{
    if (IsOneByte(source.GetPixelFormat()))
        RotateQuarterInto(source, target, true);
}

void Rotate90CCW8(TPVBitmap& source, TPVBitmap& target)
{
    if (IsOneByte(source.GetPixelFormat()))
        RotateQuarterInto(source, target, false);
}

void ReportProgressOnce(int value, const ProgressRec& progress, int& lastReported)
{
    if (!progress.OnProgress || value == lastReported)
        return;
    lastReported = value;
    progress.Report(value);
}

void RotateShear24(TPVBitmap& bitmap, bool antiAlias, void* sender, double angle, std::uint32_t background,
                   const TPVProgressEvent& onProgress)
{
    if (angle == 0)
        return;
    const ProgressRec progress{.OnProgress = onProgress, .Sender = sender};
    if (bitmap.GetPixelFormat() != pv24RGB) {
        const bool bit = (background & 0xFF) != 0 && (background >> 8 & 0xFF) != 0 && (background >> 16 & 0xFF) != 0;
        RotateBitmap1(bitmap, bit, progress, angle);
        return;
    }
    // An RGB-order integer read as bytes is a pixel: blue, green, red.
    const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(background), static_cast<std::uint8_t>(background >> 8),
                                   static_cast<std::uint8_t>(background >> 16)};
    RotateByShears<3>(bitmap, antiAlias, pixel, angle, progress, false);
}

void RotateShear8(TPVBitmap& bitmap, bool antiAlias, std::uint8_t background, double angle,
                  const TPVProgressEvent& onProgress, void* sender)
{
    if (!IsOneByte(bitmap.GetPixelFormat()))
        return;
    const ProgressRec progress{.OnProgress = onProgress, .Sender = sender};
    RotateByShears<1>(bitmap, antiAlias, &background, angle, progress, true);
}

void RotateBitmap1(TPVBitmap& bitmap, bool backgroundBit, const ProgressRec& progress, double angle)
{
    if (bitmap.GetPixelFormat() == pv1g)
        RotateNearestBits(bitmap, backgroundBit ? 1 : 0, angle, &progress);
}

void RotateBitmap8(TPVBitmap& bitmap, std::uint8_t background, double angle)
{
    if (IsOneByte(bitmap.GetPixelFormat()))
        RotateNearestBits(bitmap, background, angle, nullptr);
}

void RotatePicture(TPVBitmap& bitmap, double angle, int antiAliasMode, std::uint32_t background,
                   const TPVProgressEvent& onProgress, void* sender)
{
    if (angle == 0 || !std::isfinite(angle) || bitmap.IsEmpty())
        return;
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    TPVBitmap* alpha = bitmap.IsAlpha ? nullptr : bitmap.AlphaChannel.get();
    if (alpha && alpha->IsEmpty())
        alpha = nullptr;
    if (antiAliasMode == 0 || (format != pv24RGB && format != pv1g)) {
        RotateNearest(bitmap, static_cast<double>(background), sender, onProgress, angle);
        if (alpha)
            RotateNearest(*alpha, 0, nullptr, {}, angle);
        return;
    }
    const bool wholeQuarters = std::fmod(angle, 90.0) == 0;
    if ((antiAliasMode == kRotateBilinear || antiAliasMode == kRotateBicubic) && format == pv24RGB && !wholeQuarters) {
        RotateFiltered(bitmap, background, antiAliasMode, sender, onProgress, angle);
        if (alpha)
            RotateSmooth8(*alpha, 0, antiAliasMode, angle);
        return;
    }
    RotateShear24(bitmap, true, sender, angle, SwapRedBlue(ColorToRGB(background)), onProgress);
    if (!alpha)
        return;
    if (format == pv1g)
        RotateBitmap8(*alpha, 0, angle);
    else
        RotateShear8(*alpha, true, 0, angle, onProgress, sender);
}
