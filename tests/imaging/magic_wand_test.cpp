#include "imaging/bitmap.h"
#include "imaging/magic_wand.h"
#include "imaging/selection_mask.h"
#include "resampling_pictures.h"

#include <QPolygon>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<QPoint>;

// A pv24RGB picture drawn from rows of characters: '#' is the seed's colour (200, 100, 50), '+' differs from it by 10
// in green, '.' is black.
std::unique_ptr<TPVBitmap> Drawn(const std::vector<std::string>& rows, TPVPixelFormat format = pv24RGB)
{
    auto picture = MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pv24RGB);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const TPVRGB colour = c == '#' ? TPVRGB{50, 100, 200} : c == '+' ? TPVRGB{50, 110, 200} : TPVRGB{0, 0, 0};
            reinterpret_cast<TPVRGB*>(picture->Scanline(static_cast<int>(y)))[x] = colour;
        }
    if (format != pv24RGB)
        picture->SetPixelFormat(format);
    return picture;
}

// The mask's set pixels as rows of characters.
std::vector<std::string> Marked(TPVMask& mask)
{
    std::vector<std::string> rows;
    for (int y = 0; y < mask.Height; ++y) {
        std::string row;
        for (int x = 0; x < mask.Width; ++x)
            row += mask.GetPixel(x, y) ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Fill(TPVBitmap& picture, int x, int y, int tolerance, bool maxFilter, bool global = false)
{
    TPVMask mask;
    mask.AllocateBits(picture.GetWidth(), picture.GetHeight(), 8);
    if (global)
        MagicWandGlobalMask(picture, x, y, 255, mask, tolerance);
    else
        MagicWandFillMask(picture, x, y, 255, mask, tolerance, maxFilter);
    return Marked(mask);
}

}  // namespace

TEST(MagicWandTest, OnePixelGivesItsSquareWithEachCornerTwiceTopEdgeFirst)
{
    auto picture = Drawn({"....", "..#.", "....", "...."});
    for (const bool maxFilter : {false, true}) {
        EXPECT_EQ(MagicWandPolygon(*picture, 2, 1, 0, maxFilter),
                  (Points{{2, 1}, {3, 1}, {3, 1}, {3, 2}, {3, 2}, {2, 2}, {2, 2}, {2, 1}}));
    }
    // With the maximum filter the mask takes the 3 x 3 block, clipped at the picture's border.
    EXPECT_EQ(Fill(*picture, 2, 1, 0, true), (std::vector<std::string>{".xxx", ".xxx", ".xxx", "...."}));
    auto corner = Drawn({"#...", "....", "...."});
    EXPECT_EQ(Fill(*corner, 0, 0, 0, true), (std::vector<std::string>{"xx..", "xx..", "...."}));
    EXPECT_EQ(Fill(*corner, 0, 0, 0, false), (std::vector<std::string>{"x...", "....", "...."}));
}

TEST(MagicWandTest, OutlineEnclosesTheRegionOnPixelEdges)
{
    // An L: its outer corners are cut diagonally on the finer grid and give two vertices each, its inner corner one.
    auto picture = Drawn({"......", ".#....", ".##...", "......"});
    EXPECT_EQ(MagicWandPolygon(*picture, 1, 1, 0, false),
              (Points{{1, 1}, {2, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3}, {1, 3}, {1, 3}, {1, 1}}));
    // The maximum filter grows the region within its box only: the L becomes its box.
    EXPECT_EQ(MagicWandPolygon(*picture, 1, 1, 0, true),
              (Points{{1, 1}, {3, 1}, {3, 1}, {3, 3}, {3, 3}, {1, 3}, {1, 3}, {1, 1}}));
    // A ring: its hole is not outlined, and the outline runs over the whole picture's edge.
    auto ring = Drawn({"###", "#.#", "###"});
    const Points outline = MagicWandPolygon(*ring, 0, 0, 0, false);
    EXPECT_EQ(outline, (Points{{0, 0}, {3, 0}, {3, 0}, {3, 3}, {3, 3}, {0, 3}, {0, 3}, {0, 0}}));
}

TEST(MagicWandTest, ToleranceDecidesWhichColoursMatch)
{
    auto picture = Drawn({"##+..", "#.+#.", "..++#"});
    EXPECT_EQ(Fill(*picture, 0, 0, 0, false), (std::vector<std::string>{"xx...", "x....", "....."}));
    EXPECT_EQ(Fill(*picture, 0, 0, 10, false), (std::vector<std::string>{"xxx..", "x.xx.", "..xxx"}));
    // 255 takes the whole 4-connected picture, which is all of it.
    EXPECT_EQ(Fill(*picture, 1, 1, 255, false), (std::vector<std::string>(3, "xxxxx")));
    // Any format is read through its colours: a grey picture matches by its grey level.
    auto grey = Drawn({"##+..", "#.+#.", "..++#"}, pv8g);
    EXPECT_EQ(Fill(*grey, 0, 0, 0, false), (std::vector<std::string>{"xx...", "x....", "....."}));
    EXPECT_EQ(Fill(*grey, 0, 0, 10, false), (std::vector<std::string>{"xxx..", "x.xx.", "..xxx"}));
}

TEST(MagicWandTest, RegionsTouchingAtACornerAreApartExceptInTheGlobalMode)
{
    auto picture = Drawn({"##..", "##..", "..##", "..##"});
    EXPECT_EQ(Fill(*picture, 0, 0, 0, false), (std::vector<std::string>{"xx..", "xx..", "....", "...."}));
    EXPECT_EQ(Fill(*picture, 3, 3, 0, false, true), (std::vector<std::string>{"xx..", "xx..", "..xx", "..xx"}));
    EXPECT_EQ(MagicWandPolygon(*picture, 1, 1, 0, false),
              (Points{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {0, 2}, {0, 0}}));
}

TEST(MagicWandTest, SeedOutsideDoesNothingInEveryMode)
{
    auto picture = Drawn({"##", "##"});
    for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, 2}, std::pair{2, 2}}) {
        EXPECT_TRUE(MagicWandPolygon(*picture, x, y, 255, true).empty());
        for (const bool global : {false, true}) {
            TPVMask mask;
            mask.AllocateBits(2, 2, 8);
            mask.SetPixel(1, 1, 7);
            if (global)
                MagicWandGlobalMask(*picture, x, y, 255, mask, 255);
            else
                MagicWandFillMask(*picture, x, y, 255, mask, 255, true);
            EXPECT_EQ(Marked(mask), (std::vector<std::string>{"..", ".x"}));
            EXPECT_EQ(mask.GetPixel(1, 1), 7);
        }
    }
}

TEST(MagicWandTest, FillMatchesAPlainFloodFillOnNoise)
{
    // Random two-colour pictures: the region equals what a simple breadth-first fill finds, and the mask keeps what
    // it held before.
    std::mt19937 random(17);
    for (int round = 0; round < 20; ++round) {
        const int width = 5 + static_cast<int>(random() % 40);
        const int height = 5 + static_cast<int>(random() % 30);
        std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(width, '.'));
        for (auto& row : rows)
            for (char& c : row)
                c = random() % 100 < 55 ? '#' : '.';
        const int sx = static_cast<int>(random() % width);
        const int sy = static_cast<int>(random() % height);
        const char seed = rows[sy][sx];
        std::vector<std::string> expected(rows.size(), std::string(width, '.'));
        std::vector<std::pair<int, int>> queue{{sx, sy}};
        expected[sy][sx] = 'x';
        while (!queue.empty()) {
            const auto [x, y] = queue.back();
            queue.pop_back();
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && rows[ny][nx] == seed &&
                    expected[ny][nx] != 'x') {
                    expected[ny][nx] = 'x';
                    queue.emplace_back(nx, ny);
                }
            }
        }
        auto picture = Drawn(rows);
        ASSERT_EQ(Fill(*picture, sx, sy, 0, false), expected) << "round " << round;
        // The outline runs along pixel edges and encloses every pixel of the region.
        const Points outline = MagicWandPolygon(*picture, sx, sy, 0, false);
        ASSERT_GE(outline.size(), 8u);
        QPolygon doubled;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const QPoint step = outline[(i + 1) % outline.size()] - outline[i];
            EXPECT_TRUE(step.x() == 0 || step.y() == 0) << "round " << round << " vertex " << i;
            doubled << outline[i] * 2;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (expected[y][x] == 'x') {
                    ASSERT_TRUE(doubled.containsPoint(QPoint(2 * x + 1, 2 * y + 1), Qt::WindingFill))
                        << "round " << round << " pixel " << x << ", " << y;
                }
    }
}
