/*
 * Checks how a work bitmap gets its memory: one block if it can, several blocks of whole rows if
 * that is refused, and an out-of-memory exception when splitting is not possible or not allowed.
 * Refusals are produced by a memory source that turns down large requests, so no test has to
 * exhaust the machine.
 */
#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/global_settings.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>

namespace {

// Memory that refuses every block of at least a size.
class RefusingMemory final : public BitmapMemory {
public:
    explicit RefusingMemory(std::size_t refuseFrom) : refuseFrom_(refuseFrom) {}
    void* AllocateZeroed(std::size_t size) override
    {
        // A refusal is a null result, not an exception. Smaller requests go to the heap memory,
        // which Free must match.
        return size >= refuseFrom_ ? nullptr : HeapBitmapMemory().AllocateZeroed(size);
    }
    void Free(void* block) override { HeapBitmapMemory().Free(block); }

private:
    std::size_t refuseFrom_;
};

class WorkBitmapTest : public LibraryContextTest {
protected:
};

TEST_F(WorkBitmapTest, HoldsPaddedRowsAndKeepsThemForTheSameSize)
{
    const TPVWorkBitmap empty(0, 10, 24);
    EXPECT_EQ(empty.Memory, nullptr);
    EXPECT_TRUE(empty.Blocks.empty());
    EXPECT_EQ(empty.Width, 0);

    TPVWorkBitmap work(3, 4, 8);
    EXPECT_EQ(work.RowLen, 4);
    ASSERT_NE(work.Memory, nullptr);
    // Just the three picture bytes of each 4-byte row are written; the second Allocate, with the
    // same size, must leave them alone.
    for (int y = 0; y < 4; ++y)
        std::memset(work.GetScanline(y), 10 + y, 3);
    work.Allocate(3, 4, 8);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(work.GetScanline(y)[2], 10 + y) << y;

    // Five pixels of 16 bits take 10 bytes, padded to 12.
    work.Allocate(5, 4, 16);
    EXPECT_EQ(work.RowLen, 12);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(work.GetScanline(y)[0], 0) << "a new size starts zero";
}

TEST_F(WorkBitmapTest, SplitsIntoBlocksOfWholeRowsWhenOneBlockIsRefused)
{
    // 12000 rows of 4000 bytes: one block of 48 MB is refused, four of 12 MB are not.
    RefusingMemory memory(20'000'000);
    // Declared after the memory it uses, so it is destroyed first. Two blocks of 24 MB would still
    // be refused.
    TPVWorkBitmap work(4000, 12000, 8, &memory);
    EXPECT_EQ(work.Memory, nullptr);
    ASSERT_EQ(work.Blocks.size(), 4u);
    EXPECT_EQ(work.RowsPerBlock, 3000);
    std::set<std::uint8_t*> rows;
    for (int y = 0; y < work.Height; ++y) {
        std::uint8_t* row = work.GetScanline(y);
        rows.insert(row);
        // The row number is split over the first and last byte, so overlapping rows would show in
        // the second pass: row 700 holds 188 and 2.
        row[0] = static_cast<std::uint8_t>(y);
        row[work.RowLen - 1] = static_cast<std::uint8_t>(y >> 8);
    }
    EXPECT_EQ(rows.size(), 12000u);
    for (int y = 0; y < work.Height; ++y) {
        ASSERT_EQ(work.GetScanline(y)[0], static_cast<std::uint8_t>(y)) << y;
        ASSERT_EQ(work.GetScanline(y)[work.RowLen - 1], static_cast<std::uint8_t>(y >> 8)) << y;
    }
    work.FreeMemory();
    EXPECT_TRUE(work.Blocks.empty());
    EXPECT_EQ(work.RowsPerBlock, 0);
}

TEST_F(WorkBitmapTest, GivesUpWithOutOfMemory)
{
    const struct {
        const char* what;
        int width;
        int height;
        std::size_t refuseFrom;
        bool allowSplit;
    } cases[] = {
        // Four blocks of 12 MB fail, and eight would be smaller than 10 MiB.
        {"blocks would become too small", 4000, 12000, 12'000'000, true},
        // Four blocks fail, and eight blocks would reach the height.
        {"more blocks than rows", 4000, 6, 1000, true},
        {"splitting is not allowed", 4000, 12000, 20'000'000, false},
    };
    for (const auto& c : cases) {
        // The third case refuses from the same size as the test above, where four blocks succeed,
        // so this setting alone makes it fail.
        Settings().AllowSplitMemory = c.allowSplit;
        RefusingMemory memory(c.refuseFrom);
        EXPECT_THROW(TPVWorkBitmap(c.width, c.height, 8, &memory), std::bad_alloc) << c.what;
        // An empty bitmap to start with: the failed Allocate must leave it empty, without the size
        // it was asked for.
        TPVWorkBitmap later(0, 0, 0, &memory);
        EXPECT_THROW(later.Allocate(c.width, c.height, 8), std::bad_alloc) << c.what;
        EXPECT_EQ(later.Width, 0) << c.what;
        EXPECT_TRUE(later.Blocks.empty()) << c.what;
    }
}

}  // namespace
