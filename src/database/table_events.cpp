/*
 * Holds the handlers that the data module's tables call on errors, deletes, posts and scrolling,
 * and ConnectTableEvents, which attaches them. The error handlers tell the table whether to retry
 * or abort: they ask the user about a locked record, and after a changed record they refresh and
 * retry only if the same row is still current. The other handlers keep the host's grid position
 * and caches in step with the tables. BulkOperation silences those that would disturb a long run.
 * The progress function for upgrades shares its display names with the other table actions.
 */
#include "database/table_events.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "database/table_actions.h"
#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"

#include <QFileInfo>

namespace {

// Keyed by file name with its extension, unlike Table::TableName(), which has none. A file that is
// missing here is shown under its file name.
constexpr struct {
    const char* File;
    const char* Name;
} kDisplayNames[] = {
    {"qvn_main.dat", "Members Table"},           {"qvn_stat.dat", "Statistics Table"},
    {"qvn_link.dat", "Membership Table"},        {"qvn_hist.dat", "History Table"},
    {"qvn_task.dat", "Sending Tasks Table"},     {"qvn_opts.dat", "Pending Members Table"},
    {"qvn_errs.dat", "Processing Errors Table"}, {"qvn_rmvd.dat", "Removed Members Table"},
    {"qvn_sent.dat", "Sending History Table"},   {"qvn_grps.dat", "Groups Table"},
    {"qvn_cust.dat", "Additional Fields Table"}, {"qvn_clnk.dat", "Custom Fields Table"},
    {"qvn_blok.dat", "Blocked Addresses Table"},
};

bool IsLockedError(const EDatabaseError& error)
{
    return error.Code() == EngineError::RecordLocked || error.Code() == EngineError::TableLocked;
}

/// Tables whose rows vanish in the ordinary course of things (archiving, recounts, deleted groups): a row that is
/// gone there needs no message.
bool QuietWhenDeleted(const Table& table)
{
    // These are table names without ".dat"; with the extension none of them would match.
    const QString name = table.TableName();
    return name == "qvn_stat" || name == "qvn_hist" || name == "qvn_grps";
}

}  // namespace

QString GetTableDisplayName(const QString& tableFileName)
{
    for (const auto& [file, name] : kDisplayNames)
        if (tableFileName.compare(QLatin1String(file), Qt::CaseInsensitive) == 0)
            return name;
    return tableFileName;
}

ErrorAction tblMainDeleteError(Table& table, const EDatabaseError& error)
{
    AddToDebugLog("tblMainDeleteError", error.Message());
    if (error.Code() == EngineError::RecordChanged) {
        ShowWarning("The record you are trying to edit has been modified or deleted by another user.");
        // Taken before the refresh, since that may move to another row. If the Id was 7 and is 8
        // afterwards, a retry would delete the wrong record, so the delete is aborted.
        const Bookmark failed = table.GetBookmark();
        table.Refresh();
        // The refresh keeps the row when it still exists and otherwise moves on: only the same row may be deleted.
        return failed.IsValid() && table.GetBookmark().Id == failed.Id ? ErrorAction::Retry : ErrorAction::Abort;
    }
    if (IsLockedError(error)) {
        // A retry that meets the lock again can lead back to this question, so the user decides
        // how long to keep trying. An answer other than Yes aborts.
        const bool again = MessageDialog({.Text = "The record you are trying to edit is currently locked.  Do you "
                                                  "want to try deleting this record again?",
                                          .Type = MessageType::Warning}) == Answer::Yes;
        return again ? ErrorAction::Retry : ErrorAction::Abort;
    }
    ShowError(error.Message());
    return ErrorAction::Abort;
}

ErrorAction QVTableEditError(Table& table, const EDatabaseError& error)
{
    AddToDebugLog("QVTableEditError", error.Message());
    if (IsLockedError(error)) {
        const bool again = MessageDialog({.Text = "The record you are trying to edit is currently locked.  Do you "
                                                  "want to try editing this record again?",
                                          .Type = MessageType::Warning}) == Answer::Yes;
        return again ? ErrorAction::Retry : ErrorAction::Abort;
    }
    // Locks are handled above, so what remains besides a changed record is shown as it is and ends
    // the edit.
    if (error.Code() != EngineError::RecordChanged) {
        ShowError(error.Message());
        return ErrorAction::Abort;
    }
    // When the row still exists the edit is retried without a message, now on the refreshed
    // values. Only a row that has gone is reported, and not even that for the tables in
    // QuietWhenDeleted.
    const Bookmark before = table.GetBookmark();
    table.Refresh();
    if (before.IsValid() && table.GetBookmark().Id == before.Id)
        return ErrorAction::Retry;
    if (!QuietWhenDeleted(table))
        ShowError("The record you are trying to edit has been deleted by another user.");
    return ErrorAction::Abort;
}

void LogsTableBeforeDelete(TdmQV& dm, Table& table)
{
    dm.Host().SaveTableGridPosition(table);
}

// The position is saved before every delete but not restored during a bulk operation, which spares
// the grid a move for each deleted row.
void LogsTableAfterDelete(TdmQV& dm, Table& table)
{
    if (!dm.BulkOperation)
        dm.Host().RestoreTableGridPosition(table);
}

void tblLinksAfterPost(TdmQV& dm)
{
    dm.Host().ClearGroupFilterCache();
}

void tblCustomFieldListAfterPost(TdmQV& dm)
{
    dm.Host().ClearCustomFieldNameCache();
}

// Gives the host its chance to save the edits while the member is still the current row. Bulk
// operations scroll through many rows and must not stop for a question.
void tblMainBeforeScroll(TdmQV& dm)
{
    if (!dm.BulkOperation)
        dm.Host().AskToSaveMemberEdits();
}

void QVTableUpgradeProgress(const QString& tableFileName, const QString& step, int percentDone)
{
    QString stepText = step;
    // The percentage appears only in the text of a rebuilding step. The bar ignores it and stands
    // at the middle of the table's share: for qvn_main.dat that is 50 of 515, about 10 percent.
    if (step.contains("Rebuilding", Qt::CaseInsensitive))
        stepText += Format(" - %d%%", percentDone);
    ShowProgress({.Caption = "Upgrading Database",
                  .Message = Format("Upgrading %s: %s", GetTableDisplayName(tableFileName), stepText),
                  .Position = GetOverallTableProgress(tableFileName, 50),
                  .Total = 100,
                  .AnimationID = 1001});
}

void ConnectTableEvents(TdmQV& dm)
{
    // The captured reference is bound to the table itself, not to the parameter, so the handler
    // stays valid after this lambda returns. The table must live as long as its handler.
    const auto editError = [](Table& table) {
        return [&table](const EDatabaseError& error) { return QVTableEditError(table, error); };
    };
    const auto deleteError = [](Table& table) {
        return [&table](const EDatabaseError& error) { return tblMainDeleteError(table, error); };
    };

    for (Table* table : dm.ListCursors())
        table->Events.OnEditError = editError(*table);
    // Only these eight get the delete handler; the edit handler above goes to every cursor that
    // ListCursors gives.
    for (Table* table : {&dm.tblMain, &dm.tblStats, &dm.tblHistory, &dm.tblSendTasks, &dm.tblPending, &dm.tblErrors,
                         &dm.tblRemoved, &dm.tblSendLog})
        table->Events.OnDeleteError = deleteError(*table);
    for (Table* table : {&dm.tblHistory, &dm.tblPending, &dm.tblErrors, &dm.tblRemoved, &dm.tblSendLog}) {
        // The pointer is captured by value because the loop variable changes; each handler keeps
        // its own table.
        table->Events.BeforeDelete = [&dm, table] { LogsTableBeforeDelete(dm, *table); };
        table->Events.AfterDelete = [&dm, table] { LogsTableAfterDelete(dm, *table); };
    }
    // One handler serves open, post and delete. Clearing on open as well keeps entries cached
    // before the table was closed from outliving it.
    const auto links = [&dm] { tblLinksAfterPost(dm); };
    dm.tblLinks.Events.AfterOpen = links;
    dm.tblLinks.Events.AfterPost = links;
    dm.tblLinks.Events.AfterDelete = links;
    const auto fields = [&dm] { tblCustomFieldListAfterPost(dm); };
    dm.tblCustomFieldList.Events.AfterOpen = fields;
    dm.tblCustomFieldList.Events.AfterPost = fields;
    dm.tblCustomFieldList.Events.AfterDelete = fields;
    dm.tblMain.Events.BeforeScroll = [&dm] { tblMainBeforeScroll(dm); };
}

void DataModuleDestroy(TdmQV& dm)
{
    dm.CachedGroupNames.clear();
    dm.Lock.Release();
}
