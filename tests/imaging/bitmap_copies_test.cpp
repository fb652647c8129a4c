/*
 * Checks that copying between pictures puts pixels where they belong, for rectangles, whole
 * pictures, sub-pictures, raster images and drawing pictures, across memory, file and raster-image
 * storage. FillByPlace writes values made from the position, and Pixels reads a picture back as
 * colours, so two pictures can be compared whatever their storage or padding. Assign carries over
 * pixels, alpha channel and settings, AssignImage just the picture itself, and CopyRectTo a
 * clipped rectangle by rules that depend on the format pair. A sub-bitmap writes its pixels back
 * when it is destroyed, so the parent has to outlive it.
 */
#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "imaging/raster_row_depths.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

class BitmapCopiesTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Pictures with threshold 0 put their rows into temporary files here, so the setting must
        // precede their allocation.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Sets every pixel to a value made from its place, so that a pixel in the wrong place shows.
void FillByPlace(TPVBitmap& bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            // The added 1 keeps 0 free for pixels that were not written. Values stay distinct for
            // widths up to 16 while they fit a byte: a 12 x 8 picture ends at 11 + 112 + 1 = 124.
            const int v = x + 16 * y + 1;
            switch (bitmap.GetPixelFormat()) {
            case pv1g:
                // Bits are only set, so the picture must start cleared. The result is a
                // chequerboard in which neighbours along a row or column differ, so a shift by one
                // pixel shows.
                if ((x * 3 + y) % 2)
                    bitmap.Scanline(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                break;
            case pv24RGB: bitmap.SetPixel24(x, y, 0x010203u * static_cast<std::uint32_t>(v)); break;
            default: bitmap.SetPixel8(x, y, static_cast<std::uint8_t>(v)); break;
            }
        }
}

// Gives the colours row after row without padding, so pixel (x, y) is element y * width + x.
std::vector<TPVRGB> Pixels(TPVBitmap& bitmap)
{
    std::vector<TPVRGB> pixels;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            pixels.push_back(bitmap.GetPixelAsRGB(x, y));
    return pixels;
}

// A picture kind that is not a TPVBitmap.
class OtherPicture final : public TPVBaseBitmap {
public:
    // Assign must ignore this kind of picture and AssignImage must reject it before a row is read,
    // since there are no rows to give.
    std::uint8_t* Scanline(int) override { return nullptr; }
    int GetBitCount() override { return 8; }
    int GetHeight() override { return 1; }
    int GetWidth() override { return 1; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    TPVPixelFormat GetPixelFormat() override { return pv8g; }
    int GetRowLen() override { return 4; }
    TPVRGB* GetPalette() override { return nullptr; }
    void GetPaletteColor(int, TPVRGB&) override {}
    void SetPaletteColor(int, std::uint32_t) override {}
    int GetPaletteLength() override { return 0; }
    bool Allocate(int, int, TPVPixelFormat) override { return false; }
    void Assign(TPVBaseBitmap&) override {}
    void AssignImage(TPVBaseBitmap&) override {}
    void CopyPaletteTo(TPVBitmap&) override {}
};

TEST_F(BitmapCopiesTest, ARectangleIsClippedToBothPicturesWithEveryPixelInItsPlace)
{
    struct Case {
        const char* what;
        int srcX, srcY, dstX, dstY, width, height;
        int copied;  // pixels that land
    };
    // The last number is counted by hand. In "both negative", destination column x reads source
    // column x + 1; columns 0 to 4 remain of the 8 and rows 0 to 3 of the 5, hence 5 * 4. In
    // "lengths that overflow" the rectangle ends at -2147483647 + 2147483647 = 0, just before the
    // first column.
    const Case cases[] = {
        {"whole", 0, 0, 0, 0, 12, 8, 10 * 6},
        {"negative destination column", 0, 0, -5, 0, 10, 8, 5 * 6},
        {"negative source column", -5, 0, 0, 0, 10, 8, 5 * 6},
        {"negative source row", 1, -2, 3, 0, 4, 4, 4 * 2},
        {"both negative", -2, -1, -3, -1, 8, 5, 5 * 4},
        {"near the far corner", 10, 6, 0, 0, 12, 8, 2 * 2},
        {"source beyond the right edge", 12, 0, 0, 0, 5, 5, 0},
        {"source beyond the bottom edge", 0, 8, 0, 0, 5, 5, 0},
        {"destination beyond the right edge", 0, 0, 10, 0, 5, 5, 0},
        {"destination beyond the bottom edge", 0, 0, 0, 6, 5, 5, 0},
        {"wholly before the source", -20, 0, 0, 0, 10, 5, 0},
        {"lengths that overflow", 0, 0, -2147483647, 0, INT_MAX, 8, 0},
        {"largest lengths", 0, 0, 0, 0, INT_MAX, INT_MAX, 10 * 6},
    };
    for (TPVPixelFormat format : {pv8g, pv24RGB, pv1g}) {
        // The large threshold keeps the rows in memory and 0 puts them into a temporary file, so
        // both ways of storing rows are held to the same clipping.
        for (std::int64_t threshold : {std::int64_t{1} << 40, std::int64_t{0}}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.what << ", format " << int(format) << ", threshold " << threshold);
                TPVBitmap source(12, 8, format);
                TPVBitmap dest;
                dest.MemoryThreshold = threshold;
                ASSERT_TRUE(dest.Allocate(10, 6, format));
                FillByPlace(source);
                source.CopyRectTo(dest, c.srcX, c.srcY, c.dstX, c.dstY, c.width, c.height);
                int copied = 0;
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 10; ++x) {
                        // Calculated in 64 bits: with dstX at -2147483647, x - dstX leaves the int
                        // range as soon as x exceeds 0.
                        const std::int64_t sx = std::int64_t{x} - c.dstX + c.srcX;
                        const std::int64_t sy = std::int64_t{y} - c.dstY + c.srcY;
                        // States the rule pixel by pixel instead of clipping a rectangle: a pixel
                        // is copied if it lies in the destination rectangle and its source pixel
                        // exists. The others must still hold the zero of a new picture.
                        const bool inside = x >= c.dstX && x - std::int64_t{c.dstX} < c.width && y >= c.dstY &&
                                            y - std::int64_t{c.dstY} < c.height && sx >= 0 && sx < 12 && sy >= 0 &&
                                            sy < 8;
                        copied += inside;
                        const TPVRGB expected = inside ? source.GetPixelAsRGB(int(sx), int(sy)) : TPVRGB{};
                        ASSERT_EQ(dest.GetPixelAsRGB(x, y), expected) << "at " << x << ", " << y;
                    }
                EXPECT_EQ(copied, c.copied);
            }
        }
    }

    // The Part's own figures: DstX -5 takes the source from column 5, 5 narrower.
    TPVBitmap source(20, 1, pv8g);
    TPVBitmap dest(20, 1, pv8g);
    FillByPlace(source);
    source.CopyRectTo(dest, 0, 0, -5, 0, 10, 1);
    EXPECT_EQ(dest.GetPixel8(0, 0), 6);
    EXPECT_EQ(dest.GetPixel8(4, 0), 10);
    EXPECT_EQ(dest.GetPixel8(5, 0), 0);
}

TEST_F(BitmapCopiesTest, FormatPairsCopyByTheirOwnRules)
{
    // One bit to colour: white and black.
    TPVBitmap mono(9, 1, pv1g);
    mono.Scanline(0)[1] = 0x80;  // pixel 8
    TPVBitmap colour(4, 1, pv24RGB);
    colour.Fill(0x404040);
    // Source columns 6, 7 and 8 exist and land in 0, 1 and 2. Column 9 does not, so destination
    // column 3 keeps its grey 0x40.
    mono.CopyRectTo(colour, 6, 0, 0, 0, 4, 1);
    EXPECT_EQ(colour.GetPixel24(0, 0), TPVRGB{});
    EXPECT_EQ(colour.GetPixel24(2, 0), (TPVRGB{255, 255, 255}));
    EXPECT_EQ(colour.GetPixel24(3, 0), (TPVRGB{64, 64, 64})) << "outside the copy";

    // One bit to one bit keeps the destination's other bits.
    TPVBitmap bits(16, 1, pv1g);
    bits.Scanline(0)[0] = 0xFF;
    bits.Scanline(0)[1] = 0xFF;
    TPVBitmap cleared(16, 1, pv1g);
    // Clears pixels 3 to 8, across a byte border: five bits go from the first byte, 0xFF to 0xE0,
    // and the top bit from the second, 0xFF to 0x7F.
    cleared.CopyRectTo(bits, 0, 0, 3, 0, 6, 1);
    EXPECT_EQ(bits.Scanline(0)[0], 0xE0);
    EXPECT_EQ(bits.Scanline(0)[1], 0x7F);

    // Grey to colour has no case and copies nothing.
    TPVBitmap grey(4, 1, pv8g);
    grey.Fill(200);
    grey.CopyRectTo(colour, 0, 0, 0, 0, 4, 1);
    EXPECT_EQ(colour.GetPixel24(3, 0), (TPVRGB{64, 64, 64}));

    // A pixel callback paints into colour, asked with the source's columns and rows.
    TPVBitmap computed(10, 10, pv24RGB);
    // The callback is given the column before the pixel and the row after it, and fills blue,
    // green and red in that order.
    computed.OnGetPixel = [](TPVBitmap&, int x, std::uint8_t* pixel, int row) {
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(row);
        pixel[2] = 9;
    };
    computed.CopyRectTo(colour, 7, 5, 1, 0, 2, 1);
    EXPECT_EQ(colour.GetPixel24(1, 0), (TPVRGB{7, 5, 9}));
    EXPECT_EQ(colour.GetPixel24(2, 0), (TPVRGB{8, 5, 9}));

    // Copying a partly transparent channel into an opaque one says it is no longer opaque.
    TPVBitmap picture(4, 4, pv24RGB);
    TPVBitmap* alpha = picture.GetAlphaChannel();
    ASSERT_TRUE(alpha->Full);
    TPVBitmap half(2, 2, pv8g);
    half.Fill(128);
    half.CopyRectTo(*alpha, 0, 0, 1, 1, 2, 2);
    EXPECT_FALSE(alpha->Full);
}

TEST_F(BitmapCopiesTest, ACopyWithinOnePictureReadsBeforeItWrites)
{
    for (std::int64_t threshold : {std::int64_t{1} << 40, std::int64_t{0}}) {
        TPVBitmap bitmap;
        bitmap.MemoryThreshold = threshold;
        ASSERT_TRUE(bitmap.Allocate(8, 3, pv8g));
        FillByPlace(bitmap);
        // Pixel (5, 1) is both source and target. Copied straight from the top, it would be
        // overwritten with the 4 from (3, 0) before being read; (7, 2) must still get its old
        // value 5 + 16 + 1 = 22.
        bitmap.CopyRectTo(bitmap, 0, 0, 2, 1, 6, 2);  // overlapping, right and down
        EXPECT_EQ(bitmap.GetPixel8(2, 1), 1) << threshold;
        EXPECT_EQ(bitmap.GetPixel8(7, 1), 6) << threshold;
        EXPECT_EQ(bitmap.GetPixel8(7, 2), 22) << threshold;
        EXPECT_EQ(bitmap.GetPixel8(1, 1), 18) << threshold;
    }
}

TEST_F(BitmapCopiesTest, AlphaMergeKeepsTheHigherValueInsideTheClippedRectangle)
{
    TPVBitmap top(4, 4, pv24RGB);
    top.GetAlphaChannel()->Fill(100);
    top.GetAlphaChannel()->SetPixel8(0, 0, 250);
    TPVBitmap below(4, 4, pv24RGB);
    TPVBitmap* alpha = below.GetAlphaChannel();
    alpha->Fill(50);
    alpha->SetPixel8(3, 3, 200);
    // Column 3 is fed from source column 0: in row 2 the 250 replaces 50, and in row 3 the 200
    // stays against 100.
    top.MergeAlphaRect(below, -1, 0, 2, 2, 4, 4);  // source column -1 moves the copy to column 3
    EXPECT_EQ(alpha->GetPixel8(2, 2), 50);
    EXPECT_EQ(alpha->GetPixel8(3, 2), 250);
    EXPECT_EQ(alpha->GetPixel8(3, 3), 200);
    EXPECT_EQ(alpha->GetPixel8(0, 0), 50);
    top.MergeAlphaRect(below, 4, 0, 0, 0, 4, 4);  // wholly outside the source
    EXPECT_EQ(alpha->GetPixel8(0, 0), 50);
}

TEST_F(BitmapCopiesTest, AssignCopiesEverythingInEveryStorage)
{
    struct Storage {
        const char* what;
        std::int64_t sourceThreshold;
        std::int64_t destThreshold;
        TPVLocation destLocation;
    };
    // Raster-image storage is requested through the location field; the other entries vary just
    // the thresholds that choose between memory and file.
    const Storage storages[] = {
        {"memory to memory", 1 << 30, 1 << 30, pvFile},
        {"file to file", 0, 0, pvFile},
        {"memory to file", 1 << 30, 0, pvFile},
        {"file to memory", 0, 1 << 30, pvFile},
        {"memory to raster image", 1 << 30, 1 << 30, pvTBitmap},
    };
    for (const Storage& s : storages) {
        for (TPVPixelFormat format : {pv8p, pv24RGB, pv1g}) {
            SCOPED_TRACE(testing::Message() << s.what << ", format " << int(format));
            TPVBitmap source;
            source.MemoryThreshold = s.sourceThreshold;
            ASSERT_TRUE(source.Allocate(13, 7, format));
            FillByPlace(source);
            // In the indexed format entry 3 is used by pixel (2, 0), whose value is 2 + 0 + 1, so
            // a lost palette shows when the colours are compared.
            source.SetPaletteColor(3, 0x112233);
            source.GetAlphaChannel()->SetPixel8(2, 5, 77);
            source.MonoConversion = 3;
            source.ValueRangeMin = 5;
            source.ValueRangeMax = 90;
            source.ColorOffsets = {1, 2, 3, 4};
            source.OffsetsActive = true;
            source.Contrast = 12;

            TPVBitmap dest;
            dest.MemoryThreshold = s.destThreshold;
            // Has to be chosen before Allocate. The small grey picture made next forces Assign to
            // change the size as well.
            dest.SetLocationField(s.destLocation);
            ASSERT_TRUE(dest.Allocate(2, 2, pv8g));
            dest.Assign(source);
            EXPECT_EQ(dest.GetPixelFormat(), format);
            EXPECT_EQ(Pixels(dest), Pixels(source));
            ASSERT_TRUE(dest.HasAlphaChannel());
            EXPECT_EQ(dest.GetAlphaChannel()->GetPixel8(2, 5), 77);
            EXPECT_EQ(dest.GetAlphaChannel()->GetPixel8(3, 5), 255);
            EXPECT_FALSE(dest.GetAlphaChannel()->HasAlphaChannel());
            EXPECT_EQ(dest.MonoConversion, 3);
            EXPECT_EQ(dest.ValueRangeMax, 90);
            EXPECT_EQ(dest.ColorOffsets, (std::array<int, 4>{1, 2, 3, 4}));
            EXPECT_TRUE(dest.OffsetsActive);
            EXPECT_EQ(dest.Contrast, 12);
            EXPECT_EQ(dest.Access, kAccessReadWrite);
            EXPECT_EQ(source.Access, kAccessReadWrite);
            if (s.destLocation == pvTBitmap) {
                EXPECT_EQ(dest.Location(), pvTBitmap);
            }

            // A source without an alpha channel takes the destination's away, unmerged.
            source.RemoveAlphaChannel(false, 0);
            dest.Assign(source);
            EXPECT_FALSE(dest.HasAlphaChannel());
            EXPECT_EQ(Pixels(dest), Pixels(source));
        }
    }
}

TEST_F(BitmapCopiesTest, AssignTakesTheFullFlagAndTheSourcesEmptiness)
{
    TPVBitmap white(3, 3, pv8g);
    white.Fill(255);
    ASSERT_TRUE(white.Full);
    TPVBitmap dest;
    dest.Assign(white);
    EXPECT_TRUE(dest.Full) << "set after the storage that clears it";

    TPVBitmap empty;
    // An empty source empties this picture, whereas the raster image below keeps what it has.
    dest.Assign(empty);
    EXPECT_TRUE(dest.IsEmpty());

    TPVBitmap image;
    image.SetLocationField(pvTBitmap);
    ASSERT_TRUE(image.Allocate(3, 2, pv24RGB));
    image.Assign(empty);
    EXPECT_EQ(image.GetWidth(), 3) << "a raster image keeps its picture";

    // Any other kind of picture is ignored.
    OtherPicture other;
    image.Assign(other);
    EXPECT_EQ(image.GetWidth(), 3);

    // An alpha channel never gets one of its own.
    TPVBitmap withAlpha(3, 3, pv24RGB);
    withAlpha.GetAlphaChannel();
    TPVBitmap channel;
    channel.IsAlpha = true;
    channel.Assign(withAlpha);
    EXPECT_FALSE(channel.HasAlphaChannel());
}

TEST_F(BitmapCopiesTest, AFormatARasterImageCannotHoldMovesTheCopyToMemory)
{
    TPVBitmap deep(3, 2, pv16g);
    deep.SetPixel16(2, 1, 0x1234);
    TPVBitmap image;
    image.SetLocationField(pvTBitmap);
    ASSERT_TRUE(image.Allocate(3, 2, pv24RGB));
    // The source's format wins over the storage asked for: the 16-bit levels are not reduced, and
    // the destination leaves its raster image instead.
    image.Assign(deep);
    EXPECT_EQ(image.GetPixelFormat(), pv16g);
    EXPECT_EQ(image.Location(), pvMemory);
    EXPECT_EQ(image.GetPixel16(2, 1), 0x1234);

    TPVBitmap floats(2, 2, pv32f);
    floats.SetPixel32f(1, 1, 0.5f);
    TPVBitmap other;
    other.SetLocationField(pvTBitmap);
    ASSERT_TRUE(other.Allocate(2, 2, pv8g));
    other.AssignImage(floats);
    EXPECT_EQ(other.Location(), pvMemory);
    EXPECT_EQ(other.GetPixel32f(1, 1), 0.5f);
}

TEST_F(BitmapCopiesTest, AssignImageKeepsTheDestinationsAlphaChannelAndOwnFields)
{
    TPVBitmap source(5, 4, pv8p);
    FillByPlace(source);
    source.SetPaletteColor(9, 0xAABBCC);
    source.GetAlphaChannel()->Fill(10);
    source.Full = true;
    source.Contrast = 40;

    TPVBitmap dest(2, 2, pv24RGB);
    dest.GetAlphaChannel()->SetPixel8(1, 1, 99);
    dest.Contrast = 3;
    dest.AssignImage(source);
    EXPECT_EQ(dest.GetWidth(), 5);
    EXPECT_EQ(dest.GetPixelFormat(), pv8p);
    EXPECT_EQ(Pixels(dest), Pixels(source));
    EXPECT_EQ(dest.GetPalette()[9], (TPVRGB{0xCC, 0xBB, 0xAA}));
    // Cleared although the source had it set by hand, a different rule from Assign, which hands
    // the flag on.
    EXPECT_FALSE(dest.Full);
    EXPECT_EQ(dest.Contrast, 3);
    ASSERT_TRUE(dest.HasAlphaChannel());
    EXPECT_EQ(dest.GetAlphaChannel()->GetWidth(), 2) << "the caller replaces an alpha channel of another size";
    EXPECT_EQ(dest.GetAlphaChannel()->GetPixel8(1, 1), 99);

    OtherPicture other;
    // Assign ignores a picture of another kind; AssignImage throws instead, so its callers must
    // pass a TPVBitmap or be ready to catch.
    EXPECT_THROW(dest.AssignImage(other), std::bad_cast);

    // Two file-stored pictures of other row alignments are copied row by row, not byte for byte.
    TPVBitmap aligned;
    aligned.MemoryThreshold = 0;
    // The alignment has to be set before Allocate, which lays out the rows by it.
    aligned.SetRowAlignment(8);
    ASSERT_TRUE(aligned.Allocate(5, 4, pv8g));
    FillByPlace(aligned);
    TPVBitmap padded;
    padded.MemoryThreshold = 0;
    ASSERT_TRUE(padded.Allocate(1, 1, pv8g));
    padded.AssignImage(aligned);
    ASSERT_EQ(padded.Location(), pvFile);
    EXPECT_EQ(Pixels(padded), Pixels(aligned));
}

TEST_F(BitmapCopiesTest, ACutOutOfAPalettePictureKeepsItsColoursAndGoesBackThroughTheParentsPalette)
{
    TPVBitmap parent(20, 30, pv8p);
    parent.SetPaletteColor(1, 0xFF0000);
    parent.SetPaletteColor(2, 0x00FF00);
    parent.SetPaletteColor(3, 0x0000FF);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            parent.SetPixel8(x, y, static_cast<std::uint8_t>(1 + (x + y) % 3));
    parent.GetAlphaChannel();

    // Both corners are included: columns 10 to 19 and rows 10 to 29 make 10 x 20 pixels.
    std::unique_ptr<TPVBitmap> plain = TPVBitmap::CreateFromRect(parent, {10, 10, 19, 29});
    EXPECT_EQ(plain->GetWidth(), 10);
    EXPECT_EQ(plain->GetHeight(), 20);
    EXPECT_EQ(plain->GetPixelAsRGB(0, 0), parent.GetPixelAsRGB(10, 10));
    EXPECT_EQ(plain->GetPixelAsRGB(9, 19), parent.GetPixelAsRGB(19, 29));
    EXPECT_TRUE(plain->HasAlphaChannel());

    const std::vector<TPVRGB> before = Pixels(parent);
    {
        // Corners in any order; edited as colour, written back as the parent's indices.
        std::unique_ptr<TPVBitmap> sub = CreateSubBitmap(parent, {7, 6, 2, 1}, pv24RGB);
        // The corners are put in order as left, top, right, bottom, so pixel (0, 0) of the cut is
        // parent pixel (2, 1).
        EXPECT_EQ(sub->ParentRect, (std::array<int, 4>{2, 1, 7, 6}));
        ASSERT_EQ(sub->GetPixelFormat(), pv24RGB);
        EXPECT_EQ(sub->GetPixelAsRGB(0, 0), parent.GetPixelAsRGB(2, 1));
        // The edits reach the parent when sub goes out of scope, matched to the nearest entries of
        // its palette: this one to entry 3, pure blue, the next to entry 1, pure red. Parent
        // pixels (2, 1) and (3, 1) held 1 and 2 before.
        sub->SetPixel24(0, 0, 0x0A00F0);  // nearly blue
        sub->SetPixel24(1, 0, 0xE01010);  // nearly red
        sub->GetAlphaChannel()->SetPixel8(1, 0, 60);
    }
    EXPECT_EQ(parent.GetPixel8(2, 1), 3);
    EXPECT_EQ(parent.GetPixel8(3, 1), 1);
    EXPECT_EQ(parent.GetPalette()[3], (TPVRGB{0xFF, 0, 0})) << "the parent's palette stays";
    EXPECT_EQ(parent.GetAlphaChannel()->GetPixel8(3, 1), 60);
    EXPECT_FALSE(parent.GetAlphaChannel()->Full);
    std::vector<TPVRGB> after = Pixels(parent);
    // Row 1 of a picture 20 pixels wide starts at element 20. The two edited pixels are taken out
    // of the comparison, since the rest must be equal.
    after[1 * 20 + 2] = before[1 * 20 + 2];
    after[1 * 20 + 3] = before[1 * 20 + 3];
    EXPECT_EQ(after, before) << "the rest of the rectangle comes back unchanged";

    {
        // Kept as indices, with the parent's palette: written back as they are.
        std::unique_ptr<TPVBitmap> sub = CreateSubBitmap(parent, {0, 0, 4, 4}, pvNone);
        // With pvNone the cut keeps the parent's format. Both corners belong to the rectangle, so
        // (4, 4) is its last pixel.
        EXPECT_EQ(sub->GetPixelAsRGB(4, 4), parent.GetPixelAsRGB(4, 4));
        // No parent pixel holds index 0 up to here, so finding it after the block shows that the
        // write-back took place.
        sub->SetPixel8(4, 4, 0);
    }
    EXPECT_EQ(parent.GetPixel8(4, 4), 0);
}

TEST_F(BitmapCopiesTest, ARasterImageIsReadByItsDepth)
{
    RasterImage mono;
    ASSERT_TRUE(mono.SetBits(1));
    ASSERT_TRUE(mono.SetSize(10, 2));
    mono.Row(1)[1] = 0x40;  // pixel 9
    TPVBitmap bitmap;
    bitmap.CopyFromTBitmap(&mono);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv1g);
    EXPECT_EQ(bitmap.GetPixelAsRGB(9, 1), (TPVRGB{255, 255, 255}));

    // With colours other than black and white, pv1g can no longer describe the image, so its bits
    // become indices 0 and 1 of a pv8p picture.
    mono.SetColorTable({qRgb(200, 0, 0), qRgb(0, 0, 200)});
    bitmap.CopyFromTBitmap(&mono);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv8p);
    EXPECT_EQ(bitmap.GetPixel8(9, 1), 1);
    EXPECT_EQ(bitmap.GetPixelAsRGB(8, 1), (TPVRGB{0, 0, 200}));

    RasterImage indexed;
    ASSERT_TRUE(indexed.SetBits(8));
    ASSERT_TRUE(indexed.SetSize(3, 3));
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    colors[200] = qRgb(1, 2, 3);
    indexed.SetColorTable(colors);
    indexed.Row(2)[1] = 200;
    bitmap.CopyFromTBitmap(&indexed);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv8p);
    EXPECT_EQ(bitmap.GetPixelAsRGB(1, 2), (TPVRGB{3, 2, 1}));
    EXPECT_FALSE(bitmap.Full);

    RasterImage wide;
    ASSERT_TRUE(wide.SetBits(32));
    ASSERT_TRUE(wide.SetSize(2, 2));
    wide.Image().setPixel(1, 1, qRgb(10, 20, 30));
    bitmap.CopyFromTBitmap(&wide);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv32RGB);
    EXPECT_EQ(bitmap.GetPixelAsRGB(1, 1), (TPVRGB{30, 20, 10}));
    bitmap.Assign(wide);
    EXPECT_EQ(bitmap.GetPixelAsRGB(1, 1), (TPVRGB{30, 20, 10}));

    // Into raster-image storage an 8-bit image becomes 24 bits, the caller's image too.
    TPVBitmap stored;
    stored.SetLocationField(pvTBitmap);
    ASSERT_TRUE(stored.Allocate(5, 5, pv24RGB));
    stored.GetAlphaChannel();
    // Changes the caller's image as well: indexed is turned into 24 bits and stays so, while the
    // picture keeps its rows in an image of its own.
    stored.CopyFromTBitmap(&indexed);
    EXPECT_EQ(indexed.Bits(), 24);
    EXPECT_EQ(stored.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(stored.GetWidth(), 3);
    EXPECT_EQ(stored.GetPixelAsRGB(1, 2), (TPVRGB{3, 2, 1}));
    EXPECT_FALSE(stored.HasAlphaChannel()) << "no alpha channel of the old size";
    EXPECT_NE(stored.VclBitmap(), &indexed);
}

TEST_F(BitmapCopiesTest, ADrawingPicturesRowsArriveInEveryStorage)
{
    TPVDibbitmap colour;
    ASSERT_TRUE(colour.Allocate(5, 3, 24));
    colour.Scanline(2)[3 * 4 + 2] = 0xEE;  // red of the last pixel
    TPVDibbitmap mono;
    ASSERT_TRUE(mono.Allocate(12, 2, 1));
    mono.Scanline(1)[1] = 0x10;  // pixel 11
    for (TPVLocation location : {pvMemory, pvTBitmap}) {
        SCOPED_TRACE(int(location));
        TPVBitmap bitmap;
        bitmap.SetLocationField(location);
        bitmap.CopyFromDibbitmap(&colour);
        EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
        EXPECT_EQ(bitmap.GetWidth(), 5);
        EXPECT_EQ(bitmap.GetPixelAsRGB(4, 2), (TPVRGB{0, 0, 0xEE}));
        EXPECT_EQ(bitmap.Location(), location);
        // Copied into the same picture, which has to go from 24 bits to 1 and from 5 columns to 12
        // while a raster image stays its storage.
        bitmap.CopyFromDibbitmap(&mono);
        EXPECT_EQ(bitmap.GetPixelFormat(), pv1g);
        EXPECT_EQ(bitmap.GetPixelAsRGB(11, 1), (TPVRGB{255, 255, 255}));
        EXPECT_EQ(bitmap.GetPixelAsRGB(10, 1), TPVRGB{});
        if (location == pvTBitmap) {
            EXPECT_EQ(bitmap.VclBitmap()->Bits(), 1);
        }
        bitmap.CopyFromDibbitmap(nullptr);
        EXPECT_EQ(bitmap.GetWidth(), 12);
    }
}

TEST(RasterRowDepths, WidenByShifts)
{
    // The low byte comes first, so the pixels are 0xFFFF and 0x001F, white and pure blue. Five
    // bits shifted up by three give 31 * 8 = 248 and six bits shifted by two give 63 * 4 = 252, so
    // white does not reach 255. In the 555 layout green has five bits too and gives 248.
    const std::uint8_t words[] = {0xFF, 0xFF, 0x1F, 0x00};
    std::uint8_t pixels[6] = {};
    Rgb565RowToBGR(words, pixels, 2);
    EXPECT_EQ(std::vector<int>(pixels, pixels + 6), (std::vector<int>{248, 252, 248, 248, 0, 0}));
    Rgb555RowToBGR(words, pixels, 2);
    EXPECT_EQ(std::vector<int>(pixels, pixels + 6), (std::vector<int>{248, 248, 248, 248, 0, 0}));
    const std::uint8_t nibbles[] = {0xA5, 0xF0};
    std::uint8_t indices[3] = {};
    // The high half of a byte is the left pixel: 0xA5 gives 10 and 5. With an odd count the last
    // low half must not be written, as indices has room for just three.
    NibbleRowToIndices(nibbles, indices, 3);
    EXPECT_EQ(std::vector<int>(indices, indices + 3), (std::vector<int>{10, 5, 15}));
}

TEST_F(BitmapCopiesTest, ARectangleOfARasterImageTakesItsColourTable)
{
    RasterImage indexed;
    ASSERT_TRUE(indexed.SetBits(8));
    ASSERT_TRUE(indexed.SetSize(6, 4));
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    colors[7] = qRgb(70, 80, 90);
    indexed.SetColorTable(colors);
    indexed.Row(3)[5] = 7;
    // Corners are included, so columns 4 and 5 and rows 2 and 3 make 2 x 2 pixels, and image pixel
    // (5, 3) becomes (1, 1).
    std::unique_ptr<TPVBitmap> cut = TPVBitmap::CreateFromVclRect(&indexed, {4, 2, 5, 3});
    EXPECT_EQ(cut->GetPixelFormat(), pv8p);
    EXPECT_EQ(cut->GetWidth(), 2);
    EXPECT_EQ(cut->GetPixelAsRGB(1, 1), (TPVRGB{90, 80, 70}));
    EXPECT_EQ(indexed.Width(), 6) << "the image stays the caller's";

    RasterImage wide;
    ASSERT_TRUE(wide.SetBits(32));
    ASSERT_TRUE(wide.SetSize(4, 4));
    wide.Image().setPixel(3, 3, qRgb(1, 2, 3));
    cut = TPVBitmap::CreateFromVclRect(&wide, {2, 2, 3, 3});
    EXPECT_EQ(cut->GetPixelAsRGB(1, 1), (TPVRGB{3, 2, 1})) << "32-bit images are copied too";
}

}  // namespace
