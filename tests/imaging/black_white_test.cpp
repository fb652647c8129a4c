/*
 * Tests the reduction of pictures to one bit by ordered dithering, by a fixed, mean or entropy
 * threshold and by exact two-colour separation, and then colour quantizing and the conversion of
 * rows between bit depths. Most tests build a small picture whose result can be worked out by hand
 * and count or compare the white pixels, with Plain, White and WhiteCount as helpers. DitherToBW
 * and ThresholdToBW change a picture in place, while ConvertToBlackWhite fills a one-bit target
 * that the caller has allocated. The fixture supplies a temporary folder for the case that stores
 * its picture in a file.
 */
#include "imaging/bitmap.h"
#include "imaging/black_white.h"
#include "imaging/colour_quantizer.h"
#include "imaging/global_settings.h"
#include "imaging/ordered_dither.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Holds the folder for temporary files, which is removed together with the fixture.
class BlackWhiteTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// A pv24RGB picture of one colour, packed as blue + 256 x green + 65536 x red.
std::unique_ptr<TPVBitmap> Plain(int width, int height, std::uint32_t colour)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel24(x, y, colour);
    return bitmap;
}

// Looks at red alone, which is enough because it is asked about one-bit pictures, whose pixels
// read as pure black or pure white.
bool White(TPVBitmap& bitmap, int x, int y)
{
    return bitmap.GetPixelAsRGB(x, y).r == 255;
}

int WhiteCount(TPVBitmap& bitmap)
{
    int white = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            white += White(bitmap, x, y);
    return white;
}

TEST_F(BlackWhiteTest, DitherFollowsTheMatrixAndKeepsNearWhiteWhite)
{
    // 128 is level 32: white exactly where the matrix element is below 32, half of every tile.
    auto grey = Plain(19, 10, 0x808080);
    // Creates the alpha channel and marks one pixel, so that a channel dropped or rebuilt by the
    // conversion would be noticed.
    grey->GetAlphaChannel()->SetPixel8(3, 4, 7);
    std::vector<int> reported;
    ProgressRec progress;
    progress.OnProgress = [&](void* sender, int percent) {
        EXPECT_EQ(sender, grey.get());
        reported.push_back(percent);
    };
    progress.Sender = grey.get();
    ASSERT_TRUE(DitherToBW(*grey, progress));
    ASSERT_EQ(grey->GetPixelFormat(), pv1g);
    // Compares each pixel with the matrix itself. The picture is 19 x 10, no multiple of the 8 x 8
    // tile, so the cut-off tiles at the edges are covered too.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 19; ++x)
            EXPECT_EQ(White(*grey, x, y), BayerThreshold(x, y) < 32) << x << "," << y;
    ASSERT_TRUE(grey->HasAlphaChannel()) << "the alpha channel stays";
    EXPECT_EQ(grey->AlphaChannel->GetPixel8(3, 4), 7);
    // One report for each of the ten rows, none of them reaching 100.
    ASSERT_EQ(reported.size(), 10u);
    EXPECT_EQ(reported.front(), 9);  // trunc(100 / 10.5)
    EXPECT_EQ(reported.back(), 95);  // trunc(100 / 10.5 x 10)

    // Grey 250 is level 250 / 4 = 62, white at the 62 elements 0 to 61. At 251 the whole tile
    // turns white. 0xFFFFFA is brighter than that, but its blue is 250, so it still goes through
    // the matrix and loses one pixel: near-white is judged by channel, not by grey.
    const struct {
        std::uint32_t colour;
        int white;
    } cases[] = {{0xFBFBFB, 64}, {0xFAFAFA, 62}, {0xFFFFFA, 63}, {0, 0}};
    for (const auto& [colour, white] : cases) {
        auto tile = Plain(8, 8, colour);
        ASSERT_TRUE(DitherToBW(*tile));
        EXPECT_EQ(WhiteCount(*tile), white) << std::hex << colour;
    }

    // A format other than 24-bit colour is refused here, and the picture must then be left as it
    // was.
    TPVBitmap notColour(4, 4, pv8g);
    EXPECT_FALSE(DitherToBW(notColour));
    EXPECT_EQ(notColour.GetPixelFormat(), pv8g);
}

TEST_F(BlackWhiteTest, ThresholdsDecideBlackAndWhite)
{
    // Columns of grey 10, 100 and 200 (grey of r = g = b is the value itself).
    auto picture = std::make_unique<TPVBitmap>(3, 2, pv24RGB);
    for (int y = 0; y < 2; ++y) {
        picture->SetPixel24(0, y, 0x0A0A0A);
        picture->SetPixel24(1, y, 0x646464);
        picture->SetPixel24(2, y, 0xC8C8C8);
    }
    // A pixel turns white when its grey is at or above the threshold: 100 is white at 100 and
    // black at 101. So 0 makes everything white, and 256, above any grey, makes everything black.
    const struct {
        int threshold;
        bool white[3];
    } cases[] = {{0, {true, true, true}},
                 {256, {false, false, false}},
                 {100, {false, true, true}},
                 {101, {false, false, true}},
                 {kMeanColourThreshold, {false, false, true}}};  // mean (10 + 100 + 200) / 3 = 103
    for (const auto& [threshold, white] : cases) {
        TPVBitmap target(3, 2, pv1g);
        ASSERT_TRUE(ConvertToBlackWhite(*picture, target, threshold)) << threshold;
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(White(target, x, 1), white[x]) << "threshold " << threshold << ", column " << x;
    }

    // The target must already be one-bit and of the same size; it is neither converted nor resized
    // to fit.
    TPVBitmap wrongFormat(3, 2, pv8g), wrongSize(4, 2, pv1g);
    EXPECT_FALSE(ConvertToBlackWhite(*picture, wrongFormat, 100));
    EXPECT_FALSE(ConvertToBlackWhite(*picture, wrongSize, 100));

    // One colour has no entropy threshold: everything turns white.
    auto plain = Plain(5, 3, 0x202020);
    // The constant that asks for an entropy threshold is also the answer when none can be found,
    // so a caller has to expect it back.
    EXPECT_EQ(MaximumEntropyThreshold(*plain), kMaximumEntropyThreshold);
    ASSERT_TRUE(ThresholdToBW(*plain, kMaximumEntropyThreshold));
    EXPECT_EQ(plain->GetPixelFormat(), pv1g);
    EXPECT_EQ(WhiteCount(*plain), 15);
}

TEST_F(BlackWhiteTest, EntropyThresholdSeparatesTwoGroupsOfLevels)
{
    TPVBitmap picture(64, 16, pv8g);
    // The left 40 columns hold levels 30 and 31, the other 24 hold 200 and 201. Two levels in each
    // group give both sides some entropy to measure.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            picture.SetPixel8(x, y, static_cast<std::uint8_t>(x < 40 ? 30 + (x + y) % 2 : 200 + (x * y) % 2));
    // Every threshold in the gap scores the same, and the first of them wins.
    EXPECT_EQ(MaximumEntropyThreshold(picture), 32);
    TPVBitmap target(64, 16, pv1g);
    ASSERT_TRUE(ConvertToBlackWhite(picture, target, kMaximumEntropyThreshold));
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(White(target, x, 5), x >= 40) << x;
}

TEST_F(BlackWhiteTest, EveryFormatIsJudgedByTheGreyOfItsColour)
{
    // Each picture holds one dark pixel (grey 47 or 0) and one light pixel; threshold 48 splits them.
    std::vector<std::unique_ptr<TPVBitmap>> pictures;
    auto add = [&](TPVPixelFormat format) -> TPVBitmap& {
        // The pictures are held by pointer, so the references returned here stay valid while the
        // vector grows with later calls.
        return *pictures.emplace_back(std::make_unique<TPVBitmap>(2, 1, format));
    };
    TPVBitmap& rgb48 = add(pvRGB48);
    rgb48.SetPixel48(0, 0, 0x12FF, 0x34FF, 0x56FF);  // judged as (0x12, 0x34, 0x56): grey 47
    rgb48.SetPixel48(1, 0, 0x1300, 0x3500, 0x5700);  // grey 48
    TPVBitmap& grey8 = add(pv8g);
    grey8.SetPixel8(0, 0, 47);
    grey8.SetPixel8(1, 0, 48);
    TPVBitmap& grey16 = add(pv16g);
    // The low byte is dropped: 47 x 256 + 255 is only one step below 48 x 256, yet it is judged as
    // 47.
    grey16.SetPixel16(0, 0, 47 * 256 + 255);
    grey16.SetPixel16(1, 0, 48 * 256);
    TPVBitmap& floats = add(pv32f);
    floats.SetPixel32f(0, 0, -3.0f);  // below the range: black
    floats.SetPixel32f(1, 0, 7.0f);   // above it: white
    TPVBitmap& indexed = add(pv8p);
    indexed.SetPaletteColor(4, 0x2F2F2F);
    indexed.SetPaletteColor(5, 0xFFFFFF);
    indexed.SetPixel8(0, 0, 4);
    indexed.SetPixel8(1, 0, 5);
    TPVBitmap& cmyk = add(pvCMYK);
    // The highest byte of the value is the fourth one stored. At zero it makes the pixel black,
    // however bright the other three are.
    cmyk.SetPixel32(0, 0, 0x00FFFFFF);  // no black byte: black
    cmyk.SetPixel32(1, 0, 0xFFFFFFFF);
    TPVBitmap& wide = add(pv32RGB);
    wide.SetPixel32(0, 0, 0xFF000000);  // the fourth byte is ignored
    wide.SetPixel32(1, 0, 0x00FFFFFF);
    for (auto& picture : pictures) {
        TPVBitmap target(2, 1, pv1g);
        ASSERT_TRUE(ConvertToBlackWhite(*picture, target, 48));
        EXPECT_FALSE(White(target, 0, 0)) << "format " << int(picture->GetPixelFormat());
        EXPECT_TRUE(White(target, 1, 0)) << "format " << int(picture->GetPixelFormat());
        // Whatever level a format's pixels fall on, each must be counted exactly once, so the
        // counts add up to the two pixels.
        std::array<std::int32_t, 256> histogram{};
        ComputeGrayHistogram(*picture, histogram);
        int counted = 0;
        for (int n : histogram)
            counted += n;
        EXPECT_EQ(counted, 2) << "format " << int(picture->GetPixelFormat());
    }
}

TEST_F(BlackWhiteTest, OneBitHistogramCountsOnlyTheRowsPixels)
{
    TPVBitmap bits(10, 3, pv1g);
    for (int y = 0; y < 3; ++y) {
        std::uint8_t* row = bits.Scanline(y);
        // Each row has 4 + 2 = 6 set pixels and 4 clear ones, so three rows give 18 and 12.
        // Counting the padding as well would give 36 set bits. The counts land in entries 1 and 0,
        // not in 255 and 0.
        row[0] = 0xF0;  // four of the first eight set
        row[1] = 0xFF;  // pixels 8 and 9 set, the six padding bits too
    }
    std::array<std::int32_t, 256> histogram{};
    ComputeGrayHistogram(bits, histogram);
    EXPECT_EQ(histogram[1], 18);
    EXPECT_EQ(histogram[0], 12);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(histogram[i], 0) << i;

    // Grey pictures count their own levels; the conversion judges the grey of their colour, which the weights decide.
    Settings().GreyWeightRed = Settings().GreyWeightGreen = Settings().GreyWeightBlue = 30;
    // The weights set above add up to 90 instead of 100, so a grey pixel's colour is judged darker
    // than its stored level: 200 becomes 180 and 250 becomes 225, on either side of the threshold
    // 190.
    TPVBitmap grey(2, 1, pv8g);
    grey.SetPixel8(0, 0, 200);
    grey.SetPixel8(1, 0, 250);
    ComputeGrayHistogram(grey, histogram);
    EXPECT_EQ(histogram[200], 1);
    EXPECT_EQ(histogram[250], 1);
    TPVBitmap judged(2, 1, pv1g);
    ASSERT_TRUE(ConvertToBlackWhite(grey, judged, 190));
    EXPECT_FALSE(White(judged, 0, 0)) << "200 x 90 / 100 is 180";
    EXPECT_TRUE(White(judged, 1, 0));

    // A one-bit source is copied as it is.
    TPVBitmap copy(10, 3, pv1g);
    // The threshold of 200 plays no part here, since there is no grey to judge.
    ASSERT_TRUE(ConvertToBlackWhite(bits, copy, 200));
    EXPECT_EQ(copy.Scanline(2)[0], 0xF0);
}

TEST_F(BlackWhiteTest, ConversionsKeepThePictureWhereItWas)
{
    for (TPVLocation location : {pvMemory, pvFile, pvTBitmap}) {
        TPVBitmap picture;
        picture.SetLocationField(location);
        // Zero forces the rows into a file; 2^40 bytes is far more than this picture needs, so
        // size never sends the other two there.
        picture.MemoryThreshold = location == pvFile ? 0 : std::int64_t{1} << 40;
        ASSERT_TRUE(picture.Allocate(70, 9, pv24RGB));
        ASSERT_EQ(picture.Location(), location);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 70; ++x)
                picture.SetPixel24(x, y, x < 35 ? 0x101010 : 0xF0F0F0);
        int r = 0, g = 0, b = 0;
        GetAverageColor(picture, r, g, b);
        // Half the columns are 16 and half are 240, so the mean is 128, and the mean threshold
        // puts the two halves on opposite sides.
        EXPECT_EQ(r, (35 * 0x10 + 35 * 0xF0) / 70);
        ASSERT_TRUE(ThresholdToBW(picture, kMeanColourThreshold));
        EXPECT_EQ(picture.GetPixelFormat(), pv1g);
        EXPECT_EQ(picture.Location(), location);
        // Here the raster image is the storage, so it must have changed its own depth too, not
        // just the format the bitmap reports.
        if (location == pvTBitmap) {
            EXPECT_EQ(picture.VclBitmap()->Bits(), 1);
        }
        // Steps of 7 include column 35, the first light one, so an edge that moved to the right
        // would be caught.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 70; x += 7)
                EXPECT_EQ(White(picture, x, y), x >= 35) << int(location) << " at " << x << "," << y;
    }

    // A caller's raster image stays the storage and takes the one-bit rows.
    RasterImage image;
    ASSERT_TRUE(image.SetBits(24));
    ASSERT_TRUE(image.SetSize(16, 2));
    // 24 bytes are eight white pixels of three bytes, the left half of row 1. They become the 0xFF
    // of its first one-bit byte, and the black half becomes 0x00.
    std::memset(image.Row(1), 0xFF, 24);
    TPVBitmap attached;
    attached.AttachTBitmap(&image, true);
    ASSERT_TRUE(DitherToBW(attached));
    EXPECT_EQ(attached.VclBitmap(), &image);
    EXPECT_EQ(image.Bits(), 1);
    EXPECT_EQ(image.Row(1)[0], 0xFF);
    EXPECT_EQ(image.Row(1)[1], 0x00);
}

TEST_F(BlackWhiteTest, TwoColourPicturesBecomeOneBitWithTheDarkerColourClear)
{
    // White paper with black writing, the paper first.
    auto page = Plain(12, 4, 0xFFFFFF);
    page->SetPixel24(3, 1, 0);
    page->SetPixel24(11, 3, 0);
    TRGB color1, color2;
    std::unique_ptr<TPVBitmap> bits = ConvertTwoColorsToBW(*page, color1, color2);
    ASSERT_TRUE(bits);
    // The first colour returned is the darker one, although the paper's white is met first, and it
    // is also the one whose bits are clear.
    EXPECT_TRUE(SameRGB(color1, CreateRGB(0, 0, 0)));
    EXPECT_TRUE(SameRGB(color2, CreateRGB(255, 255, 255)));
    EXPECT_EQ(bits->GetPixelFormat(), pv1g);
    // 12 x 4 pixels less the two written in black.
    EXPECT_EQ(WhiteCount(*bits), 46);
    EXPECT_FALSE(White(*bits, 3, 1));
    EXPECT_FALSE(White(*bits, 11, 3));
    // Twelve pixels use a byte and a half, so the low four bits of the second byte are padding.
    EXPECT_EQ(bits->Scanline(0)[1], 0xF0) << "the padding bits stay clear";

    // The darker colour first needs no exchange.
    auto dark = Plain(3, 1, 0x000080);
    dark->SetPixel24(2, 0, 0x00C000);
    bits = ConvertTwoColorsToBW(*dark, color1, color2);
    ASSERT_TRUE(bits);
    EXPECT_TRUE(SameRGB(color1, CreateRGB(0, 0, 0x80)));
    EXPECT_EQ(WhiteCount(*bits), 1);

    // Exactly two colours are needed; with one or three the result is null.
    EXPECT_FALSE(ConvertTwoColorsToBW(*Plain(4, 4, 0x123456), color1, color2)) << "one colour";
    auto three = Plain(4, 4, 0);
    three->SetPixel24(1, 0, 0xFFFFFF);
    three->SetPixel24(2, 3, 0x808080);
    EXPECT_FALSE(ConvertTwoColorsToBW(*three, color1, color2)) << "three colours";

    TPVBitmap grey(2, 1, pv8g);
    // Pixel 1 keeps the zero of new storage, so the two colours are 200 and 0. The lighter one
    // need not be white: as a set bit it reads as 255 all the same.
    grey.SetPixel8(0, 0, 200);
    bits = ConvertTwoColorsToBW(grey, color1, color2);
    ASSERT_TRUE(bits) << "any format";
    EXPECT_TRUE(SameRGB(color1, CreateRGB(0, 0, 0)));
    EXPECT_TRUE(White(*bits, 0, 0));
}

TEST_F(BlackWhiteTest, QuantizingKeepsFewColoursAndReducesMany)
{
    auto few = Plain(6, 2, 0x102030);
    few->SetPixel24(5, 1, 0xA0B0C0);
    std::vector<TRGB> palette(4);
    // Two colours fit into four entries, so the pixels must come back unchanged and not merely
    // close.
    QuantizeColors(*few, 4, palette.data());
    EXPECT_EQ(few->GetPixel24(5, 1), (TPVRGB{0xC0, 0xB0, 0xA0}));
    EXPECT_EQ(few->GetPixel24(0, 0), (TPVRGB{0x30, 0x20, 0x10}));
    EXPECT_TRUE(SameRGB(palette[0], CreateRGB(0x10, 0x20, 0x30)));
    EXPECT_TRUE(SameRGB(palette[1], CreateRGB(0xA0, 0xB0, 0xC0)));

    TPVBitmap many(64, 64, pv24RGB);
    // Red depends on x alone and green on y alone, so all 4096 pixels differ in colour and real
    // merging is needed.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.SetPixel24(x, y, static_cast<std::uint32_t>(x * 4 << 16 | y * 4 << 8 | (x + y) * 2));
    int reported = 0;
    ProgressRec progress;
    progress.OnProgress = [&](void*, int) { ++reported; };
    // The palette may be left out when just the reduced picture is wanted.
    QuantizeColors(many, 8, nullptr, progress);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TPVRGB c = many.GetPixel24(x, y);
            colours.insert(c.b | c.g << 8 | c.r << 16);
        }
    // The upper bound is the promise; the lower one catches a reduction that throws away far more
    // colours than it has to.
    EXPECT_LE(colours.size(), 8u);
    EXPECT_GE(colours.size(), 6u);
    // As many reports as the picture has rows.
    EXPECT_EQ(reported, 64);
}

TEST_F(BlackWhiteTest, RowDepthConversions)
{
    const TRGB palette[3] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), CreateRGB(1, 2, 3)};
    // To one bit, any index but 0 sets the pixel, so 7 counts like 1. Half bytes are filled from
    // the high end: indices 1, 0, 1 become 0x10, 0x10. Going to 24 bits, palette colours are
    // written blue first, so entry 2 gives 3, 2, 1. From 32 bits the fourth byte is dropped.
    const struct {
        int from, to;
        std::vector<std::uint8_t> source;
        int width;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {8, 1, {1, 0, 1}, 3, {0xA0}},
        {8, 1, {0, 7, 0, 0, 0, 0, 0, 0, 1}, 9, {0x40, 0x80}},
        {1, 4, {0xA0}, 3, {0x10, 0x10}},
        {1, 8, {0x60}, 3, {0, 1, 1}},
        {1, 24, {0x40}, 2, {0, 0, 0, 255, 255, 255}},
        {4, 8, {0x2F, 0x10}, 3, {2, 15, 1}},
        {4, 24, {0x2F}, 2, {3, 2, 1, 0, 0, 0}},  // index 15 lies beyond the palette: black
        {8, 24, {2, 1}, 2, {3, 2, 1, 255, 255, 255}},
        {24, 8, {3, 2, 1, 250, 250, 250}, 2, {2, 1}},
        {24, 4, {3, 2, 1, 250, 250, 250, 0, 0, 0}, 3, {0x21, 0x00}},
        {32, 24, {1, 2, 3, 99, 4, 5, 6, 99}, 2, {1, 2, 3, 4, 5, 6}},
        {24, 24, {9, 8, 7}, 1, {9, 8, 7}},
    };
    // The quantizer gets the same three colours in the same order as the palette. A 24-bit pixel
    // goes to the nearest of them, so 250, 250, 250 becomes index 1, white.
    TPVBitmap colours(3, 1, pv24RGB);
    colours.SetPixel24(0, 0, 0);
    colours.SetPixel24(1, 0, 0xFFFFFF);
    colours.SetPixel24(2, 0, 0x010203);
    for (const auto& [from, to, source, width, expected] : cases) {
        TPVQuantizer quantizer(colours, 3, static_cast<TRGB*>(nullptr));
        // Two spare zero bytes follow the expected row; the first of them must still be zero
        // afterwards.
        std::vector<std::uint8_t> target(expected.size() + 2, 0);
        const int bytes = ConvertRowDepth(source.data(), target.data(), from, &quantizer, 2, palette, width, to);
        // The result is the number of bytes in the converted row, which the next check uses as its
        // length.
        EXPECT_EQ(bytes, static_cast<int>(expected.size())) << from << " to " << to;
        EXPECT_EQ(std::vector<std::uint8_t>(target.begin(), target.begin() + bytes), expected) << from << " to " << to;
        EXPECT_EQ(target[expected.size()], 0) << "nothing past the row, " << from << " to " << to;
    }

    std::uint8_t untouched[4] = {5, 5, 5, 5};
    const std::uint8_t source[4] = {1, 2, 3, 4};
    // The return value alone doesn't prove a conversion: for this unsupported pair it is still the
    // length of a one-bit row of two pixels, while the target stays untouched. A target depth of
    // 32 gives 0.
    EXPECT_EQ(ConvertRowDepth(source, untouched, 4, nullptr, 1, palette, 2, 1), 1) << "no 4 to 1 conversion";
    EXPECT_EQ(untouched[0], 5);
    EXPECT_EQ(ConvertRowDepth(source, untouched, 24, nullptr, 1, palette, 2, 32), 0);
}

}  // namespace
