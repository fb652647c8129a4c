/*
 * Converts pictures between pixel formats and compares the results with numbers worked out by
 * hand, from grey weights and clamping to dithering, alpha blending and masks. SetPixelFormat
 * changes a picture in place and carries its alpha channel along, while CopyFromPVBitmap pulls
 * another picture's pixels into the receiver's format; some pairs go through pv24RGB on the way.
 * The results depend on global settings such as the grey weights, so a test changes these before
 * it converts. Packed colours hold blue in the low byte, and TPVRGB lists blue first.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class BitmapConversionTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Needed by pictures with threshold 0, whose rows go to a temporary file, so it must be in
        // place before they are allocated.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// Memory that refuses every block once told to.
class RefusingMemory final : public BitmapMemory {
public:
    void* AllocateZeroed(std::size_t size) override
    {
        // A limit of 1 gives one block: the first call sees 1 and lowers it to 0, the second sees
        // 0 and refuses. That refusal sets refuse, so later calls fail too, and leaves granted at
        // -1, so clearing refuse alone restores normal service.
        if (refuse || (granted >= 0 && granted-- == 0)) {
            granted = -1;
            refuse = true;
            return nullptr;
        }
        return HeapBitmapMemory().AllocateZeroed(size);
    }
    void Free(void* block) override { HeapBitmapMemory().Free(block); }
    bool refuse = false;
    int granted = -1;  ///< Blocks still given before every later one is refused; -1 for no such limit.
};

// A one-row picture of the given colours (packed as blue + 256 x green + 65536 x red).
std::unique_ptr<TPVBitmap> ColourRow(std::initializer_list<std::uint32_t> colours)
{
    auto bitmap = std::make_unique<TPVBitmap>(static_cast<int>(colours.size()), 1, pv24RGB);
    int x = 0;
    for (std::uint32_t colour : colours)
        bitmap->SetPixel24(x++, 0, colour);
    return bitmap;
}

std::unique_ptr<TPVBitmap> FloatRow(std::initializer_list<float> values)
{
    auto bitmap = std::make_unique<TPVBitmap>(static_cast<int>(values.size()), 1, pv32f);
    int x = 0;
    for (float value : values)
        bitmap->SetPixel32f(x++, 0, value);
    return bitmap;
}

// The 8-bit results fit weights of 21, 71 and 8 in 100: red gives 53.55, green 181.05 and blue
// 20.4, each cut to the integer below. The weights add up to 100, so white stays 255.
TEST_F(BitmapConversionTest, ColourToGreyUsesTheWeightsAndTruncates)
{
    auto grey8 = ColourRow({0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0});
    grey8->SetPixelFormat(pv8g);
    ASSERT_EQ(grey8->GetPixelFormat(), pv8g);
    const int expected[] = {255, 53, 181, 20, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(grey8->GetPixel8(x, 0), expected[x]) << "pixel " << x;

    auto grey16 = ColourRow({0xFFFFFF, 0xFF0000, 0});
    grey16->SetPixelFormat(pv16g);
    EXPECT_EQ(grey16->GetPixel16(0, 0), 65535);
    EXPECT_EQ(grey16->GetPixel16(1, 0), 54484 * 255 / 1000);
    EXPECT_EQ(grey16->GetPixel16(2, 0), 0);

    auto luma = ColourRow({0xFFFFFF, 0x00FF00});
    luma->SetPixelFormat(pv32f);
    EXPECT_NEAR(luma->GetPixel32f(0, 0), 1.0f, 1e-6);
    // Green weighs 0.7152 here, not 0.71, so the float path does not agree exactly with the 8-bit
    // one: 182.4 against 181 on a scale of 255.
    EXPECT_NEAR(luma->GetPixel32f(1, 0), 0.7152f, 1e-6);

    // With the whole weight on red, 0x804020 gives its red byte 0x80 unchanged, whatever green and
    // blue hold.
    Settings().GreyWeightRed = 100;
    Settings().GreyWeightGreen = 0;
    Settings().GreyWeightBlue = 0;
    auto weighted = ColourRow({0x804020});
    weighted->SetPixelFormat(pv8g);
    EXPECT_EQ(weighted->GetPixel8(0, 0), 0x80) << "the global weights decide";
}

// Values are limited to the target's range and cut, not rounded: 0.5 * 255 = 127.5 gives 127, and
// 0.5 * 65535 gives 32767. NaN must end as 0. Converting it straight to an integer is undefined in
// C++, so it has to be caught before that step.
TEST_F(BitmapConversionTest, FloatsAreClampedIntoTheTargetRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        TPVPixelFormat format;
        std::uint32_t expected[5];  // for 1.01, 1.0, 0.5, -0.2 and NaN
    } cases[] = {{pv8g, {255, 255, 127, 0, 0}},
                 {pv16g, {65535, 65535, 32767, 0, 0}},
                 {pv24RGB, {0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 0, 0}},
                 {pv8p, {255, 255, 127, 0, 0}}};
    for (const auto& [format, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        auto bitmap = FloatRow({1.01f, 1.0f, 0.5f, -0.2f, nan});
        bitmap->SetPixelFormat(format);
        ASSERT_EQ(bitmap->GetPixelFormat(), format);
        for (int x = 0; x < 5; ++x) {
            std::uint32_t value = 0;
            switch (format) {
            case pv16g: value = bitmap->GetPixel16(x, 0); break;
            case pv24RGB: {
                const TPVRGB c = bitmap->GetPixel24(x, 0);
                value = c.b | c.g << 8 | c.r << 16;
                break;
            }
            default: value = bitmap->GetPixel8(x, 0); break;
            }
            EXPECT_EQ(value, expected[x]) << "pixel " << x;
        }
    }
}

TEST_F(BitmapConversionTest, TheValueRangeStretchesGreyIntoColour)
{
    TPVBitmap bitmap(5, 1, pv8g);
    const std::uint8_t values[] = {0, 50, 100, 150, 200};
    std::memcpy(bitmap.Scanline(0), values, 5);
    // Levels from 50 to 150 are spread over 0 to 255: 100 gives 50 * 255 / 100 = 127.5, cut to
    // 127, while 0 and 200 lie outside and become the nearer end.
    bitmap.ValueRangeMin = 50;
    bitmap.ValueRangeMax = 150;
    bitmap.SetPixelFormat(pv24RGB);
    const std::uint8_t expected[] = {0, 0, 127, 255, 255};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(bitmap.GetPixel24(x, 0), (TPVRGB{expected[x], expected[x], expected[x]})) << "pixel " << x;
    // The range is cleared once it has been applied; left in place, it would describe levels that
    // the new pixels no longer have.
    EXPECT_EQ(bitmap.ValueRangeMin, 0);
    EXPECT_EQ(bitmap.ValueRangeMax, 0);

    // A range from a damaged file, far outside the integers, still gives colours (and, under the sanitizers, no
    // undefined conversion): every level lies at or below the huge top, so all come out black.
    TPVBitmap stored(3, 1, pv8g);
    std::memcpy(stored.Scanline(0), values, 3);
    stored.ValueRangeMin = -1e300;
    stored.ValueRangeMax = 1e300;
    stored.SetPixelFormat(pv24RGB);
    EXPECT_EQ(stored.GetPixel24(2, 0), (TPVRGB{0, 0, 0}));

    TPVBitmap wide(2, 1, pv16g);
    wide.SetPixel16(0, 0, 1000);
    wide.SetPixel16(1, 0, 3000);
    // The range is in the source's own 16-bit units: 1000 is the bottom, and 3000, above the top
    // of 2000, is limited to 255.
    wide.ValueRangeMin = 1000;
    wide.ValueRangeMax = 2000;
    wide.SetPixelFormat(pv24RGB);
    EXPECT_EQ(wide.GetPixel24(0, 0).r, 0);
    EXPECT_EQ(wide.GetPixel24(1, 0).r, 255);
}

// The pattern is an 8 x 8 tile, and the grey level is divided by four before the comparison, so
// 128 becomes 32 and half of a tile's 64 elements turn white.
TEST_F(BitmapConversionTest, AnOrderedDitherTakesTheColumnFirst)
{
    TPVBitmap bitmap(16, 16, pv8g);
    for (int y = 0; y < 16; ++y)
        std::memset(bitmap.Scanline(y), 128, 16);
    bitmap.MonoConversion = 0;
    bitmap.SetPixelFormat(pv1g);
    ASSERT_EQ(bitmap.GetPixelFormat(), pv1g);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            // Counted tile by tile, so that a pattern that fails to repeat at column or row 8
            // shows up even if the total is right.
            int white = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    white += bitmap.GetPixelAsRGB(tx * 8 + x, ty * 8 + y).r == 255;
            EXPECT_EQ(white, 32) << "tile " << tx << ", " << ty;
        }
    // At level 40 pixel (1, 0) meets element 8 (48) and stays black, while pixel (0, 1) meets element 1 (32).
    TPVBitmap lighter(2, 2, pv8g);
    for (int y = 0; y < 2; ++y)
        std::memset(lighter.Scanline(y), 160, 2);
    lighter.MonoConversion = 0;
    lighter.SetPixelFormat(pv1g);
    // The element number is the column times 8 plus the row. If the two were exchanged, (1, 0)
    // would meet element 1 and turn white, and (0, 1) would turn black.
    EXPECT_EQ(lighter.GetPixelAsRGB(1, 0).r, 0);
    EXPECT_EQ(lighter.GetPixelAsRGB(0, 1).r, 255);
    EXPECT_EQ(lighter.GetPixelAsRGB(0, 0).r, 255);

    TPVBitmap colour(3, 1, pv24RGB);
    colour.SetPixel24(0, 0, 0xFFFFFF);
    colour.MonoConversion = 0;
    colour.SetPixelFormat(pv1g);
    EXPECT_EQ(colour.Scanline(0)[0] & 0xE0, 0x80) << "white is set, black is not, the padding stays clear";
}

TEST_F(BitmapConversionTest, OneBitPicturesBecomeBlackAndWhiteInEveryFormat)
{
    const struct {
        TPVPixelFormat format;
        TPVRGB white;
    } cases[] = {{pv8p, {255, 255, 255}},    {pv8g, {255, 255, 255}},  {pv16g, {255, 255, 255}},
                 {pv24RGB, {255, 255, 255}}, {pv32f, {255, 255, 255}}, {pvRGB48, {255, 255, 255}},
                 {pv32RGB, {255, 255, 255}}, {pvCMYK, {255, 255, 255}}};
    for (const auto& [format, white] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        // Ten pixels take two bytes a row, so the marked pixel in the second byte of the second
        // row catches a conversion that misses a byte or a row step.
        TPVBitmap bitmap(10, 2, pv1g);
        bitmap.Scanline(1)[1] = 0x40;  // pixel 9 of row 1
        bitmap.SetPixelFormat(format);
        ASSERT_EQ(bitmap.GetPixelFormat(), format);
        EXPECT_EQ(bitmap.GetPixelAsRGB(9, 1), white);
        EXPECT_EQ(bitmap.GetPixelAsRGB(8, 1), TPVRGB{});
    }
    TPVBitmap indexed(2, 1, pv1g);
    indexed.Scanline(0)[0] = 0x40;
    indexed.SetPixelFormat(pv8p);
    EXPECT_EQ(indexed.GetPalette()[0], TPVRGB{});
    EXPECT_EQ(indexed.GetPalette()[1], (TPVRGB{255, 255, 255}));
    // The indexed result stores 0 and 1, not 0 and 255; its two palette entries supply black and
    // white.
    EXPECT_EQ(indexed.GetPixel8(0, 0), 0);
    EXPECT_EQ(indexed.GetPixel8(1, 0), 1);

    TPVBitmap words(1, 1, pv1g);
    words.Scanline(0)[0] = 0x80;
    words.SetPixelFormat(pvRGB48);
    std::uint16_t r = 0, g = 0, b = 0;
    words.GetPixel48(0, 0, r, g, b);
    EXPECT_EQ(r & g & b, 65535);
}

TEST_F(BitmapConversionTest, PaletteEntriesGiveTheirColourAndGrey)
{
    // Green 255 gives 181 by the 8-bit weights but 182 in pv32f, where 0.7152 * 255 = 182.4 is cut
    // when read back as a byte. The pv16g level reads as 182 as well.
    const struct {
        TPVPixelFormat format;
        TPVRGB colour;
    } cases[] = {{pv8g, {181, 181, 181}}, {pv16g, {182, 182, 182}}, {pv24RGB, {0, 255, 0}},
                 {pvRGB48, {0, 255, 0}},  {pv32RGB, {0, 255, 0}},   {pv32f, {182, 182, 182}}};
    for (const auto& [format, colour] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        TPVBitmap bitmap(2, 1, pv8p);
        bitmap.SetPaletteColor(7, 0x00FF00);
        bitmap.SetPixel8(1, 0, 7);
        bitmap.SetPixelFormat(format);
        ASSERT_EQ(bitmap.GetPixelFormat(), format);
        EXPECT_EQ(bitmap.GetPixelAsRGB(1, 0), colour);
        EXPECT_EQ(bitmap.GetPixelAsRGB(0, 0), TPVRGB{});
    }
}

TEST_F(BitmapConversionTest, ColourPairsWithoutADirectPathGoThroughColour)
{
    TPVBitmap cmyk(2, 1, pvCMYK);
    // The ink bytes are stored inverted, 255 meaning none. With the black byte at 128 and no other
    // ink, the pixel is grey 128.
    cmyk.SetPixel32(0, 0, 0xFFFFFFFF);  // no ink
    cmyk.SetPixel32(1, 0, 0x80FFFFFF);  // black byte 128
    TPVBitmap grey(2, 1, pv8g);
    // There is no direct way from pvCMYK to pv8g, so the source itself is turned into pv24RGB
    // first. A caller that still needs the CMYK values has to copy them beforehand.
    grey.CopyFromPVBitmap(cmyk);
    EXPECT_EQ(cmyk.GetPixelFormat(), pv24RGB) << "the source is changed on the way";
    EXPECT_EQ(grey.GetPixel8(0, 0), 255);
    EXPECT_EQ(grey.GetPixel8(1, 0), 128);

    auto back = ColourRow({0x102030, 0});
    back->SetPixelFormat(pvCMYK);
    back->SetPixelFormat(pv24RGB);
    EXPECT_EQ(back->GetPixel24(0, 0), (TPVRGB{0x30, 0x20, 0x10}));
    EXPECT_EQ(back->GetPixel24(1, 0), TPVRGB{});

    TPVBitmap four(1, 1, pv32RGB);
    std::memcpy(four.Scanline(0), "\x01\x02\x03\x04", 4);
    four.SetPixelFormat(pv24RGB);
    EXPECT_EQ(four.GetPixel24(0, 0), (TPVRGB{1, 2, 3}));
    EXPECT_FALSE(four.HasAlphaChannel()) << "the fourth byte is dropped";

    TPVBitmap wide(1, 1, pvRGB48);
    // Each 16-bit channel keeps its high byte: 0xFFFF gives 0xFF, 0x8000 gives 0x80 and 0x0100
    // gives 0x01. This pair has a direct path, so the source keeps its format.
    wide.SetPixel48(0, 0, 0xFFFF, 0x8000, 0x0100);
    TPVBitmap narrow(1, 1, pv24RGB);
    narrow.CopyFromPVBitmap(wide);
    EXPECT_EQ(narrow.GetPixel24(0, 0), (TPVRGB{0x01, 0x80, 0xFF}));
    EXPECT_EQ(wide.GetPixelFormat(), pvRGB48);

    TPVBitmap otherSize(2, 2, pv8g);
    otherSize.CopyFromPVBitmap(wide);
    EXPECT_EQ(otherSize.GetPixel8(0, 0), 0) << "a source of another size is not copied";
}

// Bit n of the mask allows the format with code n, and a mask of 0 accepts the picture as it is.
// With false as second argument a format outside the mask is just reported; with true the picture
// is converted if a listed format can be found.
TEST_F(BitmapConversionTest, AllowedFormatsFollowThePreferenceLists)
{
    const auto bit = [](TPVPixelFormat f) { return static_cast<std::uint16_t>(1u << f); };
    auto colour = ColourRow({0xFF0000});
    EXPECT_TRUE(colour->ConvertToAllowedFormat(0, true));
    EXPECT_FALSE(colour->ConvertToAllowedFormat(bit(pv8g), false));
    EXPECT_EQ(colour->GetPixelFormat(), pv24RGB);
    EXPECT_TRUE(colour->ConvertToAllowedFormat(bit(pv8g) | bit(pv1g), true));
    EXPECT_EQ(colour->GetPixelFormat(), pv8g);
    EXPECT_EQ(colour->GetPixel8(0, 0), 53);

    TPVBitmap mono(8, 1, pv1g);
    EXPECT_TRUE(mono.ConvertToAllowedFormat(bit(pvCMYK), true));
    EXPECT_EQ(mono.GetPixelFormat(), pvCMYK) << "found by the fallback from code 10 down";

    TPVBitmap grey(1, 1, pv8g);
    EXPECT_FALSE(grey.ConvertToAllowedFormat(std::uint16_t{1} << 12, true)) << "no format has code 12";
    EXPECT_EQ(grey.GetPixelFormat(), pv8g);
}

TEST_F(BitmapConversionTest, AChangeThatCannotBeMadeKeepsTheOldPicture)
{
    Settings().UseFileWhenOutOfMemory = false;
    RefusingMemory memory;
    TPVBitmap bitmap(4, 3, pv24RGB, &memory);
    bitmap.SetPixel24(2, 1, 0x123456);
    // The channel has to exist before memory is refused, because the first request for it
    // allocates it.
    bitmap.GetAlphaChannel()->SetPixel8(2, 1, 77);
    memory.refuse = true;
    bitmap.SetPixelFormat(pv8g);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(bitmap.GetPixel24(2, 1), (TPVRGB{0x56, 0x34, 0x12}));
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(2, 1), 77);

    memory.refuse = false;
    bitmap.SetPixelFormat(pv8g);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv8g);
    ASSERT_TRUE(bitmap.HasAlphaChannel()) << "the alpha channel goes with the new format";
    EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(2, 1), 77);

    // A change through pv24RGB whose colour copy cannot be had also keeps the old picture.
    TPVBitmap cmyk(2, 1, pvCMYK, &memory);
    cmyk.SetPixel32(1, 0, 0x80FFFFFF);
    // One block is granted and the next refused, so the change fails partway rather than at its
    // first request. The original CMYK pixels must survive that too.
    memory.granted = 1;
    cmyk.SetPixelFormat(pv8g);
    EXPECT_EQ(cmyk.GetPixelFormat(), pvCMYK);
    EXPECT_EQ(cmyk.GetPixel32(1, 0), 0x80FFFFFFu);
    memory.refuse = false;

    TPVBitmap empty;
    empty.SetPixelFormat(pv16g);
    EXPECT_EQ(empty.GetPixelFormat(), pv16g) << "an empty picture only records the code";
}

TEST_F(BitmapConversionTest, StoredRowsConvertInEveryPlace)
{
    // A raster image keeps the formats it can hold and hands the others to memory, always with converted rows.
    TPVBitmap raster;
    raster.SetLocationField(pvTBitmap);
    ASSERT_TRUE(raster.Allocate(3, 2, pv24RGB));
    raster.SetPixel24(1, 1, 0xFF0000);
    raster.SetPixelFormat(pv8g);
    EXPECT_EQ(raster.Location(), pvTBitmap);
    EXPECT_EQ(raster.VclBitmap()->Bits(), 8);
    EXPECT_EQ(raster.GetPixel8(1, 1), 53);
    raster.SetPixelFormat(pv32f);
    EXPECT_EQ(raster.Location(), pvMemory);
    // Computed from the stored grey byte 53, not from the original red, so the precision lost in
    // the first step stays lost.
    EXPECT_NEAR(raster.GetPixel32f(1, 1), 53 / 255.0f, 1e-6);

    RasterImage image;
    ASSERT_TRUE(image.SetBits(8));
    ASSERT_TRUE(image.SetSize(4, 2));
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    colors[5] = qRgb(10, 20, 30);
    image.SetColorTable(colors);
    image.Row(1)[3] = 5;
    TPVBitmap attached;
    attached.AttachTBitmap(&image, true);
    attached.GetAlphaChannel()->SetPixel8(3, 1, 99);
    attached.SetPixelFormat(pv24RGB);
    EXPECT_EQ(attached.VclBitmap(), &image) << "the caller's image stays the storage";
    EXPECT_EQ(image.Bits(), 24);
    EXPECT_EQ(attached.GetPixel24(3, 1), (TPVRGB{30, 20, 10}));
    // Byte 9 is the blue byte of pixel 3, at 3 bytes a pixel, so the caller sees the converted
    // rows directly in its own image.
    EXPECT_EQ(image.Row(1)[9], 30);
    ASSERT_TRUE(attached.HasAlphaChannel());
    EXPECT_EQ(attached.AlphaChannel->GetPixel8(3, 1), 99);
    attached.SetPixelFormat(pvRGB48);
    EXPECT_EQ(attached.Location(), pvMemory);
    EXPECT_EQ(image.Bits(), 24) << "a format the image cannot hold leaves it to its owner";
    std::uint16_t r = 0, g = 0, b = 0;
    attached.GetPixel48(3, 1, r, g, b);
    // A byte is widened by a factor of 257, so that 255 becomes 65535 and 10 becomes 2570.
    EXPECT_EQ(r, 10 * 257);

    TPVBitmap file;
    file.MemoryThreshold = 0;
    ASSERT_TRUE(file.Allocate(300, 40, pv24RGB));
    ASSERT_EQ(file.Location(), pvFile);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            file.SetPixel24(x, y, static_cast<std::uint32_t>(x * 977 + y * 131));
    TPVBitmap memory(300, 40, pv24RGB);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            memory.SetPixel24(x, y, static_cast<std::uint32_t>(x * 977 + y * 131));
    file.SetPixelFormat(pv16g);
    memory.SetPixelFormat(pv16g);
    ASSERT_EQ(file.Location(), pvFile);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(file.GetPixel16(x, y), memory.GetPixel16(x, y)) << x << ", " << y;
}

TEST_F(BitmapConversionTest, ALargeColourPictureGivesTheSameGreyAsEachPixelAlone)
{
    // Large enough to be shared out among threads; every byte combination of a row pattern against the formula.
    Settings().ProcessorCoreCount = 7;
    // 801 rows do not divide evenly by 7: 114 each leaves 3 over, so a split by rows that forgot
    // the remainder would show.
    const int width = 1500, height = 801;
    TPVBitmap bitmap(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < width * 3; ++i)
            row[i] = static_cast<std::uint8_t>(i * 7 + y * 13 + i / 3 * y);
    }
    // Worked out before the conversion, which replaces the colour pixels it is based on. The
    // levels are packed without row padding, hence the comparison row by row.
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TPVRGB c = bitmap.GetPixel24(x, y);
            expected.push_back(static_cast<std::uint8_t>(RGBToGray(CreateRGB(c.r, c.g, c.b))));
        }
    bitmap.SetPixelFormat(pv8g);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(std::memcmp(bitmap.Scanline(y), expected.data() + static_cast<std::size_t>(y) * width, width), 0)
            << "row " << y;
}

// The blend divides by 256, not 255, and cuts the result: 200 * 128 / 256 = 100 and 200 * 255 /
// 256 = 199. Alpha 255 therefore darkens white to 254 over black, while alpha 0 gives the
// background exactly.
TEST_F(BitmapConversionTest, RemovingTheAlphaChannelBlendsColourOverTheBackground)
{
    const struct {
        std::uint32_t colour;
        std::uint8_t alpha;
        TColor background;
        TPVRGB expected;
    } cases[] = {{0x0064C8, 0, 0xFFFFFF, {255, 255, 255}},  // TColor 0x0064C8 is red 200, green 100
                 {0x0064C8, 128, 0, {0, 50, 100}},
                 {0x0064C8, 255, 0, {0, 99, 199}},
                 {0xFFFFFF, 255, 0, {254, 254, 254}},
                 {0, 128, 0xFFFFFF, {127, 127, 127}}};
    for (const auto& [colour, alpha, background, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(alpha));
        TPVBitmap bitmap(1, 1, pv24RGB);
        // TColor has red in the low byte and SetPixel24 expects blue there, so the outer bytes
        // change places: 0x0064C8 becomes 0xC86400.
        bitmap.SetPixel24(0, 0, ((colour & 0xFF) << 16) | (colour & 0xFF00) | (colour >> 16));
        bitmap.GetAlphaChannel()->SetPixel8(0, 0, alpha);
        bitmap.RemoveAlphaChannel(true, background);
        EXPECT_FALSE(bitmap.HasAlphaChannel());
        EXPECT_EQ(bitmap.GetPixel24(0, 0), expected);
    }

    TPVBitmap grey(1, 1, pv8g);
    grey.SetPixel8(0, 0, 200);
    // At alpha 0 over black a blend would give 0, so the unchanged 200 proves that none took
    // place.
    grey.GetAlphaChannel()->SetPixel8(0, 0, 0);
    grey.RemoveAlphaChannel(true, 0);
    EXPECT_FALSE(grey.HasAlphaChannel());
    EXPECT_EQ(grey.GetPixel8(0, 0), 200) << "other formats lose the channel unblended";
}

TEST_F(BitmapConversionTest, TheAlphaChannelIsMadeOpaqueOnFirstUse)
{
    TPVBitmap bitmap(3, 2, pv24RGB);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    TPVBitmap* alpha = bitmap.GetAlphaChannel();
    ASSERT_TRUE(alpha);
    EXPECT_TRUE(alpha->IsAlpha);
    EXPECT_TRUE(alpha->Full);
    EXPECT_EQ(alpha->GetPixelFormat(), pv8g);
    EXPECT_EQ(alpha->GetWidth(), 3);
    EXPECT_EQ(alpha->GetPixel8(2, 1), 255);
    EXPECT_EQ(alpha->GetAlphaChannel(), nullptr) << "an alpha channel has none of its own";
    EXPECT_EQ(bitmap.GetAlphaChannel(), alpha);

    EXPECT_EQ(TPVBitmap::CreateAlpha(2, 2, pvTBitmap)->Location(), pvMemory);

    auto replacement = std::make_unique<TPVBitmap>(3, 2, pv8g);
    TPVBitmap* raw = replacement.get();
    // Ownership of the new channel passes to the picture and the old one is handed back, which is
    // why plain pointers are kept for the comparisons.
    std::unique_ptr<TPVBitmap> previous = bitmap.SetAlphaChannelObject(std::move(replacement));
    EXPECT_EQ(previous.get(), alpha);
    EXPECT_EQ(bitmap.AlphaChannel.get(), raw);
    EXPECT_TRUE(raw->IsAlpha);
    // The returned replacement is dropped and destroyed here, so raw must not be used afterwards.
    bitmap.SetAlphaChannelObject(std::move(previous));
    EXPECT_EQ(bitmap.GetAlphaChannel(), alpha);

    TPVBitmap source(3, 2, pv8g);
    source.GetAlphaChannel()->SetPixel8(1, 1, 9);
    TPVBitmap copy(3, 2, pv24RGB);
    copy.CopyFromPVBitmap(source);
    ASSERT_TRUE(copy.HasAlphaChannel());
    EXPECT_EQ(copy.AlphaChannel->GetPixel8(1, 1), 9);
}

TEST_F(BitmapConversionTest, MasksAndAlphaChannelsExchangeTheirRows)
{
    TPVBitmap filled(2, 2, pv8g);
    filled.CopyFromMask(nullptr);
    EXPECT_TRUE(filled.Full);
    EXPECT_EQ(filled.GetPixel8(1, 1), 255);

    TPVMask bits;
    bits.AllocateBits(10, 3, 1);
    bits.SetPixel(9, 2, 1);
    TPVBitmap alpha;
    // Decides the target format, so it has to be set before the copy: a mask bit of 1 becomes 255
    // in an alpha channel, but stays a single bit in a plain picture.
    alpha.IsAlpha = true;
    alpha.CopyFromMask(&bits);
    ASSERT_EQ(alpha.GetPixelFormat(), pv8g) << "an alpha channel stays one byte a pixel";
    EXPECT_EQ(alpha.GetPixel8(9, 2), 255);
    EXPECT_EQ(alpha.GetPixel8(8, 2), 0);
    TPVBitmap plain;
    plain.CopyFromMask(&bits);
    ASSERT_EQ(plain.GetPixelFormat(), pv1g);
    EXPECT_EQ(plain.GetPixelAsRGB(9, 2).r, 255);

    TPVMask back;
    BitmapToMask(alpha, back);
    EXPECT_EQ(back.BitsPerPixel, 8);
    EXPECT_EQ(back.GetPixel(9, 2), 255);
    EXPECT_EQ(back.GetPixel(8, 2), 0);

    TPVBitmap colour(1, 1, pv24RGB);
    colour.SetPixel24(0, 0, 0xFFFFFF);
    TPVMask grey;
    BitmapToMask(colour, grey);
    EXPECT_EQ(grey.GetPixel(0, 0), 63) << "a colour picture gives its grey level over four";

    TPVMask untouched;
    TPVBitmap words(1, 1, pv16g);
    BitmapToMask(words, untouched);
    EXPECT_EQ(untouched.BitsPerPixel, 0);
}

TEST_F(BitmapConversionTest, ARasterImageTurnsGreyIntoAnotherOne)
{
    RasterImage colour;
    ASSERT_TRUE(colour.SetBits(24));
    ASSERT_TRUE(colour.SetSize(3, 2));
    std::memcpy(colour.Row(1), "\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00", 9);  // red, green, blue
    RasterImage grey;
    ASSERT_TRUE(VclToGrey8(colour, grey));
    EXPECT_EQ(grey.Bits(), 8);
    EXPECT_EQ(grey.Width(), 3);
    EXPECT_EQ(grey.Height(), 2);
    EXPECT_EQ(grey.ColorTable()[200], qRgb(200, 200, 200));
    EXPECT_EQ(grey.Row(1)[0], 53);
    EXPECT_EQ(grey.Row(1)[1], 181);
    EXPECT_EQ(grey.Row(1)[2], 20);
    // The 8-bit image is refused as a source, and the intended target keeps its 24 bits.
    EXPECT_FALSE(VclToGrey8(grey, colour)) << "only a 24-bit source";
    EXPECT_EQ(colour.Bits(), 24);
}

}  // namespace
