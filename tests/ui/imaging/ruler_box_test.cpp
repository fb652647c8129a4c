#include "ui/imaging/ruler_box.h"

#include <QFontMetrics>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A shown host window holding the ruler, so that the presses and drags are real mouse events on a real window.
struct HostedRuler {
    HostedRuler()
    {
        host.resize(420, 360);
        ruler = new TRulerBox(&host);
        ruler->move(10, 10);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    TRulerBox* ruler = nullptr;
};

TEST(RulerBox, GripsAreClampedOnlyBetweenLimitsThatDiffer)
{
    TRulerBox ruler;
    EXPECT_EQ(ruler.size(), QSize(300, 40));
    EXPECT_EQ(ruler.GripsCount(), 1);
    std::vector<double> changes;
    ruler.OnRulerPosChange = [&](TRulerBox& sender, int grip) { changes.push_back(sender.GripsPos(grip)); };
    ruler.SetGripsPos(0, -50);
    EXPECT_EQ(ruler.GripsPos(0), -50) << "Min and Max are both 0";
    EXPECT_EQ(changes.size(), 1u);

    changes.clear();
    ruler.SetViewMin(0);
    ruler.SetViewMax(255);
    EXPECT_EQ(ruler.GripsMin(0), 0);
    EXPECT_EQ(ruler.GripsMax(0), 255);
    ruler.SetGripsPos(0, 300);
    EXPECT_EQ(ruler.GripsPos(0), 255);
    EXPECT_EQ(changes, (std::vector<double>{255, 255})) << "once for the clamped value and once more";
    changes.clear();
    ruler.SetGripsPos(0, 100);
    EXPECT_EQ(changes.size(), 1u);

    // An index beyond the grips reads 0 and writes nothing.
    ruler.SetGripsPos(5, 10);
    EXPECT_EQ(ruler.GripsPos(5), 0);
    EXPECT_EQ(ruler.GripsColor(5), 0u);

    // Lowering the count frees from the end and keeps grip 0.
    ruler.SetGripsCount(3);
    EXPECT_EQ(ruler.GripsMax(2), 255) << "new grips take the view's range";
    EXPECT_EQ(ruler.GripsPos(2), 0);
    ruler.SetGripsPos(1, 20);
    ruler.SetGripsPos(2, 30);
    ruler.SetGripsCount(1);
    EXPECT_EQ(ruler.GripsCount(), 1);
    EXPECT_EQ(ruler.GripsPos(0), 100);
    EXPECT_EQ(ruler.GripsPos(1), 0);
}

TEST(RulerBox, FitInViewScalesTheRangeIntoTheLength)
{
    TRulerBox ruler;
    ruler.resize(289, 40);
    ruler.SetDotPerUnit(2.5);
    ruler.SetFitInView(true);
    EXPECT_EQ(ruler.DotPerUnit(), 2.5) << "no range: the old scale stays";
    ruler.SetViewMin(0);
    ruler.SetViewMax(255);
    EXPECT_DOUBLE_EQ(ruler.DotPerUnit(), 289.0 / 255.0);
    EXPECT_EQ(ruler.ViewPos(), 0);
    ruler.SetGripsPos(0, 255);
    EXPECT_EQ(ruler.GetGripPixelPos(0), 289);
    // The view cannot scroll past the range.
    ruler.SetViewPos(40);
    EXPECT_EQ(ruler.ViewPos(), 0);
    ruler.SetViewPos(-4);
    EXPECT_EQ(ruler.ViewPos(), 0);
}

TEST(RulerBox, LabelsInDecimalAndHexadecimal)
{
    TRulerBox ruler;
    EXPECT_EQ(ruler.LabelText(40), "40");
    EXPECT_EQ(ruler.LabelText(12.3456), "12.346");
    EXPECT_EQ(ruler.LabelText(-0.0001), "0");
    ruler.SetHexLabels(true);
    EXPECT_EQ(ruler.LabelText(255), "FF");
    EXPECT_EQ(ruler.LabelText(-16), "-10");
    EXPECT_EQ(ruler.LabelText(0), "0");
    EXPECT_EQ(ruler.GetRulerSize(), 11 * 17 / 10 + 3);
    ruler.SetRuler(false);
    EXPECT_EQ(ruler.GetRulerSize(), 0);
}

// The equalization page's ruler: 0 to 255 fitted, labels every 32. The tick of 256 lies past the end; its label would
// show cut as "25", so the band right of the last whole label (224) holds no text.
TEST(RulerBox, NoLabelIsDrawnForATickPastEitherEnd)
{
    TRulerBox ruler;
    ruler.resize(255, 40);
    ruler.SetRulerColor(0xFFFFFF);
    ruler.SetViewMin(0);
    ruler.SetViewMax(255);
    ruler.SetLabelFreq(32);
    ruler.SetFrequency(16);
    ruler.SetFitInView(true);
    const QImage& picture = ruler.Picture();
    const int textRows = QFontMetrics(ruler.font()).ascent();
    const int afterLast = 224 + QFontMetrics(ruler.font()).horizontalAdvance("224") / 2 + 2;
    int inked = 0;
    for (int y = 0; y < textRows; ++y)
        for (int x = afterLast; x < picture.width(); ++x)
            inked += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(inked, 0);
    // The first label, at 0, is there, and whole.
    int first = 0;
    for (int y = 0; y < textRows; ++y)
        for (int x = 0; x < 8; ++x)
            first += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(first, 0);
}

TEST(RulerBox, DrawsTheRulerBandAndTheGripsInTheirColours)
{
    TRulerBox ruler;
    ruler.SetRulerColor(0xFFFFFF);
    ruler.SetBackground(0xC0C0C0);
    ruler.SetGripsColor(0, 0x0000FF);
    ruler.SetGripsPos(0, 100);
    const QImage& picture = ruler.Picture();
    EXPECT_EQ(picture.pixel(100, 35), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(100, 39), qRgb(0, 0, 0)) << "the outline";
    EXPECT_EQ(picture.pixel(250, 35), qRgb(192, 192, 192));
    EXPECT_EQ(picture.pixel(145, 19), qRgb(255, 255, 255));
    // A minor tick at 150 and a labelled one, twice as long, at 160.
    EXPECT_EQ(picture.pixel(150, 20), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(150, 15), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(160, 13), qRgb(0, 0, 0));

    // Grips pointing down: the ruler at the bottom.
    ruler.SetGripsDir(gdDown);
    EXPECT_EQ(ruler.Picture().pixel(100, 2), qRgb(255, 0, 0));
    EXPECT_EQ(ruler.Picture().pixel(145, 30), qRgb(255, 255, 255));
}

TEST(RulerBox, PressingAndDraggingGrips)
{
    HostedRuler hosted;
    TRulerBox& ruler = *hosted.ruler;
    ruler.SetGripsCount(2);
    ruler.SetGripsPos(0, 50);
    ruler.SetGripsPos(1, 50);
    std::vector<int> clicks, doubleClicks;
    std::vector<double> rulerClicks;
    int changes = 0;
    ruler.OnRulerGripClick = [&](TRulerBox&, int grip) { clicks.push_back(grip); };
    ruler.OnRulerGripDblClick = [&](TRulerBox&, int grip) { doubleClicks.push_back(grip); };
    ruler.OnRulerClick = [&](TRulerBox&, double value) { rulerClicks.push_back(value); };
    ruler.OnRulerPosChange = [&](TRulerBox&, int) { ++changes; };

    // Overlapping grips: the higher one is pressed.
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_TRUE(rulerClicks.empty());

    // A drag keeps the offset at which the grip was taken; going back to the press point still counts as a click.
    ruler.SetGripsPos(1, 120);
    changes = 0;
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(123, 35));
    QTest::mouseMove(&ruler, QPoint(163, 35));
    EXPECT_EQ(ruler.GripsPos(1), 160);
    EXPECT_EQ(changes, 1);
    QTest::mouseMove(&ruler, QPoint(123, 35));
    EXPECT_EQ(ruler.GripsPos(1), 120);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(123, 35));
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(120, 35));
    QTest::mouseMove(&ruler, QPoint(140, 35));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(140, 35));
    EXPECT_EQ(clicks.size(), 2u) << "released elsewhere";
    EXPECT_EQ(ruler.GripsPos(1), 140);

    // Off every grip: the value under the pointer; other buttons do nothing.
    ruler.SetViewPos(0);
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_EQ(rulerClicks, std::vector<double>{250});
    QTest::mouseClick(&ruler, Qt::RightButton, {}, QPoint(200, 10));
    EXPECT_EQ(rulerClicks.size(), 1u);
    // Double clicks through the window, so that the events are the ones a real double click makes.
    QWindow* window = hosted.host.windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, ruler.mapTo(&hosted.host, QPoint(140, 35)));
    EXPECT_EQ(doubleClicks, std::vector<int>{1});
    EXPECT_EQ(clicks.size(), 4u) << "each press and release on the spot is a click too";
    // Off the grips both presses of a double click are clicks on the ruler.
    QTest::mouseDClick(window, Qt::LeftButton, {}, ruler.mapTo(&hosted.host, QPoint(200, 10)));
    EXPECT_EQ(rulerClicks, (std::vector<double>{250, 200, 200}));
    EXPECT_EQ(doubleClicks.size(), 1u);

    // Inverted, values grow from the right.
    ruler.SetInverted(true);
    EXPECT_EQ(ruler.GetGripPixelPos(1), 300 - 140);
    QTest::mouseClick(&ruler, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_EQ(rulerClicks.back(), 50);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(160, 35));
    QTest::mouseMove(&ruler, QPoint(150, 35));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(150, 35));
    EXPECT_EQ(ruler.GripsPos(1), 150);
}

TEST(RulerBox, DraggingPastAnEndScrollsUntilThePointerComesBack)
{
    HostedRuler hosted;
    TRulerBox& ruler = *hosted.ruler;
    ruler.SetViewMin(0);
    ruler.SetViewMax(1000);
    ruler.SetGripsPos(0, 100);
    int changes = 0;
    ruler.OnRulerPosChange = [&](TRulerBox&, int) { ++changes; };

    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(100, 35));
    QTest::mouseMove(&ruler, QPoint(330, 35));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ruler.ViewPos() >= 20; }));
    // The grip is held at the last pixel while the view moves under it.
    EXPECT_EQ(ruler.GetGripPixelPos(0), 299);
    EXPECT_DOUBLE_EQ(ruler.GripsPos(0), 299 + ruler.ViewPos());
    EXPECT_GE(changes, 20);
    // Back inside, the grip follows the pointer again in the moved view.
    QTest::mouseMove(&ruler, QPoint(150, 35));
    const double view = ruler.ViewPos();
    EXPECT_DOUBLE_EQ(ruler.GripsPos(0), 150 + view);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(150, 35));

    // Past the start, the view goes back, and stops at ViewMin.
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(150, 35));
    QTest::mouseMove(&ruler, QPoint(-20, 35));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ruler.ViewPos() == 0; }));
    EXPECT_EQ(ruler.GripsPos(0), 0) << "held at pixel 0, and clamped to the grip's Min";
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(-20, 35));
    EXPECT_EQ(ruler.ViewPos(), 0);

    // A ruler that runs backwards has its higher values past the left end.
    ruler.SetInverted(true);
    ruler.SetGripsPos(0, 100);
    ASSERT_EQ(ruler.GetGripPixelPos(0), 200);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(200, 35));
    QTest::mouseMove(&ruler, QPoint(-20, 35));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ruler.ViewPos() >= 20; }));
    EXPECT_EQ(ruler.GetGripPixelPos(0), 0);
    EXPECT_DOUBLE_EQ(ruler.GripsPos(0), 300 + ruler.ViewPos());
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(-20, 35));
}

TEST(RulerBox, AVerticalRulerTakesTheYCoordinate)
{
    HostedRuler hosted;
    TRulerBox& ruler = *hosted.ruler;
    ruler.SetRulerDir(rdVertical);
    ruler.resize(40, 300);
    EXPECT_EQ(ruler.GetRulerSize(), 40 - 15);
    ruler.SetGripsColor(0, 0x00FF00);
    ruler.SetGripsPos(0, 60);
    EXPECT_EQ(ruler.Picture().pixel(35, 60), qRgb(0, 255, 0));
    EXPECT_EQ(ruler.GetGripAt(32, 60), 0);
    EXPECT_EQ(ruler.GetGripAt(60, 32), -1);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(33, 60));
    QTest::mouseMove(&ruler, QPoint(33, 90));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(33, 90));
    EXPECT_EQ(ruler.GripsPos(0), 90);
}

}  // namespace
