#include "imaging/gaussian_blur.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"
#include "imaging/row_bands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kMax = TGaussianKernel::kMaxRadius;

// The sums are plain integers whatever order they are added in, so the taps are taken in whichever order suits the
// processor: the two taps at the same distance share their weight (the kernel is symmetric), and each weight is applied
// to a run of bytes at once. A row is first copied with its end pixels repeated Radius times beyond each end, so that
// every output byte reads the same run of taps and the inner loops hold no edge test.
//
// The inner loops run over a block of bytes whose sums stay in the first cache; the compiler turns them into vector
// instructions, and where the processor has the wider ones a second copy of them is chosen when the program starts.
constexpr int kBlock = 512;

/// target[j] = (32768 + sum of weight(k) x taps[j + (r + k) x stride] for k = -r .. r) >> 16, for j below count.
WITH_WIDE_VECTOR_COPY void ConvolveTaps(const std::int32_t* weight, int r, const std::uint8_t* taps, int stride,
                                        std::uint8_t* target, int count)
{
    alignas(32) std::int32_t sums[kBlock];
    for (int first = 0; first < count; first += kBlock) {
        const int n = std::min(kBlock, count - first);
        const std::uint8_t* centre = taps + first + static_cast<std::ptrdiff_t>(r) * stride;
        const std::int32_t middle = weight[0];
        for (int j = 0; j < n; ++j)
            sums[j] = 32768 + middle * centre[j];
        for (int k = 1; k <= r; ++k) {
            const std::int32_t w = weight[k];
            const std::uint8_t* before = centre - static_cast<std::ptrdiff_t>(k) * stride;
            const std::uint8_t* after = centre + static_cast<std::ptrdiff_t>(k) * stride;
            for (int j = 0; j < n; ++j)
                sums[j] += w * (before[j] + after[j]);
        }
        for (int j = 0; j < n; ++j)
            target[first + j] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(sums[j]) >> 16);
    }
}

/// The same over rows: target[j] = (32768 + sum of weight(k) x rows[r + k][j]) >> 16.
WITH_WIDE_VECTOR_COPY void ConvolveRows(const std::int32_t* weight, int r, const std::uint8_t* const* rows,
                                        std::uint8_t* target, int count)
{
    alignas(32) std::int32_t sums[kBlock];
    for (int first = 0; first < count; first += kBlock) {
        const int n = std::min(kBlock, count - first);
        const std::uint8_t* centre = rows[r] + first;
        const std::int32_t middle = weight[0];
        for (int j = 0; j < n; ++j)
            sums[j] = 32768 + middle * centre[j];
        for (int k = 1; k <= r; ++k) {
            const std::int32_t w = weight[k];
            const std::uint8_t* before = rows[r - k] + first;
            const std::uint8_t* after = rows[r + k] + first;
            for (int j = 0; j < n; ++j)
                sums[j] += w * (before[j] + after[j]);
        }
        for (int j = 0; j < n; ++j)
            target[first + j] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(sums[j]) >> 16);
    }
}

/// One row's work memory: the row with its repeated ends.
class PaddedRow {
public:
    PaddedRow(int count, int radius, int channels)
        : count_(count), radius_(radius), channels_(channels),
          bytes_(static_cast<std::size_t>(count + 2 * radius) * channels)
    {
    }

    /// Convolves count pixels of source into target, which may be source itself.
    void Convolve(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target)
    {
        const std::size_t rowBytes = static_cast<std::size_t>(count_) * channels_;
        std::uint8_t* padded = bytes_.data();
        for (int k = 0; k < radius_; ++k) {
            std::memcpy(padded + static_cast<std::size_t>(k) * channels_, source, channels_);
            std::memcpy(padded + static_cast<std::size_t>(radius_ + count_ + k) * channels_,
                        source + rowBytes - channels_, channels_);
        }
        std::memcpy(padded + static_cast<std::size_t>(radius_) * channels_, source, rowBytes);
        ConvolveTaps(kernel.Weights.data() + kMax, kernel.Radius, padded, channels_, target,
                     static_cast<int>(rowBytes));
    }

private:
    int count_;
    int radius_;
    int channels_;
    std::vector<std::uint8_t> bytes_;
};

void Convolve(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count, int channels)
{
    if (count <= 0)
        return;
    PaddedRow(count, kernel.Radius, channels).Convolve(kernel, source, target);
}

int ChannelsOf(TPVBitmap& bitmap)
{
    switch (bitmap.GetPixelFormat()) {
    case pv8g: return 1;
    case pv24RGB: return 3;
    default: return 0;
    }
}

struct BlurArea {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
};

/// Calls report(0), report(1) ... up to report(total - 1) once each and in order, as the share done grows.
template <class Report>
class Steps {
public:
    Steps(int total, Report& report) : total_(total), report_(report) {}
    void UpTo(std::int64_t done, std::int64_t of)
    {
        const std::int64_t last = of > 0 ? done * total_ / of : total_;
        for (; next_ < last && next_ < total_; ++next_)
            report_(next_);
    }

private:
    int total_;
    int next_ = 0;
    Report& report_;
};

/// The rows first .. first + count - 1 of the area (counted within it), each blurred along itself.
void BlurRowsOfBand(TPVBitmap& bitmap, const BlurArea& area, const TGaussianKernel& kernel, int channels, int first,
                    int count, const std::function<void(int)>& afterRow)
{
    const int width = area.X2 - area.X1 + 1;
    PaddedRow padded(width, kernel.Radius, channels);
    for (int y = first; y < first + count; ++y) {
        std::uint8_t* row = bitmap.Scanline(area.Y1 + y) + static_cast<std::size_t>(area.X1) * channels;
        padded.Convolve(kernel, row, row);
        if (afterRow)
            afterRow(y - first + 1);
    }
}

/// The rows first .. first + count - 1 of the area blurred along the columns. The rows that it reads beyond its band
/// are given in above and below, copied before any band was written; a row of its own is copied into the window of
/// rows before it is written.
void BlurColumnsOfBand(TPVBitmap& bitmap, const BlurArea& area, const TGaussianKernel& kernel, int channels, int first,
                       int count, const std::vector<std::uint8_t>& above, const std::vector<std::uint8_t>& below,
                       const std::function<void(int)>& afterRow)
{
    const int width = area.X2 - area.X1 + 1;
    const int height = area.Y2 - area.Y1 + 1;
    const int r = kernel.Radius;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    const int slots = 2 * r + 1;
    std::vector<std::uint8_t> window(rowBytes * slots);
    const int firstAbove = std::max(0, first - r);
    const int end = first + count;
    // The row q of the area, clamped into it: in the window when it is one of the band's, else in above or below.
    std::vector<const std::uint8_t*> taps(static_cast<std::size_t>(slots));
    const auto rowAt = [&](int q) -> const std::uint8_t* {
        q = std::clamp(q, 0, height - 1);
        if (q < first)
            return above.data() + static_cast<std::size_t>(q - firstAbove) * rowBytes;
        if (q >= end)
            return below.data() + static_cast<std::size_t>(q - end) * rowBytes;
        return window.data() + static_cast<std::size_t>(q % slots) * rowBytes;
    };
    const auto load = [&](int q) {
        std::memcpy(window.data() + static_cast<std::size_t>(q % slots) * rowBytes,
                    bitmap.Scanline(area.Y1 + q) + static_cast<std::size_t>(area.X1) * channels, rowBytes);
    };
    int loaded = first;
    for (int y = first; y < end; ++y) {
        for (; loaded < end && loaded <= y + r; ++loaded)
            load(loaded);
        for (int k = -r; k <= r; ++k)
            taps[static_cast<std::size_t>(k + r)] = rowAt(y + k);
        std::uint8_t* row = bitmap.Scanline(area.Y1 + y) + static_cast<std::size_t>(area.X1) * channels;
        ConvolveRows(kernel.Weights.data() + kMax, r, taps.data(), row, static_cast<int>(rowBytes));
        if (afterRow)
            afterRow(y - first + 1);
    }
}

/// Blurs the rows, then the columns, of the area, calling afterRow and afterColumn with the index within the area,
/// each once and in order. Memory-stored pictures share each pass out among the processor's cores in bands of rows;
/// every row is computed alone, so the bytes are the same however many there are.
template <class AfterRow, class AfterColumn>
void BlurArea2D(TPVBitmap& bitmap, const BlurArea& area, const TGaussianKernel& kernel, int channels, AfterRow afterRow,
                AfterColumn afterColumn)
{
    const int width = area.X2 - area.X1 + 1;
    const int height = area.Y2 - area.Y1 + 1;
    const int r = kernel.Radius;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    // A band keeps a window of 2 r + 1 rows and copies of 2 r rows around it: at four times the radius or more rows a
    // band, the work memory of all bands stays below twice the area's own, and the copies cost less than they save.
    const int rowsABand = std::max(32, 4 * r);
    const int bands =
        RowsSafeFromThreads(bitmap) ? std::clamp(height / rowsABand, 1, std::max(1, GetProcessorCoreCount())) : 1;
    std::vector<int> starts(static_cast<std::size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b)
        starts[static_cast<std::size_t>(b)] = static_cast<int>(static_cast<std::int64_t>(height) * b / bands);
    const int ownRows = starts[1];

    Steps rowSteps(height, afterRow);
    {
        ThreadGroup helpers;
        for (int b = 1; b < bands; ++b)
            helpers.Start(
                [&, b] { BlurRowsOfBand(bitmap, area, kernel, channels, starts[b], starts[b + 1] - starts[b], {}); });
        BlurRowsOfBand(bitmap, area, kernel, channels, 0, ownRows, [&](int done) { rowSteps.UpTo(done, ownRows); });
        helpers.Join();
    }
    rowSteps.UpTo(1, 1);

    // Each band's neighbouring rows, before any band writes its own.
    std::vector<std::vector<std::uint8_t>> above(static_cast<std::size_t>(bands)), below(above.size());
    for (int b = 0; b < bands; ++b) {
        const int first = starts[static_cast<std::size_t>(b)];
        const int end = starts[static_cast<std::size_t>(b) + 1];
        const int from = std::max(0, first - r);
        const int to = std::min(height, end + r);
        auto& top = above[static_cast<std::size_t>(b)];
        auto& bottom = below[static_cast<std::size_t>(b)];
        top.resize(static_cast<std::size_t>(first - from) * rowBytes);
        bottom.resize(static_cast<std::size_t>(std::max(0, to - end)) * rowBytes);
        for (int q = from; q < first; ++q)
            std::memcpy(top.data() + static_cast<std::size_t>(q - from) * rowBytes,
                        bitmap.Scanline(area.Y1 + q) + static_cast<std::size_t>(area.X1) * channels, rowBytes);
        for (int q = end; q < to; ++q)
            std::memcpy(bottom.data() + static_cast<std::size_t>(q - end) * rowBytes,
                        bitmap.Scanline(area.Y1 + q) + static_cast<std::size_t>(area.X1) * channels, rowBytes);
    }
    Steps columnSteps(width, afterColumn);
    {
        ThreadGroup helpers;
        for (int b = 1; b < bands; ++b)
            helpers.Start([&, b] {
                BlurColumnsOfBand(bitmap, area, kernel, channels, starts[b], starts[b + 1] - starts[b], above[b],
                                  below[b], {});
            });
        BlurColumnsOfBand(bitmap, area, kernel, channels, 0, ownRows, above[0], below[0],
                          [&](int done) { columnSteps.UpTo(done, ownRows); });
        helpers.Join();
    }
    columnSteps.UpTo(1, 1);
}

}  // namespace

void BuildGaussianKernel(TGaussianKernel& kernel, double sigma)
{
    double total = 0;
    for (int i = -kMax; i <= kMax; ++i) {
        const double x = i / sigma;
        kernel.Values[i + kMax] = std::exp(-x * x / 2);
        total += kernel.Values[i + kMax];
    }
    for (int i = -kMax; i <= kMax; ++i)
        kernel.Weights[i + kMax] = static_cast<std::int32_t>(Round(kernel.Values[i + kMax] * 65536 / total));
    kernel.Radius = kMax;
    while (kernel.Radius > 1 && kernel.Weight(kernel.Radius) == 0 && kernel.Weight(-kernel.Radius) == 0)
        --kernel.Radius;
}

void ConvolveRow24(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count)
{
    Convolve(kernel, source, target, count, 3);
}

void ConvolveRow8(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count)
{
    Convolve(kernel, source, target, count, 1);
}

void GaussianBlur(TPVBitmap& bitmap, void* sender, const TPVProgressEvent& onProgress, double sigma)
{
    const int channels = ChannelsOf(bitmap);
    if (channels == 0 || !(sigma > 0) || bitmap.IsEmpty())
        return;
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, sigma);
    const std::int64_t width = bitmap.GetWidth();
    const std::int64_t height = bitmap.GetHeight();
    const auto report = [&](std::int64_t done) {
        if (onProgress)
            onProgress(sender, static_cast<int>(done * 100 / (height + width)));
    };
    BlurArea2D(
        bitmap, {0, 0, int(width) - 1, int(height) - 1}, kernel, channels, [&](int y) { report(y); },
        [&](int x) { report(height + x); });
    bitmap.Full = false;
}

void GaussianBlurRect8(TPVBitmap& bitmap, int x1, int y1, double sigma, int y2, int x2)
{
    if (bitmap.GetPixelFormat() != pv8g || !(sigma > 0) || bitmap.IsEmpty())
        return;
    const int right = bitmap.GetWidth() - 1;
    const int bottom = bitmap.GetHeight() - 1;
    const BlurArea area{std::clamp(x1, 0, right), std::clamp(y1, 0, bottom), std::clamp(x2, 0, right),
                        std::clamp(y2, 0, bottom)};
    if (area.X2 < area.X1 || area.Y2 < area.Y1)
        return;
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, sigma);
    BlurArea2D(
        bitmap, area, kernel, 1, [](int) {}, [](int) {});
    bitmap.Full = false;
}
