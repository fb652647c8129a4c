#pragma once

#include <QRect>

// Geometry for drawing vector objects and fitting pictures into boxes. Coordinates are 32-bit, but no square or
// product of their differences can overflow, so points far apart on a large picture measure as they should. Angles are
// in radians, counter-clockwise as seen on a screen whose y axis points down, unless a name says degrees.

/// Moves only the edges the point lies beyond, so that left ≤ x ≤ right and top ≤ y ≤ bottom.
QRect ExtendRectToPoint(QRect rect, int x, int y);
/// The arc cosine for −1 < c < 1, and 0 otherwise: for 1, and also for −1, where a caller must decide itself whether
/// a straight angle is meant.
double ArcCosOrZero(double c);
/// The angle between u = P2 − P1 and v = P3 − P2; 0 when either has no length.
double AngleBetweenSegments(int x1, int y1, int x2, int y2, int x3, int y3);
/// The direction from P1 to P2 in [0, 2π): π/2 straight up, π to the left; 0 to the right and for one point.
double LineAngle(int x1, int y1, int x2, int y2);
/// The turn from P0 over P1 to P2: 1 or −1 by the cross product of P1 − P0 and P2 − P0; when they are collinear, −1
/// when P0 lies between the others, 1 when P1 is the nearer, 0 otherwise.
int PointOrientation(int x0, int y0, int x1, int y1, int x2, int y2);
/// The angle at P1 between the directions to P0 and P2, by the law of cosines (a distance of 0 counts as 1), and 2π
/// minus it when PointOrientation of the three is −1.
double AngleAtVertex(int x0, int y0, int x1, int y1, int x2, int y2);
/// Degrees into [0, 360) for a ≥ 0 and into [−360, 0) otherwise: 725 gives 5, −725 gives −5, −360 stays −360.
double NormalizeDegrees(double a);

/// Scales to fit inside the box keeping the aspect, perhaps enlarging; a side that would round to 0 becomes 1.
/// Nothing changes when width or height is 0.
void FitSizeKeepAspect(int width, int height, int boxWidth, int boxHeight, int& newWidth, int& newHeight);

struct CroppedFit {
    int VisibleWidth = 0;
    int VisibleHeight = 0;
    int ScaledWidth = 0;
    int ScaledHeight = 0;
};
/// Scales into the box, enlarging until at most percentage per cent of the limiting side is cropped: 0 fits the
/// picture inside the box, 100 fills the box. The visible size is the scaled size cut to the box.
CroppedFit FitSizeCropPercent(int width, int height, int boxWidth, int boxHeight, int percentage);
