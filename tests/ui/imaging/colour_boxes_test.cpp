#include "imaging/bitmap.h"
#include "imaging/colour_models.h"
#include "imaging/processing_component.h"
#include "ui/imaging/histogram_box.h"
#include "ui/imaging/hsv_box.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

QRgb Rgb(TRGB colour)
{
    return qRgb(colour.r, colour.g, colour.b);
}

/// A shown host window holding the box at an offset, so that the presses are real mouse events on a real window.
template <class Box>
struct Hosted {
    Hosted()
    {
        host.resize(400, 300);
        box = new Box(&host);
        box->move(7, 3);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    Box* box = nullptr;
};

TEST(HSVBox, SettersClampAndRaiseNothing)
{
    THSVBox box;
    int changes = 0;
    box.OnChange = [&](THSVBox&) { ++changes; };
    box.SetHue(400);
    box.SetSat(-5);
    box.SetVal(150);
    EXPECT_EQ(box.Hue(), 359);
    EXPECT_EQ(box.Sat(), 0);
    EXPECT_EQ(box.Val(), 99);
    box.SetHue(-1);
    EXPECT_EQ(box.Hue(), 0);
    EXPECT_EQ(changes, 0);

    box.SetRGB(255, 0, 0);
    EXPECT_EQ(box.Hue(), 0);
    EXPECT_EQ(box.Sat(), 99);
    EXPECT_EQ(box.Val(), 99);
    EXPECT_EQ(box.Color(), 0x0000FFu);
    box.SetHue(120);
    EXPECT_EQ(box.Green(), 255);
    EXPECT_EQ(box.Red(), 0);
    EXPECT_EQ(box.Color(), 0x00FF00u);
    box.SetHueBarWidth(-3);
    EXPECT_EQ(box.HueBarWidth(), 20);
    EXPECT_EQ(changes, 0);
}

TEST(HSVBox, SquareAndBarShowTheModelAndIndicatorsUndoThemselves)
{
    THSVBox box;
    box.SetHue(200);
    box.SetSat(40);
    box.SetVal(60);
    const QImage& picture = box.Picture();
    ASSERT_EQ(picture.size(), QSize(105, 105));
    // Square 80 wide: row k above the bottom has value Trunc(k × 100 / 105), column d saturation Trunc(d × 1.25).
    TRGB expected{};
    HSV2RGB(expected, 200, static_cast<int>(70 * (100.0f / 80)), static_cast<int>(10 * (100.0f / 105)));
    EXPECT_EQ(picture.pixel(70, 104 - 10), Rgb(expected));
    HSV2RGB(expected, 200, 0, 0);
    EXPECT_EQ(picture.pixel(0, 104), Rgb(expected));
    // The gap in the background colour, the bar red at the bottom.
    const QRgb gap = picture.pixel(82, 50);
    EXPECT_EQ(picture.pixel(84, 0), gap);
    HSV2RGB(expected, 0, 99, 99);
    EXPECT_EQ(picture.pixel(90, 104), Rgb(expected));
    HSV2RGB(expected, static_cast<int>(104 * (360.0 / 105)), 99, 99);
    EXPECT_EQ(picture.pixel(104, 0), Rgb(expected));

    // The colour indicator at x = Round(40 / 99 × 79) = 32, y = 104 - Round(104 × 60 / 99) = 41: its outline is
    // inverted, and moving it away and back gives the same picture.
    const QImage before = picture.copy();
    HSV2RGB(expected, 200, static_cast<int>(29 * (100.0f / 80)), static_cast<int>((104 - 38) * (100.0f / 105)));
    EXPECT_EQ(before.pixel(29, 38), qRgb(255 - expected.r, 255 - expected.g, 255 - expected.b));
    box.SetSat(90);
    EXPECT_NE(box.Picture(), before);
    box.SetSat(40);
    EXPECT_EQ(box.Picture(), before);
}

TEST(HSVBox, PressesAndDragsChooseInTheSquareAndTheBar)
{
    Hosted<THSVBox> hosted;
    THSVBox& box = *hosted.box;
    int changes = 0;
    box.OnChange = [&](THSVBox&) { ++changes; };

    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(79, 0));
    EXPECT_EQ(box.MouseArea(), 1);
    EXPECT_EQ(box.Sat(), 99);
    EXPECT_EQ(box.Val(), 99);
    EXPECT_EQ(changes, 1);
    // Dragging out of the square keeps choosing at its nearest edge.
    QTest::mouseMove(&box, QPoint(150, 200));
    EXPECT_EQ(box.Sat(), 99);
    EXPECT_EQ(box.Val(), 0);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_EQ(box.MouseArea(), 0);

    const int hueBefore = box.Hue();
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(95, 0));
    EXPECT_EQ(box.MouseArea(), 2);
    EXPECT_EQ(box.Hue(), 359);
    EXPECT_NE(box.Hue(), hueBefore);
    QTest::mouseMove(&box, QPoint(95, 104));
    EXPECT_EQ(box.Hue(), 0);
    // The bar keeps the drag when the pointer leaves it sideways into the square.
    QTest::mouseMove(&box, QPoint(10, 52));
    EXPECT_EQ(box.Hue(), 359 - 180);
    EXPECT_EQ(box.Sat(), 99) << "the square was not chosen in";
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 52));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(104, 104));
    EXPECT_EQ(box.Hue(), 0) << "the bar's bottom";
    const int afterDrags = changes;

    // The gap and other buttons choose nothing.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(82, 40));
    EXPECT_EQ(box.MouseArea(), 0);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(82, 40));
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(changes, afterDrags);

    // A double click through the window chooses once for each of its two presses.
    QTest::mouseDClick(hosted.host.windowHandle(), Qt::LeftButton, {}, box.mapTo(&hosted.host, QPoint(40, 40)));
    EXPECT_EQ(changes, afterDrags + 2);
    EXPECT_EQ(box.MouseArea(), 0);
}

TEST(HSVBox, ABoxNoWiderThanBarAndGapHasNoSquare)
{
    Hosted<THSVBox> hosted;
    THSVBox& box = *hosted.box;
    box.resize(25, 105);
    int changes = 0;
    box.OnChange = [&](THSVBox&) { ++changes; };
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(0, 0));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 0));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box.Hue(), 0);
    EXPECT_EQ(box.Sat(), 0);

    // A box one pixel high has only its top row: the highest value and hue, and no division by its height less 1.
    box.resize(105, 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(40, 0));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box.Val(), 99);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 0));
    EXPECT_EQ(box.Hue(), 359);
}

/// A picture of one grey level with a single pixel of another.
std::unique_ptr<TPVBitmap> GreyPicture(int width, int height, std::uint8_t level, std::uint8_t single)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<TRGB*>(bitmap->Scanline(y));
        for (int x = 0; x < width; ++x)
            row[x] = CreateRGB(level, level, level);
    }
    *reinterpret_cast<TRGB*>(bitmap->Scanline(0)) = CreateRGB(single, single, single);
    return bitmap;
}

bool AllOf(const QImage& picture, QRgb colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != colour)
                return false;
    return true;
}

TEST(HistogramBox, WithoutAPictureOrCountsOnlyTheBackgroundShows)
{
    THistogramBox box;
    EXPECT_EQ(box.size(), QSize(256, 105));
    EXPECT_TRUE(AllOf(box.Picture(), qRgb(255, 255, 255)));
    auto bitmap = GreyPicture(10, 10, 100, 100);
    auto proc = TPictavoProc::CreateForBitmap(bitmap.get());
    box.SetAttachedPictavoProc(proc.get());
    box.SetHistogramKind(hkRed);
    box.Update();
    EXPECT_FALSE(AllOf(box.Picture(), qRgb(255, 255, 255)));
    // A picture with no red: the red counts are 0 but for level 0, so make the box look at nothing but blue of black.
    auto black = GreyPicture(4, 4, 0, 0);
    auto dark = TPictavoProc::CreateForBitmap(black.get());
    box.SetAttachedPictavoProc(dark.get());
    box.Update();
    EXPECT_FALSE(AllOf(box.Picture(), qRgb(255, 255, 255))) << "level 0 counts too";

    // The component going takes the box's reference with it.
    dark.reset();
    EXPECT_EQ(box.AttachedPictavoProc(), nullptr);
    box.Update();
    EXPECT_TRUE(AllOf(box.Picture(), qRgb(255, 255, 255)));
}

TEST(HistogramBox, BarsLinesLabelsAndRamp)
{
    Hosted<THistogramBox> hosted;
    THistogramBox& box = *hosted.box;
    auto bitmap = GreyPicture(100, 100, 200, 10);
    auto proc = TPictavoProc::CreateForBitmap(bitmap.get());
    box.SetAttachedPictavoProc(proc.get());
    box.SetGrayColor(0x0000FF);
    box.SetLabels(0);
    box.SetCompBar(false);
    box.Update();
    EXPECT_EQ(box.HistogramXPos(), box.x());
    // Column c shows level c: one pixel of level 10 is a bar of one pixel, 9,999 of level 200 fill the height.
    const QImage& bars = box.Picture();
    EXPECT_EQ(bars.pixel(10, 104), qRgb(255, 0, 0));
    EXPECT_EQ(bars.pixel(10, 103), qRgb(255, 255, 255));
    EXPECT_EQ(bars.pixel(200, 0), qRgb(255, 0, 0)) << "the largest count fills the height";
    EXPECT_EQ(bars.pixel(200, 104), qRgb(255, 0, 0));
    EXPECT_EQ(bars.pixel(11, 104), qRgb(255, 255, 255));

    // The ramp of a 600-pixel graph ends at 255 rather than wrapping to 0.
    box.resize(600, 105);
    box.SetCompBar(true);
    const QImage& ramp = box.Picture();
    EXPECT_EQ(ramp.pixel(599, 104), qRgb(255, 255, 255));
    EXPECT_EQ(ramp.pixel(0, 104), qRgb(0, 0, 0));
    EXPECT_EQ(ramp.pixel(300, 100), qRgb(128, 128, 128));
    box.SetHistogramKind(hkGreen | hkBlue);
    EXPECT_EQ(box.Picture().pixel(599, 104), qRgb(0, 255, 255));

    // Labels move the graph to the right of the widest count.
    box.SetLabels(hlVertical | hlHorizontal);
    EXPECT_GT(box.HistogramXPos(), box.x() + 10);
    const int x0 = box.HistogramXPos() - box.x();
    EXPECT_EQ(box.Picture().pixel(x0 - 1, 5), qRgb(0, 0, 0)) << "the axis";

    // Lines: a polyline per channel in its colour.
    box.SetLabels(0);
    box.SetCompBar(false);
    box.SetHistogramKind(hkGray);
    box.SetHistogramStyle(hsLines);
    int red = 0;
    const QImage& lines = box.Picture();
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            red += lines.pixel(x, y) == qRgb(255, 0, 0);
    // Empty levels lie on the row below the graph, out of sight without labels and ramp; the line rises to the top
    // at level 200 (columns 469 to 471) and falls back.
    EXPECT_EQ(lines.pixel(470, 0), qRgb(255, 0, 0));
    EXPECT_GT(red, 2 * 100);
    EXPECT_LT(red, 2 * 105 + 10);
}

}  // namespace
