/*
 * Collects a step's shapes as bytes of 0 or 1, then copies the target's pixels under the ones.
 * Rectangles and regions alike pass through Apply, which clips them and hands each row's run to a
 * small operation. Intersect and DrawThrough work on eight bytes at once and rely on no byte ever
 * holding another value.
 */
#include "imaging/transition_mask.h"

#include "imaging/transition_picture.h"

#include <algorithm>
#include <cstring>

// A negative size gives an empty mask. bits_ is sized from the clamped members, so they must stay
// declared before it.
TPVTransitionMask::TPVTransitionMask(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      bits_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0)
{
}

template <typename Op>
void TPVTransitionMask::Apply(int left, int top, int right, int bottom, Op op)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    // Without this a reversed or outside rectangle would give a negative run length, which memset
    // would take as a huge size.
    if (left >= right || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y)
        op(bits_.data() + static_cast<std::size_t>(y) * width_ + left, right - left);
}

void TPVTransitionMask::Add(int left, int top, int right, int bottom)
{
    Apply(left, top, right, bottom, [](std::uint8_t* p, int n) { std::memset(p, 1, static_cast<std::size_t>(n)); });
}

void TPVTransitionMask::Remove(int left, int top, int right, int bottom)
{
    Apply(left, top, right, bottom, [](std::uint8_t* p, int n) { std::memset(p, 0, static_cast<std::size_t>(n)); });
}

void TPVTransitionMask::Xor(int left, int top, int right, int bottom)
{
    Apply(left, top, right, bottom, [](std::uint8_t* p, int n) {
        // Flipping the lowest bit keeps the byte at 0 or 1.
        for (int i = 0; i < n; ++i)
            p[i] ^= 1;
    });
}

void TPVTransitionMask::Add(const QRegion& region)
{
    // QRect::right() is the last column inside, one less than the exclusive edge Add expects,
    // hence left plus width.
    for (const QRect& r : region)
        Add(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void TPVTransitionMask::Remove(const QRegion& region)
{
    for (const QRect& r : region)
        Remove(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void TPVTransitionMask::Xor(const QRegion& region)
{
    // The rectangles of a region never overlap, so toggling each toggles the region.
    for (const QRect& r : region)
        Xor(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void TPVTransitionMask::Intersect(const TPVTransitionMask& other)
{
    // Masks of different sizes are combined only over the shorter length; bytes beyond it stay as
    // they were.
    const std::size_t n = std::min(bits_.size(), other.bits_.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, bits_.data() + i, 8);
        std::memcpy(&b, other.bits_.data() + i, 8);
        a &= b;
        std::memcpy(bits_.data() + i, &a, 8);
    }
    for (; i < n; ++i)
        bits_[i] &= other.bits_[i];
}

namespace {

// The first index from x on (below end) whose mask byte is set (or, with set false, clear), eight bytes at a time
// through the long runs.
int SkipWhile(const std::uint8_t* m, int x, int end, bool set)
{
    // Eight set bytes read as one word. A byte of any other nonzero value would break the
    // comparison.
    const std::uint64_t all = set ? 0x0101010101010101ull : 0;
    while (x + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, m + x, 8);
        if (word != all)
            break;
        x += 8;
    }
    // Finds the exact place inside the word that differed, and covers a tail shorter than eight
    // bytes, so nothing is read beyond end.
    while (x < end && (m[x] != 0) == set)
        ++x;
    return x;
}

}  // namespace

void TPVTransitionMask::DrawThrough(TPVTransitionPicture& frame, const TPVTransitionPicture& target) const
{
    const int w = std::min({width_, frame.Width(), target.Width()});
    const int h = std::min({height_, frame.Height(), target.Height()});
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* m = bits_.data() + static_cast<std::size_t>(y) * width_;
        std::uint8_t* out = frame.Row(y);
        const std::uint8_t* in = target.Row(y);
        int x = 0;
        while (x < w) {
            // Alternates between skipping a clear run and measuring a set one. For 0 0 1 1 1 0,
            // start is 2 and x becomes 5, so 9 bytes are copied from byte offset 6; the next round
            // reaches the end with an empty run.
            x = SkipWhile(m, x, w, false);
            const int start = x;
            x = SkipWhile(m, x, w, true);
            if (x > start)
                std::memcpy(out + start * 3, in + start * 3, static_cast<std::size_t>(x - start) * 3);
        }
    }
}
