#pragma once

#include <QPoint>

// Turning and hit-testing the shapes of vector objects and selections. Coordinates are integer pixels and the
// truncations toward zero are part of the results, since stored shapes were measured with them.

/// Turns every point about the centre; on a screen (y down) a positive angle turns counter-clockwise, so 90 degrees
/// about (0, 0) takes (1, 0) to (0, −1). Each coordinate of the result is truncated.
void RotatePoints(QPoint* points, int count, int cx, int cy, double angleDegrees);

/// Inside by the even-odd rule, half-open: a point on a left or top edge counts as inside, on a right or bottom edge
/// as outside. No vertices: false.
bool PointInPolygon(int x, int y, const QPoint* vertices, int count);

/// How a view maps a polygon: vertex (vx, vy) lands at (TargetX + (vx − OriginX) × ScaleX, TargetY + (vy − OriginY)
/// × ScaleY), not rounded.
struct PolygonMapping {
    int OriginX = 0;
    int OriginY = 0;
    int TargetX = 0;
    int TargetY = 0;
    double ScaleX = 1;
    double ScaleY = 1;
};
/// PointInPolygon against the mapped vertices.
bool PointInMappedPolygon(int x, int y, const QPoint* vertices, int count, const PolygonMapping& mapping);

/// How an ellipse or rectangle object is hit: its box, whether it is filled, its pen width.
struct ShapeOutline {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    bool Filled = false;
    int PenWidth = 1;
};

/// The distance from the point to the ellipse inscribed in the box, measured on a polygon of the outline (for a
/// filled one, on the spokes from its centre) for every offset up to half the pen width; the smaller, the nearer.
/// 2147483647 for a negative pen width. The segment that would close the polygon back to its first vertex is not
/// measured, so the outline is open there.
double EllipseDistance(int x, int y, const ShapeOutline& shape);

/// The distance from the point to the rectangle's edges, the rectangle shifted diagonally by every offset up to half
/// the pen width; 0 inside a filled one (edges included); 2147483647 for a negative pen width.
double BoxDistance(int x, int y, const ShapeOutline& shape);
