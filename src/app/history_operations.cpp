/*
 * Carries out the commands on the rows of the history logs: reprocessing errors and removals,
 * handling opt-ins and vacations, deleting rows and editing the user's own history. The bulk
 * functions take keys and make one row current with FindRow; helpers such as LoadCurrentError and
 * GetRemovedRowGroupNames then read that row, so the cursor must not move in between. RowBatch is
 * told where the changes of a row begin and end, and RowProgress lets the user stop the longer
 * runs. Errors raised inside the row loops are reported here and not passed on.
 */
#include "app/history_operations.h"

#include "app/history_row_batch.h"
#include "app/main_window_services.h"
#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/subscribe_message_file.h"
#include "database/tables.h"
#include "database/transactions.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/failure_types.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/address_changes.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_logs.h"
#include "members/processing_error_log.h"
#include "members/request_checks.h"
#include "members/vacation.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/double_opt_in.h"
#include "requests/request_services.h"
#include "requests/subscribe.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <memory>

using namespace history_rows;

namespace {

int RequestOriginOf(int errorType)
{
    return ErrorTypeToRequestOrigin(errorType);
}

RequestSource SourceOf(int errorType)
{
    // The cast relies on RequestSource using the same numbers as the origins, so renumbering one
    // means renumbering the other.
    return static_cast<RequestSource>(RequestOriginOf(errorType));
}

}  // namespace

bool AskToConfirmReprocessing(const ReprocessingConfirmation& confirmation)
{
    return Instance<MainWindowDialogs>().ConfirmReprocessing(confirmation);
}

Table& HistoryTabTable(int tab)
{
    TdmQV& dm = dmQV();
    // The tab arrives as a plain number. One that has no case here gets the member history, so the
    // caller is given a table in any event.
    switch (static_cast<HistoryTab>(tab)) {
    case HistoryTab::Errors: return dm.tblErrors;
    case HistoryTab::DoubleOptIn:
    case HistoryTab::Vacation: return dm.tblPending;
    case HistoryTab::Removals: return dm.tblRemoved;
    case HistoryTab::SentMail: return dm.tblSendLog;
    default: return dm.tblHistory;
    }
}

// The processing errors

std::optional<ErrorReprocessing> LoadCurrentError()
{
    // Copies the current error into an object that ReprocessCurrentError can run, without changing
    // the row. The result is empty when the table is closed or has no rows, or when the row has
    // neither an address nor a group; one of the two is enough to go on.
    const Table& errors = dmQV().tblErrors;
    if (!errors.Active() || errors.IsEmpty())
        return std::nullopt;
    ErrorReprocessing error;
    error.Email = errors.Get(ProcessingError::Email);
    const QString group = errors.Get(ProcessingError::Group);
    if (error.Email.trimmed().isEmpty() && group.trimmed().isEmpty())
        return std::nullopt;
    error.ErrorDate = errors.Get(ProcessingError::Date);
    error.ErrorType = errors.Get(ProcessingError::Action);
    // Another kind leaves Action as the object was created. ReprocessCurrentError turns down an
    // Action of None.
    switch (ErrorTypeToRequestKind(error.ErrorType)) {
    case RequestKind::Unsubscribe: error.Action = RequestKind::Unsubscribe; break;
    case RequestKind::Subscribe: error.Action = RequestKind::Subscribe; break;
    case RequestKind::Modify: error.Action = RequestKind::Modify; break;
    default: break;
    }
    error.FullName = errors.Get(ProcessingError::FullName);
    error.Group = GetDefaultGroup();
    // The Group column has two uses. For a change of address it holds the new address, which goes
    // to NewEmail while Group keeps the default; for the other two actions it holds a group name.
    if (error.Action == RequestKind::Modify)
        error.NewEmail = group;
    else if (error.Action == RequestKind::Subscribe)
        error.Group = ProperCase(group, false);
    else if (error.Action == RequestKind::Unsubscribe)
        error.Group = group;
    error.Details.SetTabText(errors.Get(ProcessingError::AddressFields));
    error.CustomFields = MemoLines(errors.Get(ProcessingError::CustomFields));
    error.Language = errors.Get(ProcessingError::Language);
    return error;
}

// False means that the deletion raised an error, and ReprocessCurrentError then stops before it
// changes the member. An empty table counts as success. showError governs only the message; the
// log entry is written either way.
bool DeleteCurrentError(bool showError)
{
    Table& errors = dmQV().tblErrors;
    try {
        if (!errors.IsEmpty())
            errors.Delete();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("DeleteCurrentError", "Error: %s", ErrorText(error));
        if (showError)
            ShowInformation("An error was encountered removing a member.");
        return false;
    }
}

// Runs one error as a new request, in the order check, delete, process. A request that a check
// refuses leaves its error in the table, and the member is changed only after the row is gone. The
// request's data comes from the object, but the saved message and the deletion use the current
// row, so the table must still stand on the row that the object was loaded from. True means that
// the request was handed on, not that it succeeded.
bool ReprocessCurrentError(const ErrorReprocessing& error, bool interactive)
{
    const char* tag = "Tdlgreprocess.btnokClick";
    AddToDebugLog(tag, "Start");
    if (error.Action == RequestKind::None)
        return false;
    const int origin = RequestOriginOf(error.ErrorType);
    if (error.Action == RequestKind::Modify) {
        TSmtpAddress newAddress = MakeSmtpAddress(error.NewEmail.trimmed());
        // With a domain wildcard as the old address the change covers a whole domain, so the new
        // value is not checked as a single address.
        if (!IsDomainWildcard(error.Email.trimmed()) &&
            !ControlHasValidEmailAddress(newAddress, !error.IgnoreRules, {}, error.Details.Country, interactive))
            return false;
        if (!DeleteCurrentError(interactive))
            return false;
        ChangeEmailAddressOrDomain(MakeSmtpAddress(error.Email.trimmed(), error.FullName), newAddress,
                                   {.IgnoreRules = error.IgnoreRules,
                                    .Interactive = interactive,
                                    .SendAcknowledgement = error.SendAcknowledgement,
                                    .ByAdministrator = origin == 1});
        AddToDebugLog(tag, "End");
        return true;
    }

    const bool add = error.Action == RequestKind::Subscribe;
    QString group = error.Group;
    // Without a dialog the user cannot correct an unsupported group, so it is settled here. An
    // unsubscribe from all groups goes on, an unsubscribe from another unsupported group is
    // refused with a beep, and a subscribe falls back to the default group.
    if (!interactive && !SupportedGroup(group)) {
        if (!add && !IsAllGroupsName(group, false)) {
            Beep();
            return false;
        }
        if (add)
            group = GetDefaultGroup();
    }
    if (!CheckGroupSupported_GroupsCombo(group, !add, true, false))
        return false;
    TSmtpAddress address = MakeSmtpAddress(error.Email.trimmed(), error.FullName);
    // Only an address that is to be added is checked here, so a malformed one does not hold up its
    // own removal.
    if (add && !IsDomainWildcard(address.GetAddress()) &&
        !ControlHasValidEmailAddress(address, !error.IgnoreRules, group, error.Details.Country, interactive))
        return false;

    QString messageFile;
    // Has to come before the deletion below, as the message is taken from the row that is about to
    // go.
    SaveSubscribeMessageToFile(dmQV().tblErrors, false, messageFile);
    // The file is needed until the request has been processed. The guard removes it on each way
    // out from here, a failed deletion or an exception included; an empty name means there is
    // nothing to remove.
    const auto removeFile = qScopeGuard([&] {
        if (!messageFile.isEmpty())
            QFile::remove(messageFile);
    });
    if (!DeleteCurrentError(interactive))
        return false;
    ProcessSubscribeOrUnsubscribe(add, {.Address = address,
                                        .Group = group,
                                        .Details = error.Details,
                                        .Language = error.Language,
                                        .CustomFields = error.CustomFields,
                                        .JoinReason = EncodeChangeReason(ChangeReason::ReprocessError),
                                        .RequestDate = error.ErrorDate,
                                        .IgnoreBlocking = true,
                                        .SendAcknowledgements = error.SendAcknowledgement,
                                        .DoubleOptIn = error.DoubleOptIn,
                                        .Source = SourceOf(error.ErrorType),
                                        .HistoryMode = RequestHistory::Always,
                                        .MessageFile = messageFile,
                                        .IgnoreGroupLock = true});
    AddToDebugLog(tag, "End");
    return true;
}

int ReprocessErrors(const QList<qint64>& keys)
{
    Table& errors = dmQV().tblErrors;
    int submitted = 0;
    try {
        RowProgress progress("Reprocessing Error Records", keys.size(), 10, true);
        RowBatch batch;
        qint64 position = 0;
        // The keys run from last to first: 7, 8, 9 are submitted as 9, 8, 7. Deleting rows on the
        // way does no harm, because each row is found by its key and not by its position.
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
            if (!FindRow(errors, *key))
                continue;
            if (!progress.Step(++position,
                               Format("Reprocessing error record for %s", errors.Get(ProcessingError::Email))))
                break;
            // An unrecognised message holds no request to run again. Its custom fields column
            // lists attachment files, as DeleteFilesOfRows shows, and must not be taken for a
            // member's fields.
            if (errors.Get(ProcessingError::Action) == kUnprocessedMessageAction)
                continue;
            std::optional<ErrorReprocessing> error = LoadCurrentError();
            if (!error)
                continue;
            // No user looks at the single request here, so the address rules are waived and the
            // acknowledgement and opt-in settings for manual entries apply.
            error->IgnoreRules = true;
            error->SendAcknowledgement = Instance<TAutomatedMessages>().AckManualEntries;
            error->DoubleOptIn = Instance<TDoubleOptInSettings>().DoubleOptInManualEntries;
            batch.BeginRow();
            try {
                // A refused request is not counted, but its row still ends with RowDone: a refusal
                // is an answer, not a failure of the database.
                if (ReprocessCurrentError(*error, false))
                    ++submitted;
                batch.RowDone();
            } catch (...) {
                // The batch has to hear of the failure here, because it is already destroyed when
                // the outer handler runs. The rethrow ends the whole run, so the remaining keys
                // are not tried.
                batch.RowFailed();
                throw;
            }
        }
    } catch (const std::exception& error) {
        ShowError("Error encountered while reprocessing your errors: " + ErrorText(error));
    }
    return submitted;
}

// The pending table

void ProcessDoubleOptRecords(const QList<qint64>& keys, bool resend)
{
    Table& pending = dmQV().tblPending;
    try {
        RowProgress progress("Processing Double Opt-In Records", keys.size(), 5, false);
        RowBatch batch;
        qint64 position = 0;
        for (const qint64 key : keys) {
            if (!FindRow(pending, key))
                continue;
            if (!progress.Step(++position, Format("Processing Double Opt-In for %s", pending.Get(Pending::Email))))
                break;
            batch.BeginRow();
            try {
                // Resending is given no key and depends on the row that FindRow made current; a
                // confirmation is processed by its key.
                if (resend)
                    ResendDoubleOptConfirmation(false, true);
                else
                    ProcessConfirmationByID(static_cast<int>(key));
                batch.RowDone();
            } catch (...) {
                batch.RowFailed();
                throw;
            }
        }
    } catch (const std::exception& error) {
        AddToDebugLog("ProcessDoubleOptRecords", "Error: %s", ErrorText(error));
        ShowError("Error encountered while processing your Opt-In records.");
    }
}

void EditCurrentDoubleOpt(const TSmtpAddress& address, const QString& groupName)
{
    Table& pending = dmQV().tblPending;
    const bool optOut = pending.Get(Pending::Action) == static_cast<int>(TPendingAction::Unsubscribe);
    // An opt-out from every group is stored as the pseudo group's -1, as the confirmation itself stores it.
    const int groupId = optOut && IsAllGroupsName(groupName, false) ? -1 : GetGroupIDByName(groupName);
    // A negative id is accepted in one case only, the opt-out from all groups. An opt-in whose
    // group name gives a negative id raises here, before Edit, so the row stays as it was.
    if (groupId < 0 && !(optOut && IsAllGroupsName(groupName, false)))
        throw EError("Invalid Group");
    // The address and the group are both set between Edit and Post, so they are stored together.
    pending.Edit();
    SetCurrentPendingAddress(address);
    pending.Set(Pending::Group, groupId);
    pending.Post();
    // Sent after Post, so that the new confirmation goes out for the stored address and group.
    ResendDoubleOptConfirmation(false, false);
}

void ProcessVacationRecords(const QList<qint64>& keys, bool enable, DateTime expiry)
{
    Table& pending = dmQV().tblPending;
    try {
        RowProgress progress("Processing Vacation Records", keys.size(), 5, false);
        RowBatch batch;
        qint64 position = 0;
        for (const qint64 key : keys) {
            if (!FindRow(pending, key))
                continue;
            if (!progress.Step(++position, Format("Processing Vacation for %s", pending.Get(Pending::Email))))
                break;
            batch.BeginRow();
            try {
                // Enabling only moves the expiry date of a vacation row that exists, and the time
                // of day is dropped: 14:30 on the 5th is stored as the start of the 5th. Disabling
                // goes through the member, so it passes the row's UserID and not the key of the
                // pending row.
                if (enable) {
                    pending.Edit();
                    pending.Set(Pending::ExpiryDate, expiry.StartOfDay());
                    pending.Post();
                } else {
                    SetMemberVacationByID(pending.Get(Pending::UserID), false, 0, Now(), HistoryCode::VacationDisabled,
                                          0);
                }
                batch.RowDone();
            } catch (...) {
                batch.RowFailed();
                throw;
            }
        }
    } catch (const std::exception& error) {
        AddToDebugLog("ProcessVacationRecords", "Error: %s", ErrorText(error));
        ShowError("Error encountered while processing your Vacation records.");
    }
}

// The removed list

QString GetRemovedRowGroupNames()
{
    // Prefers the list of group ids in Notes and turns to the single WasInGroup id only when that
    // list yields no names. The result is empty when this id has no name either;
    // ReprocessRemovedMembers then takes the default group for the row.
    const Table& removed = dmQV().tblRemoved;
    const QString names = GroupIDListToNames(removed.Get(Removed::Notes), false, false);
    if (!names.isEmpty())
        return names;
    const int id = removed.Get(Removed::WasInGroup);
    const QString name = GetGroupNameByID(id);
    if (name.isEmpty())
        return {};
    // Looking the name up again tells a present group from a deleted one. If id 12 gives the name
    // News, but News now belongs to id 15 or to no group, the ids differ and the mark is appended.
    return GetGroupIDByName(name) == id ? name : name + kDeletedMark;
}

RemovedReprocessingResult ReprocessRemovedMembers(const QList<qint64>& keys, bool add, bool fromAllGroups)
{
    RemovedReprocessingResult result;
    // Holds for the whole function, the confirmation included; the earlier value comes back on
    // each way out.
    Restoring<bool> reAdding(Instance<RemovedMembersReAdding>().Active, true);
    if (keys.isEmpty())
        return result;
    Table& removed = dmQV().tblRemoved;
    QString groupText = "ALL GROUPS";
    // FindRow is more than a test here: it makes the row current, which GetRemovedRowGroupNames
    // needs.
    if (!fromAllGroups && keys.size() == 1 && FindRow(removed, keys.first()))
        groupText = GetRemovedRowGroupNames();
    const QString count = FormatThousands(keys.size());
    const ReprocessingConfirmation confirmation{
        .Caption = "Confirm Reprocessing",
        .Heading = add ? Format("Add the %s selected addresses back into your mailing list?", count)
                       : Format("Remove the %s selected addresses from your mailing list again?", count),
        .GroupText = groupText,
        .ActionType = add ? 1 : -1};
    if (!AskToConfirmReprocessing(confirmation))
        return result;
    // Set only after the user has agreed, so the caller can tell a declined question from a run
    // that found no rows.
    result.Confirmed = true;

    // The rows of this table are removed addresses, so the blocking of unsubscribers is relaxed
    // while they are processed. It starts after the confirmation, and the user's own mode returns
    // when the function ends.
    Restoring<UnsubscriberBlockingMode> blocking(Instance<TBlockingOptions>().UnsubscriberBlocking,
                                                 UnsubscriberBlockingMode::MayRejoin);
    // Read once before the loop, so that all rows of a run are treated alike.
    const bool acknowledge = Instance<TAutomatedMessages>().AckManualEntries;
    const bool doubleOptIn = Instance<TDoubleOptInSettings>().DoubleOptInManualEntries;
    try {
        RowProgress progress("Processing Unsubscribed Records", keys.size(), 10, true);
        RowBatch batch;
        qint64 position = 0;
        for (const qint64 key : keys) {
            if (!FindRow(removed, key))
                continue;
            // Address, group, details and language are all copied from the row before the request
            // is processed, because that may change the removed table or move its cursor.
            const TSmtpAddress address = GetCurrentRemovedAddress();
            if (!progress.Step(++position, Format("Processing unsubscribed address: %s", address.GetAddress()))) {
                // Rows finished before the cancellation stay as they are; the result reports both
                // them and the cancellation.
                result.Cancelled = true;
                break;
            }
            QString group = fromAllGroups ? QString("ALL GROUPS") : GetRemovedRowGroupNames();
            // A row whose groups can no longer be named is processed with the default group.
            if (group.isEmpty())
                group = GetDefaultGroupName();
            TQVNAddress details;
            QStringList customFields;
            // The postal and custom fields matter only to a member who is added; for a removal
            // both stay empty.
            if (add)
                GetRemovedMemberAddressFields(details, &customFields);
            const QString language = removed.Get(Removed::Language);
            batch.BeginRow();
            try {
                const bool done = ProcessSubscribeOrUnsubscribe(
                    add, {.Address = address,
                          .Group = group,
                          .Details = details,
                          .Language = language,
                          .CustomFields = customFields,
                          .JoinReason = EncodeChangeReason(ChangeReason::ReprocessRemoved),
                          .SendAcknowledgements = acknowledge,
                          .DoubleOptIn = doubleOptIn,
                          .Source = RequestSource::Administrator,
                          .HistoryMode = RequestHistory::SuccessOnly,
                          .IgnoreGroupLock = true,
                          .WrongGroupAction = RequestGroupAction::Prompt,
                          .NoGroupAction = RequestGroupAction::Prompt});
                // Counts the requests made, refused ones included, so it can be higher than
                // Deleted.
                ++result.Processed;
                // The removal stays on record unless the member is back: added now, or a member already.
                const int outcome = Instance<LastSubscribeOutcome>().HistoryCode;
                // With add set, a request that returned false because the address is already in
                // the group still deletes the row; a repeated removal keeps it. FindRow is called
                // again because processing may have moved the cursor, and it stands last so that
                // the search is made only when a deletion is due.
                if (add &&
                    (done || outcome == HistoryCode::SubscribeFailedAlreadyInGroup ||
                     outcome == HistoryCode::SubscribeFailedAlreadyInList) &&
                    FindRow(removed, key)) {
                    removed.Delete();
                    ++result.Deleted;
                }
                batch.RowDone();
            } catch (...) {
                batch.RowFailed();
                throw;
            }
        }
    } catch (const std::exception& error) {
        AddToDebugLog("ReprocessRemovedMembers", "Error: %s", ErrorText(error));
        ShowError("Error encountered while reprocessing your removed items.");
    }
    return result;
}

// Any log

namespace {

/// The files that went with the rows: the saved attachments of unrecognised messages, the sending logs of sent mail.
void DeleteFilesOfRows(int tab, Table& table, const QList<qint64>& keys)
{
    // DeleteLogRows calls this for the errors and the sent mail only, so false stands for sent
    // mail. The else branch below relies on that, as it reads a column of the send log.
    const bool errors = tab == static_cast<int>(HistoryTab::Errors);
    try {
        for (const qint64 key : keys) {
            if (!FindRow(table, key))
                continue;
            if (errors && table.Get(ProcessingError::Action) == kUnprocessedMessageAction) {
                // For an unrecognised message this memo holds one file path on each line.
                for (const QString& line : MemoLines(table.Get(ProcessingError::CustomFields))) {
                    AddToDebugLog("DeleteOldAttachmentsOfSelectedErroneousMessages", "Flag: %s", line);
                    QFile::remove(line.trimmed());
                }
            } else if (!errors) {
                const QString file = table.Get(SendLog::SendLogFile).trimmed();
                // A row without a log file is passed over. The result of remove is not looked at,
                // so a file that is already gone does not stop the rest.
                if (!file.isEmpty())
                    QFile::remove(file);
            }
        }
    } catch (const std::exception& error) {
        // The failure is shown but not passed on, so DeleteLogRows still goes on to delete the
        // rows.
        AddToDebugLog("DeleteLogRows", "Error: %s", ErrorText(error));
        ShowError(errors ? "Error encountered while deleting your message attachments."
                         : "Error encountered while deleting your sending logs.");
    }
}

}  // namespace

int DeleteLogRows(int tab, const QList<qint64>& keys)
{
    Table& table = HistoryTabTable(tab);
    // The files go first, because their paths stand in the rows and would be lost with them.
    if (tab == static_cast<int>(HistoryTab::Errors) || tab == static_cast<int>(HistoryTab::SentMail))
        DeleteFilesOfRows(tab, table, keys);
    int deleted = 0;
    try {
        RowBatch batch;
        for (const qint64 key : keys) {
            // A key whose row has gone is passed over and not counted as deleted.
            if (!FindRow(table, key))
                continue;
            batch.BeginRow();
            table.Delete();
            batch.RowDone();
            ++deleted;
        }
    } catch (const std::exception& error) {
        // The first row that cannot be deleted ends the loop; the count returned covers the rows
        // before it.
        AddToDebugLog("ClearSelectedRecords", "Error: %s", ErrorText(error));
        ShowError("Error encountered while deleting your records: " + ErrorText(error));
    }
    return deleted;
}

// The history that the user writes

bool LocateEditableHistoryRow(int id)
{
    // A negative id skips the search and judges the row that is current. An id that is not found
    // raises, so the answer cannot be about a row that the caller did not ask for.
    Table& history = dmQV().tblHistory;
    // The row asked for first, then its code: the current row may be another one.
    if (id >= 0 && !history.Locate({History::Index.Name}, {id}))
        throw EError("The selected history record could not be located");
    return IsUserHistoryCode(history.Get(History::HistoryCode));
}

// Writes to whichever history row is current and does not check that it is one of the user's own,
// so LocateEditableHistoryRow has to return true first.
void SaveCurrentUserHistory(int code, DateTime date, const QString& comment)
{
    Table& history = dmQV().tblHistory;
    history.Edit();
    history.Set(History::HistoryCode, code);
    // A zero date stands for the present moment.
    history.Set(History::Date, date.IsZero() ? Now() : date);
    history.Set(History::Detail, comment);
    history.Post();
}
