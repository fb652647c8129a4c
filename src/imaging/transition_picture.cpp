/*
 * Keeps a 24-bit picture in one memory block, stored bottom row first, and offers it as a bitmap,
 * as row pointers and as a QImage. Attach points all three at the block, so it must run again
 * whenever Resize reallocates. One painter is created on demand and kept until EndPainting; its
 * row-order transform lets callers draw with y running down.
 */
#include "imaging/transition_picture.h"

#include "imaging/bit_helpers.h"

#include <algorithm>
#include <cstring>
#include <new>

TPVTransitionPicture::TPVTransitionPicture() : bitmap_(std::make_unique<TPVBitmap>(0, 0, pvNone))
{
    Resize(1, 1);
}

TPVTransitionPicture::~TPVTransitionPicture()
{
    EndPainting();
}

bool TPVTransitionPicture::Resize(int width, int height)
{
    // The painter must go first: the block it draws into may be freed below.
    EndPainting();
    width = std::max(width, 1);
    height = std::max(height, 1);
    const std::int64_t rowLen = RowBytes(width, 24, 32);
    bool ok = true;
    try {
        // Zeroes every byte, so the picture turns black even when the size stays the same.
        block_.assign(static_cast<std::size_t>(rowLen * height), 0);
    } catch (const std::bad_alloc&) {
        // Falls back to a single pixel, so that the row pointers and the image still have memory
        // behind them, and reports false.
        ok = false;
        width = height = 1;
        block_.assign(static_cast<std::size_t>(RowBytes(1, 24, 32)), 0);
    }
    width_ = width;
    height_ = height;
    rowLen_ = RowBytes(width, 24, 32);
    Attach();
    return ok;
}

void TPVTransitionPicture::Attach()
{
    bitmap_->AttachMemory(block_.data(), width_, height_, pv24RGB, true, false);
    rows_.resize(static_cast<std::size_t>(height_));
    // With a height of 3, row 0 starts at 2 × rowLen_ and row 2 at 0.
    for (int y = 0; y < height_; ++y)
        rows_[static_cast<std::size_t>(y)] = block_.data() + static_cast<std::int64_t>(height_ - 1 - y) * rowLen_;
    // This QImage neither owns nor copies the block, and shows the picture upside down.
    image_ = QImage(block_.data(), width_, height_, static_cast<qsizetype>(rowLen_), QImage::Format_BGR888);
}

QImage TPVTransitionPicture::ToImage() const
{
    // Flips the rows upright; the result has its own memory and outlives a Resize.
    return image_.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}

QPainter& TPVTransitionPicture::Painter()
{
    if (!painter_) {
        // A copy of the image that someone still holds would make the painter draw into a copy of the block.
        if (!image_.isDetached())
            image_ = QImage(block_.data(), width_, height_, static_cast<qsizetype>(rowLen_), QImage::Format_BGR888);
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setTransform(RowOrder());
    }
    return *painter_;
}

// State set on the painter, such as a clip, lasts across Painter() calls and is lost here.
void TPVTransitionPicture::EndPainting()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void TPVTransitionPicture::CopyFrom(const TPVTransitionPicture& source)
{
    if (source.width_ != width_ || source.height_ != height_)
        return;
    // Equal sizes mean equal row lengths, so one copy covers all rows with their padding.
    std::memcpy(block_.data(), source.block_.data(), block_.size());
}

void TPVTransitionPicture::CopyRowsFrom(const TPVTransitionPicture& source, int from, int count)
{
    if (source.width_ != width_ || source.height_ != height_)
        return;
    from = std::clamp(from, 0, height_);
    // Uses the clamped from, so the limit is never negative: from 8, count 5 in a height of 10
    // leaves 2 rows.
    count = std::clamp(count, 0, height_ - from);
    if (count == 0)
        return;
    // Rows from to from + count - 1 lie together in memory, the last of them first.
    const std::int64_t offset = static_cast<std::int64_t>(height_ - from - count) * rowLen_;
    std::memcpy(block_.data() + offset, source.block_.data() + offset, static_cast<std::size_t>(count * rowLen_));
}

void TPVTransitionPicture::DrawPicture(const TPVTransitionPicture& source, const QRectF& dest, const QRectF& sourceRect,
                                       bool smooth)
{
    // Only a zero dest size is refused; a negative one passes and mirrors the picture.
    if (sourceRect.width() <= 0 || sourceRect.height() <= 0 || dest.width() == 0 || dest.height() == 0)
        return;
    // Applied left to right: with source left 10, width 50 and dest left 100, width 100, x = 20
    // becomes 10, then 20, then 120.
    const QTransform mapping =
        QTransform::fromTranslate(-sourceRect.left(), -sourceRect.top()) *
        QTransform::fromScale(dest.width() / sourceRect.width(), dest.height() / sourceRect.height()) *
        QTransform::fromTranslate(dest.left(), dest.top());
    DrawPictureMapped(source, mapping, sourceRect, smooth);
}

void TPVTransitionPicture::DrawPictureMapped(const TPVTransitionPicture& source, const QTransform& mapping,
                                             const QRectF& sourceRect, bool smooth)
{
    if (sourceRect.width() <= 0 || sourceRect.height() <= 0)
        return;
    QPainter& painter = Painter();
    painter.save();
    // Image coordinates of the source to its picture coordinates, then the mapping, then to this picture's image.
    painter.setTransform(source.RowOrder() * mapping * RowOrder());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // The same rectangle serves as destination and source, so the transform alone does the
    // placing.
    const QRectF imageRect = source.RowOrder().mapRect(sourceRect);
    painter.drawImage(imageRect, source.image_, imageRect);
    painter.restore();
}

void TPVTransitionPicture::FillRect(const QRect& rect, TColor color)
{
    const TRGB rgb = TColorToRGB(color);
    // Goes through the kept painter, so a clip or transform set on it applies here too.
    Painter().fillRect(rect, QColor(rgb.r, rgb.g, rgb.b));
}

void TPVTransitionPicture::DrawTo(QPainter& painter) const
{
    painter.save();
    // Turns the bottom-up image upright: at height 3, image row 0 lands on y 2 to 3.
    painter.translate(0, height_);
    painter.scale(1, -1);
    painter.drawImage(0, 0, image_);
    painter.restore();
}
