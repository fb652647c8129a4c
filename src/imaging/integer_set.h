#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

// A set of 32-bit keys, in practice the 24-bit colours of a picture being counted. The keys keep the bucket numbers
// their callers see (the low IndexBits of the key), but the set itself does not chain: keys below 2^24 go into a bit
// set of 2 MiB, made when the first key arrives, and larger keys into a hash set, so a picture of millions of colours
// counts in one pass. Nothing stores values beside the keys, so the set keeps none.
class THash1 {
public:
    explicit THash1(int indexBits);

    /// The key's bucket: its low IndexBits.
    int HashIndex(uint32_t key) const { return static_cast<int>(key & static_cast<uint32_t>(BucketCount - 1)); }
    /// 1 when the key was added, 0 when it was there already; bucket receives its bucket.
    int Insert(uint32_t key, int* bucket = nullptr);
    int Add(uint32_t key) { return Insert(key); }

    int IndexBits;
    int BucketCount;
    int Count = 0;  ///< Keys in the set.

private:
    std::vector<uint64_t> Colours;
    std::unordered_set<uint32_t> Others;
};
