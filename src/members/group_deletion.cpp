/*
 * Deletes a group by moving its memberships to another group or removing them; the group's own
 * record stays and is marked as deleted. DeleteGroup turns names into IDs and shows errors, and
 * DeleteGroupByID does the work in a fixed order: read the members, change the rows, adjust the
 * counts, mark the group, check each former member. The members must be read first, because
 * afterwards the rows no longer tell who belonged to the group. A failure before the member check
 * is raised as an exception, while one during it is shown and gives false.
 */
#include "members/group_deletion.h"

#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/group_table.h"
#include "database/tables/link_table.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/group_counts.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/group_sql.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "members/statistics.h"
#include "members/statistics_transaction.h"

namespace {

constexpr int kGroupDeletedHistory = HistoryCode::AdminDeletedGroup;
constexpr int kMovedToGroupHistory = HistoryCode::AdminMovedMembers;
constexpr int kRemovedFromGroupHistory = HistoryCode::AdminDeletedMember;
// The number of members checked between two commits, which bounds the size of one transaction.
constexpr int kCommitEvery = 5000;

// Fetches the IDs as a single text such as "5,8,13" and splits it. An empty text gives an empty
// list.
QList<int> MembersOfGroup(int id)
{
    QList<int> ids;
    const QString joined =
        dmQV()
            .DBQV
            .QueryValue(QStringLiteral("SELECT group_concat(\"UserID\", ',') FROM qvn_link WHERE \"GroupID\" = ?"),
                        {id})
            .AsString();
    for (const QString& item : joined.split(',', Qt::SkipEmptyParts))
        ids << item.toInt();
    return ids;
}

/// Runs a statement of the move or removal; a statement that the user stopped is undone, and counts as failed, so
/// that the group is not marked deleted while memberships remain.
qint64 RunStep(const GroupStatement& statement, const char* failure)
{
    const StatementResult result = RunGroupStatement(statement);
    if (!result.Done())
        throw EError(failure);
    return result.RowsAffected;
}

/// Moves or removes the memberships; both statements of a move stand or fall together. Gives the rows moved.
qint64 MoveOrRemoveMemberships(int id, int moveToId)
{
    TdmQV& dm = dmQV();
    const QString links = GroupSqlTable(Link::kTable);
    const QString groupField = GroupSqlField("GroupID");
    const QString userField = GroupSqlField("UserID");
    Savepoint savepoint(dm.DBQV);
    qint64 moved = 0;
    if (moveToId != -1) {
        // Members who are already in the destination lose their old row first, or the update would
        // give them two rows for one group. With members 1, 2 and 3 here and 3 also there, the row
        // of 3 is deleted and the update moves 2 rows.
        RunStep({.Sql = Format("DELETE FROM %s WHERE (%s=%d) AND (%s IN (SELECT %s FROM %s WHERE %s=%d))", links,
                               groupField, id, userField, userField, links, groupField, moveToId)},
                "Failed while updating contacts already in destination group");
        moved = RunStep({.Sql = Format("UPDATE %s SET %s=%d WHERE %s=%d", links, groupField, moveToId, groupField, id),
                         .Refresh = &dm.tblLinks},
                        "Deletion via SQL failed");
    } else {
        RunStep({.Sql = Format("DELETE FROM %s WHERE %s=%d", links, groupField, id), .Refresh = &dm.tblLinks},
                "Deletion via SQL failed");
    }
    // Reached only when every step succeeded, since RunStep raises otherwise.
    savepoint.Release();
    return moved;
}

void MarkGroupDeleted(int id)
{
    Table& groups = dmQV().tblGroups;
    FilterNonDeletedGroups(false);
    // A group that is already marked is refused like one that is missing, so a second deletion
    // fails here.
    if (!groups.FindId(id) || groups.Get(Group::GroupDeleted))
        throw EError("Could not locate group to delete!");
    // Kept from before the mark is added, because the display information is dropped under the old
    // name.
    const QString name = groups.Get(Group::Group);
    groups.Edit();
    if (!name.contains(kDeletedMark))
        groups.Set(Group::Group, name + kDeletedMark);
    groups.Set(Group::GroupDeleted, true);
    groups.Set(Group::Locked, true);
    groups.Set(Group::MemberCount, 0);
    groups.Post();
    ClearGroupNameCaches(true);
    InvalidateGroupDisplayInfo(name);
}

/// Brings the member counts of the former members up to date; those without a group leave the list.
void CheckFormerMembers(const QList<int>& members, int id, int moveToId)
{
    const bool moving = moveToId != -1;
    const qint64 total = members.size();
    StartListTransaction();
    try {
        for (qint64 i = 0; i < total; ++i) {
            // A cancel ends the checks only. The memberships are already changed and the group is
            // already marked by then.
            if (!UpdateProgress({.Caption = "Checking Group Membership",
                                 .Message = Format("Checking group membership for address %d", i + 1),
                                 .Position = i,
                                 .Total = total}))
                throw EError("Group deletion cancelled by user");
            // The history entry names the destination for a move and the deleted group for a
            // removal.
            CheckMemberGroupMembership(members[i], moving ? kMovedToGroupHistory : kRemovedFromGroupHistory,
                                       moving ? moveToId : id);
            // This is true for i = 0 too, so the first member is committed alone, and the next
            // commits follow the 5001st and the 10001st member.
            if (i % kCommitEvery == 0) {
                CommitListTransaction();
                StartListTransaction();
            }
        }
    } catch (...) {
        // The checks made so far are kept rather than rolled back, and the exception goes on to
        // DeleteGroupByID, which shows it.
        CommitListTransaction();
        throw;
    }
    CommitListTransaction();
}

}  // namespace

bool DeleteGroup(const QString& name, const QString& moveToName, bool refreshTrees)
{
    // Nothing is done, and that counts as success. Different names that lead to one ID are caught
    // by DeleteGroupByID.
    if (name == moveToName)
        return true;
    try {
        int moveToId = -1;
        // An empty destination leaves the ID at -1, which means that the memberships are removed
        // instead of moved.
        if (!moveToName.isEmpty()) {
            moveToId = GetGroupIDByName(moveToName, false, true, false);
            if (moveToId < 0)
                throw EError("The group to move entries to could not located.");
        }
        const int id = GetGroupIDByName(name, false, true, false);
        if (id < 0)
            throw EError("The group to delete could not located.");
        return DeleteGroupByID(id, moveToId, refreshTrees);
    } catch (const std::exception& error) {
        ShowError(Format("An error was encountered deleting the group, %s: %s", name, error));
        return false;
    }
}

bool DeleteGroupByID(int id, int moveToId, bool refreshTrees)
{
    // Moving a group onto itself would remove every membership and then every member without another group.
    if (id == moveToId)
        return true;
    const auto hourglass = ShowHourglass();
    TdmQV& dm = dmQV();
    QList<int> members;
    try {
        members = MembersOfGroup(id);
    } catch (const std::exception&) {
        throw EError("Error encountered filtering table by specified Group");
    }
    const qint64 moved = MoveOrRemoveMemberships(id, moveToId);
    // The net change of memberships: 3 members of whom 1 was already in the destination give 2 - 3
    // = -1, and a removal gives -3. The destination's count then grows by the 2 rows that really
    // moved.
    AddDisplayedMovement(static_cast<int>(moved - members.size()));
    AdjustGroupMemberCount(moveToId, static_cast<int>(moved));
    MarkGroupDeleted(id);
    // Today's statistics rows carry the groups' new sizes.
    AddMembershipStatistic(MembershipEvent::DayCheck, id);
    if (moveToId != -1)
        AddMembershipStatistic(MembershipEvent::DayCheck, moveToId);

    bool result = false;
    {
        const ProgressScope progress(members.size() > 100 ? ProgressScope::WithBeep : ProgressScope::Quietly);
        try {
            CheckFormerMembers(members, id, moveToId);
            if (refreshTrees)
                RefreshGroupLists(true);
            // Written only after every former member was checked, so a cancelled or failed check
            // leaves no such entry.
            AddToListHistory(kGroupDeletedHistory, {}, id);
            result = true;
        } catch (const std::exception& error) {
            SetProgressError();
            ShowError(Format("An error was encountered deleting the group: %s", error));
        }
    }
    // This and the refresh below run whether or not the member check succeeded.
    CheckStatisticsDayChange();
    if (dm.tblLinks.Active())
        dm.tblLinks.Refresh();
    return result;
}
