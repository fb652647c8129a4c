#pragma once

#include "members/group_tree_view.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// What every group tree shows and does, without the tree widget: the nodes of the groups with their nesting and
// check states, the groups text of the checked nodes, the export, finding a node, the drag rules, the keys and the
// entries of the tree's menu. The windows build their widgets from these and hand their events here.

/// One node of a filled group tree, with its children in the tree's order.
struct FilledGroupNode {
    QString Name;
    int GroupID = -1;
    int ImageIndex = -1;
    GroupCheckState State = GroupCheckState::Unchecked;
    /// The node is expanded, because a node below it is checked or grayed.
    bool Expanded = false;
    QList<FilledGroupNode> Children;
};

/// How a tree's check states are set: from a text of groups, from one member's memberships, or from those of
/// several members, where a group that only some of them are in is grayed.
struct GroupTreeFill {
    /// 0 the groups of CheckedGroups, 1 one member's groups, above 1 the groups of that many members.
    int Mode = 0;
    /// Mode 0: a comma list of names or IDs, or the pseudo group for all. Mode 1: the member's ID; empty for the
    /// current member of the members cursor.
    QString CheckedGroups;
    QList<int> MemberIDs;  ///< Modes above 1.
};

struct GroupTreeContents {
    QList<FilledGroupNode> Nodes;
    bool RootLines = false;    ///< Sub-groups are on and some group has a parent.
    bool AllowGrayed = false;  ///< Only trees of several members know the grayed state.
    int CyclesBroken = 0;      ///< How many groups were made top level to break a circle of parents.
};

/// The groups that are not deleted, nested under their parents. A group whose parent is missing or deleted stands
/// at the top; a circle of parents is broken by storing the first waiting group as top level. Also refills the data
/// module's group names and the group count of the list's properties.
GroupTreeContents LoadGroupTreeContents(const GroupTreeFill& fill);

/// The nodes in tree order with their depth (0 at the top).
struct GroupTreeLine {
    QString Name;
    int GroupID = -1;
    int Depth = 0;
    GroupCheckState State = GroupCheckState::Unchecked;
};
QList<GroupTreeLine> FlattenGroupTree(const QList<FilledGroupNode>& nodes);

/// A comma list of the checked nodes' names, or of their IDs; "ALL GROUPS" when every node is checked and names
/// are asked with allAsPseudoGroup. With nothing checked: the selected node's name or ID, else empty. The node of
/// all groups (ID -1) counts as no group.
QString GetTreeGroupsText(const QList<GroupTreeNode>& nodes, int selectedGroupId, bool allAsPseudoGroup, bool asIds);

/// The lines of the exported tree: each name, below the top indented by two blanks a level and "  + ".
QStringList GroupTreeExportLines(const QList<GroupTreeLine>& lines);
/// Writes those lines to the file; on an error shows "An error was encountered saving your group list to:" with
/// the file's name, and gives false.
bool ExportGroupTree(const QList<GroupTreeLine>& lines, const QString& fileName);

/// The first node in tree order whose name equals the text ignoring case, or contains it when partial; -1 for none
/// and for an empty text.
int FindGroupTreeLine(const QList<GroupTreeLine>& lines, const QString& text, bool partial);

/// Finds the group that the Find Group dialog asked for; raises EError "A group of the specified name could not be
/// found." when no node matches.
int FindGroupTreeLineOrFail(const QList<GroupTreeLine>& lines, const QString& text, bool partial);

/// The groups that a delete command of a tree deletes: the checked ones, or with selectedOnly the selected one.
/// None shows "Select a group to delete." and gives an empty list.
QStringList GroupsToDelete(const QList<GroupTreeNode>& nodes, const QString& selectedName, bool selectedOnly);

/// Whether the dragged group may be dropped on the target: not on itself, nor on a group below it, which would
/// make the parents go round in a circle. A target below 1 is the top level.
bool CanDropGroup(int draggedId, int targetId);
/// Gives each group the target as parent; raises EError "Error encountered moving your group" when one fails, and
/// leaves the groups moved before it moved.
void MoveGroupsUnder(const QStringList& names, int targetId);

/// When a press on a group tree becomes a drag: not within 3 seconds after a click or double-click, only within 3
/// seconds of the press and only after the mouse has gone more than 15 pixels away.
class GroupTreeDrag {
public:
    void MouseDown(QPoint point, qint64 tick);
    /// True when the drag begins now.
    bool MouseMove(QPoint point, qint64 tick);
    void MouseUp() { m_hasStart = false; }
    void DoubleClick(qint64 tick) { m_clickTick = tick; }
    /// Forgets the press; with stampClick also notes a click now.
    void Reset(bool stampClick, qint64 tick);

private:
    QPoint m_start;
    bool m_hasStart = false;
    qint64 m_downTick = 0;
    qint64 m_clickTick = 0;
};

/// What a key on a group tree does. Ctrl+A checks every node, Ctrl+Enter edits the group, Delete deletes it.
enum class GroupTreeKeyCommand { None, CheckAll, EditGroup, DeleteGroup };
GroupTreeKeyCommand GroupTreeKey(int key, int modifiers);

/// An entry of a group tree's menu: its caption, picture and the main window's action that it runs; an empty
/// caption is a separator.
struct GroupTreeMenuItem {
    QString Caption;
    int ImageIndex = -1;
    bool Enabled = true;
    QString Action;
};
QList<GroupTreeMenuItem> GroupTreeMenuItems(bool hasSelection, bool allowGrayed, bool withGroupList);

/// The text that a node shows at the right of its row: "Joined " and the date of the member's joining in join-date
/// mode (empty when there is none), else the group's member count with thousands separators.
struct GroupTreeCountText {
    QString Text;
    int IconIndex = 9999;  ///< The weekly movement's icon; 9999 for none.
    int ImageIndex = -1;   ///< The group's state picture, which the node takes when it differs.
};
GroupTreeCountText GroupTreeNodeCountText(const QString& groupName, bool joinDateMode, int memberId);
