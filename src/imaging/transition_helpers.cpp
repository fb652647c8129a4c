/*
 * Supplies the arithmetic, random numbers and regions behind a step of a drawn effect. Rectangles
 * gathered with AddRect become one optional QRegion in CreateRegion, and DrawThroughRegion takes
 * such a region, drawing nothing when there is none. Random draws share the Seed of the generator
 * passed in, so TPVRandomOrder::Make also changes what later draws from it return.
 */
#include "imaging/transition_helpers.h"

#include "imaging/shapes_and_tiles.h"
#include "imaging/transition_picture.h"
#include "imaging/transition_pictures.h"

#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const long long product = static_cast<long long>(a) * b;
    const long long divisor = std::llabs(static_cast<long long>(c));
    // Adding half the divisor before dividing rounds halves up; working on magnitudes makes that
    // away from zero. 7 × 1 / −2 gives (7 + 1) / 2 = 4, then −4 because the signs differ.
    const long long magnitude = (std::llabs(product) + divisor / 2) / divisor;
    return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

TPVProgressExtents ProgressExtents(const TPVTransitionRect& rect, int percent)
{
    TPVProgressExtents e;
    e.W = rect.Right - rect.Left;
    e.H = rect.Bottom - rect.Top;
    // The shorter side follows from the already rounded longer one, so both agree: 3 × 2 at 50 %
    // gives ScaledW 2, then ScaledH 2 × 2 / 3 = 1. Dividing by the longer side meets a zero only
    // when both are zero, which MulDiv turns into 0.
    if (e.W >= e.H) {
        e.ScaledW = MulDiv(e.W, percent, 100);
        e.ScaledH = MulDiv(e.ScaledW, e.H, e.W);
    } else {
        e.ScaledH = MulDiv(e.H, percent, 100);
        e.ScaledW = MulDiv(e.ScaledH, e.W, e.H);
    }
    return e;
}

// ---- Random numbers ----

int TPVTransitionRandom::Random(int n)
{
    // Advances before n is checked, so a call moves the sequence by one draw whatever its range.
    Seed = Seed * 134775813u + 1u;
    if (n <= 0)
        return 0;
    return static_cast<int>((static_cast<std::uint64_t>(Seed) * static_cast<std::uint32_t>(n)) >> 32);
}

double TPVTransitionRandom::RandomFloat()
{
    Seed = Seed * 134775813u + 1u;
    return Seed / 4294967296.0;
}

void TPVTransitionRandom::Randomize()
{
    Seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// ---- Regions ----

void TComplexRegion::Clear()
{
    rects_.clear();
    rects_.shrink_to_fit();
    capacity_ = 0;
    // Inverted extremes, so that the first rectangle's edges replace all four in AddRect.
    bounds_ = {2147483647, 2147483647, -2147483647, -2147483647};
}

void TComplexRegion::AddRect(int left, int top, int right, int bottom)
{
    // Counted here rather than read from the vector, so it grows by exact blocks: the 501st
    // rectangle makes it 1000. Nonzero also tells CreateRegion that something was added.
    if (Count() == capacity_) {
        capacity_ += kGrowth;
        rects_.reserve(static_cast<std::size_t>(capacity_));
    }
    rects_.emplace_back(left, top, right - left, bottom - top);
    bounds_.Left = std::min(bounds_.Left, left);
    bounds_.Top = std::min(bounds_.Top, top);
    bounds_.Right = std::max(bounds_.Right, right);
    bounds_.Bottom = std::max(bounds_.Bottom, bottom);
}

std::optional<QRegion> TComplexRegion::CreateRegion() const
{
    if (capacity_ == 0)
        return std::nullopt;
    QRegion region;
    // QRegion::setRects wants sorted bands; building the union pairwise, like a balanced tree, keeps it quick.
    std::vector<QRegion> parts;
    parts.reserve(rects_.size());
    // Empty or reversed rectangles are dropped only here; Count and Bounds still include them. If
    // none is left, the result is an empty region, not a missing one.
    for (const QRect& r : rects_)
        if (r.width() > 0 && r.height() > 0)
            parts.emplace_back(r);
    // Each pass halves the list, an odd last part moving up unmerged: 5 parts become 3, then 2,
    // then 1.
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve((parts.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            next.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts.swap(next);
    }
    if (!parts.empty())
        region = parts.front();
    return region;
}

void DrawThroughRegion(TPVTransitionPicture& frame, int w, int h, const std::optional<QRegion>& region,
                       TPVTransitionPicture& target)
{
    if (!region)
        return;
    try {
        // Row copies of the region's rectangles: a painter's clip gives the same bytes, far more slowly for regions
        // of many rectangles.
        const QRect within(0, 0, w, h);
        // The intersection is computed only when the region reaches outside the w × h area.
        const QRegion clipped = within.contains(region->boundingRect()) ? *region : region->intersected(within);
        CopyThroughRegion(frame.Bitmap(), target.Bitmap(), clipped);
    } catch (...) {
        // As drawing through a region always did: the frame keeps what was drawn.
    }
}

void DrawAlphaRect(TPVTransitionPicture& frame, const QRect& rect, TColor color, int alpha)
{
    // Not a painter's fill at this opacity: that rounds otherwise, a byte off in about a third of the bytes.
    WashBlock(frame.Bitmap(), rect.x(), rect.y(), rect.width(), rect.height(), TColorToRGB(color), alpha);
}

QRegion CreatePolygonRegion(std::span<const int> coordinates)
{
    QPolygon polygon;
    const std::size_t points = (coordinates.size() + 1) / 2;
    for (std::size_t i = 0; i < points; ++i) {
        const int x = coordinates[2 * i];
        const int y = 2 * i + 1 < coordinates.size() ? coordinates[2 * i + 1] : 0;
        polygon << QPoint(x, y);
    }
    // With the winding rule the middle of a self-crossing outline, such as a five-pointed star
    // drawn in one stroke, stays filled.
    return QRegion(polygon, Qt::WindingFill);
}

QRegion CreateShapeRegionInRect(int kind, const TPVTransitionRect& rect)
{
    return CreateShapeRegion(kind, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// ---- Random order ----

void TPVRandomOrder::Make(int n, TPVTransitionRandom& random)
{
    // n is the highest value, not the count: 29 fills all 30 entries.
    if (n >= kSize)
        throw std::length_error("Too large for random array");
    random.Randomize();
    // −1 marks a free slot. Entries above n keep what an earlier call left there.
    for (int i = 0; i <= n; ++i)
        items_[static_cast<std::size_t>(i)] = -1;
    for (int i = 0; i <= n; ++i) {
        // Draws again until it hits a free slot; with i of n + 1 slots taken, at least one is
        // always left.
        int slot = random.Random(n + 1);
        while (items_[static_cast<std::size_t>(slot)] != -1)
            slot = random.Random(n + 1);
        items_[static_cast<std::size_t>(slot)] = i;
    }
}
