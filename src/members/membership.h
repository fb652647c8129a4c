#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

// One member's memberships: joining and leaving one group, the member's own count of groups, members left without
// any group, and the removal of a member from the list. Member ID -999 means the current row of the members cursor.

inline constexpr int kCurrentMember = -999;

/// The results of joining or leaving a group.
enum MembershipResult : int { MembershipDone = 0, MembershipUnchanged = 1, MembershipError = 2 };

/// Why a member leaves: shared with the removed-members list and the statistics.
enum RemovalReason : int { RemovedByAdministrator = -9, Unsubscribed = -1, Undeliverable = 9, AddressChanged = -999 };

/// How UpdateGroupMembershipCount changes the member's count of groups.
enum class MembershipCountMode { Joined = 0, Left = 1, Recount = 2 };

struct JoinGroup {
    QString InsertionInfo;  ///< The change reason of the membership.
    DateTime Date;          ///< 0 for now.
    bool ShowErrors = false;
    bool UpdateStatistics = false;
    bool SendWelcome = false;
    QString SubscribeMessageFile;  ///< The message that asked for the membership, kept with it.
    bool UpdateMembershipCount = true;
    bool UpdateGroupCount = true;
    /// The member row was written for this membership alone and already counts it (GroupMembership 1,
    /// LastGroupJoined this group): only the member's history row of joining is left to write.
    bool MemberCountsSet = false;
};

struct LeaveGroup {
    int Reason = RemovedByAdministrator;
    DateTime Date;
    bool ShowErrors = false;
    bool AddToRemovedList = false;
    bool UpdateStatistics = false;
    bool CheckOrphan = false;
    bool UpdateMembershipCount = true;
    bool UpdateGroupCount = true;
};

/// 0 added, 1 already in the group, 2 error. Afterwards the member is current and the membership cursor stands on
/// the new row.
int AddUserToGroup(int memberId, int groupId, const JoinGroup& how = {});
/// 0 removed, 1 not in the group (or an error after which the user chose to go on), 2 error. The orphan check runs
/// also when the member was not in the group.
int RemoveUserFromGroup(int memberId, int groupId, const LeaveGroup& how = {});

/// The member's number of groups, or -1; groupId gets one of them, or -1.
int GetMemberGroupCount(int memberId, int& groupId);
/// Recounts the current member's groups into GroupMembership and LastGroupJoined, without history.
void RecountCurrentMemberGroups();
/// Brings the member's GroupMembership and LastGroupJoined up to date. Raises "User not found".
void UpdateGroupMembershipCount(int memberId, MembershipCountMode mode, int groupId, int historyCode, DateTime date,
                                int count = 1);

/// Sets the member's count of groups from its memberships, or removes it from the list when it has none.
void CheckMemberGroupMembership(int memberId, int historyCode, int detailId);
/// Removes the member from the list as one without any group.
void RemoveOrphanMember(int memberId, int historyCode, bool addToRemovedList);
/// The same, only when the member has no membership at all.
void RemoveMemberIfOrphan(int memberId, int historyCode, bool addToRemovedList);
inline void CheckMemberIsOrphan(int memberId, int historyCode, bool addToRemovedList = true)
{
    RemoveMemberIfOrphan(memberId, historyCode, addToRemovedList);
}

/// Removes the current member from every group and then from the list. On a failure nothing of this call stays.
/// addToRemovedList: the address goes to the removed list, as it does for every person who leaves.
bool RemoveCurrentMemberAndSubbedGroups(int reason, const QString& logText, bool showErrors, DateTime date,
                                        int historyCode, bool updateStatistics, bool addToRemovedList = true);
/// Deletes the current member, with its custom values and pending rows, and writes its history row when the code
/// is 0 or more.
void DeleteCurrentMemberRecord(int historyCode, int reason, const QString& logText, DateTime date,
                               const QString& groupList, bool addToRemovedList);

DateTime GetMemberGroupJoinDate(int memberId, const QString& groupName);
void SetMemberGroupJoinDate(int memberId, const QString& groupName, DateTime date);

/// Removes the current member by the action chosen: -1 unsubscribe, 9 undeliverable, else deletion.
bool RemoveCurrentMemberByAction(int action);
bool RemoveMemberByAddress(const TSmtpAddress& address, int action);

/// Deletes the sending tasks that are bound to the member, or to the member in one group.
void DeleteMemberSendTasks(int memberId);
void DeleteMemberGroupSendTasks(int memberId, int groupId);
/// The tasks of the member with the address, or of a single recipient of that address; true when it is a member.
bool DeletePendingTasksForAddress(const TSmtpAddress& address);
