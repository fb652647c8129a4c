/*
 * Builds an INSERT or UPDATE from the given cells and runs it through the database's cached
 * statements, so that rows with the same fields in the same order share one statement. Insert
 * first checks the required fields; then both paths meet in Write, which binds, runs and commits.
 * The writer refers to the table's own layout, so the Table must outlive it and stay attached to
 * the same name.
 */
#include "store/row_writer.h"

#include "foundation/format.h"
#include "store/cursor_rows.h"
#include "store/statement.h"
#include "store/table_sql.h"

#include <optional>

// Layout() is called before TableName(), as loading the layout is what settles the resolved name.
RowWriter::RowWriter(const Table& table)
    : m_db(table.GetDatabase()), m_layout(table.Layout()), m_name(table.TableName()),
      m_quotedTable(QuotedTable(m_db.ResolveTableName(table.TableName())))
{
}

qint64 RowWriter::Insert(const RowCells& cells)
{
    for (qsizetype i = 0; i < m_layout.Fields.size(); ++i) {
        const FieldDef& field = m_layout.Fields[i];
        if (!field.Required || field.Type == FieldType::AutoInc)
            continue;
        // A cell that normalizes to null counts as missing, since Write would leave it out of the
        // insert.
        const bool given = std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
            return cell.first == i && !cursor::Normalized(cell.second, field).IsNull();
        });
        if (!given)
            throw EDatabaseError(EngineError::General, Format("Field '%s' must have a value", field.Name));
    }
    return Write(true, 0, cells);
}

bool RowWriter::Update(qint64 id, const RowCells& cells)
{
    return cells.isEmpty() || Write(false, id, cells) != 0;
}

qint64 RowWriter::Write(bool inserting, qint64 id, const RowCells& cells)
{
    // As a cursor's append does, an insert leaves out what is null, so that the table's defaults apply.
    QList<std::pair<int, Value>> stored;
    QStringList names;
    for (const auto& [ordinal, value] : cells) {
        const FieldDef& field = m_layout.Fields[ordinal];
        Value normalized = cursor::Normalized(value, field);
        if (inserting && normalized.IsNull())
            continue;
        names << QuoteName(field.Name);
        stored.append({ordinal, std::move(normalized)});
    }
    QString sql;
    if (inserting)
        sql = stored.isEmpty() ? "INSERT INTO " + m_quotedTable + " DEFAULT VALUES"
                               : "INSERT INTO " + m_quotedTable + " (" + names.join(", ") + ") VALUES (" +
                                     QStringList(stored.size(), "?").join(", ") + ')';
    else
        sql = "UPDATE " + m_quotedTable + " SET " + names.join(" = ?, ") + " = ? WHERE rowid = ?";

    // Inside a caller's transaction the scope stays empty, and the commit is left to the caller.
    std::optional<Transaction> scope;
    if (!m_db.InTransaction())
        scope.emplace(m_db);
    m_db.NoteChange(m_name);
    qint64 written = 0;
    {
        // The inner block ends this use, and so resets the statement, before the commit below.
        Statement run(m_db, sql);
        int place = 1;
        for (const auto& [ordinal, value] : stored)
            cursor::BindValue(run.Handle(), place++, value, m_layout.Fields[ordinal]);
        // By now place is one past the last cell: two cells take 1 and 2, and the row's ID takes
        // 3.
        if (!inserting)
            sqlite3_bind_int64(run.Handle(), place, id);
        run.Run();
        sqlite3* handle = m_db.Handle();
        written = inserting ? sqlite3_last_insert_rowid(handle) : (sqlite3_changes(handle) > 0 ? id : 0);
    }
    if (scope)
        scope->Commit(false);
    return written;
}
