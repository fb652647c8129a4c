/*
 * Insert puts a key into one of two stores by its size and raises Count only when the key is new.
 */
#include "imaging/integer_set.h"

#include <cstring>

namespace {

constexpr uint32_t kBitSetKeys = 1u << 24;

}  // namespace

THash1::THash1(int indexBits) : IndexBits(indexBits), BucketCount(1 << indexBits) {}

int THash1::Insert(uint32_t key, int* bucket)
{
    if (bucket)
        *bucket = HashIndex(key);
    if (key < kBitSetKeys) {
        if (Colours.empty())
            Colours.assign(kBitSetKeys / 64, 0);
        // Key 200 is bit 8 (200 & 63) of word 3 (200 >> 6).
        uint64_t& word = Colours[key >> 6];
        const uint64_t bit = uint64_t{1} << (key & 63);
        if (word & bit)
            return 0;
        word |= bit;
    } else if (!Others.insert(key).second) {
        return 0;
    }
    ++Count;
    return 1;
}
