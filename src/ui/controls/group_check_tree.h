#pragma once

#include "members/group_tree.h"
#include "members/group_tree_view.h"

#include <QObject>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QMenu;

class TVtjvCheckTreeView;

// What every window's group check tree shares: filling it from the list's groups, drawing each group's member count,
// and the view of it that the group routines work on.

/// Fills the tree from the groups that are not deleted, nested under their parents, with the listed groups (a comma
/// list of names or IDs, or the pseudo group for all) checked and their parents expanded. Sends no check changes.
void FillGroupCheckTree(TVtjvCheckTreeView& tree, const QString& checkedGroups);
/// The same with the check states of one member's memberships, or of several members', where a group that only
/// some of them are in is grayed.
void FillGroupCheckTreeStates(TVtjvCheckTreeView& tree, const GroupTreeFill& fill);

/// Draws each group's member count, and its weekly movement, at the right of its row, where the caption leaves room.
class GroupCountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// While set, each group shows the date that this member joined it instead of its count.
    int JoinDateMemberId = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// A group check tree as the group routines see it.
class CheckTreeGroupView : public GroupTreeView {
public:
    explicit CheckTreeGroupView(TVtjvCheckTreeView& tree) : m_tree(tree) {}

    QList<GroupTreeNode> Nodes() const override;
    int SelectedGroupID() const override;
    void AddGroupNode(const QString& name, int groupId, int parentId, bool checked, bool selected) override;
    void RenameNodes(const QString& oldName, const QString& newName) override;

private:
    TVtjvCheckTreeView& m_tree;
};

/// The mouse on a group check tree, watched on its viewport: with sub-groups on, the selected groups are dragged
/// under another group (or to the top), and afterwards moved runs, so that the tree shows the stored nesting again;
/// Alt and a click grays the selected node and its children.
class GroupTreeMouse : public QObject {
public:
    GroupTreeMouse(TVtjvCheckTreeView& tree, std::function<void()> moved);

    /// When a press becomes a drag; a double-click on the tree tells it here.
    GroupTreeDrag& Drag() { return m_drag; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Handle(QEvent& event);

    TVtjvCheckTreeView& m_tree;
    std::function<void()> m_moved;
    GroupTreeDrag m_drag;
};

/// Fills a group tree's menu anew with the commands of the items that the window offers (available), each running
/// its action by name (run); a separator stands only between commands that are shown.
void FillGroupTreeMenu(QMenu& menu, const QList<GroupTreeMenuItem>& items,
                       const std::function<bool(const QString& action)>& available,
                       const std::function<void(const QString& action)>& run);
