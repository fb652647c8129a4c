/*
 * Compares a mask's pixels, bounding box and Full flag with values worked out by hand, several
 * times at both one and eight bits per pixel. Rows turns the pixels into text and BoxOf copies the
 * four box fields, so a failure shows the picture and the box. Random polygons are checked against
 * FillStepByStep, a slow reference that writes its runs through the mask's own FillSpan; the
 * clamping and counting of runs therefore have their own hand-written cases. A mask gets its size
 * and depth from AllocateBits before anything else is called on it.
 */
#include "imaging/selection_mask.h"

#include <gtest/gtest.h>

#include <limits>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

/// The mask's rows as text, top row first: '#' for a set pixel, '.' for an unset one.
std::vector<std::string> Rows(TPVMask& mask)
{
    // Reading can change the mask: GetPixel allocates the storage of a mask that has none yet.
    // Values other than zero look alike here, so 9 and 255 in an eight-bit mask both give '#'.
    std::vector<std::string> rows;
    for (int y = 0; y < mask.Height; ++y) {
        std::string row;
        for (int x = 0; x < mask.Width; ++x)
            row += mask.GetPixel(x, y) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Both corners are inclusive: a full 13 by 4 mask has the box 0, 0, 12, 3.
struct Box {
    int X1, Y1, X2, Y2;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const TPVMask& mask)
{
    return {mask.X1, mask.Y1, mask.X2, mask.Y2};
}

// GoogleTest finds this operator through the namespace of Box, so the two must stay together;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << box.X1 << ", " << box.Y1 << ", " << box.X2 << ", " << box.Y2;
}

const Box kEmpty = {TPVMask::kEmptyBox, TPVMask::kEmptyBox, 0, 0};

// The polygon fill as the rule states it, row by row from the points' first row with one edge list a row, the rows
// outside the mask left out: the mask's fill must write the very same pixels.
void FillStepByStep(TPVMask& mask, int value, const std::vector<QPoint>& points)
{
    // x is the edge's column on the current row and err is how far the true line lies from it, in
    // units of 1 / (2 * dy) column.
    struct Edge {
        long long x, yMax, dx, dy, err;
    };
    // With no points minY stays above maxY and the row loop does not run.
    long long minY = std::numeric_limits<int>::max(), maxY = 0;
    for (const QPoint& p : points) {
        minY = std::min<long long>(minY, p.y());
        maxY = std::max<long long>(maxY, p.y());
    }
    std::map<long long, std::list<Edge>> table;
    for (size_t i = 0; i < points.size(); ++i) {
        QPoint a = points[i], b = points[(i + 1) % points.size()];
        // A level edge has dy = 0, which the stepping below would divide by, and it bounds no row.
        if (a.y() == b.y())
            continue;
        if (a.y() > b.y())
            std::swap(a, b);
        table[a.y()].push_front({a.x(), b.y(), b.x() - a.x(), b.y() - a.y(), 0});
    }
    std::list<Edge> active;
    for (long long y = minY; y <= maxY; ++y) {
        for (auto it = active.begin(); it != active.end();) {
            // An edge leaves on its last row before anything is drawn there. The bottom row of a
            // polygon thus stays unset, and a corner where one edge ends and the next begins
            // counts once.
            if (it->yMax == y) {
                it = active.erase(it);
                continue;
            }
            if (it->dx != 0) {
                const long long q = it->dx / it->dy;
                it->x += q;
                it->err += 2 * it->dx - 2 * q * it->dy;
                // Rounds to the nearest column. With dx = 9 and dy = 10 the first step makes err
                // 18, which is above 10, so x goes up by 1 and err drops to -2. An err of exactly
                // dy leaves x where it is.
                if (it->err > it->dy || it->err < -it->dy) {
                    it->x += it->dx > 0 ? 1 : -1;
                    it->err += it->dx > 0 ? -2 * it->dy : 2 * it->dy;
                }
            }
            ++it;
        }
        // Looking up table[y] adds an empty list for a row where no edge starts, so memory grows
        // with the polygon's height; this suits small coordinates.
        for (const Edge& edge : table[y]) {
            auto at = active.begin();
            // Sorts by column, then by slope for edges that start at the same point. The slopes dx
            // / dy are compared by cross-multiplying, which keeps the order because each dy is
            // above zero after the swap.
            while (at != active.end() && (at->x < edge.x || (at->x == edge.x && at->dx * edge.dy < edge.dx * at->dy)))
                ++at;
            active.insert(at, edge);
        }
        // Rows outside are skipped after the stepping, so x and err are right once row 0 is
        // reached. The skip itself is needed because FillSpan would move such a row onto the first
        // or last one.
        if (y < 0 || y >= mask.Height)
            continue;
        // Edges are paired in list order, the second one's column left out. The list is not sorted
        // again after a step, so where two edges have crossed a pair can end before it starts, and
        // it then writes nothing.
        for (auto it = active.begin(); it != active.end() && std::next(it) != active.end(); std::advance(it, 2))
            if (std::next(it)->x - 1 >= it->x)
                mask.FillSpan(value, static_cast<int>(it->x), static_cast<int>(std::next(it)->x - 1),
                              static_cast<int>(y));
    }
}

}  // namespace

TEST(SelectionMask, AllocatesItsStorageOnlyWhenAPixelIsRead)
{
    TPVMask mask;
    mask.AllocateBits(20, 10, 1);
    // 20 pixels of one bit need 3 bytes, and the row is padded to 4.
    EXPECT_EQ(mask.RowLen, 4);
    EXPECT_FALSE(mask.IsPixelSet(3, 3));
    EXPECT_FALSE(mask.HasBits());
    EXPECT_EQ(mask.GetPixel(3, 3), 0);
    ASSERT_TRUE(mask.HasBits());
    // Rows lie bottom up, the leftmost pixel in the high bit.
    mask.SetPixel(1, 0, 1);
    // Row 0 of 10 is stored last, at byte 9 * 4, and column 1 is the second-highest bit: 0x80 >> 1
    // = 0x40.
    EXPECT_EQ(mask.GetBits()[9 * 4], 0x40);
    EXPECT_EQ(mask.GetScanline(0), mask.GetBits() + 9 * 4);
}

TEST(SelectionMask, BoxGrowsWithSetPixelsAndRecalcBoundsMakesItExact)
{
    for (int depth : {1, 8}) {
        TPVMask mask;
        mask.AllocateBits(37, 9, depth);
        // SetPixel takes 255 as set at both depths, whereas FillSpan clears a one-bit run when
        // given 255.
        mask.SetPixel(30, 2, 255);
        mask.SetPixel(4, 7, 255);
        mask.SetPixel(50, 1, 255);  // outside: nothing
        EXPECT_EQ(BoxOf(mask), (Box{4, 2, 30, 7})) << depth;
        mask.SetPixel(30, 2, 0);
        EXPECT_EQ(BoxOf(mask), (Box{4, 2, 30, 7})) << "clearing never shrinks the box";
        mask.SetPixel(36, 5, 255);
        // Until this call the box is 4, 2, 36, 7: row 2 is still in it because of the pixel
        // cleared at (30, 2).
        mask.RecalcBounds();
        EXPECT_EQ(BoxOf(mask), (Box{4, 5, 36, 7})) << depth;
        mask.SetPixel(4, 7, 0);
        mask.SetPixel(36, 5, 0);
        mask.RecalcBounds();
        EXPECT_EQ(BoxOf(mask), kEmpty) << depth;
    }
}

TEST(SelectionMask, FillSelectsAllAndPaddingIsNoPixel)
{
    // Width 13: the one-bit rows end in three padding bits and three padding bytes, which Fill sets too.
    for (int depth : {1, 8}) {
        TPVMask mask;
        mask.AllocateBits(13, 4, depth);
        mask.Fill(255);
        EXPECT_TRUE(mask.Full);
        EXPECT_FALSE(mask.IsEmpty()) << "a select-all has the whole box";
        EXPECT_EQ(BoxOf(mask), (Box{0, 0, 12, 3}));
        // Clears the 13 real columns through FillSpan, not the padding that Fill has set.
        // RecalcBounds must still find the mask empty.
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(mask.FillSpan(0, 0, 12, y), 13);
        EXPECT_FALSE(mask.Full);
        mask.RecalcBounds();
        EXPECT_EQ(BoxOf(mask), kEmpty) << depth;
        mask.UpdateFullFlag();
        EXPECT_FALSE(mask.Full);
        for (int y = 0; y < 4; ++y)
            mask.FillSpan(depth == 1 ? 1 : 255, 0, 12, y);
        mask.UpdateFullFlag();
        EXPECT_TRUE(mask.Full) << "padding left clear does not count";
        // The cleared pixel is the last of the bottom row, right beside the padding, so a check
        // that stops at whole bytes would miss it.
        mask.SetPixel(12, 3, 0);
        mask.UpdateFullFlag();
        EXPECT_FALSE(mask.Full);
        mask.Clear();
        EXPECT_FALSE(mask.Full);
        EXPECT_EQ(BoxOf(mask), kEmpty);
    }
}

TEST(SelectionMask, OneBitSpansSetOnlyByOneAndClampedIntoTheMask)
{
    TPVMask mask;
    mask.AllocateBits(30, 3, 1);
    // Both ends of a run are included, and the result counts the pixels after clamping: 3 to 20
    // gives 18, 27 to 40 stops at 29 and gives 3, and -9 to 0 keeps just column 0.
    EXPECT_EQ(mask.FillSpan(1, 3, 20, 1), 18);
    EXPECT_EQ(Rows(mask)[1], "...##################.........");
    EXPECT_EQ(mask.FillSpan(255, 5, 6, 1), 2) << "255 clears a one-bit run";
    EXPECT_EQ(mask.FillSpan(1, 27, 40, -4), 3) << "a row above lands on the first";
    EXPECT_EQ(mask.FillSpan(1, -9, 0, 7), 1) << "a row below lands on the last";
    EXPECT_EQ(mask.FillSpan(1, 9, 8, 1), 0);
    EXPECT_EQ(Rows(mask), (std::vector<std::string>{"...........................###", "...##..##############.........",
                                                    "#............................."}));
    EXPECT_EQ(BoxOf(mask), kEmpty) << "spans leave the box to their caller";
}

TEST(SelectionMask, TriangleFillsHalfOpenRowsAndColumns)
{
    TPVMask mask;
    mask.AllocateBits(16, 12, 1);
    const std::vector<QPoint> triangle = {{0, 0}, {10, 0}, {0, 10}};
    // The slanted edge stands at column 10 - y, which is itself left out: row 0 gets ten pixels,
    // row 9 gets one and row 10 none.
    mask.FillPolygons(1, triangle);
    const std::vector<std::string> rows = Rows(mask);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(rows[y], std::string(std::max(10 - y, 0), '#') + std::string(16 - std::max(10 - y, 0), '.')) << y;
    EXPECT_EQ(BoxOf(mask), (Box{0, 0, 9, 9}));
}

TEST(SelectionMask, PolygonsThatWriteNothingKeepTheBoxAndRowsOutsideSelectNothing)
{
    const struct {
        const char* what;
        std::vector<QPoint> points;
    } cases[] = {
        {"a separator as the last point", {{TPVMask::kPolygonSeparator, 0}}},
        {"two separators in a row", {{TPVMask::kPolygonSeparator, 0}, {TPVMask::kPolygonSeparator, 0}}},
        {"all points on one row", {{1, 5}, {7, 5}, {3, 5}}},
        {"wholly above the mask", {{2, -10}, {8, -10}, {8, -2}, {2, -2}}},
        {"wholly below the mask", {{2, 12}, {8, 12}, {8, 40}}},
        {"left of the mask", {{-9, 0}, {-1, 0}, {-1, 8}, {-9, 8}}},
    };
    for (const auto& [what, points] : cases) {
        TPVMask mask;
        mask.AllocateBits(10, 10, 1);
        // These two pixels make the box 4, 6, 5, 7. It would change if a fill without output reset
        // the box, or if an outside row were clamped into the mask as FillSpan does.
        mask.SetPixel(4, 6, 1);
        mask.SetPixel(5, 7, 1);
        const std::vector<std::string> before = Rows(mask);
        mask.FillPolygons(1, points);
        EXPECT_EQ(BoxOf(mask), (Box{4, 6, 5, 7})) << what;
        EXPECT_EQ(Rows(mask), before) << what;
    }

    // Partly above: only the rows inside are filled, and row 0 holds no more than the polygon's own span there.
    TPVMask mask;
    mask.AllocateBits(10, 6, 8);
    const std::vector<QPoint> tall = {{2, -50}, {6, -50}, {6, 2}, {2, 2}};
    mask.FillPolygons(255, tall);
    EXPECT_EQ(Rows(mask), (std::vector<std::string>{"..####....", "..####....", "..........", "..........",
                                                    "..........", ".........."}));
    EXPECT_EQ(BoxOf(mask), (Box{2, 0, 5, 1}));
    // A slanted edge that starts above the mask stands on row 0 where it would have stepped to.
    const std::vector<QPoint> slanted = {{0, -8}, {9, 2}, {0, 2}};
    TPVMask other;
    other.AllocateBits(10, 4, 1);
    other.FillPolygons(1, slanted);
    // The long edge moves 9 columns in 10 rows from row -8. At row 0 it is at 7.2, rounded to 7,
    // and at row 1 at 8.1, rounded to 8. Row 2 is the polygon's end and stays unset.
    EXPECT_EQ(Rows(other), (std::vector<std::string>{"#######...", "########..", "..........", ".........."}));
}

TEST(SelectionMask, SeparatedPolygonsFillEachOnItsOwn)
{
    TPVMask mask;
    mask.AllocateBits(8, 6, 1);
    const std::vector<QPoint> two = {
        {0, 0}, {5, 0}, {5, 4}, {0, 4}, {TPVMask::kPolygonSeparator, 0},
        {3, 2}, {8, 2}, {8, 6}, {3, 6}, {TPVMask::kPolygonSeparator, 0}};  // the empty run after it keeps the box
    // The squares share columns 3 and 4 in rows 2 and 3. Pairing the edges of both together would
    // give 0 to 2 and 5 to 7 there and leave a hole.
    mask.FillPolygons(1, two);
    EXPECT_EQ(Rows(mask),
              (std::vector<std::string>{"#####...", "#####...", "########", "########", "...#####", "...#####"}));
    EXPECT_EQ(BoxOf(mask), (Box{0, 0, 7, 5}));
    EXPECT_FALSE(mask.Full);
    // The far corners are 8 and 6, not 7 and 5, because the last column and row of a polygon are
    // left out. FillPolygons sets Full by itself here.
    const std::vector<QPoint> whole = {{0, 0}, {8, 0}, {8, 6}, {0, 6}};
    mask.FillPolygons(1, whole);
    EXPECT_TRUE(mask.Full);
}

TEST(SelectionMask, PolygonFillWritesWhatRowByRowSteppingWrites)
{
    // Random polygons, crossing ones among them, partly above and below the mask, each compared with the fill done
    // row by row from the points' first row.
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> xs(-30, 70), ys(-60, 60), counts(1, 9);
    for (int round = 0; round < 400; ++round) {
        std::vector<QPoint> points(counts(random));
        for (QPoint& p : points)
            p = {xs(random), ys(random)};
        for (int depth : {1, 8}) {
            TPVMask mask, expected;
            mask.AllocateBits(45, 30, depth);
            expected.AllocateBits(45, 30, depth);
            mask.FillPolygon(depth == 1 ? 1 : 200, points);
            FillStepByStep(expected, depth == 1 ? 1 : 200, points);
            // Just the pixels are compared: the reference writes runs, which do not touch the box,
            // so its own box stays empty.
            ASSERT_EQ(Rows(mask), Rows(expected)) << "round " << round << " depth " << depth;
        }
    }
}

TEST(SelectionMask, FarAwayPointsFillInBoundedMemory)
{
    // A row table from the first to the last point would hold thousands of millions of lists.
    TPVMask mask;
    mask.AllocateBits(24, 16, 1);
    const int far = std::numeric_limits<int>::max();
    const std::vector<QPoint> tall = {{0, 0}, {20, 0}, {20, far}, {0, far}};
    mask.FillPolygons(1, tall);
    for (const std::string& row : Rows(mask))
        EXPECT_EQ(row, std::string(20, '#') + "....");
    EXPECT_EQ(BoxOf(mask), (Box{0, 0, 19, 15}));

    // Edges that start 2^31 rows above the mask and run more than 2^32 columns wide.
    const int near = std::numeric_limits<int>::min();
    const std::vector<QPoint> steep = {{24, near}, {0, far}, {0, near}};
    TPVMask other;
    other.AllocateBits(24, 16, 8);
    // Row 0 lies about halfway down the slanted edge, 2^31 of its 2^32 - 1 rows, so that edge has
    // come from column 24 to 12. The differences between these coordinates do not fit in a 32-bit
    // int.
    other.FillPolygons(255, steep);
    for (const std::string& row : Rows(other))
        EXPECT_EQ(row, std::string(12, '#') + std::string(12, '.'));
    const std::vector<QPoint> diagonal = {{near, near}, {far, near}, {far, far}};
    other.Clear();
    other.FillPolygons(255, diagonal);
    const std::vector<std::string> rows = Rows(other);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(rows[y], std::string(y, '.') + std::string(24 - y, '#')) << y;
}

TEST(SelectionMask, TranslateReducesTheDistanceOrDropsWhatLeaves)
{
    for (int depth : {1, 8}) {
        TPVMask mask;
        mask.AllocateBits(12, 4, depth);
        mask.FillSpan(depth == 1 ? 1 : 9, 2, 4, 1);
        mask.SetPixel(3, 2, 9);
        // FillSpan left the box alone and SetPixel grew it to (3, 2) only; Translate is tested
        // with the exact box 2, 1, 4, 2.
        mask.RecalcBounds();
        int dx = 20, dy = -5;
        mask.Translate(dx, dy, false);
        // The distances are passed by reference and come back as what was really moved. The right
        // edge 4 can go 7 columns to reach 11, and the top row 1 can go up by 1.
        EXPECT_EQ(dx, 7);
        EXPECT_EQ(dy, -1);
        EXPECT_EQ(Rows(mask),
                  (std::vector<std::string>{".........###", "..........#.", "............", "............"}))
            << depth;
        EXPECT_EQ(BoxOf(mask), (Box{9, 0, 11, 1}));

        dx = -10;
        dy = 2;
        mask.Translate(dx, dy, true);
        EXPECT_EQ(dx, -10);
        EXPECT_EQ(dy, 2);
        EXPECT_EQ(Rows(mask),
                  (std::vector<std::string>{"............", "............", "##..........", "#..........."}))
            << depth;
        EXPECT_EQ(BoxOf(mask), (Box{0, 2, 1, 3}));

        dx = 0;
        dy = 9;
        mask.Translate(dx, dy, true);
        EXPECT_EQ(BoxOf(mask), kEmpty) << "everything left the mask";
        EXPECT_EQ(Rows(mask), std::vector<std::string>(4, "............"));
    }
}

TEST(SelectionMask, ResizeKeepsTheTopLeftAndAddsUnsetArea)
{
    for (int depth : {1, 8}) {
        TPVMask mask;
        mask.AllocateBits(10, 3, depth);
        mask.Fill(255);  // padding bits and bytes set too
        mask.SetPixel(1, 1, 0);
        // The new columns 10 to 12 lie where the old rows had set padding, which must not turn
        // into pixels.
        mask.Resize(13, 4);
        EXPECT_EQ(Rows(mask),
                  (std::vector<std::string>{"##########...", "#.########...", "##########...", "............."}))
            << depth;
        EXPECT_EQ(BoxOf(mask), (Box{0, 0, 9, 2}));
        mask.Resize(3, 2);
        EXPECT_EQ(Rows(mask), (std::vector<std::string>{"###", "#.#"}));
        EXPECT_EQ(BoxOf(mask), (Box{0, 0, 2, 1}));
    }
}

TEST(SelectionMask, CreateResizedScalesPixelsAndBox)
{
    for (int depth : {1, 8}) {
        TPVMask mask;
        mask.AllocateBits(8, 4, depth);
        mask.FillSpan(depth == 1 ? 1 : 255, 2, 5, 1);
        mask.FillSpan(depth == 1 ? 1 : 255, 3, 7, 2);
        mask.X1 = 2;
        mask.Y1 = 1;
        mask.X2 = 7;
        mask.Y2 = 3;
        const auto half = mask.CreateResized(4, 2);
        EXPECT_EQ(half->BitsPerPixel, depth);
        EXPECT_EQ(Rows(*half), (std::vector<std::string>{"....", "..##"})) << depth;
        // The box is scaled from the old one, 2, 1, 7, 3, by halving and truncating. The set
        // pixels alone would give 2, 1, 3, 1.
        EXPECT_EQ(BoxOf(*half), (Box{1, 0, 3, 1}));
        const auto twice = mask.CreateResized(16, 8);
        EXPECT_EQ(Rows(*twice)[3], "....########....");
        EXPECT_EQ(Rows(*twice)[4], "......##########");
    }
}
