#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/pixel_formats.h"

#include <cstdint>
#include <vector>

class TPVBitmap;

// Reducing a colour picture to a palette.
//
// A picture with no more distinct colours than asked for gets exactly its own colours, in the order they first appear
// row by row. Otherwise the palette comes from a median cut: the colours are counted in cells of five bits a channel,
// the box of cells with the most pixels is cut across its longest side at the median pixel until there are enough
// boxes, and each box gives the mean colour of its pixels. Entries beyond the colours found are black.
//
// A pixel's index is that of the nearest palette entry (the least sum of channel differences, the first on ties).
// Pictures repeat their colours, so each answer is kept in a direct-mapped cache of recent colours; a quantizer is
// therefore used by one thread at a time. A colour not in the cache searches the entries ordered by green outwards
// from its own green, and stops on each side once the green difference alone exceeds the best distance found.

/// A palette for one pv24RGB picture, and the index of any colour in it.
class TPVQuantizer {
public:
    /// The most pixels the median cut counts by default: more are sampled at even steps.
    static constexpr int kDefaultLimit = 134217727;

    /// Builds a palette of colorCount entries (at least 1) for the picture and writes it into palette, which holds
    /// colorCount entries. A picture that is not pv24RGB gives a black palette. limit is the most pixels that the
    /// median cut counts.
    TPVQuantizer(TPVBitmap& bitmap, int colorCount, TPVRGB* palette, int limit = kDefaultLimit);

    /// The index of the nearest palette entry to a colour packed as blue + 256 x green + 65536 x red.
    int GetColorIndex(std::uint32_t color);

    int ColorCount() const { return static_cast<int>(palette_.size()); }

private:
    void Build(TPVBitmap& bitmap, int limit);
    bool TakeExactColours(TPVBitmap& bitmap);
    void MedianCut(TPVBitmap& bitmap, int limit);
    void OrderByGreen();
    int Nearest(std::uint32_t color) const;

    std::vector<TRGB> palette_;
    std::vector<std::uint32_t> cacheKeys_;
    std::vector<std::uint16_t> cacheIndexes_;
    struct Entry {
        int green, red, blue, index;
    };
    std::vector<Entry> byGreen_;
};
