#pragma once

#include "imaging/colour_helpers.h"

#include <QRect>
#include <QRegion>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class TPVTransitionPicture;

// The toolkit the drawn transition effects share: integer scaling, the progress extents of a rectangle, the random
// numbers, a builder of one region from many rectangles, the copy of the target picture through a region, a
// translucent wash, polygon and shape regions, and a random order of up to 30 parts.

/// a × b / c, multiplied in 64 bits and rounded to the nearest integer, halves away from zero (2.5 gives 3, −2.5
/// gives −3); 0 when c is 0, so that an empty frame or band draws nothing.
int MulDiv(int a, int b, int c);

/// A rectangle by its edges, right and bottom exclusive.
struct TPVTransitionRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TPVTransitionRect&, const TPVTransitionRect&) = default;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

/// The size of a rectangle (W × H) and that size scaled by a percentage (ScaledW × ScaledH), the aspect ratio taken
/// from the larger side.
struct TPVProgressExtents {
    int W = 0;
    int H = 0;
    int ScaledW = 0;
    int ScaledH = 0;
};
TPVProgressExtents ProgressExtents(const TPVTransitionRect& rect, int percent);

/// The effects' random numbers. Each draw advances the seed to seed × 134775813 + 1 (modulo 2^32); Random(n) is
/// then the high 32 bits of seed × n. Effects that must repeat their choices set Seed for a step and put it back.
class TPVTransitionRandom {
public:
    std::uint32_t Seed = 0;

    /// 0 to n - 1; 0 when n is 0 or less (the seed still advances).
    int Random(int n);
    /// A number 0 ≤ x < 1 from the same sequence.
    double RandomFloat();
    /// Sets the seed from the low 32 bits of the monotonic clock.
    void Randomize();
};

/// Collects rectangles for one region, in blocks of 500, neither sorted nor merged.
class TComplexRegion {
public:
    static constexpr int kGrowth = 500;

    void Clear();
    void AddRect(int left, int top, int right, int bottom);
    int Count() const { return static_cast<int>(rects_.size()); }
    int Capacity() const { return capacity_; }
    /// Smallest left and top, largest right and bottom of the rectangles added; (2147483647, 2147483647,
    /// -2147483647, -2147483647) while empty.
    TPVTransitionRect Bounds() const { return bounds_; }
    /// The union of the rectangles; no region at all (not an empty one) before the first rectangle. The builder
    /// stays usable.
    std::optional<QRegion> CreateRegion() const;

private:
    std::vector<QRect> rects_;
    int capacity_ = 0;
    TPVTransitionRect bounds_{2147483647, 2147483647, -2147483647, -2147483647};
};

/// Copies the rectangle (0, 0, w, h) of the target picture into the frame through the region, a row copy of each of
/// its rectangles (CopyThroughRegion); without a region, nothing. Failures inside are dropped: the frame keeps what
/// was drawn. A painter set up on the frame, and its clip, play no part.
void DrawThroughRegion(TPVTransitionPicture& frame, int w, int h, const std::optional<QRegion>& region,
                       TPVTransitionPicture& target);
/// Washes the rectangle of the frame with a colour at a constant opacity of alpha (0 to 255), source over: WashBlock
/// on the frame's rows, each byte (byte × (255 − alpha) + colour × alpha + 127) / 255.
void DrawAlphaRect(TPVTransitionPicture& frame, const QRect& rect, TColor color, int alpha);
/// The polygon of the points x0, y0, x1, y1, … with the winding rule; an odd last number is a point at y 0.
QRegion CreatePolygonRegion(std::span<const int> coordinates);
/// The outline shape of the given kind fitted to the rectangle.
QRegion CreateShapeRegionInRect(int kind, const TPVTransitionRect& rect);

/// A random permutation of 0 to n, for effects that reveal parts in random order.
class TPVRandomOrder {
public:
    static constexpr int kSize = 30;

    /// Reseeds the generator from the clock and fills entries 0 to n with a permutation of 0 to n. Throws
    /// std::length_error "Too large for random array" for n of 30 or more, with the table unchanged.
    void Make(int n, TPVTransitionRandom& random);
    /// Entry i (0 to 29).
    int Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }

private:
    std::array<int, kSize> items_{};
};
