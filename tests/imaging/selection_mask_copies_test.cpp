#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/selection_mask.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class SelectionMaskCopiesTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

/// The stored bytes of pixel (x, y); a one-bit pixel as 0 or 1.
std::vector<uint8_t> PixelBytes(TPVBitmap& bitmap, int x, int y)
{
    const uint8_t* row = bitmap.Scanline(y);
    if (bitmap.GetPixelFormat() == pv1g)
        return {static_cast<uint8_t>(row[x / 8] >> (7 - x % 8) & 1)};
    const int bytes = bitmap.GetBitCount() / 8;
    return std::vector<uint8_t>(row + x * bytes, row + (x + 1) * bytes);
}

/// Every byte of the picture set from its place and a seed, so that a pixel from the wrong place or picture shows.
void FillByPlace(TPVBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < bitmap.GetRowLen(); ++i)
            row[i] = static_cast<uint8_t>(seed + 7 * i + 31 * y);
    }
}

/// A mask of the given size and depth whose pixel (x, y) takes value(x, y); the box is set around what is set.
template <typename Value>
std::unique_ptr<TPVMask> MakeMask(int width, int height, int bits, Value value)
{
    auto mask = std::make_unique<TPVMask>();
    mask->AllocateBits(width, height, bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask->SetPixel(x, y, value(x, y));
    return mask;
}

TEST_F(SelectionMaskCopiesTest, AOneBitMaskCopiesWholePixelsOfEqualFormats)
{
    // Copied: every format but pv32RGB. The mask selects a checkerboard inside columns 1 … 4 and rows 1 … 3.
    auto mask = MakeMask(6, 5, 1, [](int x, int y) { return x >= 1 && x <= 4 && y >= 1 && y <= 3 && (x + y) % 2; });
    for (TPVPixelFormat format : {pv1g, pv8p, pv8g, pv16g, pv24RGB, pv32f, pvCMYK, pvRGB48, pvCIELab, pv32RGB}) {
        SCOPED_TRACE(static_cast<int>(format));
        TPVBitmap source(6, 5, format);
        TPVBitmap dest(6, 5, format);
        FillByPlace(source, 1);
        FillByPlace(dest, 100);
        TPVBitmap before(6, 5, format);
        FillByPlace(before, 100);
        mask->CopyWithMask(dest, source, false, false, false);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool copied = format != pv32RGB && mask->IsPixelSet(x, y);
                EXPECT_EQ(PixelBytes(dest, x, y), PixelBytes(copied ? source : before, x, y)) << x << ", " << y;
            }
    }
}

TEST_F(SelectionMaskCopiesTest, PicturesOfDifferentFormatsCopyNothing)
{
    auto mask = MakeMask(4, 4, 1, [](int, int) { return 1; });
    TPVBitmap source(4, 4, pv8g);
    TPVBitmap dest(4, 4, pv8p);
    FillByPlace(source, 1);
    FillByPlace(dest, 100);
    mask->CopyWithMask(dest, source, false, false, false);
    TPVBitmap before(4, 4, pv8p);
    FillByPlace(before, 100);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelBytes(dest, x, y), PixelBytes(before, x, y));
}

TEST_F(SelectionMaskCopiesTest, AnEightBitMaskBlendsSamplesAndCopiesIndicesAndBits)
{
    // Mask values by column: 0, 255, 255, 128, 1.
    const int values[] = {0, 255, 255, 128, 1};
    auto mask = MakeMask(5, 1, 8, [&](int x, int) { return values[x]; });
    struct Case {
        TPVPixelFormat format;
        int source, dest;  // every sample of the picture
        std::vector<int> expected;
    };
    const Case cases[] = {
        // A darker source arrives exactly at 255, a brighter one one below; 128 goes half the way (floored).
        {pv8g, 200, 100, {100, 199, 199, 150, 100}},
        {pv8g, 100, 200, {200, 100, 100, 150, 199}},
        {pv24RGB, 10, 240, {240, 10, 10, 125, 239}},
        // Indices and bits are not blended: they are copied wherever the mask is not 0.
        {pv8p, 7, 200, {200, 7, 7, 7, 7}},
        {pv1g, 1, 0, {0, 1, 1, 1, 1}},
        // Other formats are not copied by an eight-bit mask.
        {pv16g, 0x11, 0x99, {0x99, 0x99, 0x99, 0x99, 0x99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        TPVBitmap source(5, 1, c.format);
        TPVBitmap dest(5, 1, c.format);
        if (c.format == pv1g) {
            source.Scanline(0)[0] = c.source ? 0xFF : 0;
            dest.Scanline(0)[0] = c.dest ? 0xFF : 0;
        } else {
            std::memset(source.Scanline(0), c.source, static_cast<size_t>(source.GetRowLen()));
            std::memset(dest.Scanline(0), c.dest, static_cast<size_t>(dest.GetRowLen()));
        }
        mask->CopyWithMask(dest, source, false, false, false);
        for (int x = 0; x < 5; ++x)
            for (uint8_t byte : PixelBytes(dest, x, 0))
                EXPECT_EQ(byte, c.expected[x]) << x;
    }
}

TEST_F(SelectionMaskCopiesTest, TheAreaIsClippedToBothPicturesAtTheirOffsets)
{
    // The box is columns 2 … 9 and rows 1 … 6 of a 12 × 8 mask, all selected. Each picture is smaller than it needs
    // to be; the copy covers what the box, the mask and both pictures share, each pixel in its place.
    auto mask = MakeMask(12, 8, 1, [](int x, int y) { return x >= 2 && x <= 9 && y >= 1 && y <= 6; });
    struct Case {
        const char* name;
        bool destIsBox, sourceIsBox;
        int sourceWidth, sourceHeight, destWidth, destHeight;
    };
    const Case cases[] = {
        {"both hold the box, source too small", true, true, 5, 4, 8, 6},
        {"both hold the box, dest too small", true, true, 8, 6, 3, 2},
        {"source holds the box, dest the picture", false, true, 8, 6, 7, 5},
        {"dest holds the box, source the picture", true, false, 6, 4, 8, 6},
        {"both hold the picture, both too small", false, false, 5, 3, 4, 7},
        {"a picture that misses the box", false, false, 2, 8, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap source(c.sourceWidth, c.sourceHeight, pv8g);
        TPVBitmap dest(c.destWidth, c.destHeight, pv8g);
        FillByPlace(source, 1);
        dest.Fill(0);
        mask->CopyWithMask(dest, source, c.destIsBox, c.sourceIsBox, false);
        const int sx = c.sourceIsBox ? 2 : 0, sy = c.sourceIsBox ? 1 : 0;
        const int dx = c.destIsBox ? 2 : 0, dy = c.destIsBox ? 1 : 0;
        for (int y = 0; y < c.destHeight; ++y)
            for (int x = 0; x < c.destWidth; ++x) {
                const int mx = x + dx, my = y + dy;
                const bool inSource =
                    mx - sx >= 0 && mx - sx < c.sourceWidth && my - sy >= 0 && my - sy < c.sourceHeight;
                const int expected = mask->IsPixelSet(mx, my) && inSource ? source.GetPixel8(mx - sx, my - sy) : 0;
                EXPECT_EQ(dest.GetPixel8(x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F(SelectionMaskCopiesTest, AlphaFollowsTheSelectionOverTheBox)
{
    // The box is columns 1 … 4, rows 1 … 2; inside it, column 3 is unselected (one bit) or half (eight bits).
    for (int bits : {1, 8}) {
        SCOPED_TRACE(bits);
        auto mask = MakeMask(6, 4, bits, [&](int x, int y) {
            if (x < 1 || x > 4 || y < 1 || y > 2)
                return 0;
            return x == 3 ? (bits == 1 ? 0 : 128) : 255;
        });
        mask->SetPixel(4, 2, bits == 1 ? 1 : 60);
        for (bool sourceAlpha : {false, true}) {
            SCOPED_TRACE(sourceAlpha);
            TPVBitmap source(6, 4, pv24RGB);
            TPVBitmap dest(6, 4, pv24RGB);
            if (sourceAlpha)
                source.GetAlphaChannel()->Fill(200);
            dest.GetAlphaChannel()->Fill(77);
            mask->CopyWithMask(dest, source, false, false, true);
            const int alpha = sourceAlpha ? 200 : 255;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) {
                    int expected = 77;
                    if (x >= 1 && x <= 4 && y >= 1 && y <= 2)
                        expected =
                            bits == 1 ? (mask->IsPixelSet(x, y) ? alpha : 0) : std::min(alpha, mask->GetPixel(x, y));
                    EXPECT_EQ(dest.AlphaChannel->GetPixel8(x, y), expected) << x << ", " << y;
                }
            EXPECT_FALSE(dest.AlphaChannel->Full);
        }
    }
}

TEST_F(SelectionMaskCopiesTest, AlphaIsCopiedOnlyWhenAskedAndWhenEitherPictureHasIt)
{
    auto mask = MakeMask(3, 3, 1, [](int x, int) { return x == 1; });
    TPVBitmap source(3, 3, pv8g);
    TPVBitmap dest(3, 3, pv8g);
    mask->CopyWithMask(dest, source, false, false, true);
    EXPECT_FALSE(dest.HasAlphaChannel());

    source.GetAlphaChannel()->Fill(9);
    mask->CopyWithMask(dest, source, false, false, false);
    EXPECT_FALSE(dest.HasAlphaChannel());
    mask->CopyWithMask(dest, source, false, false, true);
    ASSERT_TRUE(dest.HasAlphaChannel());
    EXPECT_EQ(dest.AlphaChannel->GetPixel8(1, 1), 9);
    EXPECT_EQ(dest.AlphaChannel->GetPixel8(0, 1), 255);  // outside the box
}

}  // namespace
