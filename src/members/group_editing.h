#pragma once

#include "foundation/smtp_address.h"

#include <QString>

class GroupTreeView;

/// The settings of a group as the group dialog and the automatic processing give them.
struct GroupValues {
    QString Name;
    QString Description;
    TSmtpAddress ReplyAddress;
    bool UsersCanSendTo = true;
    bool Locked = false;
    // The modes of the automated messages: the group dialog's choices, stored as they come.
    int SubscribeAck = 0;
    int UnsubscribeAck = 0;
    int WelcomeMessage = 0;
    int Reminder = 0;
    int DoubleOptIn = 0;
    int DoubleOptOut = 0;
    /// The tree that the user works in; may be null.
    GroupTreeView* Tree = nullptr;
    /// For a creation: the user is at the screen, and is told what went wrong. Otherwise LastErrorText says it.
    bool Interactive = false;
    /// For a creation: the new group becomes a child of the group selected in the tree.
    bool AsSubGroup = false;
};

/// Creates a group, or revives a deleted one of the same name in its old row; gives its ID, or -1.
int CreateGroup(const GroupValues& group);
/// Rewrites the group on which the groups cursor stands; gives whether the row was saved.
bool ModifyGroup(const GroupValues& group);
/// Gives a group a parent, or puts it at the top for a parent ID below 1. Failure leaves the reason in LastErrorText.
bool SetGroupParent(const QString& name, int parentId);
/// The same with the parent's name; an unknown parent puts the group at the top.
bool SetGroupParentByName(const QString& name, const QString& parentName);

/// The default group of the settings, else "General", which is created when it is missing.
int GetDefaultGroupID();
QString GetDefaultGroupName();
/// The group of members whose memberships were lost, created on first use.
int GetOrphanedMembersGroupID();
