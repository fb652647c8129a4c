/*
 * Opens the group dialogs and applies their answers to the groups table and the tree. Creating and
 * editing share EditOrCreateGroup, where an empty group name means a new group; the smaller
 * routines mainly fill in its request. Editing depends on the shared cursor of tblGroups:
 * LocateGroupForEdit places it, FillFromGroupRow reads the row under it, and the row is found
 * again by its ID before saving. RunGroupTreeDialogCommand picks the routine for a command name
 * and shows the exceptions that the others let through.
 */
#include "ui/members/group_dialogs.h"

#include "app/program_start.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables/group_table.h"
#include "foundation/date_routines.h"
#include "foundation/entry_list_rules.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/group_bulk_add.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/group_tree.h"
#include "members/group_tree_view.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/group_delete_dialog.h"
#include "ui/members/group_edit_dialog.h"
#include "ui/members/group_find_dialog.h"
#include "ui/members/group_membership_dialog.h"
#include "ui/members/group_select_dialog.h"

#include <QApplication>
#include <QCheckBox>

bool PromptBulkAddGroups()
{
    QStringList lines;
    if (!PromptToEditEntries(QApplication::activeWindow(), "Bulk Group Addition", EntryOption::KeepAsTyped, lines,
                             "Note: Add each group on a new line. You can prefix groups with a plus (+) to sub-group "
                             "them",
                             "Specify a list of groups to add to your mailing list:"))
        return false;
    const auto hourglass = ShowHourglass();
    // The tree is reloaded only if AddBulkGroups reports a result other than zero or false; the
    // function returns true either way.
    if (AddBulkGroups(ParseBulkGroupLines(lines)))
        Instance<MainWindowView>().ReloadGroupTree();
    return true;
}

namespace {

/// Locates the group by name, which leaves the groups cursor on it; shows the error when it is missing.
int LocateGroupForEdit(const QString& name)
{
    const int id = GetGroupIDByName(name, false, false, false);
    // The ID is tested first, so the deleted mark is read only when the cursor stands on a found
    // row. A group marked as deleted counts as missing.
    if (id < 0 || dmQV().tblGroups.Get(Group::GroupDeleted)) {
        ShowError(Format("The group, %s, could not be located.", name));
        return -1;
    }
    return id;
}

// Reads whatever row the cursor is on, so it must follow LocateGroupForEdit before anything else
// moves the cursor. The ID is only handed to the dialog and does not select the row.
void FillFromGroupRow(TdlgGroupEdit& dialog, const GroupEditRequest& request, int id)
{
    const Table& groups = dmQV().tblGroups;
    const QString name = groups.Get(Group::Group);
    dialog.SetNewGroup(false);
    dialog.SetGroupID(id);
    dialog.SetGroupName(name);
    dialog.memDescription->setPlainText(groups.Get(Group::Description));
    dialog.SetSubscribeAck(groups.Get(Group::SendSubscribeAck));
    dialog.SetUnsubscribeAck(groups.Get(Group::SendUnsubscribeAck));
    dialog.SetWelcomeMessage(groups.Get(Group::SendWelcomeMessage));
    dialog.SetReminderMessage(groups.Get(Group::SendReminder));
    // An unavailable double opt-in or opt-out starts at 0 in the dialog, whatever the row holds.
    dialog.SetSubscribeDoubleOpt(request.DoubleOptInAvailable ? groups.Get(Group::SendDoubleOptIn) : 0);
    dialog.SetUnsubscribeDoubleOpt(request.DoubleOptOutAvailable ? groups.Get(Group::SendDoubleOptOut) : 0);
    dialog.SetCustomReplyAddress(MakeSmtpAddress(groups.Get(Group::ReplyEmail), groups.Get(Group::ReplyName)));
    dialog.lblCreateDate->setText(FriendlyDateText(groups.Get(Group::CreationDate)));
    dialog.lblMembership->setText(
        FormatCountAndLastDate(groups.Get(Group::MemberCount), ", last joined ", groups.Get(Group::LastJoinDate)));
    dialog.lblAdminSent->setText(
        FormatCountAndLastDate(groups.Get(Group::AdminSentCount), ", last ", groups.Get(Group::AdminSentDate)));
    dialog.lblUserSent->setText(
        FormatCountAndLastDate(groups.Get(Group::UserSentCount), ", last ", groups.Get(Group::UserSentDate)));
    // The box shows the opposite of the stored value and is inverted again on saving: a locked
    // group gives a clear box, which saves as locked.
    dialog.chkNotLocked->setChecked(!groups.Get(Group::Locked));
    dialog.chkAllowUserSending->setChecked(groups.Get(Group::UsersCanSendTo));
    dialog.setWindowTitle(Format("Edit Group - %s", name));
}

void FillForNewGroup(TdlgGroupEdit& dialog)
{
    dialog.SetNewGroup(true);
    dialog.SetGroupID(-1);
    dialog.SetGroupName({});
    // These setters share one signature, so a loop over member pointers can reset them all. A
    // setter for a further message has to be added here as well, or a new group keeps the dialog's
    // initial value for it.
    for (auto setter : {&TdlgGroupEdit::SetSubscribeAck, &TdlgGroupEdit::SetUnsubscribeAck,
                        &TdlgGroupEdit::SetWelcomeMessage, &TdlgGroupEdit::SetReminderMessage,
                        &TdlgGroupEdit::SetSubscribeDoubleOpt, &TdlgGroupEdit::SetUnsubscribeDoubleOpt})
        (dialog.*setter)(0);
    dialog.SetCustomReplyAddress({});
    dialog.chkNotLocked->setChecked(true);
    dialog.chkAllowUserSending->setChecked(true);
    dialog.setWindowTitle("Create Group");
}

}  // namespace

// The name returned is the one entered in the dialog, so after a rename it differs from the
// request's. A cancel, a missing group and a failed save all give an empty string, and callers
// cannot tell them apart.
QString EditOrCreateGroup(const GroupEditRequest& request)
{
    const bool editing = !request.GroupName.isEmpty();
    int id = -1;
    // The look-up runs only when editing. It has already shown its error, so this returns without
    // a second message.
    if (editing && (id = LocateGroupForEdit(request.GroupName)) < 0)
        return {};
    TdlgGroupEdit dialog(QApplication::activeWindow());
    if (editing)
        FillFromGroupRow(dialog, request, id);
    else
        FillForNewGroup(dialog);
    dialog.SetDoubleOptInAvailable(request.DoubleOptInAvailable);
    dialog.SetDoubleOptOutAvailable(request.DoubleOptOutAvailable);
    // Disabling the box does not change its check mark; the saving code below uses the enabled
    // state to decide whether to trust it.
    dialog.chkAllowUserSending->setEnabled(request.MemberSendingAvailable);
    if (request.ShowMessagesPage)
        dialog.ShowMessagesPage();
    if (dialog.exec() != QDialog::Accepted)
        return {};

    // Surrounding spaces are cut from the name before it is saved and returned, so " News "
    // becomes "News".
    GroupValues values{.Name = dialog.edtGroupName->text().trimmed(),
                       .Description = dialog.memDescription->toPlainText(),
                       .ReplyAddress = dialog.GetCustomReplyAddress(),
                       .Locked = !dialog.chkNotLocked->isChecked(),
                       .SubscribeAck = dialog.SubscribeAck(),
                       .UnsubscribeAck = dialog.UnsubscribeAck(),
                       .WelcomeMessage = dialog.WelcomeMessage(),
                       .Reminder = dialog.ReminderMessage(),
                       .DoubleOptIn = dialog.SubscribeDoubleOpt(),
                       .DoubleOptOut = dialog.UnsubscribeDoubleOpt(),
                       .Tree = request.Tree};
    if (editing) {
        // The dialog's own look-ups (and those of the windows it opened) moved the groups cursor: find the group
        // again, so that the changes go to its row and no other.
        Table& groups = dmQV().tblGroups;
        // The deleted mark is tested again because the group may have been deleted while the
        // dialog was open.
        if (!groups.FindId(id) || groups.Get(Group::GroupDeleted)) {
            ShowError(Format("The group, %s, could not be located.", request.GroupName));
            return {};
        }
        // A disabled box was not the user's choice, so the row's value is kept. The row must
        // already be found again here, or the value would come from another group.
        values.UsersCanSendTo = dialog.chkAllowUserSending->isEnabled() ? dialog.chkAllowUserSending->isChecked()
                                                                        : groups.Get(Group::UsersCanSendTo);
        if (!ModifyGroup(values))
            return {};
    } else {
        // A new group has no row to fall back on, so the box counts even when disabled;
        // FillForNewGroup checked it.
        values.UsersCanSendTo = dialog.chkAllowUserSending->isChecked();
        values.Interactive = true;
        values.AsSubGroup = request.AsSubGroup;
        // A negative ID means that no group was created.
        if (CreateGroup(values) < 0)
            return {};
    }
    return values.Name;
}

// Takes the opt-out switch before the opt-in one, the reverse of their order in
// GroupDialogOptions. All four switches are bool, so swapped arguments would still compile.
bool PromptToEditGroup(GroupTreeView* tree, const QString& groupName, bool memberSendingAvailable,
                       bool showMessagesPage, bool doubleOptOutAvailable, bool doubleOptInAvailable)
{
    return !EditOrCreateGroup({.Tree = tree,
                               .GroupName = groupName,
                               .MemberSendingAvailable = memberSendingAvailable,
                               .ShowMessagesPage = showMessagesPage,
                               .DoubleOptOutAvailable = doubleOptOutAvailable,
                               .DoubleOptInAvailable = doubleOptInAvailable})
                .isEmpty();
}

// Leaves GroupName at its empty default, which is what makes EditOrCreateGroup create a group.
QString PromptToCreateGroup(GroupTreeView* tree, bool memberSendingAvailable, bool asSubGroup,
                            bool doubleOptOutAvailable, bool doubleOptInAvailable)
{
    return EditOrCreateGroup({.Tree = tree,
                              .MemberSendingAvailable = memberSendingAvailable,
                              .AsSubGroup = asSubGroup,
                              .DoubleOptOutAvailable = doubleOptOutAvailable,
                              .DoubleOptInAvailable = doubleOptInAvailable});
}

// Drops the new name, so the caller does not learn whether the user cancelled.
void CreateGroupInTree(GroupTreeView* tree, bool subGroup, const GroupDialogOptions& options)
{
    PromptToCreateGroup(tree, options.AllowMemberSending, subGroup, options.UnsubscribeDoubleOptIn,
                        options.SubscribeDoubleOptIn);
}

void EditGroupInTree(const QString& group, GroupTreeView* tree, const GroupDialogOptions& options)
{
    PromptToEditGroup(tree, group, options.AllowMemberSending, options.ShowMessagesPage, options.UnsubscribeDoubleOptIn,
                      options.SubscribeDoubleOptIn);
}

// ShowMessagesPage keeps its default of false; a caller that wants that page sets it on the
// result.
GroupDialogOptions SettingsGroupDialogOptions()
{
    const TDoubleOptInSettings& doubleOptIn = Instance<TDoubleOptInSettings>();
    return {.SubscribeDoubleOptIn = doubleOptIn.SubscribeDoubleOptIn,
            .UnsubscribeDoubleOptIn = doubleOptIn.UnsubscribeDoubleOptIn,
            .AllowMemberSending = Instance<TMemberSendingOptions>().AllowMemberSending};
}

// Without a selected node, editing and adding a sub-group match no branch and do nothing. The
// other commands work without a selection.
void RunGroupTreeDialogCommand(const QString& action, GroupTreeView& view, TVtjvCheckTreeView& tree)
{
    const TVtjvTreeNode* selected = tree.Selected();
    try {
        if (action == u"actEditGroup" && selected)
            EditGroupInTree(selected->Text(), &view, SettingsGroupDialogOptions());
        else if (action == u"actDeleteGroup")
            DeleteTreeGroups(view);
        else if (action == u"actNewGroup")
            CreateGroupInTree(&view, false, SettingsGroupDialogOptions());
        else if (action == u"actNewSubGroup" && selected)
            CreateGroupInTree(&view, true, SettingsGroupDialogOptions());
        else if (action == u"actGroupsFindGroup")
            FindGroupInTree(tree);
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void DeleteTreeGroups(GroupTreeView& tree)
{
    const int selected = tree.SelectedGroupID();
    QString selectedName;
    const QList<GroupTreeNode> nodes = tree.Nodes();
    // The tree gives the selection as an ID while GroupsToDelete takes a name, so the nodes are
    // searched for it. If no node has that ID, the name stays empty; if several do, the last one
    // counts.
    for (const GroupTreeNode& node : nodes)
        if (node.GroupID == selected)
            selectedName = node.Text;
    const QStringList names = GroupsToDelete(nodes, selectedName, false);
    // With nothing to delete, no dialog appears.
    if (!names.isEmpty())
        ConfirmAndDeleteGroups(QApplication::activeWindow(), names);
}
