/*
 * Runs one SQL statement inside a savepoint and reports its outcome, row count and error text in a
 * result instead of throwing. Changes are kept only when the statement ran, was not stopped and
 * the savepoint was released. The two small functions give the table and field names in the form
 * that the statements need.
 */
#include "members/group_sql.h"

#include "database/data_module.h"
#include "database/search_state.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"

QString GroupSqlTable(const TableSpec& table)
{
    return SqlTable(table);
}

QString GroupSqlField(const char* name)
{
    return SqlField(QString::fromLatin1(name));
}

StatementResult RunGroupStatement(const GroupStatement& statement)
{
    StatementResult result;
    try {
        // A stop that comes after the statement's last range leaves its changes in place; they are undone here,
        // since the caller cannot tell a stopped statement by its rows.
        Savepoint savepoint(dmQV().DBQV);
        // Progress is shown only for a statement that brings a caption.
        const bool ran = ExecuteSQLQuery(
            {.Sql = statement.Sql,
             .Params = statement.Params,
             .Refresh = statement.Refresh,
             .ProgressCaption = statement.ProgressCaption,
             .Progress = statement.ProgressCaption.isEmpty() ? SqlProgressMode::None : SqlProgressMode::Filtering});
        if (!ran) {
            result.ErrorText = QStringLiteral("The statement could not be run");
        } else if (Search().Aborted || ProcessingCancelled()) {
            result.Outcome = StatementOutcome::Stopped;
            result.ErrorText = QStringLiteral("The statement was stopped and its changes were undone");
        } else {
            // Done is set last: if reading the count or releasing the savepoint throws, the catch
            // block reports Failed instead.
            result.RowsAffected = dmQV().qryOtherExec.RowsAffected();
            savepoint.Release();
            result.Outcome = StatementOutcome::Done;
        }
    } catch (const std::exception& error) {
        result.Outcome = StatementOutcome::Failed;
        result.ErrorText = ErrorText(error);
    }
    // The savepoint ended with the try block, before this point, so the refresh reads the table
    // after the undo.
    if (!result.Done()) {
        AddToDebugLog("RunGroupStatement", "%s: %s", statement.Sql, result.ErrorText);
        if (statement.Refresh && statement.Refresh->Active())
            statement.Refresh->Refresh();
    }
    return result;
}
