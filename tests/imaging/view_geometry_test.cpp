// The image view's geometry as plain arithmetic: the conversions between client and bitmap pixels at every kind of
// zoom, the extents with halves to even, the maximum origin in both of its branches, the centre kept on zoom, the
// scroll-bar scale, fitting, the wheel, and the empty extents of a zoomed size that rounds to nothing.
#include "imaging/view_geometry.h"

#include <gtest/gtest.h>

namespace {

TPVViewGeometry Geometry(int bitmapWidth, int bitmapHeight, double zoom, int viewWidth, int viewHeight, int viewX = 0,
                         int viewY = 0, int align = 1)
{
    TPVViewGeometry g;
    g.BitmapWidth = bitmapWidth;
    g.BitmapHeight = bitmapHeight;
    g.SetZooms(zoom, zoom);
    g.ViewWidth = g.ControlWidth = viewWidth;
    g.ViewHeight = g.ControlHeight = viewHeight;
    g.HorzAlign = g.VertAlign = align;
    g.ViewX = viewX;
    g.ViewY = viewY;
    CalcGeometry(g);
    return g;
}

}  // namespace

TEST(ViewGeometryTest, ClientAndBitmapPixelsConvertThroughTheTablesAtEveryZoom)
{
    struct Case {
        int bitmapWidth;
        double zoom;
        int viewWidth, viewX, align;
        int client, bitmap;          // ClientToBitmapX(client) == bitmap
        int bitmapBack, clientBack;  // BitmapToClientX(bitmapBack) == clientBack
    };
    const Case cases[] = {
        // 100 %: one pixel each, moved by the origin.
        {1000, 100, 200, 50, 1, 10, 60, 60, 10},
        // 25 %: a screen pixel shows the first of its four bitmap pixels.
        {1000, 25, 200, 20, 1, 3, 92, 92, 3},
        // 33 %: the table's entry (the smallest pixel of that screen column, 4) where trunc(1 x 100 / 33) gives 3;
        // the picture is centred: its 99 pixels start at (200 - 99) div 2 = 50.
        {300, 33, 200, 0, 1, 51, 4, 4, 51},
        // The same picture at the left and at the right.
        {300, 33, 200, 0, 0, 1, 4, 4, 1},
        {300, 33, 200, 0, 2, 102, 4, 4, 102},
        // 150 %: zoomed pixel 15 is bitmap pixel 10, whose first zoomed pixel is 15 again.
        {100, 150, 100, 10, 1, 5, 10, 10, 5},
        // 1,600 %: a bitmap pixel starts at its first zoomed pixel.
        {100, 1600, 200, 800, 1, 17, 51, 51, 16},
        // Outside the drawn part the formulas hold: left of a centred picture, and beyond its right edge, where
        // rnd(5 x 0.5 + 4) = rnd(6.5) gives 6 (halves to even).
        {300, 100, 400, 0, 1, 10, -40, 1000, 1050},
        {4, 50, 10, 0, 1, 9, 10, 5, 6},
        {4, 50, 10, 0, 1, 3, -2, -3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " align " << c.align << " client " << c.client);
        const TPVViewGeometry g = Geometry(c.bitmapWidth, 50, c.zoom, c.viewWidth, 50, c.viewX, 0, c.align);
        EXPECT_EQ(ClientToBitmapX(g, c.client), c.bitmap);
        EXPECT_EQ(BitmapToClientX(g, c.bitmapBack), c.clientBack);
        // The vertical conversions are the same arithmetic.
        TPVViewGeometry v = Geometry(50, c.bitmapWidth, c.zoom, 50, c.viewWidth, 0, c.viewX, c.align);
        EXPECT_EQ(ClientToBitmapY(v, c.client), c.bitmap);
        EXPECT_EQ(BitmapToClientY(v, c.bitmapBack), c.clientBack);
    }
}

TEST(ViewGeometryTest, TheTablesAgreeWithTheConversionsAndTheExtentsRoundHalvesToEven)
{
    // 3 x 150 % = 4.5 and 5 x 50 % = 2.5 round down to the even neighbour, 7 x 50 % = 3.5 up.
    EXPECT_EQ(Geometry(3, 3, 150, 100, 100).ExtentX, 4);
    EXPECT_EQ(Geometry(5, 5, 50, 100, 100).ExtentX, 2);
    EXPECT_EQ(Geometry(7, 7, 50, 100, 100).ExtentY, 4);
    for (double zoom : {1.0, 25.0, 33.0, 100.0, 150.0, 1600.0}) {
        SCOPED_TRACE(zoom);
        TPVViewGeometry g = Geometry(5000, 5000, zoom, 300, 200);
        const QPoint max = GetMaxViewXY(g);
        g.ViewX = max.x() / 3;
        CalcGeometry(g);
        const auto table = ColumnTable(g);
        ASSERT_EQ(static_cast<int>(table.size()), g.DrawnWidth);
        for (int x = 0; x < g.DrawnWidth; ++x) {
            ASSERT_EQ(table[x], ClientToBitmapX(g, x + g.OffsetX)) << x;
            // A bitmap pixel's first client pixel shows it, and the pixel before shows the one before.
            const int first = BitmapToClientX(g, table[x]);
            ASSERT_LE(first, x + g.OffsetX);
            if (first > g.OffsetX) {
                ASSERT_LT(ClientToBitmapX(g, first - 1), table[x]);
            }
        }
    }
}

TEST(ViewGeometryTest, TheMaximumOriginInBothBranches)
{
    // Equal zooms: a picture larger than the view by more than 10 counts one pixel more, unless no bar can show.
    TPVViewGeometry g = Geometry(1000, 800, 100, 200, 150);
    EXPECT_EQ(GetMaxViewXY(g), QPoint(801, 651));
    g.ScrollBarsNone = true;
    EXPECT_EQ(GetMaxViewXY(g), QPoint(800, 650));
    // A maximum whose client-to-bitmap conversion is 0 (8 zoomed pixels of 16) becomes 0.
    EXPECT_EQ(GetMaxViewXY(Geometry(13, 13, 1600, 200, 200)), QPoint(0, 0));
    // A picture exactly as large as the control, shown in a client area smaller by the frame, cannot scroll.
    TPVViewGeometry framed = Geometry(200, 150, 100, 196, 146);
    framed.ControlWidth = 200;
    framed.ControlHeight = 150;
    EXPECT_EQ(GetMaxViewXY(framed), QPoint(0, 0));
    // With equal zooms the height decides the extra pixel on both axes; with different zooms each axis alone.
    EXPECT_EQ(GetMaxViewXY(Geometry(205, 1000, 100, 200, 150)).x(), 6);
    for (int height : {20, 1000}) {
        TPVViewGeometry d = Geometry(205, height, 100, 200, 150);
        d.SetZooms(100, 50);
        CalcGeometry(d);
        EXPECT_EQ(GetMaxViewXY(d).x(), 5) << height;
    }
}

TEST(ViewGeometryTest, ZoomKeepsTheCentreAndTheOriginStaysInRange)
{
    TPVViewGeometry g = Geometry(1000, 1000, 100, 200, 200, 400, 300);
    SetZoomInternal(g, 200);
    EXPECT_EQ(QPoint(g.ViewX, g.ViewY), QPoint(900, 700));
    EXPECT_EQ(ClientToBitmapX(g, 100), 500);
    EXPECT_EQ(ClientToBitmapY(g, 100), 400);
    // Zooming out past the whole picture brings the origin back to 0.
    SetZoomInternal(g, 10);
    EXPECT_EQ(QPoint(g.ViewX, g.ViewY), QPoint(0, 0));
    // The origin is clamped below 0 and above the maximum.
    g = Geometry(1000, 800, 100, 200, 150);
    EXPECT_EQ(ClampViewXY(g, -5, -1), QPoint(0, 0));
    EXPECT_EQ(ClampViewXY(g, 5000, 5000), QPoint(801, 651));
}

TEST(ViewGeometryTest, ZoomAtKeepsThePointUnderTheMouseOnEachAxisWithItsOwnZoom)
{
    TPVViewGeometry g = Geometry(2000, 2000, 100, 300, 200, 500, 400);
    g.SetZooms(100, 300);
    CalcGeometry(g);
    const int bx = ClientToBitmapX(g, 70), by = ClientToBitmapY(g, 50);
    g.SetZooms(400, 200);
    CalcGeometry(g);
    const QPoint origin = ZoomAtOrigin(g, bx, by, 70, 50, false);
    g.ViewX = origin.x();
    g.ViewY = origin.y();
    CalcGeometry(g);
    EXPECT_EQ(ClientToBitmapX(g, 70), bx);
    EXPECT_EQ(ClientToBitmapY(g, 50), by);
    // The last pixel and the one past it answer too (the right edge of the picture at a high zoom).
    TPVViewGeometry edge = Geometry(100, 100, 1600, 200, 200, 1400, 0);
    EXPECT_EQ(ZoomAtOrigin(edge, 99, 0, 199, 0, false).x(), 99 * 16 + 7 - 199);
    // Past the drawn part the formula rounds its inner value first: rnd(-1400 / 16 + 100) = rnd(12.5) = 12.
    EXPECT_EQ(BitmapToClientX(edge, 100), 12 * 16);
    // Centred: the point comes to the middle of the view.
    const QPoint centred = ZoomAtOrigin(g, bx, by, 70, 50, true);
    g.ViewX = centred.x();
    g.ViewY = centred.y();
    CalcGeometry(g);
    EXPECT_EQ(ClientToBitmapX(g, 150), bx);
    EXPECT_EQ(ClientToBitmapY(g, 100), by);
}

TEST(ViewGeometryTest, ScrollBarsWheelAndFitting)
{
    // 200 shown of 1001: 1001 / 65536 zoomed pixels a unit, a page of 13094 units.
    const double scale = ScrollBarScale(200, 801);
    EXPECT_DOUBLE_EQ(scale, 1001 / 65536.0);
    EXPECT_EQ(static_cast<int>(200 / scale), 13094);
    EXPECT_EQ(ScrollLineStep({}, 250), 2);
    EXPECT_EQ(ScrollLineStep({.LineStep = 5}, 50), 5);
    EXPECT_EQ(ScrollPageStep({}, 400, 321), 321);
    EXPECT_EQ(ScrollPageStep({.PageStep = 10}, 400, 321), 40);

    // The wheel: 8 % of the zoom a notch, at least 1; towards the user zooms in.
    const TPVMouseWheelParams wheel;
    EXPECT_DOUBLE_EQ(WheelZoom(wheel, 100, -120), 108);
    EXPECT_DOUBLE_EQ(WheelZoom(wheel, 100, 120), 92);
    EXPECT_DOUBLE_EQ(WheelZoom(wheel, 5, 120), 4);
    EXPECT_DOUBLE_EQ(WheelZoom({.InvertDirection = true, .Variation = 0, .Value = 10}, 100, 120), 110);
    EXPECT_EQ(WheelScrollStep({.Action = 1, .Variation = 1, .Value = 10}, 100, 333, 120), -33);
    EXPECT_EQ(WheelScrollStep({.Action = 1, .Variation = 0, .Value = 8}, 300, 333, -120), 24);

    EXPECT_DOUBLE_EQ(GetAutoFitZoom(400, 200, 200, 200, true, false), 50);
    EXPECT_DOUBLE_EQ(GetAutoFitZoom(400, 200, 200, 200, false, false), 100);
    EXPECT_DOUBLE_EQ(GetAutoFitZoom(100, 50, 400, 400, false, true), 400);
    EXPECT_DOUBLE_EQ(GetAutoFitZoom(0, 50, 400, 400, true, true), 100);
}

TEST(ViewGeometryTest, AnExtentThatRoundsToNothingShowsNothing)
{
    // 2 x 25 % = 0.5 rounds to 0: an empty visible rectangle, empty tables, and conversions that still answer.
    const TPVViewGeometry g = Geometry(2, 2, 25, 100, 100);
    EXPECT_EQ(g.ExtentX, 0);
    EXPECT_EQ(g.ShownWidth, 0);
    EXPECT_EQ(g.DrawnWidth, 0);
    EXPECT_EQ(g.DrawnHeight, 0);
    EXPECT_TRUE(ColumnTable(g).empty());
    EXPECT_TRUE(RowTable(g).empty());
    EXPECT_EQ(GetMaxViewXY(g), QPoint(0, 0));
    (void)ClientToBitmapX(g, 10);
    (void)BitmapToClientY(g, 1);
    // An empty picture as well.
    const TPVViewGeometry empty = Geometry(0, 0, 100, 100, 100);
    EXPECT_EQ(empty.DrawnWidth, 0);
    EXPECT_EQ(GetMaxViewXY(empty), QPoint(0, 0));
}
