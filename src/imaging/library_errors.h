#pragma once

#include "foundation/errors.h"

// The image library's own exceptions.

/// The library's general failure: a routine was asked for something it cannot do, such as reading a key that a
/// dictionary does not hold or writing to a stream that only reads.
class EPVException : public EError {
public:
    using EError::EError;
};

/// A stream ended before the bytes that had to come.
class EStreamReadError : public EPVException {
public:
    EStreamReadError() : EPVException("Stream read error") {}
};

/// A stream took fewer bytes than it was given, so what it wrote is cut short.
class EStreamWriteError : public EPVException {
public:
    EStreamWriteError() : EPVException("Stream write error") {}
};

// Files the library writes for itself

/// A file could not be opened or written.
class EInOutError : public EPVException {
public:
    using EPVException::EPVException;
};
