#pragma once

#include <QString>
#include <QStringList>

class GroupTreeView;

/// Makes the current member a member of exactly the named groups (the default group when none remains), and then
/// removes it from the list when it has no group left.
bool SetCurrentMemberGroups(const QString& names, const QString& insertionInfo, bool sendWelcome, bool allowLocked,
                            int groupAction, bool addHistory, const QString& subscribeMessageFile = {});
/// Adds the current member to some groups and removes it from others, as the administrator asked. A batch leaves the
/// groups' member counts to its caller, which recounts them afterwards.
bool ChangeMembershipByAdministrator(const QStringList& addIds, const QStringList& removeIds, bool sendWelcome,
                                     bool batch);
/// The same from a tree of groups: checked nodes are added, unchecked ones removed, grayed ones left alone.
bool ChangeMembershipFromGroupTree(const GroupTreeView& tree, bool sendWelcome, bool batch);
/// Adds the current member to one existing group; false for a group that does not exist.
bool AddCurrentMemberToGroup(const QString& groupName, bool batch);
