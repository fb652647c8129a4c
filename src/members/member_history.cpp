/*
 * Writes history rows and, for rows that belong to a member, keeps that member's activity and
 * response counters in step. Every row goes through AddToHistoryEx, which takes its cells from
 * HistoryRowCells and appends them to tblHistory. The variants for the current member or an
 * address first choose a members cursor and pass it to AddToMemberHistory, which writes the row
 * and then updates the counters on the cursor's current row. Group variants resolve a name to an
 * ID and store it as DetailID. Errors are logged or swallowed on the way, so a failed counter
 * update does not undo a written history row.
 */
#include "members/member_history.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables/history_table.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_sentences.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <chrono>

namespace {

constexpr char kTag[] = "AddToHistoryEx";

/// The response method under which a read receipt counts as a response.
constexpr int kResponseByReadReceipt = TMessageTrackingSettings::ReadReceipts;

// Tells whether a code is a sign of life from the member. The default branch takes a whole range
// with both ends included, so a code numbered between CustomerResponseTelephone and
// CustomerOrdered counts without being listed.
bool CountsAsActivity(int code)
{
    switch (code) {
    case HistoryCode::SentGroupInfo:
    case HistoryCode::SentSubscriptionInfo:
    case HistoryCode::MemberSentToList:
    case HistoryCode::MemberReadMessage:
    case HistoryCode::ResponseReceived:
    case HistoryCode::JoinedGroupInResponse:
    case HistoryCode::JoinedAnyGroupInResponse:
    case HistoryCode::MemberSubscribed:
    case HistoryCode::ResubscribeAttempted:
    case HistoryCode::MemberUpdatedEmail:
    case HistoryCode::MemberUpdatedDetails:
    case HistoryCode::MemberUpdatedGroups:
    case HistoryCode::MemberUnsubscribed:
    case HistoryCode::VacationDisabled:
    case HistoryCode::VacationEnabled:
    case HistoryCode::CustomerContactTelephoneSuccess: return true;
    default: return code >= HistoryCode::CustomerResponseTelephone && code <= HistoryCode::CustomerOrdered;
    }
}

/// The member's own contacts with us by telephone, mail, fax, post or order: responses to our last message.
bool IsCustomerResponse(int code)
{
    // All these codes also pass CountsAsActivity, so one event can raise both the activity and the
    // response counter.
    return code == HistoryCode::CustomerContactTelephoneSuccess ||
           (code >= HistoryCode::CustomerResponseTelephone && code <= HistoryCode::CustomerOrdered);
}

/// Two moments count as one activity unless they lie more than an hour apart; a missing moment always counts.
bool IsWithinOneHour(DateTime moment, DateTime lastActivity)
{
    using namespace std::chrono_literals;
    if (moment.IsZero() || lastActivity.IsZero())
        return false;
    // The distance is taken in either direction, so a back-dated event is compared correctly too.
    // Exactly one hour is still the same activity: after 10:00, 11:00 does not count and 11:01
    // does.
    const auto apart = moment > lastActivity ? moment - lastActivity : lastActivity - moment;
    return apart <= std::chrono::milliseconds(1h);
}

/// The member's last message from the administrator came after the last response that we counted.
bool IsFirstResponseSinceAdminMessage(const Table& members)
{
    // The comparison is strict: equal moments, or two missing dates, do not make a first response.
    return members.Get(Member::AdminSentDate) > members.Get(Member::LastClick);
}

/// Writes the row for the current member of a cursor on the members, and counts the member's activity and responses
/// on that row. With editAndPost the row is put into edit and posted here; otherwise the caller holds it in edit.
bool AddToMemberHistory(Table& members, bool editAndPost, int code, const QString& detail, int detailId, DateTime date)
{
    const int memberId = members.Get(Member::Index);
    const TSmtpAddress address = MakeSmtpAddress(members.Get(Member::Email), members.Get(Member::FullName));
    // This result is what each path below returns; whether the counting succeeds does not change
    // it.
    const bool written = AddToHistoryEx(memberId, address, code, detail, detailId, date);
    // A missing date must become a real one before the counting: IsWithinOneHour treats zero as
    // always new, and zero would otherwise be stored in LastActivity or LastClick.
    if (date.IsZero())
        date = Now();

    // The hour runs from the last counted activity, as LastActivity moves only when one counts.
    // With 10:00 counted, 10:50 is skipped and leaves 10:00 in place, so 11:05 counts again.
    const bool activity = CountsAsActivity(code) && !IsWithinOneHour(date, members.Get(Member::LastActivity));
    bool response = false;
    // Codes in this range are responses by themselves and count each time; the read receipts and
    // customer contacts below count only as the first since the administrator's last message.
    if (code >= HistoryCode::ResponseReceived && code <= HistoryCode::JoinedAnyGroupInResponse)
        response = true;
    else if (code == HistoryCode::MemberReadMessage)
        response = Instance<TMessageTrackingSettings>().GetResponseMethod() == kResponseByReadReceipt &&
                   IsFirstResponseSinceAdminMessage(members);
    else if (IsCustomerResponse(code) && IsFirstResponseSinceAdminMessage(members)) {
        response = true;
        // A customer contact gets a second row as a response to the last message, whose ID goes
        // into DetailID. Calling AddToHistoryEx directly keeps this extra row from being counted
        // again.
        AddToHistoryEx(memberId, address, HistoryCode::ResponseReceived, {}, members.Get(Member::AdminSentMsgID), date);
    }
    if (!activity && !response)
        return written;

    bool firstResponse = false;
    bool startedEdit = false;
    try {
        // startedEdit records that the edit was begun here, so that an error cancels only this
        // edit and not one that the caller had open.
        if (editAndPost && members.State() == CursorState::Browse) {
            members.Edit();
            startedEdit = true;
        }
        if (activity) {
            members.Set(Member::ActivityCount, members.Get(Member::ActivityCount) + 1);
            members.Set(Member::LastActivity, date);
        }
        if (response) {
            // Must be read before LastClick is set below, because the test compares against the
            // old value.
            firstResponse = IsFirstResponseSinceAdminMessage(members);
            members.Set(Member::ClickCount, members.Get(Member::ClickCount) + 1);
            members.Set(Member::LastClick, date);
        }
        if (editAndPost)
            members.Post();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
        if (startedEdit && members.State() != CursorState::Browse)
            members.Cancel();
        return written;
    }
    // Reached only when the member update did not fail, so the statistic gets at most one response
    // per administrator message for this member, while ClickCount may rise further.
    if (firstResponse)
        AddSendingStatistic(SendingEvent::Responses, 1, date);
    return written;
}

}  // namespace

std::optional<RowCells> HistoryRowCells(int memberId, const TSmtpAddress& address, int code, const QString& detail,
                                        int detailId, DateTime date)
{
    if (!dmQV().tblHistory.Active() || code == 0 || Instance<TDatabaseSettings>().DisableHistory)
        return std::nullopt;
    const QString email = address.GetAddress();
    if (code == HistoryCode::OtherHistory || code == HistoryCode::OtherCustomerHistory)
        code = email.isEmpty() ? HistoryCode::OtherHistory : HistoryCode::OtherCustomerHistory;

    // The sentence looks up groups and sent messages: worth it only for a log that someone reads.
    if (DebugLogEnabled()) {
        AddToDebugLog(kTag, "%s (%d): %d, %s", email, memberId, code, detail);
        AddToDebugLog(kTag, GetHistoryDescription(address, code, detail, true, detailId));
    }
    // A value below one whole day, such as zero or a bare time, is no usable date and is replaced
    // by the current moment.
    return RowCells{{History::Date.Ordinal, date.Days() >= 1 ? date : Now()},
                    {History::UserID.Ordinal, memberId},
                    {History::Email.Ordinal, email},
                    {History::HistoryCode.Ordinal, code},
                    {History::Detail.Ordinal, detail},
                    {History::DetailID.Ordinal, detailId}};
}

bool AddToHistoryEx(int memberId, const TSmtpAddress& address, int code, const QString& detail, int detailId,
                    DateTime date)
{
    Table& history = dmQV().tblHistory;
    try {
        const std::optional<RowCells> row = HistoryRowCells(memberId, address, code, detail, detailId, date);
        if (!row)
            return false;
        history.Append();
        for (const auto& [ordinal, value] : *row)
            history.SetValueAt(ordinal, value);
        history.Post();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
        try {
            // A row left half inserted would keep the cursor in insert state for the next writer.
            // A failing Cancel is swallowed so that this function still just answers false.
            if (history.State() == CursorState::Insert)
                history.Cancel();
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool AddToHistory(const TSmtpAddress& address, int code, const QString& detail, int detailId, DateTime date)
{
    return AddToHistoryEx(0, address, code, detail, detailId, date);
}

bool AddToListHistory(int code, const QString& detail, int detailId, DateTime date)
{
    return AddToHistoryEx(0, TSmtpAddress(), code, detail, detailId, date);
}

bool AddToHistoryForCurrentMember(int code, const QString& detail, int detailId, DateTime date)
{
    return AddToMemberHistory(dmQV().tblMain, true, code, detail, detailId, date);
}

bool AddToHistoryForCurrentMemberNoPost(int code, const QString& detail, int detailId, DateTime date)
{
    // The row must already be in edit, since the counters are set without calling Edit or Post.
    return AddToMemberHistory(dmQV().tblMain, false, code, detail, detailId, date);
}

bool AddToHistoryForAddress(const TSmtpAddress& address, int code, const QString& detail, int detailId, DateTime date)
{
    TdmQV& dm = dmQV();
    const QString email = address.GetAddress();
    try {
        // The grid's own row is tried first, ignoring case and outer spaces, so the counters
        // change on the cursor that holds this member.
        if (!email.isEmpty() && dm.tblMain.Active() && SameText(email, dm.tblMain.Get(Member::Email).trimmed()))
            return AddToHistoryForCurrentMember(code, detail, detailId, date);
        // The lookup also places tblMain_LookUp on the member found, and AddToMemberHistory then
        // works on that row.
        if (!email.isEmpty() && dm.tblMain_LookUp.Active() &&
            LookUpMemberByAddress(address, AddressMatch::EmailAndNameThenEmail, true))
            return AddToMemberHistory(dm.tblMain_LookUp, true, code, detail, detailId, date);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
    }
    // Reached for an empty or unknown address and also after an error above; the row then carries
    // member ID 0 and no counters change.
    return AddToHistoryEx(0, address, code, detail, detailId, date);
}

bool AddToHistoryForGroupID(int groupId, int code, const QString& detail, DateTime date, const TSmtpAddress& address)
{
    return groupId > 0 && AddToHistoryEx(0, address, code, detail, groupId, date);
}

bool AddToHistoryForGroupName(const QString& groupName, int code, const QString& detail, DateTime date,
                              const TSmtpAddress& address)
{
    // Stays -1 when the lookup raises, and AddToHistoryForGroupID writes nothing for an ID that is
    // not above 0.
    int groupId = -1;
    try {
        groupId = GetGroupIDByName(groupName, false, true, false);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
    }
    return AddToHistoryForGroupID(groupId, code, detail, date, address);
}

void AddToHistoryForGroups(const QString& groupNames, int code, const QString& detail, DateTime date,
                           const TSmtpAddress& address)
{
    for (const QString& name : SplitCommaList(groupNames, false, true))
        if (!name.isEmpty())
            AddToHistoryForGroupName(name, code, detail, date, address);
}

QString MakeHistoryDetail(const QString& prefix, const QString& subject)
{
    // Prefix "News" and subject "Hello" give "News~Hello"; only the subject is shortened, never
    // the prefix.
    return prefix + u'~' + ShortenText(subject, 60, true);
}

void AddForwardedMessageHistory(int recipientCount, const QString& groupNames, const QString& subject,
                                const TSmtpAddress& sender)
{
    if (recipientCount < 0) {
        AddToHistory(sender, HistoryCode::ErrorForwardingMessage, "Unexpected error", 0, Now());
        return;
    }
    if (recipientCount > 0) {
        // DetailID holds the recipient count here, but the group's ID in the group rows below,
        // whose detail starts with the sender's address instead of the groups.
        AddToHistory(sender, HistoryCode::PostForwarded, MakeHistoryDetail(groupNames, subject), recipientCount, Now());
        AddToHistoryForGroups(groupNames, HistoryCode::PostForwardedToGroup,
                              MakeHistoryDetail(sender.GetAddress(), subject), Now(), sender);
        return;
    }
    int groupId = -1;
    try {
        groupId = GetGroupIDByName(groupNames, false, true, false);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", error);
    }
    AddToHistory(sender, HistoryCode::PostFailedNoRecipients, MakeHistoryDetail(groupNames, subject), groupId, Now());
}

void AddSentToGroupsHistory(const QString& groupText, const QString& groupNames, int sentLogId)
{
    AddToListHistory(HistoryCode::AdminSentToList, groupText, sentLogId, Now());
    // The group rows need DetailID for the group's ID, so the send-log ID travels as text in the
    // detail; the list row above holds it in DetailID.
    AddToHistoryForGroups(groupNames, HistoryCode::AdminSentToGroup, QString::number(sentLogId), Now(), TSmtpAddress());
}

QString GetCurrentHistoryItemText(bool includeAddress)
{
    // Reads whatever row the cursor stands on, so the caller must have placed it on a row first.
    const Table& history = dmQV().tblHistory;
    return GetHistoryDescription(MakeSmtpAddress(history.Get(History::Email)), history.Get(History::HistoryCode),
                                 history.Get(History::Detail), includeAddress, history.Get(History::DetailID));
}
