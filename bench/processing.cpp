// The processing component's operations on one photograph-like colour picture of 6000 x 4000, each against the image
// processing library's own operation on the same pixels, in the same run and with the same number of threads on both
// sides (one thread, then the machine's threads), best of three:
//
//   - TPictavoProc::Resample with the Lanczos 3 filter to 1500 x 1000 against vips_resize with the same kernel;
//   - TPictavoProc::Rotate by 17 degrees, bicubic, against vips_rotate with a bicubic interpolator;
//   - GaussianBlur, sigma 3, against vips_gaussblur;
//   - ApplyFilter24 with the registry's "High Pass 1" against vips_conv with the same integer mask;
//   - TPictavoProc::Sharpen(5, 2), and SharpenRect with windows 3 and 64, against vips_sharpen;
//   - TPictavoProc::HistAutoEqualize against vips_hist_equal;
//   - MorphFilter (maximum) of radius 1 against a 3 x 3 vips_rank, and radius 64 against radius 2.
//
// The two sides' thread counts are set together (the library's ProcessorCoreCount and the peer's concurrency); the
// figures of several threads vary more on a busy machine.
//
// Before a ratio is printed, the two outputs are compared (the mean and largest difference of a byte), so that no
// ratio compares two different pictures. Where the formulas differ on purpose, the operation is compared with a
// reference on the same grid instead, and the peer's difference is printed for information:
//   - the resample: our grid puts the first and last target pixels on the first and last source pixels, the peer's
//     the middle of each target pixel on the middle of its source pixels: compared with the kernel summed here, on
//     a grid of sampled pixels;
//   - the blur: the peer's byte pictures take coarse integer weights; its floating-point blur is the reference;
//   - the rotation: the peer's bicubic curve is another one (its kernel parameter is -0.5, ours -1) and its rotate
//     places its canvas by its own rule: its affine transform on our canvas and backward map is printed, inside the
//     picture only (the borders are filled by different rules), and ours is compared with our curve summed here, on
//     a grid of sampled pixels;
//   - the 3 x 3 filter: ours takes the absolute value of the sum, the peer clips it at 0, so the two agree wherever the
//     sum is not negative; the whole result is compared with the formula computed here;
//   - sharpening: the peer sharpens the lightness of a colour space of its own, ours each channel by the mean of a
//     box without the pixel's row and column: compared with that mean summed here, on a grid of sampled pixels;
//   - equalisation: the peer equalises each channel by its own histogram, ours by the grey one with a neighbourhood
//     rule: compared with that rule computed here;
//   - morphology: the peer ranks each channel alone, ours takes the whole pixel of the extreme grey level: compared
//     with a search of the whole window, on a grid of sampled pixels.
//
// At the end it runs bench_picture_helpers, built beside it: the 100-megapixel load and resample, with its peak memory.
//
//     bench_processing [threads...] [operation...]
//
// The thread counts are 1 and the machine's unless given; the operations (resample, rotate, blur, filter, sharpen,
// equalize, morph, and load for the 100-megapixel load) all unless named.

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/convolution_filter.h"
#include "imaging/filter_registry.h"
#include "imaging/gaussian_blur.h"
#include "imaging/global_settings.h"
#include "imaging/morph_filter.h"
#include "imaging/processing_component.h"
#include "imaging/rotation.h"
#include "imaging/sharpen_crop_corners.h"

#include <QCoreApplication>
#include <QProcess>

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRuns = 3;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what ? what : vips_error_buffer());
    std::exit(1);
}

void FillPattern(std::uint8_t* row, int width, int y)
{
    // Smooth light and colour with fine detail on top, so that no operation works on noise alone.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
            const double wave =
                127.5 + 90 * std::sin((x * (c + 1)) / 170.0 + y / 130.0) * std::cos(y / (60.0 + 40 * c));
            row[3 * x + c] =
                static_cast<std::uint8_t>(std::clamp(wave + ((x * 7 + y * 13 + c * 5) % 31) - 15, 0.0, 255.0));
        }
}

/// A picture of three bytes a pixel, ours or the peer's, as rows of bytes.
struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Bytes;

    const std::uint8_t* Row(int y) const { return &Bytes[static_cast<std::size_t>(y) * Width * 3]; }
};

Pixels FromBitmap(TPVBitmap& bitmap)
{
    Pixels pixels{bitmap.GetWidth(), bitmap.GetHeight(), {}};
    pixels.Bytes.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height * 3);
    for (int y = 0; y < pixels.Height; ++y)
        std::memcpy(&pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width * 3], bitmap.Scanline(y),
                    static_cast<std::size_t>(pixels.Width) * 3);
    return pixels;
}

/// The peer's picture, computed into memory.
Pixels FromImage(VipsImage* image)
{
    if (vips_image_get_bands(image) != 3 || vips_image_get_format(image) != VIPS_FORMAT_UCHAR)
        Fail("The peer's picture is not of three bytes a pixel.");
    Pixels pixels{vips_image_get_width(image), vips_image_get_height(image), {}};
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (!memory)
        Fail(nullptr);
    pixels.Bytes.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return pixels;
}

struct Difference {
    double Mean = 0;
    int Largest = 0;
    std::int64_t Counted = 0;

    void Add(int a, int b)
    {
        const int d = std::abs(a - b);
        Mean += d;
        Largest = std::max(Largest, d);
        ++Counted;
    }
    Difference& Done()
    {
        Mean = Counted ? Mean / static_cast<double>(Counted) : 0;
        return *this;
    }
};

/// Compares the bytes of two pictures of one size where inside(x, y) says that the pixel counts.
template <class Inside>
Difference Compare(const Pixels& a, const Pixels& b, Inside inside)
{
    Difference difference;
    if (a.Width != b.Width || a.Height != b.Height)
        Fail("The two pictures differ in size.");
    for (int y = 0; y < a.Height; ++y) {
        const std::uint8_t* p = a.Row(y);
        const std::uint8_t* q = b.Row(y);
        for (int x = 0; x < a.Width; ++x)
            if (inside(x, y))
                for (int c = 0; c < 3; ++c)
                    difference.Add(p[3 * x + c], q[3 * x + c]);
    }
    return difference.Done();
}

Difference CompareAll(const Pixels& a, const Pixels& b)
{
    return Compare(a, b, [](int, int) { return true; });
}

/// Prints the agreement; allowed below 0 prints the difference for information only.
void Agreement(const char* name, const Difference& difference, int allowed)
{
    if (allowed < 0)
        std::printf("  %-60s mean difference %.3f, largest %d (differs on purpose)\n", name, difference.Mean,
                    difference.Largest);
    else
        std::printf("  %-60s mean difference %.3f, largest %d (at most %d)  %s\n", name, difference.Mean,
                    difference.Largest, allowed, difference.Largest <= allowed ? "ok" : "DIFFERENT");
    std::fflush(stdout);
}

/// The quickest of runs of work, each after an untimed prepare.
template <class Prepare, class Work>
double Best(Prepare prepare, Work work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        best = std::min(best, Seconds(work));
    }
    return best;
}

/// The quickest of runs of the peer's operation, its result computed into memory each time.
template <class Operation>
double BestPeer(Operation operation, Pixels* result = nullptr)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        VipsImage* out = nullptr;
        std::size_t size = 0;
        void* memory = nullptr;
        best = std::min(best, Seconds([&] {
                            if (operation(&out))
                                Fail(nullptr);
                            memory = vips_image_write_to_memory(out, &size);
                        }));
        if (!memory)
            Fail(nullptr);
        g_free(memory);
        if (result && run == 0)
            *result = FromImage(out);
        g_object_unref(out);
    }
    return best;
}

/// The peer's operation on the picture in floating point, rounded to bytes at the end only: the same formula without
/// its fixed-point weights and its bytes between passes.
template <class Operation>
Pixels PeerInFloat(VipsImage* image, Operation operation)
{
    VipsImage* wide = nullptr;
    VipsImage* done = nullptr;
    VipsImage* rounded = nullptr;
    VipsImage* bytes = nullptr;
    if (vips_cast(image, &wide, VIPS_FORMAT_FLOAT, nullptr) || operation(wide, &done) ||
        vips_round(done, &rounded, VIPS_OPERATION_ROUND_RINT, nullptr) ||
        vips_cast(rounded, &bytes, VIPS_FORMAT_UCHAR, nullptr))
        Fail(nullptr);
    Pixels pixels = FromImage(bytes);
    for (VipsImage* made : {wide, done, rounded, bytes})
        g_object_unref(made);
    return pixels;
}

int GreyLevel(const std::uint8_t* bgr)
{
    const TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    return (settings.GreyWeightRed * bgr[2] + settings.GreyWeightGreen * bgr[1] + settings.GreyWeightBlue * bgr[0]) /
           100;
}

// ---- The references of the same grid

/// The 3 x 3 filter as its header states it: the absolute weighted sum, divided with the quotient truncated, clamped.
Pixels FilterReference(const Pixels& source, const TFilter3x3& filter)
{
    Pixels out{source.Width, source.Height, std::vector<std::uint8_t>(source.Bytes.size())};
    const int divisor = filter.Divisor == 0 ? 1 : filter.Divisor;
    for (int y = 0; y < source.Height; ++y)
        for (int x = 0; x < source.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                long long sum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const int sx = std::clamp(x + i, 0, source.Width - 1);
                        const int sy = std::clamp(y + j, 0, source.Height - 1);
                        sum += static_cast<long long>(filter.Values[(j + 1) * 3 + i + 1]) * source.Row(sy)[3 * sx + c];
                    }
                out.Bytes[(static_cast<std::size_t>(y) * source.Width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::min<long long>(std::llabs(sum) / divisor, 255));
            }
    return out;
}

/// Sharpening of one pixel: the mean of the box of window div 2 pixels around it, without its own row and column.
void SharpenedPixel(const Pixels& source, int x, int y, int window, int intensity, std::uint8_t* out)
{
    const int radius = window / 2;
    for (int c = 0; c < 3; ++c) {
        long long sum = 0, count = 0;
        for (int sy = std::max(y - radius, 0); sy <= std::min(y + radius, source.Height - 1); ++sy)
            for (int sx = std::max(x - radius, 0); sx <= std::min(x + radius, source.Width - 1); ++sx)
                if (sx != x && sy != y) {
                    sum += source.Row(sy)[3 * sx + c];
                    ++count;
                }
        const int p = source.Row(y)[3 * x + c];
        if (!count) {
            out[c] = static_cast<std::uint8_t>(p);
            continue;
        }
        const long long mean = sum / count;
        const double value = std::trunc(static_cast<double>(p - mean) * intensity / 10 + p);
        out[c] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
    }
}

/// The maximum filter of one pixel: the whole window pixel of the greatest grey level, the first in row order on ties,
/// and the pixel's own colour where the whole window is black.
void MaximumPixel(const Pixels& source, int x, int y, int radius, std::uint8_t* out)
{
    int best = -1;
    const std::uint8_t* chosen = nullptr;
    for (int sy = std::max(y - radius, 0); sy <= std::min(y + radius, source.Height - 1); ++sy)
        for (int sx = std::max(x - radius, 0); sx <= std::min(x + radius, source.Width - 1); ++sx) {
            const std::uint8_t* p = source.Row(sy) + 3 * sx;
            const int grey = GreyLevel(p);
            if (grey > best) {
                best = grey;
                chosen = p;
            }
        }
    if (best == 0)
        chosen = source.Row(y) + 3 * x;
    std::memcpy(out, chosen, 3);
}

/// Compares ours with a reference computed at a grid of sampled pixels (every 37th column of every 41st row, and the
/// picture's edges).
template <class Reference>
Difference CompareSampled(const Pixels& ours, Reference reference)
{
    Difference difference;
    const auto sample = [&](int x, int y) {
        std::uint8_t expected[3];
        reference(x, y, expected);
        for (int c = 0; c < 3; ++c)
            difference.Add(ours.Row(y)[3 * x + c], expected[c]);
    };
    for (int y = 0; y < ours.Height; y += 41)
        for (int x = 0; x < ours.Width; x += 37)
            sample(x, y);
    for (int x = 0; x < ours.Width; x += 5) {
        sample(x, 0);
        sample(x, ours.Height - 1);
    }
    for (int y = 0; y < ours.Height; y += 5) {
        sample(0, y);
        sample(ours.Width - 1, y);
    }
    return difference.Done();
}

/// The equalisation as its header states it: two tables from the whole picture's grey histogram give each grey level
/// its lowest and highest equalised level; each pixel keeps its 3 x 3 mean colour where the mean's grey level lies
/// between the two entries of its own grey level, else has its channels mapped through the nearer table.
Pixels EqualizeReference(const Pixels& source)
{
    std::array<long long, 256> histogram{};
    for (int y = 0; y < source.Height; ++y)
        for (int x = 0; x < source.Width; ++x)
            ++histogram[GreyLevel(source.Row(y) + 3 * x)];
    const double target = static_cast<double>(source.Width) * source.Height / 256;
    std::array<int, 256> low{}, high{};
    double accumulated = 0;
    int level = 0;
    for (int i = 0; i < 256; ++i) {
        low[i] = std::min(level, 255);
        accumulated += static_cast<double>(histogram[i]);
        while (accumulated > target) {
            accumulated -= target;
            ++level;
        }
        high[i] = std::min(level, 255);
    }
    Pixels out{source.Width, source.Height, std::vector<std::uint8_t>(source.Bytes.size())};
    for (int y = 0; y < source.Height; ++y)
        for (int x = 0; x < source.Width; ++x) {
            std::uint8_t mean[3];
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        sum += source.Row(
                            std::clamp(y + j, 0, source.Height - 1))[3 * std::clamp(x + i, 0, source.Width - 1) + c];
                mean[c] = static_cast<std::uint8_t>(sum / 9);
            }
            const std::uint8_t* p = source.Row(y) + 3 * x;
            std::uint8_t* o = &out.Bytes[(static_cast<std::size_t>(y) * source.Width + x) * 3];
            const int own = GreyLevel(p);
            const int around = GreyLevel(mean);
            const std::array<int, 256>* table = nullptr;
            if (low[own] == high[own] || around < low[own])
                table = &low;
            else if (around > high[own])
                table = &high;
            for (int c = 0; c < 3; ++c)
                o[c] = table ? static_cast<std::uint8_t>((*table)[p[c]]) : mean[c];
        }
    return out;
}

// ---- The benchmark

class ProcessingBench {
public:
    explicit ProcessingBench(const Pixels& source) : source_(source)
    {
        image_ = vips_image_new_from_memory(source_.Bytes.data(), source_.Bytes.size(), source_.Width, source_.Height,
                                            3, VIPS_FORMAT_UCHAR);
        if (!image_)
            Fail(nullptr);
    }
    ~ProcessingBench() { g_object_unref(image_); }
    ProcessingBench(const ProcessingBench&) = delete;
    ProcessingBench& operator=(const ProcessingBench&) = delete;

    void Run(int threads)
    {
        GetGlobalSettings().ProcessorCoreCount = threads;
        vips_concurrency_set(threads);
        label_ = QString("%1 thread%2").arg(threads).arg(threads == 1 ? "" : "s");
        std::printf("\n-- both sides at %s\n", qUtf8Printable(label_));
        const std::pair<const char*, void (ProcessingBench::*)()> operations[] = {
            {"resample", &ProcessingBench::Resample}, {"rotate", &ProcessingBench::Rotate},
            {"blur", &ProcessingBench::Blur},         {"filter", &ProcessingBench::Filter},
            {"sharpen", &ProcessingBench::Sharpen},   {"equalize", &ProcessingBench::Equalize},
            {"morph", &ProcessingBench::Morphology}};
        for (const auto& [name, operation] : operations)
            if (only_.isEmpty() || only_.contains(QString::fromLatin1(name)))
                (this->*operation)();
    }

    /// Runs only the named operations from now on; none named runs them all.
    void Only(const QStringList& names) { only_ = names; }

private:
    /// The source picture into bitmap, at the source's size.
    void Load(TPVBitmap& bitmap) const
    {
        bitmap.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
        if (bitmap.GetWidth() != source_.Width || bitmap.GetHeight() != source_.Height ||
            bitmap.GetPixelFormat() != pv24RGB)
            if (!bitmap.Allocate(source_.Width, source_.Height, pv24RGB))
                Fail("The picture could not be made.");
        for (int y = 0; y < source_.Height; ++y)
            std::memcpy(bitmap.Scanline(y), source_.Row(y), static_cast<std::size_t>(source_.Width) * 3);
    }

    void Print(const char* name, double seconds, double reference, double atMost) const
    {
        Report({.Name = QString("%1 at %2").arg(name, label_),
                .Seconds = seconds,
                .ReferenceSeconds = reference,
                .AtMost = atMost});
    }

    /// A figure without a mark: printed only.
    void PrintOnly(const char* name, double seconds, double reference) const
    {
        std::printf("%-62s %9.4f s / %9.4f s = %5.2f  (printed)\n",
                    qUtf8Printable(QString("%1 at %2").arg(name, label_)), seconds, reference, seconds / reference);
        std::fflush(stdout);
    }

    void Resample()
    {
        constexpr int targetWidth = 1500, targetHeight = 1000;
        Pixels theirs;
        const double reference = BestPeer(
            [&](VipsImage** out) {
                return vips_resize(image_, out, static_cast<double>(targetWidth) / source_.Width, "vscale",
                                   static_cast<double>(targetHeight) / source_.Height, "kernel", VIPS_KERNEL_LANCZOS3,
                                   "gap", 0.0, nullptr);
            },
            &theirs);
        TPVBitmap picture;
        const auto processor = TPictavoProc::CreateForBitmap(&picture);
        const double seconds =
            Best([&] { Load(picture); }, [&] { processor->Resample(targetWidth, targetHeight, rfLanczos3, false); });
        const Pixels ours = FromBitmap(picture);
        // Our first and last target pixels fall on the first and last source pixels (target pixel i at source
        // position i × 5999 / 1499), the peer's target pixel i on the middle of its four source pixels (4 i + 1.5),
        // so the grids part by up to a pixel and a half; ours is also compared with the kernel summed here in
        // floating point on its own grid, at sampled pixels that need no edge.
        Agreement("Lanczos 3 resample: ours against theirs", CompareAll(ours, theirs), -1);
        const auto lanczos = [](double x) {
            if (x == 0)
                return 1.0;
            if (std::fabs(x) >= 3)
                return 0.0;
            const double px = std::numbers::pi * x;
            return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
        };
        const double scaleX = (targetWidth - 1.0) / (source_.Width - 1);
        const double scaleY = (targetHeight - 1.0) / (source_.Height - 1);
        const int reach = static_cast<int>(std::ceil(3 / std::min(scaleX, scaleY))) + 1;
        Difference sampled;
        for (int j = 0; j < targetHeight; j += 5)
            for (int i = 0; i < targetWidth; i += 7) {
                const double px = i / scaleX, py = j / scaleY;
                const int cx = static_cast<int>(px), cy = static_cast<int>(py);
                if (cx < reach || cy < reach || cx + reach >= source_.Width || cy + reach >= source_.Height)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    double sum = 0, total = 0;
                    for (int y = cy - reach; y <= cy + reach; ++y) {
                        const double wy = lanczos((py - y) * scaleY);
                        double row = 0, rowTotal = 0;
                        for (int x = cx - reach; x <= cx + reach; ++x) {
                            const double wx = lanczos((px - x) * scaleX);
                            row += wx * source_.Row(y)[3 * x + c];
                            rowTotal += wx;
                        }
                        sum += wy * row / rowTotal;
                        total += wy;
                    }
                    sampled.Add(ours.Row(j)[3 * i + c],
                                static_cast<int>(std::clamp(std::nearbyint(sum / total), 0.0, 255.0)));
                }
            }
        // Ours weights in 8-bit fixed point and truncates the sums of each pass to bytes, so it lies up to 2 below.
        Agreement("Lanczos 3 resample: ours against the kernel, sampled", sampled.Done(), 2);
        Print("Resample, Lanczos 3, to 1500 x 1000", seconds, reference, 2);
    }

    void Rotate()
    {
        constexpr double angle = 17;
        VipsInterpolate* bicubic = vips_interpolate_new("bicubic");
        // The peer turns clockwise for a positive angle, ours counter-clockwise.
        const double reference = BestPeer(
            [&](VipsImage** out) { return vips_rotate(image_, out, -angle, "interpolate", bicubic, nullptr); });
        TPVBitmap picture;
        const auto processor = TPictavoProc::CreateForBitmap(&picture);
        const double seconds = Best([&] { Load(picture); }, [&] { processor->Rotate(angle, kRotateBicubic, 0); });
        const Pixels ours = FromBitmap(picture);

        // Our backward map: target pixel (i, j) samples source (x, y), the two centres matched. The peer's affine
        // transform takes the forward map, on our canvas.
        const double radians = angle * std::numbers::pi / 180;
        const double cosine = std::cos(radians), sine = std::sin(radians);
        const double sx = (source_.Width - 1) / 2.0, sy = (source_.Height - 1) / 2.0;
        const double tx = (ours.Width - 1) / 2.0, ty = (ours.Height - 1) / 2.0;
        VipsImage* turned = nullptr;
        VipsArrayInt* area = vips_array_int_newv(4, 0, 0, ours.Width, ours.Height);
        if (vips_affine(image_, &turned, cosine, sine, -sine, cosine, "interpolate", bicubic, "oarea", area, "idx", -sx,
                        "idy", -sy, "odx", tx, "ody", ty, nullptr))
            Fail(nullptr);
        vips_area_unref(VIPS_AREA(area));
        const Pixels theirs = FromImage(turned);
        g_object_unref(turned);
        g_object_unref(bicubic);
        // Inside means two pixels from the picture's edge, where neither side's samples reach the border.
        const auto inside = [&](int i, int j) {
            const double x = cosine * (i - tx) - sine * (j - ty) + sx;
            const double y = sine * (i - tx) + cosine * (j - ty) + sy;
            return x >= 2 && y >= 2 && x <= source_.Width - 3 && y <= source_.Height - 3;
        };
        // The peer's bicubic curve is another one (its kernel parameter is -0.5, ours -1), so the rotation is also
        // compared with our curve computed here, sample by sample.
        Agreement("Bicubic rotation: ours against their affine, inside", Compare(ours, theirs, inside), -1);
        Difference sampled;
        for (int j = 0; j < ours.Height; j += 7)
            for (int i = 0; i < ours.Width; i += 5) {
                if (!inside(i, j))
                    continue;
                const double x = cosine * (i - tx) - sine * (j - ty) + sx;
                const double y = sine * (i - tx) + cosine * (j - ty) + sy;
                const double fx = std::floor(x), fy = std::floor(y);
                const auto weights = [](double t) {
                    return std::array<double, 4>{-t + 2 * t * t - t * t * t, 1 - 2 * t * t + t * t * t,
                                                 t + t * t - t * t * t, -t * t + t * t * t};
                };
                const auto wx = weights(x - fx), wy = weights(y - fy);
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int n = 0; n < 4; ++n)
                        for (int m = 0; m < 4; ++m)
                            sum += wy[n] * wx[m] *
                                   source_.Row(static_cast<int>(fy) - 1 + n)[3 * (static_cast<int>(fx) - 1 + m) + c];
                    sampled.Add(ours.Row(j)[3 * i + c], static_cast<int>(std::clamp(std::nearbyint(sum), 0.0, 255.0)));
                }
            }
        Agreement("Bicubic rotation: ours against our curve, sampled inside", sampled.Done(), 0);
        Print("Rotate by 17 degrees, bicubic", seconds, reference, 4);
    }

    void Blur()
    {
        constexpr double sigma = 3;
        Pixels theirs;
        const double reference =
            BestPeer([&](VipsImage** out) { return vips_gaussblur(image_, out, sigma, nullptr); }, &theirs);
        TPVBitmap picture;
        const double seconds = Best([&] { Load(picture); }, [&] { GaussianBlur(picture, nullptr, {}, sigma); });
        const Pixels ours = FromBitmap(picture);
        // The peer's byte pictures take integer weights of a coarse scale; in floating point it computes the formula
        // (its kernel ends a few taps before ours, where the weights are below 1 / 1000 of the centre's).
        Agreement("Gaussian blur: ours against theirs", CompareAll(ours, theirs), -1);
        Agreement("Gaussian blur: ours against theirs in floating point",
                  CompareAll(ours, PeerInFloat(image_,
                                               [&](VipsImage* in, VipsImage** out) {
                                                   return vips_gaussblur(in, out, sigma, "precision",
                                                                         VIPS_PRECISION_FLOAT, nullptr);
                                               })),
                  1);
        Print("Gaussian blur, sigma 3", seconds, reference, 3);
    }

    void Filter()
    {
        const TFilter3x3 filter = BuiltInFilter(4);
        VipsImage* mask = vips_image_new_matrix(3, 3);
        for (int i = 0; i < 9; ++i)
            *VIPS_MATRIX(mask, i % 3, i / 3) = filter.Values[i];
        vips_image_set_double(mask, "scale", filter.Divisor == 0 ? 1 : filter.Divisor);
        vips_image_set_double(mask, "offset", 0);
        Pixels theirs;
        // The peer's edge pixels repeat the edge, as ours do.
        const double reference = BestPeer(
            [&](VipsImage** out) { return vips_conv(image_, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr); },
            &theirs);
        g_object_unref(mask);
        TPVBitmap picture;
        const double seconds =
            Best([&] { Load(picture); }, [&] { ApplyFilter24(picture, filter, 0, 0, source_.Width, source_.Height); });
        const Pixels ours = FromBitmap(picture);
        const Pixels expected = FilterReference(source_, filter);
        Agreement("High Pass 1: ours against the formula", CompareAll(ours, expected), 0);
        // Where the peer clips a negative sum to 0, ours takes its absolute value.
        Difference whereAlike;
        for (std::size_t i = 0; i < ours.Bytes.size(); ++i)
            if (theirs.Bytes[i] != 0 || expected.Bytes[i] == 0)
                whereAlike.Add(ours.Bytes[i], theirs.Bytes[i]);
        Agreement("High Pass 1: ours against theirs, sums not negative", whereAlike.Done(), 0);
        Print("ApplyFilter24, High Pass 1", seconds, reference, 2);
    }

    void Sharpen()
    {
        Pixels theirs;
        const double reference = BestPeer([&](VipsImage** out) { return vips_sharpen(image_, out, nullptr); }, &theirs);
        TPVBitmap picture;
        const auto processor = TPictavoProc::CreateForBitmap(&picture);
        const double component = Best([&] { Load(picture); }, [&] { processor->Sharpen(5, 2); });
        Agreement("Sharpen(5, 2): ours against the formula, sampled",
                  CompareSampled(FromBitmap(picture),
                                 [&](int x, int y, std::uint8_t* out) { SharpenedPixel(source_, x, y, 2, 5, out); }),
                  0);
        Agreement("Sharpen(5, 2): ours against theirs", CompareAll(FromBitmap(picture), theirs), -1);
        double windows[2] = {};
        const int sizes[2] = {3, 64};
        for (int k = 0; k < 2; ++k) {
            windows[k] =
                Best([&] { Load(picture); },
                     [&] { SharpenRect(picture, 0, 0, nullptr, {}, sizes[k], 5, source_.Height, source_.Width); });
            Agreement(k ? "SharpenRect, window 64: ours against the formula, sampled"
                        : "SharpenRect, window 3: ours against the formula, sampled",
                      CompareSampled(
                          FromBitmap(picture),
                          [&](int x, int y, std::uint8_t* out) { SharpenedPixel(source_, x, y, sizes[k], 5, out); }),
                      0);
        }
        PrintOnly("Sharpen(5, 2) against vips_sharpen", component, reference);
        PrintOnly("SharpenRect, window 64, against vips_sharpen", windows[1], reference);
        Print("SharpenRect, window 64 against window 3", windows[1], windows[0], 3);
    }

    void Equalize()
    {
        Pixels theirs;
        const double reference =
            BestPeer([&](VipsImage** out) { return vips_hist_equal(image_, out, nullptr); }, &theirs);
        TPVBitmap picture;
        const auto processor = TPictavoProc::CreateForBitmap(&picture);
        const double seconds = Best([&] { Load(picture); }, [&] { processor->HistAutoEqualize(); });
        const Pixels ours = FromBitmap(picture);
        Agreement("HistAutoEqualize: ours against the rule", CompareAll(ours, EqualizeReference(source_)), 0);
        Agreement("HistAutoEqualize: ours against theirs", CompareAll(ours, theirs), -1);
        Print("HistAutoEqualize", seconds, reference, 3);
    }

    void Morphology()
    {
        Pixels theirs;
        const double reference =
            BestPeer([&](VipsImage** out) { return vips_rank(image_, out, 3, 3, 8, nullptr); }, &theirs);
        TPVBitmap picture;
        const int radii[3] = {1, 2, 64};
        double seconds[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int radius = radii[k];
            seconds[k] =
                Best([&] { Load(picture); },
                     [&] { MorphFilter(picture, radius, kMorphMaximum, 0, 0, source_.Width, source_.Height); });
            const QByteArray name =
                QString("MorphFilter, radius %1: ours against the search, sampled").arg(radius).toUtf8();
            Agreement(
                name.constData(),
                CompareSampled(FromBitmap(picture),
                               [&](int x, int y, std::uint8_t* out) { MaximumPixel(source_, x, y, radius, out); }),
                0);
            if (radius == 1)
                Agreement("MorphFilter, radius 1: ours against theirs", CompareAll(FromBitmap(picture), theirs), -1);
        }
        PrintOnly("MorphFilter, radius 1, against a 3 x 3 vips_rank", seconds[0], reference);
        Print("MorphFilter, radius 64 against radius 2", seconds[2], seconds[1], 3);
    }

    const Pixels& source_;
    VipsImage* image_ = nullptr;
    QString label_;
    QStringList only_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const BenchHome home;
    if (VIPS_INIT(argv[0]))
        Fail("The image processing library could not start.");
    vips_cache_set_max(0);
    InitFilterRegistry();

    std::vector<int> threads;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int count = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number)
            threads.push_back(std::max(1, count));
        else
            only << QString::fromLocal8Bit(argv[i]);
    }
    if (threads.empty())
        threads = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};

    Pixels source{kWidth, kHeight, std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 3)};
    for (int y = 0; y < kHeight; ++y)
        FillPattern(&source.Bytes[static_cast<std::size_t>(y) * kWidth * 3], kWidth, y);
    {
        ProcessingBench bench(source);
        bench.Only(only);
        for (const int count : threads)
            bench.Run(count);
    }
    vips_shutdown();

    // The 100-megapixel load and resample, with its peak memory, measured by its own benchmark beside this one.
    if (only.isEmpty() || only.contains("load")) {
        std::printf("\n-- the 100-megapixel load and resample (bench_picture_helpers)\n");
        std::fflush(stdout);
        QProcess helpers;
        helpers.setProcessChannelMode(QProcess::ForwardedChannels);
        helpers.start(QCoreApplication::applicationDirPath() + "/bench_picture_helpers", QStringList{});
        if (!helpers.waitForFinished(-1) || helpers.exitStatus() != QProcess::NormalExit)
            Fail("The load-and-resample benchmark did not run.");
        return helpers.exitCode();
    }
    return 0;
}
