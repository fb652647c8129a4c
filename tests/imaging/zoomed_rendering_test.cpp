/*
 * Checks how TPVBitmap pictures are drawn into a rectangle of another bitmap, copied, enlarged,
 * blended, adjusted or filtered, by comparing pixels and rows with worked-out values. A typical
 * test builds a small source and a coloured pv24RGB destination, draws through DrawToPVBitmap, or
 * through a TPVRenderRequest when tables, an update rectangle or a cache matter, and reads the
 * destination back. The background is part of the check, since untouched pixels must still show it
 * and blending reads it. A request holds pointers to its destination, rectangle, tables and cache,
 * so those locals must outlive the render call. TPVRGB values are written blue first, while packed
 * colours carry red in the high byte.
 */
#include "imaging/bitmap.h"
#include "imaging/lab_colour.h"
#include "imaging/raster_image.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// A pv24RGB picture whose every pixel is distinct: blue is the column, green the row, red a mix of both.
std::unique_ptr<TPVBitmap> Pattern(int width, int height)
{
    // Each channel is cut to one byte, so a column or row can be read back from blue or green only
    // below 256; wider pictures repeat the values.
    auto b = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->SetPixel24(x, y, (x & 0xFF) | ((y & 0xFF) << 8) | (((x * 7 + y * 3) & 0xFF) << 16));
    return b;
}

// The colour is packed as 0xRRGGBB: 0x37E464 means red 0x37, green 0xE4 and blue 0x64.
std::unique_ptr<TPVBitmap> Solid(int width, int height, std::uint32_t colour)
{
    auto b = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->SetPixel24(x, y, colour);
    return b;
}

// Gives a copy of the row's GetRowLen bytes, not a view, so a row taken before a draw can be
// compared with the same row after it.
std::vector<std::uint8_t> Row(TPVBitmap& b, int y)
{
    const std::uint8_t* p = b.Scanline(y);
    return {p, p + b.GetRowLen()};
}

// Sets only the destination and the two rectangles; the other members keep their defaults until a
// test changes them. The designated initializers have to follow the order in which the members are
// declared.
TPVRenderRequest Request(TPVBitmap& dest, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY, int srcW,
                         int srcH)
{
    return {.Dest = &dest,
            .DstX = dstX,
            .DstY = dstY,
            .DstWidth = dstW,
            .DstHeight = dstH,
            .SrcX = srcX,
            .SrcY = srcY,
            .SrcWidth = srcW,
            .SrcHeight = srcH};
}

}  // namespace

TEST(ZoomedRendering, AOneToOneDrawCopiesTheSourceBytes)
{
    auto source = Pattern(37, 23);
    auto dest = Solid(50, 40, 0x010203);
    source->DrawToPVBitmap(*dest, 5, 7, 30, 15, 4, 3, 30, 15);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            // The far edges are exclusive: 5 + 30 = 35 and 7 + 15 = 22, so the last pixel drawn is
            // (34, 21).
            const bool inside = x >= 5 && x < 35 && y >= 7 && y < 22;
            // Undoing the destination origin and adding the source origin gives the pixel copied:
            // (34, 21) comes from source (33, 17).
            const TPVRGB expected = inside ? source->GetPixel24(x - 5 + 4, y - 7 + 3) : UnpackRGB(0x010203);
            ASSERT_EQ(dest->GetPixel24(x, y), expected) << x << "," << y;
        }
}

TEST(ZoomedRendering, AOneToOneCopyReadsNothingPastTheSourceEdge)
{
    // The source origin and size are clamped apart, so 6 + 10 columns and rows reach 6 past a 10 x 10 source.
    auto source = Pattern(10, 10);
    auto dest = Solid(20, 20, 0x0A0B0C);
    source->DrawToPVBitmap(*dest, 0, 0, 10, 10, 6, 6, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // From column and row 6 only 10 - 6 = 4 remain, so destination 0 to 3 show source 6 to
            // 9 and the rest of the rectangle keeps its background.
            const TPVRGB expected = x < 4 && y < 4 ? source->GetPixel24(x + 6, y + 6) : UnpackRGB(0x0A0B0C);
            ASSERT_EQ(dest->GetPixel24(x, y), expected) << x << "," << y;
        }
}

TEST(ZoomedRendering, BlendsWithTheLibrarysIntegerFormula)
{
    // The expected values follow dest + floor((source - dest) * alpha / 256), here with white over
    // black. Alpha 128 gives 255 * 128 / 256 = 127.5, so 127; alpha 255 gives 254, not 255,
    // because the divisor is 256. Only a draw that skips blending reaches 255.
    const struct {
        const char* name;
        int transparency;
        double opacity;
        int alphaValue;  // -1: no alpha channel
        bool full;
        int expected;
    } cases[] = {
        {"transparency 128", 128, 1.0, -1, false, 127},
        {"opacity 0.5 gives alpha 127", 255, 0.5, -1, false, 126},
        {"an all-255 channel not known to be full", 255, 1.0, 255, false, 254},
        {"a channel known to be full is not read", 255, 1.0, 255, true, 255},
        {"alpha 0", 255, 1.0, 0, false, 0},
        {"the lower of transparency and alpha", 100, 1.0, 200, false, 99},
    };
    for (const auto& c : cases) {
        auto source = Solid(4, 4, 0xFFFFFF);
        // GetAlphaChannel is called only for cases with a value, so that a case marked -1 is drawn
        // without one having been asked for.
        if (c.alphaValue >= 0) {
            source->GetAlphaChannel()->Fill(c.alphaValue);
            // Set after the fill, so that the case decides the flag whatever the fill leaves in
            // it. With the same 255 values, the flag alone turns 254 into 255.
            source->AlphaChannel->Full = c.full;
        }
        auto dest = Solid(4, 4, 0);
        source->DrawToPVBitmap(*dest, 0, 0, 4, 4, 0, 0, 4, 4, c.transparency, rfNone, pvroCopy, c.opacity);
        EXPECT_EQ(dest->GetPixel24(3, 3),
                  (TPVRGB{std::uint8_t(c.expected), std::uint8_t(c.expected), std::uint8_t(c.expected)}))
            << c.name;
    }

    // Dark over light rounds toward minus infinity: 200 + floor((0 - 200) * 128 / 256) = 100; 201 gives 100 too.
    auto black = Solid(2, 1, 0);
    // Blue starts at 200, green and red at 201, so one draw covers both sums. For 201 the step is
    // floor(-100.5) = -101, which gives 100; cutting toward zero would give 101.
    auto light = Solid(2, 1, 0xC9C9C8);
    black->DrawToPVBitmap(*light, 0, 0, 2, 1, 0, 0, 2, 1, 128);
    EXPECT_EQ(light->GetPixel24(1, 0), (TPVRGB{100, 100, 100}));
}

TEST(ZoomedRendering, ClipsAtTheDestinationEdgesAndMovesTheSource)
{
    // Blue holds the source column.
    auto source = Pattern(100, 4);
    // Wider than the 100 columns of the source but narrower than the 190 that remain of the
    // drawing, so both the left and the right edge clip.
    auto dest = Solid(150, 4, 0x777777);
    source->DrawToPVBitmap(*dest, -10, 0, 200, 4, 0, 0, 100, 4);
    EXPECT_EQ(dest->GetPixel24(0, 0).b, 5) << "-10 at 2:1 moves the source by Round(10 x 0.5)";
    EXPECT_EQ(dest->GetPixel24(1, 0).b, 5);
    EXPECT_EQ(dest->GetPixel24(2, 0).b, 6);
    // Column 149 is 149 / 2 = 74 source columns in, and with the 5 skipped on the left that makes
    // 79.
    EXPECT_EQ(dest->GetPixel24(149, 0).b, 79) << "up to the last column";

    auto one = Solid(1, 1, 0x123456);
    auto big = Solid(100, 100, 0);
    // The scaled lookup has to stay at column 0 and row 0 for all 100 steps; an index of 1 would
    // already lie outside the one-pixel source.
    one->DrawToPVBitmap(*big, 0, 0, 100, 100, 0, 0, 1, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(big->GetPixel24(x, y), UnpackRGB(0x123456));

    // Nothing for zero sizes or an origin right of or below the destination.
    auto untouched = Solid(10, 10, 0x111111);
    const std::vector<std::uint8_t> before = Row(*untouched, 5);
    source->DrawToPVBitmap(*untouched, 10, 0, 5, 5, 0, 0, 5, 5);
    source->DrawToPVBitmap(*untouched, 0, 10, 5, 5, 0, 0, 5, 5);
    source->DrawToPVBitmap(*untouched, 0, 0, 0, 5, 0, 0, 5, 5);
    // Columns -20 to -11 end before the destination begins, so clipping leaves no width although
    // the sizes themselves are valid.
    source->DrawToPVBitmap(*untouched, -20, 0, 10, 10, 0, 0, 5, 5);
    EXPECT_EQ(Row(*untouched, 5), before);
}

TEST(ZoomedRendering, AnUpdateRectangleLimitsTheDrawing)
{
    auto source = Pattern(40, 30);
    auto full = Solid(80, 60, 0x203040);
    // The whole drawing is the reference: an update rectangle may choose which pixels are written,
    // but must not change which source pixel each one shows.
    source->DrawToPVBitmap(*full, 0, 0, 80, 60, 0, 0, 40, 30);

    auto part = Solid(80, 60, 0x203040);
    // Left, top, right and bottom, with the last two included: 20 columns by 5 rows.
    const std::array<int, 4> update{10, 20, 29, 24};
    TPVRenderRequest request = Request(*part, 0, 0, 80, 60, 0, 0, 40, 30);
    request.UpdateRect = &update;
    source->RenderToPVBitmap(request);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inside = x >= 10 && x <= 29 && y >= 20 && y <= 24;
            ASSERT_EQ(part->GetPixel24(x, y), inside ? full->GetPixel24(x, y) : UnpackRGB(0x203040)) << x << "," << y;
        }

    auto outside = Solid(80, 60, 0x203040);
    // Lies wholly above and to the left of the destination, so its overlap with the drawing is
    // empty and nothing may be written.
    const std::array<int, 4> away{-30, -30, -5, -5};
    request = Request(*outside, 0, 0, 80, 60, 0, 0, 40, 30);
    request.UpdateRect = &away;
    source->RenderToPVBitmap(request);
    EXPECT_EQ(outside->GetPixel24(0, 0), UnpackRGB(0x203040));
}

// Three source rows over twelve destination rows make groups of four, in which the first row is
// drawn and the other three are copied from it. The copy takes the full row, so columns 0, 1, 18
// and 19, outside the drawn rectangle, change too.
TEST(ZoomedRendering, DuplicatedRowsCopyTheWholeFirstRowOfEachGroup)
{
    auto source = Pattern(8, 3);
    auto dest = std::make_unique<TPVBitmap>(20, 12, pv24RGB);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            dest->SetPixel24(x, y, 0x100000 * y + x);  // rows differ outside the drawn columns
    TPVRenderRequest request = Request(*dest, 2, 0, 16, 12, 0, 0, 8, 3);
    request.DuplicateRows = true;
    source->RenderToPVBitmap(request);
    for (int group = 0; group < 3; ++group)
        for (int r = 1; r < 4; ++r)
            EXPECT_EQ(Row(*dest, group * 4 + r), Row(*dest, group * 4)) << group << "," << r;
    // The first row of a group keeps its own pixels beside the drawing; only the rows copied from
    // it lose theirs.
    EXPECT_EQ(dest->GetPixel24(0, 0), UnpackRGB(0));
    // Row 4 starts the second group and so shows source row 1; column 2 is the left edge of the
    // drawing.
    EXPECT_EQ(dest->GetPixel24(2, 4), source->GetPixel24(0, 1));
}

TEST(ZoomedRendering, ConvertsEachPixelFormat)
{
    // The maker builds a 9 x 1 picture whose last pixel alone is set, and expected is that pixel
    // as drawn, blue first.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPVBitmap>()> make;
        TPVRGB expected;
    };
    const Case cases[] = {
        {"pv1g set",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv1g);
             // The leftmost pixel is the highest bit of a byte, so bit 0x80 of byte 1 is pixel 8.
             b->Scanline(0)[1] = 0x80;
             return b;
         },
         {255, 255, 255}},
        {"pv8g",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv8g);
             b->SetPixel8(8, 0, 77);
             return b;
         },
         {77, 77, 77}},
        {"pv8g with a value range",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv8g);
             b->SetPixel8(8, 0, 150);
             // The range is stretched to 0 to 255: (150 - 100) * 255 / 100 = 127.5, cut to 127.
             // The unset zeros lie below the minimum and stay black.
             b->ValueRangeMin = 100;
             b->ValueRangeMax = 200;
             return b;
         },
         {127, 127, 127}},
        {"pv16g",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv16g);
             // Only the high byte of a 16-bit value reaches the 8-bit destination.
             b->SetPixel16(8, 0, 0xABCD);
             return b;
         },
         {0xAB, 0xAB, 0xAB}},
        {"pv32f",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv32f);
             // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
             b->SetPixel32f(8, 0, 0.5f);
             return b;
         },
         {127, 127, 127}},
        {"pv32f above 1",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv32f);
             b->SetPixel32f(8, 0, 3);
             return b;
         },
         {255, 255, 255}},
        {"pv8p",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv8p);
             b->SetPaletteColor(3, 0x102030);
             b->SetPixel8(8, 0, 3);
             return b;
         },
         {0x30, 0x20, 0x10}},
        {"pvCMYK",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pvCMYK);
             // The first three bytes are each scaled by the fourth, 0x80, over 255, and give red,
             // green and blue: 16, 32 and 128. Larger bytes mean lighter colour, so the unset
             // all-zero pixels come out black.
             b->SetPixel32(8, 0, 0x80FF4020);  // bytes 20 40 FF 80
             return b;
         },
         {0xFF * 0x80 / 255, 0x40 * 0x80 / 255, 0x20 * 0x80 / 255}},
        {"pvCIELab",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pvCIELab);
             // At three bytes a pixel, offset 24 is pixel 8. The first byte in memory becomes the
             // lowest byte of the number passed to LabToRGB.
             std::memcpy(b->Scanline(0) + 24, "\xC0\x10\xE0", 3);
             return b;
         },
         LabToRGB(0xE010C0)},
        {"pvRGB48",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pvRGB48);
             // The channels are passed red first, and the high byte of each is kept.
             b->SetPixel48(8, 0, 0x1234, 0x5678, 0x9ABC);
             return b;
         },
         {0x9A, 0x56, 0x12}},
        {"pv32RGB",
         [] {
             auto b = std::make_unique<TPVBitmap>(9, 1, pv32RGB);
             // The top byte is not used as alpha or colour; the other three arrive unchanged.
             b->SetPixel32(8, 0, 0xFF112233);
             return b;
         },
         {0x33, 0x22, 0x11}},
    };
    for (const auto& c : cases) {
        auto source = c.make();
        auto dest = Solid(18, 2, 0x050505);
        // At 2:1 the corner (17, 1) shows source pixel 8 and (0, 0) shows pixel 0. Black at (0, 0)
        // also proves that the draw took place, as the background is 0x050505.
        source->DrawToPVBitmap(*dest, 0, 0, 18, 2, 0, 0, 9, 1);
        EXPECT_EQ(dest->GetPixel24(17, 1), c.expected) << c.name;
        EXPECT_EQ(dest->GetPixel24(0, 0), (TPVRGB{0, 0, 0})) << c.name;
    }

    auto noPalette = std::make_unique<TPVBitmap>(4, 4, pv8p);
    // Runs only when a new pv8p picture has no palette of its own; otherwise there is nothing to
    // check here.
    if (!noPalette->GetPalette()) {
        auto dest = Solid(4, 4, 0x050505);
        noPalette->DrawToPVBitmap(*dest, 0, 0, 4, 4, 0, 0, 4, 4);
        EXPECT_EQ(dest->GetPixel24(1, 1), UnpackRGB(0x050505)) << "a pv8p picture without a palette draws nothing";
    }
}

TEST(ZoomedRendering, AppliesOffsetsContrastValueRangeAndTheOperation)
{
    // pv32RGB: the 1:1 path adjusts, so an offset counts even when OffsetsActive is off; at 2:1 it does not.
    auto colour = std::make_unique<TPVBitmap>(2, 2, pv32RGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            colour->SetPixel32(x, y, 0x00646464);
    // The offsets are ordered red, green, blue, so this one shows in the last TPVRGB member: 100 +
    // 10 = 110.
    colour->ColorOffsets = {10, 0, 0, 0};
    auto dest = Solid(4, 4, 0);
    colour->DrawToPVBitmap(*dest, 0, 0, 2, 2, 0, 0, 2, 2);
    EXPECT_EQ(dest->GetPixel24(0, 0), (TPVRGB{100, 100, 110}));
    colour->DrawToPVBitmap(*dest, 0, 0, 4, 4, 0, 0, 2, 2);
    EXPECT_EQ(dest->GetPixel24(0, 0), (TPVRGB{100, 100, 100}));

    // Results start from blue 100, green 228 and red 55 and are limited to 0 to 255. With contrast
    // -25, red is (55 - 128) * 0.5 + 128 = 91.5, rounded to 92. With the range 100 to 200, blue
    // sits on the minimum and gives 0, green lies above it and gives 255. Multiply divides by 256:
    // 100 * 255 / 256 gives 99.
    const struct {
        const char* name;
        int contrast;
        std::array<int, 4> offsets;
        bool active;
        double rangeMin, rangeMax;
        TPVRenderOperation operation;
        TPVRGB under;
        TPVRGB expected;
    } cases[] = {
        // (v - 128) x 2 + 128 for 100 and 228; the offset -50 comes first.
        {"contrast 10", 10, {0, 0, -50, 0}, false, 0, 0, pvroCopy, {}, {0, 255, 0}},
        // F = 1 - sqrt(25) / 10 = 0.5.
        {"contrast -25", -25, {0, 0, 0, 0}, false, 0, 0, pvroCopy, {}, {114, 178, 92}},
        {"offsets", 0, {5, -5, 20, 0}, true, 0, 0, pvroCopy, {}, {120, 223, 60}},
        {"value range", 0, {0, 0, 0, 0}, false, 100, 200, pvroCopy, {}, {0, 255, 0}},
        {"multiply", 0, {0, 0, 0, 0}, false, 0, 0, pvroMultiply, {255, 255, 255}, {99, 227, 54}},
    };
    for (const auto& c : cases) {
        auto source = Solid(2, 2, 0x37E464);  // red 55, green 228, blue 100
        source->Contrast = c.contrast;
        source->ColorOffsets = c.offsets;
        source->OffsetsActive = c.active;
        source->ValueRangeMin = c.rangeMin;
        source->ValueRangeMax = c.rangeMax;
        auto target = std::make_unique<TPVBitmap>(2, 2, pv24RGB);
        // Packs the TPVRGB back with blue in the low byte. Only this one pixel is checked, so only
        // it needs the value to draw over.
        target->SetPixel24(1, 1, c.under.b | (c.under.g << 8) | (c.under.r << 16));
        source->DrawToPVBitmap(*target, 0, 0, 2, 2, 0, 0, 2, 2, 255, rfNone, c.operation);
        EXPECT_EQ(target->GetPixel24(1, 1), c.expected) << c.name;
    }

    // Multiply of white by white is 254, and the combined pixel is then blended.
    auto white = Solid(1, 1, 0xFFFFFF);
    auto under = Solid(1, 1, 0xFFFFFF);
    white->DrawToPVBitmap(*under, 0, 0, 1, 1, 0, 0, 1, 1, 255, rfNone, pvroMultiply);
    EXPECT_EQ(under->GetPixel24(0, 0), (TPVRGB{254, 254, 254}));
}

TEST(ZoomedRendering, TablesAreHandedBackAndReused)
{
    auto source = Pattern(30, 20);
    auto first = Solid(64, 48, 0);
    std::vector<std::uint8_t*> rows;
    std::vector<std::int32_t> xlut, ylut;
    TPVRenderRequest request = Request(*first, 2, 3, 60, 40, 0, 0, 30, 20);
    request.RowTable = &rows;
    request.XLUT = &xlut;
    request.YLUT = &ylut;
    // Keeps the tables filled after the call, so that they can be looked at and handed in again.
    request.FreeTables = false;
    source->RenderToPVBitmap(request);
    // The row table covers all 48 rows of the destination, while the lookup tables cover just the
    // 60 x 40 rectangle and are indexed from its corner.
    ASSERT_EQ(rows.size(), 48u);
    ASSERT_EQ(xlut.size(), 60u);
    ASSERT_EQ(ylut.size(), 40u);
    // 59 * 30 / 60 = 29.5 is cut to 29, the last source column.
    EXPECT_EQ(xlut[59], 29);

    // Handed in again they are used as they are: a row table entry of the destination's and tables that point at
    // the last source row for the bottom half.
    const std::vector<std::int32_t> keptX = xlut;
    for (int k = 20; k < 40; ++k)
        ylut[k] = 19;
    source->RenderToPVBitmap(request);
    EXPECT_EQ(xlut, keptX);
    EXPECT_EQ(first->GetPixel24(2, 42), source->GetPixel24(0, 19));

    // Tables made while an update rectangle cuts the left and top still cover the whole rectangle.
    auto updated = Solid(64, 48, 0);
    std::vector<std::int32_t> partX, partY;
    // Cuts 28 columns and 17 rows off the left and top of the rectangle at (2, 3). Tables sized to
    // the visible part would be wrong for a later paint of another part.
    const std::array<int, 4> update{30, 20, 40, 30};
    TPVRenderRequest partial = Request(*updated, 2, 3, 60, 40, 0, 0, 30, 20);
    partial.XLUT = &partX;
    partial.YLUT = &partY;
    partial.UpdateRect = &update;
    partial.FreeTables = false;
    source->RenderToPVBitmap(partial);
    EXPECT_EQ(partX, keptX);
    EXPECT_EQ(partY.size(), 40u);
    // Row 20 uses entry 20 - 3 = 17, which the change to entries 20 to 39 did not touch, so the
    // first picture still holds the ordinary pixel here.
    EXPECT_EQ(updated->GetPixel24(30, 20), first->GetPixel24(30, 20));

    // An entry beyond the source ends the drawing above it.
    auto second = Solid(64, 48, 0x999999);
    std::vector<std::int32_t> shortY = ylut;
    // The source has rows 0 to 19, so 20 is one past its end. Entry 39 belongs to destination row
    // 3 + 39 = 42, which must keep its background while row 41 is still drawn.
    shortY[39] = 20;
    TPVRenderRequest cut = Request(*second, 2, 3, 60, 40, 0, 0, 30, 20);
    cut.YLUT = &shortY;
    source->RenderToPVBitmap(cut);
    EXPECT_EQ(second->GetPixel24(5, 41), source->GetPixel24(1, 19));
    EXPECT_EQ(second->GetPixel24(5, 42), UnpackRGB(0x999999));
}

TEST(ZoomedRendering, AFileStoredDestinationIsDrawnLikeOneInMemory)
{
    QTemporaryDir folder;
    auto source = Pattern(50, 40);
    source->GetAlphaChannel()->Fill(128);
    // Makes the draw read the alpha of 128, so that destination pixels have to be fetched as well
    // as written.
    source->AlphaChannel->Full = false;
    auto inMemory = Solid(90, 70, 0x334455);
    TPVBitmap inFile;
    // Has to come before Allocate, which chooses between memory and a file; the check on
    // FileBuffer makes sure that the file was chosen.
    inFile.MemoryThreshold = 0;
    ASSERT_TRUE(inFile.Allocate(90, 70, pv24RGB));
    ASSERT_TRUE(inFile.FileBuffer().IsAllocated());
    // Both destinations must start with the same pixels, as the blend and the difference operation
    // depend on what lies beneath.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            inFile.SetPixel24(x, y, 0x334455);

    for (TPVBitmap* dest : {inMemory.get(), &inFile}) {
        // Overhangs the destination on the left by 3 columns and on the right by 7, so clipping is
        // compared between the two kinds of storage as well.
        TPVRenderRequest request = Request(*dest, -3, 4, 100, 61, 2, 1, 40, 33);
        request.DuplicateRows = true;
        request.Operation = pvroDifference;
        source->RenderToPVBitmap(request);
    }
    for (int y = 0; y < 70; ++y)
        ASSERT_EQ(Row(inFile, y), Row(*inMemory, y)) << y;

    // A filtered draw large enough to be shared out among the cores in memory, but drawn whole into the file.
    auto large = Pattern(900, 700);
    auto sharedOut = Solid(400, 300, 0x334455);
    TPVBitmap whole;
    whole.MemoryThreshold = 0;
    ASSERT_TRUE(whole.Allocate(400, 300, pv24RGB));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            whole.SetPixel24(x, y, 0x334455);
    for (TPVBitmap* dest : {sharedOut.get(), &whole}) {
        TPVRenderRequest request = Request(*dest, 7, -5, 380, 290, 10, 20, 850, 640);
        request.Filter = rfFastLinear;
        large->RenderToPVBitmap(request);
    }
    // The rectangle starts at -5 and is 290 high, so it ends before row 285.
    for (int y = 0; y < 285; ++y)
        ASSERT_EQ(Row(whole, y), Row(*sharedOut, y)) << y;
}

TEST(ZoomedRendering, FilteredDrawsResampleAndKeepTheResultForTheNextPaint)
{
    // A one-bit picture of one-pixel stripes, halved: averaged into grey, or kept black and white by projection.
    auto stripes = std::make_unique<TPVBitmap>(16, 16, pv1g);
    // 0xAA sets every other bit, so each halved pixel covers one white and one black column.
    for (int y = 0; y < 16; ++y)
        for (int i = 0; i < 2; ++i)
            stripes->Scanline(y)[i] = 0xAA;
    auto averaged = Solid(8, 8, 0x000000);
    stripes->DrawToPVBitmap(*averaged, 0, 0, 8, 8, 0, 0, 16, 16, 255, rfTriangle);
    const TPVRGB grey = averaged->GetPixel24(3, 3);
    // The black background cannot pass this check, so the draw must have happened; the wide bounds
    // ask only for a mix and not for an exact weight.
    EXPECT_GT(grey.r, 60);
    EXPECT_LT(grey.r, 200);
    auto projected = Solid(8, 8, 0x808080);
    stripes->DrawToPVBitmap(*projected, 0, 0, 8, 8, 0, 0, 16, 16, 255, rfProjectBW);
    // One black pixel is enough to turn the projected pixel black, which keeps thin lines when a
    // picture shrinks. The grey background shows that the black was drawn.
    EXPECT_EQ(projected->GetPixel24(3, 3), (TPVRGB{0, 0, 0}));

    // A kept result gives the same bytes, and an update rectangle draws only from it.
    auto source = Pattern(120, 90);
    auto plain = Solid(64, 48, 0x102030);
    // Drawn without a cache, as the reference for both the first cached draw and the repaint from
    // the kept result.
    source->DrawToPVBitmap(*plain, 0, 0, 64, 48, 10, 5, 100, 80, 255, rfLanczos3);
    TPVFilteredRenderCache cache;
    auto kept = Solid(64, 48, 0x102030);
    TPVRenderRequest request = Request(*kept, 0, 0, 64, 48, 10, 5, 100, 80);
    request.Filter = rfLanczos3;
    request.FilteredCache = &cache;
    source->RenderToPVBitmap(request);
    ASSERT_FALSE(cache.IsEmpty());
    for (int y = 0; y < 48; ++y)
        ASSERT_EQ(Row(*kept, y), Row(*plain, y)) << y;

    // The source changes but the view has not said so: the kept picture is drawn, which shows it was used.
    for (int x = 0; x < 120; ++x)
        source->SetPixel24(x, 40, 0);
    auto repaint = Solid(64, 48, 0x102030);
    const std::array<int, 4> update{5, 5, 14, 30};
    // Geometry, filter and cache stay as they were, so the kept result still matches. Changed
    // source pixels alone do not renew it; whoever changes them has to see to that.
    request.Dest = repaint.get();
    request.UpdateRect = &update;
    source->RenderToPVBitmap(request);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 30;
            ASSERT_EQ(repaint->GetPixel24(x, y), inside ? plain->GetPixel24(x, y) : UnpackRGB(0x102030));
        }
    // Another geometry resamples again.
    request.DstWidth = 60;
    request.UpdateRect = nullptr;
    source->RenderToPVBitmap(request);
    // The lookup names the new width of 60, so it finds a result only if the last draw resampled
    // and kept one for that size.
    EXPECT_NE(
        cache.Find(
            {.Source = source.get(), .SourceRect = {10, 5, 100, 80}, .Width = 60, .Height = 48, .Filter = rfLanczos3}),
        nullptr);
}

TEST(ZoomedRendering, VirtualPicturesAndRasterImages)
{
    // A pixel callback gives each looked-up pixel.
    TPVBitmap callback;
    callback.Allocate(10, 10, pv24RGB);
    // Receives the source column and row and writes blue, green and red in that order. Destination
    // (19, 7) at 2:1 asks for column 9 and row 3.
    callback.OnGetPixel = [](TPVBitmap&, int x, std::uint8_t* pixel, int row) {
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(row);
        pixel[2] = 9;
    };
    auto dest = Solid(20, 20, 0);
    callback.DrawToPVBitmap(*dest, 0, 0, 20, 20, 0, 0, 10, 10);
    EXPECT_EQ(dest->GetPixel24(19, 7), (TPVRGB{9, 3, 9}));

    // A provider that only gives rows is read through them; one that draws itself is asked for the rectangle.
    struct Rows : TPVVirtualBitmapProvider {
        // Ten pixels of three bytes, all 40; the same row serves for each row asked for and lives
        // as long as the provider.
        std::vector<std::uint8_t> row = std::vector<std::uint8_t>(30, 40);
        std::vector<TPVProviderRender> asked;
        bool draws = false;
        std::uint8_t* GetRow(TPVBitmap&, int, int, int) override { return row.data(); }
        // Notes each request and answers whether the provider did the drawing. On false the
        // renderer goes on with GetRow, on true it leaves the destination alone.
        bool RenderRect(const TPVProviderRender& request) override
        {
            asked.push_back(request);
            return draws;
        }
    };
    TPVBitmap provided;
    provided.Allocate(10, 10, pv24RGB);
    auto rows = std::make_unique<Rows>();
    // Taken before the move hands ownership to the bitmap, and usable only while the bitmap keeps
    // this provider.
    Rows* provider = rows.get();
    provided.Provider = std::move(rows);
    auto fromRows = Solid(20, 20, 0);
    provided.DrawToPVBitmap(*fromRows, 0, 0, 20, 20, 0, 0, 10, 10, 128);
    // 40 * 128 / 256 = 20 over black: the rows were read and blended after RenderRect had
    // declined.
    EXPECT_EQ(fromRows->GetPixel24(5, 5), (TPVRGB{20, 20, 20}));
    ASSERT_EQ(provider->asked.size(), 1u);
    // The right edge is included: 20 columns from 0 end at 19.
    EXPECT_EQ(provider->asked[0].X2, 19);
    EXPECT_EQ(provider->asked[0].Transparency, 128);
    provider->draws = true;
    auto drawnByProvider = Solid(20, 20, 0);
    provided.DrawToPVBitmap(*drawnByProvider, 0, 0, 20, 20, 0, 0, 10, 10);
    // The provider claims to have drawn but paints nothing, so black shows that its rows of 40
    // were not drawn as well.
    EXPECT_EQ(drawnByProvider->GetPixel24(5, 5), (TPVRGB{0, 0, 0}));
    EXPECT_EQ(provided.Access, kAccessReadWrite) << "the source's access is given back";

    // A 24-bit raster image is drawn into through a wrapper, without a copy.
    RasterImage image;
    ASSERT_TRUE(image.SetBits(24));
    ASSERT_TRUE(image.SetSize(8, 8));
    auto source = Solid(4, 4, 0xA0B0C0);
    source->DrawToTBitmap(&image, 0, 0, 8, 8, 0, 0, 4, 4, 128);
    // Byte 5 * 3 is the blue of column 5; half of 0xC0 over black shows that the blend reached the
    // image's own row.
    EXPECT_EQ(image.Row(5)[5 * 3], 0xC0 / 2);

    // A destination that is not pv24RGB is left alone.
    auto grey = std::make_unique<TPVBitmap>(8, 8, pv8g);
    source->DrawToPVBitmap(*grey, 0, 0, 8, 8, 0, 0, 4, 4);
    EXPECT_EQ(grey->GetPixel8(7, 7), 0);
}
