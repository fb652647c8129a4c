#pragma once

#include <QPoint>

// Distances from a point to lines, segments and polylines, for hit-testing lines and vector objects in a view. The
// differences of coordinates, their squares and products are taken wide enough never to overflow, so a point tens of
// thousands of pixels from a line still measures true; a segment's end beyond 45000 pixels on either axis from the
// point measures as "far", 1000000, which callers take as a miss.

/// The value for a point too far from a segment to hit it, and for a measurement that failed.
inline constexpr double kFarDistance = 1000000;

/// The Euclidean distance between two points.
double PointDistance(int x1, int y1, int x2, int y2);
/// The distance from P to the infinite line through two points; kFarDistance when the points are the same.
double PointToLineDistance(int px, int py, int x1, int y1, int x2, int y2);
/// The distance from P to the segment: the perpendicular distance where P projects inside it, else the distance to
/// the nearer end when that end is within 45000 pixels on both axes, else kFarDistance.
double PointToSegmentDistance(int px, int py, int x1, int y1, int x2, int y2);

/// A polyline in picture coordinates and how a view shows it: each point maps to
/// Round((X − SrcX) × ScaleX + DstX), Round((Y − SrcY) × ScaleY + DstY).
struct PolylineInView {
    const QPoint* Points = nullptr;
    int Count = 0;
    int SrcX = 0;
    int SrcY = 0;
    int DstX = 0;
    int DstY = 0;
    double ScaleX = 1;
    double ScaleY = 1;
    int Width = 1;        ///< The pen width in view pixels.
    bool Closed = false;  ///< Whether the last point joins the first.
};
/// The smallest distance from P, in view coordinates, to the segments of the mapped polyline; kFarDistance when it has
/// no points; a closed line also measures from its last point back to the first. A pen wider than 1 is measured as the
/// segment shifted by every offset up to half the width on both axes.
double PointToPolylineDistance(int px, int py, const PolylineInView& line);
