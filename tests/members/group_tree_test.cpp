/*
 * Exercises the loading, checking, moving, exporting and searching of the group tree against a
 * list database, then the selection, drag and key rules without one. The database tests create
 * groups, write or move their parents, load the tree and mostly compare it as one flattened
 * string. Groups must exist before a parent is set, because that step only updates rows. The
 * AllowSubGroups setting is shared, and the fixture switches it on whenever it is constructed.
 */
#include "database/data_module.h"
#include "foundation/errors.h"
#include "foundation/settings/database_settings.h"
#include "members/group_tree.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "tests/members/group_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class GroupTreeTest : public GroupListTest {
protected:
    // Googletest builds a new fixture for each test, so a test that turns sub-groups off does not
    // affect the next one here.
    GroupTreeTest() { Instance<TDatabaseSettings>().AllowSubGroups = true; }

    // Writes the parent without asking CanDropGroup, so a test can store a circle that a drop
    // would refuse.
    void SetParent(int groupId, int parentId)
    {
        // The values bind in the order of the question marks, so the parent comes first. Index is
        // an SQL keyword and needs its quotes.
        dm.DBQV.Execute("UPDATE qvn_grps SET CategoryIndex = ? WHERE \"Index\" = ?", {parentId, groupId});
    }
    // Reads the row rather than the loaded tree, which tells a repair saved to the list from one
    // made only in memory.
    int StoredParent(int groupId)
    {
        return static_cast<int>(Count("SELECT CategoryIndex FROM qvn_grps WHERE \"Index\" = ?", {groupId}));
    }

    /// The tree as lines: depth dots, the name and, after a colon, the check state.
    static QString Shape(const QList<FilledGroupNode>& nodes)
    {
        QStringList shape;
        // A checked North one level down becomes ".North:1". State 2 stands for a group that holds
        // some, but not all, of the members asked about.
        for (const GroupTreeLine& line : FlattenGroupTree(nodes))
            shape << QString(line.Depth, '.') + line.Name + ':' + QString::number(int(line.State));
        return shape.join(' ');
    }
};

TEST_F(GroupTreeTest, NestsGroupsAndBreaksCirclesOfParents)
{
    const int a = NewGroup("Alpha");
    const int b = NewGroup("Beta");
    const int c = NewGroup("Gamma");
    const int gone = NewGroup("Gone");
    const int orphan = NewGroup("Orphan");
    // Alpha and Beta are now each other's parent and Gamma hangs below Beta, so none of the three
    // can be reached from a top-level group.
    SetParent(a, b);
    SetParent(b, a);
    SetParent(c, b);
    SetParent(orphan, gone);
    dm.DBQV.Execute("UPDATE qvn_grps SET GroupDeleted = 1 WHERE \"Index\" = ?", {gone});

    const GroupTreeContents tree = LoadGroupTreeContents({});
    // The count is of circles, not of groups in them. Only Alpha loses its parent, so Beta and
    // Gamma stay nested below it.
    EXPECT_EQ(tree.CyclesBroken, 1);
    EXPECT_TRUE(tree.RootLines);
    EXPECT_EQ(Shape(tree.Nodes), "Alpha:0 .Beta:0 ..Gamma:0 Orphan:0");
    EXPECT_EQ(StoredParent(a), -1) << "the circle is broken in the list too";
    EXPECT_EQ(StoredParent(b), a);
    EXPECT_EQ(StoredParent(orphan), gone) << "a deleted parent's child keeps its stored parent";
    EXPECT_EQ(dm.CachedGroupNames, QStringList({"Alpha", "Beta", "Gamma", "Orphan"}));

    // A second filling finds no circle left.
    EXPECT_EQ(LoadGroupTreeContents({}).CyclesBroken, 0);

    // Without sub-groups every group stands at the top.
    Instance<TDatabaseSettings>().AllowSubGroups = false;
    EXPECT_EQ(Shape(LoadGroupTreeContents({}).Nodes), "Alpha:0 Beta:0 Gamma:0 Orphan:0");
}

TEST_F(GroupTreeTest, ChecksGroupsByTextByMemberAndForSeveralMembers)
{
    const int sales = NewGroup("Sales");
    const int north = NewGroup("North");
    const int other = NewGroup("Other");
    SetParent(north, sales);
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cid = AddMember("cid@example.org");
    for (int member : {ann, bob, cid})
        AddUserToGroup(member, north);
    AddUserToGroup(ann, other);
    AddUserToGroup(bob, other);

    // Siblings come in name order: Other was created last but stands before Sales, so Nodes[1] is
    // Sales.
    GroupTreeContents tree = LoadGroupTreeContents({.Mode = 0, .CheckedGroups = "all"});
    EXPECT_EQ(Shape(tree.Nodes), "Other:1 Sales:1 .North:1");
    EXPECT_FALSE(tree.Nodes[1].Expanded) << "checking all expands nothing";

    // Names and IDs may be mixed, and neither case nor the space after the comma matters. Sales is
    // expanded only to reveal its checked child.
    tree = LoadGroupTreeContents({.Mode = 0, .CheckedGroups = QString("other, %1").arg(north)});
    EXPECT_EQ(Shape(tree.Nodes), "Other:1 Sales:0 .North:1");
    EXPECT_TRUE(tree.Nodes[1].Expanded);

    // Mode 1 reads CheckedGroups as a member's ID, not as a group.
    tree = LoadGroupTreeContents({.Mode = 1, .CheckedGroups = QString::number(cid)});
    EXPECT_EQ(Shape(tree.Nodes), "Other:0 Sales:0 .North:1");
    EXPECT_FALSE(tree.AllowGrayed);

    // All three members are in North, which gives 1. Two of the three are in Other, which gives 2,
    // and none is directly in Sales.
    tree = LoadGroupTreeContents({.Mode = 3, .MemberIDs = {ann, bob, cid}});
    EXPECT_TRUE(tree.AllowGrayed);
    EXPECT_EQ(Shape(tree.Nodes), "Other:2 Sales:0 .North:1");
}

TEST_F(GroupTreeTest, DropsOnlyWhereNoCircleArises)
{
    const int sales = NewGroup("Sales");
    const int north = NewGroup("North");
    const int city = NewGroup("City");
    MoveGroupsUnder({"North"}, sales);
    MoveGroupsUnder({"City"}, north);
    EXPECT_EQ(StoredParent(city), north);
    // City lies below Sales through North, so this drop would close a circle. The reverse drop
    // passes, and -1 means the top level.
    EXPECT_FALSE(CanDropGroup(sales, city));
    EXPECT_FALSE(CanDropGroup(sales, sales));
    EXPECT_TRUE(CanDropGroup(city, sales));
    EXPECT_TRUE(CanDropGroup(city, -1));
    EXPECT_THROW(MoveGroupsUnder({"Nobody"}, sales), EError);

    const QList<GroupTreeLine> lines = FlattenGroupTree(LoadGroupTreeContents({}).Nodes);
    EXPECT_EQ(GroupTreeExportLines(lines), QStringList({"Sales", "  + North", "    + City"}));
    ASSERT_TRUE(ExportGroupTree(lines, Path("groups.txt")));
    QFile file(Path("groups.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Sales\n  + North\n    + City\n");

    prompts.Expect("An error was encountered saving your group list to:\n\n" + Path("none/groups.txt"));
    EXPECT_FALSE(ExportGroupTree(lines, Path("none/groups.txt")));

    EXPECT_EQ(FindGroupTreeLine(lines, "north", false), 1);
    EXPECT_EQ(FindGroupTreeLine(lines, "it", true), 2);
    EXPECT_EQ(FindGroupTreeLine(lines, "it", false), -1);
    // Empty text finds nothing, although as a partial match it would fit any name.
    EXPECT_EQ(FindGroupTreeLine(lines, "", true), -1);
    EXPECT_THROW(FindGroupTreeLineOrFail(lines, "South", false), EError);

    const QList<GroupTreeNode> nodes{{"Sales", sales, GroupCheckState::Checked},
                                     {"North", north, GroupCheckState::Unchecked}};
    // The checked group wins over the current one, North, unless the last argument is true.
    EXPECT_EQ(GroupsToDelete(nodes, "North", false), QStringList{"Sales"});
    EXPECT_EQ(GroupsToDelete(nodes, "North", true), QStringList{"North"});
    prompts.Expect("Select a group to delete.");
    EXPECT_TRUE(GroupsToDelete({}, "", false).isEmpty());
}

TEST(GroupTreeRules, GroupsTextDragAndKeys)
{
    using S = GroupCheckState;
    const QList<GroupTreeNode> nodes{{"All Groups", -1, S::Unchecked}, {"A", 4, S::Checked}, {"B", 7, S::Unchecked}};
    EXPECT_EQ(GetTreeGroupsText(nodes, 7, true, false), "A");
    EXPECT_EQ(GetTreeGroupsText(nodes, 7, true, true), "4");
    QList<GroupTreeNode> all = nodes;
    all[2].State = S::Checked;
    // The short form appears only for names and only when the third argument allows it; IDs are
    // listed one by one.
    EXPECT_EQ(GetTreeGroupsText(all, -1, true, false), "ALL GROUPS");
    EXPECT_EQ(GetTreeGroupsText(all, -1, false, false), "A,B");
    EXPECT_EQ(GetTreeGroupsText(all, -1, true, true), "4,7");
    QList<GroupTreeNode> none = nodes;
    none[1].State = S::Unchecked;
    // With nothing checked, the text falls back to the current group: 7 gives B, and -1 gives
    // nothing.
    EXPECT_EQ(GetTreeGroupsText(none, 7, true, false), "B");
    EXPECT_EQ(GetTreeGroupsText(none, -1, true, false), "");

    GroupTreeDrag drag;
    drag.MouseDown({100, 100}, 10'000);
    EXPECT_FALSE(drag.MouseMove({115, 100}, 10'100)) << "15 pixels are not yet a drag";
    EXPECT_TRUE(drag.MouseMove({100, 116}, 10'200));
    drag.MouseDown({100, 100}, 20'000);
    // 23'000 - 20'000 is exactly 3,000 ms, which is already too late.
    EXPECT_FALSE(drag.MouseMove({130, 100}, 23'000)) << "a press older than 3 seconds starts nothing";
    drag.DoubleClick(30'000);
    // This press comes 500 ms after the double-click and is ignored; the one at 33'500 comes 3,500
    // ms after it and counts.
    drag.MouseDown({100, 100}, 30'500);
    EXPECT_FALSE(drag.MouseMove({130, 100}, 30'600)) << "no drag just after a double-click";
    drag.MouseDown({100, 100}, 33'500);
    EXPECT_TRUE(drag.MouseMove({130, 100}, 33'600));

    EXPECT_EQ(GroupTreeKey(Qt::Key_A, Qt::ControlModifier), GroupTreeKeyCommand::CheckAll);
    EXPECT_EQ(GroupTreeKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), GroupTreeKeyCommand::None);
    EXPECT_EQ(GroupTreeKey(Qt::Key_Return, Qt::ControlModifier), GroupTreeKeyCommand::EditGroup);
    EXPECT_EQ(GroupTreeKey(Qt::Key_Delete, Qt::ShiftModifier), GroupTreeKeyCommand::DeleteGroup);
}

}  // namespace
