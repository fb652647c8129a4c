#include "imaging/transition_pictures.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/row_bands.h"
#include "imaging/transition_engine.h"
#include "imaging/transition_stretch.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
            engine.Frame.Bitmap().LibraryContext().Settings().AlternateTransitions};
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

namespace {

// Where each destination index of a span samples the source: a first index and the weight (out of 256) of the next
// one. Pixel centres map onto pixel centres; positions outside [lo, hi] take the edge.
struct Tap {
    int first;
    int second;
    unsigned weight;
};

std::vector<Tap> MakeTaps(int from, int to, int d, int dlen, int s, int slen, int lo, int hi)
{
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(to - from, 0)));
    const double scale = static_cast<double>(slen) / dlen;
    for (int i = from; i < to; ++i) {
        const double u = std::clamp(s + (i + 0.5 - d) * scale - 0.5, static_cast<double>(lo), static_cast<double>(hi));
        const int first = static_cast<int>(u);
        const unsigned weight = std::min(256u, static_cast<unsigned>((u - first) * 256 + 0.5));
        taps[static_cast<std::size_t>(i - from)] = {first, std::min(first + 1, hi), weight};
    }
    return taps;
}

// Narrowing in one direction only, as the cube faces and the squeezes do, two taps a byte: quicker than a painter's
// smooth scaling of 24-bit rows, which only widening matches. False when the stretch is not of that kind.
bool StretchOneWay(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    if (dh != sh || dy < 0 || dw <= 0 || dw >= sw || (&dest == &source && dy != sy))
        return false;
    if (sx < 0 || sy < 0 || sx + sw > source.GetWidth() || sy + sh > source.GetHeight())
        return false;
    const int x0 = std::max(dx, 0), x1 = std::min(dx + dw, dest.GetWidth());
    const int y0 = std::max(dy, 0), y1 = std::min(dy + dh, dest.GetHeight());
    if (x0 >= x1 || y0 >= y1)
        return true;
    // A picture stretched into itself reads each row from a copy of it: rows keep their place, so one row's copy is
    // all a row needs.
    const bool self = &dest == &source;
    const int width = source.GetWidth();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const std::vector<Tap> taps = MakeTaps(x0, x1, dx, dw, sx, sw, sx, sx + sw - 1);
#if defined(__SSE2__)
    // A tap whose two pixels lie side by side is read as eight bytes from its first one and blended with the weights
    // (keep three times, weight three times); the others, and the last tap of the row, whose four-byte store would
    // reach past it, go byte by byte. Every sum stays below 2^16, so the low halves of the products add up exactly.
    struct alignas(16) Factors {
        std::int16_t lanes[8];
    };
    std::vector<Factors> factors(taps.size());
    std::size_t paired = 0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const Tap& t = taps[i];
        const auto keep = static_cast<short>(256 - t.weight), weight = static_cast<short>(t.weight);
        factors[i] = {{keep, keep, keep, weight, weight, weight, 0, 0}};
        if (t.second == t.first + 1 && t.first <= width - 3 && paired == i)
            ++paired;
    }
    // Pairs of taps from the row's start, the second of each not the row's last.
    paired = std::min(paired, taps.size() - 1) & ~std::size_t{1};
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    auto blendTap = [&](const std::uint8_t* in, std::size_t i) {
        const __m128i pixels =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 3 * taps[i].first)), zero);
        const __m128i products =
            _mm_mullo_epi16(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(factors[i].lanes)));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 6)), half), 8);
    };
#else
    const std::size_t paired = 0;
#endif
    // Each row is made alone, so the rows are shared out among the cores.
    ShareRowsOut(source, dest, y1 - y0, 16, [&](int firstRow, int endRow) {
        // The copy holds eight bytes more, for the reads of eight bytes below.
        std::vector<std::uint8_t> copy(self ? rowBytes + 8 : 0);
        for (int y = y0 + firstRow; y < y0 + endRow; ++y) {
            const std::uint8_t* in = source.Scanline(sy + (y - dy));
            if (self) {
                std::memcpy(copy.data(), in, rowBytes);
                in = copy.data();
            }
            std::uint8_t* out = dest.Scanline(y) + 3 * x0;
            std::size_t i = 0;
#if defined(__SSE2__)
            for (; i < paired; i += 2, out += 6) {
                const __m128i both = _mm_packus_epi16(blendTap(in, i), blendTap(in, i + 1));
                const std::uint32_t first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(both));
                const std::uint32_t second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(both, 8)));
                // Four bytes each: the fourth of the first is the second's first, written next; the fourth of the
                // second is the next tap's, written after it.
                std::memcpy(out, &first, 4);
                std::memcpy(out + 3, &second, 4);
            }
#endif
            for (; i < taps.size(); ++i, out += 3) {
                const Tap& t = taps[i];
                const std::uint8_t* a = in + 3 * t.first;
                const std::uint8_t* b = in + 3 * t.second;
                const unsigned keep = 256 - t.weight;
                out[0] = static_cast<std::uint8_t>((a[0] * keep + b[0] * t.weight + 128) >> 8);
                out[1] = static_cast<std::uint8_t>((a[1] * keep + b[1] * t.weight + 128) >> 8);
                out[2] = static_cast<std::uint8_t>((a[2] * keep + b[2] * t.weight + 128) >> 8);
            }
        }
    });
    return true;
}

// Stretching in the vertical only, as the cube faces from the top and bottom, the vertical squeezes and expands do:
// each row blends the two source rows about it. False when the stretch is not of that kind.
bool StretchRows(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    if (dw != sw || dh <= 0 || sx < 0 || sy < 0 || sx + sw > source.GetWidth() || sy + sh > source.GetHeight())
        return false;
    const int x0 = std::max(dx, 0), x1 = std::min(dx + dw, dest.GetWidth());
    const int y0 = std::max(dy, 0), y1 = std::min(dy + dh, dest.GetHeight());
    if (x0 >= x1 || y0 >= y1)
        return true;
    const double scale = static_cast<double>(sh) / dh;
    struct RowTap {
        int first, second, weight;
    };
    std::vector<RowTap> taps(static_cast<std::size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const double v = std::clamp(sy + (y + 0.5 - dy) * scale - 0.5, static_cast<double>(sy), sy + sh - 1.0);
        const int first = static_cast<int>(v);
        const int weight = std::min(1024, static_cast<int>((v - first) * 1024 + 0.5));
        taps[static_cast<std::size_t>(y - y0)] = {first, std::min(first + 1, sy + sh - 1), weight};
    }
    // A picture stretched into itself over the same columns needs no copy when, taken from the top down, each row
    // reads only rows not yet written (or itself), or likewise from the bottom up; otherwise it reads from a copy of
    // its rows.
    bool upwards = false;
    std::vector<std::uint8_t> copy;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.GetWidth());
    if (&dest == &source) {
        bool fromTop = sx == dx, fromBottom = sx == dx;
        for (int y = y0; y < y1; ++y) {
            const RowTap& t = taps[static_cast<std::size_t>(y - y0)];
            fromTop = fromTop && t.first >= y;
            fromBottom = fromBottom && t.second <= y;
        }
        upwards = !fromTop && fromBottom;
        if (!fromTop && !fromBottom) {
            copy.resize(rowBytes * static_cast<std::size_t>(sh));
            for (int y = 0; y < sh; ++y)
                std::memcpy(copy.data() + rowBytes * static_cast<std::size_t>(y), source.Scanline(sy + y), rowBytes);
        }
    }
    auto row = [&](int y) -> const std::uint8_t* {
        return copy.empty() ? source.Scanline(y) : copy.data() + rowBytes * static_cast<std::size_t>(y - sy);
    };
    const int from = 3 * (sx + (x0 - dx));
    const int bytes = 3 * (x1 - x0);
    auto draw = [&](int y) {
        const RowTap& t = taps[static_cast<std::size_t>(y - y0)];
        BlendBytes(row(t.first) + from, row(t.second) + from, dest.Scanline(y) + 3 * x0, bytes, t.weight);
    };
    if (upwards) {
        for (int y = y1 - 1; y >= y0; --y)
            draw(y);
    } else {
        for (int y = y0; y < y1; ++y)
            draw(y);
    }
    return true;
}

}  // namespace

void StretchBlock(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0 || dest.GetWidth() <= 0 || dest.GetHeight() <= 0)
        return;
    if (dw == sw && dh == sh) {
        CopyBlock(dest, dx, dy, source, sx, sy, sw, sh);
        return;
    }
    if (StretchOneWay(dest, dx, dy, dw, dh, source, sx, sy, sw, sh) ||
        StretchRows(dest, dx, dy, dw, dh, source, sx, sy, sw, sh) ||
        StretchSmoothly(dest, dx, dy, dw, dh, source, sx, sy, sw, sh))
        return;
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
    // One row of the colour, copied into every row of the block.
    const std::vector<std::uint8_t> filled = ColourRow(colour, w);
    for (int row = y; row < y + h; ++row)
        std::memcpy(dest.Scanline(row) + 3 * x, filled.data(), filled.size());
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

void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n, int w)
{
    // (a × (1024 − w) + b × w) >> 10 is a + floor((b − a) × w / 1024), and with (b − a) × 64 in 16 bits that is the
    // high half of its product with w.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(static_cast<short>(w));
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i alo = _mm_unpacklo_epi8(va, zero), ahi = _mm_unpackhi_epi8(va, zero);
        const __m128i blo = _mm_unpacklo_epi8(vb, zero), bhi = _mm_unpackhi_epi8(vb, zero);
        const __m128i lo = _mm_add_epi16(alo, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(blo, alo), 6), weight));
        const __m128i hi = _mm_add_epi16(ahi, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(bhi, ahi), 6), weight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(a[i] + (((b[i] - a[i]) * w) >> 10));
}

std::vector<std::uint8_t> ColourRow(TRGB colour, int width)
{
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(std::max(width, 0)));
    for (std::size_t i = 0; i < row.size(); i += 3) {
        row[i] = colour.b;
        row[i + 1] = colour.g;
        row[i + 2] = colour.r;
    }
    return row;
}

void ShadeBand(TPVBitmap& dest, bool rows, int from, int to, TRGB colour, int weight)
{
    ShadeBand(dest, rows, from, to, colour, weight, 0, dest.GetHeight());
}

void ShadeBand(TPVBitmap& dest, bool rows, int from, int to, TRGB colour, int weight, int firstRow, int endRow)
{
    weight = std::clamp(weight, 0, 1024);
    if (weight == 1024)
        return;
    const int limit = rows ? dest.GetHeight() : dest.GetWidth();
    from = std::max(from, 0);
    to = std::min(to, limit);
    if (from >= to)
        return;
    const int x0 = rows ? 0 : from;
    const int x1 = rows ? dest.GetWidth() : to;
    const int y0 = std::max(rows ? from : 0, firstRow);
    const int y1 = std::min(rows ? to : dest.GetHeight(), endRow);
    if (y0 >= y1)
        return;
    const std::vector<std::uint8_t> towards = ColourRow(colour, x1 - x0);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dest.Scanline(y) + 3 * x0;
        BlendBytes(towards.data(), p, p, 3 * (x1 - x0), weight);
    }
}
