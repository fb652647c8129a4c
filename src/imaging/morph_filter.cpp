/*
 * Replaces the pixels of a clipped rectangle by the darkest or lightest pixel of a square window.
 * A pass first copies the rectangle into grey levels, and for colour pictures into a colour buffer
 * too. ExtremeFinder then works out, row by row, which position of that copy a pixel takes, and a
 * callback writes the row back into the bitmap. Open and close run two passes, the second reading
 * what the first wrote.
 */
#include "imaging/morph_filter.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The right and bottom edges are exclusive, so the size is a plain difference.
struct Rect {
    int x1, y1, x2, y2;
    int Width() const { return x2 - x1; }
    int Height() const { return y2 - y1; }
};

/// A window of the rectangle's own pixels, kept as grey levels; Choose gives, for every pixel, the position of the
/// window pixel it takes, or -1 where it keeps its own.
class ExtremeFinder {
public:
    // The radius is cut to the longer side: a wider window reaches no further pixels, and the cut
    // keeps the sums and the queue sizes below small. The grey buffer is held by reference, so it
    // has to outlive the finder.
    ExtremeFinder(const std::vector<std::uint8_t>& grey, int width, int height, int radius, bool minimum)
        : grey_(grey), width_(width), height_(height), radius_(std::min(radius, std::max(width, height))),
          minimum_(minimum)
    {
    }

    /// Runs the row pass, then the column pass row by row, calling row(y, sources) with the chosen source position
    /// (y × width + x) of every pixel of row y, or -1.
    template <typename RowSink>
    void Run(RowSink&& row)
    {
        RowPass();
        ColumnPass(row);
    }

private:
    /// Whether grey a beats b: strictly smaller for a minimum, strictly greater for a maximum.
    bool Beats(int a, int b) const { return minimum_ ? a < b : a > b; }

    // For each pixel, the grey level and column of the extreme of its row's window, the leftmost on ties.
    void RowPass()
    {
        const std::size_t count = static_cast<std::size_t>(width_) * height_;
        rowGrey_.resize(count);
        rowColumn_.resize(count);
        // The queue holds columns in rising order, with no later one better than an earlier one,
        // so its head is the extreme of the window. A column enters once and leaves once, which
        // makes the cost independent of the radius. For a maximum of radius 1 on greys 3 5 4,
        // column 1 drives out column 0 at x = 0 and then stays at the head for x = 1 and x = 2.
        std::vector<int> queue(static_cast<std::size_t>(width_));
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* line = &grey_[static_cast<std::size_t>(y) * width_];
            std::uint8_t* outGrey = &rowGrey_[static_cast<std::size_t>(y) * width_];
            int* outColumn = &rowColumn_[static_cast<std::size_t>(y) * width_];
            int head = 0, tail = 0, next = 0;
            for (int x = 0; x < width_; ++x) {
                const int last = std::min(x + radius_, width_ - 1);
                for (; next <= last; ++next) {
                    // An earlier column of the same grey stays ahead of a later one.
                    while (tail > head && Beats(line[next], line[queue[tail - 1]]))
                        --tail;
                    queue[tail++] = next;
                }
                // Drops columns left of the window. The column queued last is at or right of x, so
                // the queue cannot run empty here.
                while (queue[head] < x - radius_)
                    ++head;
                outGrey[x] = line[queue[head]];
                outColumn[x] = queue[head];
            }
        }
    }

    // Applies the same queue method downwards to the row extremes, which gives the extreme of the
    // whole square. Ties keep the upper row, and the row pass kept the leftmost column, so
    // together the first pixel in row order wins.
    template <typename RowSink>
    void ColumnPass(RowSink& row)
    {
        // One queue of rows per column, each as long as the window.
        const int capacity = std::min(2 * radius_ + 1, height_) + 1;
        // Queues are rings laid end to end, column x owning the slots from x × capacity. The spare
        // slot in the capacity is needed because a new row is pushed before the expired one is
        // dropped: with radius 1, rows 0 to 3 can be queued at once when y = 2, which takes 4
        // slots.
        std::vector<int> queues(static_cast<std::size_t>(capacity) * width_);
        std::vector<int> heads(width_, 0), tails(width_, 0);
        std::vector<int> sources(width_);
        // The level that an extreme has to beat: 255 for a minimum, 0 for a maximum.
        const int ruling = minimum_ ? 255 : 0;
        int next = 0;
        for (int y = 0; y < height_; ++y) {
            const int last = std::min(y + radius_, height_ - 1);
            for (; next <= last; ++next) {
                const std::uint8_t* greys = &rowGrey_[static_cast<std::size_t>(next) * width_];
                for (int x = 0; x < width_; ++x) {
                    int* queue = &queues[static_cast<std::size_t>(x) * capacity];
                    int& tail = tails[x];
                    while (
                        tail > heads[x] &&
                        Beats(greys[x], rowGrey_[static_cast<std::size_t>(queue[(tail - 1) % capacity]) * width_ + x]))
                        --tail;
                    queue[tail % capacity] = next;
                    ++tail;
                }
            }
            for (int x = 0; x < width_; ++x) {
                const int* queue = &queues[static_cast<std::size_t>(x) * capacity];
                int& head = heads[x];
                while (queue[head % capacity] < y - radius_)
                    ++head;
                // Index of the row extreme in this column. Dividing by the width gives its row
                // back, to which the remembered column is added: with width 10, row 3 and x = 7 it
                // is 37, and an extreme found in column 5 gives source 35.
                const std::size_t at = static_cast<std::size_t>(queue[head % capacity]) * width_ + x;
                // Nothing is taken when the extreme is no better than the starting value.
                sources[x] = rowGrey_[at] == ruling ? -1 : static_cast<int>(at / width_) * width_ + rowColumn_[at];
            }
            // The queues' counters only grow; keep them small.
            for (int x = 0; x < width_; ++x)
                if (heads[x] >= capacity) {
                    // Taking the ring's length from both counters changes neither the slots they
                    // point to nor the number of entries: with capacity 4, head 5 and tail 7
                    // become 1 and 3.
                    heads[x] -= capacity;
                    tails[x] -= capacity;
                }
            row(y, sources.data());
        }
    }

    const std::vector<std::uint8_t>& grey_;
    const int width_;
    const int height_;
    const int radius_;
    const bool minimum_;
    std::vector<std::uint8_t> rowGrey_;
    std::vector<int> rowColumn_;
};

// Gives false when nothing of the rectangle lies inside the picture. With a picture 100 wide, x1 =
// 120 and x2 = 150 become 120 and 100, which is empty.
bool ClipRect(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, Rect& rect)
{
    rect = {std::max(x1, 0), std::max(y1, 0), std::min(x2, bitmap.GetWidth()), std::min(y2, bitmap.GetHeight())};
    return rect.x2 > rect.x1 && rect.y2 > rect.y1;
}

/// The passes of a mode, true for a minimum; empty for a mode that does nothing.
std::vector<bool> Passes(int mode)
{
    // The list is in running order, and swapping the two entries would turn an open into a close.
    switch (mode) {
    case kMorphMaximum: return {false};
    case kMorphMinimum: return {true};
    case kMorphOpen: return {true, false};
    case kMorphClose: return {false, true};
    default: return {};
    }
}

/// Reports after row k (from 1) of pass p: Trunc((k + p × n) × F), F = 100 / (n − 0.5) halved for two passes.
struct PassProgress {
    const TPVProgressEvent& onProgress;
    void* sender;
    int rows;
    int passes;
    void Report(int pass, int row) const
    {
        if (!onProgress)
            return;
        // ClipRect has refused empty rectangles before this is built, so rows is at least 1 and
        // the divisor at least 0.5.
        const double factor = 100 / (rows - 0.5) / passes;
        onProgress(sender, static_cast<int>(std::trunc((row + static_cast<double>(pass) * rows) * factor)));
    }
};

}  // namespace

void MorphFilter(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                 const TPVProgressEvent& onProgress, void* sender)
{
    if (bitmap.GetPixelFormat() == pv1g)
        MorphFilter1(bitmap, radius, mode, x1, y1, x2, y2, onProgress, sender);
    else if (bitmap.GetPixelFormat() == pv24RGB)
        MorphFilter24(bitmap, radius, mode, x1, y1, x2, y2, onProgress, sender);
}

void MorphFilter24(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                   const TPVProgressEvent& onProgress, void* sender)
{
    Rect rect;
    const std::vector<bool> passes = Passes(mode);
    // ClipRect comes last because it fills rect, which is used only when every test has passed.
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || passes.empty() ||
        !ClipRect(bitmap, x1, y1, x2, y2, rect))
        return;
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    const int width = rect.Width();
    const int height = rect.Height();
    const PassProgress progress{onProgress, sender, height, static_cast<int>(passes.size())};
    // The colours need their own copy because rows are written back while later rows may still
    // take pixels from them.
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(width) * height * 3);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* line = bitmap.Scanline(rect.y1 + y) + static_cast<std::size_t>(rect.x1) * 3;
            std::uint8_t* copy = &colours[static_cast<std::size_t>(y) * width * 3];
            std::memcpy(copy, line, static_cast<std::size_t>(width) * 3);
            // Pixels lie in the order blue, green, red. With weights 30, 59 and 11, red 200, green
            // 100 and blue 50 give 12450 / 100, cut to 124.
            std::uint8_t* greys = &grey[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x)
                greys[x] = static_cast<std::uint8_t>((settings.GreyWeightRed * copy[3 * x + 2] +
                                                      settings.GreyWeightGreen * copy[3 * x + 1] +
                                                      settings.GreyWeightBlue * copy[3 * x]) /
                                                     100);
        }
        // Nothing is changed, but the progress calls are still made for all rows, as in a real
        // pass.
        if (radius < 0) {
            for (int y = 1; y <= height; ++y)
                progress.Report(static_cast<int>(pass), y);
            continue;
        }
        ExtremeFinder finder(grey, width, height, radius, passes[pass]);
        // The sources count positions inside the rectangle, so they index the copy and not the
        // bitmap. The array is reused for the next row and is valid only during the call.
        finder.Run([&](int y, const int* sources) {
            std::uint8_t* line = bitmap.Scanline(rect.y1 + y) + static_cast<std::size_t>(rect.x1) * 3;
            for (int x = 0; x < width; ++x)
                if (sources[x] >= 0)
                    std::memcpy(line + 3 * x, &colours[static_cast<std::size_t>(sources[x]) * 3], 3);
            progress.Report(static_cast<int>(pass), y + 1);
        });
    }
}

void MorphFilter1(TPVBitmap& bitmap, int radius, int mode, int x1, int y1, int x2, int y2,
                  const TPVProgressEvent& onProgress, void* sender)
{
    Rect rect;
    const std::vector<bool> passes = Passes(mode);
    if (bitmap.GetPixelFormat() != pv1g || bitmap.IsEmpty() || passes.empty() ||
        !ClipRect(bitmap, x1, y1, x2, y2, rect))
        return;
    const int width = rect.Width();
    const int height = rect.Height();
    const PassProgress progress{onProgress, sender, height, static_cast<int>(passes.size())};
    // One buffer is enough here, since a level of 0 or 255 already says what the bit is.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        for (int y = 0; y < height; ++y) {
            // The line is not advanced to x1 as in the 24-bit filter, because the rectangle may
            // begin in the middle of a byte; the column is added to the bit index instead.
            const std::uint8_t* line = bitmap.Scanline(rect.y1 + y);
            for (int x = 0; x < width; ++x)
                grey[static_cast<std::size_t>(y) * width + x] = GetBit(line, rect.x1 + x) ? 255 : 0;
        }
        if (radius < 0) {
            for (int y = 1; y <= height; ++y)
                progress.Report(static_cast<int>(pass), y);
            continue;
        }
        ExtremeFinder finder(grey, width, height, radius, passes[pass]);
        finder.Run([&](int y, const int* sources) {
            std::uint8_t* line = bitmap.Scanline(rect.y1 + y);
            // The new bit comes from the grey copy, as the bitmap's earlier rows may already hold
            // results of this pass.
            for (int x = 0; x < width; ++x)
                if (sources[x] >= 0)
                    SetBit(line, rect.x1 + x, grey[static_cast<std::size_t>(sources[x])] != 0);
            progress.Report(static_cast<int>(pass), y + 1);
        });
    }
}
