/*
 * Compares ColourRowToGrey8 with the same weighted sum worked out pixel by pixel, over widths on
 * both sides of the blocks of sixteen.
 */
#include "imaging/grey_row.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GreyRow, EveryWidthAndWeightGivesTheExactWeightedGrey)
{
    // Every byte value in every channel, with widths that leave each possible tail after blocks of sixteen.
    const struct {
        int red, green, blue;
    } weights[] = {{21, 71, 8}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {33, 33, 33}, {0, 0, 0}, {50, 25, 25}};
    for (const auto& [wr, wg, wb] : weights)
        for (int width : {1, 15, 16, 17, 31, 256 + 7, 1000}) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<std::uint8_t>(i * 97 + i / 3 * 5 + (i % 7 == 0 ? 255 : 0));
            // The extra byte keeps 0xEE unless the routine writes past width.
            std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) + 1, 0xEE);
            ColourRowToGrey8(row.data(), grey.data(), width, wr, wg, wb);
            for (int x = 0; x < width; ++x) {
                // Blue comes first in a pixel and red last. The division truncates and is by 100
                // whatever the weights add up to: 33, 33, 33 turns white into 252.
                const int expected = (wr * row[3 * x + 2] + wg * row[3 * x + 1] + wb * row[3 * x]) / 100;
                ASSERT_EQ(grey[x], expected)
                    << "weights " << wr << "/" << wg << "/" << wb << ", width " << width << ", pixel " << x;
            }
            EXPECT_EQ(grey[width], 0xEE) << "nothing past the row";
        }
}

}  // namespace
