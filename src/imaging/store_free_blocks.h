#pragma once

#include <cstdint>
#include <vector>

// The regions of a store that deleted entries gave up, in the order they were given up.
//
// A region is taken by first fit in that order, and a region that directly follows the one before it in that order
// is joined to it; regions are never sorted by position. Both questions are answered without walking the list: a
// tree of the largest size over each range of the order finds the first region that fits, and the joins are made
// at the two places where the order can change, a region given up and a region used up.
class TPVStoreFreeBlocks {
public:
    struct Block {
        std::int64_t Position = 0;
        std::int64_t Size = 0;
    };

    /// Gives up a region at the end of the order; a region of size 0 is not kept.
    void Add(std::int64_t position, std::int64_t size);
    /// The position of the first region in order of at least size bytes, taken from its start; -1 when none fits.
    std::int64_t Take(std::int64_t size);
    void Clear();
    int Count() const { return live_; }
    /// The regions in order.
    std::vector<Block> Blocks() const;

private:
    struct Slot {
        Block Region;
        int Previous = -1;
        int Next = -1;
        bool Live = false;
    };

    void SetLeaf(int slot);
    void Kill(int slot);
    void JoinForward(int slot);
    void Rebuild();

    std::vector<Slot> slots_;
    std::vector<std::int64_t> largest_;  ///< A heap-ordered tree over slots_; -1 for a dead or missing slot.
    int leaves_ = 0;
    int first_ = -1;
    int last_ = -1;
    int live_ = 0;
};
