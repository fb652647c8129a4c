/*
 * Reduces a 24-bit picture to a palette and finds the palette entry nearest to a colour. The
 * constructor does the whole build: distinct colours are taken as they are while they fit,
 * otherwise sampled pixels are counted in a grid of 32 × 32 × 32 cells and boxes of cells are cut
 * in two until there are enough or none can be cut, each box giving its mean colour. The finished
 * palette is then sorted by green, which lets Nearest stop early. GetColorIndex puts a cache in
 * front of that search and writes to it, so threads must not share one quantizer without a lock.
 */
#include "imaging/colour_quantizer.h"

#include "imaging/bitmap.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kCellBits = 5;
constexpr int kCellsPerChannel = 1 << kCellBits;
constexpr int kCacheBits = 18;
// Has bits above the low 24, so it can never equal a masked colour and marks a cache slot as
// unused.
constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

// Keeps the top five bits of each channel, red highest. For 200, 100, 50 the cell units are 25, 12
// and 6, and the index is 25 × 1024 + 12 × 32 + 6 = 25990.
int CellOf(int r, int g, int b)
{
    return (r >> (8 - kCellBits)) << (2 * kCellBits) | (g >> (8 - kCellBits)) << kCellBits | (b >> (8 - kCellBits));
}

// Holds the sums of the full 8-bit channels, so a box's mean comes from the real colours and not
// from the cell centres.
struct Cell {
    std::uint64_t count = 0;
    std::uint64_t red = 0, green = 0, blue = 0;
};

// A box of cells, inclusive bounds in cell units for red, green and blue.
struct Box {
    std::array<int, 3> low{};
    std::array<int, 3> high{};
    std::uint64_t pixels = 0;
};

class CellHistogram {
public:
    explicit CellHistogram(std::vector<Cell>& cells) : cells_(cells) {}

    // Takes cell units, not channel values, and must pack them in the same order as CellOf.
    const Cell& At(int r, int g, int b) const { return cells_[(r << (2 * kCellBits)) | (g << kCellBits) | b]; }

    // Shrinks the box to its occupied cells and counts its pixels.
    void Fit(Box& box) const
    {
        // The bounds start inside out, so the first occupied cell sets both ends. A box without
        // pixels keeps its old bounds.
        std::array<int, 3> low{kCellsPerChannel, kCellsPerChannel, kCellsPerChannel}, high{-1, -1, -1};
        box.pixels = 0;
        ForEach(box, [&](int r, int g, int b, const Cell& cell) {
            const int at[3] = {r, g, b};
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], at[c]);
                high[c] = std::max(high[c], at[c]);
            }
            box.pixels += cell.count;
        });
        if (box.pixels == 0)
            return;
        box.low = low;
        box.high = high;
    }

    // Cuts the box across its longest side so that each half holds about half of its pixels.
    std::pair<Box, Box> Cut(const Box& box) const
    {
        // Of equally long sides the first wins, in the order red, green, blue.
        int side = 0;
        for (int c = 1; c < 3; ++c)
            if (box.high[c] - box.low[c] > box.high[side] - box.low[side])
                side = c;
        std::vector<std::uint64_t> slices(static_cast<std::size_t>(box.high[side] - box.low[side] + 1));
        ForEach(box, [&](int r, int g, int b, const Cell& cell) {
            const int at[3] = {r, g, b};
            slices[static_cast<std::size_t>(at[side] - box.low[side])] += cell.count;
        });
        // The last slice of the lower half is the one where the running count reaches half; the upper half keeps
        // at least one slice.
        std::uint64_t running = 0;
        int cut = box.low[side];
        // With slices of 10, 30, 5 and 5 pixels the count reaches half of 50 at the second slice,
        // so the halves hold 40 and 10. A fitted box has pixels in its first and last slice, so
        // neither half comes out empty.
        for (std::size_t i = 0; i + 1 < slices.size(); ++i) {
            running += slices[i];
            cut = box.low[side] + static_cast<int>(i);
            if (2 * running >= box.pixels)
                break;
        }
        Box lower = box, upper = box;
        lower.high[side] = cut;
        upper.low[side] = cut + 1;
        // Both halves are shrunk again, because the next cut relies on tight bounds and on their
        // own pixel counts.
        Fit(lower);
        Fit(upper);
        return {lower, upper};
    }

    TRGB Mean(const Box& box) const
    {
        std::uint64_t count = 0, red = 0, green = 0, blue = 0;
        ForEach(box, [&](int, int, int, const Cell& cell) {
            count += cell.count;
            red += cell.red;
            green += cell.green;
            blue += cell.blue;
        });
        if (count == 0)
            return {};
        auto mean = [count](std::uint64_t sum) {
            return static_cast<std::uint8_t>(std::min<long long>(255, RoundHalfEven(double(sum) / double(count))));
        };
        return CreateRGB(mean(red), mean(green), mean(blue));
    }

private:
    template <typename Visit>
    void ForEach(const Box& box, Visit visit) const
    {
        for (int r = box.low[0]; r <= box.high[0]; ++r)
            for (int g = box.low[1]; g <= box.high[1]; ++g)
                for (int b = box.low[2]; b <= box.high[2]; ++b) {
                    const Cell& cell = At(r, g, b);
                    if (cell.count)
                        visit(r, g, b, cell);
                }
    }

    std::vector<Cell>& cells_;
};

}  // namespace

// The count is clamped so that there is at least one entry and every index fits the cache's 16
// bits. A palette passed in must have room for the clamped count.
TPVQuantizer::TPVQuantizer(TPVBitmap& bitmap, int colorCount, TRGB* palette, int limit)
    : palette_(static_cast<std::size_t>(std::clamp(colorCount, 1, 65535)))
{
    Build(bitmap, limit);
    if (palette)
        std::copy(palette_.begin(), palette_.end(), palette);
}

void TPVQuantizer::Build(TPVBitmap& bitmap, int limit)
{
    // Cached indexes belong to one palette, so they are dropped before a new one is built.
    cacheKeys_.assign(std::size_t{1} << kCacheBits, kNoColour);
    cacheIndexes_.assign(std::size_t{1} << kCacheBits, 0);
    // A bitmap of another format, or an empty one, leaves the entries as they were constructed.
    if (bitmap.GetPixelFormat() == pv24RGB && !bitmap.IsEmpty()) {
        if (!TakeExactColours(bitmap))
            MedianCut(bitmap, limit);
        if (bitmap.Location() == pvFile)
            bitmap.ReleaseAllMappedRows();
    }
    OrderByGreen();
}

// Must run after the last change to the palette, since Nearest reads only this sorted copy. Each
// entry carries its palette index along.
void TPVQuantizer::OrderByGreen()
{
    byGreen_.clear();
    for (std::size_t i = 0; i < palette_.size(); ++i)
        byGreen_.push_back({palette_[i].g, palette_[i].r, palette_[i].b, static_cast<int>(i)});
    std::stable_sort(byGreen_.begin(), byGreen_.end(),
                     [](const Entry& a, const Entry& b) { return a.green < b.green; });
}

// The same answer as a search of every entry: the least distance, and of equal distances the lowest index.
int TPVQuantizer::Nearest(std::uint32_t color) const
{
    const int r = color >> 16 & 0xFF, g = color >> 8 & 0xFF, b = color & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    auto consider = [&](const Entry& e) {
        const int distance = std::abs(e.red - r) + std::abs(e.green - g) + std::abs(e.blue - b);
        if (distance < bestDistance || (distance == bestDistance && e.index < best)) {
            bestDistance = distance;
            best = e.index;
        }
    };
    // The search starts at the first entry whose green is not below the wanted one and walks
    // outwards both ways.
    const auto start = std::lower_bound(byGreen_.begin(), byGreen_.end(), g,
                                        [](const Entry& e, int green) { return e.green < green; });
    auto up = start;
    auto down = start;
    bool upOpen = up != byGreen_.end(), downOpen = down != byGreen_.begin();
    while (upOpen || downOpen) {
        if (upOpen) {
            // The green difference alone is a lower bound for the whole distance and only grows
            // along this direction, so nothing further on can win. The test is strict because an
            // entry at an equal distance may still have a lower index.
            if (up->green - g > bestDistance) {
                upOpen = false;
            } else {
                consider(*up);
                upOpen = ++up != byGreen_.end();
            }
        }
        if (downOpen) {
            const Entry& e = *(down - 1);
            if (g - e.green > bestDistance) {
                downOpen = false;
            } else {
                consider(e);
                downOpen = --down != byGreen_.begin();
            }
        }
    }
    return best;
}

// The picture's own colours, when there are few enough of them; false as soon as there are more.
bool TPVQuantizer::TakeExactColours(TPVBitmap& bitmap)
{
    // One bit for each of the 2^24 colours, 2 MB in all. Colour 200 is bit 8 of word 3.
    std::vector<std::uint64_t> seen((std::size_t{1} << 24) / 64);
    std::size_t found = 0;
    const int width = bitmap.GetWidth();
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            return false;
        for (int x = 0; x < width; ++x, row += 3) {
            const std::uint32_t colour = row[0] | row[1] << 8 | row[2] << 16;
            std::uint64_t& word = seen[colour >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (colour & 63);
            if (word & bit)
                continue;
            // Checked only for a colour not seen before, so a picture with exactly as many colours
            // as the palette still succeeds.
            if (found == palette_.size())
                return false;
            word |= bit;
            palette_[found++] = CreateRGB(row[2], row[1], row[0]);
        }
    }
    return true;
}

void TPVQuantizer::MedianCut(TPVBitmap& bitmap, int limit)
{
    std::vector<Cell> cells(std::size_t{1} << (3 * kCellBits));
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    // Rounded up so that no more than limit pixels are sampled: 1000 pixels with a limit of 300
    // give a step of 4 and 250 samples. A limit of 0 or less samples every pixel.
    const std::int64_t step = limit > 0 && pixels > limit ? (pixels + limit - 1) / limit : 1;
    std::int64_t next = 0;
    for (int y = 0; y < height; ++y) {
        const std::int64_t rowStart = static_cast<std::int64_t>(y) * width;
        // The sample position runs on across rows, so a row without a sample is never fetched. At
        // width 10 and step 25 the samples fall in rows 0, 2 and 5.
        if (next >= rowStart + width)
            continue;
        const std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            return;
        for (; next < rowStart + width; next += step) {
            const std::uint8_t* p = row + 3 * (next - rowStart);
            Cell& cell = cells[static_cast<std::size_t>(CellOf(p[2], p[1], p[0]))];
            ++cell.count;
            cell.red += p[2];
            cell.green += p[1];
            cell.blue += p[0];
        }
    }
    const CellHistogram histogram(cells);
    Box whole;
    whole.high = {kCellsPerChannel - 1, kCellsPerChannel - 1, kCellsPerChannel - 1};
    histogram.Fit(whole);
    std::vector<Box> boxes{whole};
    while (boxes.size() < palette_.size()) {
        // The box with the most pixels that still spans more than one cell.
        auto widest = boxes.end();
        // Boxes of a single cell are passed over, since they cannot be cut. When only such boxes
        // remain, the loop ends with fewer boxes than palette entries.
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it->low != it->high && (widest == boxes.end() || it->pixels > widest->pixels))
                widest = it;
        if (widest == boxes.end())
            break;
        auto [lower, upper] = histogram.Cut(*widest);
        *widest = lower;
        // May move the whole vector, so the lower half is stored through the iterator first.
        boxes.push_back(upper);
    }
    // Entries beyond the last box keep the colours that TakeExactColours put there before it gave
    // up.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        palette_[i] = histogram.Mean(boxes[i]);
}

int TPVQuantizer::GetColorIndex(std::uint32_t color)
{
    // Drops the top byte, so colours that differ only there share one answer and one cache slot.
    color &= 0xFFFFFF;
    // A multiplicative hash spreads neighbouring colours over the cache.
    const std::size_t slot = (color * 2654435761u) >> (32 - kCacheBits);
    // Different colours can fall into the same slot, so the full colour is compared. A miss
    // overwrites the slot, which costs a new search later but never gives a wrong index.
    if (cacheKeys_[slot] == color)
        return cacheIndexes_[slot];
    const int index = Nearest(color);
    cacheKeys_[slot] = color;
    cacheIndexes_[slot] = static_cast<std::uint16_t>(index);
    return index;
}
