#pragma once

#include "imaging/vector_objects.h"

#include <QPoint>

class TPVBitmap;

// What the left mouse button does in a vector view, and how near a point is to an object, without the view.
//
// The items of MouseInteractVt: one creating or editing item at a time, which ChooseMouseInteractVt picks from a new
// set, and miUnStampMode beside it (a click without a drag creates nothing). The measuring items miArea and miLineLen
// work on the view's own polygon selection.

enum TPVMouseInteractVtItem : unsigned {
    miPutLine = 1u << 0,
    miPutBox = 1u << 1,
    miPutEllipse = 1u << 2,
    miPutBitmap = 1u << 3,
    miPutText = 1u << 4,
    miObjectSelect = 1u << 5,
    miPutRuler = 1u << 6,
    miPutPolyLine = 1u << 7,
    miArea = 1u << 8,
    miLineLen = 1u << 9,
    miDragLen = 1u << 10,
    miPutAngle = 1u << 11,
    miPutMemo = 1u << 12,
    miPutLineLabel = 1u << 13,
    miPutExtendedObject = 1u << 14,
    miEditPolyline = 1u << 15,
    miUnStampMode = 1u << 16,
};
using TPVMouseInteractVt = unsigned;

/// The set that results from asking for value while current is set: the first item of value that is new, in the
/// order miArea, miLineLen, miPutLine, miPutLineLabel, miPutBox, miPutEllipse, miPutBitmap, miPutText, miPutMemo,
/// miObjectSelect, miDragLen, miPutRuler, miPutPolyLine, miPutAngle, miPutExtendedObject, miEditPolyline, becomes the
/// only one; with none new, value as it is. miUnStampMode always comes from value.
TPVMouseInteractVt ChooseMouseInteractVt(TPVMouseInteractVt current, TPVMouseInteractVt value);

/// The distance of the point (bitmap pixels of the object's layer) from the object: 0 on or inside what is filled,
/// else how far from its outline; -1 for kinds that are no objects. picture is a picture object's bitmap (its alpha
/// makes transparent pixels far, 1000).
double ObjectDistance(const TPVVObject& object, int x, int y, TPVBitmap* picture);

/// A polyline's stored point scaled into the object's box.
QPoint PolylinePointInBox(const TPVVObject& object, QPoint stored);
/// The scales from stored points to the box: (X2 - X1) / (PointsRight - PointsLeft), 1 where that width is 0.
QPointF PolylineScale(const TPVVObject& object);
