#pragma once

#include <QPoint>
#include <QSize>

#include <vector>

class QRandomGenerator;
class RasterImage;
class TPVBitmap;

// Where and how big a picture is drawn, turning a picture upright by its EXIF orientation, Bézier points, bell curves,
// two grey background patterns, and the grey colour table of raster images. (The RGB and YCbCr conversions live with
// the colour models, the cosine ramp in cosine_ramp.h.)
//
// Every rounding is to the nearest whole number with halves to the even one, as everywhere in the library.

/// A rectangle of pixels: right and bottom lie just past the picture (right = left + width).
struct PictureRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

/// Where to draw a picture of imageWidth x imageHeight in a box of boxWidth x boxHeight whose top-left corner is
/// (x, y). Without fill the picture fits into the box, with fill it covers it. It is scaled to the box's width or
/// height when it is larger and allowShrink is set, or smaller and allowEnlarge is set; otherwise it keeps its size. A
/// maxCropPercent above 0 lets it grow along the fitted side until that share of it lies outside the box (100: as far
/// as the other side allows), while the other side always stays inside. A size of 0 anywhere gives (x, y, 0, 0).
PictureRect CalcImageRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight, int x, int y, bool allowEnlarge,
                          bool allowShrink, bool centerH, bool centerV, int maxCropPercent, bool fill);
/// CalcImageRect into the box's rectangle.
PictureRect CalcImageRectInBox(int imageWidth, int imageHeight, const PictureRect& box, bool allowEnlarge,
                               bool allowShrink, bool centerH, bool centerV, int maxCropPercent, bool fill);
/// The size of the picture fitted into a box at the origin: it may always shrink, it enlarges only when asked.
QSize GetFittedSize(int imageWidth, int imageHeight, int boxWidth, int boxHeight, bool allowEnlarge, bool fill);

/// Turns the picture and its alpha channel upright as the EXIF orientation value (1 to 8) asks: 2 mirrors left-right,
/// 3 turns by half, 4 flips top-bottom, 5 transposes, 6 turns clockwise, 7 transverses, 8 turns counter-clockwise.
/// Other values leave it alone.
void ApplyOrientation(TPVBitmap& bitmap, int orientation);

/// Count points of the cubic Bézier curve from p0 to p3 with the control points p1 and p2, at t = 1/count, 2/count,
/// ..., 1: p0 is not among them, p3 is the last. Nothing for a count of 0 or less.
std::vector<QPoint> BezierPoints(QPoint p0, QPoint p1, QPoint p2, QPoint p3, int count);

/// Count values of a bell curve over -1 .. just below 1, scaled so that its highest value is high; they fall towards
/// low at both ends. A larger sigma gives a narrower bell.
std::vector<double> GaussianRamp(int count, int low, int high, double sigma);

/// Makes the image width x height, 24 bits, with rows repeating the greys 240, 251, 255, 251 from the top.
void PaintStripedBackground(RasterImage& bitmap, int width, int height);
/// Makes the image width x height, 24 bits, a light grey band brightest in the middle with short horizontal streaks
/// of a random offset from 0 to 10. The streaks come from random (the global generator when null).
void PaintBrushedBackground(RasterImage& bitmap, int width, int height, QRandomGenerator* random = nullptr);

/// Gives an image of 8 bits or fewer the grey colour table (entry i is grey i); other depths have no table.
void SetGrayPaletteVcl(RasterImage& bitmap);
/// Whether every entry of the image's colour table (up to 256) is the grey of its own index; true without a table.
bool IsGrayPaletteVcl(const RasterImage& bitmap);
/// The colour table of an 8-bit image becomes the palette of a pv8p picture; nothing for other pairs.
void CopyVclPaletteTo(const RasterImage& bitmap, TPVBitmap& dest);
