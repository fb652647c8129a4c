#pragma once

#include "imaging/stream.h"

#include <cstdint>

// Values of a file read in its byte order, and the padding that lets a writer start a value at an even offset. Swap is
// true when the file's byte order is the opposite of the machine's. Bytes that the stream cannot deliver count as
// zero, so a reader that runs off the end of a damaged file sees zeros rather than what was in memory.

uint16_t ReadWordOrdered(TPVStream& stream, bool swap);
uint32_t ReadDWordOrdered(TPVStream& stream, bool swap);
uint64_t ReadQWordOrdered(TPVStream& stream, bool swap);

/// The stream's position (its low 32 bits, as the offsets of the files it serves are), after writing one zero byte
/// when it was odd; a failed write sets error and the answer is still the position plus 1.
uint32_t AlignStreamToWord(TPVStream& stream, bool& error);
