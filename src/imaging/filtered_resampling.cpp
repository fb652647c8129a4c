#include "imaging/filtered_resampling.h"

#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/global_settings.h"
#include "imaging/interpolated_resampling.h"
#include "imaging/library_context.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <numbers>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The kernels compute in extended precision and hand back doubles; their weights are rounded halves to even into 8
// fraction bits, so that a list sums to 256 where the kernel sums to one. A list whose weights cancel to 0 cannot be
// divided by: its sum is then taken as if the total were 256.

namespace {

using Real = long double;

/// sin x for 0 <= x <= pi, folded onto 0..pi/4 first: beyond it the library's extended sine takes a slow path.
Real SinUpToPi(Real x)
{
    constexpr Real kPi = std::numbers::pi_v<Real>;
    if (x > kPi / 2)
        x = kPi - x;
    return x > kPi / 4 ? std::cos(kPi / 2 - x) : std::sin(x);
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
    case rfLanczos3: {
        if (t >= 3)
            return 0;
        if (t == 0)
            return 1;
        // sinc(t) sinc(t / 3), with sin(pi t) from sin(pi t / 3) by the triple angle: one sine in place of two.
        const Real third = std::numbers::pi_v<Real> * t / 3;
        const Real s = SinUpToPi(third);
        return (3 * s - 4 * s * s * s) * s / (3 * third * third);
    }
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

/// A weighted sum divided by its total and clamped; a total of 0 takes the unsigned sum shifted by 8 bits.
inline int DivideClamped(int sum, int total, int maxValue)
{
    if (total == 0)
        return static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(sum) >> 8, maxValue));
    return std::clamp(sum / total, 0, maxValue);
}

/// DivideClamped by one total, for many sums. Where the total allows it the quotient comes from a multiplication by
/// the rounded-up reciprocal, which is exact for every sum below (maxValue + 1) x total when (maxValue + 1) x
/// total^2 stays below 2^32; larger sums clamp anyway.
class ClampedDivider {
public:
    ClampedDivider(int total, int maxValue) : total_(total), maxValue_(maxValue)
    {
        const std::uint64_t limit = static_cast<std::uint64_t>(maxValue + 1) * static_cast<std::uint64_t>(total);
        if (total > 0 && limit * static_cast<std::uint64_t>(total) < (std::uint64_t{1} << 32)) {
            limit_ = static_cast<int>(limit);
            reciprocal_ = ((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(total) - 1) / total;
        }
    }
    int operator()(int sum) const
    {
        if (reciprocal_ == 0)
            return DivideClamped(sum, total_, maxValue_);
        if (sum <= 0)
            return 0;
        if (sum >= limit_)
            return maxValue_;
        return static_cast<int>((static_cast<std::uint64_t>(sum) * reciprocal_) >> 32);
    }

private:
    int total_;
    int maxValue_;
    int limit_ = 0;
    std::uint64_t reciprocal_ = 0;
};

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
    ClampedDivider Divider(int entry, int maxValue) const { return {total[entry], maxValue}; }
};

// ---- The 24-bit two-pass filter ----

/// The weights of each list over the span of its source pixels, in pairs: two 16-bit weights to a 32-bit word, 0 for
/// a pixel of the span that the list leaves out (a weight that rounded to 0) and after the last of an odd span. The
/// sum then multiplies two neighbouring pixels at once. A list qualifies where its pixels rise and the four-byte loads
/// of the span stay inside the row's pixels: every list but those at the edges, whose indices are mirrored.
struct PairedRuns {
    std::vector<bool> usable;
    std::vector<int> firstPixel;
    std::vector<int> pairCount;
    std::vector<int> firstPair;
    std::vector<std::int32_t> pairs;

    PairedRuns(const FlatContributions& list, int sourceWidth)
    {
        const int entries = static_cast<int>(list.total.size());
        usable.resize(static_cast<std::size_t>(entries));
        firstPixel.resize(usable.size());
        pairCount.resize(usable.size());
        firstPair.resize(usable.size());
        std::vector<int> dense;
        for (int x = 0; x < entries; ++x) {
            const int first = list.start[x];
            const int count = list.start[x + 1] - first;
            firstPair[x] = static_cast<int>(pairs.size());
            bool fits = count > 0;
            for (int c = 0; fits && c < count; ++c)
                fits = (c == 0 || list.pixel[first + c] > list.pixel[first + c - 1]) &&
                       list.weight[first + c] >= INT16_MIN && list.weight[first + c] <= INT16_MAX;
            if (!fits)
                continue;
            const int low = list.pixel[first];
            const int span = list.pixel[first + count - 1] - low + 1;
            const int evenSpan = (span + 1) & ~1;
            if (span > 2 * count + 2 || low + evenSpan - 1 > sourceWidth - 2)
                continue;
            dense.assign(static_cast<std::size_t>(evenSpan), 0);
            for (int c = 0; c < count; ++c)
                dense[list.pixel[first + c] - low] = list.weight[first + c];
            for (int c = 0; c < evenSpan; c += 2)
                pairs.push_back(static_cast<std::int32_t>(
                    static_cast<std::uint16_t>(dense[c]) |
                    (static_cast<std::uint32_t>(static_cast<std::uint16_t>(dense[c + 1])) << 16)));
            usable[x] = true;
            firstPixel[x] = low;
            pairCount[x] = evenSpan / 2;
        }
    }
};

#if defined(__SSE2__)
/// Pixels p and p + 1 as the 16-bit lanes b0 b1 g0 g1 r0 r1 and two more, for a multiplication by a pair of weights.
inline __m128i PixelPairWords(const std::uint8_t* pixel, __m128i zero)
{
    std::int32_t first;
    std::int32_t second;
    std::memcpy(&first, pixel, 4);
    std::memcpy(&second, pixel + 3, 4);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(second)), zero);
}

/// Blue, green and red sums of pairCount pixel pairs from pixel, by the paired weights.
inline void PairedSums(const std::uint8_t* pixel, const std::int32_t* pairs, int pairCount, int& b, int& g, int& r)
{
    __m128i sums = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < pairCount; ++k, pixel += 6)
        sums = _mm_add_epi32(sums, _mm_madd_epi16(PixelPairWords(pixel, zero), _mm_set1_epi32(pairs[k])));
    b = _mm_cvtsi128_si32(sums);
    g = _mm_cvtsi128_si32(_mm_srli_si128(sums, 4));
    r = _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
}
#endif

struct HorizontalJob {
    const PairedRuns* paired = nullptr;
    bool rowsStay = false;  ///< A source row's address stays valid while the next row is read.
    int threadCount = 1;
    int targetWidth = 0;
    const FlatContributions* contributions = nullptr;
    TPVBaseBitmap* source = nullptr;
    TPVWorkBitmap* work = nullptr;
    double progressFactor = 0;
    const TPVProgressEvent* onProgress = nullptr;
    void* sender = nullptr;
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
        dividers_.reserve(static_cast<std::size_t>(job_.targetWidth));
        for (int x = 0; x < job_.targetWidth; ++x)
            dividers_.emplace_back(list.total[x] == 0 ? 256 : list.total[x], 255);
        // Only the first band reports; it runs on the calling thread.
        ProgressReporter progress(index_ == 0 ? *job_.onProgress : kNoProgress, job_.sender, true);
        auto report = [&](int r) {
            if (progress.Wanted())
                progress.Report(TruncExtended((static_cast<Real>(job_.threadCount) * r + 1) * job_.progressFactor));
        };
        const int end = firstRow_ + rowCount_;
        for (int r = firstRow_; r < end;) {
#if defined(__SSE2__)
            // Two rows at once share each column's weights, where a row address outlives the next row's.
            if (job_.rowsStay && r + 1 < end) {
                RowPair(job_.source->Scanline(r), job_.source->Scanline(r + 1), job_.work->GetScanline(r),
                        job_.work->GetScanline(r + 1));
                report(r);
                report(r + 1);
                r += 2;
                continue;
            }
#endif
            Row(job_.source->Scanline(r), job_.work->GetScanline(r));
            report(r);
            ++r;
        }
    }

private:
    void Store(std::uint8_t* out, int x, int b, int g, int red) const
    {
        // A total of 0 divides by 256 in this pass.
        const ClampedDivider& divide = dividers_[x];
        out[3 * x] = static_cast<std::uint8_t>(divide(b));
        out[3 * x + 1] = static_cast<std::uint8_t>(divide(g));
        out[3 * x + 2] = static_cast<std::uint8_t>(divide(red));
    }

    void Column(const std::uint8_t* in, std::uint8_t* out, int x) const
    {
        const auto& list = *job_.contributions;
        int b = 0;
        int g = 0;
        int red = 0;
        const int first = list.start[x];
        const int count = list.start[x + 1] - first;
        const int* __restrict weights = list.weight.data() + first;
#if defined(__SSE2__)
        if (job_.paired->usable[x]) {
            PairedSums(in + 3 * job_.paired->firstPixel[x], job_.paired->pairs.data() + job_.paired->firstPair[x],
                       job_.paired->pairCount[x], b, g, red);
            Store(out, x, b, g, red);
            return;
        }
#endif
        for (int c = 0; c < count; ++c) {
            const std::uint8_t* pixel = in + 3 * list.pixel[first + c];
            b += weights[c] * pixel[0];
            g += weights[c] * pixel[1];
            red += weights[c] * pixel[2];
        }
        Store(out, x, b, g, red);
    }

    void Row(const std::uint8_t* in, std::uint8_t* out) const
    {
        for (int x = 0; x < job_.targetWidth; ++x)
            Column(in, out, x);
    }

#if defined(__SSE2__)
    void RowPair(const std::uint8_t* in0, const std::uint8_t* in1, std::uint8_t* out0, std::uint8_t* out1) const
    {
        const PairedRuns& paired = *job_.paired;
        for (int x = 0; x < job_.targetWidth; ++x) {
            if (!paired.usable[x]) {
                Column(in0, out0, x);
                Column(in1, out1, x);
                continue;
            }
            const int offset = 3 * paired.firstPixel[x];
            const std::int32_t* pairs = paired.pairs.data() + paired.firstPair[x];
            __m128i sums0 = _mm_setzero_si128();
            __m128i sums1 = _mm_setzero_si128();
            const __m128i zero = _mm_setzero_si128();
            const std::uint8_t* p0 = in0 + offset;
            const std::uint8_t* p1 = in1 + offset;
            for (int k = 0; k < paired.pairCount[x]; ++k, p0 += 6, p1 += 6) {
                const __m128i weights = _mm_set1_epi32(pairs[k]);
                sums0 = _mm_add_epi32(sums0, _mm_madd_epi16(PixelPairWords(p0, zero), weights));
                sums1 = _mm_add_epi32(sums1, _mm_madd_epi16(PixelPairWords(p1, zero), weights));
            }
            Store(out0, x, _mm_cvtsi128_si32(sums0), _mm_cvtsi128_si32(_mm_srli_si128(sums0, 4)),
                  _mm_cvtsi128_si32(_mm_srli_si128(sums0, 8)));
            Store(out1, x, _mm_cvtsi128_si32(sums1), _mm_cvtsi128_si32(_mm_srli_si128(sums1, 4)),
                  _mm_cvtsi128_si32(_mm_srli_si128(sums1, 8)));
        }
    }
#endif

    static inline const TPVProgressEvent kNoProgress;
    HorizontalJob job_;
    int firstRow_;
    int rowCount_;
    int index_;
    std::vector<ClampedDivider> dividers_;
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
    // The band that reports runs on the calling thread while the helpers run the others, so that a progress handler
    // is only ever called on the caller's thread.
    ThreadGroup running;
    for (std::size_t k = 1; k < threads.size(); ++k)
        running.Start([&thread = threads[k]] { thread->Execute(); });
    threads.front()->Execute();
    running.Join();
}

/// One row of the vertical pass: the weighted sum of the work rows in its list, channels summed alike, each result
/// written into repeat samples of the target row.
template <typename Sample>
void VerticalRow(TPVWorkBitmap& work, std::uint8_t* targetRow, const FlatContributions& list, int k, int repeat,
                 int maxValue, std::vector<int>& sumsBuffer)
{
    const int samples = static_cast<int>(sumsBuffer.size());
    int* __restrict sums = sumsBuffer.data();
    std::fill(sums, sums + samples, 0);
    const int first = list.start[k];
    const int last = list.start[k + 1];
    auto rowOf = [&](int c) { return reinterpret_cast<const Sample*>(work.GetScanline(list.pixel[c])); };
    int c = first;
    // Four work rows at a time, so that the sums are read and written a quarter as often.
    for (; c + 4 <= last; c += 4) {
        const Sample* __restrict r0 = rowOf(c);
        const Sample* __restrict r1 = rowOf(c + 1);
        const Sample* __restrict r2 = rowOf(c + 2);
        const Sample* __restrict r3 = rowOf(c + 3);
        const int w0 = list.weight[c];
        const int w1 = list.weight[c + 1];
        const int w2 = list.weight[c + 2];
        const int w3 = list.weight[c + 3];
        for (int s = 0; s < samples; ++s)
            sums[s] += w0 * r0[s] + w1 * r1[s] + w2 * r2[s] + w3 * r3[s];
    }
    for (; c < last; ++c) {
        const Sample* __restrict row = rowOf(c);
        const int w = list.weight[c];
        for (int s = 0; s < samples; ++s)
            sums[s] += w * row[s];
    }
    const ClampedDivider divide = list.Divider(k, maxValue);
    auto* __restrict out = reinterpret_cast<Sample*>(targetRow);
    if (repeat == 1) {
        for (int s = 0; s < samples; ++s)
            out[s] = static_cast<Sample>(divide(sums[s]));
        return;
    }
    for (int s = 0; s < samples; ++s) {
        const auto value = static_cast<Sample>(divide(sums[s]));
        for (int r = 0; r < repeat; ++r)
            out[s * repeat + r] = value;
    }
}

/// The vertical pass on the calling thread, reporting after each row.
template <typename Sample, typename Report>
void VerticalPass(TPVWorkBitmap& work, TPVBaseBitmap& target, const FlatContributions& list, int samples, int repeat,
                  int maxValue, Report report)
{
    std::vector<int> sums(static_cast<std::size_t>(samples));
    const int targetHeight = static_cast<int>(list.total.size());
    for (int k = 0; k < targetHeight; ++k) {
        VerticalRow<Sample>(work, target.Scanline(k), list, k, repeat, maxValue, sums);
        report(k);
    }
}

/// The vertical pass of 24-bit pictures, shared out row by row between the calling thread and helpers when the
/// target's rows may be written from several threads. The calling thread alone reports, once for each finished row
/// in turn, so the values and their order are those of a pass on one thread.
template <typename Report>
void VerticalPass24(TPVWorkBitmap& work, TPVBaseBitmap& target, const FlatContributions& list, int threadCount,
                    Report report)
{
    const int samples = 3 * target.GetWidth();
    const int targetHeight = static_cast<int>(list.total.size());
    threadCount = std::min(threadCount, targetHeight);
    if (threadCount <= 1 || !RowsSafeFromThreads(target)) {
        VerticalPass<std::uint8_t>(work, target, list, samples, 1, 255, report);
        return;
    }
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(targetHeight));
    for (int k = 0; k < targetHeight; ++k)
        rows[k] = target.Scanline(k);
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::atomic<bool> failed{false};
    int reported = 0;
    auto reportFinished = [&] {
        for (const int done = finished.load(std::memory_order_acquire); reported < done; ++reported)
            report(reported);
    };
    auto runRows = [&](bool reports) {
        std::vector<int> sums(static_cast<std::size_t>(samples));
        for (int k; !failed && (k = next.fetch_add(1)) < targetHeight;) {
            VerticalRow<std::uint8_t>(work, rows[k], list, k, 1, 255, sums);
            finished.fetch_add(1, std::memory_order_release);
            if (reports)
                reportFinished();
        }
    };
    // A failing row stops the others from taking more.
    ThreadGroup helpers;
    for (int t = 1; t < threadCount; ++t)
        helpers.Start([&] {
            try {
                runRows(false);
            } catch (...) {
                failed = true;
                throw;
            }
        });
    try {
        runRows(true);
    } catch (...) {
        failed = true;
        throw;
    }
    helpers.Join();
    reportFinished();
}

void TwoPass24(TPVBaseBitmap& source, TPVBaseBitmap& target, void* sender, const TPVProgressEvent& onProgress,
               TResampleFilter filter)
{
    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    const int targetWidth = target.GetWidth();
    const int targetHeight = target.GetHeight();
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    FreshPagesMemory workMemory;
    TPVWorkBitmap work(LibraryContextOf(source), targetWidth, sourceHeight, 24, &workMemory);
    HorizontalJob job;
    {
        const FlatContributions horizontal(BuildContributions(sourceWidth, targetWidth, filter), sourceWidth);
        const PairedRuns paired(horizontal, sourceWidth);
        job.paired = &paired;
        job.rowsStay = RowsSafeFromThreads(source);
        job.threadCount = job.rowsStay ? GetProcessorCoreCount() : 1;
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
    VerticalPass24(work, target, vertical, GetProcessorCoreCount(), [&](int k) {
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
    TPVWorkBitmap work(LibraryContextOf(source), targetWidth, sourceHeight, 8 * static_cast<int>(sizeof(Sample)));
    {
        const FlatContributions list(BuildContributions(sourceWidth, targetWidth, filter), sourceWidth);
        OneChannelRows<Sample> rows(source, oneBit);
        std::vector<ClampedDivider> dividers;
        for (int x = 0; x < targetWidth; ++x)
            dividers.push_back(list.Divider(x, maxValue));
        for (int y = 0; y < sourceHeight; ++y) {
            const Sample* in = rows.Row(y);
            auto* out = reinterpret_cast<Sample*>(work.GetScanline(y));
            for (int x = 0; x < targetWidth; ++x) {
                int sum = 0;
                for (int c = list.start[x]; c < list.start[x + 1]; ++c)
                    sum += list.weight[c] * in[list.pixel[c]];
                out[x] = static_cast<Sample>(dividers[x](sum));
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

/// The default filter of the source's settings, which stands in for the interpolating filters where they cannot serve.
TResampleFilter DefaultFilter(TPVBaseBitmap& source)
{
    const TResampleFilter filter = LibraryContextOf(source).Settings().DefaultResampleFilter;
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
    auto fill = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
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
    };
    // Each list stands alone, and the kernels' extended-precision sines are slow: long axes share the lists out.
    const int helpers = std::min(GetProcessorCoreCount(), targetSize / 256) - 1;
    if (helpers <= 0) {
        fill(0, targetSize);
    } else {
        const int chunk = (targetSize + helpers) / (helpers + 1);
        ThreadGroup threads;
        for (int k = 1; k <= helpers; ++k)
            threads.Start([&fill, from = std::min(k * chunk, targetSize), to = std::min((k + 1) * chunk, targetSize)] {
                fill(from, to);
            });
        fill(0, std::min(chunk, targetSize));
        threads.Join();
    }

    // From a reduction of 512 to 1 on, every weight of a list rounds to 0, and an empty list would make its pixel
    // black. Such a list takes finer weights: the same kernel scaled to a total of about 64 x 256, which keeps the sums
    // of 16-bit samples inside 32 bits and each weight inside 16. Where even those vanish (reductions beyond some
    // 30,000 to 1), the nearest source pixel stands alone. Every list that has a weight keeps it.
    if (enlarging)
        return lists;
    const Real finer = std::min<Real>(64, static_cast<Real>(stride));
    for (int i = 0; i < targetSize; ++i) {
        auto& list = lists[i];
        if (!list.empty())
            continue;
        const double centre = static_cast<double>(static_cast<Real>(i) / scale);
        const auto first = static_cast<long long>(std::floor(static_cast<Real>(centre) - width));
        const auto last = static_cast<long long>(std::ceil(static_cast<Real>(centre) + width));
        auto mirrored = [sourceSize](long long j) {
            const long long pixel = j < 0 ? -j : j >= sourceSize ? 2LL * sourceSize - 1 - j : j;
            return static_cast<int>(std::clamp<long long>(pixel, 0, sourceSize - 1));
        };
        for (long long j = first; j <= last; ++j) {
            const Real offset = static_cast<Real>(centre) - j;
            const long long weight = RoundHalfEven(static_cast<double>(
                ResampleKernel(filter, static_cast<double>(offset / stride)) * Real{256} * finer / stride));
            if (weight != 0)
                list.push_back({mirrored(j), static_cast<int>(weight)});
        }
        if (list.empty())
            list.push_back({mirrored(static_cast<long long>(std::llround(centre))), 256});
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

void ResampleWithFilter(TPVBaseBitmap& source, TPVBaseBitmap& target, TPVBitmap* alpha, void* sender,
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
        filter = DefaultFilter(source);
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

namespace {

// The one-channel paths of 8- and 16-bit pictures, which differ only in the size of a sample.
template <typename Sample>
void ResampleOneChannel(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter,
                        void (*fastLinear)(TPVBaseBitmap&, TPVBaseBitmap&, void*, const TPVProgressEvent&))
{
    switch (filter) {
    case rfBilinear:
    case rfBicubic: ResampleWithFilter(source, target, source.AlphaChannel.get(), nullptr, {}, filter); break;
    case rfFastLinear:
    case rfProjectBW:
    case rfProjectWB:
        if (HasPixels(source))
            fastLinear(source, target, nullptr, {});
        break;
    default: TwoPassOneChannel<Sample>(source, target, TableFilter(filter), false); break;
    }
}

}  // namespace

void ResampleKeepingAlpha(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    ResampleOneChannel<std::uint8_t>(source, target, filter, ResampleFastLinear8);
}

void ResampleGray16(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    ResampleOneChannel<std::uint16_t>(source, target, filter, ResampleFastLinear16);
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

void ResampleNearest(TPVBaseBitmap* source, TPVBaseBitmap* target, void* sender, const TPVProgressEvent& onProgress)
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
