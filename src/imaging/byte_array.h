#pragma once

#include "imaging/stream.h"

#include <cstdint>
#include <memory>
#include <vector>

// A growable byte array. Capacity follows the stated rule (grown to the size plus BlockSize whenever the size passes
// it, shrunk likewise when the size falls more than a block below it), and a program may rely on a block's address
// staying the same while the size stays within Capacity. The bytes are kept in storage that grows by at least half
// each time, so appending byte by byte costs amortised constant time even with a small BlockSize.
class TPVByteArray {
public:
    explicit TPVByteArray(int blockSize);

    void AddByte(uint8_t b);
    void SetSize(int n);
    /// Grows by n, reads up to n bytes from the stream's position into the new tail, shrinks back by what did not
    /// come, and answers the bytes read.
    int AppendFromStream(TPVStream& stream, int n);

    uint8_t* Data() { return Storage.get(); }
    const uint8_t* Data() const { return Storage.get(); }

    int Size = 0;      ///< Bytes in use.
    int Capacity = 0;  ///< Bytes the array holds before it must grow.
    int BlockSize = 0;

private:
    void Reserve(qint64 bytes, qint64 keep);

    std::unique_ptr<uint8_t[]> Storage;
    qint64 Allocated = 0;
};

// Plain byte arrays, as records hand them about.
using TPVArrayOfByte = std::vector<uint8_t>;
/// Dest becomes a new array of Source's length holding a copy of it.
inline void CopyByteArray(const TPVArrayOfByte& source, TPVArrayOfByte& dest)
{
    dest = TPVArrayOfByte(source.begin(), source.end());
}
