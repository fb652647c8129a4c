#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/progress_record.h"

#include <cstdint>

class TPVBitmap;

// Rotation of a picture about its centre by an angle in degrees. Positive angles turn the picture counter-clockwise
// on the screen (rows run downwards), and the canvas grows so that the whole turned picture fits.
//
// Every general path maps backwards: each target pixel (i, j) looks up its source position
//   x = (i - tcx) cos r - (j - tcy) sin r + scx,   y = (i - tcx) sin r + (j - tcy) cos r + scy,
// with the centres ((W - 1) / 2, (H - 1) / 2) of target and source. The nearest-pixel rotation rounds the column and
// row terms apart and adds them, so that its result is a sum of rounded parts; the interpolating ones keep doubles.
//
// The two families size their canvas differently, and both sizes are kept, since pictures and layers already turned
// have them: the nearest-pixel rotation turns the picture's extent (W by H), the interpolating ones the distance
// between the outer pixel centres (W - 1 by H - 1). Whole quarter and half turns of the nearest-pixel rotation are
// exact copies of the pixels and keep the picture's Full flag.
//
// The "Into" routines allocate the target and fill it; the others turn a picture in place through a temporary and
// keep its alpha channel as it is (callers turn that separately). The target takes the source's colour profile.

/// The interpolation of the smooth rotations.
enum RotationMode : int {
    kRotateBilinear = 2,
    kRotateBicubic = 3,
};

/// Turns any picture without interpolation into target, which gets the source's format, the turned size and the
/// palette of a pv8p source. Whole multiples of 90 degrees take the exact paths below (0 and 360 copy the picture);
/// other angles fill the target with background (0 for pv1g) where no source pixel lands. Progress after each target
/// row, when the percentage changes.
void RotateInto(TPVBitmap& source, TPVBitmap& target, double background, void* sender,
                const TPVProgressEvent& onProgress, double angle);
/// RotateInto through a temporary, whose image the bitmap then takes.
void RotateNearest(TPVBitmap& bitmap, double background, void* sender, const TPVProgressEvent& onProgress,
                   double angle);
/// An exact quarter turn: the target is as wide as the source is high, and the other way round.
void RotateQuarterInto(TPVBitmap& source, TPVBitmap& target, bool clockwise);
/// An exact half turn: the rows in reverse order, each with its pixels reversed.
void RotateHalfInto(TPVBitmap& source, TPVBitmap& target);

/// Turns a pv24RGB picture with bilinear or bicubic sampling (mode) into a new pv24RGB target. Samples up to one pixel
/// outside the source repeat its border; beyond that they are the background colour (system colours resolved). A
/// source in another format leaves the target alone; another mode leaves the target's pixels black. Progress after
/// every target row.
void RotateSmoothInto(TPVBitmap& source, TPVBitmap& target, TColor background, void* sender,
                      const TPVProgressEvent& onProgress, int mode, double angle);
/// RotateSmoothInto through a temporary, whose image the bitmap then takes.
void RotateFiltered(TPVBitmap& bitmap, TColor background, int mode, void* sender, const TPVProgressEvent& onProgress,
                    double angle);
/// The same for one byte a pixel (an alpha channel, grey or palette indices), into a target of the source's format.
/// Every sample outside the source is the background value.
void RotateSmoothInto8(TPVBitmap& source, TPVBitmap& target, std::uint8_t background, int mode, double angle);
/// RotateSmoothInto8 through a temporary, whose image the bitmap then takes.
void RotateSmooth8(TPVBitmap& bitmap, std::uint8_t background, int mode, double angle);
