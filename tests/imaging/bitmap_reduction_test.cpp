// Changing a picture's format to one bit a pixel by threshold, and from colour to a palette.
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

class BitmapReductionTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Needed by the cases that keep a picture in pvFile. The slash is added because path()
        // ends without one.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Looks at red alone, which is enough for one-bit pictures, whose pixels are pure black or pure
// white.
bool White(TPVBitmap& bitmap, int x, int y)
{
    return bitmap.GetPixelAsRGB(x, y).r == 255;
}

// Two dark columns and two light ones, in the given format, kept where asked.
void Columns(TPVBitmap& bitmap, TPVPixelFormat format, TPVLocation location = pvMemory)
{
    bitmap.SetLocationField(location);
    // Zero forces the rows into a file; 2^40 bytes keeps them out of one. The shift is done in 64
    // bits because an int could not hold the result.
    bitmap.MemoryThreshold = location == pvFile ? 0 : std::int64_t{1} << 40;
    ASSERT_TRUE(bitmap.Allocate(4, 3, pv24RGB));
    // Column 0 is 0x201008 throughout, while column 1 adds x * y and gives 0x201008, 0x201009 and
    // 0x20100A. With the light colour that makes four distinct colours. The dark mean is about 19
    // and the light one 224, far from any middle threshold.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.SetPixel24(x, y, x < 2 ? 0x201008 + static_cast<std::uint32_t>(x * y) : 0xE0F0D0);
    // Set before the conversion, since SetPixelFormat reads the mode; callers that want the
    // threshold switch to 1 afterwards.
    bitmap.MonoConversion = 0;
    bitmap.SetPixelFormat(format);
    ASSERT_EQ(bitmap.GetPixelFormat(), format);
}

TEST_F(BitmapReductionTest, OneBitByThresholdFromEveryFormat)
{
    // The mean colour decides: dark columns black, light ones white, whatever the format. Formats that the threshold
    // cannot read itself are turned into pv24RGB first.
    const struct {
        TPVPixelFormat format;
        // The format the source has after being copied from: CopyFromPVBitmap converts the source
        // itself, not a private copy, when the threshold cannot read it.
        TPVPixelFormat sourceAfter;
    } cases[] = {{pv24RGB, pv24RGB}, {pv8g, pv8g},      {pv16g, pv16g},     {pv32f, pv32f},
                 {pv8p, pv8p},       {pvCMYK, pv24RGB}, {pvRGB48, pv24RGB}, {pv32RGB, pv24RGB}};
    for (const auto& [format, sourceAfter] : cases) {
        TPVBitmap bitmap;
        Columns(bitmap, format);
        bitmap.MonoConversion = 1;
        bitmap.SetPixelFormat(pv1g);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv1g) << "from " << int(format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(White(bitmap, x, y), x >= 2) << "from " << int(format) << " at " << x << "," << y;

        TPVBitmap source;
        Columns(source, format);
        // The target is already one bit deep and of the same size, so the reduction takes place
        // inside the copy instead of in SetPixelFormat.
        TPVBitmap target(4, 3, pv1g);
        target.MonoConversion = 1;
        target.CopyFromPVBitmap(source);
        EXPECT_EQ(source.GetPixelFormat(), sourceAfter) << "from " << int(format);
        EXPECT_TRUE(White(target, 3, 2)) << "from " << int(format);
        EXPECT_FALSE(White(target, 0, 2)) << "from " << int(format);
    }
}

TEST_F(BitmapReductionTest, OneBitByThresholdInEveryStorage)
{
    for (TPVLocation location : {pvMemory, pvFile, pvTBitmap}) {
        TPVBitmap bitmap;
        Columns(bitmap, pv24RGB, location);
        // Columns makes no alpha channel, so this call has to supply one. The value 40 must
        // survive, because reducing the picture to one bit must not reduce its alpha.
        bitmap.GetAlphaChannel()->SetPixel8(1, 1, 40);
        bitmap.MonoConversion = 1;
        bitmap.SetPixelFormat(pv1g);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv1g) << int(location);
        EXPECT_EQ(bitmap.Location(), location);
        if (location == pvTBitmap) {
            // The raster image behind the picture must change depth too, not just the format
            // field.
            EXPECT_EQ(bitmap.VclBitmap()->Bits(), 1);
        }
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(White(bitmap, x, 2), x >= 2) << int(location) << " column " << x;
        ASSERT_TRUE(bitmap.HasAlphaChannel());
        EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(1, 1), 40);
    }
}

TEST_F(BitmapReductionTest, DitherOfARasterImageKeepsNearWhiteWhite)
{
    // Rows in a raster image dither as the processing routines do; elsewhere the plain grey dither applies.
    const struct {
        TPVLocation location;
        // Expected white pixels out of 64 for a fill of 0xFB: none turn black in a raster image,
        // two do in memory.
        int white;
    } cases[] = {{pvTBitmap, 64}, {pvMemory, 62}};
    for (const auto& [location, white] : cases) {
        TPVBitmap bitmap;
        bitmap.SetLocationField(location);
        bitmap.MemoryThreshold = std::int64_t{1} << 40;
        ASSERT_TRUE(bitmap.Allocate(8, 8, pv24RGB));
        bitmap.Fill(0xFBFBFB);
        // Mode 0 selects the dither; the threshold would turn this whole picture white.
        bitmap.MonoConversion = 0;
        bitmap.SetPixelFormat(pv1g);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv1g);
        int count = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                count += White(bitmap, x, y);
        EXPECT_EQ(count, white) << int(location);
    }
}

TEST_F(BitmapReductionTest, ColourToPaletteKeepsFewColoursExactly)
{
    for (TPVLocation location : {pvMemory, pvFile, pvTBitmap}) {
        TPVBitmap bitmap;
        Columns(bitmap, pv24RGB, location);
        // Holds the distinct colours, four here, packed into one integer each. Its size is later
        // used as the index of the first unused palette entry.
        std::set<std::uint32_t> before;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const TPVRGB c = bitmap.GetPixel24(x, y);
                before.insert(c.b | c.g << 8 | c.r << 16);
            }
        // Taken before the conversion, which replaces the pixels by palette indexes.
        TPVRGB expected[4][3];
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                expected[x][y] = bitmap.GetPixel24(x, y);
        bitmap.SetPixelFormat(pv8p);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv8p) << int(location);
        EXPECT_EQ(bitmap.Location(), location);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(bitmap.GetPixelAsRGB(x, y), expected[x][y]) << int(location) << " at " << x << "," << y;
        // Starts as a colour other than black, so that black below shows the entry was really
        // read.
        TPVRGB beyond{1, 1, 1};
        bitmap.GetPaletteColor(static_cast<int>(before.size()), beyond);
        EXPECT_EQ(beyond, TPVRGB{}) << "entries beyond the colours found are black";
        if (location == pvTBitmap) {
            EXPECT_EQ(bitmap.VclBitmap()->Bits(), 8);
        }
    }

    // PaletteUsed limits the colours: two entries for three colours, every pixel on its nearest entry.
    TPVBitmap three(3, 1, pv24RGB);
    three.SetPixel24(0, 0, 0x000000);
    three.SetPixel24(1, 0, 0xFFFFFF);
    three.SetPixel24(2, 0, 0x101010);
    // Must be set before the conversion. With two entries, 0x000000 and 0x101010 have to share
    // one, while white keeps its own and comes back exactly.
    three.PaletteUsed = 2;
    three.SetPixelFormat(pv8p);
    ASSERT_EQ(three.GetPixelFormat(), pv8p);
    EXPECT_EQ(three.GetPixel8(0, 0), three.GetPixel8(2, 0));
    EXPECT_NE(three.GetPixel8(0, 0), three.GetPixel8(1, 0));
    EXPECT_EQ(three.GetPixelAsRGB(1, 0), (TPVRGB{255, 255, 255}));
}

}  // namespace
