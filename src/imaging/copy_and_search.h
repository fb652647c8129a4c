#pragma once

#include "imaging/library_errors.h"
#include "imaging/stream.h"

#include <QByteArray>

#include <cstdint>

// Copying between streams, finding bytes in a stream, and copying a list of items.

/// Copies count bytes from the source's position to the dest, and answers how many. Count 0 means the whole source:
/// it is copied from its start whatever its position. A source that can tell what it holds gives at most what
/// remains; one that cannot (a decompressing stream, a pipe) must deliver the count, and with count 0 is copied to its
/// end. Throws EStreamReadError when the source ends early and EStreamWriteError when the dest takes less.
std::int64_t CopyStreamBytes(TPVStream& dest, TPVStream& source, std::int64_t count);

/// The position at which the pattern first occurs, starting at the stream's position and below limit, or -1. After a
/// match the stream stands just after it.
std::int64_t FindBytesInStream(TPVStream& stream, const QByteArray& pattern, std::int64_t limit);

/// Makes dest the same length as the source, each item at the same index.
template <class List>
void CopyListItems(const List& source, List& dest)
{
    dest.resize(source.size());
    for (decltype(source.size()) i = 0; i < source.size(); ++i)
        dest[i] = source[i];
}
