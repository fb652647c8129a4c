#pragma once

#include <QRect>

// The point and rectangle tests the views make while the user drags, and the snapping of a dragged line to the
// nearest of the horizontal, vertical and diagonal directions. Every edge is inclusive.

/// left <= x <= right and top <= y <= bottom.
bool PointInRect(int x, int y, int left, int top, int right, int bottom);
/// PointInRect with the rectangle's left(), top(), right() and bottom().
bool PointInTRect(int x, int y, const QRect& rect);
/// PointInRect of the rectangle between two opposite corners, in any order.
bool PointInRectCorners(int x, int y, int x1, int y1, int x2, int y2);
/// Whether the rectangle between two opposite corners (in any order) meets the rectangle left .. right by
/// top .. bottom, which must be ordered. Touching edges meet.
bool RectsIntersect(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);

/// How much of the second rectangle, given by two opposite corners, a view of the first shows.
enum class RectInclusionKind { Outside = 0, Partly = 1, Wholly = 2 };

/// Wholly when all four corner coordinates lie inside the first rectangle; Partly when the two meet otherwise,
/// including a second rectangle that spans the first; Outside when they do not meet.
RectInclusionKind RectInclusion(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);

/// Moves the dragged point so that the line from the anchor becomes vertical, horizontal or, when the line's two
/// sides differ by 30 pixels or less, diagonal.
void SnapLineAngle(int anchorX, int anchorY, int& x, int& y);
