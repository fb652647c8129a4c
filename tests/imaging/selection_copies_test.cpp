/*
 * Cuts a small selection out of a picture in two ways and checks the size, colours and alpha of
 * the result. Pattern writes each pixel's position into its value, so a pixel taken from the wrong
 * place shows; ThreePixels makes the mask, and Selected gives the same three pixels counted from
 * the corner of their box.
 */
#include "imaging/bitmap.h"
#include "imaging/selection_copies.h"
#include "imaging/selection_mask.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Blue is the column, green the row.
std::unique_ptr<TPVBitmap> Pattern(int width, int height, TPVPixelFormat format = pv24RGB)
{
    auto b = std::make_unique<TPVBitmap>(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (format == pv24RGB)
                b->SetPixel24(x, y, x | (y << 8) | 0x800000);
            else
                b->SetPixel8(x, y, static_cast<std::uint8_t>(x + 10 * y));
        }
    return b;
}

// Selects (2, 1), (5, 1) and (3, 3): the box is columns 2 to 5 and rows 1 to 3.
std::unique_ptr<TPVMask> ThreePixels()
{
    auto mask = std::make_unique<TPVMask>();
    mask->AllocateBits(8, 6, 1);
    mask->SetPixel(2, 1, 1);
    mask->SetPixel(5, 1, 1);
    mask->SetPixel(3, 3, 1);
    return mask;
}

// Takes mask positions less the box corner (2, 1): (5, 1) becomes (3, 0) and (3, 3) becomes (1,
// 2).
bool Selected(int x, int y)
{
    return (x == 0 && y == 0) || (x == 3 && y == 0) || (x == 1 && y == 2);
}

}  // namespace

TEST(SelectionCopies, CutTheSelectionIntoAPictureOfItsBox)
{
    auto source = Pattern(8, 6);
    // 200 rather than 255, so that alpha copied from the source differs from alpha merely set to
    // opaque.
    source->GetAlphaChannel()->Fill(200);
    auto mask = ThreePixels();

    TPVBitmap onBackground;
    CopySelectionWithBackground(*source, onBackground, *mask, 0x505050);
    TPVBitmap boxCopy;
    source->CopySelectionTo(boxCopy, *mask);
    for (TPVBitmap* cut : {&onBackground, &boxCopy}) {
        ASSERT_EQ(cut->GetWidth(), 4);
        ASSERT_EQ(cut->GetHeight(), 3);
        ASSERT_TRUE(cut->HasAlphaChannel());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool selected = Selected(x, y);
                // CopySelectionTo keeps the source colour of unselected pixels too; only their
                // alpha of 0 sets them apart.
                const TPVRGB colour =
                    selected || cut == &boxCopy ? source->GetPixel24(x + 2, y + 1) : UnpackRGB(0x505050);
                EXPECT_EQ(cut->GetPixel24(x, y), colour) << x << "," << y;
                EXPECT_EQ(cut->GetAlphaPixel(x, y), selected ? 200 : 0) << x << "," << y;
            }
    }
}

TEST(SelectionCopies, AnEmptyMaskLeavesTheDestinationAndAPaletteGoesWithTheCut)
{
    auto source = Pattern(8, 6, pv8p);
    // Index 12 is the pattern's value at (2, 1), 2 + 10 * 1, the pixel that lands at (0, 0) of the
    // cut.
    source->SetPaletteColor(12, 0x123456);
    TPVMask empty;
    empty.AllocateBits(8, 6, 1);
    auto dest = Pattern(2, 2);
    CopySelectionWithBackground(*source, *dest, empty, 0);
    source->CopySelectionTo(*dest, empty);
    EXPECT_EQ(dest->GetWidth(), 2);
    EXPECT_EQ(dest->GetPixel24(1, 1), UnpackRGB(0x800101));

    TPVBitmap cut;
    source->CopySelectionTo(cut, *ThreePixels());
    ASSERT_EQ(cut.GetPixelFormat(), pv8p);
    EXPECT_EQ(cut.GetPixel8(0, 0), 12);
    EXPECT_EQ(cut.GetPixelAsRGB(0, 0), UnpackRGB(0x123456));
}
