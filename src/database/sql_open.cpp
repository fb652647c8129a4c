/*
 * Runs statements on the data module's shared qryOtherOpen and turns exceptions into a return
 * value and a debug log line. Opening first closes the query and clears its filter and the abort
 * flag, then sets the new statement and its parameters. Counting closes the query before and after
 * its work, and goes through the opening function only when the script is not a single SELECT.
 */
#include "database/sql_open.h"

#include "database/data_module.h"
#include "database/search_state.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"
#include "store/dialect.h"

namespace {

/// Takes the display of modes 1 and 3 down on every way out.
class OpenDisplay {
public:
    explicit OpenDisplay(SqlProgressMode mode) : m_mode(mode) {}
    ~OpenDisplay()
    {
        if (m_mode == SqlProgressMode::Filtering)
            HideStatusProgress();
        else if (m_mode == SqlProgressMode::Window)
            HideProgress(false);
    }
    Q_DISABLE_COPY_MOVE(OpenDisplay)

private:
    SqlProgressMode m_mode;
};

}  // namespace

bool PerformSQLOpen(const SqlCommand& command)
{
    const OpenDisplay display(command.Progress);
    Query& query = dmQV().qryOtherOpen;
    try {
        // PerformSQLOpen reads this flag after the open, so a stop left from an earlier run would
        // make it return false.
        Search().Aborted = false;
        query.Close();
        query.SetFilter({});
        // Assigned on every open, because the shared query would otherwise keep the handler of the
        // command before.
        query.OnProgress = command.Progress != SqlProgressMode::None ? SqlQueryProgress : nullptr;
        SetSqlProgress(command.Progress, command.ProgressCaption, command.ProgressText);
        query.SetSql(command.Sql);
        query.SetParams(command.Params);
        query.OpenQuery();
        if (Search().Aborted)
            return false;
        return query.Active();
    } catch (const std::exception& error) {
        AddToDebugLog("PerformSQLOpen", "Error: %s", error);
        return false;
    }
}

void PerformSQLClose()
{
    try {
        Query& query = dmQV().qryOtherOpen;
        if (query.Active())
            query.Close();
    } catch (const std::exception& error) {
        AddToDebugLog("PerformSQLClose", "Error: %s", error);
    }
}

int PerformSQLCount(const QString& sql, const QList<Value>& params)
{
    TdmQV& dm = dmQV();
    int count = -1;
    try {
        PerformSQLClose();
        const QList<TranslatedStatement> statements = TranslateScript(sql, DatabaseDialectContext(dm.DBQV, params));
        if (statements.size() == 1 && statements.first().Kind == TranslatedStatement::Kind::Select) {
            const TranslatedStatement& select = statements.first();
            // The values come from the translation, not from params, because they belong to the
            // translated text.
            count = static_cast<int>(
                dm.DBQV.QueryValue("SELECT COUNT(*) FROM (" + select.Sql + ")", select.Values).AsInteger());
        } else if (PerformSQLOpen({.Sql = sql, .Params = params, .RequestLive = true})) {
            // A script runs its statements first; only its last one gives rows.
            count = static_cast<int>(dm.qryOtherOpen.RecordCount());
        } else {
            // Caught just below, so this case also ends as -1 with a log line.
            throw EError("The statement gives no rows");
        }
    } catch (const std::exception& error) {
        AddToDebugLog("PerformSQLCount", "ERROR: %s", error);
        count = -1;
    }
    PerformSQLClose();
    return count;
}
