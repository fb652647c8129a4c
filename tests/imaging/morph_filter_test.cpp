/*
 * Holds MorphFilter to a slow scan of the window written out here: Picture makes the same
 * pseudo-random colours twice, the filter changes one copy and ReferencePass the other, and Bytes
 * flattens both for one comparison. ReferencePass does a single minimum or maximum, so a mode of
 * two passes is two calls on the same picture, the second reading what the first wrote. Further
 * tests cover arguments that must change nothing, clipping of the rectangle, and one-bit pictures,
 * where each filter call works on the result of the one before.
 */
#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/morph_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/// Colours from a small set, so that many share a grey level and the ties decide which colour a pixel takes.
std::unique_ptr<TPVBitmap> Picture(int width, int height, unsigned seed)
{
    // Pairs of colours of equal grey (21, 71, 8): (100, 0, 0) and (0, 29, 8) are both 21; (0, 0, 250) and (20, 0, 40)
    // are both 20 and 7.
    static const std::uint32_t kColours[] = {0x640000, 0x001D08, 0x0000FA, 0x140028, 0xFFFFFF, 0x000000, 0x808080};
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The seed is a by-value parameter stepped with wrapping unsigned arithmetic, so equal
            // arguments give equal pictures. The low bits of such a generator repeat quickly, so
            // the colour is picked from bit 16 up.
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t c = kColours[(seed >> 16) % 7];
            std::uint8_t* p = bitmap->Scanline(y) + 3 * x;
            p[0] = c & 0xFF;
            p[1] = c >> 8 & 0xFF;
            p[2] = c >> 16;
        }
    return bitmap;
}

std::vector<std::uint8_t> Bytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.insert(bytes.end(), bitmap.Scanline(y), bitmap.Scanline(y) + bitmap.GetRowLen());
    return bytes;
}

int Grey(const std::uint8_t* p)
{
    // Whole-number division makes the ties: (0, 29, 8) weighs 71 × 29 + 8 × 8 = 2123, which
    // becomes 21, just as 2100 does for (100, 0, 0).
    return (21 * p[2] + 71 * p[1] + 8 * p[0]) / 100;
}

/// One pass as the window scan reads: rows, then columns, clamped into the rectangle; strictly better only.
void ReferencePass(TPVBitmap& bitmap, int radius, bool minimum, int x1, int y1, int x2, int y2)
{
    // The windows read from this copy; a pixel already replaced would otherwise feed its new
    // colour into its neighbours' windows.
    TPVBitmap copy(bitmap.GetWidth(), bitmap.GetHeight(), pv24RGB);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        std::copy_n(bitmap.Scanline(y), bitmap.GetRowLen(), copy.Scanline(y));
    for (int cy = 0; cy < y2 - y1; ++cy)
        for (int cx = 0; cx < x2 - x1; ++cx) {
            // With the strict comparison below, an all-white window takes nothing under a minimum,
            // and the pixel keeps its own colour, which is white too.
            int extreme = minimum ? 255 : 0;
            const std::uint8_t* taken = nullptr;
            for (int wy = cy - radius; wy <= cy + radius; ++wy)
                for (int wx = cx - radius; wx <= cx + radius; ++wx) {
                    // wx counts from the rectangle's left edge. With radius 1 at cx = 0, wx = -1
                    // clamps to 0, so the edge column is read twice and no pixel outside the
                    // rectangle is used.
                    const int sx = x1 + std::clamp(wx, 0, x2 - x1 - 1);
                    const int sy = y1 + std::clamp(wy, 0, y2 - y1 - 1);
                    const std::uint8_t* p = copy.Scanline(sy) + 3 * sx;
                    const int g = Grey(p);
                    if (minimum ? g < extreme : g > extreme) {
                        extreme = g;
                        taken = p;
                    }
                }
            if (taken)
                std::copy_n(taken, 3, bitmap.Scanline(y1 + cy) + 3 * (x1 + cx));
        }
}

TEST(MorphFilterTest, EveryModeAndRadiusGivesTheWindowScansColoursWithTiesToTheFirstInRowOrder)
{
    // Indexed by mode; each entry lists the minimum flag of its passes in order, so mode 2 is a
    // minimum and then a maximum.
    const std::vector<std::vector<bool>> passes = {{false}, {true}, {true, false}, {false, true}};
    unsigned seed = 7;
    for (int mode = 0; mode < 4; ++mode)
        for (int radius : {1, 2, 3, 9}) {
            // The seed is raised here and reused on the next line, so both pictures start equal.
            // Radius 9 gives a window 19 wide, more than the rectangle's 17 columns.
            auto picture = Picture(23, 17, ++seed);
            auto expected = Picture(23, 17, seed);
            for (const bool minimum : passes[mode])
                ReferencePass(*expected, radius, minimum, 3, 2, 20, 16);
            std::vector<int> progress;
            MorphFilter(*picture, radius, mode, 3, 2, 20, 16, [&](void*, int p) { progress.push_back(p); });
            EXPECT_EQ(Bytes(*picture), Bytes(*expected)) << "mode " << mode << ", radius " << radius;
            // After row k of pass p of 14 rows: Trunc((k + 14p) × 100 / 13.5), halved for two passes.
            const int count = static_cast<int>(passes[mode].size());
            ASSERT_EQ(progress.size(), 14u * count);
            // 100 / 13.5 is 7.407, so the first report is 7 for one pass and 3 for two. The last
            // is 14 × 7.407 = 103.7, cut to 103: the reports run past 100.
            EXPECT_EQ(progress.front(), static_cast<int>(100 / 13.5 / count));
            EXPECT_EQ(progress.back(), static_cast<int>(14 * count * (100 / 13.5 / count)));
        }
}

TEST(MorphFilterTest, ModeFourRadiusZeroAndNegativeRadiiLeaveThePicture)
{
    for (const auto& [radius, mode] : std::vector<std::pair<int, int>>{{2, 4}, {2, -1}, {0, 0}, {0, 3}, {-1, 1}}) {
        auto picture = Picture(11, 6, 3);
        const std::vector<std::uint8_t> before = Bytes(*picture);
        MorphFilter(*picture, radius, mode, 0, 0, 11, 6);
        EXPECT_EQ(Bytes(*picture), before) << radius << ", " << mode;
    }
    // Other formats are left alone; a rectangle past the picture is clipped.
    TPVBitmap grey(4, 4, pv8g);
    grey.Fill(9);
    // Were this format filtered, a maximum of radius 1 would carry the 200 to (0, 0).
    grey.SetPixel8(1, 1, 200);
    MorphFilter(grey, 1, 0, 0, 0, 4, 4);
    EXPECT_EQ(grey.GetPixel8(0, 0), 9);
    auto picture = Picture(8, 8, 5);
    auto expected = Picture(8, 8, 5);
    // The reference does not clip, so it gets the edge 8 where the filter gets 100.
    ReferencePass(*expected, 2, true, 2, 2, 8, 8);
    MorphFilter(*picture, 2, 1, 2, 2, 100, 100);
    EXPECT_EQ(Bytes(*picture), Bytes(*expected));
}

TEST(MorphFilterTest, OneBitPicturesGrowAndShrinkTheirSetBits)
{
    TPVBitmap bits(12, 9, pv1g);
    bits.Fill(0);
    SetBit(bits.Scanline(4), 5, true);
    const auto setBits = [&] {
        std::vector<std::pair<int, int>> set;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                if (GetBit(bits.Scanline(y), x))
                    set.emplace_back(x, y);
        return set;
    };
    MorphFilter(bits, 1, kMorphMaximum, 0, 0, 12, 9);
    // Built row by row as setBits scans, because comparing vectors depends on the order.
    std::vector<std::pair<int, int>> square;
    for (int y = 3; y <= 5; ++y)
        for (int x = 4; x <= 6; ++x)
            square.emplace_back(x, y);
    EXPECT_EQ(setBits(), square);
    // Opening removes what is smaller than the window; closing keeps the square.
    MorphFilter(bits, 1, kMorphClose, 0, 0, 12, 9);
    EXPECT_EQ(setBits(), square);
    MorphFilter(bits, 1, kMorphMinimum, 0, 0, 12, 9);
    // The outer pixels of the square have clear neighbours in their windows, so only the centre
    // stays.
    EXPECT_EQ(setBits(), (std::vector<std::pair<int, int>>{{5, 4}}));
    // The minimum comes first and erases the lone bit, which leaves the maximum nothing to grow.
    MorphFilter(bits, 1, kMorphOpen, 0, 0, 12, 9);
    EXPECT_TRUE(setBits().empty());
}

}  // namespace
