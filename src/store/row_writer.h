#pragma once

#include "store/table.h"

#include <QList>

#include <utility>

// Writing many rows of a table without a cursor standing on each. A cursor's post reads the row back and settles
// its window on it, which for thousands of rows in one transaction costs more than the write; here each row is one
// prepared statement, reused, with the cursor's stored form (sizes cut, dates as stored) and its change count.

/// The cells of one write: a field's position in the table's layout and its value.
using RowCells = QList<std::pair<int, Value>>;

/// Writes rows of the table that an open cursor shows. The cursors of the table read the rows anew as after any
/// other write (Table::Refresh for one that stands on a written row). Raises EDatabaseError.
class RowWriter {
public:
    explicit RowWriter(const Table& table);
    Q_DISABLE_COPY_MOVE(RowWriter)

    /// Appends a row of these cells, the others left to their defaults, as a cursor's append and post would; gives
    /// its ID. A required field without a value fails as the post does.
    qint64 Insert(const RowCells& cells);
    /// Writes the cells into the row with the ID; false when there is no such row.
    bool Update(qint64 id, const RowCells& cells);

private:
    qint64 Write(bool inserting, qint64 id, const RowCells& cells);

    Database& m_db;
    const TableDef& m_layout;
    QString m_name;
    QString m_quotedTable;
};
