/*
 * Writes pixels through fills, rectangles, alpha setters and storage moves, then compares the raw
 * row bytes with expected ones. PixelBytes reads through Scanline and drops the padding, so one
 * comparison serves memory, file and raster image storage. FillPattern gives a picture contents
 * that a fill must overwrite or a move must keep. MemoryThreshold is set before Allocate or
 * SetLocation because it decides whether rows may go to a file: 0 sends them there, the largest
 * value keeps them in memory. The flag Full is followed alongside the pixels.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Passes requests to the heap until refuse is set, then answers null. A test can thus build a
// picture normally and let only the later allocations fail.
class RefusingMemory final : public BitmapMemory {
public:
    void* AllocateZeroed(std::size_t size) override
    {
        return refuse ? nullptr : HeapBitmapMemory().AllocateZeroed(size);
    }
    // Freeing works even while allocations are refused, so blocks handed out earlier can still be
    // released.
    void Free(void* block) override { HeapBitmapMemory().Free(block); }
    bool refuse = false;
};

class PixelAccessTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    // The directory is deleted with the fixture, after the pictures local to the test body are
    // gone.
    QTemporaryDir folder;
};

// Collects the rows from top to bottom without padding. The bits of a row are rounded up to whole
// bytes: 13 one-bit pixels take (13 + 7) / 8 = 2 bytes. Unused bits in the last byte are included.
std::vector<std::uint8_t> PixelBytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    // Widened before multiplying so that a wide picture cannot overflow an int.
    const std::int64_t used = (static_cast<std::int64_t>(bitmap.GetWidth()) * bitmap.GetBitCount() + 7) / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        bytes.insert(bytes.end(), row, row + used);
    }
    return bytes;
}

// Writes the whole row length, padding included, with values that change along and down the
// picture. Seed 3 starts row 0 with 4 and row 1 with 35; larger sums wrap at 256.
void FillPattern(TPVBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < bitmap.GetRowLen(); ++i)
            row[i] = static_cast<std::uint8_t>(seed + y * 31 + i * 7 + 1);
    }
}

// Every pixel of the picture, without padding, is the given bytes.
void ExpectEveryPixel(TPVBitmap& bitmap, const std::vector<std::uint8_t>& pixel)
{
    // The expected pixel must not be empty, as its size is the divisor below. A failed assertion
    // leaves only this helper, and the calling test goes on.
    const std::vector<std::uint8_t> bytes = PixelBytes(bitmap);
    ASSERT_EQ(bytes.size() % pixel.size(), 0u);
    for (std::size_t i = 0; i < bytes.size(); i += pixel.size())
        ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin() + i, bytes.begin() + i + pixel.size()), pixel)
            << "at byte " << i;
}

// Copies the float's own bytes, so the expectation has the byte order of the machine, like the
// rows it is compared with.
std::vector<std::uint8_t> FloatBytes(float value)
{
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

}  // namespace

// Each format reads the value its own way; memory and file storage give the same rows.
TEST_F(PixelAccessTest, FillReadsTheValueInEachFormat)
{
    // Fill takes red in the lowest byte, the reverse of the order SetPaletteColor uses. Red is
    // therefore 0x0000FF here and is stored in a pv24RGB row as 0, 0, 255.
    const std::uint32_t white = 0xFFFFFF, red = 0x0000FF;
    const struct {
        TPVPixelFormat format;
        double value;
        // The bytes as they lie in the row. Whole-number formats drop the fraction and the bits
        // that do not fit: 0x1234 + 0.9 leaves 0x34 in 8 bits, and 0x12345 leaves 0x2345, stored
        // as 0x45, 0x23. pvRGB48 puts red first, unlike pv24RGB.
        std::vector<std::uint8_t> pixel;
        // What Full must be after the fill: true just for the value that stands for white or the
        // maximum in that format.
        bool full;
    } cases[] = {
        {pv8g, 255, {255}, true},
        {pv8g, 0x1234 + 0.9, {0x34}, false},
        {pv8p, 7, {7}, false},
        {pv16g, 65535, {0xFF, 0xFF}, true},
        {pv16g, 0x12345, {0x45, 0x23}, false},
        {pv24RGB, white, {255, 255, 255}, true},
        {pv24RGB, red, {0, 0, 255}, false},
        {pv32f, 0.5, FloatBytes(0.5f), false},
        {pv32f, 1.0, FloatBytes(1.0f), true},
        {pvCMYK, white, {255, 255, 255, 255}, true},
        {pvCMYK, 0, {255, 255, 255, 0}, false},
        {pvCMYK, 0x000080, {255, 0, 0, 0x80}, false},
        {pvRGB48, white, {255, 255, 255, 255, 255, 255}, true},
        {pvRGB48, red, {255, 255, 0, 0, 0, 0}, false},
        {pvCIELab, 0, {0, 0, 0}, false},
        {pvCIELab, white, {254, 0, 0}, true},
    };
    for (const std::int64_t threshold : {std::numeric_limits<std::int64_t>::max(), std::int64_t{0}}) {
        for (const auto& [format, value, pixel, full] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "format " << int(format) << " value " << value << " threshold " << threshold);
            TPVBitmap bitmap;
            bitmap.MemoryThreshold = threshold;
            ASSERT_TRUE(bitmap.Allocate(5, 3, format));
            EXPECT_EQ(bitmap.Location(), threshold == 0 ? pvFile : pvMemory);
            // Without a pattern, a fill that wrote nothing could pass for the value 0 on fresh
            // zeroed rows.
            FillPattern(bitmap, 3);
            // Full starts as the opposite of the expected value, so Fill has to set it as well as
            // clear it.
            bitmap.Full = !full;
            bitmap.Fill(value);
            ExpectEveryPixel(bitmap, pixel);
            EXPECT_EQ(bitmap.Full, full);
            EXPECT_EQ(bitmap.Access, kAccessReadWrite);
        }
    }
}

TEST_F(PixelAccessTest, FillOfOneBitAndThirtyTwoBitPicturesCoversEveryRow)
{
    TPVBitmap mono(13, 4, pv1g);
    mono.Fill(1);
    // Reads up to GetRowLen, so the three spare bits of the 13-pixel row and any padding must be
    // set too.
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < mono.GetRowLen(); ++i)
            ASSERT_EQ(mono.Scanline(y)[i], 255);
    EXPECT_TRUE(mono.Full);
    mono.Fill(0);
    EXPECT_EQ(PixelBytes(mono), std::vector<std::uint8_t>(8, 0));
    EXPECT_FALSE(mono.Full);

    for (const std::int64_t threshold : {std::numeric_limits<std::int64_t>::max(), std::int64_t{0}}) {
        TPVBitmap colour;
        colour.MemoryThreshold = threshold;
        ASSERT_TRUE(colour.Allocate(3, 3, pv32RGB));
        FillPattern(colour, 1);
        // Kept for the fourth byte of each pixel, which Fill must leave as the pattern had it.
        const std::vector<std::uint8_t> before = PixelBytes(colour);
        colour.Fill(0x00FF0000);  // blue
        const std::vector<std::uint8_t> after = PixelBytes(colour);
        for (std::size_t i = 0; i < after.size(); i += 4) {
            EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + i, after.begin() + i + 3),
                      (std::vector<std::uint8_t>{255, 0, 0}));
            EXPECT_EQ(after[i + 3], before[i + 3]) << "the fourth byte stays, pixel " << i / 4;
        }
    }

    TPVBitmap empty(5, 5, pv24RGB);
    // Allocating again with pvNone leaves a picture without a pixel format for Fill to meet.
    empty.Allocate(5, 5, pvNone);
    empty.Fill(255);  // nothing to fill, nothing breaks
    EXPECT_FALSE(empty.Full);
}

TEST_F(PixelAccessTest, FillRectClipsAndStoresTheTruncatedValue)
{
    TPVBitmap floats(10, 10, pv32f);
    // Fill and FillRect treat the same 0.5 differently: Fill stores it as a float, while FillRect
    // cuts it to a whole number first and stores 0.0.
    floats.Fill(0.5);
    ExpectEveryPixel(floats, FloatBytes(0.5f));
    floats.FillRect(0, 0, 9, 9, 0.5);
    ExpectEveryPixel(floats, FloatBytes(0.0f));

    TPVBitmap grey(6, 4, pv8g);
    // Corners far outside are cut back to the 6 x 4 picture, so every pixel becomes 9.
    grey.FillRect(-5, -5, 1000000, 1000000, 9);
    ExpectEveryPixel(grey, {9});
    grey.FillRect(5, 5, 4, 9, 1);
    // Left 3 lies beyond right 2, so the rectangle is empty although its corners are inside the
    // picture, and nothing is written.
    grey.FillRect(3, 2, 2, 3, 1);
    ExpectEveryPixel(grey, {9});
    // Both corners belong to the rectangle: 1 to 2 each way covers four pixels, at bytes 7, 8, 13
    // and 14.
    grey.FillRect(1, 1, 2, 2, 200);
    EXPECT_EQ(PixelBytes(grey), (std::vector<std::uint8_t>{9, 9,   9,   9, 9, 9, 9, 200, 200, 9, 9, 9,
                                                           9, 200, 200, 9, 9, 9, 9, 9,   9,   9, 9, 9}));
    EXPECT_FALSE(grey.Full) << "FillRect leaves Full alone";

    // One-bit rows are reached bit by bit at the edges and byte by byte between them, in a file as in memory.
    TPVBitmap mono;
    mono.MemoryThreshold = 0;
    ASSERT_TRUE(mono.Allocate(24, 2, pv1g));
    // The leftmost pixel is the highest bit. Pixels 3 to 20 set the last five bits of byte 0
    // (0x1F), all of byte 1 and the first five of byte 2 (0xF8).
    mono.FillRect(3, 1, 20, 1, 1);
    EXPECT_EQ(PixelBytes(mono), (std::vector<std::uint8_t>{0, 0, 0, 0x1F, 0xFF, 0xF8}));
    // Clearing 4 to 19 leaves just pixels 3 and 20 of the lower row, 0x10 and 0x08, which shows
    // that the edge bytes keep their neighbouring bits.
    mono.FillRect(4, 0, 19, 1, 0);
    EXPECT_EQ(PixelBytes(mono), (std::vector<std::uint8_t>{0, 0, 0, 0x10, 0x00, 0x08}));
}

TEST_F(PixelAccessTest, AlphaPixelsMakeAnOpaqueChannelAndClearFullOnlyBelowTheMaximum)
{
    TPVBitmap bitmap(4, 3, pv24RGB);
    // Even reading makes the missing channel, opaque at 255.
    EXPECT_EQ(bitmap.GetAlphaPixel(2, 1), 255);
    ASSERT_TRUE(bitmap.AlphaChannel);
    EXPECT_TRUE(bitmap.AlphaChannel->IsAlpha);
    EXPECT_EQ(bitmap.AlphaChannel->GetPixelFormat(), pv8g);

    // A fresh picture, because the first one already has a channel and this time the setter has to
    // make it.
    TPVBitmap other(4, 3, pv24RGB);
    // Set by hand so that a change shows: writing 255 must keep it, and 254 must clear it on the
    // picture and on its channel.
    other.Full = true;
    other.SetAlphaPixel(1, 1, 255);
    ASSERT_TRUE(other.AlphaChannel);
    EXPECT_TRUE(other.Full);
    EXPECT_TRUE(other.AlphaChannel->Full);
    other.SetAlphaPixel(1, 1, 254);
    EXPECT_FALSE(other.Full);
    EXPECT_FALSE(other.AlphaChannel->Full);
    EXPECT_EQ(other.GetAlphaPixel(1, 1), 254);
    EXPECT_EQ(other.AlphaChannel->GetPixel8(1, 1), 254);

    // Called on the channel itself, the alpha functions work on its own pixels and must not hang a
    // second channel below it.
    TPVBitmap& alpha = *other.AlphaChannel;
    alpha.SetAlphaPixel(0, 0, 10);
    EXPECT_EQ(alpha.GetAlphaPixel(0, 0), 10) << "an alpha channel holds its own values";
    EXPECT_FALSE(alpha.AlphaChannel);
}

// Full of an alpha channel follows FillRect: cleared below 255, kept at 255, and found by a scan otherwise.
TEST_F(PixelAccessTest, FillRectKeepsAnAlphaChannelsFullFlagExact)
{
    TPVBitmap alpha(5, 4, pv8g);
    // Marks a plain pv8g picture as an alpha channel; FillRect leaves Full alone on an ordinary
    // picture, as the grey one above shows.
    alpha.IsAlpha = true;
    alpha.Fill(255);
    ASSERT_TRUE(alpha.Full);
    alpha.FillRect(0, 0, 4, 3, 255);
    EXPECT_TRUE(alpha.Full);
    alpha.FillRect(1, 1, 1, 1, 100);
    EXPECT_FALSE(alpha.Full);
    // Covers (1, 1), the one pixel holding 100. The flag can return to true only because the
    // remaining pixels are 255 as well.
    alpha.FillRect(0, 0, 2, 2, 255);
    EXPECT_TRUE(alpha.Full) << "the one value below 255 is covered";
    alpha.FillRect(4, 3, 4, 3, 0);
    alpha.FillRect(0, 0, 1, 1, 255);
    EXPECT_FALSE(alpha.Full) << "another pixel is still below 255";
    // This lies wholly outside the 5 x 4 channel, so the 0 at (4, 3) remains and the flag stays
    // false.
    alpha.FillRect(9, 9, 10, 10, 255);
    EXPECT_FALSE(alpha.Full);
    alpha.SetPixel8(4, 3, 255);
    // The value 0 would clear the flag if it were written anywhere; clipped away, it leaves the
    // channel at 255 throughout.
    alpha.FillRect(9, 9, 10, 10, 0);
    EXPECT_TRUE(alpha.Full) << "a rectangle outside writes nothing, and the scan finds the channel full";
}

TEST_F(PixelAccessTest, SetLocationMovesTheRowsAndKeepsThePicture)
{
    // Memory to file and back, with palette and alpha channel.
    TPVBitmap bitmap(9, 5, pv8p);
    bitmap.SetPaletteColor(4, 0x102030);
    FillPattern(bitmap, 2);
    bitmap.SetAlphaPixel(3, 3, 77);
    bitmap.ColorProfile.SetRaw("profile");
    const std::vector<std::uint8_t> pixels = PixelBytes(bitmap);
    // A borrowed pointer, used to check that the move keeps the same channel object rather than a
    // copy.
    TPVBitmap* alpha = bitmap.AlphaChannel.get();

    // Needed before asking for a file, since a picture below the threshold stays in memory, as the
    // small one at the end does.
    bitmap.MemoryThreshold = 0;
    ASSERT_TRUE(bitmap.SetLocation(pvFile));
    EXPECT_EQ(bitmap.Location(), pvFile);
    EXPECT_EQ(PixelBytes(bitmap), pixels);
    EXPECT_EQ(bitmap.AlphaChannel.get(), alpha);
    EXPECT_EQ(bitmap.ColorProfile.Raw(), "profile");
    TPVRGB colour;
    bitmap.GetPaletteColor(4, colour);
    // The palette colour 0x102030 has red 0x10 on top, and TPVRGB lists blue first, hence 0x30,
    // 0x20, 0x10.
    EXPECT_EQ(colour, (TPVRGB{0x30, 0x20, 0x10}));

    // A raster image holds the palette as its colour table.
    ASSERT_TRUE(bitmap.SetLocation(pvTBitmap));
    ASSERT_EQ(bitmap.Location(), pvTBitmap);
    EXPECT_EQ(PixelBytes(bitmap), pixels);
    ASSERT_TRUE(bitmap.VclBitmap());
    EXPECT_EQ(bitmap.VclBitmap()->ColorTable().at(4), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(bitmap.GetAlphaPixel(3, 3), 77);
    EXPECT_FALSE(bitmap.Full);

    // A small picture asked into a file stays in memory, untouched.
    TPVBitmap small(4, 4, pv24RGB);
    FillPattern(small, 6);
    const std::vector<std::uint8_t> smallPixels = PixelBytes(small);
    // The call reports success even though the rows stay in memory, so callers must ask Location
    // where they are.
    ASSERT_TRUE(small.SetLocation(pvFile));
    EXPECT_EQ(small.Location(), pvMemory);
    EXPECT_EQ(PixelBytes(small), smallPixels);
}

TEST_F(PixelAccessTest, SetLocationToARasterImageKeepsHighBytesOfGreyWordsAndTheRowOrder)
{
    TPVBitmap grey(3, 2, pv16g);
    // Words whose two bytes differ show which one survives: the raster image keeps the high byte
    // without rounding, so 0x00FF becomes 0 and 0x8081 becomes 0x80.
    const std::uint16_t words[2][3] = {{0x1234, 0xFF00, 0x00FF}, {0x8081, 0x0100, 0xFFFF}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grey.SetPixel16(x, y, words[y][x]);
    ASSERT_TRUE(grey.SetLocation(pvTBitmap));
    EXPECT_EQ(grey.GetPixelFormat(), pv8g);
    EXPECT_EQ(PixelBytes(grey), (std::vector<std::uint8_t>{0x12, 0xFF, 0x00, 0x80, 0x01, 0xFF}));

    // The block belongs to the test and is declared before the picture attached to it, so it
    // outlives that picture. Its stored rows hold 10, 20 and 30 to make their order visible.
    std::vector<std::uint8_t> block(4 * 3, 0);
    for (int stored = 0; stored < 3; ++stored)
        std::memset(block.data() + 4 * stored, 10 * (stored + 1), 4);
    TPVBitmap reversed;
    reversed.AttachMemory(block.data(), 4, 3, pv8g, true, true);
    // Taken through Scanline before the move, so it holds the rows in picture order; the raster
    // image must show the same order with RowsReversed false.
    const std::vector<std::uint8_t> before = PixelBytes(reversed);
    ASSERT_TRUE(reversed.SetLocation(pvTBitmap));
    EXPECT_FALSE(reversed.RowsReversed());
    EXPECT_EQ(PixelBytes(reversed), before);
}

TEST_F(PixelAccessTest, SetLocationKeepsTheOldPictureWhenTheNewStorageCannotBeHad)
{
    // Otherwise a refused allocation could fall back to a file, and the failure wanted here might
    // not occur.
    Settings().UseFileWhenOutOfMemory = false;
    // The first four start in memory and must be denied a raster image; the last starts in a file
    // and must be denied memory.
    const struct {
        TPVPixelFormat format;
        TPVLocation to;
    } cases[] = {
        {pvCMYK, pvTBitmap}, {pvRGB48, pvTBitmap}, {pv32f, pvTBitmap}, {pvCIELab, pvTBitmap}, {pv24RGB, pvMemory}};
    for (const auto& [format, to] : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(format) << " to " << int(to));
        // Declared before the picture that holds its address, so that it is destroyed after it.
        RefusingMemory memory;
        TPVBitmap bitmap(&memory);
        bitmap.MemoryThreshold = to == pvMemory ? 0 : std::numeric_limits<std::int64_t>::max();
        ASSERT_TRUE(bitmap.Allocate(6, 4, format));
        const TPVLocation from = bitmap.Location();
        FillPattern(bitmap, 4);
        bitmap.SetAlphaPixel(1, 2, 9);
        const std::vector<std::uint8_t> pixels = PixelBytes(bitmap);
        // Raised again so that the file-backed picture is allowed into memory by size and only the
        // refused allocation stops it.
        bitmap.MemoryThreshold = std::numeric_limits<std::int64_t>::max();
        // Set after the pixels and the alpha channel exist, since building them needs working
        // allocations.
        memory.refuse = true;

        // A failed move must leave location, format, size, pixels and alpha as they were.
        EXPECT_FALSE(bitmap.SetLocation(to));
        EXPECT_EQ(bitmap.Location(), from);
        EXPECT_EQ(bitmap.GetPixelFormat(), format);
        EXPECT_EQ(bitmap.GetWidth(), 6);
        EXPECT_EQ(PixelBytes(bitmap), pixels);
        EXPECT_EQ(bitmap.GetAlphaPixel(1, 2), 9);
    }
}

TEST_F(PixelAccessTest, CopyPaletteFromARasterImage)
{
    RasterImage image;
    ASSERT_TRUE(image.SetBits(8));
    ASSERT_TRUE(image.SetSize(2, 2));
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    colors[0] = qRgb(1, 2, 3);
    colors[1] = qRgb(4, 5, 6);
    colors[2] = qRgb(7, 8, 9);
    image.SetColorTable(colors);

    TPVBitmap fresh(2, 2, pv24RGB);
    // Copies two entries of the 256 available. The palette still has its full length of 256, and
    // entry 2 stays zero instead of taking 7, 8, 9.
    fresh.CopyPaletteFromVcl(&image, 2);
    EXPECT_EQ(fresh.GetPaletteLength(), 256);
    TPVRGB colour;
    fresh.GetPaletteColor(1, colour);
    EXPECT_EQ(colour, (TPVRGB{6, 5, 4}));
    fresh.GetPaletteColor(2, colour);
    EXPECT_EQ(colour, (TPVRGB{}));
}
