#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The groups of one member.

/// The member's group IDs, in the order of its memberships.
QList<int> GetMemberGroupIDList(int memberId);
/// The same as a comma text.
QString GetMemberGroupIDs(int memberId);
/// The names of the member's groups; sorted unless asked to keep the order of the memberships.
QStringList GetMemberGroupNameList(int memberId, bool sorted = true);
QString GetMemberGroupNames(int memberId);
/// The name of the group that the current member joined last when it has one group, else all its group names.
QString GetCurrentMemberGroupName();
/// The group names of the member with the address; empty when it is no member.
QString GetGroupNamesOfAddress(const QString& address);
/// The group of the member's first membership; -1 when it has none.
int GetFirstGroupIDOfMember(int memberId);
int GetFirstGroupIDOfCurrentMember();
/// The address is a member and, unless the group is all groups, a member of that group.
bool IsAddressInGroup(const QString& address, const QString& group);
