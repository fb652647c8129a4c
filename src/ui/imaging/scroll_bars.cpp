/*
 * Sets Qt scroll bars through calls that name a bar by window and code and whose maximum counts
 * the last page. ScrollBarOf resolves the name first. The range, position and combined setters
 * fill a SCROLLINFO with just the mask bits they mean and pass it to SetScrollInfoEx, where the
 * range is converted to Qt's. The unconverted maximum and page live as properties on the bar
 * itself, so a later partial call can build on an earlier one.
 */
#include "ui/imaging/scroll_bars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The classic range counts the page in its maximum: the highest position is max - page + 1, and never below min.
int HighestPosition(int min, int max, int page)
{
    // With min 0, max 99 and page 10 this gives 99 - 9 = 90; a page of 0 or 1 leaves 99. The
    // subtraction is 64-bit because a very low max less a large page would overflow an int.
    const std::int64_t highest = static_cast<std::int64_t>(max) - std::max(page - 1, 0);
    return static_cast<int>(std::max<std::int64_t>(highest, min));
}

}  // namespace

QScrollBar* ScrollBarOf(QWidget* window, int bar)
{
    if (!window)
        return nullptr;
    if (bar == SB_CTL)
        return qobject_cast<QScrollBar*>(window);
    auto* area = qobject_cast<QAbstractScrollArea*>(window);
    if (!area)
        return nullptr;
    if (bar == SB_HORZ)
        return area->horizontalScrollBar();
    if (bar == SB_VERT)
        return area->verticalScrollBar();
    return nullptr;
}

int SetScrollInfoEx(QWidget* window, int bar, const SCROLLINFO& info, bool redraw, bool /*flat*/)
{
    QScrollBar* scrollBar = ScrollBarOf(window, bar);
    if (!scrollBar)
        return 0;
    // The bar keeps the classic maximum and page in two properties, so that a call that sets only one of them still
    // finds the other.
    int min = scrollBar->minimum();
    // A bar not yet set through this function has neither property, so Qt's own maximum is taken
    // and the page counts as 0.
    int max = scrollBar->property("classicMaximum").isValid() ? scrollBar->property("classicMaximum").toInt()
                                                              : scrollBar->maximum();
    int page = scrollBar->property("classicPage").isValid() ? scrollBar->property("classicPage").toInt() : 0;
    if (info.fMask & SIF_RANGE) {
        min = info.nMin;
        max = std::max(info.nMax, info.nMin);
    }
    // The page is capped at the number of positions: 0 to 99 holds 100, so a page of 500 becomes
    // 100 and the highest position is 0.
    if (info.fMask & SIF_PAGE)
        page = static_cast<int>(std::min<std::uint32_t>(info.nPage, static_cast<std::uint32_t>(max - min + 1)));
    scrollBar->setProperty("classicMaximum", max);
    scrollBar->setProperty("classicPage", page);
    // Setting a bar tells nobody: the window that sets it already knows, and a signal here would scroll it twice.
    const QSignalBlocker quiet(scrollBar);
    // The range must come before the position, because setValue clamps to the range in force.
    scrollBar->setRange(min, HighestPosition(min, max, page));
    if (page > 0)
        scrollBar->setPageStep(page);
    if (info.fMask & SIF_POS)
        scrollBar->setValue(info.nPos);
    if (redraw)
        scrollBar->repaint();
    return scrollBar->value();
}

bool EnableScrollBarEx(QWidget* window, int bar, std::uint32_t arrows, bool /*flat*/)
{
    QScrollBar* scrollBar = ScrollBarOf(window, bar);
    if (!scrollBar)
        return false;
    scrollBar->setEnabled(arrows != ESB_DISABLE_BOTH);
    return true;
}

bool ShowScrollBarEx(QWidget* window, int bar, bool show, bool /*flat*/)
{
    // A scroll area shows and hides its bars by policy, so the policy is set rather than the bar's
    // visibility.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window); area && bar != SB_CTL) {
        const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (bar == SB_HORZ)
            area->setHorizontalScrollBarPolicy(policy);
        else if (bar == SB_VERT)
            area->setVerticalScrollBarPolicy(policy);
        else
            return false;
        return true;
    }
    QScrollBar* scrollBar = ScrollBarOf(window, bar);
    if (!scrollBar)
        return false;
    scrollBar->setVisible(show);
    return true;
}

void SetScrollBarParams(QWidget* window, int bar, int min, int max, int page, int pos, bool redraw, bool flat)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = min;
    info.nMax = max;
    // A negative page becomes 0 here; cast directly, it would turn into a huge unsigned number.
    info.nPage = static_cast<std::uint32_t>(std::max(page, 0));
    info.nPos = pos;
    SetScrollInfoEx(window, bar, info, redraw, flat);
}

bool SetScrollBarRange(QWidget* window, int bar, int min, int max, bool redraw, bool flat)
{
    SCROLLINFO info;
    // The stored page still applies: after a page of 10, a new range of 0 to 49 gives a highest
    // position of 40.
    info.fMask = SIF_RANGE;
    info.nMin = min;
    info.nMax = max;
    SetScrollInfoEx(window, bar, info, redraw, flat);
    return true;
}

void SetScrollBarPos(QWidget* window, int bar, int pos, bool redraw, bool flat)
{
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfoEx(window, bar, info, redraw, flat);
}
