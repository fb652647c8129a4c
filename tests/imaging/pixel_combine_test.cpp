/*
 * Checks the arithmetic that combines a source pixel with a destination pixel, which is
 * overwritten with the result. A table of worked results pins down each operation through
 * CombinePixel, and the row routine of PixelCombiner is then held to the same answers over every
 * pair of channel values. Separate tests cover the two operations that depend on the row number,
 * the moment at which the grey weights are read, and the cosine ramp table. Colours are written as
 * red, green, blue in the tables and turned into blue, green, red bytes by Bytes before each call.
 */
#include "imaging/cosine_ramp.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/pixel_combine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Wider than a byte, so that the tables can be written with plain numbers; Bytes narrows them and
// expects values from 0 to 255.
struct Rgb {
    int R, G, B;
};

// The order is blue, green, red, as CombinePixel expects its pixels; returning an array lets whole
// pixels be compared with EXPECT_EQ.
std::array<std::uint8_t, 3> Bytes(Rgb c)
{
    return {static_cast<std::uint8_t>(c.B), static_cast<std::uint8_t>(c.G), static_cast<std::uint8_t>(c.R)};
}

// A source and a destination that between them reach both branches of most rows, in red, green, blue.
constexpr Rgb kSource{255, 128, 30};
constexpr Rgb kDest{100, 100, 250};

}  // namespace

TEST(PixelCombine, GivesEachOperationsOwnIntegerResult)
{
    // The numbers are exact, rounding included. Multiply drops the low eight bits of the product,
    // so 255 by 255 gives 254 and 255 by 100 gives 99. Add stops at 255: 30 + 250 ends there,
    // while 128 + 100 stays 228. Overlay and HardLight mirror each other when source and
    // destination change places, as do SoftDodge and SoftBurn. The last three rows use operation
    // numbers that must leave the destination as it was.
    const struct {
        int operation;
        Rgb source, dest;
        Rgb expected;
    } cases[] = {
        {pvroCopy, kSource, kDest, {255, 128, 30}},
        {pvroAdd, kSource, kDest, {255, 228, 255}},
        {pvroDifference, kSource, kDest, {155, 28, 220}},
        {pvroDivide, kSource, kDest, {0, 0, 8}},
        {pvroDivide, {0, 1, 0}, {77, 77, 0}, {77, 77, 0}},  // a source of 0 divides by 1
        {pvroMultiply, kSource, kDest, {99, 50, 29}},
        {pvroMultiply, {255, 128, 0}, {255, 128, 7}, {254, 64, 0}},
        {pvroOr, kSource, kDest, {255, 228, 254}},
        {pvroAnd, kSource, kDest, {100, 0, 26}},
        {pvroXor, kSource, kDest, {155, 228, 228}},
        {pvroMaximum, kSource, kDest, {255, 128, 250}},
        {pvroMinimum, kSource, kDest, {100, 100, 30}},
        {pvroAverage, kSource, kDest, {177, 114, 140}},
        {pvroScreen, kSource, kDest, {255, 177, 250}},
        {pvroScreen, {0, 255, 255}, {0, 0, 77}, {0, 255, 255}},
        {pvroNegation, kSource, kDest, {155, 228, 230}},
        {pvroExclusion, kSource, kDest, {156, 128, 222}},
        {pvroExclusion, {255, 0, 9}, {255, 0, 200}, {2, 0, 195}},
        {pvroOverlay, kSource, kDest, {199, 100, 247}},
        {pvroOverlay, kDest, kSource, {255, 102, 58}},
        {pvroHardLight, kSource, kDest, {255, 102, 58}},
        {pvroHardLight, kDest, kSource, {199, 100, 247}},
        {pvroSoftLightRoot, kSource, kDest, {159, 100, 246}},
        {pvroSoftLightRoot, {0, 255, 255}, {128, 128, 128}, {64, 180, 180}},
        {pvroSoftLightMix, kSource, kDest, {159, 100, 245}},
        {pvroSoftLightMix, kDest, kSource, {254, 114, 55}},
        {pvroColorDodge, kSource, kDest, {255, 201, 255}},
        {pvroColorDodge, {255, 128, 255}, {3, 100, 0}, {255, 201, 255}},
        {pvroColorBurn, kSource, kDest, {100, 0, 213}},
        {pvroColorBurn, {0, 0, 1}, {255, 9, 254}, {0, 0, 0}},
        {pvroReverseDodge, kSource, kDest, {255, 211, 255}},
        {pvroReverseDodge, {0, 0, 9}, {255, 255, 0}, {255, 255, 9}},
        {pvroReverseBurn, kSource, kDest, {255, 0, 25}},
        {pvroReverseBurn, {255, 9, 0}, {0, 0, 0}, {0, 0, 0}},
        {pvroSoftDodge, kSource, kDest, {255, 100, 140}},
        {pvroSoftDodge, kDest, kSource, {178, 105, 234}},
        {pvroSoftBurn, kSource, kDest, {178, 105, 234}},
        {pvroSoftBurn, kDest, kSource, {255, 100, 140}},
        {pvroReflect, kSource, kDest, {255, 78, 255}},
        {pvroGlow, kSource, kDest, {255, 105, 180}},
        {pvroFreeze, kSource, kDest, {161, 68, 255}},
        {pvroFreeze, {0, 0, 0}, {200, 255, 0}, {0, 0, 0}},
        {pvroHeat, kSource, kDest, {255, 94, 53}},
        {pvroHeat, {200, 255, 0}, {0, 0, 0}, {0, 0, 0}},
        {pvroAddLess256, kSource, kDest, {99, 0, 24}},
        {pvroCosineSum, kSource, kDest, {171, 107, 132}},
        {pvroCosineSum, {255, 0, 128}, {255, 0, 127}, {255, 0, 128}},
        {pvroDoubleSourceAdd, kSource, kDest, {255, 100, 54}},
        {pvroDoubleSourceAdd, kDest, kSource, {199, 72, 255}},
        {pvroRedOnly, kSource, kDest, {255, 100, 250}},
        {pvroGreenOnly, kSource, kDest, {100, 128, 250}},
        {pvroBlueOnly, kSource, kDest, {100, 100, 30}},
        {pvroHue, kSource, kDest, {250, 165, 100}},
        {pvroSaturation, kSource, kDest, {95, 95, 255}},
        {pvroColor, kSource, kDest, {255, 165, 95}},
        {pvroLuminosity, kSource, kDest, {37, 37, 248}},
        {pvroGrayAnaglyph, kSource, kDest, {112, 146, 146}},
        {pvroGrayAnaglyph, {255, 255, 255}, {0, 0, 0}, {0, 255, 255}},
        {pvroColorAnaglyph, kSource, kDest, {100, 128, 30}},
        {pvroOptimizedAnaglyph, kSource, kDest, {117, 178, 0}},
        {pvroOptimizedAnaglyph, kDest, kSource, {172, 91, 255}},
        {pvroEvenRows, kSource, kDest, {255, 128, 30}},
        {pvroOddRows, kSource, kDest, {100, 100, 250}},
        {pvroLuminance, kSource, kDest, {135, 137, 255}},
        {pvroLuminance, kDest, kSource, {216, 90, 0}},
        {44, kSource, kDest, {100, 100, 250}},
        {100, kSource, kDest, {100, 100, 250}},
        {255, kSource, kDest, {100, 100, 250}},
    };
    bool seen[kRenderOperationCount] = {};
    for (const auto& c : cases) {
        const auto source = Bytes(c.source);
        auto dest = Bytes(c.dest);
        // Row 0 is even, which is why the table has EvenRows taking the source and OddRows keeping
        // the destination.
        CombinePixel(source.data(), dest.data(), static_cast<TPVRenderOperation>(c.operation), 0);
        EXPECT_EQ(dest, Bytes(c.expected))
            << "operation " << c.operation << " over " << c.dest.R << "," << c.dest.G << "," << c.dest.B;
        EXPECT_EQ(source, Bytes(c.source)) << "operation " << c.operation << " wrote to its source";
        // The table also holds numbers that are no operation, and those must not index past the
        // end of seen.
        if (c.operation < kRenderOperationCount)
            seen[c.operation] = true;
    }
    // An operation added to the enumeration without a row in the table fails here.
    for (int operation = 0; operation < kRenderOperationCount; ++operation)
        EXPECT_TRUE(seen[operation]) << "operation " << operation << " has no case";
}

TEST(PixelCombine, InterlacesByTheDestinationRow)
{
    const auto source = Bytes(kSource);
    // Negative rows are included because the remainder of a negative odd number is -1 in C++: a
    // test for 1 would take row -3 for even.
    for (const int row : {-3, -2, 0, 1, 2, 3}) {
        auto even = Bytes(kDest);
        auto odd = Bytes(kDest);
        CombinePixel(source.data(), even.data(), pvroEvenRows, row);
        CombinePixel(source.data(), odd.data(), pvroOddRows, row);
        const bool isEven = row % 2 == 0;
        EXPECT_EQ(even, isEven ? source : Bytes(kDest)) << "row " << row;
        EXPECT_EQ(odd, isEven ? Bytes(kDest) : source) << "row " << row;
    }
}

TEST(PixelCombine, GreyAnaglyphReadsTheWeightsOfTheSettingsWhenTheOperationIsChosen)
{
    TPVLibraryContext library;
    // With the whole weight on red, the grey of a pixel is simply its red value, which makes the
    // expected results easy to follow.
    library.Settings().GreyWeightRed = 100;
    library.Settings().GreyWeightGreen = 0;
    library.Settings().GreyWeightBlue = 0;
    // The weights are taken at construction. If Combine read them instead, it would find all three
    // at 0 after the next line.
    const PixelCombiner chosen(pvroGrayAnaglyph);
    library.Settings().GreyWeightRed = 0;  // too late for the combiner made above

    const auto source = Bytes({200, 10, 10});
    auto dest = Bytes({50, 90, 90});
    chosen.Combine(source.data(), dest.data(), 0);
    // Red comes from the destination's grey, 50, and green and blue from the source's grey, 200.
    EXPECT_EQ(dest, Bytes({50, 200, 200}));

    // Weights passed in take the place of the settings. With all of it on blue, the destination's
    // grey is 90 and the source's is 10.
    const PixelCombiner given(pvroGrayAnaglyph, {.Red = 0, .Green = 0, .Blue = 100});
    // Filled again because Combine wrote its result over the destination.
    dest = Bytes({50, 90, 90});
    given.Combine(source.data(), dest.data(), 0);
    EXPECT_EQ(dest, Bytes({90, 10, 10}));
}

// The row routines are loops made for one operation each; they must give what the single pixel gives, pixel by pixel,
// for every operation. The pixels hold every pair of source and destination values in red and in green, so the
// sanitizers see each formula's shifts and divisions on all channel values.
TEST(PixelCombine, RowsGiveWhatSinglePixelsGive)
{
    constexpr int kCount = 65536 + 7;  // not a whole number of the row routines' blocks
    std::vector<std::uint8_t> source(3 * kCount);
    std::vector<std::uint8_t> dest(3 * kCount);
    for (int i = 0; i < kCount; ++i) {
        // The low and high bytes of i run through all 65536 pairs once; the seven extra pixels
        // start over, so i = 65540 gives low 4 and high 0.
        const auto low = static_cast<std::uint8_t>(i), high = static_cast<std::uint8_t>(i >> 8);
        // Blue gets a scattered value and, in the destination, its complement: i = 100 gives 3700
        // >> 3 = 462, cut to 206, against 49.
        const auto mixed = static_cast<std::uint8_t>(i * 37 >> 3);
        source[3 * i] = mixed;
        source[3 * i + 1] = low;
        source[3 * i + 2] = high;
        dest[3 * i] = static_cast<std::uint8_t>(~mixed);
        // Low and high change places between source and destination, so green sees each pair one
        // way round and red the other.
        dest[3 * i + 1] = high;
        dest[3 * i + 2] = low;
    }
    // Goes two past the last operation, so that rows and single pixels also agree on numbers that
    // name none.
    for (int operation = 0; operation < kRenderOperationCount + 2; ++operation) {
        const auto op = static_cast<TPVRenderOperation>(operation);
        // One even and one odd row are enough to take both branches of the interlacing operations.
        for (const int row : {0, 1}) {
            // Both results start from a fresh copy of dest, since combining writes in place.
            std::vector<std::uint8_t> byRow = dest;
            PixelCombiner(op).CombineRow(source.data(), byRow.data(), kCount, row);
            std::vector<std::uint8_t> byPixel = dest;
            for (int i = 0; i < kCount; ++i)
                CombinePixel(&source[3 * i], &byPixel[3 * i], op, row);
            ASSERT_EQ(byRow, byPixel) << "operation " << operation << ", row " << row;
        }
    }
}

TEST(PixelCombine, CosineRampRisesFromZeroToOneHundredAndTwentyEight)
{
    const CosineRampTable& ramp = CosineRamp();
    // The picked entries mirror each other around the middle, with pairs that add up to 128: 64
    // gives 19 and 191 gives 109, 11 gives 1 and 244 gives 127. The CosineSum rows above fit two
    // ramp values added together: 128 over 127 is 64 + 64 = 128, and 255 over 255 would be 256 but
    // is held at 255.
    const struct {
        int index, value;
    } cases[] = {{0, 0},    {10, 0},    {11, 1},    {64, 19},   {127, 64},
                 {128, 64}, {191, 109}, {244, 127}, {245, 128}, {255, 128}};
    for (const auto& [index, value] : cases)
        EXPECT_EQ(ramp[index], value) << index;
    // Equal neighbours are allowed, because the ramp is flat at both ends and gives 64 for both
    // 127 and 128.
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(ramp[i - 1], ramp[i]) << i;
}
