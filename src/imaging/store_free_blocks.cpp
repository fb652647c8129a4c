/*
 * Keeps the regions in an array of slots linked in order, with a tree of maxima over them in which
 * node n covers nodes 2n and 2n + 1 and the leaf of a slot is leaves_ + slot. Add works at the
 * tail, and Take walks down the tree and then shrinks or unlinks what it finds. A dead slot is not
 * reused but stays at -1 until Rebuild drops it, so slot numbers rise along the order. Each change
 * to a region's size or life must reach SetLeaf, or Take goes by the old size.
 */
#include "imaging/store_free_blocks.h"

#include <algorithm>

void TPVStoreFreeBlocks::Add(std::int64_t position, std::int64_t size)
{
    if (size <= 0)
        return;
    if (last_ >= 0 && slots_[last_].Region.Position + slots_[last_].Region.Size == position) {
        slots_[last_].Region.Size += size;
        SetLeaf(last_);
        return;
    }
    // Compacts when more than half of at least 1024 slots are dead. This comes before the slot
    // number is worked out, because Rebuild renumbers the slots and changes last_.
    if (slots_.size() >= 1024 && static_cast<int>(slots_.size()) > 2 * live_)
        Rebuild();
    const int slot = static_cast<int>(slots_.size());
    slots_.push_back({{position, size}, last_, -1, true});
    if (last_ >= 0)
        slots_[last_].Next = slot;
    else
        first_ = slot;
    last_ = slot;
    ++live_;
    // The new slot is already linked, so Rebuild gives it its leaf. The first Add comes here too,
    // as leaves_ is 0.
    if (slot >= leaves_) {
        Rebuild();
        return;
    }
    SetLeaf(slot);
}

std::int64_t TPVStoreFreeBlocks::Take(std::int64_t size)
{
    if (leaves_ == 0 || largest_[1] < size || size <= 0)
        return -1;
    // The left half holds the earlier slots, so going left whenever it fits finds the first fit,
    // not the best. With sizes 5, 20 and 10, a request for 8 ends at slot 1 and leaves 12 there.
    int node = 1;
    while (node < leaves_)
        node = largest_[2 * node] >= size ? 2 * node : 2 * node + 1;
    const int slot = node - leaves_;
    Block& region = slots_[slot].Region;
    const std::int64_t position = region.Position;
    if (region.Size == size) {
        const int previous = slots_[slot].Previous;
        Kill(slot);
        // The two neighbours now meet: with (0, 10), (50, 5), (10, 4) as position and size, taking
        // 5 leaves a single (0, 14).
        if (previous >= 0)
            JoinForward(previous);
    } else {
        region.Position += size;
        region.Size -= size;
        SetLeaf(slot);
    }
    return position;
}

void TPVStoreFreeBlocks::Clear()
{
    slots_.clear();
    largest_.clear();
    leaves_ = 0;
    first_ = last_ = -1;
    live_ = 0;
}

std::vector<TPVStoreFreeBlocks::Block> TPVStoreFreeBlocks::Blocks() const
{
    std::vector<Block> blocks;
    for (int slot = first_; slot >= 0; slot = slots_[slot].Next)
        blocks.push_back(slots_[slot].Region);
    return blocks;
}

void TPVStoreFreeBlocks::SetLeaf(int slot)
{
    int node = leaves_ + slot;
    largest_[node] = slots_[slot].Live ? slots_[slot].Region.Size : -1;
    for (node /= 2; node >= 1; node /= 2)
        largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
}

void TPVStoreFreeBlocks::Kill(int slot)
{
    Slot& dead = slots_[slot];
    if (dead.Previous >= 0)
        slots_[dead.Previous].Next = dead.Next;
    else
        first_ = dead.Next;
    if (dead.Next >= 0)
        slots_[dead.Next].Previous = dead.Previous;
    else
        last_ = dead.Previous;
    dead.Live = false;
    --live_;
    SetLeaf(slot);
}

void TPVStoreFreeBlocks::JoinForward(int slot)
{
    bool grown = false;
    for (int next = slots_[slot].Next;
         next >= 0 && slots_[slot].Region.Position + slots_[slot].Region.Size == slots_[next].Region.Position;
         next = slots_[slot].Next) {
        slots_[slot].Region.Size += slots_[next].Region.Size;
        Kill(next);
        grown = true;
    }
    if (grown)
        SetLeaf(slot);
}

void TPVStoreFreeBlocks::Rebuild()
{
    std::vector<Slot> kept;
    kept.reserve(static_cast<std::size_t>(live_) + 1);
    for (int slot = first_; slot >= 0; slot = slots_[slot].Next)
        kept.push_back(slots_[slot]);
    const int count = static_cast<int>(kept.size());
    for (int i = 0; i < count; ++i) {
        kept[i].Previous = i - 1;
        kept[i].Next = i + 1 < count ? i + 1 : -1;
    }
    slots_ = std::move(kept);
    first_ = count > 0 ? 0 : -1;
    last_ = count - 1;
    // Leaves room for as many new slots as there are live ones: 17 regions get 64 leaves.
    leaves_ = 16;
    while (leaves_ < 2 * count)
        leaves_ *= 2;
    largest_.assign(static_cast<std::size_t>(2 * leaves_), -1);
    for (int i = 0; i < count; ++i)
        largest_[leaves_ + i] = slots_[i].Region.Size;
    for (int node = leaves_ - 1; node >= 1; --node)
        largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
}
