/*
 * Checks small widgets: a path label that shortens its text, a caption shape, a link label, a
 * scroll box with a gradient and a splitter. Text widths are measured with the label's own font,
 * so the results do not hang on a certain one. The splitter tests call the steps of a drag
 * directly, in the order start, move, end, and then read the pane sizes.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/caption_shape.h"
#include "ui/controls/gradient_scroll_box.h"
#include "ui/controls/link_label.h"
#include "ui/controls/path_label.h"
#include "ui/controls/splitter.h"

#include <QListWidget>
#include <QTest>

TEST(PathLabel, ShortensFoldersFirstAndNeverLoops)
{
    TVtPathLabel label("/home/someone/lists/news/qvn_main.dat");
    const QFontMetrics metrics = label.fontMetrics();
    label.resize(metrics.horizontalAdvance(label.text()) + 2, 20);
    EXPECT_EQ(label.ShownText(), label.text());
    label.resize(metrics.horizontalAdvance("/.../news/qvn_main.dat") + 1, 20);
    EXPECT_EQ(label.ShownText(), "/.../news/qvn_main.dat");
    // One pixel too narrow for the leading slash, so that goes as well.
    label.resize(metrics.horizontalAdvance("/.../qvn_main.dat") - 1, 20);
    EXPECT_EQ(label.ShownText(), ".../qvn_main.dat");

    label.setText("C:\\Lists\\News\\qvn_main.dat");
    label.resize(metrics.horizontalAdvance("C:\\...\\qvn_main.dat") + 1, 20);
    EXPECT_EQ(label.ShownText(), "C:\\...\\qvn_main.dat");

    label.SetTruncateOnly(true);
    // Not even the dots fit in 2 pixels. They are shown all the same, which ends the shortening.
    label.resize(2, 20);
    EXPECT_EQ(label.ShownText(), "...");
}

TEST(CaptionShape, AnEmptyChevronIsAsLargeAsItsSpacing)
{
    TVtStaticText chevron;
    chevron.SetDrawChevron(true);
    EXPECT_EQ(chevron.sizeHint(), QSize(20, 17));
}

TEST_F(ProgramTest, AnEmptyLinkOnlyTellsOfTheClick)
{
    TLinkLabel label("More");
    label.show();
    int clicks = 0;
    QObject::connect(&label, &TLinkLabel::Clicked, [&] { ++clicks; });
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::keyClick(&label, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST(GradientScrollbox, EqualColoursPaintNoGradient)
{
    TVtGradientScrollbox box;
    box.resize(60, 100);
    box.SetColor(Qt::white);
    box.SetGradientColor(Qt::white);
    box.show();
    QImage plain = box.grab().toImage();
    EXPECT_EQ(plain.pixelColor(30, 95), QColor(Qt::white));
    box.SetGradientColor(Qt::black);
    QImage shaded = box.grab().toImage();
    // The shade runs from white at the top to black at the bottom: row 95 of 100 is nearly black
    // and row 2 still nearly white.
    EXPECT_LT(shaded.pixelColor(30, 95).lightness(), 40);
    EXPECT_GT(shaded.pixelColor(30, 2).lightness(), 240);
}

namespace {

class SplitterTest : public ProgramTest {
protected:
    TVtSplitter splitter{TSplitterAlign::alLeft};
    int moved = 0;

    SplitterTest()
    {
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        // The handle's width comes on top, so the two panes share exactly 400 pixels.
        splitter.resize(400 + splitter.handleWidth(), 100);
        splitter.show();
        splitter.setSizes({200, 200});
        QObject::connect(&splitter, &TVtSplitter::Moved, [this] { ++moved; });
    }
    // With escape set, the key alone has to end the drag. It is sent to a pane, so the splitter
    // must notice keys meant for its children.
    void Drag(int from, int to, bool escape = false)
    {
        splitter.StartSizing(from);
        splitter.MoveSizing(to);
        if (escape)
            QTest::keyClick(splitter.widget(1), Qt::Key_Escape);
        else
            splitter.EndSizing();
    }
};

}  // namespace

TEST_F(SplitterTest, BelowTheMinimumThePaneSnapsShutOrStops)
{
    Drag(200, 10);
    EXPECT_EQ(splitter.PaneSize(0), 0);
    splitter.setSizes({200, 200});
    ASSERT_EQ(splitter.PaneSize(0), 200);
    // Without snapping, a pane dragged below the minimum stops at MinSize instead of closing.
    splitter.AutoSnap = false;
    Drag(200, 10);
    EXPECT_EQ(splitter.PaneSize(0), splitter.MinSize);
}

TEST_F(SplitterTest, ARightSplitterResizesThePaneAfterIt)
{
    splitter.SetAlign(TSplitterAlign::alRight);
    // The pane after the handle gets what is left: 400 - 250 = 150.
    Drag(200, 250);
    EXPECT_EQ(splitter.PaneSize(1), 150);
    splitter.OnCanResize = [](int& size) { return size > 100; };
    // This would leave 70 pixels, which OnCanResize refuses, so the pane keeps its 150.
    Drag(250, 330);
    EXPECT_EQ(splitter.PaneSize(1), 150);
}

TEST_F(SplitterTest, EscapeEndsTheDragWithoutItsPendingSize)
{
    Drag(200, 120, true);
    EXPECT_FALSE(splitter.IsSizing());
    EXPECT_EQ(splitter.PaneSize(0), 200);
    // Moved is raised once even though the size of 120 was dropped.
    EXPECT_EQ(moved, 1);

    // In this style each move resizes the pane at once, so Escape finds no pending size to drop.
    splitter.ResizeStyle = TResizeStyle::rsUpdate;
    Drag(200, 120, true);
    EXPECT_EQ(splitter.PaneSize(0), 120);  // applied while moving, and kept
}
