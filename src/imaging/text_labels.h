#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/raster_canvas.h"

#include <QFont>
#include <QString>

class RasterImage;

// Framed text boxes that views put over a picture: a measurement label, whose pixels beneath are saved so that the
// caller can restore them when the label moves, and a translucent information box.
//
// Both place a text of width tw and height th in a box of tw + 12 by th + 12 from the corner (x, y): the filled part
// runs from (x + 6, y + 6) to the box's far corner (exclusive), the frame around it ends one pixel inside that corner,
// and the text starts at (x + 9, y + 9).

/// The colours of the frame's light edges (white) and dark edges (grey).
inline constexpr TColor kLabelLightEdge = 0xFFFFFF;
inline constexpr TColor kLabelDarkEdge = 0x808080;

struct TextLabel {
    QString Text;
    QFont Font;
    TColor FontColor = 0;
    RasterBrush Brush;
    /// The area the box must stay inside.
    int AreaWidth = 0;
    int AreaHeight = 0;
    TColor TopLeftColor = kLabelLightEdge;
    TColor BottomRightColor = kLabelDarkEdge;
};

/// Draws the label's box on the canvas at (x, y), moved into the area: x and y are first raised to at least 0, then
/// lowered to at most the area's size − 1 − the box's size, and handed back so. A text too wide or tall for the area
/// therefore puts the box at a negative place. Before drawing, saveBitmap becomes a 24-bit copy of the canvas
/// pixels under the whole box (black where they lie outside the canvas). The canvas keeps the label's font and brush.
void DrawTextLabel(RasterCanvas& canvas, int& x, int& y, const TextLabel& label, RasterImage& saveBitmap);

/// Draws an information box on the canvas at (x, y), raised to at least 0 and handed back so: Text in black 9-point
/// Arial on pale yellow, translucent where the smooth drawing is enabled, in a white and grey frame. The box is as
/// wide as the wider of text and widthText. The canvas keeps the box's font and a clear brush of its colour.
void DrawInfoBox(RasterCanvas& canvas, int& x, int& y, const QString& text, const QString& widthText);
