#include "imaging/bitmap.h"
#include "imaging/colour_adjustments.h"
#include "imaging/colour_models.h"
#include "imaging/fill_gamma_channels.h"
#include "imaging/global_settings.h"
#include "imaging/selection_mask.h"
#include "imaging/sharpen_crop_corners.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

/// A pv24RGB picture of reproducible noise.
std::unique_ptr<TPVBitmap> Noise(int width, int height, std::uint32_t seed = 7)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->Scanline(y);
        for (int i = 0; i < 3 * width; ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    return bitmap;
}

std::unique_ptr<TPVBitmap> Filled(int width, int height, TRGB colour)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *bitmap->GetPixel24Pointer(x, y) = colour;
    return bitmap;
}

std::vector<TRGB> Pixels(TPVBitmap& bitmap)
{
    std::vector<TRGB> pixels;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            pixels.push_back(bitmap.GetPixel24(x, y));
    return pixels;
}

std::uint32_t RgbOrder(TRGB p)
{
    return static_cast<std::uint32_t>(p.r) << 16 | p.g << 8 | p.b;
}

/// The reports after each row of n: Trunc(k × 100 / (n − 0.5)).
std::vector<int> RowReports(int rows)
{
    std::vector<int> reports;
    for (int k = 1; k <= rows; ++k)
        reports.push_back(static_cast<int>(k * 100 / (rows - 0.5)));
    return reports;
}

TEST(ColourAdjustmentsTest, GreyUsesTheWeightsAndStaysInsideTheRectangle)
{
    auto bitmap = Filled(4, 3, CreateRGB(255, 0, 0));
    *bitmap->GetPixel24Pointer(2, 1) = CreateRGB(255, 255, 255);
    ConvertRectToGray(*bitmap, 1, 1, 3, 9);
    EXPECT_EQ(bitmap->GetPixel24(1, 1), CreateRGB(53, 53, 53));
    EXPECT_EQ(bitmap->GetPixel24(2, 2), CreateRGB(53, 53, 53));
    EXPECT_EQ(bitmap->GetPixel24(2, 1), CreateRGB(255, 255, 255));
    EXPECT_EQ(bitmap->GetPixel24(0, 1), CreateRGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel24(3, 1), CreateRGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel24(1, 0), CreateRGB(255, 0, 0));
}

// The settings' weights and temporary folder of a test, forgotten after it.
class ColourSettingsTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

TEST_F(ColourSettingsTest, AutoEqualizeAndTheHistogramMatchTheirRulesWrittenOutForAnyWeights)
{
    // Odd widths, and tall enough that the rows are shared out among the cores; weights that keep every grey level
    // within a byte, and weights that a clamp must hold.
    const struct {
        int Red, Green, Blue;
    } weights[] = {{21, 71, 8}, {60, 60, 20}, {-10, 80, 30}};
    for (const auto& w : weights)
        for (const int width : {1, 2, 61}) {
            Settings().GreyWeightRed = w.Red;
            Settings().GreyWeightGreen = w.Green;
            Settings().GreyWeightBlue = w.Blue;
            const int height = 300;
            auto bitmap = Noise(width, height, 11);
            const std::vector<TRGB> source = Pixels(*bitmap);
            const auto at = [&](int x, int y) {
                return source[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width +
                              std::clamp(x, 0, width - 1)];
            };
            const auto grey = [&](TRGB p) {
                return std::clamp((w.Red * p.r + w.Green * p.g + w.Blue * p.b) / 100, 0, 255);
            };
            std::vector<std::uint64_t> counts(256, 0);
            for (const TRGB& p : source)
                ++counts[grey(p)];
            TPVHistogram histogram;
            CalcHistogram(*bitmap, 0, 0, width, height, nullptr, histogram);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(histogram[i].Gray, counts[i]) << i << ", width " << width << ", red " << w.Red;

            std::array<int, 256> low{}, high{};
            double accumulated = 0;
            const double target = static_cast<double>(width) * height / 256;
            int level = 0;
            for (int i = 0; i < 256; ++i) {
                low[i] = std::min(level, 255);
                for (accumulated += static_cast<double>(counts[i]); accumulated > target; accumulated -= target)
                    ++level;
                high[i] = std::min(level, 255);
            }
            HistAutoEqualizeRect(*bitmap, 0, 0, width, height);
            const std::vector<TRGB> result = Pixels(*bitmap);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int sums[3] = {};
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const TRGB n = at(x + dx, y + dy);
                            sums[0] += n.b;
                            sums[1] += n.g;
                            sums[2] += n.r;
                        }
                    const TRGB mean{static_cast<std::uint8_t>(sums[0] / 9), static_cast<std::uint8_t>(sums[1] / 9),
                                    static_cast<std::uint8_t>(sums[2] / 9)};
                    const TRGB p = at(x, y);
                    const int own = grey(p), around = grey(mean);
                    TRGB expected = mean;
                    if (low[own] == high[own] || around < low[own])
                        expected = {static_cast<std::uint8_t>(low[p.b]), static_cast<std::uint8_t>(low[p.g]),
                                    static_cast<std::uint8_t>(low[p.r])};
                    else if (around > high[own])
                        expected = {static_cast<std::uint8_t>(high[p.b]), static_cast<std::uint8_t>(high[p.g]),
                                    static_cast<std::uint8_t>(high[p.r])};
                    wrong += result[static_cast<std::size_t>(y) * width + x] != expected;
                }
            EXPECT_EQ(wrong, 0) << "width " << width << ", red " << w.Red;
        }
}

TEST_F(ColourSettingsTest, GreyLevelsFollowTheSettingsWeights)
{
    Settings().GreyWeightRed = 50;
    Settings().GreyWeightGreen = 50;
    Settings().GreyWeightBlue = 0;
    auto bitmap = Filled(2, 2, CreateRGB(100, 60, 255));
    TPVHistogram histogram;
    CalcHistogram(*bitmap, 0, 0, 2, 2, nullptr, histogram);
    ConvertRectToGray(*bitmap, 0, 0, 2, 2);
    EXPECT_EQ(histogram[80].Gray, 4u);
    EXPECT_EQ(bitmap->GetPixel24(1, 1), CreateRGB(80, 80, 80));
}

TEST_F(ColourSettingsTest, PicturesKeptInAFileGiveTheSameBytes)
{
    const struct {
        const char* name;
        std::function<void(TPVBitmap&)> run;
    } cases[] = {
        {"HSVShift", [](TPVBitmap& b) { HSVShift(b, 30, 10, -5, 0, 0, 50, 300); }},
        {"HSLShift", [](TPVBitmap& b) { HSLShift(b, 30, 10, -5, 3, 3, 40, 290); }},
        {"HistAutoEqualizeRect", [](TPVBitmap& b) { HistAutoEqualizeRect(b, 0, 0, 50, 300); }},
        {"AdjustContrast", [](TPVBitmap& b) { AdjustContrast(b, 25, 100, 120, 140, 0, 0, 50, 300); }},
        {"GammaCorrect24", [](TPVBitmap& b) { GammaCorrect24(b, 7, nullptr, {}, 1.8); }},
        {"ReorderChannels", [](TPVBitmap& b) { ReorderChannels(b, "RGB"); }},
        {"SharpenRect", [](TPVBitmap& b) { SharpenRect(b, 0, 0, nullptr, {}, 5, 20, 300, 50); }},
    };
    for (const auto& [name, run] : cases) {
        auto memory = Noise(50, 300);
        TPVBitmap file;
        file.SetLocationField(pvFile);
        file.MemoryThreshold = 0;
        ASSERT_TRUE(file.Allocate(50, 300, pv24RGB));
        ASSERT_EQ(file.Location(), pvFile);
        for (int y = 0; y < 300; ++y)
            std::memcpy(file.Scanline(y), memory->Scanline(y), 150);
        file.ReleaseAllMappedRows();
        run(*memory);
        run(file);
        ASSERT_EQ(file.GetWidth(), 50);
        bool same = true;
        for (int y = 0; y < 300 && same; ++y)
            same = std::memcmp(file.Scanline(y), memory->Scanline(y), 150) == 0;
        EXPECT_TRUE(same) << name;
    }
}

TEST(ColourAdjustmentsTest, HsvAndHslShiftsGiveTheModelsBytesFromEveryRowAndReportOnTheCallersThread)
{
    // Tall enough that the rows are shared out among the cores.
    const int width = 61, height = 700;
    const struct {
        int hue, sat, value;
    } shifts[] = {{0, 0, 0}, {40, 40, 0}, {-200, -30, 25}, {719, 120, -120}};
    for (const bool hsl : {false, true})
        for (const auto& [hue, sat, value] : shifts) {
            auto bitmap = Noise(width, height);
            std::vector<TRGB> expected = Pixels(*bitmap);
            for (TRGB& p : expected) {
                if (hsl) {
                    double h = 0, s = 0, l = 0;
                    RGB2HSL(h, s, l, RgbOrder(p));
                    HSL2RGB(p, l + value / 100.0, s + sat / 100.0, h + hue / 360.0);
                } else {
                    int h = 0, s = 0, v = 0;
                    RGB2HSV(h, s, v, RgbOrder(p));
                    HSV2RGB(p, h + hue, s + sat, v + value);
                }
            }
            std::vector<int> reports;
            bool otherThread = false;
            const auto caller = std::this_thread::get_id();
            const TPVProgressEvent progress = [&](void*, int percent) {
                reports.push_back(percent);
                otherThread |= std::this_thread::get_id() != caller;
            };
            if (hsl)
                HSLShift(*bitmap, hue, sat, value, 0, 0, width, height, progress);
            else
                HSVShift(*bitmap, hue, sat, value, 0, 0, width, height, progress);
            EXPECT_TRUE(Pixels(*bitmap) == expected) << hsl << " " << hue << ", " << sat << ", " << value;
            EXPECT_EQ(reports, RowReports(height));
            EXPECT_FALSE(otherThread);
        }
}

TEST(ColourAdjustmentsTest, ContrastIntensityThresholdAndStretchFollowTheirTables)
{
    auto original = Noise(16, 16);
    const std::vector<TRGB> before = Pixels(*original);
    const auto run = [&](const auto& adjust) {
        auto bitmap = Noise(16, 16);
        adjust(*bitmap);
        return Pixels(*bitmap);
    };
    EXPECT_TRUE(run([](TPVBitmap& b) { AdjustContrast(b, 0, 128, 128, 128, 0, 0, 16, 16); }) == before);
    for (const TRGB& p : run([](TPVBitmap& b) { AdjustContrast(b, -100, 10, 20, 30, 0, 0, 16, 16); }))
        EXPECT_EQ(p, CreateRGB(10, 20, 30));
    // Contrast 10 doubles the distance from the centre, halves to even: 100 around 99 gives 101, 227 gives 255.
    const auto doubled = run([](TPVBitmap& b) { AdjustContrast(b, 10, 99, 99, 99, 0, 0, 16, 16); });
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(doubled[i].g, std::clamp(2 * before[i].g - 99, 0, 255));

    const auto brighter = run([](TPVBitmap& b) { AdjustIntensity(b, 300, -20, 0, 0, 0, 16, 16); });
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(brighter[i], CreateRGB(255, std::max(before[i].g - 20, 0), before[i].b));

    auto zeros = Filled(3, 3, CreateRGB(0, 0, 0));
    ThresholdColors(*zeros, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), CreateRGB(9, 9, 9), CreateRGB(7, 7, 7), 0, 0,
                    3, 3);
    EXPECT_EQ(zeros->GetPixel24(1, 1), CreateRGB(0, 0, 0));
    // At or below the down limit takes the down value, which is then tested against the up limit.
    const auto thresholded = run([](TPVBitmap& b) {
        ThresholdColors(b, CreateRGB(100, 100, 100), CreateRGB(200, 50, 200), CreateRGB(0, 60, 0),
                        CreateRGB(255, 254, 255), 0, 0, 16, 16);
    });
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int r = before[i].r;
        EXPECT_EQ(thresholded[i].r, r <= 100 ? 0 : r > 200 ? 255 : r);
        EXPECT_EQ(thresholded[i].g, 254);
    }

    EXPECT_TRUE(run([](TPVBitmap& b) {
                    StretchLevels(b, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), 0, 0, 16, 16);
                }) == before);
    EXPECT_TRUE(run([](TPVBitmap& b) { StretchLevels(b, CreateRGB(1, 1, 1), CreateRGB(0, 0, 0), 0, 0, 16, 16); }) ==
                before);
    const auto stretched =
        run([](TPVBitmap& b) { StretchLevels(b, CreateRGB(0, 0, 0), CreateRGB(0, 0, 0), 0, 0, 16, 16); });
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(stretched[i].b, before[i].b == 0 ? 0 : 255);
    // Black 51 and white 128: 51 goes to 0, 102 to Round(51 / 204 × 255) = 64, then to Round(64 / 128 × 255) = 128.
    auto levels = Filled(2, 1, CreateRGB(51, 102, 0));
    StretchLevels(*levels, CreateRGB(51, 51, 51), CreateRGB(128, 128, 128), 0, 0, 2, 1);
    EXPECT_EQ(levels->GetPixel24(0, 0), CreateRGB(0, 128, 0));
}

TEST(ColourAdjustmentsTest, AdjustmentsLeaveOtherFormatsAndReportEveryRow)
{
    TPVBitmap grey(5, 4, pv8g);
    grey.Fill(77);
    std::vector<int> reports;
    const TPVProgressEvent progress = [&](void*, int percent) { reports.push_back(percent); };
    AdjustIntensity(grey, 50, 50, 50, 0, 0, 5, 4, progress);
    ConvertRectToGray(grey, 0, 0, 5, 4, progress);
    HistAutoEqualizeRect(grey, 0, 0, 5, 4, progress);
    EXPECT_EQ(grey.GetPixel8(2, 2), 77);
    EXPECT_TRUE(reports.empty());

    auto colour = Noise(5, 4);
    AdjustIntensity(*colour, 1, 1, 1, 0, 1, 5, 40, progress);
    EXPECT_EQ(reports, RowReports(3));
}

TEST(ColourAdjustmentsTest, AutoEqualizeKeepsTheNeighbourhoodMeanBetweenTheTablesLimits)
{
    // Half black, half white, 8 × 4: the tables give black 0 … 127 and white 127 … 255. Pixels beside the edge take
    // their 3 × 3 mean (edge rows counted again), 85 and 170; the others keep their colour.
    auto bitmap = Filled(8, 4, CreateRGB(0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            *bitmap->GetPixel24Pointer(x, y) = CreateRGB(255, 255, 255);
    HistAutoEqualizeRect(*bitmap, 0, 0, 8, 4);
    const int expected[8] = {0, 0, 0, 85, 170, 255, 255, 255};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(bitmap->GetPixel24(x, y), CreateRGB(expected[x], expected[x], expected[x])) << x << ", " << y;

    // Only the rectangle changes; the histogram is still the whole picture's.
    auto part = Filled(8, 4, CreateRGB(0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            *part->GetPixel24Pointer(x, y) = CreateRGB(255, 255, 255);
    HistAutoEqualizeRect(*part, 4, 1, 6, 2);
    EXPECT_EQ(part->GetPixel24(4, 1), CreateRGB(170, 170, 170));
    EXPECT_EQ(part->GetPixel24(4, 0), CreateRGB(255, 255, 255));
    EXPECT_EQ(part->GetPixel24(3, 1), CreateRGB(0, 0, 0));

    // One colour: every pixel goes the same way, through the one grey level's entries.
    auto single = Filled(10, 10, CreateRGB(200, 30, 90));
    HistAutoEqualizeRect(*single, 0, 0, 10, 10);
    for (const TRGB& p : Pixels(*single))
        EXPECT_EQ(p, CreateRGB(200, 30, 90));
}

TEST(ColourAdjustmentsTest, HistogramsCountByFormatInsideTheRectangleAndMask)
{
    TPVHistogram histogram;
    auto colour = Filled(4, 4, CreateRGB(255, 0, 10));
    *colour->GetPixel24Pointer(3, 3) = CreateRGB(1, 2, 3);
    CalcHistogram(*colour, 0, 0, 4, 4, nullptr, histogram);
    ASSERT_EQ(histogram.size(), 256u);
    EXPECT_EQ(histogram[255].R, 15u);
    EXPECT_EQ(histogram[0].G, 15u);
    EXPECT_EQ(histogram[10].B, 15u);
    EXPECT_EQ(histogram[54].Gray, 15u);  // (21 × 255 + 8 × 10) div 100
    EXPECT_EQ(histogram[1].R + histogram[2].G + histogram[3].B + histogram[1].Gray, 4u);

    TPVMask mask;
    mask.AllocateBits(4, 4, 8);
    mask.SetPixel(3, 3, 255);
    mask.SetPixel(0, 0, 255);
    CalcHistogram(*colour, 1, 1, 9, 9, &mask, histogram);
    EXPECT_EQ(histogram[1].R, 1u);
    EXPECT_EQ(histogram[255].R, 0u);

    TPVBitmap grey(3, 2, pv8g);
    grey.Fill(9);
    CalcHistogram(grey, 0, 0, 3, 2, nullptr, histogram);
    EXPECT_EQ(histogram[9].R + histogram[9].G + histogram[9].B + histogram[9].Gray, 24u);

    TPVBitmap deep(2, 2, pv16g);
    deep.SetPixel16(1, 1, 40000);
    CalcHistogram(deep, 0, 0, 2, 2, nullptr, histogram);
    ASSERT_EQ(histogram.size(), 65536u);
    EXPECT_EQ(histogram[40000].Gray, 1u);
    EXPECT_EQ(histogram[0].Gray, 3u);

    // Formats that are not counted are left zero, and a float picture does not ask for 2^32 entries.
    for (const TPVPixelFormat format : {pv1g, pv32f, pvRGB48}) {
        TPVBitmap other(2, 2, format);
        CalcHistogram(other, 0, 0, 2, 2, nullptr, histogram);
        EXPECT_LE(histogram.size(), 65536u);
        for (const TPVHistogramItem& item : histogram)
            EXPECT_EQ(item.R + item.G + item.B + item.Gray, 0u);
    }
}

}  // namespace
