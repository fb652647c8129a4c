#pragma once

#include "foundation/errors.h"

// The image library's own exceptions.

/// The library's general failure: a routine was asked for something it cannot do, such as reading a key that a
/// dictionary does not hold or writing to a stream that only reads.
class EPVException : public EError {
public:
    using EError::EError;
};

/// A stream passed on fewer bytes than it was given, so what it wrote is cut short.
class EPVStreamWriteError : public EPVException {
public:
    EPVStreamWriteError() : EPVException("Stream write error") {}
};
