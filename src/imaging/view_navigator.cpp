/*
 * Turns navigator coordinates into a main view origin and shades what lies around the navigator's
 * rectangle. The two functions share no state.
 */
#include "imaging/view_navigator.h"

#include "imaging/number_helpers.h"

#include <QColor>
#include <QPainter>

QPoint NavigatorOrigin(int selectionLeft, int selectionTop, double zoomX, double zoomY)
{
    return {static_cast<int>(Round(selectionLeft * zoomX / 100)), static_cast<int>(Round(selectionTop * zoomY / 100))};
}

void DimOutsideRect(QPainter& painter, const QRect& outer, const QRect& inner)
{
    const QColor dim(0, 0, 0, 150);
    const QRect kept = outer & inner;
    if (kept.isEmpty()) {
        painter.fillRect(outer, dim);
        return;
    }
    // Above and below across the whole width, then left and right of the kept part in its rows.
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kept.top() - outer.top()), dim);
    // QRect::bottom() is the last row inside, hence the + 1: rows 0 to 99 with 20 to 59 kept
    // darken 0 to 19 and 60 to 99. Overlapping strips would blend twice and come out darker.
    painter.fillRect(QRect(outer.left(), kept.bottom() + 1, outer.width(), outer.bottom() - kept.bottom()), dim);
    painter.fillRect(QRect(outer.left(), kept.top(), kept.left() - outer.left(), kept.height()), dim);
    painter.fillRect(QRect(kept.right() + 1, kept.top(), outer.right() - kept.right(), kept.height()), dim);
}
