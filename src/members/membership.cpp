/*
 * Keeps a member's link rows, the member row's GroupMembership and LastGroupJoined, the group
 * counts, history and statistics in step as members join, leave or are removed. The functions
 * share the cursors of the data module: a locate step makes the member or link row current, and
 * the steps after it read and write that row, so any call that may move a cursor is followed by a
 * new locate. Joining and leaving change the link row first and the counters afterwards. Full
 * removal deletes all links of the member inside a savepoint and ends in
 * DeleteCurrentMemberRecord, which raises its errors for the caller to handle.
 */
#include "members/membership.h"

#include "database/data_module.h"
#include "database/tables/link_table.h"
#include "database/tables/member_table.h"
#include "database/tables/send_task_table.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/bounces.h"
#include "members/custom_fields.h"
#include "members/group_counts.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "members/statistics.h"
#include "members/statistics_transaction.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMemberSubscribedHistory = HistoryCode::MemberSubscribed;
constexpr int kMembershipChangedHistory = HistoryCode::AdminChangedMembership;
// Stands in when RemoveOrphanMember is given a history code of 0 or less.
constexpr int kOrphanRemovedHistory = HistoryCode::RemovedWithoutGroups;
constexpr int kRemovalErrorHistory = HistoryCode::ErrorRemovingMember;

// A date whose Days() is below 1 counts as not given, so a default DateTime turns into the present
// moment. Callers resolve it once and pass the result on, which gives the link row, history and
// statistics of one change the same time.
DateTime DateOrNow(DateTime date)
{
    return date.Days() < 1 ? Now() : date;
}

/// Makes the member current, switching the members' filter off when it hides the member.
bool LocateMember(int memberId)
{
    Table& members = dmQV().tblMain;
    // When the cursor already stands on the member it is not moved and the filter is left alone.
    if (!members.IsEmpty() && members.Get(Member::Index) == memberId)
        return true;
    if (members.FindId(memberId))
        return true;
    // Without a filter the failed search is final: the member does not exist.
    if (!members.Filtered())
        return false;
    // The filter is not switched on again, so after this the cursor shows all members.
    members.SetFiltered(false);
    return members.FindId(memberId);
}

// The removal of a member filters the links to that member's rows; a filter still on would hide
// other memberships from a search or from a cursor that has just added one. It is not restored.
void UnfilterLinks()
{
    Table& links = dmQV().tblLinks;
    if (links.Filtered())
        links.SetFiltered(false);
}

// On true the links cursor stands on the row of this member and group, ready for Get, Edit or
// Delete. On false no row may be read or changed through it.
bool LocateMembership(int memberId, int groupId)
{
    UnfilterLinks();
    return dmQV().tblLinks.Locate({Link::UserID.Name, Link::GroupID.Name}, {memberId, groupId});
}

// Checks the state first, so an error handler can call it without knowing whether the failure came
// before Edit, during the edit or after Post.
void CancelEdits(Table& table)
{
    if (table.State() == CursorState::Edit || table.State() == CursorState::Insert)
        table.Cancel();
}

// Gives -1 for a reason without a history row of its own, such as AddressChanged;
// UpdateGroupMembershipCount then writes no history for the leaving.
int HistoryCodeOfReason(int reason)
{
    switch (reason) {
    case RemovedByAdministrator: return HistoryCode::AdminDeletedMember;
    case Unsubscribed: return HistoryCode::MemberUnsubscribed;
    case Undeliverable: return HistoryCode::RemovedFromGroupAsUndeliverable;
    default: return -1;
    }
}

// Works on the current link row, so it has to follow the Post of the new membership before
// anything moves that cursor. Its errors end here: the membership stays valid even when the
// message could not be read or stored.
void StoreSubscribeMessage(const QString& fileName, bool showErrors)
{
    Table& links = dmQV().tblLinks;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EError(file.errorString());
        links.Edit();
        links.Set(Link::SubscribeMessage, file.readAll());
        // The suffix is kept without its dot: "request.eml" is stored as "eml".
        links.Set(Link::SubscribeMessageExt, QFileInfo(fileName).suffix());
        links.Post();
    } catch (const std::exception& error) {
        CancelEdits(links);
        AddToDebugLog("AddUserToGroup", "ERROR: %s", error);
        if (showErrors)
            ShowError("An error was encountered saving a subscribe message to the database");
    }
}

int CurrentMemberID()
{
    return dmQV().tblMain.Get(Member::Index);
}

bool InMemberTransaction()
{
    return StatisticsInTransaction();
}

// Reports a join or a leave to the host only outside a statistics transaction. Inside one the
// report is dropped here, not queued for later.
void AdjustGroupHit(int groupId, bool joined)
{
    if (!InMemberTransaction())
        MemberLayerHost().GroupHitChanged(groupId, joined);
}

// Values and fields pair up by position, and a task must match all of them to be deleted.
void DeleteTasks(const QList<Value>& values, const QStringList& fields)
{
    // A zero would match tasks that hold 0 in that field, meaning tasks of no particular member or
    // group, so one zero among the values ends the call.
    if (values.contains(Value(0)))
        return;
    Table& tasks = dmQV().tblSendTasks;
    if (tasks.Filtered())
        tasks.SetFiltered(false);
    // Each deletion changes the cursor, so the search starts again until no match is left. The
    // loop ends only because the host call takes the found record away.
    while (tasks.Locate(fields, values))
        MemberLayerHost().DeleteCurrentSendingTaskRecord();
}

}  // namespace

// Relies on the key of the link table to detect an existing membership: it appends without looking
// first and reads a duplicate-key error as "already in the group". The remaining steps run only
// after the link row is posted, and the flags in how choose which of them are done.
int AddUserToGroup(int memberId, int groupId, const JoinGroup& how)
{
    constexpr char kTag[] = "AddUserToGroup";
    AddToDebugLog(kTag, "Adding %d to %d", memberId, groupId);
    TdmQV& dm = dmQV();
    // Changes to MembershipDone only once the link row is posted. The handler uses this to tell a
    // duplicate key of the link itself from one raised by a later step.
    int result = MembershipError;
    try {
        // The later steps pass kCurrentMember or read the members cursor, so the member has to be
        // current before anything is written.
        if (!LocateMember(memberId))
            throw EError("ID not found");
        const DateTime date = DateOrNow(how.Date);
        UnfilterLinks();
        Table& links = dm.tblLinks;
        links.Append();
        links.Set(Link::UserID, memberId);
        links.Set(Link::GroupID, groupId);
        links.Set(Link::InsertionDate, date);
        links.Set(Link::InsertionInfo, how.InsertionInfo);
        links.Set(Link::SubscribeCount, 1);
        links.Post();
        result = MembershipDone;
        if (!how.SubscribeMessageFile.isEmpty())
            StoreSubscribeMessage(how.SubscribeMessageFile, how.ShowErrors);
        // The stored count is already right in this case, so only the history row and the group
        // hit are left, the two things that Joined mode would otherwise do along with the count.
        if (how.UpdateMembershipCount && how.MemberCountsSet) {
            if (groupId > 0)
                AddToHistoryForCurrentMember(kMemberSubscribedHistory, {}, groupId, date);
            AdjustGroupHit(groupId, true);
        } else if (how.UpdateMembershipCount) {
            UpdateGroupMembershipCount(kCurrentMember, MembershipCountMode::Joined, groupId, kMemberSubscribedHistory,
                                       date, 1);
        }
        if (how.UpdateGroupCount)
            AdjustGroupMemberCount(groupId, 1);
        AddDisplayedMovement(1);
        if (how.UpdateStatistics)
            AddMembershipStatistic(MembershipEvent::Subscribe, groupId, true, date);
        if (how.SendWelcome) {
            // Without support for several categories the welcome message is that of the default
            // group, whatever group was joined.
            const TDatabaseSettings& settings = Instance<TDatabaseSettings>();
            MemberLayerHost().SendWelcomeMessage(settings.MultipleCategorySupport ? GetGroupNameByID(groupId, true)
                                                                                  : settings.GetDefaultGroup(),
                                                 memberId, date);
        }
    } catch (const std::exception& error) {
        CancelEdits(dm.tblLinks);
        AddToDebugLog(kTag, "Error adding %d to %d: %s", memberId, groupId, error);
        const auto* engineError = dynamic_cast<const EDatabaseError*>(&error);
        // Only a duplicate key raised before the link was posted means an existing membership. The
        // same error from a later step, for example from writing history, is a real failure.
        if (result == MembershipError && engineError && engineError->Code() == EngineError::DuplicateKey) {
            result = MembershipUnchanged;
        } else {
            // This also covers failures after the Post. The link row is not taken back here, so a
            // caller that gets MembershipError cannot conclude that the member is outside the
            // group and should recount from the links.
            result = MembershipError;
            if (how.ShowErrors)
                ShowError(Format("Error encountered adding \"%s\" to group, %s: %s", dm.tblMain.Get(Member::Email),
                                 GetGroupNameByID(groupId, true), error));
        }
    }
    AddToDebugLog(kTag, "Add %d to %d: %d", memberId, groupId, result);
    return result;
}

// Deletes the link row first and then brings the member count, group count, removed list and
// statistics up to date as how asks. A member who is not in the group passes through with
// MembershipUnchanged.
int RemoveUserFromGroup(int memberId, int groupId, const LeaveGroup& how)
{
    constexpr char kTag[] = "RemoveUserFromGroup";
    TdmQV& dm = dmQV();
    int result = MembershipUnchanged;
    QString email = QStringLiteral("Unknown");
    try {
        if (LocateMembership(memberId, groupId)) {
            // The count update and the removed list both work on the current member, so the link
            // row alone is not enough to go on.
            if (!LocateMember(memberId))
                throw EError("User ID could not be located");
            AddToDebugLog(kTag, "Removing user %d from %d", memberId, groupId);
            // Read early so that the error question can name the member; until then it says
            // "Unknown".
            email = dm.tblMain.Get(Member::Email);
            const DateTime date = DateOrNow(how.Date);
            DeleteMemberGroupSendTasks(memberId, groupId);
            // The tasks may have moved the membership cursor.
            if (!LocateMembership(memberId, groupId))
                throw EError("Unable to locate group record for member");
            dm.tblLinks.Delete();
            result = MembershipDone;
            if (how.UpdateMembershipCount)
                UpdateGroupMembershipCount(kCurrentMember, MembershipCountMode::Left, groupId,
                                           HistoryCodeOfReason(how.Reason), date, 1);
            if (how.UpdateGroupCount)
                AdjustGroupMemberCount(groupId, -1);
            // The membership is already gone at this point, so a failure in these steps is only
            // logged and the result stays MembershipDone. A failed entry in the removed list also
            // skips the displayed movement and the statistic after it.
            try {
                if (how.AddToRemovedList) {
                    if (!MemberLayerHost().AddCurrentMemberToRemovedList(groupId, {}, how.Reason, date))
                        throw EError("Error encountered adding member to removed list");
                }
                AddDisplayedMovement(-1);
                if (how.UpdateStatistics)
                    AddMembershipStatistic(how.Reason, groupId, true, date);
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Error: %s", error);
            }
        }
        // The last argument avoids a second entry: when leaving the group was to put the address
        // on the removed list, removing the orphan does not add it again. The code -1 makes
        // RemoveOrphanMember use its own history code.
        if (how.CheckOrphan)
            RemoveMemberIfOrphan(memberId, -1, !how.AddToRemovedList);
    } catch (const std::exception& error) {
        const QString message = ErrorText(error);
        // A member that cannot be found is not logged. The test compares the text with the one
        // raised above, so the two must be changed together.
        if (message != QLatin1String("User ID could not be located"))
            AddToDebugLog(kTag, "Error: %s", message);
        result = MembershipError;
        // Answering Yes turns the error into MembershipUnchanged, so a caller that stops at
        // MembershipError carries on with its next group. Without ShowErrors nobody is asked and
        // the error stands.
        if (how.ShowErrors &&
            MessageDialog({.Text = Format("An error was encountered attempting to remove the user \"%s\" from your "
                                          "mailing list: %s\r\nDo you want to continue processing?",
                                          email, message),
                           .Type = MessageType::Error,
                           .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes)
            result = MembershipUnchanged;
    }
    return result;
}

// A failed query gives -1, never 0. Callers remove a member on 0, so mixing the two up would
// delete people because of a database error.
int GetMemberGroupCount(int memberId, int& groupId)
{
    groupId = -1;
    try {
        Database& database = dmQV().DBQV;
        const int count = static_cast<int>(
            database.QueryValue(QStringLiteral("SELECT COUNT(*) FROM qvn_link WHERE \"UserID\" = ?"), {memberId})
                .AsInteger());
        // Picks the group of the link with the highest Index. With link 4 for group 7 and link 9
        // for group 3, the count is 2 and groupId becomes 3. Without links groupId keeps its -1.
        if (count > 0)
            groupId = static_cast<int>(database
                                           .QueryValue(QStringLiteral("SELECT \"GroupID\" FROM qvn_link WHERE "
                                                                      "\"UserID\" = ? ORDER BY \"Index\" DESC LIMIT 1"),
                                                       {memberId})
                                           .AsInteger());
        return count;
    } catch (const std::exception& error) {
        AddToDebugLog("GetMemberGroupCount", "ERROR: %s", error);
        return -1;
    }
}

void RecountCurrentMemberGroups()
{
    Table& members = dmQV().tblMain;
    int group = -1;
    const int count = GetMemberGroupCount(members.Get(Member::Index), group);
    // A failed count leaves the stored values untouched. A count of 0 is written, together with -1
    // as the last group.
    if (count < 0)
        return;
    members.Edit();
    members.Set(Member::GroupMembership, count);
    members.Set(Member::LastGroupJoined, group);
    members.Post();
}

// Changes the counts and adds the history within one Edit and Post, so they are stored together or
// not at all. Errors are raised again after the edit is cancelled, because the caller decides
// whether they matter.
void UpdateGroupMembershipCount(int memberId, MembershipCountMode mode, int groupId, int historyCode, DateTime date,
                                int count)
{
    TdmQV& dm = dmQV();
    Table& members = dm.tblMain;
    if (memberId != kCurrentMember && !LocateMember(memberId))
        throw EError("User not found");
    date = DateOrNow(date);
    members.Edit();
    try {
        switch (mode) {
        case MembershipCountMode::Joined: {
            // A groupId of -1 means that the caller has no joined group to name, as after a change
            // that only removed groups; the member's first group is then used.
            const int group = groupId == -1 ? GetFirstGroupIDOfCurrentMember() : groupId;
            // The count is a net change and may be negative. A stored 3 with a count of -2 gives
            // 1.
            const int total = members.Get(Member::GroupMembership) + count;
            members.Set(Member::LastGroupJoined, group);
            members.Set(Member::GroupMembership, total);
            if (group > 0) {
                // A change of exactly one is recorded as joining that group. Any other change is
                // recorded with the new total, plus the group's name when the total is 1: going
                // from 3 to 1 names the group, going from 2 to 4 leaves the text empty.
                if (count == 1)
                    AddToHistoryForCurrentMemberNoPost(kMemberSubscribedHistory, {}, group, date);
                else if (total > 0)
                    AddToHistoryForCurrentMemberNoPost(
                        kMembershipChangedHistory, total == 1 ? GetGroupNameByID(group, true) : QString(), total, date);
            }
            AdjustGroupHit(group, true);
            break;
        }
        case MembershipCountMode::Left: {
            const int total = members.Get(Member::GroupMembership) - 1;
            members.Set(Member::GroupMembership, total);
            // Both -1 and 0 ask for no history row.
            if (historyCode != -1 && historyCode != 0)
                AddToHistoryForCurrentMemberNoPost(historyCode, {}, groupId, date);
            // Only leaving the group stored as last joined changes this field. From 2 groups to 1
            // the remaining group takes its place; from 3 to 2 it becomes -1, since no single
            // group is left to choose.
            if (members.Get(Member::LastGroupJoined) == groupId)
                members.Set(Member::LastGroupJoined, total == 1 ? GetFirstGroupIDOfCurrentMember() : -1);
            AdjustGroupHit(groupId, false);
            break;
        }
        case MembershipCountMode::Recount: {
            int group = -1;
            // Counts the link rows instead of adjusting the stored number, so it also puts right a
            // number that has drifted. With 3 stored and 2 links, 2 is written and recorded in
            // history; when both stored values already agree, no history row is added.
            const int counted = GetMemberGroupCount(CurrentMemberID(), group);
            // A count that could not be taken leaves the stored one.
            if (counted >= 0 &&
                (counted != members.Get(Member::GroupMembership) || members.Get(Member::LastGroupJoined) != group)) {
                members.Set(Member::GroupMembership, counted);
                members.Set(Member::LastGroupJoined, group);
                AddToHistoryForCurrentMemberNoPost(kMembershipChangedHistory, {}, counted, date);
            }
            break;
        }
        }
        // Set in every mode, even when a recount found nothing to change.
        members.Set(Member::ModifyDate, Now());
        members.Post();
    } catch (...) {
        CancelEdits(members);
        throw;
    }
}

// Takes the links as the truth: with at least one, the member row is brought into line with them;
// with none, the member is removed. A missing member or a failed count changes nothing.
void CheckMemberGroupMembership(int memberId, int historyCode, int detailId)
{
    TdmQV& dm = dmQV();
    QString email;
    try {
        if (!LocateMember(memberId))
            return;
        email = dm.tblMain.Get(Member::Email);
        int group = -1;
        const int count = GetMemberGroupCount(memberId, group);
        if (count < 0)
            return;
        if (count == 0) {
            RemoveOrphanMember(memberId, historyCode, true);
            // The member row may be gone now, so the edit below must not be reached.
            return;
        }
        Table& members = dm.tblMain;
        members.Edit();
        members.Set(Member::GroupMembership, count);
        members.Set(Member::LastGroupJoined, group);
        // A code of 0 asks for no history row.
        if (historyCode != 0)
            AddToHistoryForCurrentMemberNoPost(historyCode, {}, detailId);
        members.Set(Member::ModifyDate, Now());
        members.Post();
    } catch (const std::exception& error) {
        CancelEdits(dm.tblMain);
        // The address was read before the changes, so the failure can be recorded under it even
        // when the cursor no longer stands on the member.
        AddToHistoryEx(memberId, TSmtpAddress{.Name = {}, .Address = email}, kRemovalErrorHistory, ErrorText(error));
    }
}

// Does not count or delete memberships itself; its callers here have found a count of 0 first.
// Errors are not passed on but written to history, so a caller cannot tell from the call whether
// the member was removed.
void RemoveOrphanMember(int memberId, int historyCode, bool addToRemovedList)
{
    // Declared outside the try block for the handler's sake. It stays empty when the member could
    // not be located.
    TSmtpAddress address;
    try {
        if (!LocateMember(memberId))
            throw EError("Cannot locate user");
        const Table& members = dmQV().tblMain;
        address = {.Name = members.Get(Member::FullName), .Address = members.Get(Member::Email)};
        // A code of 0 or less is replaced here, so this deletion writes a history row even when
        // the caller passes -1. The group list is empty because no memberships remain.
        DeleteCurrentMemberRecord(historyCode > 0 ? historyCode : kOrphanRemovedHistory, RemovedByAdministrator,
                                  QStringLiteral("Checking if user is orphan"), Now(), {}, addToRemovedList);
    } catch (const std::exception& error) {
        AddToHistoryEx(memberId, address, kRemovalErrorHistory, ErrorText(error));
    }
}

void RemoveMemberIfOrphan(int memberId, int historyCode, bool addToRemovedList)
{
    int group = -1;
    // A failed count is -1 and so does not lead to removal.
    if (GetMemberGroupCount(memberId, group) == 0)
        RemoveOrphanMember(memberId, historyCode, addToRemovedList);
}

// Deletes the links one by one so that each group's count and statistic can follow, then the
// sending tasks, and the member row last. Errors do not leave the function: they are undone,
// recorded in history and returned as false.
bool RemoveCurrentMemberAndSubbedGroups(int reason, const QString& logText, bool showErrors, DateTime date,
                                        int historyCode, bool updateStatistics, bool addToRemovedList)
{
    constexpr char kTag[] = "RemoveCurrentMemberAndSubbedGroups";
    TdmQV& dm = dmQV();
    Table& links = dm.tblLinks;
    // The ID and address are taken now because the cursor moves and the row disappears, while the
    // filter, the later search and the failure record still need them.
    const int memberId = CurrentMemberID();
    const TSmtpAddress address{.Name = dm.tblMain.Get(Member::FullName), .Address = dm.tblMain.Get(Member::Email)};
    date = DateOrNow(date);
    bool result = false;
    {
        // A failure must leave the member and every membership as they were, also inside a caller's transaction.
        const StatisticsSnapshot statistics;
        // The savepoint covers the database changes only; the statistics are put back separately
        // from the snapshot taken just before.
        Savepoint savepoint(dm.DBQV);
        try {
            // For member 12 this gives the filter "UserID"=12.
            links.SetFilter(Format("%s=%d", "\"UserID\"", memberId));
            links.SetFiltered(true);
            links.First();
            QStringList groupIds;
            // There is no step to the next row: deleting the current link brings the following one
            // into its place, until the filtered set is empty.
            while (!links.Eof() && !links.IsEmpty()) {
                // Stops before the deletion if the cursor shows another member's row, so a filter
                // that did not take effect cannot cost others their memberships.
                if (links.Get(Link::UserID) != memberId)
                    throw EError("Reference to invalid MemberID");
                const int groupId = links.Get(Link::GroupID);
                // The IDs are collected for the removed list, since the links can no longer be
                // read afterwards. Groups 3 and 8 are passed on as "3,8".
                groupIds << QString::number(groupId);
                AddToDebugLog(kTag, "Processing Group: %d (%d)", groupId, memberId);
                try {
                    links.Delete();
                } catch (const std::exception& error) {
                    AddToDebugLog(kTag, "ERROR: %s", error);
                    // The detailed cause goes to the debug log only; history receives this shorter
                    // text.
                    throw EError("Link delete error");
                }
                AdjustGroupMemberCount(groupId, -1);
                if (updateStatistics)
                    AddMembershipStatistic(reason, groupId, true, date);
            }
            links.SetFiltered(false);
            DeleteMemberSendTasks(memberId);
            // The deletions above may have moved the members cursor, and the next call deletes
            // whichever member is current.
            if (!LocateMember(memberId))
                throw EError("User ID could not be located");
            DeleteCurrentMemberRecord(historyCode, reason, logText, date, groupIds.join(','), addToRemovedList);
            savepoint.Release();
            result = true;
        } catch (const std::exception& error) {
            // Open edits are cancelled before the rollback so that no half-written row is left in
            // a cursor. The group names and active tables are reloaded after it, because they may
            // still show the undone state.
            CancelEdits(links);
            CancelEdits(dm.tblMain);
            savepoint.RollbackTo();
            statistics.Restore();
            ClearGroupNameCaches(false);
            for (Table* table : {&dm.tblMain, &links, &dm.tblGroups})
                if (table->Active())
                    table->Refresh();
            // Written after the rollback; any earlier and the record of the failure would be
            // undone with the rest.
            AddToHistoryEx(memberId, address, kRemovalErrorHistory, ErrorText(error), 0, date);
            if (showErrors)
                ShowError("An error was encountered removing a user from the database");
        }
    }
    // Repeated for the failure path, where the filter may still be on. An error here is ignored so
    // that it cannot change the outcome already reached.
    try {
        links.SetFiltered(false);
    } catch (const std::exception&) {
    }
    return result;
}

// Expects a current member and deletes no links. Errors are raised to the caller, which has to
// handle what was already changed.
void DeleteCurrentMemberRecord(int historyCode, int reason, const QString& logText, DateTime date,
                               const QString& groupList, bool addToRemovedList)
{
    TdmQV& dm = dmQV();
    Table& members = dm.tblMain;
    const int memberId = CurrentMemberID();
    const TSmtpAddress address{.Name = members.Get(Member::FullName), .Address = members.Get(Member::Email)};
    MemberHost& host = MemberLayerHost();
    // Comes first because the host reads the current member, who must still exist. Group -1 says
    // that the entry is for leaving the list as a whole, with the groups given in groupList.
    if (addToRemovedList)
        host.AddCurrentMemberToRemovedList(-1, groupList, reason, date);
    DeleteCustomFieldValuesOfMember(memberId);
    host.DeletePendingRecordsOfMember(memberId);
    // The calls above may have moved the cursor, and Delete would then take the wrong member.
    if (!LocateMember(memberId))
        throw EError("User ID could not be located");
    members.Delete();
    // The row is gone, so history uses the saved ID and address. Here 0 is a code to be written
    // and only negative values suppress the row.
    if (historyCode >= 0)
        AddToHistoryEx(memberId, address, historyCode, {}, 0, date);
    AddToDebugLog("DeleteCurrentMemberRecord", "Removing %s from mailing list (%s)", address.GetDisplayText(), logText);
}

// Returns an empty date both for an unknown group and for a member who is not in it; the caller
// cannot tell the two apart.
DateTime GetMemberGroupJoinDate(int memberId, const QString& groupName)
{
    const int groupId = GetGroupIDByName(groupName, false, true, false);
    if (groupId < 0 || !LocateMembership(memberId, groupId))
        return {};
    return dmQV().tblLinks.Get(Link::InsertionDate);
}

// An unknown group or missing membership is treated as an error and shown to the user. Nothing is
// returned, so the caller does not learn of it.
void SetMemberGroupJoinDate(int memberId, const QString& groupName, DateTime date)
{
    Table& links = dmQV().tblLinks;
    try {
        const int groupId = GetGroupIDByName(groupName, false, true, false);
        if (groupId < 0 || !LocateMembership(memberId, groupId))
            throw EError("Unable to locate group record for member");
        links.Edit();
        links.Set(Link::InsertionDate, date);
        links.Post();
    } catch (const std::exception& error) {
        CancelEdits(links);
        ShowError(Format("An error was encountered setting the member's joining date:%s", error));
    }
}

bool RemoveCurrentMemberByAction(int action)
{
    if (action == Unsubscribed) {
        const Table& members = dmQV().tblMain;
        // Read before the request, which may remove the row. The message names the address, or the
        // full name when the address is blank.
        const QString address = members.Get(Member::Email).trimmed();
        const QString member = address.isEmpty() ? members.Get(Member::FullName).trimmed() : address;
        if (MemberLayerHost().UnsubscribeCurrentMemberFromAllGroups())
            return true;
        // A refusal raises nothing: its reason is the request's result text.
        ShowError(Format("The member, %s, could not be unsubscribed from all groups:", member) + "\n\n" +
                  LastResultText());
        return false;
    }
    // Goes through the bounce handling instead of deleting directly, with the kind that removes at
    // once.
    if (action == Undeliverable) {
        const Table& members = dmQV().tblMain;
        return MarkAddressUndeliverable(BounceKind::RemoveAtOnce,
                                        {.Name = members.Get(Member::FullName), .Address = members.Get(Member::Email)},
                                        Now());
    }
    // Every other action value ends here as a deletion by the administrator, so a new action needs
    // its own branch above.
    return RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator,
                                              QStringLiteral("Deletion of members by Administrator"), true, Now(),
                                              HistoryCode::AdminDeletedMember, true);
}

bool RemoveMemberByAddress(const TSmtpAddress& address, int action)
{
    if (!address.IsValid()) {
        ShowInformation("You have not selected a valid email address");
        return false;
    }
    Table& members = dmQV().tblMain;
    if (!members.Locate({Member::Email.Name}, {address.GetAddress()})) {
        // The member may only be hidden by the current filter, so the search is made again over
        // all members before giving up. The filter then stays off.
        if (members.Filtered())
            members.SetFiltered(false);
        if (!members.Locate({Member::Email.Name}, {address.GetAddress()})) {
            ShowInformation("Address could not be found in your mailing list: " + address.GetDisplayText());
            return false;
        }
    }
    return RemoveCurrentMemberByAction(action);
}

void DeleteMemberSendTasks(int memberId)
{
    DeleteTasks({memberId}, {SendTask::CheckUserID.Name});
}

void DeleteMemberGroupSendTasks(int memberId, int groupId)
{
    DeleteTasks({memberId, groupId}, {SendTask::CheckUserID.Name, SendTask::CheckUserGroup.Name});
}

// A member's tasks are found by ID. For an address outside the list the recipients text has to
// serve, and the result stays false even when tasks were deleted.
bool DeletePendingTasksForAddress(const TSmtpAddress& address)
{
    TdmQV& dm = dmQV();
    const QString email = address.GetAddress();
    // The separate lookup table leaves the members cursor where the caller has it.
    const std::optional<Value> memberId =
        email.isEmpty() ? std::nullopt : dm.tblMain_LookUp.Lookup({Member::Email.Name}, {email}, Member::Index.Name);
    if (memberId && memberId->AsInt() >= 1) {
        DeleteMemberSendTasks(memberId->AsInt());
        return true;
    }
    if (email.isEmpty())
        return false;
    // Only tasks whose recipients text holds the address can match; the exact test is made on those.
    const QString candidates =
        dm.DBQV
            .QueryValue(QStringLiteral("SELECT group_concat(\"Index\", ',') FROM qvn_task WHERE "
                                       "instr(casefold(\"DisplayRecipients\"), casefold(?)) > 0"),
                        {email})
            .AsString();
    Table& tasks = dm.tblSendTasks;
    if (tasks.Filtered())
        tasks.SetFiltered(false);
    // The IDs were gathered before the loop, so deleting tasks does not disturb the walk. An ID
    // that can no longer be found is skipped.
    for (const QString& id : candidates.split(',', Qt::SkipEmptyParts)) {
        if (!tasks.FindId(id.toLongLong()))
            continue;
        const QString recipients = tasks.Get(SendTask::DisplayRecipients);
        TSmtpAddress recipient;
        recipient.SetText(recipients);
        // The query also finds tasks that merely contain the address among other text. Here the
        // whole recipient has to agree, so a task sent to several people is not deleted for the
        // sake of one.
        if (recipients.contains('@') && SameText(recipient.GetDisplayText(), address.GetDisplayText())) {
            MemberLayerHost().DeleteCurrentSendingTaskRecord();
        }
    }
    return false;
}
