#pragma once

#include "imaging/stream.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Length-prefixed strings in streams and writes that record a short write. The lengths are 32-bit signed and
// little-endian, and the texts carry no terminator.
//
// The readers take their lengths from files, so a length is never trusted: a negative one, or one beyond what the
// stream still holds, is a read error, and a stream that cannot tell how much it holds is read in blocks so that a
// false length costs no more memory than the bytes that really come. A reader that fails leaves its result as it was.

/// Writes count bytes; sets failed when fewer went. Never clears it, so a writer tests once at the end.
void SafeStreamWrite(TPVStream& stream, bool& failed, const void* buffer, qint64 count);

void WriteStringToStream(TPVStream& stream, const QByteArray& text);
bool ReadStringFromStream(TPVStream& stream, QByteArray& text);
/// A count of UTF-16 code units, then the units.
void WriteWideStringToStream(TPVStream& stream, const QString& text);
bool ReadWideStringFromStream(TPVStream& stream, QString& text);
/// A count, then each string as WriteStringToStream writes it.
void WriteStringListToStream(TPVStream& stream, const QByteArrayList& list);
/// Replaces the list by the strings read; the list stays as it was when any of them cannot be read.
bool ReadStringListFromStream(TPVStream& stream, QByteArrayList& list);

/// Reads exactly count bytes, or fails without growing past what came.
bool ReadExactly(TPVStream& stream, qint64 count, QByteArray& bytes);
/// Everything from the stream's position to its end. A stream that tells what it holds is read in one piece, then
/// read on until it gives nothing, so a short read loses nothing; one that cannot tell is read in blocks.
QByteArray ReadStreamRest(TPVStream& stream);

/// The text's bytes and a carriage return and line feed.
void WriteLineToStream(TPVStream& stream, const QByteArray& text);
