#include "imaging/projective_drawing.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/row_bands.h"

#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The mapping from a target pixel back to the source pixel it shows. A pixel (x, y) of the target is the point
// (x / mx, y / my) of the normalised quadrilateral; the adjoint maps it onto the unit square up to the projective
// scale w, and the source pixel is the integer part of (width × a / w + 0.5, height × b / w + 0.5).
struct BackMapping {
    double A, B, C, D, E, F, G, H, I;
    double mx, my;
    int sourceWidth, sourceHeight;

    /// The source pixel of target pixel (x, y), computed as it is defined: false when it falls outside the source.
    /// The stepped computation below hands every pixel that it cannot decide to this one.
    bool Sample(int x, int y, int& px, int& py) const
    {
        const double u = x / mx;
        const double v = y / my;
        double w = G * u + H * v + I;
        if (w == 0)
            w = 1;
        const double sx = sourceWidth * (A * u + B * v + C) / w + 0.5;
        const double sy = sourceHeight * (D * u + E * v + F) / w + 0.5;
        if (!(sx >= 0 && sx < sourceWidth && sy >= 0 && sy < sourceHeight))
            return false;
        px = static_cast<int>(sx);
        py = static_cast<int>(sy);
        return true;
    }
};

// How far a source position computed with one reciprocal a column may lie from the defined one, in source pixels. A
// position nearer than this to a pixel edge goes to BackMapping::Sample, so that both always pick the same pixel.
constexpr double kEdgeMargin = 1e-7;
// The widest such distance that a run of stepped positions may need: wider, and too many pixels would be computed the
// defined way.
constexpr double kWidestMargin = 1.0 / 512;
// Positions farther out than this are not stepped in fixed point.
constexpr double kFarthest = 1 << 30;
// The width of the strips of target columns that are drawn one after another.
constexpr int kStripWidth = 64;

// One target row of the mapping. Along a row the two numerators and the denominator are linear in x, so a source
// coordinate is a smooth curve in x: over a run of up to 64 columns it is stepped as the quadratic through the
// curve's values at the run's ends and middle, with two additions a column in fixed point. The picture is the same
// as BackMapping::Sample gives: the bound on how far the quadratic strays is known, and a pixel whose stepped
// position lies nearer than that to a pixel edge is computed the defined way. Where the bound is too wide (strong
// perspective), runs get shorter; where the denominator comes near 0, each column takes a reciprocal.
class SteppedRow {
public:
    SteppedRow(const BackMapping& m, int y, int firstX, int lastX) : m_(m), y_(y)
    {
        const double v = y / m.my;
        const double width = m.sourceWidth, height = m.sourceHeight;
        ax_ = width * (m.A / m.mx);
        bx_ = width * (m.B * v + m.C);
        ay_ = height * (m.D / m.mx);
        by_ = height * (m.E * v + m.F);
        aw_ = m.G / m.mx;
        bw_ = m.H * v + m.I;
        // The size of the terms that make up each sum over the row: either computation rounds them to a few units in
        // their last place.
        const double reach = std::max(std::abs(firstX), std::abs(lastX)) + 1.0;
        const double termsX = width * (std::abs(m.A / m.mx) * reach + std::abs(m.B * v) + std::abs(m.C));
        const double termsY = height * (std::abs(m.D / m.mx) * reach + std::abs(m.E * v) + std::abs(m.F));
        const double termsW = std::abs(aw_) * reach + std::abs(m.H * v) + std::abs(m.I);
        slackX_ = 1e-9 * (termsX + width * termsW);
        slackY_ = 1e-9 * (termsY + height * termsW);
        // A coordinate is the integral of k / w², k = a × bw − b × aw; its third derivative is 6 aw² k / w⁴, and a
        // quadratic through three evenly spaced points strays from the curve by at most that times length³ / 124.7.
        const double eps = std::numeric_limits<double>::epsilon();
        const double kx = std::abs(ax_ * bw_ - bx_ * aw_) + 4 * eps * (std::abs(ax_ * bw_) + std::abs(bx_ * aw_));
        const double ky = std::abs(ay_ * bw_ - by_ * aw_) + 4 * eps * (std::abs(ay_ * bw_) + std::abs(by_ * aw_));
        curve_ = 6 * aw_ * aw_ * std::max(kx, ky);
        // Divided by w, that rounding stays far below the margin while w is above this; a pixel of a smaller w is
        // computed the defined way.
        smallestW_ = 256 * std::numeric_limits<double>::epsilon() *
                     std::max(termsX + (width + 1) * termsW, termsY + (height + 1) * termsW) / kEdgeMargin;
    }

    /// Calls put(x, px, py) for each column x of from .. to, in order, that shows source pixel (px, py). Kept out
    /// of line, so that its loop has the registers to itself.
    template <class Put>
    [[gnu::noinline]] void Walk(int from, int to, Put put) const
    {
        int run = kLongestRun;
        for (int x = from; x <= to;) {
            int length = std::min(run, to - x + 1);
            Run r;
            while (!Fit(x, length, r) && length > kShortestRun)
                length = std::max(length / 2, kShortestRun);
            if (!r.fitted) {
                WalkDivided(x, x + length - 1, put);
            } else {
                const int width = m_.sourceWidth, height = m_.sourceHeight;
                const std::uint32_t margin = r.margin;
                std::int64_t vx = r.x.value, sx = r.x.step, vy = r.y.value, sy = r.y.step;
                const std::int64_t dx = r.x.change, dy = r.y.change;
                for (int i = x; i < x + length; ++i, vx += sx, sx += dx, vy += sy, sy += dy) {
                    int px, py;
                    if (static_cast<std::uint32_t>(static_cast<std::uint32_t>(vx) + margin) < 2 * margin ||
                        static_cast<std::uint32_t>(static_cast<std::uint32_t>(vy) + margin) < 2 * margin) {
                        if (!m_.Sample(i, y_, px, py))
                            continue;
                    } else {
                        px = static_cast<int>(vx >> 32);
                        py = static_cast<int>(vy >> 32);
                        if (static_cast<unsigned>(px) >= static_cast<unsigned>(width) ||
                            static_cast<unsigned>(py) >= static_cast<unsigned>(height))
                            continue;
                    }
                    put(i, px, py);
                }
            }
            x += length;
            // A run that fitted with room to spare lets the next one be longer.
            run = r.fitted && r.easy ? std::min(2 * length, kLongestRun) : length;
        }
    }

    /// The columns of firstX .. lastX that can show the source, as up to three spans of inclusive ends; count says how
    /// many. They may hold a few columns more than that, never fewer.
    int Spans(int firstX, int lastX, std::array<std::array<int, 2>, 3>& spans) const
    {
        // With w > 0 a pixel shows the source when 0 ≤ width × a / w + 0.5 < width, and likewise for the height:
        // four linear conditions in x, all ≥ 0. With w < 0 all four are ≤ 0. Each side gives one interval, widened by
        // a slack far above the rounding of either computation and by a column at each end.
        const double width = m_.sourceWidth, height = m_.sourceHeight;
        const std::array<std::array<double, 2>, 4> conditions{{
            {ax_ + 0.5 * aw_, bx_ + 0.5 * bw_},
            {(width - 0.5) * aw_ - ax_, (width - 0.5) * bw_ - bx_},
            {ay_ + 0.5 * aw_, by_ + 0.5 * bw_},
            {(height - 0.5) * aw_ - ay_, (height - 0.5) * bw_ - by_},
        }};
        int count = 0;
        std::array<std::array<int, 2>, 3> found{};
        for (const double sign : {1.0, -1.0}) {
            double lo = firstX, hi = lastX;
            for (int i = 0; i < 4 && lo <= hi; ++i) {
                const double p = sign * conditions[i][0];
                const double q = sign * conditions[i][1] + (i < 2 ? slackX_ : slackY_);
                // p × x + q ≥ 0.
                if (p > 0)
                    lo = std::max(lo, -q / p);
                else if (p < 0)
                    hi = std::min(hi, -q / p);
                else if (q < 0)
                    hi = lo - 1;
            }
            if (lo <= hi)
                found[count++] = {static_cast<int>(std::floor(lo)) - 1, static_cast<int>(std::ceil(hi)) + 1};
        }
        // Where w is too small for the stepped computation, the defined one decides, also on a w of exactly 0.
        if (aw_ != 0) {
            const double a = (-smallestW_ - bw_) / aw_, b = (smallestW_ - bw_) / aw_;
            const double lo = std::max(std::min(a, b), firstX - 2.0), hi = std::min(std::max(a, b), lastX + 2.0);
            if (lo <= hi)
                found[count++] = {static_cast<int>(std::floor(lo)) - 1, static_cast<int>(std::ceil(hi)) + 1};
        } else if (!(std::abs(bw_) > smallestW_)) {
            found[count++] = {firstX, lastX};
        }
        for (int i = 0; i < count; ++i)
            found[i] = {std::max(found[i][0], firstX), std::min(found[i][1], lastX)};
        std::sort(found.begin(), found.begin() + count);
        // Overlapping spans become one, so that no pixel is drawn twice.
        int merged = 0;
        for (int i = 0; i < count; ++i) {
            if (found[i][0] > found[i][1])
                continue;
            if (merged > 0 && found[i][0] <= spans[merged - 1][1] + 1)
                spans[merged - 1][1] = std::max(spans[merged - 1][1], found[i][1]);
            else
                spans[merged++] = found[i];
        }
        return merged;
    }

private:
    static constexpr int kLongestRun = 64;
    static constexpr int kShortestRun = 8;
    static constexpr double kOne = 4294967296.0;  // 1 in the fixed point of the runs: 32 bits of fraction

    // A position along a run as a quadratic in the column, stepped in fixed point by its first and second
    // differences.
    struct Stepped {
        std::int64_t value = 0, step = 0, change = 0;
    };
    struct Run {
        bool fitted = false;
        bool easy = false;  ///< the curve's error left room for a run twice as long
        Stepped x, y;
        std::uint32_t margin = 0;  ///< the fixed-point distance from a pixel edge below which a pixel is computed
    };

    // The quadratic through a coordinate's positions at the run's start, middle and end, stepped in fixed point.
    static Stepped Quadratic(double start, double middle, double end, int length)
    {
        const double half = length / 2.0;
        const double c = (end - 2 * middle + start) / (2 * half * half);
        const double b = (middle - start) / half - c * half;
        // Truncated: each is within one unit of the fixed point.
        return {static_cast<std::int64_t>(start * kOne), static_cast<std::int64_t>((b + c) * kOne),
                static_cast<std::int64_t>(2 * c * kOne)};
    }

    // Fits the run of length columns from x: false when its denominator comes too near 0, its positions lie too far
    // out for the fixed point, or the quadratics stray too far from the curve.
    bool Fit(int x, int length, Run& r) const
    {
        r.fitted = false;
        const double ends[3] = {static_cast<double>(x), x + length / 2.0, static_cast<double>(x + length)};
        double fx[3], fy[3], w[3];
        for (int k = 0; k < 3; ++k) {
            w[k] = aw_ * ends[k] + bw_;
            if (!(std::abs(w[k]) > smallestW_))
                return false;
            const double reciprocal = 1 / w[k];
            fx[k] = (ax_ * ends[k] + bx_) * reciprocal + 0.5;
            fy[k] = (ay_ * ends[k] + by_) * reciprocal + 0.5;
            if (!(std::abs(fx[k]) < kFarthest && std::abs(fy[k]) < kFarthest))
                return false;
        }
        // w is linear: of one sign at both ends it keeps that sign between them, and its size is smallest at an end.
        if ((w[0] > 0) != (w[2] > 0))
            return false;
        const double smallest = std::min(std::abs(w[0]), std::abs(w[2]));
        const double third = curve_ / (smallest * smallest * smallest * smallest);
        const double cube = static_cast<double>(length) * length * length;
        // The curve's error, the rounding of the positions and of the differences, and the fixed point's truncation,
        // which grows with the square of the steps.
        const double error = third * cube / 120 + 2 * kEdgeMargin + 2 * (1.0 + length + 1.0 * length * length) / kOne;
        if (!(error < kWidestMargin))
            return false;
        r.x = Quadratic(fx[0], fx[1], fx[2], length);
        r.y = Quadratic(fy[0], fy[1], fy[2], length);
        r.margin = static_cast<std::uint32_t>(error * kOne) + 1;
        r.easy = third * cube * 8 / 120 < kWidestMargin / 2;
        r.fitted = true;
        return true;
    }

    // One reciprocal a column, for the runs that cannot be fitted.
    template <class Put>
    void WalkDivided(int from, int to, Put& put) const
    {
        const double ax = ax_, bx = bx_, ay = ay_, by = by_, aw = aw_, bw = bw_, smallestW = smallestW_;
        const double limitX = m_.sourceWidth + 2, limitY = m_.sourceHeight + 2;
        const int width = m_.sourceWidth, height = m_.sourceHeight;
        for (int x = from; x <= to; ++x) {
            const double w = aw * x + bw;
            int px, py;
            if (std::abs(w) > smallestW) {
                const double r = 1 / w;
                // Shifted by one, so that the integer part of a position from −1 on is its floor.
                const double sx = (ax * x + bx) * r + 1.5;
                const double sy = (ay * x + by) * r + 1.5;
                if (!(sx >= 0 && sx < limitX && sy >= 0 && sy < limitY))
                    continue;
                const int ix = static_cast<int>(sx);
                const int iy = static_cast<int>(sy);
                const double fx = sx - ix, fy = sy - iy;
                if (fx < kEdgeMargin || fx > 1 - kEdgeMargin || fy < kEdgeMargin || fy > 1 - kEdgeMargin) {
                    if (!m_.Sample(x, y_, px, py))
                        continue;
                } else {
                    px = ix - 1;
                    py = iy - 1;
                    if (static_cast<unsigned>(px) >= static_cast<unsigned>(width) ||
                        static_cast<unsigned>(py) >= static_cast<unsigned>(height))
                        continue;
                }
            } else if (!m_.Sample(x, y_, px, py)) {
                continue;
            }
            put(x, px, py);
        }
    }

    const BackMapping& m_;
    int y_;
    double ax_, bx_, ay_, by_, aw_, bw_;
    double slackX_, slackY_;
    double smallestW_;
    double curve_;  ///< 6 aw² k of the coordinate with the larger k
};

// The rows of a rectangle of a picture in a table made once, each entry at the rectangle's left column. A file-stored
// or virtual picture's row pointer lasts only until the next fetch, so its rows are read once into a copy of their
// own.
class RowTable {
public:
    RowTable(TPVBitmap& bitmap, const QRect& rect, int bytesPerPixel)
    {
        table_.resize(static_cast<std::size_t>(rect.height()));
        const std::size_t offset = static_cast<std::size_t>(rect.x()) * bytesPerPixel;
        const bool fileRows = bitmap.Location() == pvFile && bitmap.FileBuffer().IsAllocated();
        if (!bitmap.IsVirtual() && !fileRows) {
            for (int y = 0; y < rect.height(); ++y)
                table_[static_cast<std::size_t>(y)] = bitmap.Scanline(rect.y() + y) + offset;
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(rect.width()) * bytesPerPixel;
        copy_.resize(rowBytes * static_cast<std::size_t>(rect.height()));
        for (int y = 0; y < rect.height(); ++y) {
            std::uint8_t* row = copy_.data() + rowBytes * static_cast<std::size_t>(y);
            std::memcpy(row, bitmap.Scanline(rect.y() + y) + offset, rowBytes);
            table_[static_cast<std::size_t>(y)] = row;
        }
    }

    const std::uint8_t* const* Rows() const { return table_.data(); }

private:
    std::vector<const std::uint8_t*> table_;
    std::vector<std::uint8_t> copy_;
};

// Gathers the source pixels of a span, three bytes each, and their weights (0 to 255) three times each, for
// BlendWeighted; the weights of the columns that show no source pixel must be 0 beforehand. Weight gives a pixel's
// weight from its source row and alpha. The columns come in order, and each pixel is moved as four bytes, the fourth
// overwritten by the next column: both buffers hold a byte beyond the span. The source's last column is read as three
// bytes, since its fourth may lie past the picture's memory.
template <class Weight>
struct Gathering {
    const std::uint8_t* const* pixelRows;
    const std::uint8_t* const* alphaRows;
    std::uint8_t* gathered;
    std::uint8_t* weights;
    int from;
    int lastColumn;
    Weight weight;

    [[gnu::always_inline]] void operator()(int x, int px, int py) const
    {
        const std::uint8_t* s = pixelRows[py] + 3 * static_cast<std::size_t>(px);
        const int sa = alphaRows[py][px];
        const std::size_t i = 3 * static_cast<std::size_t>(x - from);
        if (px < lastColumn) {
            std::memcpy(gathered + i, s, 4);
        } else {
            gathered[i] = s[0];
            gathered[i + 1] = s[1];
            gathered[i + 2] = s[2];
        }
        // The fourth byte is 0, the weight of a next column that shows nothing.
        const std::uint32_t a = static_cast<std::uint32_t>(weight(py, sa)) * 0x010101u;
        std::uint8_t bytes[4];
        bytes[0] = static_cast<std::uint8_t>(a);
        bytes[1] = static_cast<std::uint8_t>(a >> 8);
        bytes[2] = static_cast<std::uint8_t>(a >> 16);
        bytes[3] = 0;
        std::memcpy(weights + i, bytes, 4);
    }
};

// t[i] + floor(w[i] × (s[i] − t[i]) / 256) for n bytes: a weight of 0 leaves the byte.
void BlendWeighted(std::uint8_t* t, const std::uint8_t* s, const std::uint8_t* w, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // (s − t) × 128 and 2w fit in 16 bits, and the high half of their product is floor((s − t) × w / 256).
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i vt = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i vw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
        const __m128i tlo = _mm_unpacklo_epi8(vt, zero), thi = _mm_unpackhi_epi8(vt, zero);
        const __m128i slo = _mm_unpacklo_epi8(vs, zero), shi = _mm_unpackhi_epi8(vs, zero);
        const __m128i wlo = _mm_slli_epi16(_mm_unpacklo_epi8(vw, zero), 1);
        const __m128i whi = _mm_slli_epi16(_mm_unpackhi_epi8(vw, zero), 1);
        const __m128i lo = _mm_add_epi16(tlo, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(slo, tlo), 7), wlo));
        const __m128i hi = _mm_add_epi16(thi, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(shi, thi), 7), whi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // The shift floors negative products too.
    for (; i < n; ++i)
        t[i] = static_cast<std::uint8_t>(t[i] + ((w[i] * (s[i] - t[i])) >> 8));
}

// One drawing of a picture into a quadrilateral, set up once and then drawn a band of target rows at a time: the
// bands may run on several threads at once, each with buffers of its own.
class Projection {
public:
    Projection(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2, int y2,
               int x3, int y3, int low, int high, bool blend, int opacity)
        : source_(source), target_(target), blend_(blend), opacity_(opacity), low_(low), high_(high)
    {
        sourceRect = sourceRect.intersected(QRect(0, 0, source.GetWidth(), source.GetHeight()));
        if (source.GetPixelFormat() != pv24RGB || target.GetPixelFormat() != pv24RGB || sourceRect.isEmpty() ||
            target.IsEmpty())
            return;
        const int maxX = std::max({x0, x1, x2, x3});
        const int maxY = std::max({y0, y1, y2, y3});
        if (opacity == 0 || x0 == x1 || y2 == y0 || maxX == -1 || maxY == -1)
            return;
        const double mx = maxX + 1.0;
        const double my = maxY + 1.0;
        const QPolygonF quad({QPointF(x0 / mx, y0 / my), QPointF(x1 / mx, y1 / my), QPointF(x2 / mx, y2 / my),
                              QPointF(x3 / mx, y3 / my)});
        QTransform forward;
        if (!QTransform::squareToQuad(quad, forward))
            return;
        // The adjoint maps the normalised quadrilateral back onto the unit square, up to the projective scale.
        const QTransform back = forward.adjoint();
        sourceWidth_ = sourceRect.width();
        sourceHeight_ = sourceRect.height();
        mapping_ = {back.m11(), back.m21(), back.m31(), back.m12(), back.m22(),   back.m32(),   back.m13(),
                    back.m23(), back.m33(), mx,         my,         sourceWidth_, sourceHeight_};

        fading_ = low >= 0 && high >= 0;
        topDown_ = y0 < y3;
        sourceAlpha_ = source.GetAlphaChannel();
        targetAlpha_ = blend ? nullptr : target.GetAlphaChannel();
        if (!sourceAlpha_ || (!blend && !targetAlpha_))
            return;
        pixels_.emplace(source, sourceRect, 3);
        alphas_.emplace(*sourceAlpha_, sourceRect, 1);
        // The fade of each source row: its ramp for blending, its share for copying.
        if (fading_) {
            ramp_.resize(static_cast<std::size_t>(sourceHeight_));
            shares_.resize(static_cast<std::size_t>(sourceHeight_));
            for (int py = 0; py < sourceHeight_; ++py) {
                ramp_[static_cast<std::size_t>(py)] = py * 255 / sourceHeight_;
                shares_[static_cast<std::size_t>(py)] =
                    topDown_ ? 1 - static_cast<double>(py) / sourceHeight_ : static_cast<double>(py) / sourceHeight_;
            }
        }
        firstX_ = std::max(std::min({x0, x1, x2, x3}), 0);
        lastX_ = std::min(maxX, target.GetWidth() - 1);
        firstY_ = std::max(std::min({y0, y1, y2, y3}), 0);
        lastY_ = std::min(maxY, target.GetHeight() - 1);
        valid_ = firstX_ <= lastX_ && firstY_ <= lastY_;
    }

    bool Valid() const { return valid_; }
    int FirstRow() const { return firstY_; }
    int EndRow() const { return lastY_ + 1; }
    /// Whether the pictures' alpha channels may be reached from several threads at once.
    bool AlphaSafeFromThreads() const
    {
        return RowsSafeFromThreads(*sourceAlpha_) && (!targetAlpha_ || RowsSafeFromThreads(*targetAlpha_));
    }
    /// Whether the source and its alpha channel may be read from several threads at once.
    bool SafeFromThreads() const { return RowsSafeFromThreads(source_) && RowsSafeFromThreads(*sourceAlpha_); }
    TPVBitmap* TargetAlpha() const { return targetAlpha_; }
    bool Fading() const { return fading_; }

    /// Draws the target rows first .. end - 1 (limited to those the quadrilateral reaches); true when it copied an
    /// alpha below 255.
    bool Rows(int first, int end) const
    {
        first = std::max(first, firstY_);
        end = std::min(end, lastY_ + 1);
        if (first >= end)
            return false;
        const std::uint8_t* const* pixelRows = pixels_->Rows();
        const std::uint8_t* const* alphaRows = alphas_->Rows();
        const int sourceWidth = sourceWidth_;
        const int opacity = opacity_, low = low_, high = high_;
        const bool fading = fading_, topDown = topDown_;
        bool wroteTranslucent = false;
        std::array<std::array<int, 2>, 3> spans{};
        // For blending, a span's gathered source pixels and their weights.
        const std::size_t most = static_cast<std::size_t>(lastX_ - firstX_ + 1);
        std::vector<std::uint8_t> gathered(blend_ ? 3 * most + 1 : 0), weights(gathered.size());
        // Each row's mapping and spans, made once.
        std::vector<SteppedRow> mappedRows;
        std::vector<std::array<std::array<int, 2>, 3>> rowSpans;
        std::vector<int> spanCounts;
        mappedRows.reserve(static_cast<std::size_t>(end - first));
        for (int y = first; y < end; ++y) {
            mappedRows.emplace_back(mapping_, y, firstX_, lastX_);
            spanCounts.push_back(mappedRows.back().Spans(firstX_, lastX_, spans));
            rowSpans.push_back(spans);
        }
        // The target is drawn in strips of columns, each from its top row down: along a row of a strong perspective
        // the source rows change every few columns, and a strip keeps the source rows it reads near each other.
        for (int strip = firstX_; strip <= lastX_; strip += kStripWidth)
            for (int y = first; y < end; ++y) {
                const std::size_t index = static_cast<std::size_t>(y - first);
                const SteppedRow& row = mappedRows[index];
                const int spanCount = spanCounts[index];
                if (spanCount == 0)
                    continue;
                std::uint8_t* out = target_.Scanline(y);
                std::uint8_t* outAlpha = targetAlpha_ ? targetAlpha_->Scanline(y) : nullptr;
                for (int k = 0; k < spanCount; ++k) {
                    const int from = std::max(rowSpans[index][k][0], strip);
                    const int to = std::min(rowSpans[index][k][1], strip + kStripWidth - 1);
                    if (from > to)
                        continue;
                    const int n = to - from + 1;
                    if (blend_) {
                        // The source pixels and their weights are gathered along the span, then blended onto it at
                        // once.
                        std::memset(weights.data(), 0, 3 * static_cast<std::size_t>(n));
                        if (fading) {
                            const auto weight = [&](int py, int sa) {
                                const int r = ramp_[static_cast<std::size_t>(py)];
                                return std::clamp(IntClamp(std::min({topDown ? 255 - r : r, sa, opacity}), low, high),
                                                  0, 255);
                            };
                            row.Walk(from, to,
                                     Gathering<decltype(weight)>{pixelRows, alphaRows, gathered.data(), weights.data(),
                                                                 from, sourceWidth - 1, weight});
                        } else {
                            const auto weight = [opacity](int, int sa) {
                                return std::clamp(std::min(opacity, sa), 0, 255);
                            };
                            row.Walk(from, to,
                                     Gathering<decltype(weight)>{pixelRows, alphaRows, gathered.data(), weights.data(),
                                                                 from, sourceWidth - 1, weight});
                        }
                        BlendWeighted(out + 3 * static_cast<std::size_t>(from), gathered.data(), weights.data(), 3 * n);
                        continue;
                    }
                    row.Walk(from, to, [&](int x, int px, int py) {
                        const std::uint8_t* s = pixelRows[py] + 3 * static_cast<std::size_t>(px);
                        const int sa = alphaRows[py][px];
                        std::uint8_t* t = out + 3 * static_cast<std::size_t>(x);
                        t[0] = s[0];
                        t[1] = s[1];
                        t[2] = s[2];
                        int a;
                        if (fading) {
                            const double share = shares_[static_cast<std::size_t>(py)];
                            a = IntClamp(std::min({static_cast<int>(share * sa), sa, opacity}), low, high);
                        } else {
                            a = std::min(sa, opacity);
                        }
                        outAlpha[x] = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
                        wroteTranslucent = wroteTranslucent || outAlpha[x] != 255;
                    });
                }
            }
        return wroteTranslucent;
    }

private:
    TPVBitmap& source_;
    TPVBitmap& target_;
    bool blend_;
    int opacity_, low_, high_;
    bool valid_ = false;
    bool fading_ = false, topDown_ = false;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    BackMapping mapping_{};
    TPVBitmap* sourceAlpha_ = nullptr;
    TPVBitmap* targetAlpha_ = nullptr;
    std::optional<RowTable> pixels_, alphas_;
    std::vector<int> ramp_;
    std::vector<double> shares_;
    int firstX_ = 0, lastX_ = -1, firstY_ = 0, lastY_ = -1;
};

// Rows of the target a band takes at least, so that setting up a band costs little beside its drawing.
constexpr int kRowsABand = 16;

}  // namespace

void DrawProjected(TPVBitmap& source, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                   int low, int high, bool blend, int opacity)
{
    DrawProjected(source, QRect(0, 0, source.GetWidth(), source.GetHeight()), target, x0, y0, x1, y1, x2, y2, x3, y3,
                  low, high, blend, opacity);
}

void DrawProjected(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2,
                   int y2, int x3, int y3, int low, int high, bool blend, int opacity)
{
    const Projection projection(source, sourceRect, target, x0, y0, x1, y1, x2, y2, x3, y3, low, high, blend, opacity);
    if (!projection.Valid())
        return;
    const int first = projection.FirstRow();
    std::atomic<bool> wroteTranslucent = false;
    const auto work = [&](int from, int to) {
        if (projection.Rows(first + from, first + to))
            wroteTranslucent = true;
    };
    if (projection.AlphaSafeFromThreads())
        ShareRowsOut(source, target, projection.EndRow() - first, kRowsABand, work);
    else
        work(0, projection.EndRow() - first);
    if (projection.TargetAlpha() && (projection.Fading() || wroteTranslucent))
        projection.TargetAlpha()->Full = false;
}

class TPVProjectedBlend::Drawing : public Projection {
public:
    using Projection::Projection;
};

TPVProjectedBlend::TPVProjectedBlend(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1,
                                     int y1, int x2, int y2, int x3, int y3, int low, int high, int opacity)
    : drawing_(std::make_unique<Drawing>(source, sourceRect, target, x0, y0, x1, y1, x2, y2, x3, y3, low, high, true,
                                         opacity))
{
}

TPVProjectedBlend::~TPVProjectedBlend() = default;

void TPVProjectedBlend::DrawRows(int first, int end) const
{
    if (drawing_->Valid())
        drawing_->Rows(first, end);
}

bool TPVProjectedBlend::SafeFromThreads() const
{
    return !drawing_->Valid() || drawing_->SafeFromThreads();
}
