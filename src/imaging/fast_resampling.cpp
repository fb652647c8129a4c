#include "imaging/fast_resampling.h"

#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/library_context.h"
#include "imaging/resampling_support.h"
#include "imaging/row_bands.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

// The horizontal pass writes a work picture of the target's width and the source's height; the vertical pass reads
// it. Scales, positions and fractions follow fixed rules in extended precision, since their truncations decide which
// source pixels a target pixel takes.

namespace {

constexpr int kFractionBits = 17;
constexpr long double kFractionOne = 131072.0L;

struct FastColumn {
    int x0 = 0;
    int fraction = 0;
    int x1 = 0;
};

std::vector<FastColumn> BuildFastColumns(int sourceWidth, int targetWidth, double sx)
{
    std::vector<FastColumn> columns(static_cast<std::size_t>(targetWidth));
    for (int i = 0; i < targetWidth; ++i) {
        const double c = static_cast<double>(static_cast<long double>(i) / sx);
        auto& column = columns[i];
        column.x0 = static_cast<int>(TruncExtended(c));
        column.fraction = static_cast<int>(TruncExtended((c - column.x0) * kFractionOne));
        const int next = std::min(i + 1, targetWidth - 1);
        column.x1 = static_cast<int>(TruncExtended(static_cast<long double>(next) / sx + 1e-10L));
        column.x0 = std::clamp(column.x0, 0, sourceWidth - 1);
        column.x1 = std::clamp(column.x1, column.x0, sourceWidth - 1);
    }
    return columns;
}

inline std::int64_t Interpolate(std::int64_t p0, std::int64_t p1, int fraction)
{
    return p0 + (((p1 - p0) * fraction) >> kFractionBits);
}

/// The integer average sum / count (both not negative), through a division of doubles, which is exact for sums below
/// 2^52 and much quicker than one of 64-bit integers.
inline std::int64_t AverageOf(std::int64_t sum, int count)
{
    return static_cast<std::int64_t>(static_cast<double>(sum) / count);
}

/// The quotients sum / count for every sum of count byte samples, a table for each count met, so that the averages of
/// a picture made smaller are looked up rather than divided. Tables are made by For before the rows are shared out.
class ByteQuotients {
public:
    /// The table for count, or null for a count too large to keep one.
    const std::uint8_t* For(int count)
    {
        if (count < 1 || count > kMostCount)
            return nullptr;
        std::vector<std::uint8_t>& table = tables_[count];
        if (table.empty()) {
            table.resize(static_cast<std::size_t>(255 * count + 1));
            for (int sum = 0; sum <= 255 * count; ++sum)
                table[sum] = static_cast<std::uint8_t>(sum / count);
        }
        return table.data();
    }

private:
    static constexpr int kMostCount = 4096;
    std::map<int, std::vector<std::uint8_t>> tables_;
};

struct Sizes {
    int sourceWidth;
    int sourceHeight;
    int targetWidth;
    int targetHeight;
    bool Empty() const { return sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0; }
};

Sizes SizesOf(TPVBaseBitmap& source, TPVBaseBitmap& target)
{
    return {source.GetWidth(), source.GetHeight(), target.GetWidth(), target.GetHeight()};
}

/// The vertical pass of the fast linear family: work rows into target rows, the first channels samples of each
/// work pixel of stride samples, each result written into repeat samples of the target pixel.
template <typename Sample>
void FastLinearVertical(TPVWorkBitmap& work, TPVBaseBitmap& target, const Sizes& size, int channels, int workStride,
                        int targetRepeat, bool interpolateAlways, ProgressReporter& progress, long double factor)
{
    const double sy = static_cast<double>(size.targetHeight) / size.sourceHeight;
    const int samples = size.targetWidth * channels;
    const auto rows = [&](int from, int to, bool report) {
        std::vector<std::int64_t> sums(static_cast<std::size_t>(samples));
        for (int j = from; j < to; ++j) {
            auto* out = reinterpret_cast<Sample*>(target.Scanline(j));
            if (sy > 1 || interpolateAlways) {
                const double c = static_cast<double>(static_cast<long double>(j) / sy);
                const int y0 = std::min(static_cast<int>(TruncExtended(c)), size.sourceHeight - 1);
                const int fraction = static_cast<int>(TruncExtended((c - y0) * kFractionOne));
                const int y1 = y0 + 1 < size.sourceHeight ? y0 + 1 : y0;
                const auto* row0 = reinterpret_cast<const Sample*>(work.GetScanline(y0));
                const auto* row1 = reinterpret_cast<const Sample*>(work.GetScanline(y1));
                for (int x = 0; x < size.targetWidth; ++x)
                    for (int k = 0; k < channels; ++k) {
                        const int at = x * workStride + (workStride - channels) + k;
                        const auto value = static_cast<Sample>(Interpolate(row0[at], row1[at], fraction));
                        for (int r = 0; r < targetRepeat; ++r)
                            out[(x * channels + k) * targetRepeat + r] = value;
                    }
            } else {
                const int first =
                    std::min(static_cast<int>(TruncExtended(static_cast<long double>(j) / sy)), size.sourceHeight - 1);
                const int last = std::clamp(static_cast<int>(TruncExtended(
                                                static_cast<long double>(std::min(j + 1, size.targetHeight - 1)) / sy)),
                                            first, size.sourceHeight - 1);
                std::fill(sums.begin(), sums.end(), 0);
                for (int y = first; y <= last; ++y) {
                    const auto* row = reinterpret_cast<const Sample*>(work.GetScanline(y));
                    for (int s = 0; s < samples; ++s)
                        sums[s] += row[s];
                }
                const int count = last - first + 1;
                for (int s = 0; s < samples; ++s)
                    out[s] = static_cast<Sample>(AverageOf(sums[s], count));
            }
            if (report)
                progress.Report(TruncExtended(factor * (size.sourceHeight + j)));
        }
    };
    // Without a progress event the rows are shared out among the cores; each target row is made alone, so the bytes
    // are the same.
    auto* shared = dynamic_cast<TPVBitmap*>(&target);
    if (!progress.Wanted() && shared && RowsSafeFromThreads(*shared))
        ShareRowsOut(*shared, *shared, size.targetHeight, 32, [&](int from, int to) { rows(from, to, false); });
    else
        rows(0, size.targetHeight, true);
}

template <typename Sample>
void FastLinear(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender, const TPVProgressEvent& onProgress,
                int channels)
{
    const Sizes size = SizesOf(source, target);
    if (size.Empty())
        return;
    const double sx = static_cast<double>(size.targetWidth) / size.sourceWidth;
    const double sy = static_cast<double>(size.targetHeight) / size.sourceHeight;
    if (sx == 1 && sy == 1) {
        target.Assign(source);
        return;
    }
    const auto columns = BuildFastColumns(size.sourceWidth, size.targetWidth, sx);
    ProgressReporter progress(onProgress, sender, false);
    ByteQuotients quotients;
    std::vector<const std::uint8_t*> columnQuotients;
    if constexpr (sizeof(Sample) == 1) {
        if (sx <= 1)
            for (const FastColumn& column : columns)
                columnQuotients.push_back(quotients.For(column.x1 - column.x0 + 1));
    }
    // One work row of the horizontal pass from source row r. Made smaller, each work pixel averages source columns
    // x0 .. x1, taken from the row's running sums (scratch) so that each source sample is added once.
    const auto horizontal = [&](int r, Sample* out, std::vector<std::int64_t>& scratch) {
        const auto* in = reinterpret_cast<const Sample*>(source.Scanline(r));
        if (sx > 1) {
            for (int i = 0; i < size.targetWidth; ++i) {
                const auto& column = columns[i];
                const int x1 = std::min(column.x0 + 1, size.sourceWidth - 1);
                for (int k = 0; k < channels; ++k)
                    out[i * channels + k] = static_cast<Sample>(
                        Interpolate(in[column.x0 * channels + k], in[x1 * channels + k], column.fraction));
            }
            return;
        }
        const int samples = size.sourceWidth * channels;
        scratch.resize(static_cast<std::size_t>(samples + channels));
        std::int64_t* sums = scratch.data();
        // The running sums of each channel stay in registers where the channel count is known here.
        if (channels == 3) {
            std::int64_t s0 = 0, s1 = 0, s2 = 0;
            sums[0] = sums[1] = sums[2] = 0;
            for (int s = 0; s < samples; s += 3) {
                s0 += in[s];
                s1 += in[s + 1];
                s2 += in[s + 2];
                sums[s + 3] = s0;
                sums[s + 4] = s1;
                sums[s + 5] = s2;
            }
        } else if (channels == 1) {
            std::int64_t sum = 0;
            sums[0] = 0;
            for (int s = 0; s < samples; ++s)
                sums[s + 1] = sum += in[s];
        } else {
            for (int k = 0; k < channels; ++k)
                sums[k] = 0;
            for (int s = 0; s < samples; ++s)
                sums[s + channels] = sums[s] + in[s];
        }
        for (int i = 0; i < size.targetWidth; ++i) {
            const auto& column = columns[i];
            const int count = column.x1 - column.x0 + 1;
            const std::int64_t* from = sums + column.x0 * channels;
            const std::int64_t* to = sums + (column.x1 + 1) * channels;
            if (const std::uint8_t* quotient = columnQuotients.empty() ? nullptr : columnQuotients[i])
                for (int k = 0; k < channels; ++k)
                    out[i * channels + k] = static_cast<Sample>(quotient[to[k] - from[k]]);
            else
                for (int k = 0; k < channels; ++k)
                    out[i * channels + k] = static_cast<Sample>(AverageOf(to[k] - from[k], count));
        }
    };
    auto* shared = dynamic_cast<TPVBitmap*>(&source);
    auto* sharedTarget = dynamic_cast<TPVBitmap*>(&target);
    if (sy <= 1 && !progress.Wanted() && shared && sharedTarget && RowsSafeFromThreads(*shared) &&
        RowsSafeFromThreads(*sharedTarget)) {
        // A picture made smaller in height: each target row averages the work rows of its source rows, made here as
        // they are needed instead of in a work picture of the source's height, so that each source row is read
        // about once and nothing of the source's height is written. The rows are those of the vertical pass.
        const int samples = size.targetWidth * channels;
        const auto sourceRows = [&](int j) {
            const int first =
                std::min(static_cast<int>(TruncExtended(static_cast<long double>(j) / sy)), size.sourceHeight - 1);
            const int last = std::clamp(
                static_cast<int>(TruncExtended(static_cast<long double>(std::min(j + 1, size.targetHeight - 1)) / sy)),
                first, size.sourceHeight - 1);
            return std::pair{first, last};
        };
        std::vector<const std::uint8_t*> rowQuotients;
        if constexpr (sizeof(Sample) == 1) {
            for (int j = 0; j < size.targetHeight; ++j) {
                const auto [first, last] = sourceRows(j);
                rowQuotients.push_back(quotients.For(last - first + 1));
            }
        }
        ShareRowsOut(*shared, *sharedTarget, size.targetHeight, 32, [&](int from, int to) {
            std::vector<Sample> row(static_cast<std::size_t>(samples)), kept(static_cast<std::size_t>(samples));
            std::vector<std::int64_t> sums(static_cast<std::size_t>(samples)), scratch;
            int keptRow = -1;
            for (int j = from; j < to; ++j) {
                const auto [first, last] = sourceRows(j);
                std::fill(sums.begin(), sums.end(), 0);
                for (int y = first; y <= last; ++y) {
                    // The last row of one target row is most often the first of the next.
                    const Sample* work = kept.data();
                    if (y != keptRow) {
                        horizontal(y, row.data(), scratch);
                        work = row.data();
                        if (y == last) {
                            row.swap(kept);
                            keptRow = y;
                            work = kept.data();
                        }
                    }
                    for (int k = 0; k < samples; ++k)
                        sums[k] += work[k];
                }
                const int count = last - first + 1;
                auto* out = reinterpret_cast<Sample*>(target.Scanline(j));
                if (const std::uint8_t* quotient = rowQuotients.empty() ? nullptr : rowQuotients[j])
                    for (int k = 0; k < samples; ++k)
                        out[k] = static_cast<Sample>(quotient[sums[k]]);
                else
                    for (int k = 0; k < samples; ++k)
                        out[k] = static_cast<Sample>(AverageOf(sums[k], count));
            }
        });
        return;
    }
    TPVWorkBitmap work(LibraryContextOf(source), size.targetWidth, size.sourceHeight,
                       static_cast<int>(8 * sizeof(Sample)) * channels);
    const long double factor = static_cast<double>(100.0L / (size.sourceHeight + size.targetHeight + 0.5L));
    const auto rows = [&](int from, int to, bool report) {
        std::vector<std::int64_t> scratch;
        for (int r = from; r < to; ++r) {
            horizontal(r, reinterpret_cast<Sample*>(work.GetScanline(r)), scratch);
            if (report)
                progress.Report(TruncExtended(factor * r));
        }
    };
    // Without a progress event the source rows are shared out among the cores; each work row is made alone.
    if (!progress.Wanted() && shared && RowsSafeFromThreads(*shared))
        ShareRowsOut(*shared, *shared, size.sourceHeight, 32, [&](int from, int to) { rows(from, to, false); });
    else
        rows(0, size.sourceHeight, true);
    FastLinearVertical<Sample>(work, target, size, channels, channels, 1, false, progress, factor);
}

// The projection block of target pixel (k, j): source columns x(k - 1)..x(k) and rows of the same rule, both
// inclusive, so that neighbouring blocks share their border; the first column and row take source column and row 0.
struct ProjectionGrid {
    std::vector<int> firstColumn;
    std::vector<int> lastColumn;
    double rowRatio = 0;

    ProjectionGrid(const Sizes& size)
    {
        const double columnRatio = static_cast<double>(size.sourceWidth) / size.targetWidth;
        rowRatio = static_cast<double>(size.sourceHeight) / size.targetHeight;
        std::vector<int> x(static_cast<std::size_t>(size.targetWidth));
        for (int i = 0; i < size.targetWidth; ++i)
            x[i] = std::min(static_cast<int>(TruncExtended(static_cast<long double>(columnRatio) * i)),
                            size.sourceWidth - 1);
        firstColumn.resize(x.size());
        lastColumn.resize(x.size());
        for (int k = 0; k < size.targetWidth; ++k) {
            firstColumn[k] = k == 0 ? 0 : x[k - 1];
            lastColumn[k] = k == 0 ? 0 : x[k];
        }
    }
    void Rows(int j, int sourceHeight, int& first, int& last) const
    {
        first = j == 0 ? 0 : static_cast<int>(TruncExtended(static_cast<long double>(rowRatio) * (j - 1)));
        last = j == 0 ? 0 : static_cast<int>(TruncExtended(static_cast<long double>(rowRatio) * j));
        first = std::clamp(first, 0, sourceHeight - 1);
        last = std::clamp(last, first, sourceHeight - 1);
    }
};

/// Makes the target one bit a pixel when it is not; false when it cannot be changed.
bool MakeOneBit(TPVBaseBitmap& target)
{
    if (target.GetPixelFormat() == pv1g)
        return true;
    auto* bitmap = dynamic_cast<TPVBitmap*>(&target);
    if (!bitmap)
        return false;
    return ReformatForOverwrite(*bitmap, pv1g);
}

/// Writes one target row of a projection: marked[x] says whether source column x holds a pixel of the kind that
/// counts in the mode.
void WriteProjectedRow(TPVBaseBitmap& target, int j, const ProjectionGrid& grid,
                       const std::vector<std::uint8_t>& marked, bool whiteMode, std::vector<std::uint8_t>& row)
{
    std::fill(row.begin(), row.end(), whiteMode ? 0 : 255);
    for (std::size_t k = 0; k < grid.firstColumn.size(); ++k) {
        const auto* begin = marked.data() + grid.firstColumn[k];
        const auto* end = marked.data() + grid.lastColumn[k] + 1;
        if (std::find(begin, end, std::uint8_t{1}) == end)
            continue;
        const auto bit = static_cast<std::uint8_t>(0x80 >> (k & 7));
        if (whiteMode)
            row[k >> 3] |= bit;
        else
            row[k >> 3] &= static_cast<std::uint8_t>(~bit);
    }
    std::memcpy(target.Scanline(j), row.data(), row.size());
}

template <typename MarkRow>
TPVBaseBitmap& Project(TPVBaseBitmap& source, TPVBaseBitmap& target, bool whiteMode, void* sender,
                       const TPVProgressEvent& onProgress, MarkRow markRow)
{
    const Sizes size = SizesOf(source, target);
    if (size.Empty() || !MakeOneBit(target))
        return target;
    ResampleAccess access(source, target);
    const ProjectionGrid grid(size);
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(size.sourceWidth));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(target.GetRowLen()));
    ProgressReporter progress(onProgress, sender, false);
    const long double factor = static_cast<double>(100.0L / (size.targetHeight + 0.5L));
    for (int j = 0; j < size.targetHeight; ++j) {
        int first = 0;
        int last = 0;
        grid.Rows(j, size.sourceHeight, first, last);
        std::fill(marked.begin(), marked.end(), 0);
        for (int y = first; y <= last; ++y)
            markRow(source.Scanline(y), marked);
        WriteProjectedRow(target, j, grid, marked, whiteMode, row);
        progress.Report(TruncExtended(j * factor));
    }
    return target;
}

}  // namespace

void ResampleFastLinear(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender, const TPVProgressEvent& onProgress)
{
    FastLinear<std::uint8_t>(source, target, sender, onProgress, 3);
}

void ResampleFastLinear8(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender, const TPVProgressEvent& onProgress)
{
    FastLinear<std::uint8_t>(source, target, sender, onProgress, 1);
}

void ResampleFastLinear16(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                          const TPVProgressEvent& onProgress)
{
    FastLinear<std::uint16_t>(source, target, sender, onProgress, 1);
}

void ResampleFastLinearMono(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender,
                            const TPVProgressEvent& onProgress)
{
    const Sizes size = SizesOf(source, target);
    if (size.Empty())
        return;
    const double sx = static_cast<double>(size.targetWidth) / size.sourceWidth;
    const double sy = static_cast<double>(size.targetHeight) / size.sourceHeight;
    if (sx == 1 && sy == 1) {
        target.Assign(source);
        return;
    }
    if (sx < 1 && sy < 1) {
        ResampleRectAveraging(source, 0, 0, target, size.sourceHeight - 1, size.sourceWidth - 1);
        return;
    }
    // At least one direction grows: both interpolate, between bit values 0 and 255, into grey work pixels.
    const auto columns = BuildFastColumns(size.sourceWidth, size.targetWidth, sx);
    TPVWorkBitmap work(LibraryContextOf(source), size.targetWidth, size.sourceHeight, 24);
    ProgressReporter progress(onProgress, sender, false);
    const long double factor = static_cast<double>(100.0L / (size.sourceHeight + size.targetHeight + 0.5L));
    for (int r = 0; r < size.sourceHeight; ++r) {
        const std::uint8_t* in = source.Scanline(r);
        std::uint8_t* out = work.GetScanline(r);
        for (int i = 0; i < size.targetWidth; ++i) {
            const auto& column = columns[i];
            const int p0 = RowBit(in, column.x0) ? 255 : 0;
            const int p1 = RowBit(in, std::min(column.x0 + 1, size.sourceWidth - 1)) ? 255 : 0;
            const auto value = static_cast<std::uint8_t>(Interpolate(p0, p1, column.fraction));
            out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = value;
        }
        progress.Report(TruncExtended(factor * r));
    }
    FastLinearVertical<std::uint8_t>(work, target, size, 1, 3, 3, true, progress, factor);
}

TPVBaseBitmap& ProjectMonochrome(TPVBaseBitmap& source, TPVBaseBitmap& target, bool whiteMode, void* sender,
                                 const TPVProgressEvent& onProgress)
{
    const int width = source.GetWidth();
    return Project(source, target, whiteMode, sender, onProgress,
                   [width, whiteMode](const std::uint8_t* in, std::vector<std::uint8_t>& marked) {
                       for (int x = 0; x < width; ++x)
                           if (RowBit(in, x) == whiteMode)
                               marked[x] = 1;
                   });
}

TPVBaseBitmap& ProjectToMonochrome(TPVBaseBitmap& source, TPVBaseBitmap& target, bool whiteMode, void* sender,
                                   const TPVProgressEvent& onProgress)
{
    const int width = source.GetWidth();
    return Project(source, target, whiteMode, sender, onProgress,
                   [width, whiteMode](const std::uint8_t* in, std::vector<std::uint8_t>& marked) {
                       for (int x = 0; x < width; ++x) {
                           const std::uint8_t* pixel = in + 3 * x;
                           const bool counts = whiteMode ? pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128
                                                         : pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128;
                           if (counts)
                               marked[x] = 1;
                       }
                   });
}

void ResampleRectAveraging(TPVBaseBitmap& source, int x1, int y1, TPVBaseBitmap& target, int y2, int x2)
{
    const Sizes size = SizesOf(source, target);
    if (size.Empty())
        return;
    // Blocks are kept inside the source: a rectangle that reaches its edge, or lies partly outside it, reads only
    // the source's own rows and columns.
    const double g = static_cast<double>(static_cast<long double>(y2 - y1 + 1) / size.targetHeight);
    const long long wholeG = TruncExtended(g);
    std::vector<int> top(static_cast<std::size_t>(size.targetHeight));
    std::vector<int> bottom(top.size());
    for (int i = 0; i < size.targetHeight; ++i) {
        const long double l = static_cast<long double>(g) * i;
        const long long t = std::clamp<long long>(TruncExtended(l - g / 2), 0, size.sourceHeight - 1);
        const long long b = std::clamp<long long>(TruncExtended(wholeG / 2.0L + l), 0, size.sourceHeight - 1);
        top[i] = static_cast<int>(std::clamp<long long>(y1 + t, 0, size.sourceHeight - 1));
        bottom[i] = static_cast<int>(std::clamp<long long>(y1 + b, top[i], size.sourceHeight - 1));
    }
    const double q = static_cast<double>(static_cast<long double>(x2 - x1 + 1) / size.targetWidth);
    std::vector<int> left(static_cast<std::size_t>(size.targetWidth));
    std::vector<int> right(left.size());
    for (int i = 0; i < size.targetWidth; ++i) {
        const long double m = static_cast<long double>(q) * i;
        const long long l = std::max<long long>(x1 + TruncExtended(m - q / 2), 0);
        const long long r = std::max<long long>(x1 + TruncExtended(m + q / 2), 0);
        left[i] = static_cast<int>(std::min<long long>(l, size.sourceWidth - 1));
        right[i] = static_cast<int>(std::clamp<long long>(r, left[i], size.sourceWidth - 1));
    }
    const int fromColumn = left.front();
    const int toColumn = right.back();
    std::vector<int> setBits(static_cast<std::size_t>(size.sourceWidth));
    for (int i = 0; i < size.targetHeight; ++i) {
        std::fill(setBits.begin() + fromColumn, setBits.begin() + toColumn + 1, 0);
        for (int y = top[i]; y <= bottom[i]; ++y) {
            const std::uint8_t* in = source.Scanline(y);
            for (int x = fromColumn; x <= toColumn; ++x)
                setBits[x] += RowBit(in, x);
        }
        const long long rows = bottom[i] - top[i] + 1;
        std::uint8_t* out = target.Scanline(i);
        for (int k = 0; k < size.targetWidth; ++k) {
            long long set = 0;
            for (int x = left[k]; x <= right[k]; ++x)
                set += setBits[x];
            const auto grey = static_cast<std::uint8_t>(255 * set / (rows * (right[k] - left[k] + 1)));
            out[3 * k] = out[3 * k + 1] = out[3 * k + 2] = grey;
        }
    }
}
