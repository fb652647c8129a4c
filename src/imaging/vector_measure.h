#pragma once

#include "imaging/vector_objects.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// The arithmetic of measuring in a vector view, without the view: the size of a picture pixel in a unit, the number
// text of a measured value, the area and length of a polygon selection, the length of a dragged line and the place of
// the hint box that shows the value. Rulers and angles write their values with the same number text.
//
// A polygon selection may hold several polygons: a point whose X is kPolygonSeparator ends one and starts the next.
// Each polygon is closed from its last point back to its first for the area.

/// The X that separates two polygons of one selection.
inline constexpr int kPolygonSeparator = 1048575;

/// What a measured value is: an area or a length.
enum TPVVValType { pvvtAREA = 0, pvvtLENGTH = 1 };

/// The size of one picture pixel in a unit, horizontally and vertically.
struct TPVUnitFactors {
    double X = 1;
    double Y = 1;
};

/// The size of a pixel in the unit at the resolutions (dots per inch), times scaleFactor. Pixels are 1 × scaleFactor;
/// a resolution of 0 or less gives factors of 0 for the other units.
TPVUnitFactors GetUnitFactors(int unit, double dpiX, double dpiY, double scaleFactor);

/// The value rounded to precision significant digits with exactly digits decimals, the locale's decimal separator,
/// no thousands separators (scientific notation when the whole part needs more than precision digits).
QString MeasureNumberText(double value, int digits, int precision);
/// The number text, a blank and the unit's name from the settings; an area adds "²". A unit outside the eleven
/// names none.
QString MeasureValueText(double value, int unit, bool area, int digits, int precision);

/// The area of the polygons in square units: the absolute value of half the signed shoelace sum over every polygon,
/// so that polygons of opposite orientation subtract. 0 with two points or fewer.
double PolygonSelectionArea(const std::vector<QPoint>& points, TPVUnitFactors factors);
/// The length of the polygons in units. Every polygon before a separator is closed; the last one is closed when the
/// selection is finished and has more than two points. While it is being drawn, the distance from its last point to
/// the mouse (picture pixels) is added.
double PolygonSelectionLength(const std::vector<QPoint>& points, TPVUnitFactors factors, bool finished,
                              std::optional<QPointF> mouse);
/// The length of a line dragged from press to now (client pixels) at the zooms (percent); a click measures one pixel.
double DragLength(QPoint press, QPoint now, TPVUnitFactors factors, double zoomX, double zoomY);

/// The corner of the hint box (its text width by height) asked for at (x, y): not below 0 and moved left and up so
/// that the box of text + 12 by text + 12, whose frame ends a pixel inside, stays within the view.
QPoint PlaceMeasureHint(int x, int y, QSize text, int viewWidth, int viewHeight);
