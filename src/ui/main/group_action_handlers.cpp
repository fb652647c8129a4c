/*
 * Carries out the group commands on one of two targets: the statistics page's group grid while its
 * display mode is on, or else the group tree that the main window has registered. Create, edit and
 * delete run inside ReportingFailure, which turns an exception into one fixed sentence for the
 * user. After a change the grid is refreshed if it is the current display. The hierarchy export
 * uses neither target and loads the groups itself.
 */
#include "ui/main/group_action_handlers.h"

#include "app/program_start.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "members/group_tree.h"
#include "platform/program_state.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/members/group_delete_dialog.h"
#include "ui/members/group_dialogs.h"

#include <QFileInfo>

namespace {

StatisticsPage& GroupGrid()
{
    return Instance<StatisticsPage>();
}

/// The group tree that the commands work on: the main window's, while it shows one.
GroupTreeView* ActionTree()
{
    return Instance<MainGroupTree>().View;
}

/// The name of the tree's selected group; empty when none is selected.
QString SelectedGroupName(const GroupTreeView& tree)
{
    // A negative number stands for no selection. A number that no node carries also ends in an
    // empty name, so callers test the name alone.
    const int selected = tree.SelectedGroupID();
    if (selected < 0)
        return {};
    for (const GroupTreeNode& node : tree.Nodes())
        if (node.GroupID == selected)
            return node.Text;
    return {};
}

/// Runs a group command; any failure is reported with the one sentence the command has for it.
template <class Command>
void ReportingFailure(const QString& failureText, Command command)
{
    // Handlers are tried in order, so EAbort stays ahead of the general one and ends the command
    // without a message.
    try {
        command();
    } catch (const EAbort&) {
        // The user stopped it; nothing went wrong.
    } catch (const std::exception&) {
        ShowError(failureText);
    }
}

}  // namespace

bool ExportGroupHierarchy()
{
    QString fileName = PromptForSaveFile(
        {.Title = "Export Group Hierarchy", .Filter = "Text File (*.txt)|*.txt", .SuggestedName = "Groups.txt"});
    if (fileName.isEmpty())
        return false;
    // A different ending is kept and extended: "Groups" becomes "Groups.txt" and "Groups.csv"
    // becomes "Groups.csv.txt", while "Groups.TXT" stays.
    if (QFileInfo(fileName).suffix().compare("txt", Qt::CaseInsensitive) != 0)
        fileName += ".txt";
    // Asked after the ending is added, so that the question is about the file that will really be
    // written.
    if (!ConfirmOverwrite(fileName))
        return false;
    return ExportGroupTree(FlattenGroupTree(LoadGroupTreeContents({}).Nodes), fileName);
}

GroupActions::GroupActions(MainWindow& window) : m_window(window) {}
GroupActions::~GroupActions() = default;

void GroupActions::Build() {}

bool GroupActions::Available(const QString& actionName) const
{
    Q_UNUSED(actionName);
    return true;
}

bool GroupActions::OnGroupGrid() const
{
    // The mode alone is not enough: the page must also provide its grid, otherwise the commands go
    // to the tree.
    return m_window.Display().GetDisplayMode() == dmGroupDetail && GroupGrid().Provided();
}

void GroupActions::RefreshGroupGrid() const
{
    if (m_window.Display().GetDisplayMode() == dmGroupDetail)
        GroupGrid().RefreshGroupGrid();
}

void GroupActions::CreateGroup(bool subGroup)
{
    ReportingFailure("You have not selected a valid group item", [&] {
        // The tree may be null here, when the main window shows none.
        CreateGroupInTree(ActionTree(), subGroup, SettingsGroupDialogOptions());
        RefreshGroupGrid();
    });
}

void GroupActions::NewGroup()
{
    CreateGroup(false);
}

void GroupActions::NewSubGroup()
{
    CreateGroup(true);
}

void GroupActions::EditGroup()
{
    ReportingFailure("You have not selected a group", [&] {
        // The grid's current group comes first; with none there, the command goes on to the tree's
        // selection.
        if (OnGroupGrid()) {
            const QString group = GroupGrid().CurrentGroupName();
            if (!group.isEmpty()) {
                EditGroupInTree(group, nullptr, SettingsGroupDialogOptions());
                RefreshGroupGrid();
                return;
            }
        }
        GroupTreeView* tree = ActionTree();
        const QString group = tree ? SelectedGroupName(*tree) : QString();
        // The exception only leads to ReportingFailure, which shows its own sentence; this text
        // does not reach the user.
        if (group.isEmpty())
            throw EError("No Selection");
        EditGroupInTree(group, tree, SettingsGroupDialogOptions());
        Instance<MainWindowView>().RepaintGroupTree();
    });
}

void GroupActions::DeleteGroup()
{
    ReportingFailure("You have not selected a group", [&] {
        // Unlike editing, deleting does not go on to the tree from here, so a declined question
        // cannot lead to deleting the tree's selection.
        if (OnGroupGrid()) {
            if (PromptToDeleteGroup(GroupGrid().CurrentGroupName()))
                RefreshGroupGrid();
            return;
        }
        GroupTreeView* tree = ActionTree();
        if (!tree)
            throw EError("No Selection");
        DeleteTreeGroups(*tree);
    });
}

void GroupActions::BulkAddGroups()
{
    PromptBulkAddGroups();
    RefreshGroupGrid();
}

void GroupActions::ExportGroupTree()
{
    ExportGroupHierarchy();
}
