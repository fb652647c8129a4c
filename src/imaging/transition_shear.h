#pragma once

#include "imaging/transition_picture.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <vector>

// Rectangles of a transition picture drawn into parallelograms (a shear, a turn, a scale: any affine mapping) onto
// another picture without smoothing, by a row walk of our own: the same bytes as TPVTransitionPicture's
// DrawPictureMapped without smoothing, at a small part of its cost, for the effects that draw many such tiles a step.
//
// The walk reproduces Qt's plain drawing of a transformed image as it shows in its results (on the pictures' images,
// rows in memory order):
// - which destination pixels: the rectangle's corners are mapped and cut to 1/64 of a pixel (towards zero); each edge
//   covers the rows whose centres lie below its upper end and not below its lower end, and crosses them at a point
//   kept in 16.16 fixed point, found at its first row and moved on by its slope (cut to 16.16) a row; the point is
//   held inside the picture's columns, and a row's pixels run from the whole part of one crossing (plus half a pixel)
//   to that of the next wherever the edges crossed so far wind round it;
// - which source pixel: the inverse of the mapping, taken after a shift of 1/65536 of a source pixel, gives at the
//   centre of a run's first pixel a 16.16 position (cut towards zero), moved on by the inverse's first column (cut
//   to 16.16) a pixel and taken afresh every 2048 pixels; its whole part, held inside the source rectangle, is the
//   pixel.
// A tile partly outside the source loses that part, in the parallelogram as in the tile. Mappings outside what the
// walk reproduces (not affine, no inverse, a nearly flat parallelogram, a huge scale, corners more than 4096 pixels
// outside the destination) are drawn by Qt itself, so the bytes are the same in every case.

/// The mapping that takes a source rectangle onto the parallelogram of its upper-left, upper-right and lower-left
/// corners.
QTransform ParallelogramMapping(const QRectF& source, QPointF upperLeft, QPointF upperRight, QPointF lowerLeft);

/// One rectangle of the source picture (picture coordinates, whole pixels) and the mapping from the source's picture
/// coordinates to the destination's that draws it.
struct TPVShearedTile {
    QTransform Mapping;
    QRect SourceRect;
};

/// Draws the tiles of source onto dest in their order, nearest pixel, as DrawPictureMapped without smoothing draws
/// each on a picture with no clipping (a painter begun on dest is ended first, which also drops its clipping). The
/// rows are shared out over the processor's cores. The source must be another picture than dest. Returns how many
/// of the tiles the walk drew (the others Qt drew).
int DrawShearedTiles(TPVTransitionPicture& dest, const TPVTransitionPicture& source,
                     const std::vector<TPVShearedTile>& tiles);
