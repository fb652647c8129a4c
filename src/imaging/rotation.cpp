#include "imaging/rotation.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/cubic_convolution.h"
#include "imaging/number_helpers.h"
#include "imaging/row_bands.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct Turn {
    double sin = 0;
    double cos = 1;
};

Turn TurnOf(double angle)
{
    const auto radians = static_cast<double>(angle * kPi / 180);
    return {std::sin(radians), std::cos(radians)};
}

// A rounded size; one that does not fit an int gives 0, which no allocation takes.
int RoundedSize(double value)
{
    if (!(value >= 0) || value > INT_MAX)
        return 0;
    return static_cast<int>(Round(value));
}

// A whole multiple of 90 degrees as the quarter turns it stands for, counter-clockwise, 0 to 3.
bool WholeQuarterTurns(double angle, int& quarters)
{
    if (!std::isfinite(angle) || std::trunc(angle) != angle)
        return false;
    const double rest = std::fmod(angle, 360.0);  // Takes the sign of the angle.
    if (std::fmod(rest, 90.0) != 0)
        return false;
    quarters = (static_cast<int>(rest) / 90 + 4) % 4;
    return true;
}

int BytesPerPixel(TPVBitmap& bitmap)
{
    return bitmap.GetBitCount() / 8;
}

// The source's rows, mapped once for the whole call with read access, so that releasing them writes nothing back. A
// virtual picture hands out one row buffer again and again, so its rows are copied.
class SourceRows {
public:
    explicit SourceRows(TPVBitmap& bitmap) : bitmap_(bitmap), access_(bitmap.Access)
    {
        bitmap_.Access = kAccessRead;
        const auto height = static_cast<std::size_t>(bitmap_.GetHeight());
        const auto length = static_cast<std::size_t>(bitmap_.RowLen64());
        rows_.resize(height);
        if (bitmap_.IsVirtual())
            copies_.resize(height * length);
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = bitmap_.GetRowPointer(static_cast<int>(y));
            if (row && !copies_.empty()) {
                std::memcpy(copies_.data() + y * length, row, length);
                row = copies_.data() + y * length;
            }
            rows_[y] = row;
        }
    }
    ~SourceRows()
    {
        for (int y = 0; y < bitmap_.GetHeight(); ++y)
            ReleaseMappedRow(bitmap_, y);
        bitmap_.Access = access_;
    }
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    bool Complete() const
    {
        return std::all_of(rows_.begin(), rows_.end(), [](const std::uint8_t* row) { return row != nullptr; });
    }
    const std::uint8_t* operator[](int y) const { return rows_[static_cast<std::size_t>(y)]; }

private:
    TPVBitmap& bitmap_;
    TPVAccess access_;
    std::vector<const std::uint8_t*> rows_;
    std::vector<std::uint8_t> copies_;
};

// Allocates the target in the source's format with its palette and colour profile; false when it cannot be had.
bool AllocateLike(TPVBitmap& source, TPVBitmap& target, int width, int height)
{
    const TPVPixelFormat format = source.GetPixelFormat();
    if (!target.Allocate(width, height, format))
        return false;
    if (format == pv8p)
        source.CopyPaletteTo(target);
    target.ColorProfile = source.ColorProfile;
    return true;
}

// Writes the last row a file-stored target mapped back into its file.
void FinishTarget(TPVBitmap& target)
{
    if (target.Location() == pvFile)
        target.ReleaseAllMappedRows();
}

// Copies pixel sourceX of one row to pixel targetX of another, Bytes bytes a pixel (0: one bit).
template <int Bytes>
struct PixelCopy {
    void operator()(const std::uint8_t* sourceRow, int sourceX, std::uint8_t* targetRow, int targetX) const
    {
        if constexpr (Bytes == 0) {
            if (GetBit(sourceRow, sourceX))
                SetBit(targetRow, targetX, true);
        } else {
            std::memcpy(targetRow + static_cast<std::int64_t>(targetX) * Bytes,
                        sourceRow + static_cast<std::int64_t>(sourceX) * Bytes, Bytes);
        }
    }
};

// Runs body with the pixel copy for the picture's format, its size fixed when the compiler can know it.
template <class Body>
void WithPixelCopy(TPVBitmap& bitmap, const Body& body)
{
    switch (bitmap.GetPixelFormat() == pv1g ? 0 : BytesPerPixel(bitmap)) {
    case 0: body(PixelCopy<0>{}); break;
    case 1: body(PixelCopy<1>{}); break;
    case 2: body(PixelCopy<2>{}); break;
    case 3: body(PixelCopy<3>{}); break;
    case 4: body(PixelCopy<4>{}); break;
    case 6: body(PixelCopy<6>{}); break;
    default: break;
    }
}

// The three samples of a pixel of three bytes, and their differences from the three of its right-hand neighbour, as
// the first three lanes of two vectors, from the overlapping words at the pixel's first byte and at its third, which
// stay inside the row.
__attribute__((target("avx2"))) inline void Corners(const std::uint8_t* p, __m256d& nearValue, __m256d& difference)
{
    const __m128i nearLanes = _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1);
    const __m128i farLanes = _mm_setr_epi8(5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1);
    std::uint32_t first = 0, third = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&third, p + 2, 4);
    const __m128i bytes =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)), _mm_cvtsi32_si128(static_cast<int>(third)));
    const __m128i nearSamples = _mm_shuffle_epi8(bytes, nearLanes);
    const __m128i farSamples = _mm_shuffle_epi8(bytes, farLanes);
    nearValue = _mm256_cvtepi32_pd(nearSamples);
    difference = _mm256_cvtepi32_pd(_mm_sub_epi32(farSamples, nearSamples));
}

// The pixels of a source for the interpolating rotations: one byte a sample and Channels samples a pixel.
// RepeatBorder gives positions up to one pixel outside the source the nearest border pixel; every other position
// outside gives the background.
template <int Channels, bool RepeatBorder>
class Samples {
public:
    Samples(const SourceRows& rows, int width, int height, const std::uint8_t* background)
        : rows_(rows), width_(width), height_(height), background_(background)
    {
    }

    const std::uint8_t* At(long long x, long long y) const
    {
        if constexpr (RepeatBorder) {
            if (x < -1 || x > width_ || y < -1 || y > height_)
                return background_;
            x = std::clamp<long long>(x, 0, width_ - 1);
            y = std::clamp<long long>(y, 0, height_ - 1);
        } else if (x < 0 || x >= width_ || y < 0 || y >= height_) {
            return background_;
        }
        return rows_[static_cast<int>(y)] + x * Channels;
    }

    // Corners at the truncated position and one on, fractions from the floor: between -1 and 0 the corners are
    // columns (rows) 0 and 1, taken at the fraction x + 1.
    void Bilinear(double x, double y, std::uint8_t* out) const
    {
        long long x0 = 0, y0 = 0;
        double fx = 0, fy = 0;
        if (x >= 0 && y >= 0) {
            // Truncation and floor agree here, and the conversion to an integer is the truncation itself.
            x0 = static_cast<long long>(x);
            y0 = static_cast<long long>(y);
            fx = x - static_cast<double>(x0);
            fy = y - static_cast<double>(y0);
        } else {
            x0 = static_cast<long long>(std::trunc(x));
            y0 = static_cast<long long>(std::trunc(y));
            fx = x - std::floor(x);
            fy = y - std::floor(y);
        }
        const std::uint8_t *p00, *p10, *p01, *p11;
        if (x0 >= 0 && x0 + 1 < width_ && y0 >= 0 && y0 + 1 < height_) {
            p00 = rows_[static_cast<int>(y0)] + x0 * Channels;
            p01 = rows_[static_cast<int>(y0 + 1)] + x0 * Channels;
            p10 = p00 + Channels;
            p11 = p01 + Channels;
        } else {
            p00 = At(x0, y0);
            p10 = At(x0 + 1, y0);
            p01 = At(x0, y0 + 1);
            p11 = At(x0 + 1, y0 + 1);
        }
        for (int c = 0; c < Channels; ++c) {
            const double top = p00[c] + (p10[c] - p00[c]) * fx;
            const double bottom = p01[c] + (p11[c] - p01[c]) * fx;
            // Between the corners' values, so far inside an int: the conversion truncates as std::trunc would.
            out[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(top + (bottom - top) * fy), 0, 255));
        }
    }

    // Bilinear for count target pixels of a row, whose positions are columnX[i] - rowSin and columnY[i] + rowCos. Three
    // samples a pixel are blended at once, in the lanes of a vector, by the very operations of Bilinear on doubles
    // (no fused multiply-add, which would round once where Bilinear rounds twice), so the bytes are Bilinear's; a
    // pixel whose corners are not all inside the source goes through Bilinear itself.
    __attribute__((target("avx2"))) void BilinearRun(const double* columnX, const double* columnY, double rowSin,
                                                     double rowCos, int count, std::uint8_t* out) const
        requires(Channels == 3)
    {
        for (int i = 0; i < count; ++i, out += 3) {
            const double x = columnX[i] - rowSin;
            const double y = columnY[i] + rowCos;
            if (x < -3 || y < -3 || x > static_cast<double>(width_ + 1) || y > static_cast<double>(height_ + 1)) {
                // All four corners are background, which Bilinear would blend into itself.
                std::memcpy(out, background_, 3);
                continue;
            }
            if (!(x >= 0 && y >= 0)) {
                Bilinear(x, y, out);
                continue;
            }
            const auto x0 = static_cast<long long>(x);
            const auto y0 = static_cast<long long>(y);
            if (!(x0 + 1 < width_ && y0 + 1 < height_)) {
                Bilinear(x, y, out);
                continue;
            }
            const __m256d fx = _mm256_set1_pd(x - static_cast<double>(x0));
            const __m256d fy = _mm256_set1_pd(y - static_cast<double>(y0));
            __m256d p00, d0, p01, d1;
            Corners(rows_[static_cast<int>(y0)] + x0 * 3, p00, d0);
            Corners(rows_[static_cast<int>(y0 + 1)] + x0 * 3, p01, d1);
            const __m256d top = _mm256_add_pd(p00, _mm256_mul_pd(d0, fx));
            const __m256d bottom = _mm256_add_pd(p01, _mm256_mul_pd(d1, fx));
            const __m256d blend = _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), fy));
            // Between the corners' values: truncated to whole numbers, then packed, which clamps as Bilinear does.
            const __m128i whole = _mm256_cvttpd_epi32(blend);
            const auto packed =
                static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(whole, whole), whole)));
            std::memcpy(out, &packed, 3);
        }
    }

    void Bicubic(double x, double y, std::uint8_t* out) const
    {
        const double floorX = std::floor(x);
        const double floorY = std::floor(y);
        const auto x0 = static_cast<long long>(floorX);
        const auto y0 = static_cast<long long>(floorY);
        const std::array<double, 4> wx = CubicWeights(x - floorX);
        const std::array<double, 4> wy = CubicWeights(y - floorY);
        const bool inside = x0 >= 1 && x0 + 2 < width_ && y0 >= 1 && y0 + 2 < height_;
        const std::uint8_t* p[4][4];
        for (int b = 0; b < 4; ++b)
            for (int a = 0; a < 4; ++a)
                p[b][a] =
                    inside ? rows_[static_cast<int>(y0 - 1 + b)] + (x0 - 1 + a) * Channels : At(x0 - 1 + a, y0 - 1 + b);
        for (int c = 0; c < Channels; ++c) {
            double sum = 0;
            for (int b = 0; b < 4; ++b)
                sum += wy[static_cast<std::size_t>(b)] *
                       (wx[0] * p[b][0][c] + wx[1] * p[b][1][c] + wx[2] * p[b][2][c] + wx[3] * p[b][3][c]);
            out[c] = static_cast<std::uint8_t>(std::clamp<long long>(Round(sum), 0, 255));
        }
    }

private:
    const SourceRows& rows_;
    long long width_;
    long long height_;
    const std::uint8_t* background_;
};

// The tiles of the interpolating rotations: a tile's samples, a slanted patch of the source, fit a core's first cache;
// these sizes were the quickest on a 24-megapixel picture turned by 17.5 degrees.
constexpr int kTileRows = 32;
constexpr int kTileColumns = 64;

// The interpolating rotation of one byte a sample, shared by the colour and the one-byte routines.
template <int Channels, bool RepeatBorder>
void RotateInterpolated(TPVBitmap& source, TPVBitmap& target, const std::uint8_t* background, int mode, double angle,
                        const ProgressRec* progress)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const Turn turn = TurnOf(angle);
    const int newWidth = RoundedSize(std::fabs(turn.sin * (height - 1)) + std::fabs(turn.cos * (width - 1)));
    const int newHeight = RoundedSize(std::fabs(turn.cos * (height - 1)) + std::fabs(turn.sin * (width - 1)));
    if (!AllocateLike(source, target, newWidth, newHeight))
        return;

    const double sourceX = (width - 1) / 2.0;
    const double sourceY = (height - 1) / 2.0;
    const double targetX = (newWidth - 1) / 2.0;
    const double targetY = (newHeight - 1) / 2.0;
    std::vector<double> columnX(static_cast<std::size_t>(newWidth));
    std::vector<double> columnY(static_cast<std::size_t>(newWidth));
    for (int i = 0; i < newWidth; ++i) {
        columnX[static_cast<std::size_t>(i)] = (i - targetX) * turn.cos + sourceX;
        columnY[static_cast<std::size_t>(i)] = (i - targetX) * turn.sin + sourceY;
    }

    const SourceRows rows(source);
    if (!rows.Complete())
        return;
    const Samples<Channels, RepeatBorder> samples(rows, width, height, background);
    // Each target pixel is computed alone, so bands of rows are shared out among the cores; the calling thread reports
    // the progress, by the rows that all threads have done, after each row of its own. A target row crosses the source
    // on a slant, through more source rows than a core's cache holds, so a picture in memory is done in tiles of
    // kTileRows by kTileColumns, whose samples stay in the cache from one row of the tile to the next. A file-stored
    // target maps one row at a time, and goes row by row.
    const bool tiled = RowsSafeFromThreads(target);
    const int tileRows = tiled ? kTileRows : 1;
    const int tileColumns = tiled ? kTileColumns : std::max(newWidth, 1);
    const bool interpolating = mode == kRotateBilinear || mode == kRotateBicubic;
    static const bool vectors = __builtin_cpu_supports("avx2");
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> rowsDone = 0;
    ShareRowsOut(source, target, newHeight, 32, [&](int first, int end) {
        std::uint8_t* outs[kTileRows] = {};
        for (int top = first; top < end; top += tileRows) {
            const int bottom = std::min(end, top + tileRows);
            for (int j = top; j < bottom; ++j)
                outs[j - top] = target.Scanline(j);
            for (int left = 0; left < newWidth && interpolating; left += tileColumns) {
                const int right = std::min(newWidth, left + tileColumns);
                for (int j = top; j < bottom; ++j) {
                    std::uint8_t* out = outs[j - top];
                    if (!out)
                        continue;
                    const double rowSin = (j - targetY) * turn.sin;
                    const double rowCos = (j - targetY) * turn.cos;
                    out += static_cast<std::ptrdiff_t>(left) * Channels;
                    if constexpr (Channels == 3) {
                        if (mode == kRotateBilinear && vectors) {
                            samples.BilinearRun(columnX.data() + left, columnY.data() + left, rowSin, rowCos,
                                                right - left, out);
                            continue;
                        }
                    }
                    for (int i = left; i < right; ++i, out += Channels) {
                        const double x = columnX[static_cast<std::size_t>(i)] - rowSin;
                        const double y = columnY[static_cast<std::size_t>(i)] + rowCos;
                        if (mode == kRotateBilinear)
                            samples.Bilinear(x, y, out);
                        else
                            samples.Bicubic(x, y, out);
                    }
                }
            }
            const int before = rowsDone.fetch_add(bottom - top);
            if (progress && std::this_thread::get_id() == caller)
                for (int k = 0; k < bottom - top; ++k)
                    progress->Report(static_cast<int>(static_cast<std::int64_t>(before + k) * 100 / newHeight));
        }
    });
    FinishTarget(target);
}

// A temporary in the same kind of storage as the picture it stands in for.
void PrepareTemporary(TPVBitmap& bitmap, TPVBitmap& temporary)
{
    temporary.MemoryThreshold = bitmap.MemoryThreshold;
    temporary.SetLocationField(bitmap.Location() == pvFile ? pvFile : pvMemory);
}

}  // namespace

void RotateQuarterInto(TPVBitmap& source, TPVBitmap& target, bool clockwise)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (&source == &target || source.IsEmpty() || !AllocateLike(source, target, height, width))
        return;
    if (source.GetPixelFormat() == pv1g)
        target.Fill(0);
    const SourceRows rows(source);
    if (!rows.Complete())
        return;
    // Target row r holds source column W - 1 - r from the top down (counter-clockwise), or source column r from the
    // bottom up (clockwise). The target rows are written in bands, so that each source row is read along a run of
    // neighbouring columns rather than one pixel at a time.
    constexpr int kBand = 16;
    std::uint8_t* out[kBand] = {};
    WithPixelCopy(source, [&](auto copy) {
        for (int first = 0; first < width; first += kBand) {
            const int count = std::min(kBand, width - first);
            for (int k = 0; k < count; ++k)
                out[k] = target.GetRowPointer(first + k);
            for (int i = 0; i < height; ++i) {
                const std::uint8_t* in = rows[clockwise ? height - 1 - i : i];
                for (int k = 0; k < count; ++k)
                    if (out[k])
                        copy(in, clockwise ? first + k : width - 1 - first - k, out[k], i);
            }
            for (int k = 0; k < count; ++k)
                ReleaseMappedRow(target, first + k);
        }
    });
    FinishTarget(target);
    target.Full = source.Full;
}

void RotateHalfInto(TPVBitmap& source, TPVBitmap& target)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (&source == &target || source.IsEmpty() || !AllocateLike(source, target, width, height))
        return;
    if (source.GetPixelFormat() == pv1g)
        target.Fill(0);
    const SourceRows rows(source);
    if (!rows.Complete())
        return;
    WithPixelCopy(source, [&](auto copy) {
        for (int r = 0; r < height; ++r) {
            std::uint8_t* out = target.Scanline(height - 1 - r);
            if (!out)
                continue;
            for (int x = 0; x < width; ++x)
                copy(rows[r], x, out, width - 1 - x);
        }
    });
    FinishTarget(target);
    target.Full = source.Full;
}

void RotateInto(TPVBitmap& source, TPVBitmap& target, double background, void* sender,
                const TPVProgressEvent& onProgress, double angle)
{
    if (&source == &target || source.IsEmpty())
        return;
    int quarters = 0;
    if (WholeQuarterTurns(angle, quarters)) {
        switch (quarters) {
        case 0: target.Assign(source); break;
        case 1: RotateQuarterInto(source, target, false); break;
        case 2: RotateHalfInto(source, target); break;
        default: RotateQuarterInto(source, target, true); break;
        }
        return;
    }

    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const Turn turn = TurnOf(angle);
    const int newWidth = RoundedSize(std::fabs(turn.sin * height) + std::fabs(turn.cos * width));
    const int newHeight = RoundedSize(std::fabs(turn.cos * height) + std::fabs(turn.sin * width));
    if (!AllocateLike(source, target, newWidth, newHeight))
        return;
    target.Fill(source.GetPixelFormat() == pv1g ? 0 : background);

    // The column terms rounded once each, the row terms once a row: the position is the sum of the rounded parts.
    const double sourceX = (width - 1) / 2.0;
    const double sourceY = (height - 1) / 2.0;
    const double targetX = (newWidth - 1) / 2.0;
    const double targetY = (newHeight - 1) / 2.0;
    std::vector<long long> columnX(static_cast<std::size_t>(newWidth));
    std::vector<long long> columnY(static_cast<std::size_t>(newWidth));
    for (int i = 0; i < newWidth; ++i) {
        columnX[static_cast<std::size_t>(i)] = Round((i - targetX) * turn.cos + sourceX);
        columnY[static_cast<std::size_t>(i)] = Round((i - targetX) * turn.sin + sourceY);
    }

    const SourceRows rows(source);
    if (rows.Complete()) {
        const ProgressRec progress{.OnProgress = onProgress, .Sender = sender};
        int reported = -1;
        for (int j = 0; j < newHeight; ++j) {
            const long long rowSin = Round((j - targetY) * turn.sin);
            const long long rowCos = Round((j - targetY) * turn.cos);
            if (std::uint8_t* out = target.Scanline(j)) {
                WithPixelCopy(source, [&](auto copy) {
                    for (int i = 0; i < newWidth; ++i) {
                        const long long x = columnX[static_cast<std::size_t>(i)] - rowSin;
                        const long long y = columnY[static_cast<std::size_t>(i)] + rowCos;
                        if (x >= 0 && x < width && y >= 0 && y < height)
                            copy(rows[static_cast<int>(y)], static_cast<int>(x), out, i);
                    }
                });
            }
            const int percent = static_cast<int>(static_cast<std::int64_t>(j) * 100 / newHeight);
            if (percent != reported) {
                progress.Report(percent);
                reported = percent;
            }
        }
    }
    FinishTarget(target);
    // Whatever the background, the copied pixels are not known to be at their maximum.
    target.Full = false;
}

void RotateNearest(TPVBitmap& bitmap, double background, void* sender, const TPVProgressEvent& onProgress, double angle)
{
    TPVBitmap temporary;
    PrepareTemporary(bitmap, temporary);
    RotateInto(bitmap, temporary, background, sender, onProgress, angle);
    if (temporary.IsEmpty())
        return;
    const bool full = temporary.Full;
    bitmap.AssignImage(temporary);
    bitmap.Full = full;
}

void RotateSmoothInto(TPVBitmap& source, TPVBitmap& target, TColor background, void* sender,
                      const TPVProgressEvent& onProgress, int mode, double angle)
{
    if (&source == &target || source.IsEmpty() || source.GetPixelFormat() != pv24RGB)
        return;
    const TRGB colour = TColorToRGB(background);
    const std::uint8_t pixel[3] = {colour.b, colour.g, colour.r};
    const ProgressRec progress{.OnProgress = onProgress, .Sender = sender};
    RotateInterpolated<3, true>(source, target, pixel, mode, angle, &progress);
}

void RotateFiltered(TPVBitmap& bitmap, TColor background, int mode, void* sender, const TPVProgressEvent& onProgress,
                    double angle)
{
    TPVBitmap temporary;
    PrepareTemporary(bitmap, temporary);
    RotateSmoothInto(bitmap, temporary, background, sender, onProgress, mode, angle);
    if (!temporary.IsEmpty())
        bitmap.AssignImage(temporary);
}

void RotateSmoothInto8(TPVBitmap& source, TPVBitmap& target, std::uint8_t background, int mode, double angle)
{
    if (&source == &target || source.IsEmpty() || source.GetBitCount() != 8)
        return;
    RotateInterpolated<1, false>(source, target, &background, mode, angle, nullptr);
}

void RotateSmooth8(TPVBitmap& bitmap, std::uint8_t background, int mode, double angle)
{
    TPVBitmap temporary;
    PrepareTemporary(bitmap, temporary);
    RotateSmoothInto8(bitmap, temporary, background, mode, angle);
    if (!temporary.IsEmpty())
        bitmap.AssignImage(temporary);
}
