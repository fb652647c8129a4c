/*
 * Checks the scroll bar calls with classic parameters against the Qt bars they act on, either a
 * bar passed directly or one belonging to a scrolling window. A range and page given to these
 * calls turn into a Qt maximum of max - page + 1, and positions are held within it. Widgets that
 * lack the requested bar are covered last.
 */
#include "ui/imaging/scroll_bars.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The classic range counts the last page: 0..99 with a page of 10 scrolls from 0 to 90.
TEST(ScrollBarsTest, TheRangeCountsTheLastPageAndPositionsStayInside)
{
    QScrollBar bar(Qt::Horizontal);
    const QSignalSpy moved(&bar, &QScrollBar::valueChanged);
    SetScrollBarParams(&bar, SB_CTL, 0, 99, 10, 95, true, false);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 90);
    EXPECT_EQ(bar.pageStep(), 10);
    EXPECT_EQ(bar.value(), 90) << "a position past the last page stops at it";
    EXPECT_EQ(moved.count(), 0) << "setting a bar does not scroll its window";

    SetScrollBarPos(&bar, SB_CTL, 42, false, true);
    EXPECT_EQ(bar.value(), 42);
    // A new range alone keeps the page that was set before.
    EXPECT_TRUE(SetScrollBarRange(&bar, SB_CTL, 0, 49, false, false));
    // The page of 10 still applies: 49 - 10 + 1 = 40, which also pulls the position back from 42.
    EXPECT_EQ(bar.maximum(), 40);
    EXPECT_EQ(bar.value(), 40);

    SCROLLINFO info;
    info.fMask = SIF_PAGE;
    info.nPage = 100;  // more than the range: the page is the whole range
    // The mask names the page alone, so the range 0 to 49 stays. The page is cut to its 50 values,
    // leaving 0 as the only position, which is also the answer.
    EXPECT_EQ(SetScrollInfoEx(&bar, SB_CTL, info, false, false), 0);
    EXPECT_EQ(bar.maximum(), 0);
}

TEST(ScrollBarsTest, AScrollingWindowHasTwoBarsThatShowAndEnable)
{
    QPlainTextEdit window;
    SetScrollBarParams(&window, SB_VERT, 0, 199, 50, 20, false, false);
    EXPECT_EQ(window.verticalScrollBar()->maximum(), 150);
    EXPECT_EQ(window.verticalScrollBar()->value(), 20);
    EXPECT_TRUE(ShowScrollBarEx(&window, SB_HORZ, false, false));
    EXPECT_EQ(window.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(ShowScrollBarEx(&window, SB_VERT, true, true));
    EXPECT_EQ(window.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(EnableScrollBarEx(&window, SB_VERT, ESB_DISABLE_BOTH, false));
    EXPECT_FALSE(window.verticalScrollBar()->isEnabled());
    // Disabling one arrow only does not disable the bar, and even lifts the full disabling from
    // before.
    EXPECT_TRUE(EnableScrollBarEx(&window, SB_VERT, ESB_DISABLE_LTUP, false));
    EXPECT_TRUE(window.verticalScrollBar()->isEnabled());
}

TEST(ScrollBarsTest, AWindowWithoutTheBarChangesNothing)
{
    QWidget plain;
    EXPECT_EQ(ScrollBarOf(&plain, SB_VERT), nullptr);
    EXPECT_EQ(ScrollBarOf(nullptr, SB_CTL), nullptr);
    EXPECT_FALSE(EnableScrollBarEx(&plain, SB_CTL, ESB_ENABLE_BOTH, false));
    EXPECT_FALSE(ShowScrollBarEx(&plain, SB_HORZ, true, false));
    // Unlike the two calls above, setting a range answers true even where there is no bar.
    EXPECT_TRUE(SetScrollBarRange(&plain, SB_HORZ, 0, 10, true, false));
}

}  // namespace
