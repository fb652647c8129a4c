#pragma once

class TPVBitmap;

// The smooth stretch of the transitions, done on the rows themselves: the bytes that QPainter::drawImage with
// SmoothPixmapTransform gives when it draws a block of one 24-bit picture into a rectangle of another, each picture
// seen through the order in which it keeps its rows (as StretchBlock maps them), made without a painter, with column
// and row tables made once and the rows shared out among the cores.
//
// The painter's way, as drawing and comparing shows it, in the coordinates of the images as they lie in memory:
// - It fills the rectangle that the block maps onto, its edges rounded to whole pixels and limited to the
//   destination, row by row, each row in pieces of at most 2048 pixels.
// - Each piece places its first pixel anew: the pixel's centre is taken back through the inverse of the mapping
//   (moved by 1/65536 of a pixel beforehand), scaled by 65536 and truncated, less half a pixel; the next pixels add
//   the inverse scale truncated to a 65536th, so the error of the truncation grows along the piece. Rows are placed
//   the same way.
// - A position gives a first pixel (its integer part) and a weight of the next one (the top 8 bits of its fraction).
//   A first pixel before the block or at its last pixel or beyond takes that edge pixel alone.
// - The two rows are blended first, (top × (256 − w) + bottom × w) >> 8, then the two columns of that result the same
//   way; both shifts drop the remainder.
// That arithmetic holds while the inverse scale lies between 1/256 and 100 and the inverse offset below 10,000
// pixels; beyond it the painter samples with floating point, and the caller draws with the painter.

/// Stretches source's block (sx, sy, sw, sh) into (dx, dy, dw, dh) of dest, a negative dw or dh mirroring it into
/// the span that ends at dx or dy, with the bytes of the painter's smooth drawing described above. Both pictures are
/// pv24RGB with their rows in one block; source and dest may be the same picture. Returns false, having drawn
/// nothing, where the painter's fixed-point arithmetic does not hold, where a picture's rows are not in one block, and
/// for a block of the rectangle's own size, which the painter copies without sampling (see CopyBlock).
bool StretchSmoothly(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw,
                     int sh);
