/*
 * Turns processing errors that came from unsubscribe requests into entries of the removed list,
 * and opens the record of the current removed row. The loop reads its fields from the current row
 * of the shared errors table, so FindRow has to succeed first. A row that fails is marked so in
 * the batch, and the user decides whether the rest is tried.
 */
#include "app/history_operations.h"
#include "app/history_row_batch.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/failure_types.h"
#include "members/group_names.h"
#include "sending/removed_addresses.h"

using namespace history_rows;

int MoveErrorsToUnsubscribers(const QList<qint64>& keys)
{
    Table& errors = dmQV().tblErrors;
    int moved = 0;
    try {
        RowProgress progress("Adding to Removed List", keys.size(), 10, true);
        RowBatch batch;
        qint64 position = 0;
        for (const qint64 key : keys) {
            // A row that has gone is skipped before the progress step, so position counts only
            // rows that were found.
            if (!FindRow(errors, key))
                continue;
            const QString address = errors.Get(ProcessingError::Email);
            if (!progress.Step(++position, Format("Adding error record to removed: %s", address)))
                break;
            // Errors of other kinds stay in the table and are not counted as moved.
            if (ErrorTypeToRequestKind(errors.Get(ProcessingError::Action)) != RequestKind::Unsubscribe)
                continue;
            batch.BeginRow();
            try {
                const RemovalEntry entry{.Address = MakeSmtpAddress(address, errors.Get(ProcessingError::FullName)),
                                         .PostalText = errors.Get(ProcessingError::AddressFields),
                                         .Language = errors.Get(ProcessingError::Language),
                                         .Kind = RemovalKind::Unsubscribed,
                                         .Date = errors.Get(ProcessingError::Date),
                                         .GroupId = GetGroupIDByName(errors.Get(ProcessingError::Group)),
                                         .CustomFields = MemoLines(errors.Get(ProcessingError::CustomFields))};
                // Raising on false sends a refused entry down the same path as a database error,
                // past the deletion of the error row.
                if (!AddToRemovedList(entry))
                    throw EError("Cannot add to Removed");
                // Deleted only after the entry is on the removed list; in the other order a failed
                // entry would lose the address.
                errors.Delete();
                batch.RowDone();
                ++moved;
            } catch (const std::exception& error) {
                batch.RowFailed();
                AddToDebugLog("AddSelectedErrorsToUnsubscribers", "Error: %s", ErrorText(error));
                // Comes before the dialog, so the rows already done do not wait for the user's
                // answer.
                batch.CommitNow();
                // Ok goes on with the next key. Another answer leaves the loop, and the rows moved
                // so far stay counted.
                if (MessageDialog({.Text = "An error was encountered removing a member.",
                                   .Type = MessageType::Information,
                                   .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
                    break;
            }
        }
    } catch (const std::exception& error) {
        ShowError("Error encountered while moving your errors records.");
        AddToDebugLog("AddSelectedErrorsToUnsubscribers", "Error: %s", ErrorText(error));
    }
    return moved;
}

void ShowCurrentRemovalRecord()
{
    if (!dmQV().tblRemoved.IsEmpty())
        ShowRemovalRecord();
}
