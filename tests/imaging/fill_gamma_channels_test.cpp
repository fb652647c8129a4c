/*
 * Checks rectangle filling, gamma correction, channel reordering and histogram matching on small
 * bitmaps built in memory. Most cases paint or set known pixels, run one operation in place, then
 * read pixels back and compare them with values worked out by hand. The 24-bit and 48-bit formats
 * are both covered, because a channel is one byte in the first and a 16-bit word in the second.
 * Where a progress callback is passed, its exact sequence of percentages is pinned too, so a
 * change in how often or when it reports will fail here.
 */
#include "imaging/bitmap.h"
#include "imaging/fill_gamma_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The three channels follow different slopes and wrap at 256, so a swapped channel or axis shows
// up. Nothing is random: two calls with the same size give equal pictures, which lets a test alter
// one and compare it with another.
std::unique_ptr<TPVBitmap> Gradient(int width, int height)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *bitmap->GetPixel24Pointer(x, y) = CreateRGB((x * 7 + y) & 0xFF, (x + 3 * y) & 0xFF, (x * y) & 0xFF);
    return bitmap;
}

TEST(FillGammaChannelsTest, FillsByFormatAndReportsEveryRowOfTheRectangle)
{
    // Twenty one-bit pixels take two and a half bytes, and the later span from 3 to 13 starts and
    // ends inside a byte, so the neighbouring bits must survive the fill.
    TPVBitmap bits(20, 3, pv1g);
    bits.Fill(1);
    FillRectColor(bits, 0, 0, 20, 3, 0x00FFFF);  // the red component decides
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(bits.GetPixelAsRGB(x, 1).r, 0) << x;
    // A red of 1 is already enough to set the bits. The right and bottom edges are exclusive:
    // pixel 13 and row 2 stay 0.
    FillRectColor(bits, 3, 1, 13, 2, 0x010000);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(bits.GetPixelAsRGB(x, 1).r, x >= 3 && x < 13 ? 255 : 0) << x;
        EXPECT_EQ(bits.GetPixelAsRGB(x, 2).r, 0) << x;
    }

    TPVBitmap grey(4, 4, pv8g);
    // The far corner lies beyond the 4 by 4 picture, so the fill has to stop at its edges. Pure
    // red becomes grey level 53.
    FillRectColor(grey, 1, 1, 99, 99, 0xFF0000);
    EXPECT_EQ(grey.GetPixel8(3, 3), 53);
    EXPECT_EQ(grey.GetPixel8(0, 3), 0);

    TPVBitmap colour(4, 4, pv24RGB);
    std::vector<int> reports;
    const TPVProgressEvent progress = [&](void*, int percent) { reports.push_back(percent); };
    // Left equals right, so no pixel is painted, yet each of the four rows still reports, the last
    // with a figure above 100.
    FillRectColor(colour, 2, 0, 2, 4, 0x123456, progress);
    EXPECT_EQ(colour.GetPixel24(2, 1), CreateRGB(0, 0, 0));
    EXPECT_EQ(reports, (std::vector<int>{28, 57, 85, 114}));
    FillRectColor(colour, 0, 2, 4, 3, 0x123456);
    EXPECT_EQ(colour.GetPixel24(3, 2), CreateRGB(0x12, 0x34, 0x56));
    EXPECT_EQ(colour.GetPixel24(3, 3), CreateRGB(0, 0, 0));

    TPVBitmap wide(3, 3, pvRGB48);
    FillRectColor(wide, 1, 1, 3, 3, 0xFF0000);
    std::uint16_t r = 0, g = 0, b = 0;
    wide.GetPixel48(2, 2, r, g, b);
    // Only the high byte is compared, so the check does not depend on how 255 is widened to 16
    // bits.
    EXPECT_EQ(r >> 8, 255);
    EXPECT_EQ(g, 0);
    wide.GetPixel48(0, 0, r, g, b);
    EXPECT_EQ(r, 0);
}

TEST(FillGammaChannelsTest, GammaTablesAndTheChosenChannels)
{
    const auto one = BuildGammaTable8(1);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(one[i], i);
    // 255 * sqrt(64 / 255) is about 127.75, so the table must round; truncation would give 127.
    EXPECT_EQ(BuildGammaTable8(2)[64], 128);
    const auto wordOne = BuildGammaTable16(1);
    EXPECT_EQ(wordOne[12345], 12345);
    EXPECT_EQ(BuildGammaTable16(2)[16384], static_cast<std::uint16_t>(std::lround(std::sqrt(16384 / 65535.0) * 65535)));

    TPVBitmap colour(2, 3, pv24RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            *colour.GetPixel24Pointer(x, y) = CreateRGB(64, 64, 64);
    std::vector<int> reports;
    // The channel argument is a bit mask: 1 and 4 together select red and blue, while 2, used
    // below, selects green. The report comes from the row index before the row count is reached:
    // 0, 33 and 66 for three rows, never 100.
    GammaCorrect24(
        colour, 1 | 4, nullptr, [&](void*, int percent) { reports.push_back(percent); }, 2);
    EXPECT_EQ(colour.GetPixel24(1, 2), CreateRGB(128, 64, 128));
    EXPECT_EQ(reports, (std::vector<int>{0, 33, 66}));
    GammaCorrect24(colour, 7, nullptr, {}, 0);  // no gamma at or below 0
    EXPECT_EQ(colour.GetPixel24(1, 2), CreateRGB(128, 64, 128));

    TPVBitmap wide(2, 2, pvRGB48);
    wide.SetPixel48(1, 1, 16384, 16384, 16384);
    GammaCorrect48(wide, 2, nullptr, {}, 2);
    std::uint16_t r = 0, g = 0, b = 0;
    wide.GetPixel48(1, 1, r, g, b);
    EXPECT_EQ(r, 16384);
    EXPECT_EQ(g, BuildGammaTable16(2)[16384]);
    EXPECT_EQ(b, 16384);
}

TEST(FillGammaChannelsTest, ReorderChannelsByPatternInEitherCase)
{
    // Pattern positions run blue, green, red, and each letter names the source channel for that
    // position. From red 10, green 20, blue 30, "RGB" puts 10 into blue and 30 into red. A 0
    // clears the channel; a missing or unknown letter leaves it as it was.
    const struct {
        const char* pattern;
        TRGB expected;
    } cases[] = {{"BGR", CreateRGB(10, 20, 30)}, {"rgb", CreateRGB(30, 20, 10)}, {"RGB", CreateRGB(30, 20, 10)},
                 {"bg0", CreateRGB(0, 20, 30)},  {"GGG", CreateRGB(20, 20, 20)}, {"BG", CreateRGB(10, 20, 30)},
                 {"BGX", CreateRGB(10, 20, 30)}};
    for (const auto& [pattern, expected] : cases) {
        TPVBitmap bitmap(3, 2, pv24RGB);
        *bitmap.GetPixel24Pointer(2, 1) = CreateRGB(10, 20, 30);
        ReorderChannels(bitmap, pattern);
        EXPECT_EQ(bitmap.GetPixel24(2, 1), expected) << pattern;
    }
    TPVBitmap wide(2, 2, pvRGB48);
    wide.SetPixel48(0, 1, 1000, 2000, 3000);
    std::vector<int> reports;
    // Blue takes the old red 1000, green is cleared and red takes the old blue 3000, so sources
    // must be read before any channel is overwritten.
    ReorderChannels(wide, "r0b", nullptr, [&](void*, int percent) { reports.push_back(percent); });
    std::uint16_t r = 0, g = 0, b = 0;
    wide.GetPixel48(0, 1, r, g, b);
    EXPECT_EQ(r, 3000);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 1000);
    EXPECT_EQ(reports, (std::vector<int>{0, 50}));
}

TEST(FillGammaChannelsTest, MatchingFollowsTheReferencesHistogram)
{
    // To itself: each channel is only rounded down by the equalisation, never far off.
    auto picture = Gradient(40, 30);
    auto same = Gradient(40, 30);
    // The reference comes first and is only read; the second bitmap is changed in place.
    MatchHistogram(*picture, *same);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const TRGB a = picture->GetPixel24(x, y), b = same->GetPixel24(x, y);
            EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 12) << x << ", " << y;
        }

    // A reference of one level: the levels of the target's lower half go to 0, the upper to that level.
    TPVBitmap reference(4, 4, pv24RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *reference.GetPixel24Pointer(x, y) = CreateRGB(200, 200, 200);
    TPVBitmap target(256, 1, pv24RGB);
    TPVBitmap wide(256, 1, pvRGB48);
    // Each level occurs exactly once, which makes the histogram flat. Multiplying by 257 spreads a
    // byte over the full 16-bit range, as 255 * 257 is 65535, so both targets hold the same
    // picture.
    for (int x = 0; x < 256; ++x) {
        *target.GetPixel24Pointer(x, 0) = CreateRGB(x, x, x);
        wide.SetPixel48(x, 0, x * 257, x * 257, x * 257);
    }
    MatchHistogram(reference, target);
    MatchHistogram(reference, wide);
    for (int x = 0; x < 256; ++x) {
        const int level = x <= 127 ? 0 : 200;  // equalised to x itself, nearer to 0 below 127.5
        EXPECT_EQ(target.GetPixel24(x, 0), CreateRGB(level, level, level)) << x;
        std::uint16_t r = 0, g = 0, b = 0;
        wide.GetPixel48(x, 0, r, g, b);
        EXPECT_EQ(r, level * 257) << x;
        EXPECT_EQ(b, level * 257) << x;
    }

    // A reference in another format changes nothing.
    TPVBitmap grey(4, 4, pv8g);
    auto untouched = Gradient(5, 5);
    MatchHistogram(grey, *untouched);
    EXPECT_EQ(untouched->GetPixel24(4, 4), Gradient(5, 5)->GetPixel24(4, 4));
}

}  // namespace
