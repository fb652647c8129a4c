#include "imaging/vector_measure.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A square of side n from (x, y), clockwise on the screen.
std::vector<QPoint> Square(int x, int y, int n)
{
    return {{x, y}, {x + n, y}, {x + n, y + n}, {x, y + n}};
}

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

TEST(VectorMeasureTest, UnitFactorsFollowResolutionAndScale)
{
    const struct {
        int unit;
        double dpi, scale, factor;
    } cases[] = {
        {pvuPIXELS, 96, 1, 1},          {pvuPIXELS, 96, 2, 2},         {pvuINCHES, 100, 1, 0.01},
        {pvuCENTIMETERS, 254, 1, 0.01}, {pvuMILLIMETERS, 254, 1, 0.1}, {pvuMETERS, 254, 1, 0.0001},
        {pvuKM, 254, 1, 1e-7},          {pvuMICRONS, 254, 1, 100},     {pvuNANOMETERS, 254, 1, 100000},
        {pvuFEET, 12, 1, 1.0 / 144},    {pvuYARDS, 36, 1, 1.0 / 1296}, {pvuMILES, 1, 1, 1.0 / 63360},
        {pvuCENTIMETERS, 254, 2, 0.02}, {pvuCENTIMETERS, 0, 1, 0},  // no resolution: nothing to measure with
    };
    for (const auto& c : cases) {
        const TPVUnitFactors f = GetUnitFactors(c.unit, c.dpi, c.dpi, c.scale);
        EXPECT_NEAR(f.X, c.factor, c.factor * 1e-12) << c.unit << " at " << c.dpi;
        EXPECT_NEAR(f.Y, c.factor, c.factor * 1e-12) << c.unit << " at " << c.dpi;
    }
    const TPVUnitFactors apart = GetUnitFactors(pvuINCHES, 100, 200, 1);
    EXPECT_DOUBLE_EQ(apart.X, 0.01);
    EXPECT_DOUBLE_EQ(apart.Y, 0.005);
}

TEST(VectorMeasureTest, ValueTextsUseTheLocaleAndTheUnitName)
{
    {
        LocaleScope scope(QLocale::c());
        EXPECT_EQ(MeasureValueText(10000, pvuPIXELS, true, 2, 15), QString::fromUtf8("10000.00 pixels²"));
        EXPECT_EQ(MeasureValueText(1234567.891, pvuCENTIMETERS, false, 2, 15), "1234567.89 cm");
        EXPECT_EQ(MeasureValueText(-0.5, pvuMILLIMETERS, false, 3, 15), "-0.500 mm");
        EXPECT_EQ(MeasureValueText(2.0 / 3, pvuINCHES, false, 2, 15), "0.67 inches");
        // More whole digits than the precision: scientific notation.
        EXPECT_TRUE(MeasureNumberText(123456789, 2, 4).contains(u'E'));
    }
    LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MeasureValueText(1234.5, pvuMETERS, false, 2, 15), "1234,50 mt");
}

TEST(VectorMeasureTest, AreasAreSignedSumsOfEveryPolygon)
{
    const TPVUnitFactors pixels{1, 1};
    EXPECT_DOUBLE_EQ(PolygonSelectionArea(Square(0, 0, 100), pixels), 10000);
    // The same square the other way round measures the same.
    std::vector<QPoint> reversed = Square(0, 0, 100);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_DOUBLE_EQ(PolygonSelectionArea(reversed, pixels), 10000);
    // ScaleFactor 2 quadruples the area; 254 dpi in centimetres makes a pixel 0.01 cm.
    EXPECT_DOUBLE_EQ(PolygonSelectionArea(Square(0, 0, 100), GetUnitFactors(pvuPIXELS, 96, 96, 2)), 40000);
    EXPECT_NEAR(PolygonSelectionArea(Square(0, 0, 100), GetUnitFactors(pvuCENTIMETERS, 254, 254, 1)), 1, 1e-12);

    // Two polygons of one orientation add, of opposite orientations subtract.
    std::vector<QPoint> two = Square(0, 0, 10);
    two.push_back({kPolygonSeparator, 0});
    for (QPoint p : Square(100, 100, 20))
        two.push_back(p);
    EXPECT_DOUBLE_EQ(PolygonSelectionArea(two, pixels), 100 + 400);
    std::vector<QPoint> hole = Square(0, 0, 20);
    hole.push_back({kPolygonSeparator, 0});
    std::vector<QPoint> inner = Square(5, 5, 10);
    hole.insert(hole.end(), inner.rbegin(), inner.rend());
    EXPECT_DOUBLE_EQ(PolygonSelectionArea(hole, pixels), 400 - 100);

    EXPECT_EQ(PolygonSelectionArea({{0, 0}, {10, 10}}, pixels), 0);
}

TEST(VectorMeasureTest, LengthsCloseEachPolygonAndReachTheMouseWhileDrawing)
{
    const TPVUnitFactors pixels{1, 1};
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(Square(0, 0, 10), pixels, true, std::nullopt), 40);
    // Being drawn: open, and on to the mouse.
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(Square(0, 0, 10), pixels, false, std::nullopt), 30);
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(Square(0, 0, 10), pixels, false, QPointF(0, 13)), 33);
    // Two polygons: the first is closed at the separator.
    std::vector<QPoint> two = Square(0, 0, 10);
    two.push_back({kPolygonSeparator, 0});
    two.push_back({50, 50});
    two.push_back({50, 60});
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(two, pixels, false, std::nullopt), 40 + 10);
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(two, pixels, true, std::nullopt), 40 + 20);
    // Lengths double with ScaleFactor 2, and follow unequal factors across and down.
    EXPECT_DOUBLE_EQ(PolygonSelectionLength(Square(0, 0, 10), {2, 2}, true, std::nullopt), 80);
    EXPECT_DOUBLE_EQ(PolygonSelectionLength({{0, 0}, {3, 4}}, {1, 2}, true, std::nullopt), std::hypot(3, 8));
}

TEST(VectorMeasureTest, DragLengthCountsThePixelUnderTheMouse)
{
    const TPVUnitFactors pixels{1, 1};
    // A click measures the pixel it is on: one pixel across and one down.
    EXPECT_DOUBLE_EQ(DragLength({10, 10}, {10, 10}, pixels, 100, 100), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(DragLength({0, 0}, {99, -1}, pixels, 100, 100), 100);
    // At 200 % a client pixel is half a picture pixel.
    EXPECT_DOUBLE_EQ(DragLength({0, 0}, {199, -1}, pixels, 200, 200), 100);
    EXPECT_DOUBLE_EQ(DragLength({0, 0}, {99, -1}, {2, 2}, 100, 100), 200);
}

TEST(VectorMeasureTest, HintStaysInsideTheView)
{
    const QSize text(50, 14);
    EXPECT_EQ(PlaceMeasureHint(10, 20, text, 400, 300), QPoint(10, 20));
    EXPECT_EQ(PlaceMeasureHint(-5, -8, text, 400, 300), QPoint(0, 0));
    // Near the lower right corner the box moves left and up: its frame ends a pixel inside.
    EXPECT_EQ(PlaceMeasureHint(395, 295, text, 400, 300), QPoint(400 - 50 - 13, 300 - 14 - 13));
    // Never above or left of the view, even when the text is wider than it.
    EXPECT_EQ(PlaceMeasureHint(30, 30, QSize(500, 14), 400, 300), QPoint(0, 30));
}

}  // namespace
