/*
 * Keeps a set of integers as a map from the first to the last row of each range. Add joins ranges
 * that overlap or touch, and Remove cuts them, so equal sets have equal maps. The lookups rely on
 * that order: the one range that can hold a row is the last that starts at or before it.
 */
#include "ui/controls/row_ranges.h"

#include <algorithm>

qint64 RowRanges::Count() const
{
    qint64 count = 0;
    for (const auto& [first, last] : m_ranges)
        count += qint64{last} - first + 1;
    return count;
}

bool RowRanges::Contains(int row) const
{
    auto after = m_ranges.upper_bound(row);
    if (after == m_ranges.begin())
        return false;
    return std::prev(after)->second >= row;
}

void RowRanges::Add(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    // Merge with every range that overlaps or touches the new one.
    auto it = m_ranges.upper_bound(first);
    // With 1..3 and 7..9 stored, adding 4..6 steps back to 1..3, as 3 + 1 reaches 4, then takes in
    // 7..9 and leaves 1..9. The wide type keeps the + 1 from overflowing at the largest int.
    if (it != m_ranges.begin() && qint64{std::prev(it)->second} + 1 >= first)
        --it;
    while (it != m_ranges.end() && it->first <= qint64{last} + 1) {
        first = std::min(first, it->first);
        last = std::max(last, it->second);
        it = m_ranges.erase(it);
    }
    m_ranges.emplace(first, last);
}

void RowRanges::Remove(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    auto it = m_ranges.upper_bound(first);
    if (it != m_ranges.begin())
        --it;
    while (it != m_ranges.end() && it->first <= last) {
        const int rangeFirst = it->first;
        const int rangeLast = it->second;
        if (rangeLast < first) {
            ++it;
            continue;
        }
        it = m_ranges.erase(it);
        // Removing 4..6 from 1..10 leaves 1..3 and 7..10. The tests also guarantee that first - 1
        // and last + 1 do not overflow.
        if (rangeFirst < first)
            m_ranges.emplace(rangeFirst, first - 1);
        if (rangeLast > last)
            it = m_ranges.emplace(last + 1, rangeLast).first;
    }
}

void RowRanges::Toggle(int row)
{
    if (Contains(row))
        Remove(row);
    else
        Add(row);
}

QList<RowRanges::Range> RowRanges::Ranges() const
{
    QList<Range> ranges;
    ranges.reserve(static_cast<qsizetype>(m_ranges.size()));
    for (const auto& [first, last] : m_ranges)
        ranges.append({first, last});
    return ranges;
}

int RowRanges::First() const
{
    return m_ranges.empty() ? -1 : m_ranges.begin()->first;
}

QList<RowRanges::Range> RowRanges::Within(int first, int last) const
{
    QList<Range> ranges;
    // Expects first <= last; unlike Add and Remove, it does not swap them.
    auto it = m_ranges.upper_bound(first);
    if (it != m_ranges.begin())
        --it;
    for (; it != m_ranges.end() && it->first <= last; ++it) {
        if (it->second < first)
            continue;
        ranges.append({std::max(it->first, first), std::min(it->second, last)});
    }
    return ranges;
}
