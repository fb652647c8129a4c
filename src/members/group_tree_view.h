#pragma once

#include <QList>
#include <QString>

/// Check states of a group tree's nodes, as stored.
enum class GroupCheckState { Unchecked = 0, Checked = 1, Grayed = 2 };

struct GroupTreeNode {
    QString Text;  ///< The group's name.
    int GroupID = -1;
    GroupCheckState State = GroupCheckState::Unchecked;
};

/// A tree of groups that a window shows, as the group routines see it. The windows implement it; the routines add,
/// rename and read nodes through it and never touch a widget.
class GroupTreeView {
public:
    virtual ~GroupTreeView() = default;

    virtual QList<GroupTreeNode> Nodes() const = 0;
    /// The group of the selected node; -1 when nothing is selected.
    virtual int SelectedGroupID() const = 0;
    /// Adds a node for a new group below the node of its parent (at the top for a parent below 1).
    virtual void AddGroupNode(const QString& name, int groupId, int parentId, bool checked, bool selected) = 0;
    /// Gives the nodes with the old text the new one, and sorts their siblings again.
    virtual void RenameNodes(const QString& oldName, const QString& newName) = 0;
};

/// The group tree of the main window, when one is shown; the window sets it and clears it again.
struct MainGroupTree {
    GroupTreeView* View = nullptr;
};
