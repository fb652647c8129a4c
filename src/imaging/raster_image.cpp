/*
 * Keeps a picture's pixels, depth and colour table in step. SetSize and SetBits go through
 * Rebuild, which fills a replacement QImage and only then puts it in place of the old one, while
 * SetColorTable works on the existing image. Row addresses taken before such a change must be
 * fetched again.
 */
#include "imaging/raster_image.h"

#include "imaging/raster_canvas.h"

#include <algorithm>
#include <cstring>

namespace {

QImage::Format FormatForBits(int bits)
{
    switch (bits) {
    case 1: return QImage::Format_Mono;
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

}  // namespace

RasterImage::RasterImage() = default;

// Defined here because the unique_ptr can only destroy a RasterCanvas whose full type is known,
// and the header just declares it.
RasterImage::~RasterImage() = default;

RasterCanvas& RasterImage::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<RasterCanvas>(*this);
    return *canvas_;
}

bool RasterImage::Rebuild(int width, int height, int bits)
{
    // The drawing must end while the old pixels still exist; this happens even when the call then
    // fails.
    if (canvas_)
        canvas_->FinishDrawing();
    const QImage::Format format = FormatForBits(bits);
    if (format == QImage::Format_Invalid)
        return false;
    QImage made;
    // A side of 0 or less leaves made null: the pixels go, but the depth is still recorded for a
    // later SetSize.
    if (width > 0 && height > 0) {
        made = QImage(width, height, format);
        if (made.isNull())
            return false;
        // QImage does not initialise new pixels, and the area outside the old picture must read as
        // 0.
        std::memset(made.bits(), 0, made.sizeInBytes());
        const bool sameFormat = bits == bits_ && !image_.isNull();
        if (sameFormat) {
            // The shorter row sets the limit: going from 5 to 3 pixels at 24 bits, rows shrink
            // from 16 to 12 bytes, so 12 are copied.
            const qsizetype bytes = std::min(made.bytesPerLine(), image_.bytesPerLine());
            for (int y = 0; y < std::min(height, image_.height()); ++y)
                std::memcpy(made.scanLine(y), std::as_const(image_).constScanLine(y), bytes);
        } else if (!image_.isNull()) {
            QImage converted = image_.convertToFormat(format);
            const qsizetype bytes = std::min(made.bytesPerLine(), converted.bytesPerLine());
            for (int y = 0; y < std::min(height, converted.height()); ++y)
                std::memcpy(made.scanLine(y), std::as_const(converted).constScanLine(y), bytes);
        }
    }
    if (bits == 1 && colors_.size() != 2)
        colors_ = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    else if (bits == 8 && colors_.size() != 256)
        colors_.resize(256, qRgb(0, 0, 0));
    else if (bits > 8)
        colors_.clear();
    if (bits <= 8 && !made.isNull())
        made.setColorTable(colors_);
    image_ = std::move(made);
    bits_ = bits;
    ++changes_;
    return true;
}

bool RasterImage::SetBits(int bits)
{
    return bits == bits_ || Rebuild(Width(), Height(), bits);
}

bool RasterImage::SetSize(int width, int height)
{
    if (width == Width() && height == Height())
        return true;
    return Rebuild(width, height, bits_ ? bits_ : 24);
}

void RasterImage::SetColorTable(const QVector<QRgb>& colors)
{
    if (canvas_)
        canvas_->FinishDrawing();
    colors_ = colors;
    // Every 8-bit index needs an entry: 16 given colours are followed by 240 black ones.
    if (bits_ == 8)
        colors_.resize(256, qRgb(0, 0, 0));
    if (bits_ <= 8 && !image_.isNull()) {
        image_.setColorTable(colors_);
        // Setting a colour table on a QImage may detach it; the row addresses are re-read from the change counter.
    }
    ++changes_;
}
