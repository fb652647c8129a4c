// The multi-image view's record list and grid arithmetic, as plain functions.
#include "imaging/mview_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fields not set here keep their defaults, and the tests' numbers depend on them: cells of 100
// x 100 with a border of 4, so a column or row begins every 104 pixels.
TPVMGridGeometry Grid(int count, int gridWidth, int clientWidth, int clientHeight)
{
    TPVMGridGeometry g;
    g.Count = count;
    g.GridWidth = gridWidth;
    g.ClientWidth = clientWidth;
    g.ClientHeight = clientHeight;
    return g;
}

TEST(MViewGrid, ColumnsRowsAndExtent)
{
    // n columns take n × 104 + 4 pixels, the last 4 being the closing border: four take 420,
    // exactly the client width of the second case. The extent counts only columns in use, so 2
    // images in a grid of 3 are 212 wide, while an empty list still has an extent of 104 x 104.
    struct Case {
        const char* What;
        int Count, GridWidth, ClientWidth;
        int Columns, Rows, ExtentWidth, ExtentHeight;
    };
    // Cells of 100 x 100 with borders of 4.
    const Case cases[] = {
        {"GridWidth 0: one row with every image", 7, 0, 300, 7, 1, 7 * 104 + 4, 108},
        {"GridWidth -1: as many as fit", 7, -1, 420, 4, 2, 4 * 104 + 4, 2 * 104 + 4},
        {"GridWidth -1 narrower than one cell: one column", 3, -1, 50, 1, 3, 108, 3 * 104 + 4},
        {"GridWidth -1 without images: no column", 0, -1, 50, 0, 0, 104, 104},
        {"GridWidth 3 with fewer images", 2, 3, 1000, 3, 1, 2 * 104 + 4, 108},
        {"no images", 0, 0, 300, 0, 0, 104, 104},
    };
    for (const Case& c : cases) {
        const TPVMGridGeometry g = Grid(c.Count, c.GridWidth, c.ClientWidth, 200);
        EXPECT_EQ(MViewColumnCount(g), c.Columns) << c.What;
        EXPECT_EQ(MViewRowCount(g), c.Rows) << c.What;
        EXPECT_EQ(MViewContentExtent(g), QSize(c.ExtentWidth, c.ExtentHeight)) << c.What;
    }
}

TEST(MViewGrid, CellPlacesAndCentring)
{
    TPVMGridGeometry g = Grid(10, 3, 500, 400);
    EXPECT_EQ(MViewCellPlace(g, 0), (TPVMCellPlace{4, 4, 0, 0}));
    // 5 = 1 × 3 + 2, so row 1 and column 2.
    EXPECT_EQ(MViewCellPlace(g, 5), (TPVMCellPlace{4 + 2 * 104, 4 + 104, 1, 2}));
    g.CenterColumns = true;
    // 500 - 312 leaves 188, or 94 on either side. That takes the place of the border and is not
    // added to it: the first cell starts at 94, not 98.
    EXPECT_EQ(MViewHorizCentering(g), (500 - 3 * 104) / 2);
    EXPECT_EQ(MViewCellPlace(g, 0).X, 94);
    EXPECT_EQ(MViewVertCentering(g), 0) << "only for one row";
    g.GridWidth = 1;
    // A single column is centred by the cell alone, without its border: (500 - 100) / 2 = 200, and
    // with a client of 60, (60 - 100) / 2 = -20.
    EXPECT_EQ(MViewHorizCentering(g), 200);
    g.ClientWidth = 60;
    EXPECT_EQ(MViewHorizCentering(g), -20) << "may be negative";
    EXPECT_EQ(MViewCellPlace(g, 0).X, 4) << "never less than the border";
    g.GridWidth = 0;
    g.ClientHeight = 301;
    EXPECT_EQ(MViewHorizCentering(g), 0);
    // (301 - 100) / 2 is 100.5, cut to 100.
    EXPECT_EQ(MViewVertCentering(g), 100);
    g.SingleMode = true;
    EXPECT_EQ(MViewCellPlace(g, 7), TPVMCellPlace{}) << "every cell at (0, 0)";
    EXPECT_EQ(MViewVertCentering(g), 0);
}

TEST(MViewGrid, HitTests)
{
    // Seven images in three columns: the last row holds one.
    const TPVMGridGeometry g = Grid(7, 3, 400, 300);
    // The border belongs to the cell on its right: cell 1 covers x from 108 to 207, with its
    // border from 104 to 107. So 105 finds cell 1 without the bounds check and nothing with it.
    // Row 2, column 1 would be index 7, past the last image, which Region turns into 6.
    struct Case {
        const char* What;
        int X, Y;
        bool CheckBounds, Region;
        int Index;
    };
    const Case cases[] = {
        {"inside the first cell", 10, 10, true, false, 0},
        {"inside the sixth", 2 * 104 + 50, 104 + 50, true, false, 5},
        {"in the border left of a cell, with bounds", 105, 50, true, false, -1},
        {"in the border, without bounds", 105, 50, false, false, 1},
        {"right of the last image of the incomplete row", 104 + 50, 2 * 104 + 50, true, false, -1},
        {"there with a region: the last image", 104 + 50, 2 * 104 + 50, false, true, 6},
        {"below every row: the last row", 10, 2000, false, false, 6},
        {"right of every column: the last column", 2000, 10, false, false, 2},
        {"left of the content", -200, 10, false, false, -1},
        {"the cell's last column of pixels", 103, 50, true, false, 0},
        {"the border after it", 104, 50, true, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MViewHitTest(g, c.X, c.Y, c.CheckBounds, c.Region), c.Index) << c.What;
    // x = 322 lies beyond the client width of 300 and still finds a cell, so x is not limited to
    // the client area.
    EXPECT_EQ(MViewHitTest(Grid(5, 0, 300, 300), 3 * 104 + 10, 900, false, false), 3) << "one row: y is no matter";
    EXPECT_EQ(MViewHitTest(Grid(0, 0, 300, 300), 10, 10, false, true), -1);
}

TEST(MViewGrid, VisibilityAndTheVisibleRange)
{
    // 100 images, 3 columns of 104 in a client of 350 x 250.
    const TPVMGridGeometry g = Grid(100, 3, 350, 250);
    // The rows begin at y = 4, 108, 212 and 316. The client ends at 250, so the third row,
    // reaching to 311, is cut and cell 9 in the fourth is out of sight.
    EXPECT_EQ(MViewVisibility(g, 0, 0, 0), 2) << "wholly inside";
    EXPECT_EQ(MViewVisibility(g, 6, 0, 0), 1) << "the third row, cut at the bottom";
    EXPECT_EQ(MViewVisibility(g, 9, 0, 0), 0);
    EXPECT_EQ(MViewVisibility(g, 100, 0, 0), 0) << "out of range";
    // The client shows 20 to 69 of a cell that spans 4 to 103. None of the cell's edges is in
    // view, so a check of edges alone would miss it.
    TPVMGridGeometry small = Grid(1, 0, 50, 50);
    EXPECT_EQ(MViewVisibility(small, 0, 20, 20), 1) << "a cell larger than the client area is shown";
    for (const int viewY : {0, 37, 500, 104 * 30}) {
        // The range may hold more cells than are visible but must not leave one out. 250 pixels
        // touch at most four rows of three, which sets the limit below.
        const TPVMIndexRange range = MViewVisibleRange(g, 0, viewY);
        for (int i = 0; i < 100; ++i)
            if (MViewCellVisible(g, i, 0, viewY)) {
                EXPECT_GE(i, range.First) << viewY;
                EXPECT_LE(i, range.Last) << viewY;
            }
        EXPECT_LE(range.Last - range.First, 4 * 3) << "only a few rows";
    }
    // First above Last is the empty range, so a loop from one to the other does not run.
    EXPECT_GT(MViewVisibleRange(Grid(0, 3, 350, 250), 0, 0).First, MViewVisibleRange(Grid(0, 3, 350, 250), 0, 0).Last);
}

TEST(MViewGrid, ThePositionThatShowsACellAndTheMaximum)
{
    const TPVMGridGeometry g = Grid(30, 3, 350, 250);
    EXPECT_EQ(MViewPositionShowing(g, 0, 50, 300), QPoint(0, 0)) << "first row and column go to 0";
    // Cell 10 is in row 3 and spans y from 316 up to 416. The view moves no further than needed:
    // to 416 - 250 = 166 when the cell lies below, and to 316 when it lies above.
    EXPECT_EQ(MViewPositionShowing(g, 10, 0, 0), QPoint(0, 3 * 104 + 4 + 100 - 250)) << "below: its bottom edge";
    EXPECT_EQ(MViewPositionShowing(g, 10, 0, 2000), QPoint(0, 3 * 104 + 4)) << "above: its top edge";
    // The cell spans 108 up to 208, within the 60 to 310 on view.
    EXPECT_EQ(MViewPositionShowing(g, 4, 0, 60), QPoint(0, 60)) << "already shown";
    // 30 cells make 10 rows, 1044 high, and 1044 - 250 = 794. The width of 316 fits into 350, so x
    // stays 0.
    EXPECT_EQ(MViewMaxViewXY(g), QPoint(0, 10 * 104 + 4 - 250));
    EXPECT_EQ(MViewMaxViewXY(Grid(2, 3, 350, 250)), QPoint(0, 0)) << "content smaller than the client area";
}

TEST(MViewGrid, ThumbSizes)
{
    // The smaller factor decides: 100 / 400 against 100 / 300 gives 0.25, and 300 × 0.25 = 75.
    EXPECT_EQ(MViewThumbSize(400, 300, 100, 100), QSize(100, 75));
    EXPECT_EQ(MViewThumbSize(300, 400, 100, 100), QSize(75, 100));
    // 3 × 0.1 = 0.3 rounds to 0, so a caller has to expect a size without width.
    EXPECT_EQ(MViewThumbSize(3, 1000, 100, 100), QSize(0, 100));
    EXPECT_EQ(MViewThumbSize(6, 5, 3, 100), QSize(3, 2)) << "2.5 rounds to the even 2";
    // A picture without width has no proportions to keep, so the whole box comes back.
    EXPECT_EQ(MViewThumbSize(0, 10, 80, 60), QSize(80, 60));
}

TEST(MViewRecords, IdsStayAndIndexesFollow)
{
    TPVMImageList list;
    for (int i = 0; i < 5; ++i)
        list.Insert(i);
    std::vector<TPVMRecordId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(list.IdAt(i));
    // The new record takes index 2 and pushes ids[2] to 3; the ids themselves do not change.
    EXPECT_EQ(list.Insert(2), 2);
    EXPECT_EQ(list.IndexOf(ids[2]), 3);
    EXPECT_EQ(list.IndexOf(ids[1]), 1);
    EXPECT_EQ(list.Remove(0)->RecordId, ids[0]);
    EXPECT_EQ(list.IndexOf(ids[0]), -1);
    EXPECT_EQ(list.Find(ids[0]), nullptr);
    // One insertion and one removal before it cancel out, so it is back at 4.
    EXPECT_EQ(list.IndexOf(ids[4]), 4);
    EXPECT_TRUE(list.Swap(0, 4));
    EXPECT_EQ(list.IndexOf(ids[4]), 0);
    EXPECT_EQ(list.IndexOf(ids[1]), 4);
    EXPECT_TRUE(list.Move(0, 99));
    EXPECT_EQ(list.IndexOf(ids[4]), 4) << "a target past the end is the end";
    EXPECT_FALSE(list.Swap(0, 5));
    EXPECT_EQ(list.At(5), nullptr);
    EXPECT_EQ(list.IdAt(-1), kNoRecord);
    EXPECT_EQ(list.Insert(-3), 5) << "a negative index appends";
    // NextId only looks ahead; the id goes to the next record inserted.
    const TPVMRecordId last = list.NextId();
    EXPECT_EQ(list.TakeAll().size(), 6u);
    EXPECT_EQ(list.Count(), 0);
    list.Insert(0);
    EXPECT_EQ(list.IdAt(0), last) << "ids go on after the list was emptied";
    EXPECT_EQ(list.IndexOf(ids[2]), -1);
}

TEST(MViewRecords, IndexesStayRightThroughManyChanges)
{
    // Every change against a plain model of the list, asking each record where it is.
    TPVMImageList list;
    std::vector<TPVMRecordId> model;
    unsigned seed = 7;
    // range is a divisor and must be above 0. The low bits of this generator repeat quickly, so
    // they are shifted out.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    for (int step = 0; step < 2000; ++step) {
        const int count = list.Count();
        // Below three images only insertion is chosen, so the other kinds never call next with 0
        // and the list never becomes empty again.
        const int kind = count < 3 ? 0 : next(4);
        if (kind == 0) {
            const int at = next(count + 1);
            list.Insert(at);
            // The list gives out the id, so the model takes it from there; from then on the two
            // change separately.
            model.insert(model.begin() + at, list.IdAt(at));
        } else if (kind == 1) {
            const int at = next(count);
            list.Remove(at);
            model.erase(model.begin() + at);
        } else if (kind == 2) {
            // Declarators are evaluated from left to right, so the sequence of numbers, and with
            // it a failure, repeats exactly.
            const int i = next(count), j = next(count);
            list.Swap(i, j);
            std::swap(model[static_cast<std::size_t>(i)], model[static_cast<std::size_t>(j)]);
        } else {
            const int from = next(count), to = next(count);
            list.Move(from, to);
            const TPVMRecordId id = model[static_cast<std::size_t>(from)];
            model.erase(model.begin() + from);
            // to is below count, so after the erase it is at most the new size, and the last value
            // appends.
            model.insert(model.begin() + to, id);
        }
        // Asking only at every seventh step lets several changes pile up in between, so an index
        // remembered from an earlier answer and not renewed would show.
        if (step % 7 == 0) {
            const int probe = next(static_cast<int>(model.size()));
            ASSERT_EQ(list.IndexOf(model[static_cast<std::size_t>(probe)]), probe) << step;
        }
    }
    // The probes above test one record at a time; this goes through the whole list once the
    // changes are done.
    for (int i = 0; i < static_cast<int>(model.size()); ++i)
        ASSERT_EQ(list.IndexOf(model[static_cast<std::size_t>(i)]), i);
}

}  // namespace
