#include "members/group_sql.h"

#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"
#include "store/store_error.h"

QString GroupSqlTable(const TableSpec& table)
{
    QString path = dmQV().DBQV.Folder() + QString::fromLatin1(table.FileName);
    return '"' + path.replace('"', QStringLiteral("\"\"")) + '"';
}

QString GroupSqlField(const char* name)
{
    return '"' + QString::fromLatin1(name) + '"';
}

StatementResult RunGroupStatement(const GroupStatement& statement)
{
    StatementResult result;
    Query& query = dmQV().qryOtherExec;
    try {
        // A stop that comes after the statement's last range still undoes it: the caller cannot tell a stopped
        // statement by its rows.
        Savepoint savepoint(dmQV().DBQV);
        query.SetSql(statement.Sql);
        query.SetParams(statement.Params);
        query.OnProgress = [caption = statement.ProgressCaption](int percent) {
            if (!caption.isEmpty())
                ShowStatusProgress(percent, 100);
            return !ProcessingCancelled();
        };
        result.RowsAffected = query.ExecSql();
        if (ProcessingCancelled())
            throw EDatabaseError(EngineError::Cancelled, "The statement was stopped and its changes were undone");
        savepoint.Release();
        result.Outcome = StatementOutcome::Done;
        if (statement.Refresh && statement.Refresh->Active())
            statement.Refresh->Refresh();
    } catch (const EDatabaseError& error) {
        result.Outcome = error.Code() == EngineError::Cancelled ? StatementOutcome::Stopped : StatementOutcome::Failed;
        result.ErrorText = error.Message();
    } catch (const std::exception& error) {
        result.ErrorText = ErrorText(error);
    }
    query.OnProgress = nullptr;
    if (!statement.ProgressCaption.isEmpty())
        HideStatusProgress();
    if (!result.Done())
        AddToDebugLog("RunGroupStatement", "%s: %s", statement.Sql, result.ErrorText);
    return result;
}
