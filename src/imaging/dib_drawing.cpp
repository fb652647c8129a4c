/*
 * Turns a packed picture into a top-down QImage and paints a chosen part of it, stretched, onto a
 * canvas. PackedPictureImage checks the header, row bytes and colour table before it reads any
 * pixel, and answers a null image on failure. The drawing call relies on that answer, then settles
 * the default sizes, cuts the source to the picture and paints with the canvas's own painter
 * between BeginDraw and EndDraw. The context carries no data, so the calls test only whether there
 * is one.
 */
#include "imaging/dib_drawing.h"

#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
/// The largest side accepted; it keeps every row length and size far from overflowing.
constexpr std::int64_t kMaxSide = 1 << 20;

bool ValidDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

QRgb TableColour(std::uint32_t entry)
{
    return qRgb(entry >> 16 & 0xFF, entry >> 8 & 0xFF, entry & 0xFF);
}

}  // namespace

QImage PackedPictureImage(const PackedPicture& picture)
{
    const TBitmapInfoHeader& h = picture.Header;
    const std::int64_t width = h.Width;
    // Widened before it is negated, since the lowest 32-bit height has no positive 32-bit
    // counterpart; the side limit below then refuses it.
    const std::int64_t height = h.Height < 0 ? -std::int64_t{h.Height} : h.Height;
    if (h.Size < kHeaderSize || h.Planes != 1 || !ValidDepth(h.BitCount) || h.Compression != kUncompressed ||
        width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide)
        return {};
    const int bits = h.BitCount;
    // Rounds the row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, so 32 bytes. With the width above 0 this is at least 4, so the division below
    // never meets a zero.
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (static_cast<std::int64_t>(picture.Bits.size()) / rowBytes < height)
        return {};

    QVector<QRgb> table;
    if (bits <= 8) {
        const std::int64_t indices = std::int64_t{1} << bits;
        const std::int64_t colours = h.ClrUsed ? h.ClrUsed : indices;
        // A table may be shorter than the depth can index but not longer, and its stated count
        // must be present in the span, as the loop below reads that many entries.
        if (colours > indices || static_cast<std::int64_t>(picture.Colors.size()) < colours)
            return {};
        for (std::int64_t i = 0; i < colours; ++i)
            table.push_back(TableColour(picture.Colors[i]));
        // Indices beyond a short table are black, as the picture cannot say otherwise.
        while (table.size() < indices)
            table.push_back(qRgb(0, 0, 0));
    }

    const int w = static_cast<int>(width);
    const int ht = static_cast<int>(height);
    QImage image(w, ht, bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (bits <= 8)
        image.setColorTable(table);
    for (int y = 0; y < ht; ++y) {
        // Finds the stored row for picture row y: in a bottom-up picture of 5 rows, row 0 is
        // stored row 4.
        const int stored = h.Height < 0 ? y : ht - 1 - y;
        const std::uint8_t* row = picture.Bits.data() + stored * rowBytes;
        std::uint8_t* out = image.scanLine(y);
        QRgb* rgb = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            // The leftmost pixel is the byte's highest bit: pixel 10 is in byte 1, shifted down by
            // 5.
            case 1: out[x] = row[x / 8] >> (7 - x % 8) & 1; break;
            case 4: out[x] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F; break;
            case 8: out[x] = row[x]; break;
            case 16: {
                const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                rgb[x] = qRgb((v >> 10 & 31) * 8, (v >> 5 & 31) * 8, (v & 31) * 8);
                break;
            }
            case 24: rgb[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: rgb[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return image;
}

std::unique_ptr<DrawDibContext> DrawDibOpenWrap()
{
    return std::make_unique<DrawDibContext>();
}

bool DrawDibCloseWrap(std::unique_ptr<DrawDibContext> context)
{
    return context != nullptr;
}

bool DrawDibDrawWrap(DrawDibContext* context, RasterCanvas& canvas, const PackedPicture& picture,
                     const PackedPictureDraw& draw)
{
    if (!context || canvas.Image().Image().isNull())
        return false;
    const QImage image = PackedPictureImage(picture);
    if (image.isNull())
        return false;
    const int srcWidth = draw.SrcWidth == -1 ? image.width() : draw.SrcWidth;
    const int srcHeight = draw.SrcHeight == -1 ? image.height() : draw.SrcHeight;
    const int dstWidth = draw.DstWidth == -1 ? srcWidth : draw.DstWidth;
    const int dstHeight = draw.DstHeight == -1 ? srcHeight : draw.DstHeight;
    const QRect source(draw.SrcX, draw.SrcY, srcWidth, srcHeight);
    // The empty check that follows also rejects zero or negative source sizes, which keeps the
    // scale divisions below from dividing by zero.
    const QRect inside = source.intersected(image.rect());
    if (source.isEmpty() || inside.isEmpty() || dstWidth <= 0 || dstHeight <= 0)
        return false;
    // The part of the source inside the picture goes where the whole source's scale puts it.
    const double sx = double(dstWidth) / srcWidth;
    const double sy = double(dstHeight) / srcHeight;
    // With a source from x = -10, 100 wide, drawn 200 wide, sx is 2; a picture 50 wide then starts
    // 20 right of DstX and covers 100.
    const QRectF target(draw.DstX + (inside.x() - source.x()) * sx, draw.DstY + (inside.y() - source.y()) * sy,
                        inside.width() * sx, inside.height() * sy);

    canvas.BeginDraw();
    QPainter& painter = canvas.Painter();
    const QTransform onPixels = painter.transform();
    painter.save();
    const QImage& pixels = canvas.Image().Image();
    QRect clip(0, 0, pixels.width(), pixels.height());
    // An empty clip rectangle counts as no clip, leaving the whole pixel area open.
    if (!canvas.ClipRect().isEmpty())
        clip &= canvas.ClipRect();
    // The clip is in pixel coordinates, so it is set with no transform in force; the canvas's
    // transform returns afterwards because the target is in canvas coordinates.
    painter.resetTransform();
    painter.setClipRect(clip);
    painter.setTransform(onPixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image, QRectF(inside));
    // Puts back the clip, transform, hint and mode changed since save, so later drawing on the
    // canvas doesn't inherit them.
    painter.restore();
    canvas.EndDraw();
    return true;
}

int DrawDibRealizeWrap(DrawDibContext* context, RasterCanvas& /*canvas*/, bool /*background*/)
{
    return context ? 0 : -1;
}
