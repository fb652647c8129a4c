#pragma once

#include <QList>

#include <map>

/// A set of row numbers kept as sorted, disjoint, inclusive ranges, so that selecting every row of a million costs
/// one range, and a toggle inside a large range splits it in two.
class RowRanges {
public:
    struct Range {
        int First;
        int Last;
        bool operator==(const Range&) const = default;
    };

    void Clear() { m_ranges.clear(); }
    bool IsEmpty() const { return m_ranges.empty(); }
    /// How many rows the set holds.
    qint64 Count() const;
    bool Contains(int row) const;

    /// Adds the rows first..last (in either order).
    void Add(int first, int last);
    void Add(int row) { Add(row, row); }
    void Remove(int first, int last);
    void Remove(int row) { Remove(row, row); }
    void Toggle(int row);

    /// The ranges in ascending order.
    QList<Range> Ranges() const;
    /// The lowest row, or -1.
    int First() const;
    /// The rows of the set that lie in first..last, in ascending order.
    QList<Range> Within(int first, int last) const;

    bool operator==(const RowRanges&) const = default;

private:
    std::map<int, int> m_ranges;  ///< First row of each range to its last row.
};
