#include "imaging/bitmap.h"
#include "imaging/canvas_size.h"
#include "imaging/library_context.h"
#include "imaging/picture_flip.h"
#include "imaging/shear_rotation.h"

#include <algorithm>
#include <cstdint>

// Changes of the picture as a whole: its canvas, a rectangle moved inside it, mirrors and turns. The pixel work is
// that of the canvas, mirror and rotation routines; these methods choose among them.
//
// Resize does not go through its two halves: moving the picture into place, resizing the storage and moving it again
// would rebuild the rows twice and copy the picture through a temporary for each axis that moves. The canvas routine
// allocates the new canvas once, fills it once and copies the old picture into it once, with the same result. The
// halves stay for callers that change the size themselves in between.

void TPVBitmap::Resize(int newWidth, int newHeight, double background, int alpha, std::uint8_t horzAlign,
                       std::uint8_t vertAlign)
{
    ResizeCanvas(*this, newWidth, newHeight, background, alpha, horzAlign, vertAlign);
}

void TPVBitmap::MoveRegion(int x1, int y1, int x2, int y2, int dstX, int dstY, double value, bool fillSource)
{
    if (IsEmpty() || IsVirtual())
        return;
    // Only the part of the rectangle inside the picture moves; a rectangle cut on the left or at the top moves its
    // destination by as much, so that every pixel that moves lands where it would have landed.
    std::int64_t left = std::max(x1, 0), top = std::max(y1, 0);
    const std::int64_t right = std::min<std::int64_t>(x2, width_ - 1);
    const std::int64_t bottom = std::min<std::int64_t>(y2, height_ - 1);
    if (right < left || bottom < top)
        return;
    const std::int64_t toX = std::int64_t{dstX} + (left - x1), toY = std::int64_t{dstY} + (top - y1);
    const auto width = static_cast<int>(right - left + 1), height = static_cast<int>(bottom - top + 1);
    if (toX >= width_ || toY >= height_ || toX + width <= 0 || toY + height <= 0) {
        if (fillSource)
            FillRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
                     value);
        return;
    }
    // Through a copy of the rectangle, so that a destination overlapping the source takes the old pixels even after
    // the source was filled.
    TPVBitmap moved(*context_);
    moved.MemoryThreshold = MemoryThreshold;
    if (!moved.Allocate(width, height, GetPixelFormat()))
        return;
    CopyRectTo(moved, static_cast<int>(left), static_cast<int>(top), 0, 0, width, height);
    if (fillSource)
        FillRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
                 value);
    moved.CopyRectTo(*this, 0, 0, static_cast<int>(toX), static_cast<int>(toY), width, height);
}

void TPVBitmap::PlaceBeforeShrink(int newWidth, int newHeight, std::uint8_t horzAlign, std::uint8_t vertAlign,
                                  double value)
{
    const int width = GetWidth(), height = GetHeight();
    if (newWidth < width) {
        const int cut = width - newWidth;
        if (horzAlign == 1)
            MoveRegion(cut / 2, 0, cut / 2 + newWidth - 1, height - 1, 0, 0, value, true);
        else if (horzAlign == 2)
            MoveRegion(width - newWidth, 0, width - 1, height - 1, 0, 0, value, true);
    }
    if (newHeight < height) {
        const int cut = height - newHeight;
        if (vertAlign == 1)
            MoveRegion(0, cut / 2, width - 1, cut / 2 + newHeight - 1, 0, 0, value, true);
        else if (vertAlign == 2)
            MoveRegion(0, height - newHeight, width - 1, height - 1, 0, 0, value, true);
    }
}

void TPVBitmap::PlaceAfterGrow(int oldWidth, int oldHeight, std::uint8_t horzAlign, std::uint8_t vertAlign,
                               double value)
{
    const int width = GetWidth(), height = GetHeight();
    if (oldWidth < width) {
        FillRect(oldWidth, 0, width - 1, height - 1, value);
        if (horzAlign == 1)
            MoveRegion(0, 0, oldWidth - 1, oldHeight - 1, (width - oldWidth) / 2, 0, value, true);
        else if (horzAlign == 2)
            MoveRegion(0, 0, oldWidth - 1, oldHeight - 1, width - oldWidth, 0, value, true);
    }
    if (oldHeight < height) {
        FillRect(0, oldHeight, width - 1, height - 1, value);
        if (vertAlign == 1)
            MoveRegion(0, 0, width - 1, oldHeight - 1, 0, (height - oldHeight) / 2, value, true);
        else if (vertAlign == 2)
            MoveRegion(0, 0, width - 1, oldHeight - 1, 0, height - oldHeight, value, true);
    }
}

void TPVBitmap::Flip(std::uint8_t direction)
{
    FlipBitmap(*this, direction);
}

void TPVBitmap::Rotate(std::uint8_t quality, TColor background, double angle)
{
    RotateEx(quality, background, angle, nullptr, {});
}

void TPVBitmap::RotateEx(std::uint8_t quality, TColor background, double angle, void* sender,
                         const TPVProgressEvent& onProgress)
{
    // Quality 0, and every format but pv24RGB and pv1g, turn by nearest pixel; whole quarter turns, quality 1 and
    // pv1g pictures by shears; the rest with the filter that the quality names. A quality above 3 names no filter,
    // and the filtered turn would leave such a picture black, so it turns by shears as quality 1 does.
    RotatePicture(*this, angle, quality, background, onProgress, sender);
}
