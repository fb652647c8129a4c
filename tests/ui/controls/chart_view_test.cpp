/*
 * Draws small charts off screen and judges them by their pixels, hint texts and exported files.
 * The fixture holds one bar series with two points, and the tests restyle, hide, export or copy
 * it. Pictures are compared either whole or through CountNear, which measures how much of a colour
 * is present, so no reference images are needed.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/chart_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>

namespace {

class ChartViewTest : public ProgramTest {
protected:
    ChartView chart;
    // Has to stay below chart: members are initialised in the order they are declared, and this
    // initialiser already calls into chart.
    int bars = chart.AddSeries(ChartKind::Bar, "Subscribes", QColor(0, 0, 200));

    ChartViewTest()
    {
        chart.SetTitle("Activity for All Groups");
        chart.AddPoint(bars, "Week 1", 12);
        chart.AddPoint(bars, "Week 2", 30);
    }
};

/// How many pixels of the picture are close to the colour.
int CountNear(const QImage& image, const QColor& color)
{
    int count = 0;
    // Sampling every second row and column gives at most 200 * 150 = 30000 counts for a 400 by 300
    // picture, so compare counts only between pictures of equal size.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up: against (0, 0, 200), a pixel (10, 10,
            // 210) is 30 away and counts, while (20, 20, 200) is 40 away and does not.
            count += qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green()) +
                                 qAbs(pixel.blue() - color.blue()) <
                             40
                         ? 1
                         : 0;
        }
    }
    return count;
}

}  // namespace

TEST_F(ChartViewTest, TheThreeStylesLookDifferent)
{
    QList<QImage> pictures;
    for (const ChartStyle style : {ChartStyle::Standard2D, ChartStyle::Standard3D, ChartStyle::Enhanced3D}) {
        chart.SetStyle(style);
        pictures.append(chart.Render({400, 300}));
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // Flat bars are of their one colour; shaded ones are not.
    EXPECT_GT(CountNear(pictures[0], QColor(0, 0, 200)), 3 * CountNear(pictures[2], QColor(0, 0, 200)));
}

TEST_F(ChartViewTest, HiddenSeriesAndPiesAreDrawn)
{
    // Taken before the series is hidden, to prove that the later zero comes from hiding it and not
    // from a colour that was never drawn.
    const QImage shown = chart.Render({400, 300});
    chart.SetSeriesVisible(bars, false);
    EXPECT_EQ(CountNear(chart.Render({400, 300}), QColor(0, 0, 200)), 0);
    EXPECT_GT(CountNear(shown, QColor(0, 0, 200)), 50);

    ChartView pie;
    pie.SetStyle(ChartStyle::Standard2D);
    const int slices = pie.AddSeries(ChartKind::Pie, "Groups");
    pie.AddPoint(slices, "News", 3, QColor(200, 0, 0));
    pie.AddPoint(slices, "Sport", 1, QColor(0, 160, 0));
    const QImage picture = pie.Render({400, 300});
    // News has 3 of 4 parts and Sport 1, so the areas are about 3 to 1; asking for more than
    // double leaves room for edge pixels.
    EXPECT_GT(CountNear(picture, QColor(200, 0, 0)), 2 * CountNear(picture, QColor(0, 160, 0)));
}

TEST_F(ChartViewTest, HintsNameSeriesLabelAndValue)
{
    EXPECT_EQ(chart.PointHint(bars, 1), "Subscribes\nWeek 2: 30");
    // Points count from 0, so 2 is one past the last and gives an empty hint.
    EXPECT_EQ(chart.PointHint(bars, 2), "");
}

TEST_F(ChartViewTest, ExportsPictureVectorsPrintAndClipboard)
{
    ASSERT_TRUE(chart.ExportPng(Path("chart.png"), {300, 200}));
    EXPECT_EQ(QImage(Path("chart.png")).size(), QSize(300, 200));
    ASSERT_TRUE(chart.ExportSvg(Path("chart.svg"), {300, 200}));
    EXPECT_TRUE(ReadFile("chart.svg").contains("<svg"));
    ASSERT_TRUE(chart.ExportPdf(Path("chart.pdf"), "Membership of News"));
    EXPECT_TRUE(ReadFile("chart.pdf").startsWith("%PDF"));
    EXPECT_EQ(chart.Title(), "Activity for All Groups");  // the print's title was for the print only
    chart.CopyToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}
