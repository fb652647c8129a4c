// The drawing of vector objects into pictures: where arrow heads, ruler ticks and highlighters land, which objects
// go through the temporary picture, their shadows, and the clean edges of their alpha.
#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/vector_drawing.h"
#include "imaging/vector_measure.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TPVBitmap> Filled(int w, int h, TColor colour)
{
    auto b = std::make_unique<TPVBitmap>(w, h, pv24RGB);
    b->Fill(static_cast<double>(SwapRedBlue(colour)));
    return b;
}

TPVVObject Object(TPVVObjectKind kind, int x1, int y1, int x2, int y2)
{
    TPVVObject o;
    o.Kind = kind;
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    return o;
}

// A host of the picture's own pixels, like the one pictures are merged with, whose counts the tests read.
class Host final : public TPVVDrawHost {
public:
    explicit Host(QSize size, double dpi = 96) : size_(size), dpi_(dpi) {}
    QPoint ToDrawing(int, QPoint bitmap) override { return bitmap; }
    QPoint ToBitmap(int, QPoint drawing) override { return drawing; }
    double ZoomX(int) override { return 1; }
    double ZoomY(int) override { return 1; }
    QRect VisibleRect(int) override { return QRect(QPoint(0, 0), size_); }
    double UnitFactorX(int unit) override { return GetUnitFactors(unit, dpi_, dpi_, 1).X; }
    double UnitFactorY(int unit) override { return GetUnitFactors(unit, dpi_, dpi_, 1).Y; }
    QString RulerText(double value, int unit) override { return MeasureValueText(value, unit, false, 2, 15); }
    QString AngleText(double degrees) override { return MeasureNumberText(degrees, 2, 15) + QChar(0x00B0); }
    void BeforeDrawObject(int, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect&, bool, bool& handled) override
    {
        if (!PaintsWholeCanvas)
            return;
        canvas.Brush().SetColor(0x0000FF);
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(0, 0, target.GetWidth(), target.GetHeight());
        handled = true;
    }
    void AfterDrawObject(int, TPVBitmap&, TPVCanvas&, const TPVVRect&, bool, bool&) override {}
    /// The draw event paints the whole canvas red in place of the object.
    bool PaintsWholeCanvas = false;

private:
    QSize size_;
    double dpi_;
};

class VectorDrawingTest : public LibraryContextTest {
protected:
    void SetUp() override { GdiPlusStartupRef(); }
    void TearDown() override { GdiPlusShutdownRef(); }
    TPVVectorObjects objects;
};

TEST_F(VectorDrawingTest, ArrowHeadTipsSitOnTheLineEnd)
{
    TPVVObject line = Object(pvokLINE, 10, 10, 110, 110);
    line.EndShape = 2;
    line.BrushStyle = bsSolid;
    line.BrushColor = 0x0000FF;
    line.PenColor = 0x0000FF;
    objects.AddNewObject(line);
    auto picture = Filled(130, 130, 0xFFFFFF);
    TPVVDrawOptions options;
    options.Antialias = false;
    DrawObjectsToBitmap(objects, *picture, -1, kAllObjects, options);
    // Filled just inside the tip and across the base, a head's width from the line beside it.
    EXPECT_NE(picture->GetPixel24(107, 107).r, 0);
    EXPECT_EQ(picture->GetPixel24(107, 107).b, 0);
    EXPECT_EQ(picture->GetPixel24(96, 98).b, 0);
    EXPECT_EQ(picture->GetPixel24(117, 117).b, 255);
    EXPECT_EQ(picture->GetPixel24(60, 50).b, 255);
}

TEST_F(VectorDrawingTest, GraduatedRulersTickEachTenthThatAPixelCanShow)
{
    TPVVectorDrawer drawer(objects);
    auto picture = Filled(400, 100, 0xFFFFFF);
    TPVVObject ruler = Object(pvokRULER, 10, 60, 360, 60);
    ruler.RulerType = 0;
    ruler.RulerUnit = pvuCENTIMETERS;
    const int cm = objects.AddNewObject(ruler);
    Host host(QSize(400, 100), 254);
    drawer.DrawObjects(*picture, host, true, -1, cm, false);
    EXPECT_EQ(drawer.TicksDrawn, 36);
    EXPECT_EQ(drawer.ObjectsDrawn, 1);
    // A tick crosses the line at each tenth: at 3.5 cm, the last one.
    EXPECT_EQ(picture->GetPixel24(360, 55).r, 0);

    // In nanometres a tenth is far below a pixel: the line alone.
    objects.GetObj(cm)->RulerUnit = pvuNANOMETERS;
    Host at300(QSize(400, 100), 300);
    drawer.DrawObjects(*picture, at300, true, -1, cm, false);
    EXPECT_EQ(drawer.ObjectsDrawn, 1);
    EXPECT_EQ(drawer.TicksDrawn, 0);
}

TEST_F(VectorDrawingTest, MergedObjectsChangeOnlyThePartOfThePictureTheyMayCover)
{
    TPVVectorDrawer drawer(objects);
    const int h = objects.AddNewObject(Object(pvokBOX, 60, 50, 100, 90));
    Host host(QSize(200, 150));
    host.PaintsWholeCanvas = true;
    // On screen the canvas is the whole target.
    auto shown = Filled(200, 150, 0xFFFFFF);
    drawer.DrawObjects(*shown, host, false, -1, kAllObjects, false);
    EXPECT_EQ(shown->GetPixel24(190, 140).g, 0);
    // Merged, it is the part that the object may cover.
    auto merged = Filled(200, 150, 0xFFFFFF);
    drawer.DrawObjects(*merged, host, true, -1, kAllObjects, false);
    const QRect bounds = drawer.ObjectBounds(host, *objects.GetObj(h));
    ASSERT_TRUE(QRect(0, 0, 200, 150).contains(bounds.adjusted(0, 0, 1, 1)));
    EXPECT_EQ(merged->GetPixel24(80, 70).g, 0);
    EXPECT_EQ(merged->GetPixel24(bounds.left(), bounds.top()).g, 0);
    EXPECT_EQ(merged->GetPixel24(bounds.right(), bounds.bottom()).g, 0);
    EXPECT_EQ(merged->GetPixel24(bounds.right() + 1, bounds.bottom()).g, 255);
    EXPECT_EQ(merged->GetPixel24(bounds.left() - 1, bounds.top()).g, 255);
    EXPECT_EQ(merged->GetPixel24(190, 140).g, 255);
}

TEST_F(VectorDrawingTest, HighlightersMultiplyThePictureUnderThem)
{
    auto picture = Filled(100, 40, 0xFFFFFF);
    for (int y = 0; y < 40; ++y)
        for (int x = 50; x < 100; ++x)
            picture->SetPixel24(x, y, 0);
    TPVVObject box = Object(pvokBOX, 10, 10, 90, 30);
    box.Highlight = true;
    box.BrushStyle = bsSolid;
    box.BrushColor = 0x00FFFF;  // yellow: red and green kept, blue gone
    box.PenStyle = psClear;
    objects.AddNewObject(box);
    TPVVectorDrawer drawer(objects);
    Host host(QSize(100, 40));
    drawer.DrawObjects(*picture, host, false, -1, kAllObjects, false);
    EXPECT_EQ(drawer.ObjectsThroughBitmap, 1);
    const TPVRGB onWhite = picture->GetPixel24(30, 20);
    EXPECT_EQ(onWhite.r, 255);
    EXPECT_EQ(onWhite.g, 255);
    EXPECT_EQ(onWhite.b, 0);
    const TPVRGB onBlack = picture->GetPixel24(70, 20);
    EXPECT_EQ(onBlack.r + onBlack.g + onBlack.b, 0);
    // Outside the box the picture stays.
    EXPECT_EQ(picture->GetPixel24(5, 5).b, 255);
}

TEST_F(VectorDrawingTest, TransparentTextsGoThroughTheTemporaryPictureAndBoxesStraight)
{
    TPVVObject text = Object(pvokTEXT, 5, 5, 120, 40);
    text.Text = QStringLiteral("MMMM");
    text.Transparency = 128;
    text.PenColor = 0;
    text.BrushStyle = bsClear;
    text.PenStyle = psClear;
    objects.AddNewObject(text);
    TPVVObject box = Object(pvokBOX, 5, 50, 120, 90);
    box.Transparency = 128;
    box.BrushStyle = bsSolid;
    box.BrushColor = 0;
    objects.AddNewObject(box);
    auto picture = Filled(130, 100, 0xFFFFFF);
    TPVVectorDrawer drawer(objects);
    Host host(QSize(130, 100));
    drawer.DrawObjects(*picture, host, false, -1, kAllObjects, false);
    EXPECT_EQ(drawer.ObjectsDrawn, 2);
    EXPECT_EQ(drawer.ObjectsThroughBitmap, 1);
    // Both at about half opacity: no pixel of the text is darker than half grey.
    int darkest = 255;
    for (int y = 5; y < 40; ++y)
        for (int x = 5; x < 120; ++x)
            darkest = std::min<int>(darkest, picture->GetPixel24(x, y).g);
    EXPECT_NEAR(darkest, 127, 3);
    EXPECT_NEAR(picture->GetPixel24(60, 70).g, 127, 3);
}

TEST_F(VectorDrawingTest, SoftShadowsReachBeyondThePaintedRectangle)
{
    TPVVObject box = Object(pvokBOX, 20, 20, 60, 60);
    box.BrushStyle = bsSolid;
    box.BrushColor = 0x0000FF;
    box.SoftShadow.Enabled = true;
    box.SoftShadow.OffsetX = 6;
    box.SoftShadow.OffsetY = 6;
    box.SoftShadow.Radius = 3;
    const int h = objects.AddNewObject(box);
    auto picture = Filled(100, 100, 0xFFFFFF);
    TPVVectorDrawer drawer(objects);
    Host host(QSize(100, 100));
    drawer.DrawObjects(*picture, host, false, -1, kAllObjects, false);
    EXPECT_EQ(drawer.ObjectsThroughBitmap, 1);
    // Dark beside the box's lower right corner, where no pen drew.
    EXPECT_LT(picture->GetPixel24(64, 64).g, 200);
    EXPECT_EQ(picture->GetPixel24(5, 5).g, 255);
    EXPECT_GT(objects.GetObj(h)->PaintedRect.Right, 61);
    // The box itself is drawn over its shadow.
    EXPECT_EQ(picture->GetPixel24(40, 40).r, 255);
    EXPECT_EQ(picture->GetPixel24(40, 40).g, 0);
}

TEST_F(VectorDrawingTest, FaintEdgesOfTheAlphaAreDropped)
{
    TPVVObject ellipse = Object(pvokELLIPSE, 10, 10, 90, 90);
    ellipse.BrushStyle = bsSolid;
    ellipse.BrushColor = 0;
    ellipse.PenColor = 0;
    ellipse.BlendOperation = 0;
    ellipse.SoftShadow.Enabled = true;  // through the temporary picture
    ellipse.SoftShadow.Intensity = 0;
    ellipse.SoftShadow.Radius = 0.5;
    ellipse.SoftShadow.OffsetX = -200;  // the shadow lands outside
    objects.AddNewObject(ellipse);
    auto picture = Filled(100, 100, 0xFFFFFF);
    TPVVectorDrawer drawer(objects);
    Host host(QSize(100, 100));
    drawer.DrawObjects(*picture, host, false, -1, kAllObjects, true);
    int faint = 0, blended = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int v = picture->GetPixel24(x, y).g;
            faint += v >= 248 && v < 255;
            blended += v > 0 && v < 248;
        }
    EXPECT_GT(blended, 0);  // smoothed
    EXPECT_EQ(faint, 0);
}

TEST_F(VectorDrawingTest, MergingConvertsToTrueColourAndKeepsTheObjects)
{
    TPVBitmap grey(50, 50, pv8g);
    grey.Fill(255);
    TPVVObject box = Object(pvokBOX, 10, 10, 40, 40);
    box.BrushStyle = bsSolid;
    box.BrushColor = 0x0000FF;
    objects.AddNewObject(box);
    TPVVDrawOptions options;
    DrawObjectsToBitmap(objects, grey, -1, kAllObjects, options);
    EXPECT_EQ(grey.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(grey.GetPixel24(25, 25).r, 255);
    EXPECT_EQ(grey.GetPixel24(25, 25).g, 0);
    EXPECT_EQ(objects.ObjectCount(), 1);
}

TEST_F(VectorDrawingTest, LabelsWithoutABorderStillFillTheirBox)
{
    TPVVObject label = Object(pvokLINELABEL, 10, 10, 60, 60);
    label.Text = QStringLiteral("WWWW");
    label.LabelBorder = 0;
    label.LabelBrushStyle = bsSolid;
    label.LabelBrushColor = 0x00FF00;
    label.PenColor = 0x0000FF;
    const int h = objects.AddNewObject(label);
    auto picture = Filled(200, 120, 0xFFFFFF);
    TPVVDrawOptions options;
    options.Antialias = false;
    DrawObjectsToBitmap(objects, *picture, -1, kAllObjects, options);
    // The box reaches away from the line from its second end, and LabelRect records it in bitmap pixels.
    const TPVVRect box = objects.GetObj(h)->LabelRect;
    EXPECT_EQ(box.Left, 60);
    EXPECT_EQ(box.Top, 60);
    EXPECT_GT(box.Right, 80);
    // Its edge is the label's fill, not a frame in the pen colour.
    const TPVRGB edge = picture->GetPixel24(box.Left + 20, box.Top);
    EXPECT_EQ(edge.g, 255);
    EXPECT_EQ(edge.r, 0);
    EXPECT_EQ(picture->GetPixel24(box.Right, box.Bottom).g, 255);
}

TEST_F(VectorDrawingTest, SupersamplingReducesWithTheSettingsFilter)
{
    Settings().UseGdiPlus = false;
    GdiPlusShutdownRef();
    ASSERT_FALSE(GdiPlusEnabled());
    TPVVObject ellipse = Object(pvokELLIPSE, 10, 10, 90, 90);
    ellipse.BrushStyle = bsSolid;
    ellipse.BrushColor = 0;
    ellipse.PenColor = 0;
    objects.AddNewObject(ellipse);
    auto picture = Filled(100, 100, 0xFFFFFF);
    TPVVectorDrawer drawer(objects);
    drawer.Supersampled = true;
    Host host(QSize(100, 100));
    drawer.DrawObjects(*picture, host, true, -1, kAllObjects, true);
    EXPECT_EQ(drawer.ObjectsThroughBitmap, 1);
    EXPECT_EQ(picture->GetPixel24(50, 50).g, 0);
    int grey = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            grey += picture->GetPixel24(x, y).g > 0 && picture->GetPixel24(x, y).g < 255;
    EXPECT_GT(grey, 40);  // the edge is averaged
    Settings().UseGdiPlus = true;
    GdiPlusStartupRef();
}

}  // namespace
