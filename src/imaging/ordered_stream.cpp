/*
 * Reads integers as raw bytes in machine order and swaps them afterwards on request, and pads a
 * stream to an even offset.
 */
#include "imaging/ordered_stream.h"

#include "imaging/byte_order.h"
#include "imaging/stream_helpers.h"

namespace {

template <typename T>
T ReadRaw(TPVStream& stream)
{
    // The count that Read returns is ignored, so this zero is what undelivered bytes end up as.
    T value = 0;
    stream.Read(&value, sizeof value);
    return value;
}

}  // namespace

uint16_t ReadWordOrdered(TPVStream& stream, bool swap)
{
    return SwapWordIf(ReadRaw<uint16_t>(stream), swap);
}

uint32_t ReadDWordOrdered(TPVStream& stream, bool swap)
{
    return SwapDWordIf(ReadRaw<uint32_t>(stream), swap);
}

uint64_t ReadQWordOrdered(TPVStream& stream, bool swap)
{
    return SwapQWordIf(ReadRaw<uint64_t>(stream), swap);
}

uint32_t AlignStreamToWord(TPVStream& stream, bool& error)
{
    const auto position = static_cast<uint32_t>(stream.Position());
    if (position % 2 == 0)
        return position;
    // From position 7, one byte is written and 8 returned.
    const char zero = 0;
    SafeStreamWrite(stream, error, &zero, 1);
    return position + 1;
}
