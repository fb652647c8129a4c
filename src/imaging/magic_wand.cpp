#include "imaging/magic_wand.h"

#include "imaging/bitmap.h"
#include "imaging/selection_mask.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// One bit a pixel, the leftmost pixel of a byte in its most significant bit.
class BitRows {
public:
    BitRows(int width, int height)
        : stride_(width / 8 + 1), bits_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0)
    {
    }
    bool Get(int x, int y) const { return bits_[Index(y) + (x >> 3)] & (0x80 >> (x & 7)); }
    void Set(int x, int y) { bits_[Index(y) + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7)); }

private:
    std::size_t Index(int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_); }
    int stride_;
    std::vector<std::uint8_t> bits_;
};

// Whether each pixel matches the seed's colour, one bit a pixel, a row worked out the first time it is asked for.
class Matches {
public:
    Matches(TPVBitmap& bitmap, TPVRGB seed, int tolerance)
        : bitmap_(bitmap), seed_(seed), tolerance_(tolerance), width_(bitmap.GetWidth()),
          rows_(static_cast<std::size_t>(bitmap.GetHeight()))
    {
    }

    bool At(int x, int y)
    {
        std::vector<std::uint8_t>& row = rows_[static_cast<std::size_t>(y)];
        if (row.empty()) {
            row.assign(static_cast<std::size_t>(width_ / 8 + 1), 0);
            FillRow(y, [&row](int x) { row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7)); });
        }
        return row[x >> 3] & (0x80 >> (x & 7));
    }

    /// Calls found(x) for every matching pixel of row y, from the row's pixels (whole rows of the common formats).
    template <typename Found>
    void FillRow(int y, Found found)
    {
        const TPVPixelFormat format = bitmap_.GetPixelFormat();
        if (format == pv24RGB) {
            const std::uint8_t* from = bitmap_.Scanline(y);
            for (int x = 0; x < width_; ++x, from += 3)
                if (Close(from[2], from[1], from[0]))
                    found(x);
        } else if (format == pv8g) {
            const std::uint8_t* from = bitmap_.Scanline(y);
            for (int x = 0; x < width_; ++x)
                if (Close(from[x], from[x], from[x]))
                    found(x);
        } else {
            for (int x = 0; x < width_; ++x) {
                const TPVRGB pixel = bitmap_.GetPixelAsRGB(x, y);
                if (Close(pixel.r, pixel.g, pixel.b))
                    found(x);
            }
        }
    }

private:
    bool Close(int red, int green, int blue) const
    {
        return std::abs(red - seed_.r) <= tolerance_ && std::abs(green - seed_.g) <= tolerance_ &&
               std::abs(blue - seed_.b) <= tolerance_;
    }

    TPVBitmap& bitmap_;
    TPVRGB seed_;
    int tolerance_;
    int width_;
    std::vector<std::vector<std::uint8_t>> rows_;
};

bool Inside(TPVBitmap& bitmap, int x, int y)
{
    return x >= 0 && y >= 0 && x < bitmap.GetWidth() && y < bitmap.GetHeight();
}

// The seed's 4-connected region and its bounding box (left > right while empty).
struct Region {
    Region(int width, int height) : Pixels(width, height) {}
    BitRows Pixels;
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool IsEmpty() const { return Right < Left; }
};

// A scanline seed fill with a stack of segments: each says that row Y was filled from X1 to X2 and that row Y + Dy
// is to be scanned below (or above) it.
Region FloodFill(TPVBitmap& bitmap, int seedX, int seedY, int tolerance)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    Region region(width, height);
    Matches matches(bitmap, bitmap.GetPixelAsRGB(seedX, seedY), tolerance);
    struct Segment {
        std::int32_t Y, X1, X2, Dy;
    };
    std::vector<Segment> stack;
    stack.reserve(2 * static_cast<std::size_t>(width));
    stack.push_back({seedY, seedX, seedX, 1});
    stack.push_back({seedY + 1, seedX, seedX, -1});
    bool first = true;

    auto open = [&](int x, int y) { return matches.At(x, y) && !region.Pixels.Get(x, y); };
    auto mark = [&](int x, int y) {
        region.Pixels.Set(x, y);
        if (first) {
            region.Left = region.Right = x;
            region.Top = region.Bottom = y;
            first = false;
        }
        region.Left = std::min(region.Left, x);
        region.Right = std::max(region.Right, x);
        region.Top = std::min(region.Top, y);
        region.Bottom = std::max(region.Bottom, y);
    };

    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int y = s.Y + s.Dy;
        if (y < 0 || y >= height)
            continue;
        int x = s.X1;
        // Leftwards from the segment's left end, then the runs across its span; the parts of a run that stick out
        // beyond the span are scanned back in the other direction.
        while (x >= 0 && open(x, y)) {
            mark(x, y);
            --x;
        }
        bool closedAtLeft = x >= s.X1;
        int left = x + 1;
        if (!closedAtLeft) {
            if (left < s.X1)
                stack.push_back({y, left, s.X1 - 1, -s.Dy});
            x = s.X1 + 1;
        }
        for (;;) {
            if (!closedAtLeft) {
                while (x < width && open(x, y)) {
                    mark(x, y);
                    ++x;
                }
                stack.push_back({y, left, x - 1, s.Dy});
                if (x > s.X2 + 1)
                    stack.push_back({y, s.X2 + 1, x - 1, -s.Dy});
            }
            closedAtLeft = false;
            for (++x; x <= s.X2 && !open(x, y); ++x) {
            }
            left = x;
            if (x > s.X2)
                break;
        }
    }
    return region;
}

// Whether box pixel (x, y) or, with grow, one of its eight neighbours within the limits lies in the region.
bool Covered(const Region& region, int x, int y, bool grow, int left, int top, int right, int bottom)
{
    if (region.Pixels.Get(x, y))
        return true;
    if (!grow)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= left && nx <= right && ny >= top && ny <= bottom && region.Pixels.Get(nx, ny))
                return true;
        }
    return false;
}

// The outline grid, two bits a cell: 0 outside, 1 region, 3 outline not yet traced, 2 traced.
class CellGrid {
public:
    CellGrid(int columns, int rows)
        : columns_(columns), rows_(rows),
          cells_((static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) + 3) / 4, 0)
    {
    }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int Get(int c, int r) const
    {
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_)
            return 0;
        const std::size_t i = Index(c, r);
        return cells_[i >> 2] >> ((i & 3) * 2) & 3;
    }
    void Set(int c, int r, int value)
    {
        const std::size_t i = Index(c, r);
        std::uint8_t& byte = cells_[i >> 2];
        const int shift = static_cast<int>(i & 3) * 2;
        byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | value << shift);
    }

private:
    std::size_t Index(int c, int r) const
    {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
    }
    int columns_;
    int rows_;
    std::vector<std::uint8_t> cells_;
};

// The Freeman directions 0 east to 7 south-east, anticlockwise, north towards smaller y.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kEast = 0;
constexpr int kNorthEast = 1;
// The order in which the trace looks for the next outline cell.
constexpr int kSearch[8] = {0, 2, 4, 6, 1, 3, 5, 7};

}  // namespace

std::vector<QPoint> MagicWandPolygon(TPVBitmap& bitmap, int x, int y, int tolerance, bool maxFilter)
{
    if (!Inside(bitmap, x, y))
        return {};
    const Region region = FloodFill(bitmap, x, y, tolerance);
    if (region.IsEmpty())
        return {};
    const int boxWidth = region.Right - region.Left + 1;
    const int boxHeight = region.Bottom - region.Top + 1;

    // The region (after the maximum filter) on a bit grid of its box; each box pixel then fills a 4 x 4 block of
    // cells, two cells in from the grid's edges.
    BitRows cover(boxWidth, boxHeight);
    for (int by = 0; by < boxHeight; ++by)
        for (int bx = 0; bx < boxWidth; ++bx)
            if (Covered(region, region.Left + bx, region.Top + by, maxFilter, region.Left, region.Top, region.Right,
                        region.Bottom))
                cover.Set(bx, by);
    auto covered = [&](int bx, int by) {
        return bx >= 0 && by >= 0 && bx < boxWidth && by < boxHeight && cover.Get(bx, by);
    };
    CellGrid grid(boxWidth * 4 + 4, boxHeight * 4 + 4);
    for (int by = 0; by < boxHeight; ++by)
        for (int bx = 0; bx < boxWidth; ++bx)
            if (covered(bx, by))
                for (int r = 4 * by + 2; r < 4 * by + 6; ++r)
                    for (int c = 4 * bx + 2; c < 4 * bx + 6; ++c)
                        grid.Set(c, r, 1);

    // The outline is every cell beside a region cell, to its left, right, top or bottom: the four cells just across
    // each side of a covered block whose neighbour there is not covered. visit(c, r) is called for each of them, once
    // or (at an inner corner) twice.
    auto eachOutlineCell = [&](auto visit) {
        for (int by = 0; by < boxHeight; ++by)
            for (int bx = 0; bx < boxWidth; ++bx) {
                if (!covered(bx, by))
                    continue;
                for (int i = 2; i < 6; ++i) {
                    if (!covered(bx - 1, by))
                        visit(4 * bx + 1, 4 * by + i);
                    if (!covered(bx + 1, by))
                        visit(4 * bx + 6, 4 * by + i);
                    if (!covered(bx, by - 1))
                        visit(4 * bx + i, 4 * by + 1);
                    if (!covered(bx, by + 1))
                        visit(4 * bx + i, 4 * by + 6);
                }
            }
    };
    int outlineLeft = grid.Columns();
    int outlineTop = grid.Rows();
    eachOutlineCell([&](int c, int r) {
        grid.Set(c, r, 3);
        outlineLeft = std::min(outlineLeft, c);
        outlineTop = std::min(outlineTop, r);
    });

    // The start: the outline cell nearest to the top-left corner of the outline's box, the first in row order on ties.
    int startC = -1;
    int startR = -1;
    long long nearest = -1;
    eachOutlineCell([&](int c, int r) {
        const long long dc = c - outlineLeft;
        const long long dr = r - outlineTop;
        const long long distance = dc * dc + dr * dr;
        if (nearest < 0 || distance < nearest || (distance == nearest && (r < startR || (r == startR && c < startC)))) {
            nearest = distance;
            startC = c;
            startR = r;
        }
    });
    if (startC < 0)
        return {};

    std::vector<std::uint8_t> chain;
    chain.reserve(8192);
    int c = startC;
    int r = startR;
    grid.Set(c, r, 2);
    int preferred = kNorthEast;
    for (;;) {
        if (grid.Get(c + kStepX[preferred], r + kStepY[preferred]) == 3) {
            c += kStepX[preferred];
            r += kStepY[preferred];
            grid.Set(c, r, 2);
            chain.push_back(static_cast<std::uint8_t>(preferred));
            continue;
        }
        int found = -1;
        for (const int direction : kSearch)
            if (grid.Get(c + kStepX[direction], r + kStepY[direction]) == 3) {
                found = direction;
                break;
            }
        if (found < 0)
            break;
        c += kStepX[found];
        r += kStepY[found];
        grid.Set(c, r, 2);
        chain.push_back(static_cast<std::uint8_t>(found));
        preferred = found;
    }
    for (int direction = kEast; direction < 8; ++direction)
        if (c + kStepX[direction] == startC && r + kStepY[direction] == startR) {
            chain.push_back(static_cast<std::uint8_t>(direction));
            break;
        }

    // Vertices wherever the chain turns, on the fine grid, then on pixel edges.
    std::vector<QPoint> vertices;
    int px = startC - 1 + 4 * region.Left;
    int py = startR - 1 + 4 * region.Top;
    vertices.emplace_back(px, py);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i] != chain[i == 0 ? 0 : i - 1])
            vertices.emplace_back(px, py);
        px += kStepX[chain[i]];
        py += kStepY[chain[i]];
    }
    for (QPoint& vertex : vertices)
        vertex = QPoint(vertex.x() >> 2, vertex.y() >> 2);
    return vertices;
}

void MagicWandFillMask(TPVBitmap& bitmap, int x, int y, int value, TPVMask& mask, int tolerance, bool maxFilter)
{
    if (!Inside(bitmap, x, y))
        return;
    const Region region = FloodFill(bitmap, x, y, tolerance);
    if (region.IsEmpty())
        return;
    const int grow = maxFilter ? 1 : 0;
    const int left = std::max(0, region.Left - grow);
    const int top = std::max(0, region.Top - grow);
    const int right = std::min(bitmap.GetWidth() - 1, region.Right + grow);
    const int bottom = std::min(bitmap.GetHeight() - 1, region.Bottom + grow);
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px)
            if (Covered(region, px, py, maxFilter, region.Left, region.Top, region.Right, region.Bottom))
                mask.SetPixel(px, py, value);
}

void MagicWandGlobalMask(TPVBitmap& bitmap, int x, int y, int value, TPVMask& mask, int tolerance)
{
    if (!Inside(bitmap, x, y))
        return;
    Matches matches(bitmap, bitmap.GetPixelAsRGB(x, y), tolerance);
    for (int py = 0; py < bitmap.GetHeight(); ++py)
        matches.FillRow(py, [&](int px) { mask.SetPixel(px, py, value); });
}
