#include "imaging/byte_order.h"

#include <cstring>
#include <utility>

void SwapWords(uint16_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = SwapWord(values[i]);
}

void SwapDWords(uint32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = SwapDWord(values[i]);
}

void SwapRedBlueRow(uint8_t* row, int count)
{
    for (int i = 0; i < count; ++i, row += 3)
        std::swap(row[0], row[2]);
}

void SwapRedBlueCopyRow(uint8_t* dest, const uint8_t* src, int count)
{
    for (int i = 0; i < count; ++i, dest += 3, src += 3) {
        const uint8_t first = src[0], middle = src[1], third = src[2];
        dest[0] = third;
        dest[1] = middle;
        dest[2] = first;
    }
}

void SwapRedBlue48Row(uint8_t* row, int count)
{
    // Channels are moved as bytes: a row of a file buffer need not be aligned for 16-bit access.
    for (int i = 0; i < count; ++i, row += 6) {
        std::swap(row[0], row[4]);
        std::swap(row[1], row[5]);
    }
}
