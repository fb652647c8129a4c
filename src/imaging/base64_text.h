#pragma once

#include "imaging/stream.h"

#include <QByteArray>

#include <cstdint>

// Text lines and Base64 text in a stream, for pictures written as source text. Base64 uses the standard alphabet
// with "=" padding; lines end in a carriage return and a line feed.

/// The text's bytes, then the bytes 13 and 10.
void WriteLineCRLF(TPVStream& stream, const QByteArray& text);

/// The four Base64 characters of count (1 to 3) bytes: "=" in the third place when count < 2 and in the fourth when
/// count < 3. Bytes past count count as zero and are not read.
void EncodeBase64Group(const uint8_t* source, char dest[4], int count);

/// The source's bytes from its position to its end as Base64, in lines of lineLength / 4 groups rounded up (at least
/// one): 76 characters for a line length of 76. Every line ends with a line end, the last one too; an empty source
/// writes nothing.
void WriteStreamBase64(TPVStream& source, TPVStream& dest, int lineLength);
