#pragma once

#include <QPoint>
#include <QRect>

class QPainter;

// The arithmetic of an image view's navigator: a second view that shows the whole picture with a movable rectangle
// where the main view's visible part is. The widgets keep the link; what can be worked out without them is here.

/// The main view's origin that the navigator's rectangle, with its left and top in bitmap pixels, asks for: each axis
/// scaled by its own zoom and rounded halves to even.
QPoint NavigatorOrigin(int selectionLeft, int selectionTop, double zoomX, double zoomY);

/// Darkens the four parts of outer around inner with black at an opacity of 150 of 255; the part of inner inside
/// outer stays as it is. An inner rectangle outside outer darkens the whole of outer.
void DimOutsideRect(QPainter& painter, const QRect& outer, const QRect& inner);
