#pragma once

#include "imaging/progress_record.h"

class TPVBitmap;

// Minimum and maximum filters over a square window, and their open and close combinations, on a rectangle of a
// picture (x1, y1 inclusive; x2, y2 exclusive, clamped to the picture).
//
// Each pixel takes the colour of the window pixel whose grey level (the settings' weights) is the smallest (minimum)
// or the largest (maximum), the first in row order on ties; the window is clamped into the rectangle. A minimum whose
// window is all white, or a maximum whose window is all black, leaves the pixel's own colour. Each pass reads a copy
// of the rectangle taken at its start. The extremes run along the rows and then along the columns, so a pixel costs
// the same whatever the radius.

enum TMorphMode {
    kMorphMaximum = 0,  ///< Dilate.
    kMorphMinimum = 1,  ///< Erode.
    kMorphOpen = 2,     ///< Minimum, then maximum.
    kMorphClose = 3,    ///< Maximum, then minimum.
};

/// Dispatches a pv1g picture to MorphFilter1 and a pv24RGB one to MorphFilter24; other formats and modes do nothing.
/// A negative radius leaves every pixel unchanged.
void MorphFilter(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                 const TPVProgressEvent& onProgress = {}, void* sender = nullptr);
void MorphFilter24(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                   const TPVProgressEvent& onProgress = {}, void* sender = nullptr);
/// Set bits count as grey 255, clear bits as 0.
void MorphFilter1(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                  const TPVProgressEvent& onProgress = {}, void* sender = nullptr);
