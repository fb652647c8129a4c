/*
 * Serves a grid's rows through a second Table on the cursor's table, so the caller's cursor is
 * read for its shape and never moved. Reload copies filter and order to that reader, counts the
 * records and, when grouped, reads them all into memory. Without grouping, Record fetches blocks
 * by position and drops the least recently used ones; with grouping, it looks rows up in a display
 * list rebuilt whenever a group opens or closes. The reader's position is tracked in one member
 * shared by every path that moves it, and 0 marks it as unknown. After Bind, Reload must run
 * before rows are asked for.
 */
#include "ui/controls/grid_rows.h"

#include <algorithm>

namespace {

// Rows fetched together. Ascending index 130 lies in block 130 / 64 = 2 at offset 130 % 64 = 2.
// SetBufferCount also uses it as the smallest buffer.
constexpr int kBlockRows = 64;
/// Beyond this many rows a step-by-step move costs more than the cursor's jump by row number.
constexpr qint64 kStepLimit = 600;

// Integers and floats share a rank so that 2 and 2.5 sort by value. A value of no kind tested here
// gets 4 and is compared by its bytes, after all others.
int TypeRank(const Value& value)
{
    if (value.IsNull())
        return 0;
    if (value.IsInteger() || value.IsFloat())
        return 1;
    if (value.IsDateTime())
        return 2;
    if (value.IsText())
        return 3;
    return 4;
}

/// The order of group values: empty first, then numbers, dates and texts, texts without regard to case.
int CompareValues(const Value& a, const Value& b)
{
    const int rankA = TypeRank(a);
    const int rankB = TypeRank(b);
    // Values of different kinds are settled by rank alone, so below this line both are of the same
    // kind and the accessors fit both.
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    switch (rankA) {
    case 0: return 0;
    case 1: {
        // Two integers are compared as integers, since a double cannot tell neighbours beyond 2^53
        // apart; a mixed pair goes through double.
        if (a.IsInteger() && b.IsInteger())
            return a.AsInteger() < b.AsInteger() ? -1 : (a.AsInteger() > b.AsInteger() ? 1 : 0);
        const double x = a.AsFloat();
        const double y = b.AsFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const auto order = a.AsDateTime() <=> b.AsDateTime();
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case 3: return a.AsString().compare(b.AsString(), Qt::CaseInsensitive);
    default: return a.AsBytes() < b.AsBytes() ? -1 : (b.AsBytes() < a.AsBytes() ? 1 : 0);
    }
}

}  // namespace

// Taken from the caller's cursor at each reload and again in IsStale, where any difference in
// filter, index or sort fields shows that the rows are out of date.
CursorShape CursorShape::Of(const Table& cursor)
{
    return {.Filter = cursor.Filter(),
            .Filtered = cursor.Filtered(),
            .IndexName = cursor.IndexName(),
            .IndexFieldNames = cursor.IndexFieldNames()};
}

// Sets just what differs, so a reader already in this shape is left alone. A named index takes
// precedence over field names.
void CursorShape::ApplyTo(Table& reader) const
{
    if (reader.Filter() != Filter)
        reader.SetFilter(Filter);
    if (reader.Filtered() != Filtered)
        reader.SetFiltered(Filtered);
    if (!IndexName.isEmpty()) {
        // Index names differing only in case count as the same index and cause no switch.
        if (reader.IndexName().compare(IndexName, Qt::CaseInsensitive) != 0)
            reader.SetIndexName(IndexName);
    } else if (reader.IndexFieldNames() != IndexFieldNames || !reader.IndexName().isEmpty()) {
        reader.SetIndexFieldNames(IndexFieldNames);
    }
}

GridRows::GridRows() = default;
GridRows::~GridRows() = default;

void GridRows::SetCursor(Table* cursor)
{
    Bind(cursor);
    Reload();
}

// Drops the reader, which belongs to the former cursor's table. The rows and the count stay until
// Reload; IsStale reports a bound cursor without a reader as stale.
void GridRows::Bind(Table* cursor)
{
    m_cursor = cursor;
    m_reader.reset();
    m_shape = {};
}

bool GridRows::IsStale() const
{
    // Without a usable cursor, anything still held is out of date; one Reload empties it and ends
    // the stale state.
    if (!IsBound())
        return m_reader != nullptr || m_count != 0;
    if (!m_reader)
        return true;
    return CursorShape::Of(*m_cursor) != m_shape ||
           m_cursor->GetDatabase().ChangeCount(m_cursor->TableName()) != m_changeCount;
}

// Drops everything derived from the old rows first, so no index into m_all or m_groups outlives
// them. Pointers given out by Record end here.
void GridRows::Reload()
{
    m_blocks.clear();
    m_all.clear();
    m_recordOfKey.clear();
    m_groupOfRecord.clear();
    m_parentGroup.clear();
    m_groups.clear();
    m_topGroups.clear();
    m_display.clear();
    m_count = 0;
    m_readerAt = 0;
    m_changeCount = -1;
    // The grouping changes together with the arrays built from it; otherwise IsGrouped could be
    // true while m_display still belonged to another grouping.
    m_grouping = m_nextGrouping;
    if (!IsBound()) {
        m_reader.reset();
        return;
    }
    // The reader is kept from one reload to the next and made anew only after Bind or an unbound
    // reload.
    if (!m_reader) {
        m_reader = std::make_unique<Table>(m_cursor->GetDatabase(), m_cursor->TableName());
        m_reader->Open();
    }
    m_shape = CursorShape::Of(*m_cursor);
    // The shape goes on before the count, because the filter decides how many records there are.
    m_shape.ApplyTo(*m_reader);
    // Noted before anything is counted or read, so a change made in the meantime leaves the
    // numbers unequal and IsStale reports it.
    m_changeCount = m_cursor->GetDatabase().ChangeCount(m_cursor->TableName());
    m_count = m_reader->RecordCount();
    if (IsGrouped())
        ReadAll();
}

// No cached block needs dropping: blocks are stored by ascending index, and the direction is
// applied when a row number is turned into an index.
void GridRows::SetDescending(bool descending)
{
    if (m_descending == descending)
        return;
    m_descending = descending;
}

// Kept apart from m_grouping, so that the grouped rows on show stay consistent until Reload takes
// it over.
void GridRows::SetGrouping(const QList<int>& ordinals)
{
    m_nextGrouping = ordinals;
}

void GridRows::SetBufferCount(int rows)
{
    // The floor of one block lets a small setting still hold the block being read.
    m_bufferCount = std::max(rows, kBlockRows);
    TrimCache();
}

int GridRows::RowCount() const
{
    if (IsGrouped())
        return static_cast<int>(m_display.size());
    // Row numbers are int while the count is 64-bit, so a larger table is cut at the greatest int
    // instead of wrapping to a negative number.
    return static_cast<int>(std::min<qint64>(m_count, std::numeric_limits<int>::max()));
}

bool GridRows::IsGroupRow(int row) const
{
    return IsGrouped() && row >= 0 && row < RowCount() && m_display[static_cast<size_t>(row)].IsGroup;
}

int GridRows::GroupLevel(int row) const
{
    return IsGroupRow(row) ? m_groups[static_cast<size_t>(m_display[static_cast<size_t>(row)].Index)].Level : -1;
}

GridRows::GroupInfo GridRows::Group(int row) const
{
    if (!IsGroupRow(row))
        return {};
    const GroupNode& group = m_groups[static_cast<size_t>(m_display[static_cast<size_t>(row)].Index)];
    return {.Level = group.Level, .Ordinal = group.Ordinal, .Records = group.RecordCount, .Expanded = group.Expanded};
}

// On success the display list is rebuilt, so the numbers of the rows below this one change and the
// caller must look them up again.
bool GridRows::SetExpanded(int row, bool expanded)
{
    if (!IsGroupRow(row))
        return false;
    GroupNode& group = m_groups[static_cast<size_t>(m_display[static_cast<size_t>(row)].Index)];
    if (group.Expanded == expanded)
        return false;
    group.Expanded = expanded;
    BuildDisplay();
    return true;
}

void GridRows::SetAllExpanded(bool expanded)
{
    for (GroupNode& group : m_groups)
        group.Expanded = expanded;
    BuildDisplay();
}

// The pointer leads into the cache or m_all. Ungrouped, a later call may drop its block, so copy
// the record if it must last beyond the next fetch.
const GridRecord* GridRows::Record(int row)
{
    if (row < 0 || row >= RowCount())
        return nullptr;
    if (IsGrouped()) {
        const DisplayRow& shown = m_display[static_cast<size_t>(row)];
        const int index = shown.IsGroup ? m_groups[static_cast<size_t>(shown.Index)].FirstRecord : shown.Index;
        return index >= 0 && index < static_cast<int>(m_all.size()) ? &m_all[static_cast<size_t>(index)] : nullptr;
    }
    // Descending mirrors the index: of 1000 records, row 0 is index 999 and row 999 is index 0.
    return FlatRecord(m_descending ? m_count - 1 - row : row);
}

qint64 GridRows::Key(int row)
{
    // Record would give a group row its first record, whose key must not pass for the key of the
    // group row itself.
    if (IsGroupRow(row))
        return 0;
    const GridRecord* record = Record(row);
    return record ? record->Id : 0;
}

// Grouped, the key is looked up in a hash; ungrouped, first in the cached blocks and then through
// the reader. A key that the filter hides gives -1.
int GridRows::RowOfKey(qint64 key)
{
    if (key == 0 || !IsBound())
        return -1;
    if (IsGrouped()) {
        const auto found = m_recordOfKey.constFind(key);
        if (found == m_recordOfKey.cend())
            return -1;
        const int record = found.value();
        bool opened = false;
        // Climbs from the innermost group to the outermost, whose parent is -1. Every group on the
        // way must be open, or the record has no row in m_display.
        for (int group = m_groupOfRecord[static_cast<size_t>(record)]; group >= 0;
             group = m_parentGroup[static_cast<size_t>(group)]) {
            opened = opened || !m_groups[static_cast<size_t>(group)].Expanded;
            m_groups[static_cast<size_t>(group)].Expanded = true;
        }
        if (opened)
            BuildDisplay();
        for (size_t row = 0; row < m_display.size(); ++row)
            if (!m_display[row].IsGroup && m_display[row].Index == record)
                return static_cast<int>(row);
        return -1;
    }
    // A search of the cache spares the reader a move. Offset 5 in block 2 is index 2 * 64 + 5 =
    // 133, which is row 866 of 1000 when descending.
    for (const auto& [number, block] : m_blocks) {
        for (size_t i = 0; i < block.Records.size(); ++i) {
            if (block.Records[i].Id == key) {
                const qint64 ascending = number * kBlockRows + static_cast<qint64>(i);
                return static_cast<int>(m_descending ? m_count - 1 - ascending : ascending);
            }
        }
    }
    try {
        if (!m_reader->FindId(key))
            return -1;
        m_readerAt = m_reader->RecNo();
    } catch (const EDatabaseError&) {
        // After an error the reader may stand anywhere; 0 keeps PositionReader from stepping
        // relative to it.
        m_readerAt = 0;
        return -1;
    }
    // RecNo counts from 1, the index from 0. A position outside the count of the last reload has
    // no row here.
    const qint64 ascending = m_readerAt - 1;
    if (ascending < 0 || ascending >= m_count)
        return -1;
    return static_cast<int>(m_descending ? m_count - 1 - ascending : ascending);
}

// The range is cut to the rows that exist, and group rows are skipped. While it runs, visit must
// not ask this object for other rows, since that can move the reader the walk steps with.
void GridRows::VisitRecords(int first, int last, const std::function<bool(int row, const GridRecord&)>& visit)
{
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    if (first > last)
        return;
    // Grouped rows are in memory already, and descending ones run against the reader's direction,
    // so both go row by row through Record.
    if (IsGrouped() || m_descending) {
        for (int row = first; row <= last; ++row) {
            if (IsGroupRow(row))
                continue;
            const GridRecord* record = Record(row);
            if (record && !visit(row, *record))
                return;
        }
        return;
    }
    // A long walk goes past the cache, so that it neither fills it nor throws out the rows on screen.
    if (!PositionReader(qint64{first} + 1))
        return;
    for (int row = first; row <= last; ++row) {
        if (row > first) {
            if (m_reader->MoveBy(1) != 1)
                return;
            ++m_readerAt;
        }
        if (!visit(row, ReadCurrent()))
            return;
    }
}

int GridRows::CachedRows() const
{
    int rows = 0;
    for (const auto& [number, block] : m_blocks)
        rows += static_cast<int>(block.Records.size());
    return rows;
}

// Copies every field of the record the reader stands on, so the result stays valid after the
// reader moves. The caller positions the reader first.
GridRecord GridRows::ReadCurrent() const
{
    GridRecord record;
    record.Id = m_reader->GetBookmark().Id;
    const int fields = m_reader->FieldCount();
    record.Values.reserve(fields);
    for (int i = 0; i < fields; ++i)
        record.Values.append(m_reader->ValueAt(i));
    return record;
}

bool GridRows::PositionReader(qint64 position)
{
    if (position < 1 || position > m_count)
        return false;
    // Steps from the known place when it is near. Otherwise, of 1,000,000 records, position 400 is
    // First and 399 steps, position 999,900 is Last and 100 steps back, and position 500,000 is a
    // jump by number.
    if (m_readerAt > 0 && std::abs(position - m_readerAt) <= kStepLimit) {
        if (position != m_readerAt)
            m_reader->MoveBy(position - m_readerAt);
    } else if (position - 1 <= kStepLimit) {
        m_reader->First();
        if (position > 1)
            m_reader->MoveBy(position - 1);
    } else if (m_count - position <= kStepLimit) {
        m_reader->Last();
        if (position < m_count)
            m_reader->MoveBy(position - m_count);
    } else {
        m_reader->SetRecNo(position);
    }
    m_readerAt = position;
    return !m_reader->IsEmpty();
}

const GridRecord* GridRows::FlatRecord(qint64 ascendingIndex)
{
    if (!m_reader || ascendingIndex < 0 || ascendingIndex >= m_count)
        return nullptr;
    try {
        Block& block = LoadBlock(ascendingIndex / kBlockRows);
        // A rising counter stands in for time: the block with the lowest number is the one unused
        // for longest.
        block.LastUse = ++m_useCounter;
        const size_t at = static_cast<size_t>(ascendingIndex % kBlockRows);
        return at < block.Records.size() ? &block.Records[at] : nullptr;
    } catch (const EDatabaseError&) {
        // A failed read gives no record instead of an exception, so callers must expect null even
        // for a row within RowCount.
        m_readerAt = 0;
        return nullptr;
    }
}

GridRows::Block& GridRows::LoadBlock(qint64 number)
{
    if (auto found = m_blocks.find(number); found != m_blocks.end())
        return found->second;
    Block block;
    // Positions start at 1, so block 2 begins at 129. The last block is shorter: with 1000
    // records, block 15 starts at 961 and takes 40.
    const qint64 start = number * kBlockRows + 1;
    const qint64 rows = std::min<qint64>(kBlockRows, m_count - start + 1);
    block.Records.reserve(static_cast<size_t>(rows));
    if (PositionReader(start)) {
        for (qint64 i = 0; i < rows; ++i) {
            if (i > 0) {
                // If the records end early, the block stays short, and FlatRecord gives null for
                // the offsets it lacks.
                if (m_reader->MoveBy(1) != 1)
                    break;
                ++m_readerAt;
            }
            block.Records.push_back(ReadCurrent());
        }
    }
    // Trimming comes before the insertion: the new block's LastUse is still 0, so afterwards it
    // would be the first to go, and the returned reference would dangle.
    TrimCache();
    return m_blocks.emplace(number, std::move(block)).first->second;
}

void GridRows::TrimCache()
{
    const size_t keep = static_cast<size_t>(std::max(1, m_bufferCount / kBlockRows));
    while (m_blocks.size() >= keep + 1) {
        auto oldest = std::min_element(m_blocks.begin(), m_blocks.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        });
        m_blocks.erase(oldest);
    }
}

// Grouping

void GridRows::ReadAll()
{
    m_all.reserve(static_cast<size_t>(m_count));
    try {
        m_reader->First();
        while (!m_reader->Eof()) {
            m_all.push_back(ReadCurrent());
            m_reader->Next();
        }
    } catch (const EDatabaseError&) {
        // What could be read is shown.
    }
    // The loop leaves the reader past the end or at an error, so its position counts as unknown.
    m_readerAt = 0;
    // The count follows what was really read, so it agrees with m_all when an error cut the
    // reading short.
    m_count = static_cast<qint64>(m_all.size());
    // Reversed before the stable sort, so records run backwards inside each group while the groups
    // themselves stay in ascending order.
    if (m_descending)
        std::reverse(m_all.begin(), m_all.end());
    BuildGroups();
}

// Sorting puts equal group values side by side, which BuildLevel relies on. The maps by record
// index are made after it, because sorting moves the records.
void GridRows::BuildGroups()
{
    const QList<int> ordinals = m_grouping;
    std::stable_sort(m_all.begin(), m_all.end(), [&ordinals](const GridRecord& a, const GridRecord& b) {
        for (const int ordinal : ordinals) {
            const int order = CompareValues(a.Values.value(ordinal), b.Values.value(ordinal));
            if (order != 0)
                return order < 0;
        }
        return false;
    });
    m_recordOfKey.reserve(static_cast<qsizetype>(m_all.size()));
    for (size_t i = 0; i < m_all.size(); ++i)
        m_recordOfKey.insert(m_all[i].Id, static_cast<int>(i));
    m_groupOfRecord.assign(m_all.size(), -1);
    BuildLevel(0, static_cast<int>(m_all.size()), 0, m_topGroups);
    // Derived from the child lists once all groups exist; outermost groups keep -1, which ends the
    // climb in RowOfKey.
    m_parentGroup.assign(m_groups.size(), -1);
    for (size_t group = 0; group < m_groups.size(); ++group)
        for (const int child : m_groups[group].Children)
            m_parentGroup[static_cast<size_t>(child)] = static_cast<int>(group);
    BuildDisplay();
}

// Cuts the sorted range into runs of equal values and each run again by the next field. For A, A,
// B it makes one group from record 0 with 2 records and one from record 2 with 1; each index goes
// to out.
int GridRows::BuildLevel(int first, int count, int level, std::vector<int>& out)
{
    const int ordinal = m_grouping[level];
    int at = first;
    while (at < first + count) {
        int end = at + 1;
        // QList::value returns a copy, which this reference keeps alive, and a default value when
        // the record has no such field.
        const Value& key = m_all[static_cast<size_t>(at)].Values.value(ordinal);
        while (end < first + count && CompareValues(m_all[static_cast<size_t>(end)].Values.value(ordinal), key) == 0)
            ++end;
        // The index is kept instead of a reference, because the recursion adds to m_groups and can
        // move its elements.
        const int index = static_cast<int>(m_groups.size());
        // Groups start closed, so a reload shows only the outermost group rows. The record range
        // covers all inner groups too.
        m_groups.push_back({.Level = level, .Ordinal = ordinal, .FirstRecord = at, .RecordCount = end - at});
        out.push_back(index);
        if (level + 1 < m_grouping.size()) {
            std::vector<int> children;
            BuildLevel(at, end - at, level + 1, children);
            m_groups[static_cast<size_t>(index)].Children = std::move(children);
        } else {
            for (int record = at; record < end; ++record)
                m_groupOfRecord[static_cast<size_t>(record)] = index;
        }
        at = end;
    }
    return static_cast<int>(out.size());
}

// Rewrites the whole list from the groups' Expanded flags; records and groups stay where they are.
void GridRows::BuildDisplay()
{
    m_display.clear();
    for (const int group : m_topGroups)
        AddDisplay(group);
}

// Adds the group's row and, if it is open, what lies within: a closed innermost group of 5 records
// takes 1 row, an open one 6. Inner groups keep their own state while the outer one is closed.
void GridRows::AddDisplay(int index)
{
    m_display.push_back({.IsGroup = true, .Index = index});
    const GroupNode& group = m_groups[static_cast<size_t>(index)];
    if (!group.Expanded)
        return;
    if (!group.Children.empty()) {
        for (const int child : group.Children)
            AddDisplay(child);
        return;
    }
    for (int record = group.FirstRecord; record < group.FirstRecord + group.RecordCount; ++record)
        m_display.push_back({.IsGroup = false, .Index = record});
}
