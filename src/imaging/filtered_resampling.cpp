#include "imaging/filtered_resampling.h"

#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/global_settings.h"
#include "imaging/interpolated_resampling.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <numbers>
#include <thread>

// The kernels compute in extended precision and hand back doubles; their weights are rounded halves to even into 8
// fraction bits, so that a list sums to 256 where the kernel sums to one. A list whose weights cancel to 0 cannot be
// divided by: its sum is then taken as if the total were 256.

namespace {

using Real = long double;

Real Sinc(Real y)
{
    if (y == 0)
        return 1;
    const Real py = std::numbers::pi_v<Real> * y;
    return std::sin(py) / py;
}

Real KernelValue(TResampleFilter filter, Real x)
{
    const Real t = std::fabs(x);
    switch (filter) {
    case rfTriangle: return t < 1 ? 1 - t : 0;
    case rfHermite: return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
    case rfBell:
        if (t < 0.5L)
            return 0.75L - t * t;
        return t < 1.5L ? 0.5L * (t - 1.5L) * (t - 1.5L) : 0;
    case rfBSpline:
        if (t < 1)
            return t * t * t / 2 - t * t + Real{2} / 3;
        return t < 2 ? (2 - t) * (2 - t) * (2 - t) / 6 : 0;
    case rfLanczos3: return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
    case rfMitchell:
        if (t < 1)
            return (7 * t * t * t - 12 * t * t + Real{16} / 3) / 6;
        return t < 2 ? (-(Real{7} / 3) * t * t * t + 12 * t * t - 20 * t + Real{32} / 3) / 6 : 0;
    case rfNearest: return x > -0.5L && x <= 0.5L ? 1 : 0;
    case rfLinear:
        if (x >= -1 && x < 0)
            return x + 1;
        return x >= 0 && x < 1 ? 1 - x : 0;
    default: return 0;
    }
}

/// The table filters stand for themselves; rfNone, which has no kernel, takes the nearest one.
TResampleFilter TableFilter(TResampleFilter filter)
{
    return filter >= rfTriangle && filter <= rfLinear ? filter : rfNearest;
}

/// A contribution list laid out for the passes: the source indices clamped into the picture.
struct FlatContributions {
    std::vector<int> start;  ///< Entry i's first contribution; one more entry ends the last.
    std::vector<int> pixel;
    std::vector<int> weight;
    std::vector<int> total;

    FlatContributions(const std::vector<std::vector<TResampleContribution>>& lists, int sourceSize)
    {
        start.reserve(lists.size() + 1);
        total.reserve(lists.size());
        for (const auto& list : lists) {
            start.push_back(static_cast<int>(pixel.size()));
            int sum = 0;
            for (const auto& entry : list) {
                pixel.push_back(std::clamp(entry.Pixel, 0, sourceSize - 1));
                weight.push_back(entry.Weight);
                sum += entry.Weight;
            }
            total.push_back(sum);
        }
        start.push_back(static_cast<int>(pixel.size()));
    }
};

/// A weighted sum divided by its total and clamped; a total of 0 takes the unsigned sum shifted by 8 bits.
inline int DivideClamped(int sum, int total, int maxValue)
{
    if (total == 0)
        return static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(sum) >> 8, maxValue));
    return std::clamp(sum / total, 0, maxValue);
}

/// The 24-bit horizontal pass divides a sum of total 0 by 256 instead.
inline int DivideClampedHorizontal24(int sum, int total)
{
    return std::clamp(sum / (total == 0 ? 256 : total), 0, 255);
}

// ---- The 24-bit two-pass filter ----

struct HorizontalJob {
    int threadCount = 1;
    int targetWidth = 0;
    const FlatContributions* contributions = nullptr;
    TPVBaseBitmap* source = nullptr;
    TPVWorkBitmap* work = nullptr;
    double progressFactor = 0;
    const TPVProgressEvent* onProgress = nullptr;
    TPictavoProc* sender = nullptr;
};

/// One band of rows of the horizontal pass.
class TResampleHorizThread {
public:
    TResampleHorizThread(const HorizontalJob& job, int firstRow, int rowCount, int index)
        : job_(job), firstRow_(firstRow), rowCount_(rowCount), index_(index)
    {
    }

    void Execute()
    {
        const auto& list = *job_.contributions;
        // Only the first thread reports, directly on its own thread.
        ProgressReporter progress(index_ == 0 ? *job_.onProgress : kNoProgress, job_.sender, true);
        for (int r = firstRow_; r < firstRow_ + rowCount_; ++r) {
            const std::uint8_t* in = job_.source->Scanline(r);
            std::uint8_t* out = job_.work->GetScanline(r);
            for (int x = 0; x < job_.targetWidth; ++x) {
                int b = 0;
                int g = 0;
                int red = 0;
                for (int c = list.start[x]; c < list.start[x + 1]; ++c) {
                    const std::uint8_t* pixel = in + 3 * list.pixel[c];
                    const int w = list.weight[c];
                    b += w * pixel[0];
                    g += w * pixel[1];
                    red += w * pixel[2];
                }
                const int total = list.total[x];
                out[3 * x] = static_cast<std::uint8_t>(DivideClampedHorizontal24(b, total));
                out[3 * x + 1] = static_cast<std::uint8_t>(DivideClampedHorizontal24(g, total));
                out[3 * x + 2] = static_cast<std::uint8_t>(DivideClampedHorizontal24(red, total));
            }
            if (progress.Wanted())
                progress.Report(TruncExtended((static_cast<Real>(job_.threadCount) * r + 1) * job_.progressFactor));
        }
    }

private:
    static inline const TPVProgressEvent kNoProgress;
    HorizontalJob job_;
    int firstRow_;
    int rowCount_;
    int index_;
};

/// Whether the picture's rows may be read from several threads at once: a temporary file maps one row at a time,
/// and a virtual picture builds each row in one shared buffer.
bool RowsSafeFromThreads(TPVBaseBitmap& bitmap)
{
    auto* pv = dynamic_cast<TPVBitmap*>(&bitmap);
    return !pv || (!pv->IsVirtual() && pv->Location() != pvFile);
}

void RunHorizontalBands(const HorizontalJob& job, int sourceHeight)
{
    // Equal bands; the last thread also takes the remainder, so with few rows the first threads may have none.
    const int band = sourceHeight / job.threadCount;
    std::vector<std::unique_ptr<TResampleHorizThread>> threads;
    for (int k = 0; k < job.threadCount; ++k) {
        const int rows = k == job.threadCount - 1 ? sourceHeight - (job.threadCount - 1) * band : band;
        threads.push_back(std::make_unique<TResampleHorizThread>(job, k * band, rows, k));
    }
    if (threads.size() == 1) {
        threads.front()->Execute();
        return;
    }
    std::vector<std::exception_ptr> failures(threads.size());
    std::vector<std::thread> running;
    running.reserve(threads.size());
    for (std::size_t k = 0; k < threads.size(); ++k)
        running.emplace_back([&, k] {
            try {
                threads[k]->Execute();
            } catch (...) {
                failures[k] = std::current_exception();
            }
        });
    for (auto& thread : running)
        thread.join();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

/// The vertical pass: each target row is the weighted sum of the work rows in its list, channels summed alike.
/// Each result is written into repeat samples of the target, and progress reported after each row.
template <typename Sample, typename Report>
void VerticalPass(TPVWorkBitmap& work, TPVBaseBitmap& target, const FlatContributions& list, int samples, int repeat,
                  int maxValue, Report report)
{
    std::vector<int> sums(static_cast<std::size_t>(samples));
    const int targetHeight = static_cast<int>(list.total.size());
    for (int k = 0; k < targetHeight; ++k) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int c = list.start[k]; c < list.start[k + 1]; ++c) {
            const auto* row = reinterpret_cast<const Sample*>(work.GetScanline(list.pixel[c]));
            const int w = list.weight[c];
            for (int s = 0; s < samples; ++s)
                sums[s] += w * row[s];
        }
        const int total = list.total[k];
        auto* out = reinterpret_cast<Sample*>(target.Scanline(k));
        for (int s = 0; s < samples; ++s) {
            const auto value = static_cast<Sample>(DivideClamped(sums[s], total, maxValue));
            for (int r = 0; r < repeat; ++r)
                out[s * repeat + r] = value;
        }
        report(k);
    }
}

void TwoPass24(TPVBaseBitmap& source, TPVBaseBitmap& target, TPictavoProc* sender, const TPVProgressEvent& onProgress,
               TResampleFilter filter)
{
    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    const int targetWidth = target.GetWidth();
    const int targetHeight = target.GetHeight();
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    TPVWorkBitmap work(targetWidth, sourceHeight, 24);
    HorizontalJob job;
    {
        const FlatContributions horizontal(BuildContributions(sourceWidth, targetWidth, filter), sourceWidth);
        job.threadCount = RowsSafeFromThreads(source) ? GetProcessorCoreCount() : 1;
        job.targetWidth = targetWidth;
        job.contributions = &horizontal;
        job.source = &source;
        job.work = &work;
        job.progressFactor = static_cast<double>(100.0L / (sourceHeight + targetHeight + 0.5L));
        job.onProgress = &onProgress;
        job.sender = sender;
        RunHorizontalBands(job, sourceHeight);
    }
    const FlatContributions vertical(BuildContributions(sourceHeight, targetHeight, filter), sourceHeight);
    ProgressReporter progress(onProgress, sender, true);
    VerticalPass<std::uint8_t>(work, target, vertical, 3 * targetWidth, 1, 255, [&](int k) {
        if (progress.Wanted())
            progress.Report(TruncExtended((static_cast<Real>(sourceHeight) + k + 1) * job.progressFactor));
    });
}

// ---- The one-channel two-pass filters ----

/// Source rows as samples: one-bit rows are read as 0 and 255.
template <typename Sample>
class OneChannelRows {
public:
    OneChannelRows(TPVBaseBitmap& source, bool oneBit) : source_(source), oneBit_(oneBit)
    {
        if (oneBit)
            expanded_.resize(static_cast<std::size_t>(source.GetWidth()));
    }
    const Sample* Row(int y)
    {
        const std::uint8_t* in = source_.Scanline(y);
        if (!oneBit_)
            return reinterpret_cast<const Sample*>(in);
        for (std::size_t x = 0; x < expanded_.size(); ++x)
            expanded_[x] = RowBit(in, static_cast<int>(x)) ? 255 : 0;
        return expanded_.data();
    }

private:
    TPVBaseBitmap& source_;
    bool oneBit_;
    std::vector<Sample> expanded_;
};

template <typename Sample>
void TwoPassOneChannel(TPVBaseBitmap& source, TPVBaseBitmap& target, TResampleFilter filter, bool oneBit)
{
    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    const int targetWidth = target.GetWidth();
    const int targetHeight = target.GetHeight();
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    if (sourceWidth == 1 && sourceHeight == 1) {
        FillFromFirstPixel(source, target);
        return;
    }
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    const int maxValue = sizeof(Sample) == 1 ? 255 : 65535;
    TPVWorkBitmap work(targetWidth, sourceHeight, 8 * static_cast<int>(sizeof(Sample)));
    {
        const FlatContributions list(BuildContributions(sourceWidth, targetWidth, filter), sourceWidth);
        OneChannelRows<Sample> rows(source, oneBit);
        for (int y = 0; y < sourceHeight; ++y) {
            const Sample* in = rows.Row(y);
            auto* out = reinterpret_cast<Sample*>(work.GetScanline(y));
            for (int x = 0; x < targetWidth; ++x) {
                int sum = 0;
                for (int c = list.start[x]; c < list.start[x + 1]; ++c)
                    sum += list.weight[c] * in[list.pixel[c]];
                out[x] = static_cast<Sample>(DivideClamped(sum, list.total[x], maxValue));
            }
        }
    }
    const FlatContributions vertical(BuildContributions(sourceHeight, targetHeight, filter), sourceHeight);
    VerticalPass<Sample>(work, target, vertical, targetWidth, oneBit ? 3 : 1, maxValue, [](int) {});
}

bool IsInterpolating(TResampleFilter filter)
{
    return filter == rfBilinear || filter == rfBicubic;
}

/// The settings' default filter, which stands in for the interpolating filters where they cannot serve.
TResampleFilter DefaultFilter()
{
    const TResampleFilter filter = GetGlobalSettings().DefaultResampleFilter;
    return IsInterpolating(filter) || filter > rfProjectWB ? rfFastLinear : filter;
}

bool HasPixels(TPVBaseBitmap& bitmap)
{
    return bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
}

}  // namespace

double ResampleKernel(TResampleFilter filter, double x)
{
    return static_cast<double>(KernelValue(filter, x));
}

double ResampleSupport(TResampleFilter filter)
{
    switch (filter) {
    case rfBell: return 1.5;
    case rfBSpline:
    case rfMitchell: return 2.0;
    case rfLanczos3: return 3.0;
    case rfTriangle:
    case rfHermite:
    case rfNearest:
    case rfLinear: return 1.0;
    default: return 0.0;
    }
}

std::vector<std::vector<TResampleContribution>> BuildContributions(int sourceSize, int targetSize,
                                                                   TResampleFilter filter)
{
    filter = TableFilter(filter);
    std::vector<std::vector<TResampleContribution>> lists(static_cast<std::size_t>(std::max(targetSize, 0)));
    if (sourceSize <= 0 || targetSize <= 0)
        return lists;
    // The first and last target pixels fall on the first and last source pixels.
    const double scale = sourceSize == 1 || targetSize == 1
                             ? static_cast<double>(static_cast<Real>(targetSize) / sourceSize)
                             : static_cast<double>(static_cast<Real>(targetSize - 1) / (sourceSize - 1));
    const double support = ResampleSupport(filter);
    const bool enlarging = scale >= 1;
    const double stride = enlarging ? 1.0 : static_cast<double>(1 / static_cast<Real>(scale));
    const double width = enlarging ? support : static_cast<double>(support / static_cast<Real>(scale));
    const auto capacity = static_cast<std::size_t>(std::trunc(2 * width + 1));
    for (int i = 0; i < targetSize; ++i) {
        const double centre = static_cast<double>(static_cast<Real>(i) / scale);
        auto& list = lists[i];
        list.reserve(capacity);
        const auto first = static_cast<long long>(std::floor(static_cast<Real>(centre) - width));
        const auto last = static_cast<long long>(std::ceil(static_cast<Real>(centre) + width));
        for (long long j = first; j <= last; ++j) {
            const Real offset = static_cast<Real>(centre) - j;
            const long long weight =
                enlarging ? RoundHalfEven(ResampleKernel(filter, static_cast<double>(offset)) * 256)
                          : RoundHalfEven(static_cast<double>(
                                ResampleKernel(filter, static_cast<double>(offset / stride)) * Real{256} / stride));
            if (weight == 0)
                continue;
            long long pixel = j;
            if (j < 0)
                pixel = -j;
            else if (j >= sourceSize)
                pixel = 2LL * sourceSize - 1 - j;
            list.push_back(
                {static_cast<int>(std::clamp<long long>(pixel, INT32_MIN, INT32_MAX)), static_cast<int>(weight)});
        }
    }
    return lists;
}

void FillFromFirstPixel(TPVBaseBitmap& source, TPVBaseBitmap& target)
{
    auto* from = dynamic_cast<TPVBitmap*>(&source);
    auto* to = dynamic_cast<TPVBitmap*>(&target);
    if (!from || !to || from->IsEmpty())
        return;
    const TPVRGB colour = from->GetPixelAsRGB(0, 0);
    // The fill value is a colour with red in the low byte.
    to->Fill(colour.r + 256.0 * colour.g + 65536.0 * colour.b);
}

void ResampleWithFilter(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, TPictavoProc* sender,
                        const TPVProgressEvent& onProgress, TResampleFilter filter)
{
    if (!HasPixels(source))
        return;
    if (source.GetWidth() == 1 && source.GetHeight() == 1) {
        FillFromFirstPixel(source, target);
        return;
    }
    const TPVPixelFormat sourceFormat = source.GetPixelFormat();
    const bool sameFormat = sourceFormat == target.GetPixelFormat();
    if (IsInterpolating(filter)) {
        const int mode = filter == rfBilinear ? 0 : 1;
        if (sameFormat && (sourceFormat == pv24RGB || sourceFormat == pv8g) &&
            ResampleInterpolated(source, target, alpha, sender, onProgress, mode))
            return;
        if (sameFormat && (sourceFormat == pvRGB48 || sourceFormat == pv16g) &&
            ResampleInterpolated16(source, target, sender, onProgress, mode))
            return;
        filter = DefaultFilter();
    }
    if (sameFormat && (sourceFormat == pv8g || sourceFormat == pv16g)) {
        auto* from = dynamic_cast<TPVBitmap*>(&source);
        auto* to = dynamic_cast<TPVBitmap*>(&target);
        if (from && to) {
            if (sourceFormat == pv8g)
                ResampleKeepingAlpha(*from, *to, filter);
            else
                ResampleGray16(*from, *to, filter);
        } else if (sourceFormat == pv8g) {
            TwoPassOneChannel<std::uint8_t>(source, target, filter, false);
        } else {
            TwoPassOneChannel<std::uint16_t>(source, target, filter, false);
        }
        return;
    }
    // Every other source is resampled in 24 bits, and the target is made 24-bit to take it; a picture that cannot
    // change its format is left as it is.
    TPVBaseBitmap* source24 = &source;
    std::unique_ptr<TPVBitmap> converted;
    if (sourceFormat != pv24RGB || target.GetPixelFormat() != pv24RGB) {
        auto* from = dynamic_cast<TPVBitmap*>(&source);
        auto* to = dynamic_cast<TPVBitmap*>(&target);
        if (!from || !to)
            return;
        if (sourceFormat != pv24RGB) {
            converted = std::make_unique<TPVBitmap>(source.GetWidth(), source.GetHeight(), pv24RGB);
            if (converted->IsEmpty())
                throw std::bad_alloc();
            converted->CopyFromPVBitmap(*from);
            source24 = converted.get();
        }
        if (!ReformatForOverwrite(*to, pv24RGB))
            return;
    }
    switch (filter) {
    case rfFastLinear: ResampleFastLinear(*source24, target, sender, onProgress); break;
    case rfProjectBW:
    case rfProjectWB: ProjectToMonochrome(*source24, target, filter == rfProjectWB, sender, onProgress); break;
    default: TwoPass24(*source24, target, sender, onProgress, TableFilter(filter)); break;
    }
}

void ResampleKeepingAlpha(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    switch (filter) {
    case rfBilinear:
    case rfBicubic: ResampleWithFilter(source, target, source.AlphaChannel.get(), nullptr, {}, filter); break;
    case rfFastLinear:
    case rfProjectBW:
    case rfProjectWB:
        if (HasPixels(source))
            ResampleFastLinear8(source, target, nullptr, {});
        break;
    default: TwoPassOneChannel<std::uint8_t>(source, target, TableFilter(filter), false); break;
    }
}

void ResampleGray16(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    switch (filter) {
    case rfBilinear:
    case rfBicubic: ResampleWithFilter(source, target, source.AlphaChannel.get(), nullptr, {}, filter); break;
    case rfFastLinear:
    case rfProjectBW:
    case rfProjectWB:
        if (HasPixels(source))
            ResampleFastLinear16(source, target, nullptr, {});
        break;
    default: TwoPassOneChannel<std::uint16_t>(source, target, TableFilter(filter), false); break;
    }
}

void ResampleMonochrome(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    switch (filter) {
    case rfBilinear:
    case rfBicubic:
    case rfFastLinear:
        if (HasPixels(source))
            ResampleFastLinearMono(source, target, nullptr, {});
        break;
    case rfProjectBW:
    case rfProjectWB:
        if (HasPixels(source))
            ProjectMonochrome(source, target, filter == rfProjectWB, nullptr, {});
        break;
    default: TwoPassOneChannel<std::uint8_t>(source, target, TableFilter(filter), true); break;
    }
}

void ResampleNearest(TPVBaseBitmap* source, TPVBaseBitmap* target, TPictavoProc* sender,
                     const TPVProgressEvent& onProgress)
{
    if (!source || !target)
        return;
    const int targetWidth = target->GetWidth();
    const int targetHeight = target->GetHeight();
    const int sourceWidth = source->GetWidth();
    const int sourceHeight = source->GetHeight();
    const TPVPixelFormat format = source->GetPixelFormat();
    // Pixels are copied in the source's size, so a target of another depth would be written past its rows.
    if (targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        source->GetBitCount() != target->GetBitCount())
        return;
    {
        ResampleAccess access(*source, *target);
        const double columnRatio = static_cast<double>(sourceWidth) / targetWidth;
        const double rowRatio = static_cast<double>(sourceHeight) / targetHeight;
        std::vector<int> columns(static_cast<std::size_t>(targetWidth));
        for (int i = 0; i < targetWidth; ++i)
            columns[i] = std::min(static_cast<int>(TruncExtended(static_cast<Real>(columnRatio) * i)), sourceWidth - 1);
        const int bytes = source->GetBitCount() / 8;
        ProgressReporter progress(onProgress, sender, true);
        const double factor = static_cast<double>(100.0L / (targetHeight + 0.5L));
        for (int j = 0; j < targetHeight; ++j) {
            const int sourceRow =
                std::min(static_cast<int>(TruncExtended(static_cast<Real>(rowRatio) * j)), sourceHeight - 1);
            const std::uint8_t* in = source->Scanline(sourceRow);
            std::uint8_t* out = target->Scanline(j);
            if (format == pv1g) {
                for (int i = 0; i < targetWidth; ++i) {
                    const auto bit = static_cast<std::uint8_t>(0x80 >> (i & 7));
                    if (RowBit(in, columns[i]))
                        out[i >> 3] |= bit;
                    else
                        out[i >> 3] &= static_cast<std::uint8_t>(~bit);
                }
            } else if (bytes == 3) {
                for (int i = 0; i < targetWidth; ++i)
                    std::memcpy(out + 3 * i, in + 3 * columns[i], 3);
            } else {
                for (int i = 0; i < targetWidth; ++i)
                    std::memcpy(out + static_cast<std::ptrdiff_t>(bytes) * i,
                                in + static_cast<std::ptrdiff_t>(bytes) * columns[i], bytes);
            }
            if (progress.Wanted())
                progress.Report(TruncExtended(j * static_cast<Real>(factor)));
        }
    }
    if (format == pv8p)
        if (auto* to = dynamic_cast<TPVBitmap*>(target))
            source->CopyPaletteTo(*to);
}
