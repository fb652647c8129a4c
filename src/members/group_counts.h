#pragma once

#include <QList>
#include <QString>

class GroupTreeView;

/// The special delta of AdjustGroupMemberCount that recounts the group instead.
inline constexpr int kRecountGroup = -191919191;

/// With recount the membership rows are counted; otherwise the stored count of a group that is not deleted, or 0.
int GetGroupMemberCount(int groupId, bool recount);
/// Adds to the stored count of a group that is not deleted, never below 0; a positive delta is a join now. Never
/// raises. The stored count read without recount includes the adjustments that wait.
void AdjustGroupMemberCount(int groupId, int delta);
/// Inside the list's transaction the adjustments wait in memory until just before the commit, which writes them
/// here; a rollback discards them.
void SavePendingGroupCounts();
void DiscardPendingGroupCounts();
/// Sets every group's stored count from its membership rows; false when the user cancelled.
bool UpdateMembershipCountsForAllGroups();
/// Recounts the group of every node that is checked or unchecked.
void RecountGroupsOfTree(const GroupTreeView& tree);

/// Counts the membership rows of each group, for all members or for the given ones, for the look-ups below.
bool OpenGroupMemberCountQuery(const QList<int>& memberIds = {});
int GetGroupMemberCountFromQuery(int groupId);
void CloseGroupMemberCountQuery();

/// Counts one sent message on the groups of a comma list, or on every group for all groups.
void IncrementGroupSentCount(const QString& groups, bool membersMessage);
void IncrementSentCountOfCheckedGroups(const GroupTreeView& tree, bool membersMessage);
