#pragma once

#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The geometry of the vector objects that have a shape of their own, in drawing pixels: arrow heads, the ticks and
// numbers of a graduated ruler, the bars and the upright label of a labelled ruler, the value and arc of an angle, the
// places of characters written along a path, and where a text sits in its box. The drawing routines draw what these
// compute; keeping them apart lets the arithmetic be checked without pixels.
//
// Angles: the "direction" of a line is counter-clockwise from the positive x axis with y up (as a reader sees the
// screen), from 0 to 2π; escapements are tenths of a degree counter-clockwise.

/// The three corners of an arrow head at the line end e with the other end o: shape 1 has its base on the end and its
/// tip length inside the line, shape 2 its tip on the end and its base length inside. Each offset is rounded on its
/// own. None for other shapes or a line of no length.
std::optional<std::array<QPoint, 3>> ArrowHeadPoints(QPoint e, QPoint o, int shape, int width, int length);

/// One tick of a graduated ruler: the line from A to B through the point at Index tenths of a unit; End is B, the end
/// on the side of the ruler's normal. Ticks at whole units carry the Number.
struct TPVRulerTick {
    QPoint A;
    QPoint B;
    int Index = 0;
    int HalfLength = 0;
    std::optional<int> Number;
};

/// The ruler's line as its drawing needs it.
struct TPVRulerGeometry {
    double Direction = 0;  ///< Of the line from its start to its end, 0 .. 2π.
    double Normal = 0;     ///< q: the ticks' direction on the screen (y down).
    bool Steep = false;    ///< The line runs down to the right or up to the left.
    double Length = 0;     ///< G, in drawing pixels.
};
TPVRulerGeometry RulerGeometry(QPoint start, QPoint end);

/// The ticks of a graduated ruler from start to end at the zooms, with the unit factors of its unit. A tenth of a
/// unit is zoomX / (10 fx) drawing pixels across and zoomY / (10 fy) down; no tick when either is below one drawing
/// pixel (so a ruler in nanometres never draws millions of them) or a factor is 0.
std::vector<TPVRulerTick> RulerTicks(QPoint start, QPoint end, double zoomX, double zoomY, double fx, double fy);
/// The top left of a ruler number whose text is textHeight high and twice halfWidth wide, beside the tick end.
QPoint RulerNumberPosition(const TPVRulerGeometry& ruler, QPoint tickEnd, int textHeight, int halfWidth);

/// The label of a labelled ruler (types 1, 2 and 3): the text's direction on the screen (clockwise, y down), never
/// upside down; whether the text was turned; and its top left for a text width.
struct TPVRulerLabel {
    double TextAngle = 0;  ///< s, clockwise on the screen.
    int Escapement = 0;    ///< −s in tenths of a degree, 0 .. 3599.
    bool Turned = false;   ///< The line runs right to left, so the text starts at its far end.
    QPoint Position;       ///< The text's top left.
    QString Text;          ///< With the blank that types 1 and 3 add.
};
TPVRulerLabel RulerLabel(QPoint start, QPoint end, int type, const QString& text, int textWidth);
/// The two ends of the bar across the ruler at point p, of half-lengths hx across and hy down.
std::array<QPoint, 2> RulerBar(const TPVRulerGeometry& ruler, QPoint p, int hx, int hy);

/// The angle in degrees at the vertex from the first arm to the second, 0 to 360: the law of cosines, and 360 minus
/// that when the third point lies on the other side of the first arm. 0 when an arm has no length.
double AngleDegrees(QPoint first, QPoint vertex, QPoint third);
/// The radius of an angle's arc: the smaller of the rounded arm lengths, each divided by 4.
int AngleArcRadius(QPoint first, QPoint vertex, QPoint third);

/// One character placed along a path.
struct TPVPathChar {
    int Index = 0;       ///< Into the text.
    QPointF Point;       ///< Its baseline centre.
    int Escapement = 0;  ///< Tenths of a degree.
};
/// Walks the path (drawing pixels) and places the characters one advance apart, the advance being the path's length
/// over the number of characters, rounded; those left when the path ends are not placed. With charAngle −10 each
/// character follows the path's direction, else it takes charAngle.
std::vector<TPVPathChar> PlaceTextAlongPath(const std::vector<QPointF>& path, int charCount, int charAngle);

/// The offsets of a text of width cx and height cy turned by angle degrees in a box of width by height, for TextAlign
/// 0 (left), 1 (right), 2 and 3 (centred). margin is the pen's zoomed margin (0 without a visible pen); flip180 aligns
/// a text turned by exactly 180 degrees from the other side.
QPoint TextOffsetInBox(int align, double angle, double cx, double cy, int width, int height, int margin, bool flip180);
/// The far corner of an AutoSize text box from its left top.
QPoint AutoSizeTextCorner(QPoint leftTop, double angle, double cx, double cy);

/// The box of a line label of cx by cy at the label point, reaching away from the reference end.
struct TPVLabelBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TPVLabelBox LineLabelBox(QPoint label, QPoint reference, int cx, int cy);
/// The text's offsets inside a label box.
QPoint LineLabelTextOffset(int align, double angle, int cx, int cy, int boxWidth, int boxHeight);
