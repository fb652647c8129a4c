/*
 * Checks how the two-column grid shares out its width, shortens texts, builds hover hints, drags
 * its divider and clears its rows. The fixture fixes the viewport at a known size, so the expected
 * widths are plain sums that can be worked out by hand. Cells are addressed by column and then
 * row, while the model's index takes the row first.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/string_grid.h"

#include <QTest>

namespace {

class StringGridTest : public ProgramTest {
protected:
    TVtStringGrid grid;

    StringGridTest()
    {
        // Without a frame or a vertical scroll bar the columns have the full 400 pixels to share;
        // either one would shift every expected width.
        grid.setFrameShape(QFrame::NoFrame);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(400, 200);
        grid.show();
    }
    QList<int> Widths() const
    {
        QList<int> widths;
        for (int column = 0; column < grid.columnCount(); ++column)
            widths.append(grid.columnWidth(column));
        return widths;
    }
};

}  // namespace

TEST_F(StringGridTest, TheHeaderColumnTakesHalfOrItsLimit)
{
    grid.SetAutoColumnWidthMode(TAutoColumnWidthModes::acwMaxSizeHeaderRow);
    EXPECT_EQ(Widths(), QList<int>({200, 200}));
    // The header column takes the smaller of half the width and this limit: at 400 it is 150,
    // which leaves 250, and at 200 the half, 100, is already below the limit.
    grid.SetMaxHeaderColWidth(150);
    EXPECT_EQ(Widths(), QList<int>({150, 250}));
    grid.resize(200, 200);
    EXPECT_EQ(Widths(), QList<int>({100, 100}));

    grid.setColumnCount(3);
    const QList<int> before = Widths();
    // With three columns the header mode has no effect, so the widths stay as they were.
    grid.ApplyAutoColumnWidths();
    EXPECT_EQ(Widths(), before);
}

TEST_F(StringGridTest, TheAutoColumnTakesTheRestOrNothingOutsideTheGrid)
{
    grid.setColumnCount(3);
    for (int column = 0; column < 3; ++column)
        grid.setColumnWidth(column, 50);
    grid.SetAutoWidthColumn(1);
    grid.SetAutoColumnWidthMode(TAutoColumnWidthModes::acwAutoSizeColumn);
    // The other two columns keep their 50 each, so 400 - 100 = 300 is left.
    EXPECT_EQ(grid.columnWidth(1), 300);

    // There is no column 5, so applying a mode must leave the 77 set by hand alone.
    grid.SetAutoWidthColumn(5);
    grid.setColumnWidth(1, 77);
    grid.SetAutoColumnWidthMode(TAutoColumnWidthModes::acwFitToColumnTextWidth);
    EXPECT_EQ(grid.columnWidth(1), 77);
}

TEST_F(StringGridTest, WideTextsAreShortenedAsPathsOrWords)
{
    grid.EllipsesForWideText = true;
    const QFontMetrics metrics = grid.fontMetrics();
    // The width is measured from the expected result, plus both margins and one spare pixel, so
    // the check holds for whatever font is in use.
    const int width = metrics.horizontalAdvance("/.../reports/summary.txt") + 2 * grid.TextMargin + 1;
    EXPECT_EQ(grid.ShownText("/home/someone/reports/summary.txt", width, metrics), "/.../reports/summary.txt");
    // Only the start is compared, since how much of the rest fits depends on the font.
    EXPECT_EQ(grid.ShownText("C:\\Users\\someone\\summary.txt", width, metrics).left(6), "C:\\...");
    const QString word = grid.ShownText("Abcdefghijklmnopqrstuvwxyz0123456789", 60, metrics);
    EXPECT_TRUE(word.startsWith("Ab") && word.endsWith("...")) << word.toStdString();
    EXPECT_EQ(grid.ShownText("short", 400, metrics), "short");
}

TEST_F(StringGridTest, TheHoverHintShowsNameAndValueOnLines)
{
    grid.SetCell(0, 0, "Address");
    grid.SetCell(1, 0, "1 Main Street|Springfield");
    grid.SetCell(0, 1, "");
    grid.SetCell(1, 1, "");
    // This is row 0, column 1, the same cell that SetCell(1, 0, ...) filled.
    const QPoint cell = grid.visualRect(grid.model()->index(0, 1)).center();
    QTest::mouseMove(grid.viewport(), cell);
    // The hint joins the two cells with a colon, and the bar in the value becomes a line break.
    EXPECT_EQ(grid.toolTip(), "Address: 1 Main Street\nSpringfield");
    EXPECT_EQ(grid.HoverHintAt(grid.visualRect(grid.model()->index(1, 0)).center()), "");
    EXPECT_EQ(grid.HoverHintAt(QPoint(5, 190)), "");
}

TEST_F(StringGridTest, TheDividerDragStopsShortOfTheEdge)
{
    grid.SetAutoColumnWidthMode(TAutoColumnWidthModes::acwMaxSizeHeaderRow);
    grid.setRowCount(5);
    const int y = 10;
    // The divider lies at 200, between two equal columns. Dragging it to 0 stops at 20, which
    // leaves 380 for the other column.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    QTest::mouseMove(grid.viewport(), QPoint(0, y));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(0, y));
    EXPECT_EQ(Widths(), QList<int>({20, 380}));
    // The press is one pixel beside the divider at 20, and that offset is kept: the mouse moves
    // 100, so the divider ends at 120 and not at 121.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(21, y));
    QTest::mouseMove(grid.viewport(), QPoint(121, y));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(121, y));
    EXPECT_EQ(Widths(), QList<int>({120, 280}));
}

TEST_F(StringGridTest, ClearingKeepsTheFixedRowsOrOneRow)
{
    grid.SetCell(1, 3, "value");
    grid.ClearRows();
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.Cell(1, 0), "");
    grid.SetCell(0, 0, "Name");
    grid.SetFixedRows(1);
    grid.SetCell(0, 2, "x");
    // The fixed row stays with its text while the row holding "x" goes; without fixed rows, as
    // above, a single empty row is left.
    grid.ClearRows();
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.Cell(0, 0), "Name");
}
