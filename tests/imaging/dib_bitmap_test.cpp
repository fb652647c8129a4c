/*
 * Checks a picture that holds 1-bit or 24-bit rows, from allocation through copying to drawing.
 * Each test builds its own pictures, but order matters inside a test: refused calls come after a
 * successful Allocate, so the old size and bytes can be seen to survive. The last test reaches the
 * same memory both through Scanline and through the canvas.
 */
#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

TEST(DibBitmapTest, AllocatesZeroedOneAndTwentyFourBitPicturesAndRefusesTheRest)
{
    TPVDibbitmap dib;
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.GetPixelFormat(), pvNone);

    ASSERT_TRUE(dib.Allocate(13, 5, 24));
    EXPECT_EQ(dib.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(dib.GetRowLen(), 40);  // 39 bytes padded to whole words
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(dib.Scanline(y)[i], 0);

    TPVBaseBitmap& base = dib;
    // Through the base reference the third argument is a pixel format; the width of 13 that
    // follows shows the refused call kept the 24-bit picture.
    EXPECT_FALSE(base.Allocate(4, 4, pv8g));
    EXPECT_EQ(dib.GetWidth(), 13);
    ASSERT_TRUE(base.Allocate(33, 2, pv1g));
    EXPECT_EQ(dib.GetBitCount(), 1);
    // 33 pixels of one bit need two 32-bit words, so a row takes 8 bytes.
    EXPECT_EQ(dib.GetRowLen(), 8);
    EXPECT_EQ(dib.Image()->ColorTable().value(1), qRgb(255, 255, 255));
    EXPECT_EQ(dib.Image()->ColorTable().value(0), qRgb(0, 0, 0));

    // A size of 0 leaves the picture as it was; so does a depth the picture cannot hold.
    dib.Scanline(1)[0] = 0xA5;
    EXPECT_FALSE(dib.Allocate(0, 7, 1));
    EXPECT_FALSE(dib.Allocate(7, 7, 8));
    EXPECT_EQ(dib.GetWidth(), 33);
    EXPECT_EQ(dib.Scanline(1)[0], 0xA5);

    dib.FreeDIB();
    EXPECT_EQ(dib.GetWidth(), 0);
    EXPECT_EQ(dib.GetBitCount(), 0);
    EXPECT_EQ(dib.Bits(), nullptr);
    EXPECT_EQ(dib.Canvas(), nullptr);
}

TEST(DibBitmapTest, HasNoPaletteAndCannotBeResized)
{
    TPVDibbitmap dib;
    ASSERT_TRUE(dib.Allocate(2, 2, 1));
    TPVBaseBitmap& base = dib;
    // Starts with non-default values, so the comparison fails if GetPaletteColor leaves its
    // argument untouched.
    TPVRGB colour{1, 2, 3};
    base.GetPaletteColor(1, colour);
    EXPECT_EQ(colour, TPVRGB{});
    EXPECT_EQ(base.GetPalette(), nullptr);
    EXPECT_EQ(base.GetPaletteLength(), 0);
    try {
        base.SetWidth(5);
        FAIL() << "SetWidth did not throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot resize TPVDibBitmap");
    }
    EXPECT_THROW(base.SetHeight(5), std::runtime_error);
    EXPECT_EQ(dib.GetWidth(), 2);
}

TEST(DibBitmapTest, AssignCopiesAnotherDibAndIgnoresOtherPictures)
{
    TPVDibbitmap source;
    ASSERT_TRUE(source.Allocate(5, 3, 24));
    // Row y starts at 16 * y and i stays below 16, so no two bytes are alike and a swapped row
    // would show.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i)
            source.Scanline(y)[i] = static_cast<std::uint8_t>(y * 16 + i);

    TPVDibbitmap copy;
    copy.Assign(source);
    ASSERT_EQ(copy.GetWidth(), 5);
    ASSERT_EQ(copy.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(copy.Scanline(y), source.Scanline(y), 15), 0) << y;
    EXPECT_NE(copy.Bits(), source.Bits());

    TPVBitmap other(4, 4, pv24RGB);
    other.Fill(0xFFFFFF);
    copy.Assign(other);
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(copy.Scanline(0)[1], 1);
}

TEST(DibBitmapTest, DrawingOnItsCanvasChangesTheRowsScanlineGives)
{
    for (int bits : {1, 24}) {
        SCOPED_TRACE(bits);
        TPVDibbitmap dib;
        ASSERT_TRUE(dib.Allocate(20, 10, bits));
        RasterCanvas* canvas = dib.Canvas();
        ASSERT_NE(canvas, nullptr);
        canvas->Brush.Color = 0xFFFFFF;
        canvas->FillRect(2, 3, 4, 4);  // columns 2 and 3 of row 3
        // At 1 bit the highest bit is the leftmost pixel, so x = 2 is mask 0x20 of byte 0; at 24
        // bits x * 3 + 1 is the pixel's middle byte, byte 7 for x = 2.
        for (int x = 0; x < 20; ++x) {
            const bool set = x == 2 || x == 3;
            if (bits == 1)
                EXPECT_EQ((dib.Scanline(3)[x / 8] & (0x80 >> (x % 8))) != 0, set) << x;
            else
                EXPECT_EQ(dib.Scanline(3)[x * 3 + 1], set ? 255 : 0) << x;
        }
        // Rows the library writes are what the canvas reads.
        if (bits == 1)
            dib.Scanline(7)[0] = 0x80;
        else
            std::memset(dib.Scanline(7), 255, 3);
        EXPECT_EQ(canvas->GetPixel(0, 7), 0xFFFFFF);
        EXPECT_EQ(canvas->GetPixel(0, 6), 0);
    }
}

}  // namespace
