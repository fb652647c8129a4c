#pragma once

#include <QByteArray>

#include <deque>

class TPVVectorObjects;

// The vector view's own list of snapshots of its objects, oldest first: each is an objects block of all objects. The
// view decides when to take one and when to drop it again (a press that changed nothing); in shared mode its
// snapshots go to the processing component's undo list instead and this list stays empty.
class TPVVectorUndoList {
public:
    /// Nothing when limit is 0 (answers false); otherwise writes every object into a new snapshot, frees the oldest
    /// while the list holds limit or more, appends it and answers true.
    bool Push(TPVVectorObjects& objects, int limit);
    /// Frees the newest snapshot, if any.
    void DiscardLast();
    void Clear() { snapshots_.clear(); }
    int Count() const { return static_cast<int>(snapshots_.size()); }
    /// The snapshot at index, counted from the oldest.
    const QByteArray& At(int index) const { return snapshots_.at(static_cast<std::size_t>(index)); }
    /// Reads the newest snapshot back into the objects (replacing them) and frees it; false when there is none or it
    /// is refused.
    bool RestoreLast(TPVVectorObjects& objects);

private:
    std::deque<QByteArray> snapshots_;
};

/// The position to give the processing component's ClearUndoAt (counted from the newest) for the newest step of the
/// kind among count steps whose kinds sourceAt gives counted from the oldest; -1 when none is of that kind.
template <typename SourceAt>
int NewestUndoPositionOf(int count, int kind, SourceAt sourceAt)
{
    for (int index = count - 1; index >= 0; --index)
        if (static_cast<int>(sourceAt(index)) == kind)
            return count - 1 - index;
    return -1;
}
