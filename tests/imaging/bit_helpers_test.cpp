#include "imaging/bit_helpers.h"
#include "imaging/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST(BitHelpers, MaskAndCountArithmeticGivesTheStatedValues)
{
    const struct {
        uint32_t mask;
        int bits;
    } masks[] = {{0, 0}, {0x0000FF00, 8}, {0x0000F81F, 5}, {0xFFFFFFFF, 32}, {0x00F80000, 5}, {0x80000000, 1}};
    for (const auto& [mask, bits] : masks)
        EXPECT_EQ(CountMaskBits(mask), bits) << std::hex << mask;

    const struct {
        uint32_t n;
        int bits;
    } counts[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {6, 3}, {16, 4}, {17, 5}, {255, 8}, {256, 8}, {0x80000001u, 32}};
    for (const auto& [n, bits] : counts)
        EXPECT_EQ(BitsForCount(n), bits) << n;

    const struct {
        int32_t bitsPerSample, samples;
        uint32_t colours;
    } colours[] = {{8, 1, 256}, {8, 3, 16777216}, {8, 4, 0}, {1, 1, 2}, {16, 2, 0}, {8, 0, 1}, {8, -2, 1}, {33, 2, 4}};
    for (const auto& [bitsPerSample, samples, expected] : colours)
        EXPECT_EQ(ColorsFromBits(bitsPerSample, samples), expected) << bitsPerSample << " " << samples;
}

TEST(BitHelpers, RowBytesPadsInSixtyFourBitsAndRefusesImpossibleRows)
{
    const struct {
        int32_t width, bitCount, alignment;
        int64_t bytes;
    } cases[] = {{1, 1, 32, 4},
                 {33, 1, 32, 8},
                 {3, 24, 32, 12},
                 {3, 24, 8, 9},
                 {5, 4, 8, 3},
                 {5, 4, 16, 4},
                 {0, 24, 32, 0},
                 // A width a file may name, whose 32-bit product would wrap to a short row.
                 {100000, 48000, 32, 600000000},
                 {2147483647, 32, 32, int64_t{2147483647} * 4},
                 {2147483647, 2147483647, 8, (int64_t{2147483647} * 2147483647 + 7) / 8},
                 {3, 24, 0, -1},
                 {3, 24, 4, -1},
                 {-1, 24, 32, -1},
                 {3, -8, 32, -1}};
    for (const auto& [width, bitCount, alignment, bytes] : cases)
        EXPECT_EQ(RowBytes(width, bitCount, alignment), bytes) << width << " " << bitCount << " " << alignment;

    int64_t product = 0;
    EXPECT_TRUE(CheckedSizeProduct(int64_t{2147483647} * 4, 1000000, product));
    EXPECT_EQ(product, int64_t{2147483647} * 4 * 1000000);
    EXPECT_FALSE(CheckedSizeProduct(int64_t{2147483647} * 4, 2147483647, product));
    EXPECT_FALSE(CheckedSizeProduct(int64_t{1} << 40, int64_t{1} << 30, product));
    EXPECT_FALSE(CheckedSizeProduct(-1, 5, product));
}

TEST(BitHelpers, ReversesByteAndBitOrder)
{
    uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    uint32_t dword;
    std::memcpy(&dword, bytes, 4);
    dword = SwapDWord(dword);
    uint8_t swapped[4];
    std::memcpy(swapped, &dword, 4);
    EXPECT_EQ(std::vector<uint8_t>(swapped, swapped + 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(SwapWord(0x1122), 0x2211);
    EXPECT_EQ(SwapInt64(0x0102030405060708ull), 0x0807060504030201ull);

    uint16_t words[] = {0x1122, 0x3344, 0x5566};
    SwapWords(words, 2);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 3), (std::vector<uint16_t>{0x2211, 0x4433, 0x5566}));
    SwapWords(words, -1);
    uint32_t dwords[] = {0x11223344, 0x55667788};
    SwapDWords(dwords, 1);
    EXPECT_EQ(dwords[0], 0x44332211u);
    EXPECT_EQ(dwords[1], 0x55667788u);

    const struct {
        uint8_t in, out;
    } reversed[] = {{0x01, 0x80}, {0x0F, 0xF0}, {0xA0, 0x05}, {0x00, 0x00}, {0xFF, 0xFF}};
    for (auto [in, out] : reversed) {
        ReverseBitsInByte(&in);
        EXPECT_EQ(in, out);
    }
    uint32_t value = 1;
    ReverseBits32(&value);
    EXPECT_EQ(value, 0x80000000u);
    value = 0x12345678;
    ReverseBits32(&value);
    EXPECT_EQ(value, 0x1E6A2C48u);
}

TEST(BitHelpers, OneBitRowsReadWriteAndExpand)
{
    uint8_t row[2] = {0, 0};
    SetBit(row, 0, true);
    SetBit(row, 9, true);
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(row[1], 0x40);
    EXPECT_TRUE(GetBit(row, 9));
    SetBit(row, 0, false);
    EXPECT_FALSE(GetBit(row, 0));
    InvertBytes(row, 2);
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[1], 0xBF);

    const uint8_t source[] = {0xA0, 0xFF};
    std::vector<uint8_t> pixels(11 * 3, 0x77);
    ExpandBitRow(source, pixels.data(), 3);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 10),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255, 0x77}));
    ExpandBitRow(source, pixels.data(), 10);
    EXPECT_EQ(pixels[7 * 3], 0);        // bit 7 of 0xA0
    EXPECT_EQ(pixels[9 * 3 + 2], 255);  // bit 1 of 0xFF
    EXPECT_EQ(pixels[10 * 3], 0x77);    // nothing past the width
}

TEST(BitHelpers, CopyBitsChangesOnlyTheRunAndMatchesTheBitByBitCopy)
{
    // The stated case: 5 bits from bit 3 to bit 6 change only bits 6 to 10.
    const uint8_t ones[] = {0xFF, 0xFF};
    uint8_t dest[2] = {0, 0};
    CopyBits(dest, ones, 6, 3, 5, 2);
    EXPECT_EQ(dest[0], 0x03);
    EXPECT_EQ(dest[1], 0xE0);

    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> src(8), a(8), b(8);
        for (auto* v : {&src, &a})
            for (uint8_t& byte : *v)
                byte = static_cast<uint8_t>(random());
        b = a;
        const int srcBit = static_cast<int>(random() % 24), destBit = static_cast<int>(random() % 24);
        const int bitCount = 1 + static_cast<int>(random() % 40);
        CopyBits(a.data(), src.data(), destBit, srcBit, bitCount, 8 - srcBit / 8);
        CopyBitRun(b.data(), src.data(), destBit, srcBit, bitCount, 8);
        ASSERT_EQ(a, b) << srcBit << " " << destBit << " " << bitCount;
    }

    // A source shorter than the run gives zeros beyond its bytes, and reads none of them.
    const std::vector<uint8_t> shortSource{0xFF};
    std::vector<uint8_t> target(3, 0xFF);
    CopyBits(target.data(), shortSource.data(), 0, 0, 16, 1);
    EXPECT_EQ(target, (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
    CopyBits(target.data(), ones, -1, 0, 8, 2);
    CopyBits(target.data(), ones, 0, 0, 0, 2);
    EXPECT_EQ(target, (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
}

TEST(BitHelpers, RedAndBlueChangePlacesInRows)
{
    uint8_t row[] = {1, 2, 3, 4, 5, 6, 7};
    SwapRedBlueRow(row, 2);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 7), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 7}));
    uint8_t copy[6] = {};
    SwapRedBlueCopyRow(copy, row, 2);
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    SwapRedBlueCopyRow(copy, copy, 2);  // in place
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    uint8_t wide[] = {1, 2, 3, 4, 5, 6};
    SwapRedBlue48Row(wide, 1);
    EXPECT_EQ(std::vector<uint8_t>(wide, wide + 6), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
}
