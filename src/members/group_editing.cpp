/*
 * Creates, revives, rewrites and re-parents rows of the groups table, and falls back on built-in
 * groups when a wanted one is missing. The work goes through one shared groups cursor: a name
 * look-up or the caller puts it on a row, the fields are set between Edit or Append and Post, and
 * trees and caches follow after the save. Creating and re-parenting put the text of a caught error
 * in LastErrorText, while a failed modification is shown to the user and logged.
 */
#include "members/group_editing.h"

#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/group_table.h"
#include "foundation/debug_log.h"
#include "foundation/last_error.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "members/group_information.h"
#include "members/group_message_files.h"
#include "members/group_name_rules.h"
#include "members/group_names.h"
#include "members/group_tree_view.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

constexpr int kGroupCreatedHistory = HistoryCode::AdminCreatedGroup;

// Sets fields on the row in hand without opening or saving it, so the caller must have called Edit
// or Append before and must Post afterwards.
void WriteGroupValues(Table& groups, const GroupValues& group)
{
    groups.Set(Group::ReplyEmail, group.ReplyAddress.Address);
    groups.Set(Group::ReplyName, group.ReplyAddress.Name);
}

void NoteReminderMode(int reminderMode)
{
    // Known to be yes once a group sends reminders; any other change leaves it to be looked up again.
    dmQV().AnyGroupSendsRemindersCache = reminderMode == 1 ? 2 : 0;
}

/// Adds the new group to the tree the user works in, checked, and to the main window's tree.
void AddTreeNodes(const GroupValues& group, const QString& name, int id, int parentId)
{
    // The main tree can be the very tree the user works in. It is then skipped here and gets its
    // node below, so that the group does not appear in it twice.
    GroupTreeView* mainTree = Instance<MainGroupTree>().View;
    if (group.Tree && group.Tree != mainTree)
        group.Tree->AddGroupNode(name, id, parentId, true, true);
    if (mainTree)
        mainTree->AddGroupNode(name, id, parentId, false, group.Tree == mainTree);
}

// Values not named here keep their defaults: no tree, so the group lands at the top, and not
// interactive, so a failure shows no message and comes back as -1.
int CreateDefaultGroup(const QString& name, const QString& description)
{
    return CreateGroup({.Name = name, .Description = description, .UsersCanSendTo = true});
}

}  // namespace

int CreateGroup(const GroupValues& group)
{
    QString name = group.Name.trimmed();
    // Outside the dialog a name gets a capital first letter, "news" becoming "News"; a user's own
    // spelling stays. The test for an empty name is needed because there would be no first
    // character to change.
    if (!group.Interactive && !name.isEmpty())
        name[0] = name[0].toUpper();
    if (name.isEmpty())
        return -1;
    if (!IsValidGroupName(name, group.Interactive, false, true)) {
        LastErrorText() = Format("The specified group, %s, is not validly formatted", name);
        return -1;
    }
    // -1 stands for no parent and stays when the tree is missing or has no group selected.
    int parentId = -1;
    if (group.AsSubGroup && group.Tree && group.Tree->SelectedGroupID() >= 0)
        parentId = group.Tree->SelectedGroupID();

    Table& groups = dmQV().tblGroups;
    try {
        const int existing = GetGroupIDByName(name, false, false, true);
        // The deleted flag is read from the row on which the look-up left the cursor, so nothing
        // may move the cursor in between. When no row was found, the flag is not read.
        const bool revive = existing >= 0 && groups.Get(Group::GroupDeleted);
        if (existing >= 0 && !revive) {
            LastErrorText() = Format("Group, %s, already exists", name);
            return -1;
        }
        if (revive)
            groups.Edit();
        else
            groups.Append();
        groups.Set(Group::Group, name);
        groups.Set(Group::CategoryIndex, parentId);
        groups.Set(Group::Description, group.Description);
        groups.Set(Group::GroupDeleted, false);
        groups.Set(Group::CreationDate, Now());
        groups.Set(Group::Locked, group.Locked);
        // A revived row still holds the counts and dates from before its deletion, so they are set
        // back here: a group deleted after 12 admin messages starts again at 0.
        groups.Set(Group::MemberCount, 0);
        groups.Set(Group::LastJoinDate, DateTime());
        groups.Set(Group::AdminSentDate, DateTime());
        groups.Set(Group::AdminSentCount, 0);
        groups.Set(Group::UserSentDate, DateTime());
        groups.Set(Group::UserSentCount, 0);
        groups.Set(Group::UsersCanSendTo, group.UsersCanSendTo);
        WriteGroupValues(groups, group);
        groups.Set(Group::SendWelcomeMessage, group.WelcomeMessage);
        groups.Set(Group::SendSubscribeAck, group.SubscribeAck);
        groups.Set(Group::SendUnsubscribeAck, group.UnsubscribeAck);
        groups.Set(Group::SendDoubleOptIn, group.DoubleOptIn);
        groups.Set(Group::SendDoubleOptOut, group.DoubleOptOut);
        groups.Set(Group::SendReminder, group.Reminder);
        NoteReminderMode(group.Reminder);
        groups.Post();

        // Reviving inserts nothing, so the ID comes from the look-up; for a new row it is known
        // after Post and not before.
        const int id = revive ? existing : static_cast<int>(groups.LastInsertId());
        MoveNewGroupMessageFiles(id);
        AddToListHistory(kGroupCreatedHistory, {}, id);
        RefreshGroupLists(false);
        AddTreeNodes(group, name, id, parentId);
        // A display of this name before the group existed may have cached the picture for an
        // unknown group. Dropping that entry makes the next display read the new row.
        InvalidateGroupDisplayInfo(name);
        GroupLookupCache().Store(name, id);
        return id;
    } catch (const std::exception& error) {
        // An error before Post has finished leaves the row open, and the shared cursor must not
        // stay that way. An error in the later steps finds it closed, with nothing to cancel.
        if (groups.State() == CursorState::Edit || groups.State() == CursorState::Insert)
            groups.Cancel();
        LastErrorText() = ErrorText(error);
        if (group.Interactive)
            ShowError(Format("An error was encountered creating the group, %s:\r\n\r\n%s", name, error));
        return -1;
    }
}

bool ModifyGroup(const GroupValues& group)
{
    Table& groups = dmQV().tblGroups;
    const QString newName = group.Name.trimmed();
    try {
        // Read before the new name overwrites it, because the trees find their nodes by the old
        // one.
        const QString oldName = groups.Get(Group::Group);
        groups.Edit();
        groups.Set(Group::Group, newName);
        groups.Set(Group::Description, group.Description);
        WriteGroupValues(groups, group);
        groups.Set(Group::Locked, group.Locked);
        groups.Set(Group::UsersCanSendTo, group.UsersCanSendTo);
        groups.Set(Group::SendSubscribeAck, group.SubscribeAck);
        groups.Set(Group::SendUnsubscribeAck, group.UnsubscribeAck);
        groups.Set(Group::SendWelcomeMessage, group.WelcomeMessage);
        groups.Set(Group::SendReminder, group.Reminder);
        groups.Set(Group::SendDoubleOptIn, group.DoubleOptIn);
        groups.Set(Group::SendDoubleOptOut, group.DoubleOptOut);
        NoteReminderMode(group.Reminder);
        groups.Post();
        if (oldName != newName) {
            GroupTreeView* mainTree = Instance<MainGroupTree>().View;
            if (mainTree)
                mainTree->RenameNodes(oldName, newName);
            // When the user's tree is the main tree, its nodes have already been renamed above.
            if (group.Tree && group.Tree != mainTree)
                group.Tree->RenameNodes(oldName, newName);
        }
        InvalidateGroupDisplayInfo(newName);
        return true;
    } catch (const std::exception& error) {
        ShowError(Format("An error was encountered modifying the group, %s.", newName));
        AddToDebugLog("ModifyGroup", "ERROR: %s", error);
        return false;
    }
}

bool SetGroupParent(const QString& name, int parentId)
{
    try {
        if (GetGroupIDByName(name, false, true, true) < 0) {
            LastErrorText() = QStringLiteral("Unknown group: ") + name;
            return false;
        }
        Table& groups = dmQV().tblGroups;
        // Edit works on the row under the cursor, which the look-up above has placed on the child
        // group.
        groups.Edit();
        groups.Set(Group::CategoryIndex, parentId);
        groups.Post();
        return true;
    } catch (const std::exception& error) {
        LastErrorText() = ErrorText(error);
        if (dmQV().tblGroups.State() == CursorState::Edit)
            dmQV().tblGroups.Cancel();
        return false;
    }
}

bool SetGroupParentByName(const QString& name, const QString& parentName)
{
    // A parent name that is not found comes back as a negative number, which is stored just as
    // CreateGroup stores -1 for a group at the top.
    return SetGroupParent(name, GetGroupIDByName(parentName, false, true, false));
}

int GetDefaultGroupID()
{
    // The steps stop at the first ID of 0 or more. The result can still be -1 when the creation
    // fails, so callers have to allow for it.
    int id = GetGroupIDByName(Instance<TDatabaseSettings>().GetDefaultGroup(), false, true, false);
    if (id < 0)
        id = GetGroupIDByName(QStringLiteral("General"), false, true, false);
    if (id < 0)
        id = CreateDefaultGroup(QStringLiteral("General"), QStringLiteral("The default Quorvane group"));
    return id;
}

QString GetDefaultGroupName()
{
    // Asking for the name can create a group, because GetDefaultGroupID runs first.
    return GetGroupNameByID(GetDefaultGroupID(), true);
}

int GetOrphanedMembersGroupID()
{
    const QString name = QStringLiteral("Orphaned_Members");
    const int id = GetGroupIDByName(name, false, true, false);
    if (id >= 0)
        return id;
    // If a deleted row of this name exists, CreateGroup revives it rather than adding a second
    // one.
    return CreateDefaultGroup(name,
                              QStringLiteral("Members that are no longer associated with any group (due to processing "
                                             "error)"));
}
