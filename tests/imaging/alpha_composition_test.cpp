#include "imaging/bitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TPVBitmap> Solid(int width, int height, std::uint32_t colour, int alpha = -1)
{
    auto b = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->SetPixel24(x, y, colour);
    if (alpha >= 0) {
        b->GetAlphaChannel()->Fill(alpha);
        b->AlphaChannel->Full = alpha == 255;
    }
    return b;
}

// Blue is the column, green the row.
std::unique_ptr<TPVBitmap> Pattern(int width, int height)
{
    auto b = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->SetPixel24(x, y, x | (y << 8) | 0x400000);
    return b;
}

}  // namespace

TEST(CopyZoomedWithAlpha, WritesTheDestinationAlphaFromTransparencyOpacityAndTheSourceAlpha)
{
    const struct {
        const char* name;
        int sourceAlpha;  // -1: none
        int size;         // destination size for a 10 x 10 source rectangle
        int expectedAlpha;
    } cases[] = {
        {"no alpha channel", -1, 10, 100},
        {"alpha 80", 80, 10, 40},
        {"alpha 80, zoomed", 80, 20, 40},
        {"a channel known to be opaque", 255, 10, 100},
    };
    for (const auto& c : cases) {
        auto source = Pattern(12, 12);
        if (c.sourceAlpha >= 0) {
            source->GetAlphaChannel()->Fill(c.sourceAlpha);
            source->AlphaChannel->Full = c.sourceAlpha == 255;
        }
        auto dest = Solid(30, 30, 0x111111, 7);
        source->CopyZoomedWithAlpha(*dest, 3, 4, c.size, c.size, 1, 2, 10, 10, rfNone, 200, 0.5);
        EXPECT_EQ(dest->GetAlphaPixel(3, 4), c.expectedAlpha) << c.name;
        EXPECT_EQ(dest->GetAlphaPixel(2 + c.size, 3 + c.size), c.expectedAlpha) << c.name;
        EXPECT_EQ(dest->GetAlphaPixel(3 + c.size, 4), 7) << c.name << ": outside the rectangle";
        const int step = c.size / 10;
        EXPECT_EQ(dest->GetPixel24(3 + 5 * step, 4 + 3 * step), source->GetPixel24(6, 5)) << c.name;
        EXPECT_EQ(dest->GetPixel24(2, 4), UnpackRGB(0x111111)) << c.name;
    }
}

TEST(CopyZoomedWithAlpha, WritesColourOnlyForOneBitAnd24BitPicturesUnlessAFilterResamplesThem)
{
    auto grey = std::make_unique<TPVBitmap>(4, 4, pv8g);
    grey->Fill(90);
    auto dest = Solid(8, 8, 0x050505);
    grey->CopyZoomedWithAlpha(*dest, 0, 0, 4, 4, 0, 0, 4, 4, rfNone, 255, 1.0);
    EXPECT_EQ(dest->GetPixel24(1, 1), UnpackRGB(0x050505));
    EXPECT_EQ(dest->GetAlphaPixel(1, 1), 255);
    grey->CopyZoomedWithAlpha(*dest, 0, 0, 8, 8, 0, 0, 4, 4, rfTriangle, 255, 1.0);
    EXPECT_EQ(dest->GetPixel24(4, 4), (TPVRGB{90, 90, 90}));

    auto bits = std::make_unique<TPVBitmap>(8, 1, pv1g);
    bits->Scanline(0)[0] = 0x40;  // column 1 white
    auto out = Solid(16, 2, 0x777777);
    bits->CopyZoomedWithAlpha(*out, 0, 0, 16, 2, 0, 0, 8, 1, rfNone, 255, 1.0);
    EXPECT_EQ(out->GetPixel24(0, 1), (TPVRGB{0, 0, 0}));
    EXPECT_EQ(out->GetPixel24(3, 1), (TPVRGB{255, 255, 255}));
}

TEST(CopyZoomedWithAlpha, ReadsNothingOutsideTheSource)
{
    auto source = Pattern(10, 10);
    auto dest = Solid(20, 20, 0x0A0B0C);
    source->CopyZoomedWithAlpha(*dest, 0, 0, 10, 10, 6, 6, 10, 10, rfNone, 255, 1.0);
    EXPECT_EQ(dest->GetPixel24(3, 3), source->GetPixel24(9, 9));
    EXPECT_EQ(dest->GetPixel24(4, 3), UnpackRGB(0x0A0B0C));
    EXPECT_EQ(dest->GetPixel24(3, 4), UnpackRGB(0x0A0B0C));
    source->GetAlphaChannel()->Fill(100);
    source->AlphaChannel->Full = false;
    source->CopyZoomedWithAlpha(*dest, 0, 0, 20, 20, 6, 6, 10, 10, rfNone, 255, 1.0);
    EXPECT_EQ(dest->GetPixel24(7, 7), source->GetPixel24(9, 9));
    EXPECT_EQ(dest->GetPixel24(8, 7), UnpackRGB(0x0A0B0C));
}

TEST(MergeWithAlpha, CombinesTheTwoAlphas)
{
    const struct {
        const char* name;
        int sourceAlpha, destAlpha, transparency;
        double opacity;
        TPVRenderOperation operation;
        int expectedColour, expectedAlpha;
    } cases[] = {
        {"an opaque source replaces", 255, 90, 255, 1.0, pvroCopy, 200, 255},
        {"alpha 0 leaves a visible pixel alone", 0, 90, 255, 1.0, pvroCopy, 100, 90},
        {"alpha 0 onto alpha 0 writes the combined colour", 0, 0, 255, 1.0, pvroCopy, 200, 0},
        {"the combined colour of an operation", 0, 0, 255, 1.0, pvroMultiply, 200 * 100 >> 8, 0},
        {"onto alpha 0 the alpha is the source's", 128, 0, 255, 1.0, pvroCopy, 200, 128},
        // as = 128 / 255, ed = 1 - as: 200 as + 100 ed = 150.2.
        {"half over opaque", 255, 255, 128, 1.0, pvroCopy, 150, 255},
        // as = 0.4, ed = 0.6 x 128 / 255: a = 0.7012, (80 + 30.12) / a = 157.05, a x 255 = 178.8.
        {"opacity over half", 255, 128, 255, 0.4, pvroCopy, 157, 179},
    };
    for (const auto& c : cases) {
        auto source = Solid(4, 4, 0xC8C8C8, c.sourceAlpha);
        auto dest = Solid(6, 6, 0x646464, c.destAlpha);
        dest->MergeWithAlpha(*source, 1, 1, -1, -1, c.transparency, rfNone, c.operation, false, 0, 0, c.opacity);
        const auto v = static_cast<std::uint8_t>(c.expectedColour);
        EXPECT_EQ(dest->GetPixel24(2, 2), (TPVRGB{v, v, v})) << c.name;
        EXPECT_EQ(dest->GetAlphaPixel(2, 2), c.expectedAlpha) << c.name;
        EXPECT_EQ(dest->GetPixel24(0, 0), UnpackRGB(0x646464)) << c.name;
        EXPECT_EQ(dest->GetPixel24(5, 5), UnpackRGB(0x646464)) << c.name;
    }
}

TEST(MergeWithAlpha, ClipsAtTheDestinationAndReadsOnlyTheSource)
{
    auto source = Pattern(40, 5);
    auto dest = Solid(20, 5, 0);
    dest->MergeWithAlpha(*source, -10, 0, -1, -1, 255, rfNone, pvroCopy, false, 3, 0, 1.0);
    EXPECT_EQ(dest->GetPixel24(0, 0).b, 13) << "column 0 takes source column 10 + SrcX";
    EXPECT_EQ(dest->GetPixel24(19, 4).b, 32);

    // A merge area reaching past the source draws what the source has.
    auto small = Pattern(4, 4);
    auto wide = Solid(10, 10, 0x010101);
    wide->MergeWithAlpha(*small, 0, 0, 8, 8, 255, rfNone, pvroCopy, false, 2, 2, 1.0);
    EXPECT_EQ(wide->GetPixel24(1, 1), small->GetPixel24(3, 3));
    EXPECT_EQ(wide->GetPixel24(2, 1), UnpackRGB(0x010101));

    // Resize scales the source to the merge size first.
    auto resized = Solid(8, 8, 0);
    resized->MergeWithAlpha(*small, 0, 0, 8, 8, 255, rfNone, pvroCopy, true, 0, 0, 1.0);
    EXPECT_EQ(resized->GetPixel24(7, 7), small->GetPixel24(3, 3));
}
