#pragma once

#include <QRect>

#include <memory>

class TPVBitmap;

// Drawing a pv24RGB picture into a convex quadrilateral of another through a perspective mapping: the source's
// top-left, top-right, bottom-right and bottom-left corners land on the corners 0 to 3. The transitions' page flips,
// cube faces and reflections are drawn this way.
//
// Each target pixel of the corners' bounding box (clipped to the target) is mapped back into the source; a pixel
// that falls outside the source is left as it was. Blending draws onto the target's pixels with an alpha of at most
// opacity (the source's alpha where smaller); copying writes the source pixel and puts the alpha into the target's
// alpha channel. With low and high both 0 or more the alpha also fades from the top of the source to its bottom (from
// the bottom to the top when corner 0 lies below corner 3, a flipped reflection) and is clamped into low .. high.
//
// The target's rows are shared out among the cores (row_bands.h) when both pictures and their alpha channels may be
// reached from several threads; each row is drawn alone, so the bytes are the same however many bands there are.

/// Nothing is drawn for an opacity of 0, when x0 = x1 or y2 = y0, when the largest corner x or y is -1, or when the
/// corners make no quadrilateral. Both pictures must be pv24RGB; others are left alone.
void DrawProjected(TPVBitmap& source, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                   int low, int high, bool blend, int opacity);
/// The same with the rectangle of the source (clipped to it) in the source's place, as if it were a picture of its
/// own: the page flips draw halves of their pictures this way without copying them.
void DrawProjected(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2,
                   int y2, int x3, int y3, int low, int high, bool blend, int opacity);
/// A blending DrawProjected set up once (the corners' mapping, the source's rows, and its alpha channel made as
/// DrawProjected makes it) and drawn a band of target rows at a time, for a caller that shares a frame's rows out
/// itself and does several things to each band in turn. Rows drawn this way get the same bytes as from DrawProjected.
class TPVProjectedBlend {
public:
    TPVProjectedBlend(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2,
                      int y2, int x3, int y3, int low, int high, int opacity);
    ~TPVProjectedBlend();
    TPVProjectedBlend(const TPVProjectedBlend&) = delete;
    TPVProjectedBlend& operator=(const TPVProjectedBlend&) = delete;

    /// Draws the target rows first .. end - 1, all on the calling thread. Bands of different rows may be drawn on
    /// several threads at once when SafeFromThreads.
    void DrawRows(int first, int end) const;
    /// Whether the source and its alpha channel may be read from several threads at once (row_bands.h).
    bool SafeFromThreads() const;

private:
    class Drawing;
    std::unique_ptr<Drawing> drawing_;
};
