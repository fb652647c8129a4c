#pragma once

#include <cstdint>

class QWidget;
class QScrollBar;

// The scroll-bar calls of the image views, on Qt's scroll bars.
//
// A bar is named as the views name it: the horizontal or vertical bar of a scrolling window (a QAbstractScrollArea),
// or a scroll bar that is a window of its own. The range follows the classic convention in which the maximum counts
// the last page too, so the highest position is Max - Page + 1; Qt's maximum is that highest position. Qt has one kind
// of scroll bar, so the flat choice changes nothing; it is kept so that callers can say what they asked for.

/// Which bar of the window.
enum ScrollBarCode : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };

/// Which fields of a SCROLLINFO are meant.
enum : std::uint32_t { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10 };

/// Which arrows are disabled: ESB_DISABLE_BOTH turns the bar off, anything else keeps it usable (Qt cannot disable a
/// single arrow).
enum : std::uint32_t { ESB_ENABLE_BOTH = 0, ESB_DISABLE_LTUP = 1, ESB_DISABLE_RTDN = 2, ESB_DISABLE_BOTH = 3 };

/// A scroll bar's range, page and position, 28 bytes as the views build it.
struct SCROLLINFO {
    std::uint32_t cbSize = sizeof(SCROLLINFO);
    std::uint32_t fMask = 0;
    std::int32_t nMin = 0;
    std::int32_t nMax = 0;
    std::uint32_t nPage = 0;
    std::int32_t nPos = 0;
    std::int32_t nTrackPos = 0;
};
static_assert(sizeof(SCROLLINFO) == 28);

/// The bar that the window and the code name, or null when the window has no such bar.
QScrollBar* ScrollBarOf(QWidget* window, int bar);

/// Sets the fields that the mask names and answers the bar's position afterwards (0 when there is no bar). Redraw
/// repaints the bar at once.
int SetScrollInfoEx(QWidget* window, int bar, const SCROLLINFO& info, bool redraw, bool flat);
/// Answers whether the bar was there.
bool EnableScrollBarEx(QWidget* window, int bar, std::uint32_t arrows, bool flat);
/// Shows or hides the bar; answers whether it was there.
bool ShowScrollBarEx(QWidget* window, int bar, bool show, bool flat);
/// Range, page and position at once.
void SetScrollBarParams(QWidget* window, int bar, int min, int max, int page, int pos, bool redraw, bool flat);
/// Always true, as callers expect, even when there is no bar.
bool SetScrollBarRange(QWidget* window, int bar, int min, int max, bool redraw, bool flat);
void SetScrollBarPos(QWidget* window, int bar, int pos, bool redraw, bool flat);
