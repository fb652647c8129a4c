/*
 * Converts pictures to pvCIELab and back and compares the stored bytes with what RGBToLab and
 * LabToRGB give for one colour at a time, so those two functions are the yardstick for the
 * whole-picture conversion. A test fills a picture, switches it with SetPixelFormat and reads the
 * result through LabAt or the pixel getters. The way back is checked against the converted Lab
 * value rather than the first colour, because rounding to bytes may lose a little. The fixture's
 * SetUp must run first, as it names the folder for pictures kept in files.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/lab_colour.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BitmapLabConversionTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no picture is made
        // without a usable folder.
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Colours packed as 65536 × red + 256 × green + blue.
const std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFEDCBA};
constexpr int kCount = static_cast<int>(std::size(kColours));

// Packs the three bytes of a Lab pixel with the first in the lowest place, the layout RGBToLab
// returns, so the two compare directly. Bytes 254, 0, 0 give 254. The picture must already be
// pvCIELab, since the step is 3 bytes a pixel.
std::uint32_t LabAt(TPVBitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
    return p[0] | p[1] << 8 | p[2] << 16;
}

TEST_F(BitmapLabConversionTest, ColourPicturesGoToLabAndBackInEveryStorage)
{
    // The same steps run with the rows in a file and in memory, as the conversion must not depend
    // on where they lie.
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "file" : "memory");
        TPVBitmap bitmap;
        // The storage is settled before Allocate: a threshold of 0 sends even this tiny picture to
        // a file.
        if (inFile)
            bitmap.MemoryThreshold = 0;
        else
            bitmap.SetLocationField(pvMemory);
        ASSERT_TRUE(bitmap.Allocate(kCount, 3, pv24RGB));
        // Each row starts one colour further on, so row 1 begins with 0xFFFFFF and a row written
        // in another's place is noticed.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < kCount; ++x)
                bitmap.SetPixel24(x, y, kColours[(x + y) % kCount]);
        bitmap.GetAlphaChannel()->SetPixel8(1, 2, 40);

        bitmap.SetPixelFormat(pvCIELab);
        ASSERT_EQ(bitmap.GetPixelFormat(), pvCIELab);
        EXPECT_EQ(bitmap.Location(), inFile ? pvFile : pvMemory);
        ASSERT_TRUE(bitmap.HasAlphaChannel());
        EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(1, 2), 40);
        // The Lab values are kept because the picture itself is overwritten by the next
        // conversion, whose result is derived from them.
        std::uint32_t lab[3][kCount];
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < kCount; ++x) {
                lab[y][x] = LabAt(bitmap, x, y);
                ASSERT_EQ(lab[y][x], RGBToLab(UnpackRGB(kColours[(x + y) % kCount]))) << x << ", " << y;
                EXPECT_EQ(bitmap.GetPixelAsRGB(x, y), LabToRGB(lab[y][x]));
            }
        EXPECT_EQ(lab[0][0], 0u) << "black";

        // Returning to four bytes a pixel instead of three also tests a change of row length; the
        // added fourth byte must be 255.
        bitmap.SetPixelFormat(pv32RGB);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv32RGB);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < kCount; ++x) {
                const std::uint8_t* p = bitmap.Scanline(y) + 4 * x;
                // TPVRGB lists blue, green, red, the order of the bytes in the row.
                const TPVRGB back{p[0], p[1], p[2]};
                ASSERT_EQ(back, LabToRGB(lab[y][x])) << x << ", " << y;
                ASSERT_EQ(p[3], 255);
            }
    }
}

TEST_F(BitmapLabConversionTest, ATallPictureSharedOutAmongCoresGivesEveryRowItsOwnPixels)
{
    // Tall enough for bands of rows on several threads, with an odd height that the bands do not divide.
    Settings().ProcessorCoreCount = 7;
    const int width = 29, height = 301;
    TPVBitmap bitmap;
    bitmap.SetLocationField(pvMemory);
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    // Gives a colour from the position alone, so it can be computed again after the picture has
    // changed. The mask keeps 24 bits: x = 28, y = 0 gives 0x136D8C4, cut to 0x36D8C4.
    const auto colourAt = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 0x0B1A07 + y * 0x010305) & 0xFFFFFF;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colourAt(x, y));
    bitmap.SetPixelFormat(pvCIELab);
    ASSERT_EQ(bitmap.GetPixelFormat(), pvCIELab);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(LabAt(bitmap, x, y), RGBToLab(UnpackRGB(colourAt(x, y)))) << x << ", " << y;
    // The expected colour makes both conversions, since a byte-sized Lab value need not return the
    // exact starting colour.
    bitmap.SetPixelFormat(pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bitmap.GetPixelAsRGB(x, y), LabToRGB(RGBToLab(UnpackRGB(colourAt(x, y))))) << x << ", " << y;
}

TEST_F(BitmapLabConversionTest, OtherFormatsGoThroughColour)
{
    // Grey to Lab and Lab to grey each go through pv24RGB, and a source handed over is left in that format.
    TPVBitmap grey(2, 1, pv8g);
    // A grey level counts as three equal channels, so 128 must give the Lab value of {128, 128,
    // 128}.
    grey.SetPixel8(0, 0, 128);
    grey.SetPixel8(1, 0, 255);
    grey.SetPixelFormat(pvCIELab);
    ASSERT_EQ(grey.GetPixelFormat(), pvCIELab);
    EXPECT_EQ(LabAt(grey, 0, 0), RGBToLab({128, 128, 128}));
    EXPECT_EQ(LabAt(grey, 1, 0), RGBToLab({255, 255, 255}));

    TPVBitmap lab(2, 1, pvCIELab);
    std::uint8_t* row = lab.Scanline(0);
    // Two pixels that differ in the first byte only, one at each end of its range; they must come
    // out as grey 255 and 0.
    const std::uint8_t pixels[6] = {255, 0, 0, 0, 0, 0};
    std::copy(pixels, pixels + 6, row);
    TPVBitmap into(2, 1, pv8g);
    into.CopyFromPVBitmap(lab);
    EXPECT_EQ(lab.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(into.GetPixel8(0, 0), 255) << "L 255 is white";
    EXPECT_EQ(into.GetPixel8(1, 0), 0);
}

TEST_F(BitmapLabConversionTest, APictureInMemoryIsConvertedWhereItIsAsEachPixelAlone)
{
    // A width that the row routines' blocks of pixels do not divide, and colours from black through the darkest ones
    // (whose L*a*b* bytes take the straight part of the curve) to white; the rows stay where they were.
    const int width = 131, height = 19;
    TPVBitmap bitmap;
    bitmap.SetLocationField(pvMemory);
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    // Every third row is a grey ramp: row 0 starts at black, and in row 18 the level (129 + 126) %
    // 256 = 255 gives white. The other rows mix the channels.
    const auto colourAt = [](int x, int y) {
        const std::uint32_t level = static_cast<std::uint32_t>(x + 7 * y) % 256;
        return y % 3 == 0 ? level * 0x010101 : static_cast<std::uint32_t>(x * 0x0B1A07 + y * 0x2F0113) & 0xFFFFFF;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colourAt(x, y));
    // Both formats use 3 bytes a pixel, so the rows fit where they are; this address must be
    // unchanged after each conversion.
    const std::uint8_t* rows = bitmap.Scanline(0);
    // One core and four must give the same bytes.
    for (const int cores : {1, 4}) {
        Settings().ProcessorCoreCount = cores;
        bitmap.SetPixelFormat(pvCIELab);
        ASSERT_EQ(bitmap.GetPixelFormat(), pvCIELab);
        EXPECT_EQ(bitmap.Scanline(0), rows);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(LabAt(bitmap, x, y), RGBToLab(UnpackRGB(colourAt(x, y)))) << x << ", " << y;
        bitmap.SetPixelFormat(pv24RGB);
        ASSERT_EQ(bitmap.GetPixelFormat(), pv24RGB);
        EXPECT_EQ(bitmap.Scanline(0), rows);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(bitmap.GetPixel24(x, y), LabToRGB(RGBToLab(UnpackRGB(colourAt(x, y))))) << x << ", " << y;
                // The next round starts from the colours that came back.
                bitmap.SetPixel24(x, y, colourAt(x, y));
            }
    }
}

}  // namespace
