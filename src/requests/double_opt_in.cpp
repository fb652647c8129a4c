/*
 * Holds subscribe and unsubscribe requests in the pending table until a reply names the row's ID,
 * then deletes the row and passes its data to ProcessSubscribeOrUnsubscribe. Sending, resending
 * and reminding go through the same table, and the row's Index travels in the message so that the
 * reply can find its way back. The functions share one table object with its filter and current
 * row: lookups switch the filter off first, and the helpers that read "current" values rely on
 * their caller having placed the row. Two daily jobs clear and remind old requests and end expired
 * vacations, whose rows lie in the same table.
 */
#include "requests/double_opt_in.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/member_sql_updates.h"
#include "database/sql_dates.h"
#include "database/sql_names.h"
#include "database/sql_open.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/languages.h"
#include "foundation/progress.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/request_host.h"
#include "requests/subscribe.h"

#include <QList>
#include <QRegularExpression>

namespace {

// The lowest ID that IsIssuedRequestId accepts. A smaller number in a reply is reported as not
// found instead of being taken for a request completed earlier.
constexpr int kFirstRequestId = 15000;
constexpr int kRequestFailureHistory = HistoryCode::ErrorDoubleOptIn;
constexpr int kVacationExpiredHistory = HistoryCode::VacationExpired;
/// The group of an opt-out from every group, and of a request for a group that is unknown.
constexpr int kNoSingleGroup = -1;
constexpr char kAllGroupsName[] = "ALL GROUPS";

// This is the data module's own table object, not a copy, so a filter, an open edit or a moved row
// is seen by the next function that uses it.
Table& PendingTable()
{
    return dmQV().tblPending;
}

// The number that the Action column holds, used for comparing rows as well as in SQL text.
int ActionValue(TPendingAction action)
{
    return static_cast<int>(action);
}

QString F(const auto& column)
{
    return SqlField(column.Name);
}

// For error paths, where the failure may have come before or after the row was posted. Without the
// cancel, the shared table would stay in edit or insert state for its next user.
void CancelEdit(Table& table)
{
    if (table.State() == CursorState::Insert || table.State() == CursorState::Edit)
        table.Cancel();
}

// The stored form of the custom fields, one per line; SplitLines turns it back into a list.
QString JoinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Takes all three line endings. The empty strings at the end are dropped, so "a\r\nb\r\n" gives
// two lines and an empty text gives an empty list instead of one empty line. Empty lines in the
// middle stay.
QStringList SplitLines(const QString& text)
{
    // The pair "\r\n" stands first in the pattern so that it counts as one break, not two.
    QStringList lines = text.split(QRegularExpression("\r\n|\n|\r"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads the row the table stands on, so the caller must have located it.
TSmtpAddress CurrentPendingAddress()
{
    const Table& pending = PendingTable();
    return {.Name = pending.Get(Pending::FullName), .Address = pending.Get(Pending::Email)};
}

/// The request of one address and group: a repeated request keeps its row and its ID, and starts its reminder and
/// deletion clock again.
int RecordRequest(const ConfirmationRequest& request, int groupId, DateTime date)
{
    Table& pending = PendingTable();
    // With a filter on, the lookup could miss an existing row and a second one would be appended
    // for the same address and group.
    pending.SetFiltered(false);
    const bool subscribe = request.Kind == ConfirmationKind::Subscribe;
    // The kind of request is not part of the key: an opt-out for an address and group whose
    // subscribe request still waits takes over that row, and its Action changes from 1 to -1.
    if (pending.Locate({Pending::Email.Name, Pending::Group.Name}, {request.Address.GetAddress(), groupId},
                       {.CaseInsensitive = true}))
        pending.Edit();
    else
        pending.Append();
    try {
        pending.Set(Pending::Date, date);
        pending.Set(Pending::Action, ActionValue(subscribe ? TPendingAction::Subscribe : TPendingAction::Unsubscribe));
        pending.Set(Pending::Email, request.Address.GetAddress());
        pending.Set(Pending::FullName, request.Address.Name);
        pending.Set(Pending::Group, groupId);
        pending.Set(Pending::AddressFields, request.Details.GetTabText());
        // A repeated request that brings no custom fields leaves the ones stored with the row
        // earlier.
        if (!request.CustomFields.isEmpty())
            pending.Set(Pending::CustomFields, JoinLines(request.CustomFields));
        pending.Set(Pending::Details, request.JoinReason);
        pending.Set(Pending::ReminderSent, false);
        pending.Set(Pending::Language, LanguageToCode(request.Language, u""));
        pending.Set(Pending::UserID, request.MemberId);
        pending.Post();
    } catch (...) {
        // Leaves the shared table out of edit state before the error goes on to the caller, which
        // writes it to the history.
        CancelEdit(pending);
        throw;
    }
    // The posted row is still the current one, so this is the new ID after an append and the old
    // ID after an edit.
    return pending.Get(Pending::Index);
}

bool IsIssuedRequestId(int id)
{
    // Tells an ID whose row is gone from one that was never given out. With a last auto-increment
    // value of 15200, 15100 is issued, while 14999 and 15201 are not.
    return id >= kFirstRequestId && id <= dmQV().DBQV.LastAutoInc(PendingTable().TableName());
}

// A copy of a row's values that outlives the row, since the row is deleted before the request is
// carried out.
struct PendingRequest {
    bool Subscribe = false;
    QString Group;
    TSmtpAddress Address;
    TQVNAddress Details;
    QString Language;
    QString DetailsText;
    DateTime Date;
    QStringList CustomFields;
};

// Copies the current row. An Action other than Subscribe reads as an opt-out, a vacation row's
// too, so IsConfirmableRow has to be asked first.
PendingRequest ReadCurrentRequest()
{
    const Table& pending = PendingTable();
    PendingRequest request;
    request.Subscribe = pending.Get(Pending::Action) == ActionValue(TPendingAction::Subscribe);
    const int groupId = pending.Get(Pending::Group);
    // An opt-out of every group is kept under no group, and must be carried out for all of them.
    request.Group = groupId == kNoSingleGroup && !request.Subscribe ? QString::fromLatin1(kAllGroupsName)
                                                                    : GetGroupNameByID(groupId);
    request.Address = CurrentPendingAddress();
    request.Details.SetTabText(pending.Get(Pending::AddressFields));
    request.Language = pending.Get(Pending::Language);
    request.DetailsText = pending.Get(Pending::Details);
    request.Date = pending.Get(Pending::Date);
    request.CustomFields = SplitLines(pending.Get(Pending::CustomFields));
    return request;
}

// Looks at the current row, and so belongs directly after a successful Locate.
bool IsConfirmableRow()
{
    const int action = PendingTable().Get(Pending::Action);
    return action == ActionValue(TPendingAction::Subscribe) || action == ActionValue(TPendingAction::Unsubscribe);
}

/// The pending rows of requests (not vacations) made before the day.
QString RequestsBefore(DateTime day)
{
    // Vacation is stored as -3, so the first condition reads "<>-3" and keeps vacation rows out of
    // both the deletion and the reminders.
    return Format("(%s<>%d) and (%s<%s)", F(Pending::Action), ActionValue(TPendingAction::Vacation), F(Pending::Date),
                  DateToSQLStr(true, day));
}

}  // namespace

// Both refusals come before anything is written, so NotApplicable leaves no row behind. After that
// the order is fixed: the row first, then the message, which needs the row's ID. When sending
// fails, the row remains, the error goes to the address's history and the result is Failed.
ConfirmationResult RequestDoubleOptConfirmation(RequestHost& host, const ConfirmationRequest& request)
{
    const char* tag = "RequestDoubleOptConfirmation";
    const bool subscribe = request.Kind == ConfirmationKind::Subscribe;
    // One date serves the row and the message, so both show the same moment.
    const DateTime date = ValidDateOrNow(request.RequestDate);
    const QString file =
        subscribe ? GetSubDoubleOptFileForGroup(request.Group) : GetUnsubDoubleOptFileForGroup(request.Group);
    // No confirmation file for the group means that double opt does not apply to this kind of
    // request.
    if (file.isEmpty())
        return ConfirmationResult::NotApplicable;
    if (AddressInCommaList(request.Address.GetAddress(), host.NeverSendDomains())) {
        AddToDebugLog(tag, "Address in never send list: %s", request.Address.GetAddress());
        return ConfirmationResult::NotApplicable;
    }
    // Only an opt-out can stand for all groups and gets -1 here. A subscribe request always goes
    // through the lookup by name.
    const int groupId = !subscribe && IsAllGroupsName(request.Group, false)
                            ? kNoSingleGroup
                            : GetGroupIDByName(request.Group.trimmed(), false, true, false);
    AddToDebugLog(tag,
                  subscribe ? "Start, Send (Add) DoubleOpt-In to email: %s"
                            : "Start, Send (Remove) DoubleOpt-Out to "
                              "email: %s",
                  request.Address.GetAddress());
    // Stays Failed unless the message was handed over, so an exception on the way needs no
    // assignment of its own.
    ConfirmationResult result = ConfirmationResult::Failed;
    try {
        const int id = RecordRequest(request, groupId, date);
        AddToDebugLog(tag, "Processing ID: %d", id);
        const ConfirmationRequestMessage message{.File = file,
                                                 .Address = request.Address,
                                                 .Details = request.Details,
                                                 .Language = request.Language,
                                                 .CustomFields = request.CustomFields,
                                                 .Group = request.Group,
                                                 .Date = date,
                                                 .ID = id};
        // A false result is turned into an exception so that it takes the same path to the history
        // as an error from the table.
        if (subscribe ? !SendSubscribeConfirmationRequest(message) : !SendUnsubscribeConfirmationRequest(message))
            throw EError(subscribe ? "Send Subscribe Confirmation Failure" : "Send Unsubscribe Confirmation Failure");
        result = ConfirmationResult::Sent;
    } catch (const std::exception& error) {
        AddToHistoryForAddress(request.Address, kRequestFailureHistory, ErrorText(error));
    }
    AddToDebugLog(tag, "End, result=%s", result == ConfirmationResult::Sent);
    return result;
}

// Cuts the ID out of the subject: "Re: Welcome (QVN-ID:15023)" becomes "15023)" after the tag and
// "15023" before the bracket. Without the tag, the subject up to its first closing bracket is
// tried as a number, so a bare "15023" works too.
bool ProcessConfirmationReponse(const QString& subject, const QString& storedMessageFile)
{
    const char* tag = "ProcessConfirmationReponse";
    AddToDebugLog(tag, "Start, Subject: %s", subject);
    QString idText = subject;
    // The tag is found in any letter case. The 7 added below is its length, colon included.
    const qsizetype tagAt = idText.indexOf(QStringLiteral("QVN-ID:"), 0, Qt::CaseInsensitive);
    if (tagAt >= 0)
        idText = idText.mid(tagAt + 7);
    const qsizetype close = idText.indexOf(')');
    if (close >= 0)
        idText = idText.left(close);
    bool isNumber = false;
    const int id = idText.trimmed().toInt(&isNumber);
    // Text that is no integer, an empty text or a number too large for an int ends here, before
    // the table is touched.
    if (!isNumber) {
        AddToDebugLog(tag, "Error: '%s' is not a valid integer value", idText);
        return false;
    }
    const bool result = ProcessConfirmationByID(id, storedMessageFile);
    AddToDebugLog(tag, "End, Result: %s", result);
    return result;
}

// Has three outcomes: a waiting request is carried out and gives true; an issued ID without a row
// gives true and does nothing; any other ID gives false. Exceptions are logged and become false,
// so callers need not catch them.
bool ProcessConfirmationByID(int id, const QString& storedMessageFile)
{
    const char* tag = "ProcessConfirmationByID";
    if (id < 1)
        return false;
    bool result = false;
    try {
        AddToDebugLog(tag, "Start, ConfirmID: %d", id);
        Table& pending = PendingTable();
        pending.SetFiltered(false);
        // Only a request can be confirmed: a vacation row's ID in a subject must not remove anybody.
        if (pending.Locate({Pending::Index.Name}, {id}) && IsConfirmableRow()) {
            // Everything is copied out first, because after the Delete the table no longer stands
            // on this row.
            const PendingRequest request = ReadCurrentRequest();
            // Deleted before the request is processed, so a second copy of the same reply finds no
            // row and does not carry it out twice.
            pending.Delete();
            // The reason stored with the request, a "|" and the encoded double opt-in reason with
            // today's date, the day of the confirmation.
            const QString reason = request.DetailsText + "|" +
                                   EncodeChangeReason(ChangeReason::DoubleOptIn,
                                                      DateTimeText(DateTextKind::ShortDate, 0, u"", Today(), false));
            // DoubleOptIn is off because this reply is the confirmation. RequestDate is the date
            // kept in the row, not the day of the reply.
            ProcessSubscribeOrUnsubscribe(request.Subscribe, {.Address = request.Address,
                                                              .Group = request.Group,
                                                              .Details = request.Details,
                                                              .Language = request.Language,
                                                              .CustomFields = request.CustomFields,
                                                              .JoinReason = reason,
                                                              .RequestDate = request.Date,
                                                              .SendAcknowledgements = true,
                                                              .DoubleOptIn = false,
                                                              .HistoryMode = RequestHistory::Always,
                                                              .MessageFile = storedMessageFile});
            result = true;
        } else if (pending.Locate({Pending::Index.Name}, {id}) || !IsIssuedRequestId(id)) {
            // Reached by a row that exists but is no request, such as a vacation, and by an ID
            // outside the issued range. The catch below logs it and returns false.
            throw EError("Confirmation ID not found");
        } else {
            AddToDebugLog(tag, "ID not found, assume a reprocess");
            result = true;
        }
    } catch (const std::exception& error) {
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
        result = false;
    }
    AddToDebugLog(tag, "End, Result: %s", result);
    return result;
}

// Builds the message from the current row and changes nothing in the table. The ID and date are
// those of the row, so a reply to the first message or to this one leads to the same request.
void ResendDoubleOptConfirmation(bool showPrompts, bool asReminder)
{
    const Table& pending = PendingTable();
    const bool subscribe = pending.Get(Pending::Action) == ActionValue(TPendingAction::Subscribe);
    const int groupId = pending.Get(Pending::Group);
    // The stored -1 has no group name to look up; for an opt-out it becomes the name for all
    // groups again, as in ReadCurrentRequest.
    const QString group =
        groupId == kNoSingleGroup && !subscribe ? QString::fromLatin1(kAllGroupsName) : GetGroupNameByID(groupId);
    QString file = subscribe ? GetSubDoubleOptFileForGroup(group) : GetUnsubDoubleOptFileForGroup(group);
    if (file.isEmpty())
        file = subscribe ? GetDefaultSubDoubleOptFile() : GetDefaultUnsubDoubleOptFile();
    TQVNAddress details;
    details.SetTabText(pending.Get(Pending::AddressFields));
    const ConfirmationRequestMessage message{.File = file,
                                             .Address = CurrentPendingAddress(),
                                             .Details = details,
                                             .Language = pending.Get(Pending::Language),
                                             .CustomFields = SplitLines(pending.Get(Pending::CustomFields)),
                                             .Group = group,
                                             .Date = pending.Get(Pending::Date),
                                             .ID = pending.Get(Pending::Index),
                                             .AsReminder = asReminder,
                                             .ShowPrompts = showPrompts};
    if (subscribe)
        SendSubscribeConfirmationRequest(message);
    else
        SendUnsubscribeConfirmationRequest(message);
}

// Deletes before it reminds, so a request that is too old gets no reminder in the same run. A
// setting of 0 or less turns its step off. Errors are logged and end the run.
void ProcessOldDoubleOptRequests()
{
    const auto hourglass = ShowHourglass();
    const TDoubleOptInSettings& settings = Instance<TDoubleOptInSettings>();
    Table& pending = PendingTable();
    try {
        // With 30 days, a run on 31 March deletes the requests made before 1 March.
        if (settings.DeleteOldOptIns > 0)
            EmptyTable(pending, RequestsBefore(Now().AddDays(-settings.DeleteOldOptIns)));
        if (settings.RemindOldOptIns > 0) {
            const DateTime cutoff = Now().AddDays(-settings.RemindOldOptIns);
            pending.SetFilter(RequestsBefore(cutoff));
            pending.SetFiltered(true);
            // The IDs are collected first and worked through afterwards: editing and locating rows
            // would move the cursor that this loop walks with.
            QList<qint64> due;
            for (pending.First(); !pending.Eof(); pending.Next())
                if (pending.Get(Pending::Date) < cutoff && !pending.Get(Pending::ReminderSent))
                    due << pending.Get(Pending::Index);
            pending.SetFiltered(false);
            // Marked before it is sent: a request is reminded once, even when the run stops halfway.
            for (const qint64 id : due) {
                // A row that has gone since the list was made is skipped.
                if (!pending.FindId(id))
                    continue;
                pending.Edit();
                pending.Set(Pending::ReminderSent, true);
                pending.Post();
                // Relies on the row just posted still being current. Prompts are off, as no one
                // need be at the screen for a daily job.
                ResendDoubleOptConfirmation(false, true);
            }
        }
    } catch (const std::exception& error) {
        CancelEdit(pending);
        AddToDebugLog("ProcessOldDoubleOptRequests", "ERROR: %s", ErrorText(error));
    }
    // Reached after success and failure alike, since an error inside the loop leaves the filter
    // on.
    pending.SetFiltered(false);
}

// Finds the vacation row by member and Action, because the same member may have waiting requests
// as well. The table is left standing on the row found.
DateTime GetVacationExpiryDate(int memberId)
{
    Table& pending = PendingTable();
    pending.SetFiltered(false);
    if (!pending.Locate({Pending::UserID.Name, Pending::Action.Name},
                        {memberId, ActionValue(TPendingAction::Vacation)}))
        return {};
    return pending.Get(Pending::ExpiryDate);
}

// For member 42 the condition compares the member with 42 and, for the vacation alone, also the
// Action with -3. Without that second part, waiting requests go too.
void DeletePendingRecordsOfMember(int memberId, bool onlyVacation)
{
    QString condition = Format("(%s=%d)", F(Pending::UserID), memberId);
    if (onlyVacation)
        condition += Format(" and (%s=%d)", F(Pending::Action), ActionValue(TPendingAction::Vacation));
    EmptyTable(PendingTable(), condition);
}

void ProcessExpiredVacations()
{
    const char* tag = "ProcessExpiredVacations";
    const auto hourglass = ShowHourglass();
    try {
        // The lower bound, an empty date, leaves out vacations without an expiry. The upper bound
        // includes today.
        const QString sql = Format("SELECT %s,%s FROM %s WHERE (%s = %d) and (%s > %s) and (%s <= %s)",
                                   F(Pending::UserID), F(Pending::Details), SqlTable(Pending::kTable),
                                   F(Pending::Action), ActionValue(TPendingAction::Vacation), F(Pending::ExpiryDate),
                                   DateToSQLStr(true, DateTime()), F(Pending::ExpiryDate), DateToSQLStr(true, Today()));
        if (!PerformSQLOpen({.Sql = sql,
                             .ProgressText = "Checking vacation status of members...",
                             .ProgressCaption = "Process Expired Vacations",
                             .Progress = SqlProgressMode::WindowTo90}))
            throw EError("SQL Open error");
        // Copied first: switching a vacation off runs statements of its own.
        QList<std::pair<int, QString>> expired;
        Query& query = dmQV().qryOtherOpen;
        for (query.First(); !query.Eof() && !query.IsEmpty(); query.Next())
            expired.append({static_cast<int>(query.ValueAt(0).AsInteger()), query.ValueAt(1).AsString()});
        PerformSQLClose();
        for (const auto& [memberId, details] : expired) {
            bool isNumber = false;
            // The Details text of a vacation row is read as a number of days; when it is no whole
            // number, the configured maximum is passed on instead.
            const int days = details.trimmed().toInt(&isNumber);
            SetMemberVacationByID(memberId, false, 0, Now(), kVacationExpiredHistory,
                                  isNumber ? days : Instance<TDatabaseSettings>().MaximumVacationDays);
        }
    } catch (const std::exception& error) {
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
    }
    // Repeats the close for runs that failed before reaching the one above, and takes the progress
    // window away in either case.
    PerformSQLClose();
    HideProgress();
}
