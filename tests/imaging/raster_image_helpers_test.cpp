/*
 * Checks the RasterImage and TPVBitmap helpers on small pictures whose expected bytes can be
 * worked out by hand. The RasterImage tests read rows through Row, so they also pin down bit
 * order, row padding and separate pixel storage. The TPVBitmap tests share a fixture that gives
 * the library a temporary folder, since a bitmap with MemoryThreshold 0 keeps its pixels in a
 * file. The threshold must be set before Allocate, and Location is then checked so that a file
 * case cannot quietly run in memory.
 */
#include "imaging/bitmap.h"
#include "imaging/bitmap_helpers.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "imaging/raster_image_helpers.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(RasterImageHelpersTest, DepthsGiveTheirBitsFormatsAndRowLengths)
{
    // rowOf10 is the length of a 10-pixel row rounded up to 4 bytes: 1 bit needs 2 bytes and takes
    // 4, 4 bits need 5 and take 8, 24 bits need 30 and take 32. Depth 15 is stored in 2 bytes a
    // pixel, hence 20. Device and Custom have no fixed size and give 0.
    const struct {
        RasterDepth depth;
        int bits;
        TPVPixelFormat format;
        std::int64_t rowOf10;
    } cases[] = {
        {RasterDepth::Device, 0, pv24RGB, 0},   {RasterDepth::Bits1, 1, pv1g, 4},
        {RasterDepth::Bits4, 4, pv8p, 8},       {RasterDepth::Bits8, 8, pv8p, 12},
        {RasterDepth::Bits15, 15, pv24RGB, 20}, {RasterDepth::Bits16, 16, pv24RGB, 20},
        {RasterDepth::Bits24, 24, pv24RGB, 32}, {RasterDepth::Bits32, 32, pv24RGB, 40},
        {RasterDepth::Custom, 0, pv24RGB, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.depth));
        EXPECT_EQ(PixelFormatBits(c.depth), c.bits);
        EXPECT_EQ(VclPixelFormatToPV(c.depth), c.format);
        EXPECT_EQ(VclRowBytes(10, c.depth), c.rowOf10);
    }
    // The library's own formats keep their table.
    EXPECT_EQ(PixelFormatBits(pvRGB48), 48);
    // An image whose depth was never set reports Device; SetBits then decides the answer, with no
    // size needed.
    RasterImage image;
    EXPECT_EQ(RasterImageDepth(image), RasterDepth::Device);
    ASSERT_TRUE(image.SetBits(8));
    EXPECT_EQ(RasterImageDepth(image), RasterDepth::Bits8);
}

TEST(RasterImageHelpersTest, ExpandsOneBitRowsToBlackAndWhiteAndReportsProgress)
{
    RasterImage mono;
    ASSERT_TRUE(mono.SetBits(1));
    ASSERT_TRUE(mono.SetSize(10, 3));
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so pixels 0 and 2 are set. In the
    // next line byte 1 starts at pixel 8, and 0x40 sets the second bit.
    mono.Row(0)[0] = 0xA0;  // white, black, white
    mono.Row(2)[1] = 0x40;  // pixel 9

    RasterImage wide;
    std::vector<int> reported;
    ProgressRec progress;
    progress.OnProgress = [&](void*, int percent) { reported.push_back(percent); };
    ASSERT_TRUE(ExpandTBitmap1To24(mono, wide, progress));
    ASSERT_EQ(wide.Bits(), 24);
    ASSERT_EQ(wide.Width(), 10);
    ASSERT_EQ(wide.Height(), 3);
    const std::uint8_t expected0[9] = {255, 255, 255, 0, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(wide.Row(0), expected0, 9), 0);
    // Three bytes a pixel put pixel 9 at byte 27 and its clear neighbour, pixel 8, at byte 24.
    EXPECT_EQ(wide.Row(2)[27], 255);
    EXPECT_EQ(wide.Row(2)[24], 0);
    EXPECT_EQ(reported, (std::vector<int>{28, 57, 85}));  // trunc(100 / 3.5 x k)

    RasterImage colour;
    ASSERT_TRUE(colour.SetBits(24));
    ASSERT_TRUE(colour.SetSize(2, 2));
    // A source that is not one-bit is refused before the target is touched, so wide keeps its
    // earlier width of 10. The progress argument may be left out.
    EXPECT_FALSE(ExpandTBitmap1To24(colour, wide));
    EXPECT_EQ(wide.Width(), 10);
}

TEST(RasterImageHelpersTest, CopiesAreExactAndAnEmptySourceGivesOnePixel)
{
    RasterImage source;
    ASSERT_TRUE(source.SetBits(8));
    ASSERT_TRUE(source.SetSize(5, 4));
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[9] = qRgb(1, 2, 3);
    source.SetColorTable(table);
    // The loop covers BytesPerLine, not just the 5 pixels, so the padding is compared as well.
    // With rows of 8 bytes the values run from 0 to 31 without a repeat, and a swapped row or
    // shifted byte would show.
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < source.BytesPerLine(); ++i)
            source.Row(y)[i] = static_cast<std::uint8_t>(y * 8 + i);

    // The target starts with another depth and a larger size, so the checks prove that both are
    // replaced, not merged.
    RasterImage dest;
    ASSERT_TRUE(dest.SetBits(24));
    ASSERT_TRUE(dest.SetSize(30, 30));
    ASSERT_TRUE(CopyTBitmapPixels(source, dest));
    EXPECT_EQ(dest.Bits(), 8);
    EXPECT_EQ(dest.Width(), 5);
    EXPECT_EQ(dest.Height(), 4);
    EXPECT_EQ(dest.ColorTable(), source.ColorTable());
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(dest.Row(y), source.Row(y), source.BytesPerLine()), 0) << y;

    const auto clone = CloneTBitmap(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Width(), 5);
    EXPECT_EQ(std::memcmp(clone->Row(3), source.Row(3), source.BytesPerLine()), 0);
    // Equal bytes at a different address: the clone has pixels of its own, and writing to one
    // image leaves the other alone.
    EXPECT_NE(clone->Row(0), source.Row(0));

    // Only the depth is set here. The copy must still succeed, and it takes that depth with a size
    // of 1 x 1 in place of the old 5 x 4 picture.
    RasterImage empty;
    ASSERT_TRUE(empty.SetBits(1));
    ASSERT_TRUE(CopyTBitmapPixels(empty, dest));
    EXPECT_EQ(dest.Width(), 1);
    EXPECT_EQ(dest.Height(), 1);
    EXPECT_EQ(dest.Bits(), 1);
}

class BitmapHelpersTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an
        // unusable folder.
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    // Deleted with the fixture, after the bitmaps local to a test body are gone and have let go of
    // their files.
    QTemporaryDir folder;
};

TEST_F(BitmapHelpersTest, TransparentPixelsTakeTheColourInEveryStorage)
{
    for (std::int64_t threshold : {std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(threshold);
        TPVBitmap bitmap;
        bitmap.MemoryThreshold = threshold;
        ASSERT_TRUE(bitmap.Allocate(4, 3, pv24RGB));
        ASSERT_EQ(bitmap.Location(), threshold == 0 ? pvFile : pvMemory);
        bitmap.Fill(0x808080);
        FillTransparentPixels(bitmap, 0x112233);  // no alpha channel: an opaque one, nothing changes
        ASSERT_TRUE(bitmap.HasAlphaChannel());
        EXPECT_EQ(bitmap.GetPixelAsRGB(0, 0), (TPVRGB{128, 128, 128}));

        bitmap.SetAlphaPixel(1, 2, 0);
        // Alpha 1 is the nearest value to transparent that must stay: only alpha 0 takes the
        // colour, and nothing is blended.
        bitmap.SetAlphaPixel(2, 2, 1);
        FillTransparentPixels(bitmap, 0x112233);
        // The colour's lowest byte comes back in the first field of TPVRGB, so 0x112233 reads as
        // 0x33, 0x22, 0x11.
        EXPECT_EQ(bitmap.GetPixelAsRGB(1, 2), (TPVRGB{0x33, 0x22, 0x11}));
        EXPECT_EQ(bitmap.GetPixelAsRGB(2, 2), (TPVRGB{128, 128, 128}));
        EXPECT_EQ(bitmap.GetPixelAsRGB(1, 1), (TPVRGB{128, 128, 128}));
    }
    // A grey picture is passed over entirely, without even the opaque alpha channel that a pv24RGB
    // one receives.
    TPVBitmap grey(2, 2, pv8g);
    FillTransparentPixels(grey, 0);
    EXPECT_FALSE(grey.HasAlphaChannel());
}

TEST_F(BitmapHelpersTest, InvertsRowsOverAnEvenNumberOfBytes)
{
    TPVBitmap bitmap;
    // Must come before Allocate, which fixes the row length. Rows padded to 4 bytes would have an
    // even length, and the odd last byte could not be tested.
    bitmap.SetRowAlignment(8);
    ASSERT_TRUE(bitmap.Allocate(3, 2, pv8g));  // rows of 3 bytes: the last byte stays
    bitmap.Fill(0x0F);
    InvertBitmapBits(bitmap);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(bitmap.Scanline(y)[0], 0xF0);
        EXPECT_EQ(bitmap.Scanline(y)[1], 0xF0);
        EXPECT_EQ(bitmap.Scanline(y)[2], 0x0F);
    }
}

TEST_F(BitmapHelpersTest, EqualPicturesAgreeInSizeRowsPaddingAndAlpha)
{
    auto make = [](int width) {
        auto bitmap = std::make_unique<TPVBitmap>(width, 3, pv8g);
        bitmap->Fill(7);
        return bitmap;
    };
    auto a = make(5);
    auto b = make(5);
    EXPECT_TRUE(BitmapsEqual(*a, *b));
    // The 5 pixels use bytes 0 to 4, so byte 7 is padding. The same XOR two lines down restores
    // it.
    b->Scanline(2)[7] ^= 1;  // padding counts
    EXPECT_FALSE(BitmapsEqual(*a, *b));
    b->Scanline(2)[7] ^= 1;
    // Now only one picture has an alpha channel, which is a difference in itself. Next both have
    // one but disagree in a single value (255 against 9), and at last they match.
    a->SetAlphaPixel(0, 0, 255);
    EXPECT_FALSE(BitmapsEqual(*a, *b));
    b->SetAlphaPixel(0, 0, 9);
    EXPECT_FALSE(BitmapsEqual(*a, *b));
    b->SetAlphaPixel(0, 0, 255);
    EXPECT_TRUE(BitmapsEqual(*a, *b));
    EXPECT_FALSE(BitmapsEqual(*a, *make(6)));

    // Two file-stored pictures compare row by row.
    TPVBitmap c, d;
    c.MemoryThreshold = d.MemoryThreshold = 0;
    ASSERT_TRUE(c.Allocate(5, 3, pv8g));
    ASSERT_TRUE(d.Allocate(5, 3, pv8g));
    ASSERT_EQ(c.Location(), pvFile);
    EXPECT_TRUE(BitmapsEqual(c, d));
    // Both corners are inclusive, so this changes just the last pixel of the last row; a
    // comparison that stops early would miss it.
    d.FillRect(4, 2, 4, 2, 1);
    EXPECT_FALSE(BitmapsEqual(c, d));
}

}  // namespace
