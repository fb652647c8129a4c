#include "imaging/transition_pictures.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/transition_engine.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

// A painter's view of a picture's rows. Rows kept last row first are seen upside down; Y maps a picture's row edge
// to the image's.
struct WrappedRows {
    QImage image;
    bool flipped = false;
    int height = 0;
    double Y(double y) const { return flipped ? height - y : y; }
};

WrappedRows Wrap(TPVBitmap& bitmap)
{
    WrappedRows wrapped;
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    wrapped.height = h;
    std::uint8_t* first = bitmap.Scanline(0);
    std::uint8_t* last = bitmap.Scanline(h - 1);
    wrapped.flipped = last < first;
    wrapped.image = QImage(wrapped.flipped ? last : first, w, h, bitmap.GetRowLen(), QImage::Format_BGR888);
    return wrapped;
}

bool Clip(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int sw, int sh, int dw, int dh)
{
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min({w, sw - sx, dw - dx});
    h = std::min({h, sh - sy, dh - dy});
    return w > 0 && h > 0;
}

}  // namespace

TransitionPictures PicturesOf(TPVTransitionEffects& engine)
{
    engine.Frame.EndPainting();
    return {engine.Source.Bitmap(),
            engine.Target.Bitmap(),
            engine.Frame.Bitmap(),
            engine.FrameWidth,
            engine.FrameHeight,
            engine.Background,
            GetGlobalSettings().AlternateTransitions};
}

void CopyBlock(TPVBitmap& dest, int dx, int dy, TPVBitmap& source, int sx, int sy, int w, int h)
{
    if (!Clip(dx, dy, sx, sy, w, h, source.GetWidth(), source.GetHeight(), dest.GetWidth(), dest.GetHeight()))
        return;
    const std::size_t bytes = 3 * static_cast<std::size_t>(w);
    if (&dest == &source && dy > sy) {
        for (int y = h - 1; y >= 0; --y)
            std::memmove(dest.Scanline(dy + y) + 3 * dx, source.Scanline(sy + y) + 3 * sx, bytes);
    } else {
        for (int y = 0; y < h; ++y)
            std::memmove(dest.Scanline(dy + y) + 3 * dx, source.Scanline(sy + y) + 3 * sx, bytes);
    }
}

void CopyWhole(TPVBitmap& dest, TPVBitmap& source)
{
    CopyBlock(dest, 0, 0, source, 0, 0, source.GetWidth(), source.GetHeight());
}

void StretchBlock(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0 || dest.GetWidth() <= 0 || dest.GetHeight() <= 0)
        return;
    if (dw == sw && dh == sh) {
        CopyBlock(dest, dx, dy, source, sx, sy, sw, sh);
        return;
    }
    WrappedRows to = Wrap(dest);
    WrappedRows from = Wrap(source);
    if (&dest == &source)
        from.image = from.image.copy();
    // Picture coordinates of the source map onto the destination rectangle; both ends are then seen through the way
    // the rows are stored.
    const double scaleX = static_cast<double>(dw) / sw;
    const double scaleY = static_cast<double>(dh) / sh;
    const QTransform toPicture = from.flipped ? QTransform(1, 0, 0, -1, 0, from.height) : QTransform();
    const QTransform map(scaleX, 0, 0, scaleY, dx - sx * scaleX, dy - sy * scaleY);
    const QTransform toImage = to.flipped ? QTransform(1, 0, 0, -1, 0, to.height) : QTransform();
    const QRectF sourceRect(sx, from.Y(from.flipped ? sy + sh : sy), sw, sh);
    QPainter painter(&to.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(toPicture * map * toImage);
    painter.drawImage(sourceRect, from.image, sourceRect);
}

void StretchMirrored(TPVBitmap& dest, int left, int top, int right, int bottom, TPVBitmap& source, QRect src,
                     bool mirrorH, bool mirrorV)
{
    src = src.intersected(QRect(0, 0, source.GetWidth(), source.GetHeight()));
    if (src.isEmpty())
        return;
    const int x = mirrorH ? right + 1 : left;
    const int w = mirrorH ? (left - 1) - (right + 1) : right - left;
    const int y = mirrorV ? bottom + 1 : top;
    const int h = mirrorV ? (top - 1) - (bottom + 1) : bottom - top;
    StretchBlock(dest, x, y, w, h, source, src.x(), src.y(), src.width(), src.height());
}

void CopyThroughRegion(TPVBitmap& dest, TPVBitmap& source, const QRegion& region)
{
    for (const QRect& r : region)
        CopyBlock(dest, r.x(), r.y(), source, r.x(), r.y(), r.width(), r.height());
}

void FillBlock(TPVBitmap& dest, int x, int y, int w, int h, TRGB colour)
{
    int sx = x, sy = y;
    if (!Clip(x, y, sx, sy, w, h, dest.GetWidth(), dest.GetHeight(), dest.GetWidth(), dest.GetHeight()))
        return;
    for (int row = y; row < y + h; ++row) {
        std::uint8_t* p = dest.Scanline(row) + 3 * x;
        for (int i = 0; i < w; ++i, p += 3) {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    }
}

void WashBlock(TPVBitmap& dest, int x, int y, int w, int h, TRGB colour, int opacity)
{
    opacity = std::clamp(opacity, 0, 255);
    int sx = x, sy = y;
    if (opacity == 0 || !Clip(x, y, sx, sy, w, h, dest.GetWidth(), dest.GetHeight(), dest.GetWidth(), dest.GetHeight()))
        return;
    const int keep = 255 - opacity;
    const int c[3] = {colour.b * opacity, colour.g * opacity, colour.r * opacity};
    for (int row = y; row < y + h; ++row) {
        std::uint8_t* p = dest.Scanline(row) + 3 * x;
        for (int i = 0; i < 3 * w; i += 3)
            for (int k = 0; k < 3; ++k)
                p[i + k] = static_cast<std::uint8_t>((p[i + k] * keep + c[k] + 127) / 255);
    }
}

void ShadeBand(TPVBitmap& dest, bool rows, int from, int to, TRGB colour, int weight)
{
    weight = std::clamp(weight, 0, 1024);
    if (weight == 1024)
        return;
    const int limit = rows ? dest.GetHeight() : dest.GetWidth();
    from = std::max(from, 0);
    to = std::min(to, limit);
    if (from >= to)
        return;
    // One weight for the whole band: a table per colour byte.
    const unsigned rest = 1024 - static_cast<unsigned>(weight);
    std::uint8_t table[3][256];
    const unsigned c[3] = {colour.b * rest, colour.g * rest, colour.r * rest};
    for (int k = 0; k < 3; ++k)
        for (unsigned v = 0; v < 256; ++v)
            table[k][v] = static_cast<std::uint8_t>((v * static_cast<unsigned>(weight) + c[k]) >> 10);
    const int x0 = rows ? 0 : from;
    const int x1 = rows ? dest.GetWidth() : to;
    const int y0 = rows ? from : 0;
    const int y1 = rows ? to : dest.GetHeight();
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dest.Scanline(y) + 3 * x0;
        for (int i = 0; i < 3 * (x1 - x0); i += 3) {
            p[i] = table[0][p[i]];
            p[i + 1] = table[1][p[i + 1]];
            p[i + 2] = table[2][p[i + 2]];
        }
    }
}
