#pragma once

#include <cstdint>

// Bit masks, row lengths and one-bit rows. In a one-bit row pixel i is bit (0x80 >> (i mod 8)) of byte i div 8, the
// first pixel the most significant bit; a set bit is white.

/// The consecutive set bits counted upward from the lowest set bit of the mask: 8 for 0000FF00, 5 for 0000F81F.
int CountMaskBits(uint32_t mask);
/// The bits needed to number n values: 1 → 0, 3 → 2, 256 → 8, and −1 for 0.
int BitsForCount(uint32_t n);
/// The bytes of one row of width pixels of bitCount bits, padded to a multiple of alignment bits (a multiple of 8).
/// Computed in 64 bits, so no width and depth that a file names can overflow it; −1 for a negative width or depth or
/// an alignment below 8, which would give rows of no bytes or a division by zero.
int64_t RowBytes(int32_t width, int32_t bitCount, int32_t alignment);
/// The product of two sizes, or nothing when either is negative or the product leaves 64 bits.
bool CheckedSizeProduct(int64_t a, int64_t b, int64_t& product);
/// 2^(bitsPerSample mod 32) multiplied samplesPerPixel times from 1, wrapping at 32 bits: 8 and 4 give 0.
uint32_t ColorsFromBits(int32_t bitsPerSample, int32_t samplesPerPixel);

/// Reverses the bits of the byte in place, bit 7 with bit 0 and so on, through a table.
void ReverseBitsInByte(uint8_t* value);
/// Reverses the 32 bits of the value in place.
void ReverseBits32(uint32_t* value);

inline bool GetBit(const uint8_t* row, int index)
{
    return (row[index >> 3] & (0x80u >> (index & 7))) != 0;
}
inline void SetBit(uint8_t* row, int index, bool value)
{
    if (value)
        row[index >> 3] |= static_cast<uint8_t>(0x80u >> (index & 7));
    else
        row[index >> 3] &= static_cast<uint8_t>(~(0x80u >> (index & 7)));
}
/// Copies bitCount bits from bit srcBit of src to bit destBit onwards of dest, leaving dest's other bits as they were.
/// At most srcLength bytes of src are read, counted from byte srcBit div 8; bits beyond them are copied as 0. Nothing
/// happens when bitCount < 1 or an offset is negative.
void CopyBits(uint8_t* dest, const uint8_t* src, int destBit, int srcBit, int bitCount, int srcLength);
/// The same result, a bit at a time.
void CopyBitRun(uint8_t* dest, const uint8_t* src, int destBit, int srcBit, int bitCount, int srcLength);
/// Inverts every bit of length bytes.
void InvertBytes(uint8_t* buffer, int length);
/// Writes width 24-bit pixels, white for a set bit and black for a clear one, for the first width bits of src.
void ExpandBitRow(const uint8_t* src, uint8_t* dest, int width);
