#pragma once

#include "store/table.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

/// One row of the table as the grid holds it.
struct GridRecord {
    qint64 Id = 0;        ///< The row's "Index": the key of every table of the program.
    QList<Value> Values;  ///< By field ordinal.
};

/// What a cursor shows: its filter and order. The grid's own reader follows the cursor's shape.
struct CursorShape {
    QString Filter;
    bool Filtered = false;
    QString IndexName;
    QString IndexFieldNames;

    static CursorShape Of(const Table& cursor);
    void ApplyTo(Table& reader) const;
    bool operator==(const CursorShape&) const = default;
};

/// The rows that a grid shows, read from a cursor through a second cursor of the grid's own on the same table, so
/// that painting never moves the caller's current row or runs its events.
///
/// Ungrouped, nothing is read ahead: a row is fetched by its position when it is asked for, in blocks, and the
/// blocks are kept up to the buffer count. The reader steps from where it is, or from the nearer end, and jumps by
/// row number only far from both, so that the first and the last page cost the same at a million rows as at a
/// thousand. A descending order reads the cursor's order from the other end.
///
/// Grouped, every record is read once and arranged into groups by the values of the grouping fields; each group row
/// stands before its records, which show while the group is expanded.
class GridRows {
public:
    GridRows();
    ~GridRows();
    Q_DISABLE_COPY_MOVE(GridRows)

    /// Binds the rows to a cursor, which must stay open while bound; nullptr unbinds.
    void SetCursor(Table* cursor);
    /// The same without reading: the next Reload reads.
    void Bind(Table* cursor);
    Table* Cursor() const { return m_cursor; }
    bool IsBound() const { return m_cursor && m_cursor->Active(); }

    /// Reads the cursor's shape, counts and drops every row held.
    void Reload();
    /// The cursor's shape or the table's rows changed since the last reload.
    bool IsStale() const;

    /// Takes effect at once for an ungrouped grid, at the next reload for a grouped one.
    void SetDescending(bool descending);
    bool Descending() const { return m_descending; }
    /// The fields (ordinals) to group by, outermost first; empty for no grouping. Takes effect at the next reload.
    void SetGrouping(const QList<int>& ordinals);
    const QList<int>& Grouping() const { return m_grouping; }
    bool IsGrouped() const { return !m_grouping.isEmpty(); }
    /// How many rows the ungrouped cache keeps at most.
    void SetBufferCount(int rows);
    int BufferCount() const { return m_bufferCount; }

    /// The rows shown: records, and group rows while grouped.
    int RowCount() const;
    /// The records that the cursor lets through.
    qint64 RecordCount() const { return m_count; }

    bool IsGroupRow(int row) const;
    /// The group's depth: 0 for the outermost; -1 for a record row.
    int GroupLevel(int row) const;
    /// For a group row: its field's ordinal, the value, the records in it and whether it is open.
    struct GroupInfo {
        int Level = 0;
        int Ordinal = -1;
        qint64 Records = 0;
        bool Expanded = false;
    };
    GroupInfo Group(int row) const;
    /// Opens or closes a group row; gives false for a row that is no group or already so.
    bool SetExpanded(int row, bool expanded);
    void SetAllExpanded(bool expanded);

    /// The record of a row, fetched when needed; for a group row, its first record. Null outside the rows, or when
    /// the table cannot be read.
    const GridRecord* Record(int row);
    /// The row's key, 0 for none.
    qint64 Key(int row);
    /// The row that shows the record with this key, opening the groups around it; -1 when it is not shown.
    int RowOfKey(qint64 key);

    /// Calls visit for the record rows first..last in order, reading them in one pass; stops when visit gives false.
    void VisitRecords(int first, int last, const std::function<bool(int row, const GridRecord&)>& visit);

    /// Rows held by the ungrouped cache now; for tests of the lazy loading.
    int CachedRows() const;

private:
    struct Block {
        std::vector<GridRecord> Records;
        quint64 LastUse = 0;
    };
    struct GroupNode {
        int Level = 0;
        int Ordinal = -1;
        int FirstRecord = 0;
        int RecordCount = 0;
        bool Expanded = false;
        std::vector<int> Children;  ///< Inner groups; empty for the innermost.
    };
    struct DisplayRow {
        bool IsGroup = false;
        int Index = 0;  ///< Into m_groups or m_all.
    };

    GridRecord ReadCurrent() const;
    /// Makes the reader's current record the one at this position (from 1); false when there is none.
    bool PositionReader(qint64 position);
    const GridRecord* FlatRecord(qint64 ascendingIndex);
    Block& LoadBlock(qint64 block);
    void TrimCache();

    void ReadAll();
    void BuildGroups();
    int BuildLevel(int first, int count, int level, std::vector<int>& out);
    void BuildDisplay();
    void AddDisplay(int group);

    Table* m_cursor = nullptr;
    std::unique_ptr<Table> m_reader;
    CursorShape m_shape;
    qint64 m_changeCount = -1;
    qint64 m_count = 0;
    qint64 m_readerAt = 0;  ///< The reader's position, from 1; 0 while unknown.
    bool m_descending = false;
    int m_bufferCount = 300;
    QList<int> m_grouping;
    QList<int> m_nextGrouping;

    std::unordered_map<qint64, Block> m_blocks;
    quint64 m_useCounter = 0;

    std::vector<GridRecord> m_all;  ///< Grouped: every record, in group order.
    QHash<qint64, int> m_recordOfKey;
    std::vector<int> m_groupOfRecord;  ///< The innermost group of each record.
    std::vector<int> m_parentGroup;
    std::vector<GroupNode> m_groups;
    std::vector<int> m_topGroups;
    std::vector<DisplayRow> m_display;
};
