#pragma once

#include <QCursor>
#include <QImage>

// The image views' cursors, by the numbers the views and their callers use (1778 to 1814). Most are Qt's own shapes;
// the crosshairs that add to or take from a selection (and the zoom cursors, which are the same crosshairs) and the
// four rotation cursors have no standard shape and are small pictures drawn here, at the screen's pixel ratio. Numbers
// 1797 to 1810 stand for the cursors named by their table entries, as the views always registered them.

enum TPVViewCursor : int {
    crViewZoomOut = 1778,
    crViewZoomIn = 1779,
    crViewCross = 1780,
    crViewEraser = 1781,
    crViewHand = 1782,
    crViewPen = 1783,
    crViewCross1 = 1784,
    crViewCross3 = 1785,  ///< The views' default cursor.
    crViewMove2 = 1786,   ///< Over the top-left and bottom-right grips.
    crViewMoveY = 1787,   ///< Over the top and bottom side grips.
    crViewMove1 = 1788,   ///< Over the top-right and bottom-left grips.
    crViewMoveX = 1789,   ///< Over the left and right side grips.
    crViewMove = 1790,    ///< Over a movable selection or layer.
    crViewCross3Plus = 1791,
    crViewCross3Minus = 1792,
    crViewCross2 = 1793,
    crViewCross2Plus = 1794,
    crViewCross2Minus = 1795,
    crViewRotate1 = 1811,  ///< Rotating, the mouse left of and below the centre.
    crViewRotate2 = 1812,  ///< Right of and above it.
    crViewRotate3 = 1813,  ///< Right of and below it.
    crViewRotate4 = 1814,  ///< Left of and above it.
};

inline constexpr int kFirstViewCursor = 1778;
inline constexpr int kLastViewCursor = 1814;

/// Draws the cursors that have no Qt shape, once, at the screen's pixel ratio; a view with an owner does so when it
/// is created, and ViewCursor when first asked for one.
void RegisterViewCursors();
/// Whether the number is one of the views' cursors.
bool IsViewCursor(int number);
/// The cursor of the number; Qt's arrow for a number that is not one of them.
QCursor ViewCursor(int number);
/// The picture of a drawn cursor (empty for one that is a Qt shape), for looking at them.
QImage ViewCursorPicture(int number, qreal devicePixelRatio);
