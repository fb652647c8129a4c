#pragma once

#include <QString>

class GroupTreeView;
class TVtjvCheckTreeView;

// The routines that show the group dialogs and act on their answers.

/// Shows "Bulk Group Addition" and creates the groups of its lines, nesting the sub-groups. True when OK was
/// pressed.
bool PromptBulkAddGroups();

/// What the group edit dialog is opened with.
struct GroupEditRequest {
    GroupTreeView* Tree = nullptr;
    /// The group to edit; empty to create one.
    QString GroupName;
    bool MemberSendingAvailable = false;
    bool ShowMessagesPage = false;
    /// A new group goes below the tree's selected group.
    bool AsSubGroup = false;
    bool DoubleOptOutAvailable = false;
    bool DoubleOptInAvailable = false;
};

/// Edits or creates a group; the group's name once it is saved, empty when cancelled or when saving failed.
QString EditOrCreateGroup(const GroupEditRequest& request);
/// True when the group was saved.
bool PromptToEditGroup(GroupTreeView* tree, const QString& groupName, bool memberSendingAvailable,
                       bool showMessagesPage, bool doubleOptOutAvailable, bool doubleOptInAvailable);
/// The new group's name; empty when none was created.
QString PromptToCreateGroup(GroupTreeView* tree, bool memberSendingAvailable, bool asSubGroup,
                            bool doubleOptOutAvailable, bool doubleOptInAvailable);

/// The switches that the group dialogs are opened with.
struct GroupDialogOptions {
    bool SubscribeDoubleOptIn = false;
    bool UnsubscribeDoubleOptIn = false;
    bool AllowMemberSending = false;
    /// The edit dialog opens on the group's automated messages.
    bool ShowMessagesPage = false;
};
/// The switches as the settings have them.
GroupDialogOptions SettingsGroupDialogOptions();

// The group dialogs as the windows' commands open them; each raises on a failure.
/// A new group in the tree (null without one); with subGroup below the tree's selected group.
void CreateGroupInTree(GroupTreeView* tree, bool subGroup, const GroupDialogOptions& options);
/// Edits the named group; the tree, when given, shows its new name.
void EditGroupInTree(const QString& group, GroupTreeView* tree, const GroupDialogOptions& options);
/// Asks and deletes the tree's checked groups, or its selected one.
void DeleteTreeGroups(GroupTreeView& tree);
/// Runs a group tree's command that opens a group dialog ("actEditGroup" and "actNewSubGroup" on the selected
/// group, "actDeleteGroup", "actNewGroup", "actGroupsFindGroup"), with the settings' switches; a failure is shown.
/// Another command does nothing.
void RunGroupTreeDialogCommand(const QString& action, GroupTreeView& view, TVtjvCheckTreeView& tree);
