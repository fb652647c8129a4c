#pragma once

#include <stdexcept>

// Inflating a zlib stream held in memory, as picture files and the library's own stored profiles carry them.

/// An inflater error: the stream is damaged, cut short or would inflate beyond 2^31 - 1 bytes.
class EZDecompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Inflates the zlib stream of inputLength bytes into a new block of the C heap, which the caller frees with
/// std::free; outputLength receives the inflated length (the block is none when that is 0). outputEstimate is the
/// size to start with, 0 for the input length rounded up to 256. Bytes after the end of the stream are ignored. An
/// error frees the block, leaves output and outputLength as they were and throws EZDecompressionError. Answers 0.
int InflateBuffer(const void* input, int inputLength, void*& output, int outputEstimate, int& outputLength);
