/*
 * Runs a statement on the data module's shared query and turns its progress reports into what the
 * user sees. ExecuteSQLQuery first stores how progress is to be shown; while the statement runs,
 * SqlQueryProgress reads that stored state and answers whether to go on. A stop travels through
 * the abort flag of Search(), which ExecuteSQLQuery reads afterwards to tell a stop from a success
 * or an error.
 */
#include "database/sql_execution.h"

#include "database/data_module.h"
#include "database/search_state.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "store/table.h"

namespace {

/// What the progress handler shows for the statement that runs now.
struct SqlProgressState {
    SqlProgressMode Mode = SqlProgressMode::None;
    QString Caption;
    QString Text;
    int LastStep = -1;
    bool ExecProgressAttached = true;
};

SqlProgressState& State()
{
    return Instance<SqlProgressState>();
}

/// The display of the progress, which also shows a search's percentage in the active window's caption.
ProgressView& View()
{
    return Instance<ProgressView>();
}

/// Restores the active window's caption and the status bar, and marks the search stopped, on every way out.
class SearchRun {
public:
    explicit SearchRun(SqlProgressMode mode) : m_view(View())
    {
        // Also clears the abort flag, without which an earlier stop would end the new statement at
        // its first report.
        SetSearchRunning(true);
        if (mode == SqlProgressMode::Searching)
            m_caption = m_view.ActiveWindowCaption();
    }
    ~SearchRun()
    {
        if (!m_caption.isEmpty())
            m_view.SetActiveWindowCaption(m_caption);
        HideStatusProgress();
        SetSearchRunning(false);
    }
    Q_DISABLE_COPY_MOVE(SearchRun)

private:
    ProgressView& m_view;
    // Empty outside the Searching mode, and then the destructor leaves the window's caption alone.
    QString m_caption;
};

}  // namespace

void SetSqlProgress(SqlProgressMode mode, const QString& caption, const QString& text)
{
    SqlProgressState& state = State();
    state.Mode = mode;
    state.Caption = caption;
    state.Text = text;
    // With -1 the first report above 0 lets events through, even at 1 to 5 percent, which is step
    // 0.
    state.LastStep = -1;
}

SqlProgressMode SqlProgress()
{
    return State().Mode;
}

bool& SqlExecProgressAttached()
{
    // A reference to the shared state itself: what a caller writes holds for later statements
    // until it is written again.
    return State().ExecProgressAttached;
}

bool SqlQueryProgress(int percent)
{
    SqlProgressState& state = State();
    SearchState& search = Search();
    // Scaled before anything is shown, so that the status bar and the window agree; the fraction
    // is cut off, so 55 shows as 49.
    if (state.Mode == SqlProgressMode::WindowTo90)
        percent = static_cast<int>(percent * 0.9);
    if (state.Mode != SqlProgressMode::None)
        ShowStatusProgress(percent, 100);

    switch (state.Mode) {
    case SqlProgressMode::None: break;
    case SqlProgressMode::Filtering:
        if (IsProgressShown())
            ShowProgress({.Caption = state.Caption,
                          .Message = Format("Filtering Members - %d%%", percent),
                          .Position = percent,
                          .Total = 100});
        break;
    case SqlProgressMode::Searching: View().SetActiveWindowCaption(Format("Searching - %d%%", percent)); break;
    case SqlProgressMode::Window:
    case SqlProgressMode::WindowTo90:
        if (!UpdateProgress({.Caption = state.Caption,
                             .Message = state.Text,
                             .Position = percent,
                             .Total = 100,
                             .AnimationID = 1001}))
            search.Aborted = true;
        break;
    }

    if (search.Aborted)
        AddToDebugLog("qrySearchQueryProgress", "AbortQuery");
    // Events get their turn once for each new step of six percent, not at every report: 6 to 11 is
    // step 1, 12 to 17 is step 2.
    if (percent != 0 && percent / 6 != state.LastStep) {
        state.LastStep = percent / 6;
        LetEventsThrough();
    }
    // Read after the events have run, so that a cancel handled there stops the statement at this
    // report and not at the next.
    return !search.Aborted;
}

bool ExecuteSQLQuery(const SqlCommand& command)
{
    TdmQV& dm = dmQV();
    // Lives until the function returns, so the search still counts as running during the refresh
    // and the messages.
    const SearchRun run(command.Progress);
    AddToDebugLog("ExecuteSQLQuery", "SQL=%s", command.Sql);
    SetSqlProgress(command.Progress, command.ProgressCaption, command.ProgressText);

    Query& query = dm.qryOtherExec;
    try {
        query.SetSql(command.Sql);
        query.SetParams(command.Params);
        // Set on every call, because the query object is shared and would otherwise keep the
        // handler of the statement before.
        if (SqlExecProgressAttached())
            query.OnProgress = SqlQueryProgress;
        else
            query.OnProgress = nullptr;
        query.ExecSql();

        // Covers a stop that comes back without an exception: the refresh and the count of records
        // are skipped.
        if (Search().Aborted) {
            AddToDebugLog("ExecuteSQLQuery", "Search Cancelled: True)");
            return true;
        }
        AddToDebugLog("ExecuteSQLQuery", "Search performed in %s seconds", QString::number(query.ExecutionSeconds()));
        if (command.Refresh && command.Refresh->Active())
            command.Refresh->Refresh();
        if (command.ShowMessages)
            ShowInformation(
                Format("Your SQL was executed successfully. %d records were affected.", query.RowsAffected()));
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("ExecuteSQLQuery", "Error: %s", error);
        // A stop undid the statement; the user asked for it and needs no message.
        if (Search().Aborted)
            return true;
        if (command.ShowMessages)
            ShowError("Error Encountered executing SQL: " + ErrorText(error));
        return false;
    }
}
