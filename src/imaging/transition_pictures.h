#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/transition_helpers.h"

#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

class TPVBitmap;
class TPVTransitionEffects;

// The pictures a transition step works on, and the small pixel tools the effect families share: block copies and
// stretches between the three pictures, colour washes and the shading of a band of columns or rows.
//
// All three pictures are pv24RGB of the same size with their rows in one block (as a picture in memory keeps them),
// row 0 being the top row. Block copies clip like a device copy: the part of a block that lies outside either picture
// is left out and the rest keeps its place. A stretch of a block of no size, or into a rectangle of no size, draws
// nothing; a negative destination width or height mirrors the block.

struct TransitionPictures {
    TPVBitmap& source;  ///< the picture at progress 0
    TPVBitmap& target;  ///< the picture at progress 1024
    TPVBitmap& frame;   ///< the picture the effects draw into
    int width = 0;      ///< of all three
    int height = 0;
    TColor background = 0;   ///< what fades and shades go towards
    bool alternate = false;  ///< the AlternateTransitions of the frame's settings
    /// The engine the pictures are of, which counts the passes of the effects' loops; none outside an engine.
    TPVTransitionEffects* engine = nullptr;
};

/// The engine's three pictures, its frame size, its background and the settings' AlternateTransitions. The frame's
/// painter is ended first, so that the rows hold everything drawn so far.
TransitionPictures PicturesOf(TPVTransitionEffects& engine);

/// Copies source's block (sx, sy, w, h) to (dx, dy) of dest. Source and dest may be the same picture.
void CopyBlock(TPVBitmap& dest, int dx, int dy, TPVBitmap& source, int sx, int sy, int w, int h);
/// Copies the whole of source onto dest.
void CopyWhole(TPVBitmap& dest, TPVBitmap& source);
/// Stretches source's block (sx, sy, sw, sh) into (dx, dy, dw, dh) of dest with smooth filtering; a negative dw or dh
/// mirrors it into the span that ends at dx or dy. Source and dest may be the same picture.
void StretchBlock(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh);
/// Stretches source's block src into the edges (left, top, right, bottom) of dest, mirrored left to right when
/// mirrorH, top to bottom when mirrorV: a mirrored side reaches from one pixel before the first edge to one pixel past
/// the second. src is first limited to the source.
void StretchMirrored(TPVBitmap& dest, int left, int top, int right, int bottom, TPVBitmap& source, QRect src,
                     bool mirrorH, bool mirrorV);
/// Copies source onto dest wherever the region (in picture pixels) covers. DrawThroughRegion is this on the engine's
/// pictures.
void CopyThroughRegion(TPVBitmap& dest, TPVBitmap& source, const QRegion& region);
/// Fills the block (x, y, w, h), clipped to the picture, with the colour. The picture's FillRect stays apart from it:
/// it draws through the picture's painter and so keeps to the painter's clip.
void FillBlock(TPVBitmap& dest, int x, int y, int w, int h, TRGB colour);
/// Washes the block (x, y, w, h), clipped, with the colour at a constant opacity 0 to 255: each byte becomes
/// (byte × (255 − opacity) + colour × opacity + 127) / 255. DrawAlphaRect is this on the engine's pictures.
void WashBlock(TPVBitmap& dest, int x, int y, int w, int h, TRGB colour, int opacity);
/// out[i] = (a[i] × (1024 − w) + b[i] × w) >> 10 for n bytes, w 0 to 1024; out may be a or b.
void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n, int w);
/// A row of width pixels of the colour, for blending towards it with BlendBytes.
std::vector<std::uint8_t> ColourRow(TRGB colour, int width);
/// Moves every byte of the columns [from, to) (rows when rows is set) towards the colour:
/// (pixel × weight + colour × (1024 − weight)) >> 10, weight 0 to 1024.
void ShadeBand(TPVBitmap& dest, bool rows, int from, int to, TRGB colour, int weight);
/// The same on the picture rows firstRow .. endRow - 1 only, for a step that shares its rows out among the cores.
void ShadeBand(TPVBitmap& dest, bool rows, int from, int to, TRGB colour, int weight, int firstRow, int endRow);
