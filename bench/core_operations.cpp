// The core picture operations on a colour picture of 24 million pixels, each against a computer-vision library's own
// operation on the same pixels in the same run: a Gaussian blur of sigma 5, the L*a*b* round trip, a rotation by 17.5
// degrees with bilinear sampling, and colour to 8-bit grey. Every figure is taken twice, with both sides held to one
// thread and with both given the machine's threads.
//
// Before a ratio is printed, the two outputs are compared: the mean and largest difference of a byte, so that no ratio
// compares two different pictures. The formulas differ a little on purpose (the blur's kernel weights are rounded
// apart, grey and L*a*b* round where ours truncates, the rotation's weights are fixed point on the other side). The
// rotation is compared only where both sample within the picture, since the borders are filled by different rules,
// and the L*a*b* round trip half by half, since an 8-bit L*a*b* pixel loses dark colours on either side in its own
// way. The grey conversion takes the peer's weights for the length of the run.
//
//     bench_core_operations [megapixels]     24 unless given

#include "bench/support/bench.h"
#include "imaging/bitmap.h"
#include "imaging/gaussian_blur.h"
#include "imaging/global_settings.h"
#include "imaging/rotation.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>

namespace {

constexpr double kSigma = 5;
constexpr double kAngle = 17.5;

void FillPattern(std::uint8_t* row, int width, int y)
{
    // A smooth picture with fine detail on top, so that neither the blur nor the rotation works on noise alone.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
            const double wave =
                127.5 + 90 * std::sin((x * (c + 1)) / 170.0 + y / 130.0) * std::cos(y / (60.0 + 40 * c));
            row[3 * x + c] =
                static_cast<std::uint8_t>(std::clamp(wave + ((x * 7 + y * 13 + c * 5) % 31) - 15, 0.0, 255.0));
        }
}

struct Difference {
    double Mean = 0;
    int Largest = 0;
};

/// Compares two pictures of three bytes a pixel, where inside(x, y) says that the pixel counts.
template <class Inside>
Difference Compare(TPVBitmap& ours, const cv::Mat& theirs, int channels, Inside inside)
{
    Difference difference;
    double total = 0;
    std::int64_t counted = 0;
    for (int y = 0; y < theirs.rows; ++y) {
        const std::uint8_t* a = ours.Scanline(y);
        const std::uint8_t* b = theirs.ptr<std::uint8_t>(y);
        for (int x = 0; x < theirs.cols; ++x) {
            if (!inside(x, y))
                continue;
            for (int c = 0; c < channels; ++c) {
                const int d = std::abs(a[x * channels + c] - b[x * channels + c]);
                total += d;
                difference.Largest = std::max(difference.Largest, d);
            }
            counted += channels;
        }
    }
    difference.Mean = counted ? total / static_cast<double>(counted) : 0;
    return difference;
}

void Agreement(const char* name, const Difference& difference, int allowed)
{
    std::printf("%-62s mean difference %.3f, largest %d (at most %d)  %s\n", name, difference.Mean, difference.Largest,
                allowed, difference.Largest <= allowed ? "ok" : "DIFFERENT");
    std::fflush(stdout);
}

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

/// The quickest of runs of work, each after an untimed prepare.
template <class Prepare, class Work>
double Best(int runs, Prepare prepare, Work work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        prepare();
        best = std::min(best, Seconds(work));
    }
    return best;
}

struct Setup {
    int Threads = 1;
    QString Label;
};

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 24;
    const int width = 6000;
    const int height = static_cast<int>(megapixels * 1e6 / width);

    cv::Mat source(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        FillPattern(source.ptr<std::uint8_t>(y), width, y);
    TPVBitmap picture;
    picture.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
    if (!picture.Allocate(width, height, pv24RGB))
        Fail("The picture could not be made.");
    const auto load = [&](TPVBitmap& bitmap) {
        if (bitmap.GetWidth() != width || bitmap.GetHeight() != height || bitmap.GetPixelFormat() != pv24RGB)
            if (!bitmap.Allocate(width, height, pv24RGB))
                Fail("The picture could not be made.");
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.Scanline(y), source.ptr<std::uint8_t>(y), static_cast<std::size_t>(width) * 3);
    };
    load(picture);

    // The peer's grey weights are the older television ones; ours take them too, so that both compute one formula.
    GetGlobalSettings().GreyWeightRed = 30;
    GetGlobalSettings().GreyWeightGreen = 59;
    GetGlobalSettings().GreyWeightBlue = 11;

    const int machineThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const Setup setups[] = {{1, QStringLiteral("1 thread")},
                            {machineThreads, QString("%1 threads").arg(machineThreads)}};
    for (const Setup& setup : setups) {
        cv::setNumThreads(setup.Threads);
        GetGlobalSettings().ProcessorCoreCount = setup.Threads;
        std::printf("\n-- both sides at %s\n", qUtf8Printable(setup.Label));

        // Gaussian blur, sigma 5: the same taps on both sides, and the picture's edge repeated.
        {
            TGaussianKernel kernel;
            BuildGaussianKernel(kernel, kSigma);
            const int taps = 2 * kernel.Radius + 1;
            cv::Mat blurred;
            const double reference = BestSeconds(3, [&] {
                cv::GaussianBlur(source, blurred, cv::Size(taps, taps), kSigma, kSigma, cv::BORDER_REPLICATE);
            });
            TPVBitmap ours;
            ours.MemoryThreshold = picture.MemoryThreshold;
            const double seconds = Best(
                3, [&] { load(ours); }, [&] { GaussianBlur(ours, nullptr, {}, kSigma); });
            Agreement("Gaussian blur: ours against theirs", Compare(ours, blurred, 3, [](int, int) { return true; }),
                      2);
            Report({.Name = "Gaussian blur, sigma 5, at " + setup.Label,
                    .Seconds = seconds,
                    .ReferenceSeconds = reference,
                    .AtMost = 2});
        }

        // The L*a*b* round trip: colour to L*a*b* pixels and back.
        {
            cv::Mat lab;
            cv::Mat back;
            const double reference = BestSeconds(3, [&] {
                cv::cvtColor(source, lab, cv::COLOR_BGR2Lab);
                cv::cvtColor(lab, back, cv::COLOR_Lab2BGR);
            });
            TPVBitmap ours;
            ours.MemoryThreshold = picture.MemoryThreshold;
            const double seconds = Best(
                3, [&] { load(ours); },
                [&] {
                    ours.SetPixelFormat(pvCIELab);
                    ours.SetPixelFormat(pv24RGB);
                });
            if (ours.GetPixelFormat() != pv24RGB)
                Fail("The L*a*b* round trip failed.");
            // An 8-bit L*a*b* pixel loses up to twenty levels of a dark colour on either side, each in its own way, so
            // the round trips are compared half by half: our L*a*b* pixels against theirs (the same L* scale; a* and
            // b* signed on our side, offset by 128 on theirs), then their way back from our pixels against ours.
            const std::size_t pixels = static_cast<std::size_t>(width) * height;
            load(ours);
            ours.SetPixelFormat(pvCIELab);
            cv::Mat ourLab(height, width, CV_8UC3);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* from = ours.Scanline(y);
                std::uint8_t* to = ourLab.ptr<std::uint8_t>(y);
                for (int i = 0; i < width * 3; i += 3) {
                    to[i] = from[i];
                    to[i + 1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(from[i + 1]) + 128);
                    to[i + 2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(from[i + 2]) + 128);
                }
            }
            Difference forward;
            double total = 0;
            for (std::size_t i = 0; i < pixels * 3; ++i) {
                const int d = std::abs(ourLab.data[i] - lab.data[i]);
                total += d;
                forward.Largest = std::max(forward.Largest, d);
            }
            forward.Mean = total / static_cast<double>(pixels * 3);
            Agreement("Colour to L*a*b*: ours against theirs", forward, 2);
            ours.SetPixelFormat(pv24RGB);
            cv::Mat theirsBack;
            cv::cvtColor(ourLab, theirsBack, cv::COLOR_Lab2BGR);
            Agreement("L*a*b* to colour, from our pixels: ours against theirs",
                      Compare(ours, theirsBack, 3, [](int, int) { return true; }), 2);
            Report({.Name = "L*a*b* round trip at " + setup.Label,
                    .Seconds = seconds,
                    .ReferenceSeconds = reference,
                    .AtMost = 2});
        }

        // Rotation by 17.5 degrees, bilinear, onto the canvas that holds the whole turned picture.
        {
            TPVBitmap ours;
            ours.MemoryThreshold = picture.MemoryThreshold;
            const double seconds =
                BestSeconds(3, [&] { RotateSmoothInto(picture, ours, 0, nullptr, {}, kRotateBilinear, kAngle); });
            const int newWidth = ours.GetWidth();
            const int newHeight = ours.GetHeight();
            // The same backward map: target pixel (i, j) samples source (x, y) about the two centres.
            const double radians = kAngle * std::numbers::pi / 180;
            const double cosine = std::cos(radians);
            const double sine = std::sin(radians);
            const double sx = (width - 1) / 2.0, sy = (height - 1) / 2.0;
            const double tx = (newWidth - 1) / 2.0, ty = (newHeight - 1) / 2.0;
            const cv::Matx23d map(cosine, -sine, sx - tx * cosine + ty * sine, sine, cosine,
                                  sy - tx * sine - ty * cosine);
            cv::Mat turned;
            const double reference = BestSeconds(3, [&] {
                cv::warpAffine(source, turned, map, cv::Size(newWidth, newHeight),
                               cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar::all(0));
            });
            Agreement("Bilinear rotation: ours against theirs, inside the picture",
                      Compare(ours, turned, 3,
                              [&](int i, int j) {
                                  const double x = map(0, 0) * i + map(0, 1) * j + map(0, 2);
                                  const double y = map(1, 0) * i + map(1, 1) * j + map(1, 2);
                                  return x >= 0 && y >= 0 && x <= width - 1 && y <= height - 1;
                              }),
                      2);
            Report({.Name = "Bilinear rotation by 17.5 degrees at " + setup.Label,
                    .Seconds = seconds,
                    .ReferenceSeconds = reference,
                    .AtMost = 1.5});
        }

        // Colour to 8-bit grey by the weighted sum.
        {
            cv::Mat grey;
            const double reference = BestSeconds(5, [&] { cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY); });
            TPVBitmap ours;
            ours.MemoryThreshold = picture.MemoryThreshold;
            if (!ours.Allocate(width, height, pv8g))
                Fail("The picture could not be made.");
            const double seconds = BestSeconds(5, [&] { ours.CopyFromPVBitmap(picture); });
            Agreement("Colour to grey: ours against theirs", Compare(ours, grey, 1, [](int, int) { return true; }), 2);
            Report({.Name = "Colour to 8-bit grey at " + setup.Label,
                    .Seconds = seconds,
                    .ReferenceSeconds = reference,
                    .AtMost = 1.2});
        }
    }
    return 0;
}
