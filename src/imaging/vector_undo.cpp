/*
 * Keeps undo snapshots as serialized objects blocks in a deque: pushes, discards and restores work
 * at the back, while the limit trims the front.
 */
#include "imaging/vector_undo.h"

#include "imaging/stream.h"
#include "imaging/vector_objects.h"
#include "imaging/vector_stream.h"

#include <QBuffer>

bool TPVVectorUndoList::Push(TPVVectorObjects& objects, int limit)
{
    if (limit <= 0)
        return false;
    QByteArray snapshot;
    {
        QBuffer buffer(&snapshot);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        SaveObjectsToStream(objects, stream, kAllObjects);
    }
    // A loop because the limit can shrink between calls: with 5 held and a limit of 3, three go
    // and the new one makes 3.
    while (static_cast<int>(snapshots_.size()) >= limit)
        snapshots_.pop_front();
    snapshots_.push_back(std::move(snapshot));
    return true;
}

void TPVVectorUndoList::DiscardLast()
{
    if (!snapshots_.empty())
        snapshots_.pop_back();
}

bool TPVVectorUndoList::RestoreLast(TPVVectorObjects& objects)
{
    if (snapshots_.empty())
        return false;
    TPVMemStream stream(snapshots_.back().constData(), snapshots_.back().size());
    const bool restored = LoadObjectsFromStream(objects, stream, false);
    // Dropped even after a refused read, and only once the read that was given its bytes has
    // ended.
    snapshots_.pop_back();
    return restored;
}
