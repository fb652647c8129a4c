#include "imaging/transition_shear.h"

#include "imaging/row_bands.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The arithmetic below is in the order and the precision of the drawing it reproduces: products and sums of doubles
// one by one (the file is built without contracting them into fused operations), positions in 16.16 fixed point.

namespace {

constexpr double kFixed = 65536.0;
/// A run's source position is taken afresh every this many pixels.
constexpr int kRunChunk = 2048;
/// Corners may lie this far outside the destination for the walk; farther ones are left to Qt.
constexpr double kCornerMargin = 4096.0;
constexpr int kRowsABand = 32;

struct Edge {
    std::int64_t X;      ///< 16.16 crossing at row Top, plus half a pixel.
    std::int64_t Slope;  ///< 16.16 change a row.
    int Top;
    int Bottom;
    int Winding;
};

// One tile, ready to walk; rows and columns are those of the pictures' images (memory order, see
// TPVTransitionPicture).
struct TileWalk {
    Edge Edges[4];
    int EdgeCount = 0;
    int Top = 0;
    int Bottom = -1;
    // The inverse mapping (destination image to source image).
    double M11 = 0, M12 = 0, M21 = 0, M22 = 0, Dx = 0, Dy = 0;
    int StepX = 0, StepY = 0;
    // The source rectangle, inclusive.
    int Left = 0, Upper = 0, Right = 0, Lower = 0;
};

std::int64_t To26Dot6(double v)
{
    return static_cast<std::int64_t>(v * 64);
}

// False when the walk would not give Qt's pixels: the tile is then drawn by Qt.
bool Prepare(const TPVTransitionPicture& dest, const TPVTransitionPicture& source, const TPVShearedTile& tile,
             TileWalk& walk)
{
    if (tile.SourceRect.width() <= 0 || tile.SourceRect.height() <= 0)
        return true;  // nothing to draw
    // The part of the rectangle outside the source is left out, from the parallelogram as much as from the tile.
    const QRect rect = tile.SourceRect.intersected(QRect(0, 0, source.Width(), source.Height()));
    if (rect.isEmpty())
        return true;
    if (!tile.Mapping.isAffine())
        return false;
    const QTransform device = source.RowOrder() * tile.Mapping * dest.RowOrder();
    const QRect image(rect.x(), source.Height() - rect.y() - rect.height(), rect.width(), rect.height());

    // The source position: the mapping moved to the rectangle and back, shifted by 1/65536, inverted.
    QTransform moved = device;
    moved.translate(image.x(), image.y());
    moved.translate(-image.x(), -image.y());
    QTransform shift;
    shift.translate(1.0 / kFixed, 1.0 / kFixed);
    bool invertible = false;
    const QTransform inverse = (shift * moved).inverted(&invertible);
    const double f1 = inverse.m11() * inverse.m11() + inverse.m21() * inverse.m21();
    const double f2 = inverse.m12() * inverse.m12() + inverse.m22() * inverse.m22();
    // A nearly flat parallelogram, a huge scale or a far translation take another arithmetic.
    if (!invertible || !(f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / kFixed && f2 > 1.0 / kFixed) ||
        !(std::abs(inverse.dx()) < 1e4 && std::abs(inverse.dy()) < 1e4))
        return false;
    walk.M11 = inverse.m11();
    walk.M12 = inverse.m12();
    walk.M21 = inverse.m21();
    walk.M22 = inverse.m22();
    walk.Dx = inverse.dx();
    walk.Dy = inverse.dy();
    walk.StepX = static_cast<int>(walk.M11 * kFixed);
    walk.StepY = static_cast<int>(walk.M12 * kFixed);
    walk.Left = image.left();
    walk.Upper = image.top();
    walk.Right = image.right();
    walk.Lower = image.bottom();

    // The outline: the rectangle's corners in order, back to the first.
    const QRectF r(image);
    const QPointF corners[5] = {device.map(QPointF(r.x(), r.y())), device.map(QPointF(r.x() + r.width(), r.y())),
                                device.map(QPointF(r.x() + r.width(), r.y() + r.height())),
                                device.map(QPointF(r.x(), r.y() + r.height())), device.map(QPointF(r.x(), r.y()))};
    const int width = dest.Width();
    const int height = dest.Height();
    for (const QPointF& c : corners)
        if (!(c.x() >= -kCornerMargin && c.x() <= width + kCornerMargin && c.y() >= -kCornerMargin &&
              c.y() <= height + kCornerMargin))
            return false;
    walk.Top = height;
    walk.Bottom = -1;
    for (int i = 0; i < 4; ++i) {
        std::int64_t ax = To26Dot6(corners[i].x()), ay = To26Dot6(corners[i].y());
        std::int64_t bx = To26Dot6(corners[i + 1].x()), by = To26Dot6(corners[i + 1].y());
        int winding = 1;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
            winding = -1;
        }
        // The rows whose centres lie below the upper end and not below the lower end.
        const int top = std::max<int>(0, static_cast<int>((ay + 32) >> 6));
        const int bottom = std::min<int>(height - 1, static_cast<int>((by - 32) >> 6));
        if (top > bottom)
            continue;
        const std::int64_t start = 32768 + (ax << 10);
        Edge& edge = walk.Edges[walk.EdgeCount++];
        edge = {start, 0, top, bottom, winding};
        if (bx != ax) {
            const double slope = static_cast<double>(bx - ax) / static_cast<double>(by - ay);
            if (!(std::abs(slope * kFixed) < 2147483647.0))
                return false;
            edge.Slope = static_cast<int>(slope * kFixed);
            edge.X = start + ((edge.Slope * ((static_cast<std::int64_t>(top) << 16) + 32768 - (ay << 10))) >> 16);
        }
        walk.Top = std::min(walk.Top, top);
        walk.Bottom = std::max(walk.Bottom, bottom);
    }
    return true;
}

// Walks image row y of one tile.
void WalkRow(const TileWalk& walk, int y, std::uint8_t* destRow, std::int64_t rightLimit,
             const std::uint8_t* sourceBlock, std::int64_t sourceRowLen)
{
    std::int64_t xs[4];
    int windings[4];
    int n = 0;
    for (int i = 0; i < walk.EdgeCount; ++i) {
        const Edge& e = walk.Edges[i];
        if (y < e.Top || y > e.Bottom)
            continue;
        const std::int64_t x = std::clamp<std::int64_t>(e.X + e.Slope * (y - e.Top), 0, rightLimit);
        int k = n++;
        for (; k > 0 && xs[k - 1] > x; --k) {
            xs[k] = xs[k - 1];
            windings[k] = windings[k - 1];
        }
        xs[k] = x;
        windings[k] = e.Winding;
    }
    int winding = 0;
    int from = 0;
    for (int i = 0; i < n; ++i) {
        const int to = static_cast<int>(xs[i] >> 16);
        if (winding != 0 && to > from) {
            std::uint8_t* d = destRow + 3 * static_cast<std::int64_t>(from);
            for (int start = from; start < to; start += kRunChunk) {
                const int stop = std::min(to, start + kRunChunk);
                const double cx = start + 0.5;
                const double cy = y + 0.5;
                int fx = static_cast<int>((walk.M21 * cy + walk.M11 * cx + walk.Dx) * kFixed);
                int fy = static_cast<int>((walk.M22 * cy + walk.M12 * cx + walk.Dy) * kFixed);
                for (int x = start; x < stop; ++x) {
                    const int sx = std::clamp(fx >> 16, walk.Left, walk.Right);
                    const int sy = std::clamp(fy >> 16, walk.Upper, walk.Lower);
                    std::memcpy(d, sourceBlock + sy * sourceRowLen + 3 * sx, 3);
                    d += 3;
                    fx += walk.StepX;
                    fy += walk.StepY;
                }
            }
        }
        from = to;
        winding += windings[i];
    }
}

void WalkTiles(TPVTransitionPicture& dest, const TPVTransitionPicture& source, const std::vector<TileWalk>& walks)
{
    int top = dest.Height();
    int bottom = -1;
    for (const TileWalk& walk : walks) {
        top = std::min(top, walk.Top);
        bottom = std::max(bottom, walk.Bottom);
    }
    if (top > bottom)
        return;
    std::uint8_t* destBlock = dest.Block();
    const std::int64_t destRowLen = dest.RowLen();
    const std::uint8_t* sourceBlock = source.Block();
    const std::int64_t sourceRowLen = source.RowLen();
    const std::int64_t rightLimit = static_cast<std::int64_t>(dest.Width()) << 16;
    // Each row takes the tiles in their order, so a pixel of two tiles gets the later one's, as drawn one by one.
    // The source's rows are a block in memory like the destination's, safe from threads as it is.
    ShareRowsOut(dest.Bitmap(), dest.Bitmap(), bottom - top + 1, kRowsABand, [&](int first, int end) {
        for (const TileWalk& walk : walks) {
            const int from = std::max(first + top, walk.Top);
            const int to = std::min(end + top - 1, walk.Bottom);
            for (int y = from; y <= to; ++y)
                WalkRow(walk, y, destBlock + y * destRowLen, rightLimit, sourceBlock, sourceRowLen);
        }
    });
}

}  // namespace

QTransform ParallelogramMapping(const QRectF& source, QPointF upperLeft, QPointF upperRight, QPointF lowerLeft)
{
    const double m11 = (upperRight.x() - upperLeft.x()) / source.width();
    const double m12 = (upperRight.y() - upperLeft.y()) / source.width();
    const double m21 = (lowerLeft.x() - upperLeft.x()) / source.height();
    const double m22 = (lowerLeft.y() - upperLeft.y()) / source.height();
    const double dx = upperLeft.x() - m11 * source.x() - m21 * source.y();
    const double dy = upperLeft.y() - m12 * source.x() - m22 * source.y();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

int DrawShearedTiles(TPVTransitionPicture& dest, const TPVTransitionPicture& source,
                     const std::vector<TPVShearedTile>& tiles)
{
    dest.EndPainting();
    std::vector<TileWalk> walks(tiles.size());
    std::vector<bool> walked(tiles.size());
    int count = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        walked[i] = Prepare(dest, source, tiles[i], walks[i]);
        count += walked[i] ? 1 : 0;
    }
    if (count == static_cast<int>(tiles.size())) {
        WalkTiles(dest, source, walks);
        return count;
    }
    // One by one, in order, where Qt draws some of them.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (walked[i]) {
            WalkTiles(dest, source, {walks[i]});
        } else {
            dest.DrawPictureMapped(source, tiles[i].Mapping, QRectF(tiles[i].SourceRect));
            dest.EndPainting();
        }
    }
    return count;
}
