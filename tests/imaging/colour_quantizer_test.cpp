/*
 * Checks that reducing a 24-bit picture to a small palette keeps colours exact when they fit and
 * close when they do not. The picture is filled first, then passed with a palette array owned by
 * the test to the quantizer's constructor, which writes the entries. GetColorIndex then maps
 * packed colours to entries, and NearestPaletteIndex serves as the uncached reference for its
 * answers.
 */
#include "imaging/bitmap.h"
#include "imaging/colour_quantizer.h"
#include "imaging/global_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Puts red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as the test colours are written:
// r 0x11, g 0x22, b 0x33 gives 0x112233.
std::uint32_t Packed(const TRGB& c)
{
    return c.b | c.g << 8 | c.r << 16;
}

// A smooth picture of many colours.
TPVBitmap& Gradient(TPVBitmap& bitmap)
{
    EXPECT_TRUE(bitmap.Allocate(96, 80, pv24RGB));
    // The factors keep each channel within a byte, so none spills into its neighbour: red ends at
    // 95 * 8 / 3 = 253, green at 79 * 3 = 237, and blue runs from 255 down to 81.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 96; ++x)
            bitmap.SetPixel24(x, y, static_cast<std::uint32_t>((x * 8 / 3) << 16 | (y * 3) << 8 | (255 - x - y)));
    return bitmap;
}

TEST(ColourQuantizer, FewColoursAreKeptExactlyInTheOrderMet)
{
    TPVBitmap picture(5, 2, pv24RGB);
    const std::uint32_t colours[] = {0x112233, 0xFEDCBA, 0x112233, 0x000001, 0xFEDCBA};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            picture.SetPixel24(x, y, colours[(x + y) % 5]);
    // Starts as 9s so that the black expected in palette[3] proves that the entry was written.
    std::vector<TRGB> palette(4, CreateRGB(9, 9, 9));
    TPVQuantizer quantizer(picture, 4, palette.data());
    EXPECT_EQ(Packed(palette[0]), 0x112233u);
    EXPECT_EQ(Packed(palette[1]), 0xFEDCBAu);
    EXPECT_EQ(Packed(palette[2]), 0x000001u);
    EXPECT_EQ(Packed(palette[3]), 0u) << "an entry beyond the colours found is black";
    EXPECT_EQ(quantizer.GetColorIndex(0xFEDCBA), 1);
    EXPECT_EQ(quantizer.GetColorIndex(0x000001), 2);
    EXPECT_EQ(quantizer.GetColorIndex(0xFFFFFF), 1) << "the nearest entry";

    TPVBitmap grey(4, 4, pv8g);
    std::vector<TPVRGB> black(3, TPVRGB{7, 7, 7});
    TPVQuantizer none(grey, 3, black.data());
    EXPECT_EQ(black[2], TPVRGB{}) << "only colour pictures are reduced";
}

TEST(ColourQuantizer, ManyColoursGetACloseSmallPalette)
{
    TPVBitmap picture;
    picture.MemoryThreshold = 1 << 30;
    Gradient(picture);
    std::vector<TRGB> palette(64);
    TPVQuantizer quantizer(picture, 64, palette.data());
    std::int64_t error = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 96; ++x) {
            const TPVRGB c = picture.GetPixel24(x, y);
            const TRGB& entry = palette[quantizer.GetColorIndex(c.b | c.g << 8 | c.r << 16)];
            error += std::abs(entry.r - c.r) + std::abs(entry.g - c.g) + std::abs(entry.b - c.b);
        }
    EXPECT_LT(error / (96 * 80), 24) << "mean error over the three channels";

    // Counting one pixel in a thousand still gives a palette of the picture's colours.
    std::vector<TRGB> sampled(16);
    TPVQuantizer few(picture, 16, sampled.data(), 96 * 80 / 1000);
    EXPECT_NE(Packed(sampled[0]), Packed(sampled[1]));
}

TEST(ColourQuantizer, CachedAnswersAgreeWithAFullSearch)
{
    TPVBitmap picture;
    picture.MemoryThreshold = 1 << 30;
    Gradient(picture);
    std::vector<TRGB> palette(200);
    TPVQuantizer quantizer(picture, 200, palette.data());
    // Colours that collide in the cache alternate with one another: every answer must still be the nearest entry.
    std::vector<std::uint32_t> colours;
    // The product wraps at 32 bits and its low 24 are kept; since the multiplier is odd, the 20000
    // colours all differ.
    for (std::uint32_t i = 0; i < 20000; ++i)
        colours.push_back((i * 2654435761u) & 0xFFFFFF);
    // The second pass repeats the sequence when the first has already left its answers in the
    // cache.
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint32_t colour : colours)
            ASSERT_EQ(quantizer.GetColorIndex(colour), NearestPaletteIndex(palette.data(), 200, colour))
                << std::hex << colour << " pass " << pass;
}

}  // namespace
