/*
 * Turns a wanted set of groups, given as names, ID lists or checked tree nodes, into single joins
 * and leaves for the current member. The group tree and the single-group entry both feed
 * ChangeMembershipByAdministrator, while SetCurrentMemberGroups replaces the whole set on its own
 * path. Each remembers the member's ID first, because the calls that follow move the shared
 * members cursor. When the groups are done, the member's count is settled where that was put off,
 * and a member left without groups can be removed from the list.
 */
#include "members/membership_changes.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "members/group_switches.h"
#include "members/group_tree_view.h"
#include "members/history_codes.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <algorithm>

namespace {

constexpr int kGroupsSetHistory = HistoryCode::MemberUpdatedGroups;
constexpr int kAdministratorChangeReason = 100;
// A batch of 11 or more groups reads the member's groups once beforehand; with 10 or fewer each
// group is simply tried.
constexpr int kPrefetchAbove = 10;

/// The groups in the groups cursor's order, by name, that are not deleted.
QList<int> InGroupOrder(const QSet<int>& ids)
{
    // Builds one placeholder per ID, so three IDs give "?,?,?" and the values are bound, not
    // written into the SQL text.
    QStringList places;
    QList<Value> values;
    for (int id : ids) {
        places << QStringLiteral("?");
        values << id;
    }
    QList<int> ordered;
    if (ids.isEmpty())
        return ordered;
    // The inner query sorts and the outer one joins the result into one string, because QueryValue
    // returns a single value. IDs that are deleted or unknown drop out here and are never visited.
    const QString joined =
        dmQV()
            .DBQV
            .QueryValue("SELECT group_concat(x, ',') FROM (SELECT \"Index\" AS x FROM qvn_grps WHERE "
                        "\"GroupDeleted\" = 0 AND \"Index\" IN (" +
                            places.join(',') + ") ORDER BY \"Group\" COLLATE NOCASE, \"Index\")",
                        values)
            .AsString();
    for (const QString& id : joined.split(',', Qt::SkipEmptyParts))
        ordered << id.toInt();
    return ordered;
}

// An orphan check may have deleted the member, so this must be asked before history is written for
// the current row. Unlike the search used for joining, it does not switch off a filter.
bool MemberStillCurrent(int memberId)
{
    Table& members = dmQV().tblMain;
    return (!members.IsEmpty() && members.Get(Member::Index) == memberId) || members.FindId(memberId);
}

}  // namespace

// Makes the given names the member's complete set of groups: wanted groups are joined and the
// others left. Groups the member already has are tried as well and come back as
// MembershipUnchanged, which is not an error.
bool SetCurrentMemberGroups(const QString& names, const QString& insertionInfo, bool sendWelcome, bool allowLocked,
                            int groupAction, bool addHistory, const QString& subscribeMessageFile)
{
    const auto hourglass = ShowHourglass();
    TdmQV& dm = dmQV();
    const int memberId = dm.tblMain.Get(Member::Index);
    QString wantedText = GroupNamesToIDs(names, false, groupAction, !allowLocked);
    // No usable name means the default group, not no group at all, so an empty list does not
    // unsubscribe the member from everything.
    if (wantedText.isEmpty() || wantedText == QLatin1String("-1"))
        wantedText = QString::number(GetDefaultGroupID());
    QSet<int> wanted;
    for (const QString& id : wantedText.split(','))
        wanted << id.toInt();

    // Only the wanted groups and those the member is in can change; they are visited in the groups' order.
    QSet<int> visit = wanted;
    for (int id : GetMemberGroupIDList(memberId))
        visit << id;
    bool result = true;
    // One time for the whole change, so all joins and leaves of this call carry the same date.
    const DateTime now = Now();
    for (int groupId : InGroupOrder(visit)) {
        const int answer = wanted.contains(groupId) ? AddUserToGroup(memberId, groupId,
                                                                     {.InsertionInfo = insertionInfo,
                                                                      .Date = now,
                                                                      .ShowErrors = true,
                                                                      .UpdateStatistics = true,
                                                                      .SendWelcome = sendWelcome,
                                                                      .SubscribeMessageFile = subscribeMessageFile})
                                                    : RemoveUserFromGroup(memberId, groupId,
                                                                          {.Reason = Unsubscribed,
                                                                           .Date = now,
                                                                           .ShowErrors = true,
                                                                           .AddToRemovedList = true,
                                                                           .UpdateStatistics = true});
        // Stops at the first error. Changes made to earlier groups stay.
        if (answer == MembershipError) {
            result = false;
            break;
        }
    }
    // Waits until all groups are done: leaving an old group before joining a new one can leave the
    // member without any for a moment, and a check at that point would delete the member.
    CheckMemberIsOrphan(memberId, -1);
    // The check above may have removed the member. Empty names are recorded as the default group,
    // in line with the fallback used for the IDs.
    if (addHistory && MemberStillCurrent(memberId))
        AddToHistoryForCurrentMember(kGroupsSetHistory, names.isEmpty() ? GetDefaultGroupName() : names);
    return result;
}

// Applies additions before removals. With more than one group the member row is not updated for
// each of them; the successes are counted and written once at the end.
bool ChangeMembershipByAdministrator(const QStringList& addIds, const QStringList& removeIds, bool sendWelcome,
                                     bool batch)
{
    TdmQV& dm = dmQV();
    const int memberId = dm.tblMain.Get(Member::Index);
    const qsizetype total = addIds.size() + removeIds.size();
    const bool multi = total > 1;
    const bool prefetch = batch && total > kPrefetchAbove;
    QList<int> current;
    if (prefetch) {
        try {
            current = GetMemberGroupIDList(memberId);
        } catch (const std::exception& error) {
            AddToDebugLog("ChangeMembershipByAdministrator", "ERROR: %s", error);
            return false;
        }
        // The binary searches below need sorted IDs.
        std::sort(current.begin(), current.end());
        // When nothing is added and every current group is to be left, the member is removed in
        // one step instead of group by group. This also holds for a member without groups, since
        // the test is true for an empty list.
        const bool leavesNoGroup = addIds.isEmpty() && std::all_of(current.begin(), current.end(), [&](int id) {
                                       return removeIds.contains(QString::number(id));
                                   });
        if (leavesNoGroup)
            return RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator,
                                                      QStringLiteral("Changing of group membership by Administrator"),
                                                      true, Now(), HistoryCode::AdminDeletedMember, false);
    }
    // A batch never adds to the statistics; a single change does so only when the setting allows
    // it.
    const bool statistics = !batch && Instance<GroupSettings>().AddImportedEntriesToStatistics;
    int additions = 0;
    int removals = 0;
    bool failed = false;
    try {
        for (const QString& text : addIds) {
            const int groupId = text.toInt();
            // Already a member, so the attempt that would end in a duplicate key is saved.
            if (prefetch && std::binary_search(current.begin(), current.end(), groupId))
                continue;
            const int answer = AddUserToGroup(memberId, groupId,
                                              {.InsertionInfo = EncodeChangeReason(kAdministratorChangeReason),
                                               .Date = Now(),
                                               .ShowErrors = true,
                                               .UpdateStatistics = statistics,
                                               .SendWelcome = sendWelcome,
                                               .UpdateMembershipCount = !multi,
                                               .UpdateGroupCount = !batch});
            // MembershipUnchanged is counted nowhere, so the totals hold only real changes.
            if (answer == MembershipDone)
                ++additions;
            else if (answer == MembershipError)
                throw EError("Add to group error");
        }
        for (const QString& text : removeIds) {
            const int groupId = text.toInt();
            if (prefetch && !std::binary_search(current.begin(), current.end(), groupId))
                continue;
            const int answer = RemoveUserFromGroup(memberId, groupId,
                                                   {.Reason = RemovedByAdministrator,
                                                    .Date = Now(),
                                                    .ShowErrors = true,
                                                    .AddToRemovedList = true,
                                                    .UpdateStatistics = statistics,
                                                    .UpdateMembershipCount = !multi,
                                                    .UpdateGroupCount = !batch});
            if (answer == MembershipDone)
                ++removals;
            else if (answer == MembershipError)
                throw EError("Remove from group error");
        }
    } catch (const std::exception& error) {
        AddToDebugLog("ChangeMembershipByAdministrator", "ERROR: %s", error);
        failed = true;
    }
    try {
        // After a failure the tallies may miss a link that was written before the error, so the
        // groups are counted afresh from the links.
        if (failed)
            UpdateGroupMembershipCount(memberId, MembershipCountMode::Recount, -1, 0, Now());
        else if (multi && additions + removals > 0)
            UpdateGroupMembershipCount(memberId, MembershipCountMode::Joined,
                                       addIds.isEmpty() ? -1 : addIds.last().toInt(), 0, Now(), additions - removals);
    } catch (const std::exception& error) {
        AddToDebugLog("ChangeMembershipByAdministrator", "ERROR: %s", error);
        failed = true;
    }
    // A batch whose additions went through is taken to leave the member with a group, which saves
    // a query for each member.
    if (!batch || addIds.isEmpty() || failed)
        CheckMemberIsOrphan(memberId, -1);
    return !failed;
}

// A node that is neither checked nor unchecked goes into neither list, so that membership stays as
// it is. Unchecked groups are listed even if the member is not in them, and they count towards the
// prefetch limit: 2 checked and 9 unchecked make 11.
bool ChangeMembershipFromGroupTree(const GroupTreeView& tree, bool sendWelcome, bool batch)
{
    QStringList addIds;
    QStringList removeIds;
    for (const GroupTreeNode& node : tree.Nodes()) {
        if (node.GroupID < 0)
            continue;
        if (node.State == GroupCheckState::Checked)
            addIds << QString::number(node.GroupID);
        else if (node.State == GroupCheckState::Unchecked)
            removeIds << QString::number(node.GroupID);
    }
    return ChangeMembershipByAdministrator(addIds, removeIds, sendWelcome, batch);
}

bool AddCurrentMemberToGroup(const QString& groupName, bool batch)
{
    const int groupId = GetGroupIDByName(groupName, false, true, false);
    // No membership row may point at a group that does not exist.
    if (groupId < 0)
        return false;
    // With a single ID the join updates the member's count directly, and the prefetch is not used
    // even in a batch.
    return ChangeMembershipByAdministrator({QString::number(groupId)}, {}, false, batch);
}
