/*
 * Flattens the loaded group tree into a list of entries that name their parents by id, then hands
 * the picker its options, that list and the names for completion.
 */
#include "ui/controls/group_tree_combo.h"

#include "database/data_module.h"
#include "members/group_tree.h"
#include "ui/controls/group_picker.h"

namespace {

/// The picker's own id of the "All Groups" root; no group has it.
constexpr int kAllGroupsNodeId = -2;

// Appends each node before its children, depth first, so a parent's entry comes before the entries
// that refer to it.
void AddNodes(const QList<FilledGroupNode>& nodes, int parentId, QList<GroupTreeEntry>& entries)
{
    for (const FilledGroupNode& node : nodes) {
        entries.append({.Id = node.GroupID, .ParentId = parentId, .Name = node.Name});
        AddNodes(node.Children, node.GroupID, entries);
    }
}

}  // namespace

void InitGroupTreeCombo(TVtjvCheckTreeViewComboBox& picker, bool withAllGroups, bool checkboxes)
{
    const GroupTreeContents tree = LoadGroupTreeContents({});
    QList<GroupTreeEntry> entries;
    if (withAllGroups)
        entries.append({.Id = kAllGroupsNodeId, .ParentId = -1, .Name = TVtjvCheckTreeViewComboBox::kAllGroups});
    // With the added root, the top groups get -2 as their parent and the root itself has -1;
    // without it they get -1.
    AddNodes(tree.Nodes, withAllGroups ? kAllGroupsNodeId : -1, entries);
    picker.SetDropDownLines(12);
    picker.SetCheckboxes(checkboxes);
    picker.SetShowRoot(tree.RootLines || withAllGroups);
    picker.SetGroups(entries);
    QStringList names = dmQV().CachedGroupNames;
    if (withAllGroups)
        names.prepend(TVtjvCheckTreeViewComboBox::kAllGroups);
    picker.SetAutoCompleteItems(names);
}
