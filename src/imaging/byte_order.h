#pragma once

#include <cstdint>

// Byte order of big-endian file data, and the red and blue exchange of pixel rows whose channels come in the other
// order.

inline uint16_t SwapWord(uint16_t value)
{
    return static_cast<uint16_t>(value << 8 | value >> 8);
}
inline uint32_t SwapDWord(uint32_t value)
{
    return __builtin_bswap32(value);
}
inline uint64_t SwapInt64(uint64_t value)
{
    return __builtin_bswap64(value);
}
// ---- Values of a file whose byte order may be the machine's or the other one (swap: the file's is the other) ----
inline uint16_t SwapWordIf(uint16_t value, bool swap)
{
    return swap ? SwapWord(value) : value;
}
inline uint32_t SwapDWordIf(uint32_t value, bool swap)
{
    return swap ? SwapDWord(value) : value;
}
inline uint64_t SwapQWordIf(uint64_t value, bool swap)
{
    return swap ? SwapInt64(value) : value;
}

/// SwapWord on each of count consecutive values in place; nothing for count ≤ 0.
void SwapWords(uint16_t* values, int count);
/// SwapDWord on each of count consecutive values in place; nothing for count ≤ 0.
void SwapDWords(uint32_t* values, int count);

/// Exchanges the first and third byte of each of count 3-byte pixels.
void SwapRedBlueRow(uint8_t* row, int count);
/// Copies count 3-byte pixels with their first and third bytes exchanged.
void SwapRedBlueCopyRow(uint8_t* dest, const uint8_t* src, int count);
/// Exchanges the first and third 16-bit channel of each of count 6-byte pixels.
void SwapRedBlue48Row(uint8_t* row, int count);
