/*
 * Keeps a stated Capacity apart from the bytes really allocated, so that SetSize, through which
 * both appending methods go, seldom has to move the block.
 */
#include "imaging/byte_array.h"

#include <climits>
#include <cstring>

TPVByteArray::TPVByteArray(int blockSize) : Capacity(blockSize), BlockSize(blockSize)
{
    Reserve(blockSize, 0);
}

void TPVByteArray::Reserve(qint64 bytes, qint64 keep)
{
    auto storage = std::make_unique<uint8_t[]>(static_cast<size_t>(qMax<qint64>(bytes, 1)));
    if (keep > 0)
        std::memcpy(storage.get(), Storage.get(), static_cast<size_t>(keep));
    Storage = std::move(storage);
    Allocated = bytes;
}

void TPVByteArray::SetSize(int n)
{
    if (n < 0)
        n = 0;
    if (n > Size) {
        if (n > Capacity) {
            // With BlockSize 10 and 1000 bytes allocated, size 1001 states a Capacity of 1011 but
            // reserves 1500, so the next growths need no copying.
            Capacity = n + BlockSize;
            if (Capacity > Allocated)
                Reserve(qMax<qint64>(Capacity, Allocated + Allocated / 2), Size);
        }
    } else if (n < Capacity - BlockSize) {
        Capacity = n + BlockSize;
        // Storage shrinks with the stated capacity only when it would free more than half of it.
        if (Capacity < Allocated / 2)
            Reserve(Capacity, n);
    }
    Size = n;
}

void TPVByteArray::AddByte(uint8_t b)
{
    SetSize(Size + 1);
    Storage[static_cast<size_t>(Size - 1)] = b;
}

int TPVByteArray::AppendFromStream(TPVStream& stream, int n)
{
    if (n <= 0)
        return 0;
    n = qMin(n, INT_MAX - Size);
    const int start = Size;
    SetSize(start + n);
    // The address is taken after SetSize, which may have moved the block. A negative answer counts
    // as 0, and the size returns to start.
    const qint64 read = qMax<qint64>(0, stream.Read(Storage.get() + start, n));
    SetSize(start + static_cast<int>(read));
    return static_cast<int>(read);
}
