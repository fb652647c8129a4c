#pragma once

#include "imaging/bitmap.h"
#include "imaging/colour_helpers.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

// One of the transition engine's three pictures (source, target, frame): 24 bits a pixel (blue, green, red), rows
// padded to 32 bits, all rows in one block with the last row at the lowest address, so that a whole picture is one
// block copy. Row(y) is picture row y, top row 0, as everywhere else in the library.
//
// For drawing with Qt the block is also an image, Image(), whose rows run in memory order: image row 0 is picture
// row Height() - 1. Painter() hides that: it draws in picture coordinates (y down from the top row). Pictures drawn
// into one another go through DrawPicture and DrawPictureMapped, which turn both row orders the right way; a plain
// QPainter::drawImage of another picture's Image() would land upside down.
class TPVTransitionPicture {
public:
    TPVTransitionPicture();
    ~TPVTransitionPicture();
    TPVTransitionPicture(const TPVTransitionPicture&) = delete;
    TPVTransitionPicture& operator=(const TPVTransitionPicture&) = delete;

    /// Gives the picture this size (at least 1 × 1), black. False when the memory cannot be had; the picture is then
    /// 1 × 1.
    bool Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::int64_t RowLen() const { return rowLen_; }

    /// The picture as the library's bitmap (pv24RGB, on this block), for handlers and the library's routines.
    TPVBitmap& Bitmap() { return *bitmap_; }
    /// Picture row y (0 to Height() - 1): Width() pixels of blue, green, red.
    std::uint8_t* Row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
    /// The row table: Rows()[y] is Row(y).
    std::uint8_t* const* Rows() const { return rows_.data(); }
    /// The block, from the last row on: Height() × RowLen() bytes.
    std::uint8_t* Block() const { return rows_.empty() ? nullptr : rows_.back(); }

    /// The block as an image in memory order (see above).
    const QImage& Image() const { return image_; }
    /// A copy the right way up, which outlives the picture.
    QImage ToImage() const;

    /// A painter on the picture in picture coordinates, begun on first use and kept until EndPainting. Row writes
    /// may be mixed with it.
    QPainter& Painter();
    void EndPainting();

    /// Copies a picture of the same size in one block.
    void CopyFrom(const TPVTransitionPicture& source);
    /// Copies the picture rows from to from + count - 1 of a picture of the same size.
    void CopyRowsFrom(const TPVTransitionPicture& source, int from, int count);
    /// Draws the source rectangle of a picture into the destination rectangle (picture coordinates of each),
    /// scaled to fit; smooth scaling when asked. Clipping set on Painter() applies.
    void DrawPicture(const TPVTransitionPicture& source, const QRectF& dest, const QRectF& sourceRect,
                     bool smooth = false);
    /// Draws the source rectangle of a picture through a mapping from the source's picture coordinates to this
    /// picture's (a rotation, a parallelogram of three corners, a perspective). Clipping set on Painter() applies.
    /// The source must be another picture: to move this picture's own content, copy rows.
    void DrawPictureMapped(const TPVTransitionPicture& source, const QTransform& mapping, const QRectF& sourceRect,
                           bool smooth = false);
    /// Fills a rectangle of picture coordinates with a colour (system colours resolved).
    void FillRect(const QRect& rect, TColor color);
    /// Draws this picture the right way up on a painter at (0, 0), one picture pixel to a painter unit.
    void DrawTo(QPainter& painter) const;

    /// The transform from picture coordinates to the image's (memory order) coordinates, and back: its own inverse.
    QTransform RowOrder() const { return QTransform(1, 0, 0, -1, 0, height_); }

private:
    void Attach();

    int width_ = 0;
    int height_ = 0;
    std::int64_t rowLen_ = 0;
    std::vector<std::uint8_t> block_;
    std::unique_ptr<TPVBitmap> bitmap_;
    std::vector<std::uint8_t*> rows_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};
