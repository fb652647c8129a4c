#pragma once

#include "imaging/progress_record.h"

class TPVBitmap;

// Sharpening with an unsharp mask, cropping to a rectangle or to the opaque part of a picture, and turning a picture's
// corners transparent along rounded curves: the plain routines behind the processing component's operations.

/// An inclusive rectangle: Right and Bottom are the last column and row in it.
struct InclusiveBox {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    friend bool operator==(const InclusiveBox&, const InclusiveBox&) = default;
};

/// Sharpens the rectangle (x1, y1 inclusive, x2, y2 exclusive, clamped to the picture) of a pv24RGB picture: each
/// channel p becomes ClampToByte(Trunc((p − M) × intensity / 10 + p)), M the integer mean over the box of
/// neighbourhood div 2 pixels around it (cut at the picture's edges) without the pixel's own row and column. Where the
/// box leaves no pixel to sum (a neighbourhood of 0 or 1, a picture one pixel wide or high) the pixel stays as it is,
/// and so does every pixel outside the rectangle. Reports after each row. The mean comes from running sums, so the
/// time does not grow with the neighbourhood.
void SharpenRect(TPVBitmap& bitmap, int x1, int y1, void* sender, const TPVProgressEvent& onProgress, int neighbourhood,
                 int intensity, int y2, int x2);

/// The smallest box holding every pixel whose alpha is not 0; the whole picture without an alpha channel, and an empty
/// box (Left = width, Right = −1, Top = height, Bottom = −1) when every alpha is 0.
InclusiveBox GetAlphaBoundingBox(TPVBitmap& bitmap);

/// The part of the inclusive rectangle that lies in the picture; empty when none (also when x2 < x1 or y2 < y1).
InclusiveBox ClipCropBox(TPVBitmap& bitmap, int x1, int y1, int x2, int y2);

/// Keeps only the inclusive rectangle, clipped to the picture, with its palette and alpha channel. False, with the
/// picture unchanged, when nothing of it lies in the picture or the smaller picture cannot be had.
bool CropBitmap(TPVBitmap& bitmap, int x1, int y1, int x2, int y2);

/// Makes the four corner areas outside quarter curves of cornerWidth × cornerHeight transparent, creating the alpha
/// channel when the picture has none. Nothing for an empty picture or a corner size of 0.
void RoundCorners(TPVBitmap& bitmap, int cornerWidth, int cornerHeight);
