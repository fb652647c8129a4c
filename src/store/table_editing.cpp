#include "foundation/format.h"
#include "foundation/scoped_value.h"
#include "store/table_data.h"
#include "store/table_sql.h"

#include <sqlite3.h>

#include <optional>

// Appending, editing, posting and deleting. A post writes only the columns that changed, so that the indexes of
// the others stay untouched, and raises the table's change count in the same transaction. Before a row is written
// or deleted, what is stored is compared with what this cursor read: a row that another cursor or program changed
// or deleted meanwhile gives RecordChanged, and the caller's error handler decides.

using cursor::Row;
using cursor::Side;

namespace {

/// The transaction that a write of one row needs of its own: none inside the caller's. There each statement is
/// atomic by itself, and the change count is raised before the row is written, so that a failed write leaves at most
/// a count that makes the cursors read again. A savepoint for every row would copy every page that the row's
/// indexes touch into its journal.
void BeginOwnTransaction(std::optional<Transaction>& scope, Database& database)
{
    if (!database.InTransaction())
        scope.emplace(database);
}

}  // namespace

const QString& Table::Data::WriteSql(bool inserting, const std::vector<int>& columns) const
{
    auto& known = inserting ? InsertSql : UpdateSql;
    const auto found = known.find(columns);
    if (found != known.end())
        return found->second;
    const TableDef& layout = *LayoutDef;
    QStringList names, places;
    for (const int ordinal : columns) {
        names << QuoteName(layout.Fields[ordinal].Name);
        places << "?";
    }
    QString sql;
    if (inserting)
        sql = columns.empty()
                  ? "INSERT INTO " + QuotedTable + " DEFAULT VALUES"
                  : "INSERT INTO " + QuotedTable + " (" + names.join(", ") + ") VALUES (" + places.join(", ") + ')';
    else
        sql = "UPDATE " + QuotedTable + " SET " + names.join(" = ?, ") + " = ? WHERE rowid = ?";
    return known[columns] = std::move(sql);
}

namespace {

/// Runs the work until it succeeds, or until the handler fails it (the error passes on) or aborts it (EAbort).
template <class Work>
void WithErrorHandler(const std::function<ErrorAction(const EDatabaseError&)>& handler, bool& inHandler, Work work)
{
    for (;;) {
        try {
            work();
            return;
        } catch (const EDatabaseError& error) {
            ErrorAction action = ErrorAction::Fail;
            if (handler) {
                const ScopedValue flag(inHandler, true);
                action = handler(error);
            }
            if (action == ErrorAction::Retry)
                continue;
            if (action == ErrorAction::Abort)
                throw EAbort();
            throw;
        }
    }
}

/// What a write did, read inside its transaction.
struct Written {
    qint64 Id = 0;
    qint64 CountBefore = 0;
    qint64 CountAfter = 0;
};

}  // namespace

void Table::Data::CheckBrowseMode(Table& table)
{
    if (InHandler || (CurrentState != CursorState::Edit && CurrentState != CursorState::Insert))
        return;
    if (table.Modified())
        table.Post();
    else
        table.Cancel();
}

void Table::Data::VerifyUnchanged(const Row& readRow)
{
    const std::optional<Row> stored = FetchById(readRow.Id, false);
    if (!stored || !stored->SameContent(readRow))
        Fail(EngineError::RecordChanged,
             Format("The record in table %s has been changed or deleted by another user since it was read", Name));
}

bool Table::Data::SameOrderKey(const Row& a, const Row& b) const
{
    if (a.Id != b.Id)
        return false;
    for (const cursor::KeyPart& part : Order)
        if (part.Ordinal >= 0 && !a.SameCell(part.Ordinal, b))
            return false;
    return true;
}

void Table::Append()
{
    d->RequireActive();
    d->CheckBrowseMode(*this);
    const qsizetype fieldCount = d->LayoutDef->Fields.size();
    d->Buffer = QList<Value>(fieldCount);
    d->Changed.assign(static_cast<size_t>(fieldCount), false);
    d->CurrentState = CursorState::Insert;
}

void Table::Edit()
{
    d->RequireActive();
    if (d->CurrentState == CursorState::Edit || d->CurrentState == CursorState::Insert)
        return;
    if (!d->Current()) {
        Append();
        return;
    }
    // While nothing was written since the window was read, its copy is what is stored. The post checks again
    // inside its transaction in any case. A shared folder asks for the other programs' writes at once, so that a
    // row that another user changed or deleted shows here, where the edit error handler can still refresh it.
    const Data::Freshness freshness = d->Db->Options().Shared ? Data::Freshness::Ask : Data::Freshness::Known;
    WithErrorHandler(Events.OnEditError, d->InHandler, [&] {
        if (!d->Current())
            d->Fail(EngineError::RecordChanged,
                    Format("The record in table %s has been deleted by another user", d->Name));
        if (d->IsStale(freshness))
            d->VerifyUnchanged(*d->Current());
    });
    const Row& current = *d->Current();
    const qsizetype fieldCount = d->LayoutDef->Fields.size();
    d->Original = current;
    d->Buffer.clear();
    d->Buffer.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        d->Buffer << cursor::CellValue(current, i, d->LayoutDef->Fields[i]);
    d->Changed.assign(static_cast<size_t>(fieldCount), false);
    d->CurrentState = CursorState::Edit;
}

void Table::Post()
{
    d->RequireActive();
    if (d->CurrentState != CursorState::Edit && d->CurrentState != CursorState::Insert)
        return;
    if (Events.BeforePost)
        Events.BeforePost();
    const bool inserting = d->CurrentState == CursorState::Insert;
    const TableDef& layout = *d->LayoutDef;
    for (qsizetype i = 0; i < layout.Fields.size(); ++i)
        if (layout.Fields[i].Required && layout.Fields[i].Type != FieldType::AutoInc && d->Buffer[i].IsNull())
            d->Fail(EngineError::General, Format("Field '%s' must have a value", layout.Fields[i].Name));

    if (!inserting && !Modified()) {
        Cancel();
        if (Events.AfterPost)
            Events.AfterPost();
        return;
    }

    std::vector<int> columns;
    for (size_t i = 0; i < d->Changed.size(); ++i)
        if (d->Changed[i])
            columns.push_back(static_cast<int>(i));

    Written written;
    WithErrorHandler(Events.OnPostError, d->InHandler, [&] {
        std::optional<Transaction> scope;
        BeginOwnTransaction(scope, *d->Db);
        written.CountBefore = d->CurrentChangeCount(Data::Freshness::Known);
        // An unchanged count says that nothing was written since the row was read.
        if (!inserting && written.CountBefore != d->WindowChangeCount)
            d->VerifyUnchanged(d->Original);
        const QString& sql = d->WriteSql(inserting, columns);
        d->Db->NoteChange(d->Name);
        {
            Statement run(*d->Db, sql);
            int place = 1;
            for (const int ordinal : columns)
                cursor::BindValue(run.Handle(), place++, d->Buffer[ordinal], layout.Fields[ordinal]);
            if (!inserting)
                sqlite3_bind_int64(run.Handle(), place++, d->Original.Id);
            run.Run();
        }
        if (!inserting && sqlite3_changes(d->Handle()) == 0)
            d->VerifyUnchanged(d->Original);
        written.Id = inserting ? sqlite3_last_insert_rowid(d->Handle()) : d->Original.Id;
        written.CountAfter = d->CurrentChangeCount(Data::Freshness::Known);
        if (scope)
            scope->Commit(false);
    });

    d->CurrentState = CursorState::Browse;
    d->Buffer.clear();
    d->Changed.clear();
    if (inserting)
        d->LastInsert = written.Id;
    const bool windowFresh = written.CountBefore == d->WindowChangeCount;
    const bool countFresh = d->CountChangeCount == written.CountBefore && d->CountGeneration == d->FilterGeneration;

    // Where the cursor stands now: on the written row while the filter holds it, else on the row after it.
    std::optional<Row> row = d->FetchById(written.Id, true);
    if (row) {
        const Row* current = d->Current();
        if (!inserting && windowFresh && current && d->SameOrderKey(*current, *row)) {
            d->Window[static_cast<size_t>(d->Position)] = std::move(*row);
            d->WindowChangeCount = written.CountAfter;
        } else {
            d->SetWindowTo(std::move(*row));
        }
    } else if (inserting) {
        if (std::optional<Row> stored = d->FetchById(written.Id, false))
            d->SettleAfterRemoval(*stored, Side::After, false);
    } else {
        d->SettleAfterRemoval(d->Original, Side::After, windowFresh);
        if (windowFresh)
            d->WindowChangeCount = written.CountAfter;
    }
    if (countFresh && d->Count >= 0) {
        d->Count += inserting ? (row ? 1 : 0) : (row ? 0 : -1);
        d->CountChangeCount = written.CountAfter;
    }
    if (Events.AfterPost)
        Events.AfterPost();
}

void Table::Cancel()
{
    if (d->CurrentState != CursorState::Edit && d->CurrentState != CursorState::Insert)
        return;
    d->CurrentState = CursorState::Browse;
    d->Buffer.clear();
    d->Changed.clear();
}

void Table::Delete()
{
    d->RequireActive();
    if (d->CurrentState == CursorState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (!d->Current())
        d->Fail(EngineError::General, Format("Cannot delete from table %s: it has no current record", d->Name));
    if (Events.BeforeDelete)
        Events.BeforeDelete();

    Row deleted;
    Written written;
    WithErrorHandler(Events.OnDeleteError, d->InHandler, [&] {
        // Taken anew on a retry: the handler may have refreshed the cursor.
        if (!d->Current())
            d->Fail(EngineError::RecordChanged,
                    Format("The record in table %s has been deleted by another user", d->Name));
        deleted = *d->Current();
        std::optional<Transaction> scope;
        BeginOwnTransaction(scope, *d->Db);
        written.CountBefore = d->CurrentChangeCount(Data::Freshness::Known);
        d->VerifyUnchanged(deleted);
        d->Db->NoteChange(d->Name);
        {
            Statement run(*d->Db, "DELETE FROM " + d->QuotedTable + " WHERE rowid = ?");
            sqlite3_bind_int64(run.Handle(), 1, deleted.Id);
            run.Run();
        }
        written.CountAfter = d->CurrentChangeCount(Data::Freshness::Known);
        if (scope)
            scope->Commit(false);
    });

    const bool windowFresh = written.CountBefore == d->WindowChangeCount;
    const bool countFresh = d->CountChangeCount == written.CountBefore && d->CountGeneration == d->FilterGeneration;
    d->SettleAfterRemoval(deleted, Side::After, windowFresh);
    if (windowFresh)
        d->WindowChangeCount = written.CountAfter;
    if (countFresh && d->Count >= 0) {
        --d->Count;
        d->CountChangeCount = written.CountAfter;
    }
    if (Events.AfterDelete)
        Events.AfterDelete();
    if (Events.AfterScroll)
        Events.AfterScroll();
}

qint64 Table::LastInsertId() const
{
    return d->LastInsert;
}
