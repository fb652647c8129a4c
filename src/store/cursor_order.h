#pragma once

// The order of a cursor and the conditions that seek a key in it. Private to the store.

#include <QString>

#include <vector>

namespace cursor {

/// One part of the order's key. The last part is always the row's ID, so that every key is unique.
struct KeyPart {
    QString Expression;  ///< A quoted column, or rowid.
    int Ordinal = -1;    ///< The field's position in the layout; -1 for the ID.
    bool Descending = false;
    bool CanBeNull = true;
};

/// A condition that selects one stretch of rows beyond a key, and the key parts that its places take, in order.
/// Rows beyond a key may need several stretches, each one a plain range of an index, read one after another.
struct KeyRange {
    QString Condition;
    std::vector<int> Parts;
};

enum class Side { After, Before };

/// ORDER BY's list, or the reverse of it.
QString OrderByList(const std::vector<KeyPart>& parts, bool reversed);

/// The stretches of rows beyond a key, in the order of travel: after the key in the order, or before it, nearest
/// first. nullParts says which parts of the key are NULL. NULL sorts below every value, as in SQLite's own order, so
/// that the index serves.
std::vector<KeyRange> RangesBeyond(const std::vector<KeyPart>& parts, const std::vector<bool>& nullParts, Side side);

}  // namespace cursor
