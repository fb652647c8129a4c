#include "imaging/bitmap.h"
#include "imaging/fourier_image.h"
#include "imaging/processing_component.h"
#include "imaging/selection_mask.h"
#include "tests/imaging/support/test_processing_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<TPVBitmap> Picture(int width, int height)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    unsigned seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap->Scanline(y) + 3 * x;
            seed = seed * 1103515245u + 12345u;
            p[0] = static_cast<std::uint8_t>(seed >> 16);
            p[1] = static_cast<std::uint8_t>(x * 255 / width);
            p[2] = static_cast<std::uint8_t>(40 + (x * y) % 150);
        }
    return bitmap;
}

using Matrix = std::vector<std::complex<double>>;

/// The transform in double precision, by the definition: X[k] = N^(-1/2) Σ x[n] exp(s 2πi nk / N), rows then columns.
void ReferenceTransform(Matrix& m, int n, int sign)
{
    std::vector<std::complex<double>> line(n), out(n);
    const auto pass = [&](auto at) {
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k)
                line[k] = at(i, k);
            for (int k = 0; k < n; ++k) {
                std::complex<double> sum = 0;
                for (int j = 0; j < n; ++j)
                    sum += line[j] * std::polar(1.0, sign * 2 * std::numbers::pi * j * k / n);
                out[k] = sum / std::sqrt(static_cast<double>(n));
            }
            for (int k = 0; k < n; ++k)
                at(i, k) = out[k];
        }
    };
    pass([&](int row, int column) -> std::complex<double>& { return m[row * n + column]; });
    pass([&](int column, int row) -> std::complex<double>& { return m[row * n + column]; });
}

/// The forward matrix of one channel (byte 2 red, 1 green, 0 blue) of the picture centred in N × N.
Matrix ReferenceForward(TPVBitmap& picture, int byte, int n)
{
    const int x0 = (n - picture.GetWidth()) / 2;
    const int y0 = (n - picture.GetHeight()) / 2;
    Matrix m(static_cast<std::size_t>(n) * n);
    double largest = 1;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const double v = picture.Scanline(y)[3 * x + byte];
            m[(y + y0) * n + x + x0] = v;
            largest = std::max(largest, v);
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            m[y * n + x] *= ((x + y) % 2 ? -1.0 : 1.0) / largest;
    ReferenceTransform(m, n, -1);
    return m;
}

std::vector<int> ReferenceSpectrum(const Matrix& m)
{
    std::vector<double> v(m.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        v[i] = std::abs(m[i]) > 0 ? std::log(std::sqrt(std::abs(m[i]))) : 0;
    double lowest = *std::min_element(v.begin(), v.end());
    const double highest = *std::max_element(v.begin(), v.end());
    if (std::fabs(lowest) < 0.00001)
        lowest = 0;
    std::vector<int> bytes;
    for (const double value : v)
        bytes.push_back(std::clamp(static_cast<int>((value - lowest) * 255 / (highest - lowest)), 0, 255));
    return bytes;
}

std::vector<int> ReferenceInverse(Matrix m, int n, int width, int height)
{
    ReferenceTransform(m, n, +1);
    std::vector<double> v;
    for (const auto& value : m)
        v.push_back(std::fabs(value.real()));
    const double lowest = *std::min_element(v.begin(), v.end());
    const double highest = *std::max_element(v.begin(), v.end());
    const int x0 = (n - width) / 2;
    const int y0 = (n - height) / 2;
    std::vector<int> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(static_cast<int>((v[(y + y0) * n + x + x0] - lowest) * 255 / (highest - lowest)));
    return bytes;
}

/// The largest difference between a channel of the picture and the expected bytes in row order.
int LargestDifference(TPVBitmap& picture, int byte, const std::vector<int>& expected)
{
    int largest = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            largest = std::max(largest, std::abs(picture.Scanline(y)[3 * x + byte] -
                                                 expected[static_cast<std::size_t>(y) * picture.GetWidth() + x]));
    return largest;
}

TEST(FourierImageTest, SpectrumAndInverseAreWithinOneOfADoublePrecisionReference)
{
    // 20 × 13 is centred in 32 × 32 at (6, 9).
    auto picture = Picture(20, 13);
    TPVFtImage ft;
    std::vector<int> progress;
    ft.OnProgress = [&](void* sender, int percent) {
        EXPECT_EQ(sender, &ft);
        progress.push_back(percent);
    };
    ft.BuildFT(*picture, TPVFtImage::kColour);
    ASSERT_EQ(ft.N(), 32);
    EXPECT_EQ(ft.X0(), 6);
    EXPECT_EQ(ft.Y0(), 9);
    EXPECT_FALSE(ft.Busy());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    TPVBitmap spectrum;
    ft.GetSpectrumImage(spectrum);
    ASSERT_EQ(spectrum.GetWidth(), 32);
    ASSERT_EQ(spectrum.GetHeight(), 32);
    TPVBitmap inverse;
    ft.GetInverseImage(inverse);
    ASSERT_EQ(inverse.GetWidth(), 20);
    ASSERT_EQ(inverse.GetHeight(), 13);
    for (const int byte : {0, 1, 2}) {
        const Matrix forward = ReferenceForward(*picture, byte, 32);
        EXPECT_LE(LargestDifference(spectrum, byte, ReferenceSpectrum(forward)), 1) << byte;
        EXPECT_LE(LargestDifference(inverse, byte, ReferenceInverse(forward, 32, 20, 13)), 1) << byte;
    }
}

TEST(FourierImageTest, AnUntouchedTransformGivesThePictureBackStretchedPerChannel)
{
    // Unpadded (16 × 16), the smallest value of each channel becomes 0; padded (15 × 9), the padding's 0 is the
    // smallest. Grey works on the grey levels (21, 71, 8) in all three bytes.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{16, 16}, {15, 9}}) {
        auto picture = Picture(width, height);
        for (const int kind : {TPVFtImage::kColour, TPVFtImage::kGrey}) {
            TPVFtImage ft;
            ft.BuildFT(*picture, kind);
            TPVBitmap back;
            ft.GetInverseImage(back);
            for (const int byte : {0, 1, 2}) {
                std::vector<int> values;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const std::uint8_t* p = picture->Scanline(y) + 3 * x;
                        values.push_back(kind == TPVFtImage::kGrey ? (21 * p[2] + 71 * p[1] + 8 * p[0]) / 100
                                                                   : p[byte]);
                    }
                const int lowest =
                    width == ft.N() && height == ft.N() ? *std::min_element(values.begin(), values.end()) : 0;
                const int highest = *std::max_element(values.begin(), values.end());
                for (int& value : values)
                    value = (value - lowest) * 255 / (highest - lowest);
                EXPECT_LE(LargestDifference(back, byte, values), 1) << width << ", kind " << kind << ", " << byte;
            }
        }
    }
}

TEST(FourierImageTest, AThreeHundredByTwoHundredPictureIsCentredInFiveHundredAndTwelve)
{
    auto picture = Picture(300, 200);
    TPVFtImage ft;
    ft.BuildFT(*picture, TPVFtImage::kGrey);
    EXPECT_EQ(ft.N(), 512);
    EXPECT_EQ(ft.X0(), 106);
    EXPECT_EQ(ft.Y0(), 156);
    EXPECT_TRUE(ft.HasChannel(TPVFtImage::kGreyMatrix));
    EXPECT_FALSE(ft.HasChannel(TPVFtImage::kRedMatrix));
    TPVBitmap spectrum, inverse;
    ft.GetSpectrumImage(spectrum);
    ft.GetInverseImage(inverse);
    EXPECT_EQ(spectrum.GetWidth(), 512);
    EXPECT_EQ(spectrum.GetHeight(), 512);
    EXPECT_EQ(inverse.GetWidth(), 300);
    EXPECT_EQ(inverse.GetHeight(), 200);
}

TEST(FourierImageTest, APictureOfOneColourHasItsWholeSpectrumAtTheCentre)
{
    TPVBitmap flat(256, 256, pv24RGB);
    flat.Fill(0x204060);
    TPVFtImage ft;
    ft.BuildFT(flat, TPVFtImage::kColour);
    ASSERT_EQ(ft.N(), 256);
    TPVFtImage::PartAddresses parts;
    double elsewhere = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            ft.GetComplexAt(x, y, parts);
            for (int c = 0; c < 3; ++c) {
                ASSERT_TRUE(parts.Re[c]);
                const double magnitude = std::hypot(*parts.Re[c], *parts.Im[c]);
                if (x == 128 && y == 128)
                    EXPECT_NEAR(magnitude, 256, 0.01);  // 1 (the value over itself) × N² / N
                else
                    elsewhere = std::max(elsewhere, magnitude);
            }
            EXPECT_FALSE(parts.Re[3]);
        }
    EXPECT_LT(elsewhere, 0.001);
    ft.GetComplexAt(256, 0, parts);
    EXPECT_FALSE(parts.Re[0]);
}

TEST(FourierImageTest, ClearingAZoneSetsTheMaskedElementsOnlyAndAnEmptyMaskChangesNothing)
{
    auto picture = Picture(16, 16);
    TPVFtImage ft;
    ft.BuildFT(*picture, TPVFtImage::kColour);
    TPVFtImage copy;
    copy.Assign(ft);
    TPVMask mask;
    mask.AllocateBits(16, 16, 8);
    ft.ClearZone(mask, 0, 0);
    TPVBitmap before, after;
    copy.GetInverseImage(before);
    ft.GetInverseImage(after);
    for (int y = 0; y < 16; ++y)
        EXPECT_TRUE(std::equal(before.Scanline(y), before.Scanline(y) + 48, after.Scanline(y)));

    mask.SetPixel(3, 4, 255);
    mask.SetPixel(9, 4, 1);
    ft.ClearZone(mask, 2.5f, -1);
    TPVFtImage::PartAddresses parts, original;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ft.GetComplexAt(x, y, parts);
            copy.GetComplexAt(x, y, original);
            const bool masked = y == 4 && (x == 3 || x == 9);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(*parts.Re[c], masked ? 2.5f : *original.Re[c]) << x << ", " << y;
                EXPECT_EQ(*parts.Im[c], masked ? -1.0f : *original.Im[c]) << x << ", " << y;
            }
        }
}

TEST(FourierImageTest, TransformsOnSeveralThreadsAtOnceGiveTheSameSpectrum)
{
    auto picture = Picture(60, 50);
    TPVFtImage alone;
    alone.BuildFT(*picture, TPVFtImage::kColour);
    TPVBitmap expected;
    alone.GetSpectrumImage(expected);
    std::vector<std::unique_ptr<TPVBitmap>> spectra;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        spectra.push_back(std::make_unique<TPVBitmap>());
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            auto own = Picture(60, 50);
            for (int round = 0; round < 5; ++round) {
                TPVFtImage ft;
                ft.BuildFT(*own, TPVFtImage::kColour);
                ft.GetSpectrumImage(*spectra[i]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& spectrum : spectra)
        for (int y = 0; y < 64; ++y)
            ASSERT_TRUE(std::equal(expected.Scanline(y), expected.Scanline(y) + 3 * 64, spectrum->Scanline(y)));
}

TEST(FourierImageTest, ThePreviewIsAThirdOfTheLongerSideAndAtLeast128)
{
    const struct {
        int width, height, newWidth, newHeight;
    } cases[] = {{600, 300, 200, 100}, {200, 100, 128, 64}, {300, 900, 100, 300}, {100, 100, 128, 128}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        TPVFtImage::CalcPreviewSize(c.width, c.height, w, h);
        EXPECT_EQ(w, c.newWidth) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.newHeight) << c.width << " x " << c.height;
    }
    const struct {
        int a, b, n;
    } sizes[] = {{0, 0, 1}, {1, 0, 1}, {3, 2, 4}, {300, 200, 512}, {256, 17, 256}, {257, 1, 512}};
    for (const auto& s : sizes) {
        int n = -1;
        TPVFtImage::FFTSizeFor(s.a, s.b, n);
        EXPECT_EQ(n, s.n) << s.a << ", " << s.b;
    }
}

TEST(FourierImageTest, TheComponentShowsTheSpectrumAndThePictureBackWithoutAnUndoStep)
{
    TestProcessingView view(TestProcessingView::Image, 20, 13, pv8g);
    auto picture = Picture(20, 13);
    TPVFtImage ft;
    ft.BuildFT(*picture, TPVFtImage::kColour);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    std::vector<int> progress;
    int finished = 0;
    proc.OnProgress = [&](void*, int percent) { progress.push_back(percent); };
    proc.OnFinishWork = [&](TPictavoProc&) { ++finished; };

    proc.FTDisplayFrom(ft);
    TPVBitmap spectrum;
    ft.GetSpectrumImage(spectrum);
    TPVBitmap& shown = *proc.WorkBitmap();
    ASSERT_EQ(shown.GetPixelFormat(), pv24RGB);
    ASSERT_EQ(shown.GetWidth(), 32);
    for (int y = 0; y < 32; ++y)
        EXPECT_TRUE(std::equal(spectrum.Scanline(y), spectrum.Scanline(y) + 96, shown.Scanline(y)));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progress, (std::vector<int>{100}));
    EXPECT_GE(view.UpdateCount, 1);

    proc.FTConvertFrom(ft);
    TPVBitmap back;
    ft.GetInverseImage(back);
    ASSERT_EQ(proc.WorkBitmap()->GetWidth(), 20);
    ASSERT_EQ(proc.WorkBitmap()->GetHeight(), 13);
    for (int y = 0; y < 13; ++y)
        EXPECT_TRUE(std::equal(back.Scanline(y), back.Scanline(y) + 60, proc.WorkBitmap()->Scanline(y)));
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(proc.UndoCount(), 0);
}

}  // namespace
