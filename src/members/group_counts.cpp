/*
 * Keeps the stored member counts and sent-message counts of the groups up to date. Membership
 * changes arrive as deltas: outside the list's transaction they are written at once, inside it
 * they add up in a shared map until SavePendingGroupCounts writes them or
 * DiscardPendingGroupCounts drops them. Where a delta is not enough the membership rows are
 * counted, for one group by a recount or for all by one query, whose results stay in a second
 * shared map until it is closed. Writing moves the cursor of the shared groups table, and database
 * errors are logged rather than raised.
 */
#include "members/group_counts.h"

#include "database/data_module.h"
#include "database/tables/group_table.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/group_tree_view.h"
#include "members/statistics.h"
#include "members/statistics_transaction.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

/// The membership rows of each group, as the count query gave them.
struct GroupMemberCounts {
    // Row counts by group ID. A group without rows has no entry, which the look-up reads as 0.
    QHash<int, int> Counts;
    bool Open = false;
};

/// The changes of the groups' stored counts within the list's transaction, written just before each commit: one
/// write of a group for a whole block of an import rather than one for each member.
struct PendingGroupCounts {
    struct Change {
        // The net sum of the block: two joins and one departure give 1, and one of each gives 0.
        int Delta = 0;
        DateTime LastJoin;  ///< Of the last join; 0 when none.
    };
    QHash<int, Change> Changes;
};

PendingGroupCounts& Pending()
{
    return Instance<PendingGroupCounts>();
}

// Adds delta to the group's stored count, or replaces the count by the number of rows for
// kRecountGroup. A group that is not found or is deleted is left alone. A zero lastJoin keeps the
// stored join date.
void WriteGroupMemberCount(int groupId, int delta, DateTime lastJoin)
{
    Table& groups = dmQV().tblGroups;
    try {
        // The search is skipped when the table already stands on the group. The test for an empty
        // table comes first, so that no field is read without a record.
        if (!(!groups.IsEmpty() && groups.Get(Group::Index) == groupId) && !groups.FindId(groupId))
            return;
        if (groups.Get(Group::GroupDeleted))
            return;
        groups.Edit();
        if (!lastJoin.IsZero())
            groups.Set(Group::LastJoinDate, lastJoin);
        const int count =
            delta == kRecountGroup ? GetGroupMemberCount(groupId, true) : groups.Get(Group::MemberCount) + delta;
        // Has to be worked out before the new count is set, as it compares with the old one. It is
        // never true for an ordinary delta.
        const bool recounted = delta == kRecountGroup && std::max(0, count) != groups.Get(Group::MemberCount);
        // Stops at zero: a stored 2 with a delta of -5 becomes 0.
        groups.Set(Group::MemberCount, std::max(0, count));
        groups.Post();
        InvalidateGroupDisplayInfo(groups.Get(Group::Group));
        // A count that was wrong was wrong in today's statistics too.
        if (recounted)
            AddMembershipStatistic(MembershipEvent::DayCheck, groupId);
    } catch (const std::exception& error) {
        // An edit left open would keep the shared table in its edit state for whoever uses it
        // next.
        if (groups.State() == CursorState::Edit)
            groups.Cancel();
        AddToDebugLog("AdjustGroupMemberCount", "ERROR: %s", error);
    }
}

// Changes the record that is current. Errors pass to the caller, which cancels the open edit.
void IncrementSentCount(Table& groups, bool membersMessage)
{
    groups.Edit();
    if (membersMessage) {
        groups.Set(Group::UserSentCount, groups.Get(Group::UserSentCount) + 1);
        groups.Set(Group::UserSentDate, Now());
    } else {
        groups.Set(Group::AdminSentCount, groups.Get(Group::AdminSentCount) + 1);
        groups.Set(Group::AdminSentDate, Now());
    }
    groups.Post();
}

}  // namespace

// An error is logged and gives 0, the same answer as for a group without members.
int GetGroupMemberCount(int groupId, bool recount)
{
    TdmQV& dm = dmQV();
    try {
        if (recount)
            return static_cast<int>(
                dm.DBQV.QueryValue(QStringLiteral("SELECT COUNT(*) FROM qvn_link WHERE \"GroupID\" = ?"), {groupId})
                    .AsInteger());
        const int stored = dm.DBQV
                               .QueryValue(QStringLiteral("SELECT \"MemberCount\" FROM qvn_grps WHERE \"Index\" = ? "
                                                          "AND \"GroupDeleted\" = 0"),
                                           {groupId})
                               .AsInt();
        // A stored 10 with a waiting delta of -3 reads as 7, cut off at zero just as the later
        // write will be. The recount above adds no waiting delta, because the rows already show
        // those changes.
        const auto pending = Pending().Changes.constFind(groupId);
        return pending == Pending().Changes.constEnd() ? stored : std::max(0, stored + pending->Delta);
    } catch (const std::exception& error) {
        AddToDebugLog("GetGroupMemberCount", "ERROR: %s", error);
        return 0;
    }
}

void AdjustGroupMemberCount(int groupId, int delta)
{
    // Lets a caller without a group pass -1 unchecked, as a deletion without a destination does.
    if (groupId < 0)
        return;
    // This test must come before the transaction branch, since the special value added to a
    // waiting sum would ruin it. A recount is therefore written at once even inside a transaction.
    if (delta == kRecountGroup) {
        // The membership rows hold the changes made so far.
        Pending().Changes.remove(groupId);
        WriteGroupMemberCount(groupId, delta, {});
        return;
    }
    if (StatisticsInTransaction()) {
        // The first change of a group creates its entry with a delta of 0 and no join. A later
        // departure lowers the sum but keeps the time of the last join.
        PendingGroupCounts::Change& change = Pending().Changes[groupId];
        change.Delta += delta;
        if (delta > 0)
            change.LastJoin = Now();
        return;
    }
    WriteGroupMemberCount(groupId, delta, delta > 0 ? Now() : DateTime());
}

void SavePendingGroupCounts()
{
    // Taking and emptying the map in one step means that the writes walk a list nobody else can
    // change, and that a second call finds nothing to add twice.
    const QHash<int, PendingGroupCounts::Change> changes = std::exchange(Pending().Changes, {});
    // Joins and departures that cancel out leave a delta of 0, yet the entry is still written for
    // its join date.
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        if (change->Delta != 0 || !change->LastJoin.IsZero())
            WriteGroupMemberCount(change.key(), change->Delta, change->LastJoin);
}

// The waiting changes never reached the stored counts, so forgetting them is enough.
void DiscardPendingGroupCounts()
{
    Pending().Changes.clear();
}

bool OpenGroupMemberCountQuery(const QList<int>& memberIds)
{
    GroupMemberCounts& counts = Instance<GroupMemberCounts>();
    counts.Counts.clear();
    try {
        Database& database = dmQV().DBQV;
        QString condition;
        if (!memberIds.isEmpty()) {
            // A selection of any size goes through a working table rather than one long IN list.
            database.Execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS group_count_members (id INTEGER "
                                            "PRIMARY KEY)"));
            // The temporary table can remain from an earlier call, so the former selection has to
            // go first.
            database.Execute(QStringLiteral("DELETE FROM temp.group_count_members"));
            // A member given twice is inserted once, as the ID is the primary key and duplicates
            // are ignored.
            for (int id : memberIds)
                database.Execute(QStringLiteral("INSERT OR IGNORE INTO temp.group_count_members VALUES (?)"), {id});
            condition = QStringLiteral(" WHERE \"UserID\" IN (SELECT id FROM temp.group_count_members)");
        }
        // All groups come back as one text of pairs: "3:12,7:40" means 12 rows for group 3 and 40
        // for group 7. The loop below splits it at the commas and then at the colons.
        const QString pairs =
            database
                .QueryValue("SELECT group_concat(\"GroupID\" || ':' || n, ',') FROM (SELECT \"GroupID\", "
                            "COUNT(\"UserID\") AS n FROM qvn_link" +
                            condition + " GROUP BY \"GroupID\")")
                .AsString();
        for (const QString& pair : pairs.split(',', Qt::SkipEmptyParts))
            counts.Counts.insert(pair.section(':', 0, 0).toInt(), pair.section(':', 1, 1).toInt());
        counts.Open = true;
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("OpenGroupMemberCountQuery", "ERROR: %s", error);
        return false;
    }
}

int GetGroupMemberCountFromQuery(int groupId)
{
    return Instance<GroupMemberCounts>().Counts.value(groupId, 0);
}

void CloseGroupMemberCountQuery()
{
    GroupMemberCounts& counts = Instance<GroupMemberCounts>();
    counts.Counts.clear();
    counts.Open = false;
}

// Takes the counts from a single query and writes only the records that differ. False stands for a
// cancel alone: an error is logged and ends the walk with true. Groups written before either keep
// their new counts.
bool UpdateMembershipCountsForAllGroups()
{
    constexpr char kTag[] = "UpdateMembershipCountsForAllGroups";
    AddToDebugLog(kTag, "Start");
    bool cancelled = false;
    {
        const ProgressScope progress;
        try {
            if (!OpenGroupMemberCountQuery())
                throw EError("Cannot generate group membership counts");
            FilterNonDeletedGroups(false);
            Table& groups = dmQV().tblGroups;
            const qint64 total = groups.RecordCount();
            qint64 index = 0;
            for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next(), ++index) {
                if (!UpdateProgress(
                        {.Caption = "Updating Group Membership Counts",
                         .Message = Format("Updating membership count for group: %s", groups.Get(Group::Group)),
                         .Position = index,
                         .Total = total})) {
                    cancelled = true;
                    break;
                }
                const int count = GetGroupMemberCountFromQuery(groups.Get(Group::Index));
                if (count != groups.Get(Group::MemberCount)) {
                    InvalidateGroupDisplayInfo(groups.Get(Group::Group));
                    groups.Edit();
                    groups.Set(Group::MemberCount, count);
                    groups.Post();
                }
            }
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "ERROR: %s", error);
        }
        // Reached after a full walk, a cancel and an error alike, so no old counts remain for a
        // later look-up.
        CloseGroupMemberCountQuery();
    }
    if (!cancelled)
        AddToDebugLog(kTag, "End");
    return !cancelled;
}

// Grayed nodes and nodes with a negative ID are passed over. Each recount runs its own count over
// the rows.
void RecountGroupsOfTree(const GroupTreeView& tree)
{
    const auto hourglass = ShowHourglass();
    for (const GroupTreeNode& node : tree.Nodes())
        if (node.State != GroupCheckState::Grayed && node.GroupID >= 0)
            AdjustGroupMemberCount(node.GroupID, kRecountGroup);
}

void IncrementGroupSentCount(const QString& groupText, bool membersMessage)
{
    Table& groups = dmQV().tblGroups;
    try {
        if (IsAllGroupsName(groupText, true) || groupText.contains(',')) {
            const bool all = IsAllGroupsName(groupText, true);
            const QStringList names = GroupNamesToList(groupText);
            FilterNonDeletedGroups(false);
            // Each record is visited once, so a name that appears twice in the list still counts
            // one message. Names match without regard to case.
            for (groups.First(); !groups.Eof() && !groups.IsEmpty(); groups.Next())
                if (all || names.contains(groups.Get(Group::Group), Qt::CaseInsensitive))
                    IncrementSentCount(groups, membersMessage);
        } else if (GetGroupIDByName(groupText, false, false, true) >= 0) {
            // Edits the current record, so it depends on the look-up in the condition having
            // placed the table on the group.
            IncrementSentCount(groups, membersMessage);
        }
    } catch (const std::exception& error) {
        if (groups.State() == CursorState::Edit)
            groups.Cancel();
        AddToDebugLog("IncrementGroupSentCount", "ERROR: %s", error);
    }
}

// Grayed nodes are not counted. Each checked node is found by its text, not by its ID.
void IncrementSentCountOfCheckedGroups(const GroupTreeView& tree, bool membersMessage)
{
    for (const GroupTreeNode& node : tree.Nodes())
        if (node.State == GroupCheckState::Checked)
            IncrementGroupSentCount(node.Text, membersMessage);
}
