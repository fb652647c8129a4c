/*
 * Exercises the delimited-list helpers and the combo box whose drop-down is a check tree, mostly
 * by comparing two views of one choice: the comma-separated text and the checked nodes. A fixture
 * test gets a fresh picker, acts on one side (text, tree call, click or key) and reads the other.
 * Checks made in the tree reach the text at once, whereas typed text reaches the tree when the
 * list drops down. Tests that click show the picker and open its list first, because the click
 * positions come from the rows' rectangles on screen.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/delimited_list.h"
#include "ui/controls/group_picker.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

namespace {

// Ids count from 1 in the order of the names, and ParentId -1 makes each group a root, so the tree
// is flat.
QList<GroupTreeEntry> Groups(const QStringList& names)
{
    QList<GroupTreeEntry> groups;
    for (int i = 0; i < names.size(); ++i)
        groups.append({.Id = i + 1, .ParentId = -1, .Name = names[i]});
    return groups;
}

/// News with the children Local and World, and Local with the child City; Sport on its own.
const QList<GroupTreeEntry> kBranch = {{.Id = 1, .ParentId = -1, .Name = "News"},
                                       {.Id = 2, .ParentId = 1, .Name = "Local"},
                                       {.Id = 3, .ParentId = 2, .Name = "City"},
                                       {.Id = 4, .ParentId = 1, .Name = "World"},
                                       {.Id = 5, .ParentId = -1, .Name = "Sport"}};

/// Where a click hits the box of a node that is on screen.
QPoint BoxCentre(TVtjvCheckTreeView& tree, TVtjvTreeNode* node)
{
    // The rectangle is in viewport coordinates, which is what a click on the viewport expects, and
    // it starts after the indentation, so the box is found at any depth.
    const QRect row = tree.visualItemRect(node);
    const int box = tree.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &tree);
    // With a focus margin of 2 and a box 16 wide, the click lands 3 + 8 = 11 pixels from the left
    // of the row.
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    return {row.left() + margin + box / 2, row.center().y()};
}

class GroupPickerTest : public ProgramTest {
protected:
    TVtjvCheckTreeViewComboBox picker;
    // Members are initialised in order of declaration, so this must stay below the picker it is
    // taken from.
    TVtjvCheckTreeView& tree = *picker.Tree();

    // The names come in tree order and in the tree's spelling, whatever the order and case of the
    // text that checked them.
    QString Checked() const { return tree.CheckedText(','); }
    // Finds nested nodes too. Callers use the result unchecked, so the name must be in the tree.
    TVtjvTreeNode* Node(const QString& name) const { return tree.FindNodeByText(name); }
};

}  // namespace

TEST(DelimitedList, AddsOnceAndRemovesTheFirstOccurrence)
{
    QString list = "News,Sport";
    EXPECT_FALSE(AddListItem("news", list, ','));
    EXPECT_TRUE(AddListItem("Jobs", list, ','));
    EXPECT_EQ(list, "News,Sport,Jobs");

    // Items are compared whole and without regard to case: "group_1" removes the first item and
    // must not bite into "Group_10".
    list = "Group_1,Group_10,Group_1";
    EXPECT_TRUE(DeleteListItem("group_1", list, ','));
    EXPECT_EQ(list, "Group_10,Group_1");
    // The first place where these letters occur is now inside "Group_10", which has to be passed
    // over.
    EXPECT_TRUE(DeleteListItem("Group_1", list, ','));
    EXPECT_EQ(list, "Group_10");
    EXPECT_FALSE(DeleteListItem("Group_1", list, ','));
    EXPECT_TRUE(DeleteListItem("Group_10", list, ','));
    EXPECT_EQ(list, "");
}

TEST_F(GroupPickerTest, TextChecksExactlyTheNamedGroups)
{
    // Case and a blank after the comma do not matter, and "Group_1" leaves Group_10 alone. "all
    // groups" or "All_Groups" checks every node, unless the tree has a node of that name: then
    // "ALL" checks just that one.
    const struct {
        QStringList nodes;
        const char* text;
        const char* checked;
    } cases[] = {
        {{"News", "Sport", "Group_1", "Group_10"}, "news,SPORT", "News,Sport"},
        {{"News", "Sport", "Group_1", "Group_10"}, "Group_1", "Group_1"},
        {{"News", "Sport", "Group_1", "Group_10"}, "News, Group_10", "News,Group_10"},
        {{"News", "Sport", "Group_1", "Group_10"}, "all groups", "News,Sport,Group_1,Group_10"},
        {{"News", "Sport", "Group_1", "Group_10"}, "All_Groups", "News,Sport,Group_1,Group_10"},
        {{"News", "Sport", "Group_1", "Group_10"}, "", ""},
        {{"All Groups", "News", "Sport"}, "ALL", "All Groups"},
        {{"All Groups", "News", "Sport"}, "Sport,News", "News,Sport"},
    };
    for (const auto& [nodes, text, checked] : cases) {
        tree.SetGroups(Groups(nodes));
        tree.SetCheckedFromText(text, ',', true);
        EXPECT_EQ(Checked(), checked) << text;
    }
}

TEST_F(GroupPickerTest, CheckingInTheTreeRewritesTheText)
{
    picker.SetGroups(Groups({"News", "Sport", "Jobs"}));
    int changes = 0;
    QObject::connect(&picker, &TVtjvCheckTreeViewComboBox::Changed, [&] { ++changes; });
    // Raises no Changed, so the count below comes from the three CheckNode calls alone.
    picker.SetTextSilently("news");

    tree.CheckNode(Node("News"), true);  // listed already, in another case
    tree.CheckNode(Node("Jobs"), true);
    // The text is edited item by item, not rebuilt from the tree, so "news" keeps the case in
    // which it was set.
    EXPECT_EQ(picker.Text(), "news,Jobs");
    tree.CheckNode(Node("News"), false);
    EXPECT_EQ(picker.Text(), "Jobs");
    EXPECT_EQ(changes, 3);  // each check tells, also one that left the text as it was

    // Here the text is written anew, with the tree's names in the tree's order.
    picker.SelectAll(false);
    EXPECT_EQ(picker.Text(), "News,Sport,Jobs");
    EXPECT_EQ(Checked(), "News,Sport,Jobs");
    picker.DeselectAll();
    EXPECT_EQ(picker.Text(), "");
    EXPECT_EQ(Checked(), "");
}

TEST_F(GroupPickerTest, TypedTextReachesTheTreeWhenItDropsDown)
{
    picker.SetGroups(Groups({"News", "Sport", "Jobs"}));
    picker.show();
    QTest::keyClicks(picker.lineEdit(), "Sport,jobs");
    EXPECT_EQ(Checked(), "");
    picker.showPopup();
    EXPECT_TRUE(picker.IsDroppedDown());
    EXPECT_EQ(Checked(), "Sport,Jobs");
    EXPECT_EQ(picker.Text(), "Sport,jobs");  // the tree follows the text and leaves it as typed

    // The key goes to the tree and not to the edit line: the drop-down must close from there as
    // well.
    QTest::keyClick(&tree, Qt::Key_Escape);
    EXPECT_FALSE(picker.IsDroppedDown());
}

TEST_F(GroupPickerTest, AllGroupsStandsAlone)
{
    picker.SetGroups(Groups({"All Groups", "News"}));
    // "All Groups" drops the other items whether it comes first or last. It counts only as a whole
    // item, so "All Groups Extra" below is an ordinary name.
    picker.SetText("News,All Groups");
    EXPECT_EQ(picker.Text(), "All Groups");
    picker.SetText("All Groups,News");
    EXPECT_EQ(picker.Text(), "All Groups");
    picker.SetText("News,All Groups Extra");
    EXPECT_EQ(picker.Text(), "News,All Groups Extra");
}

TEST_F(GroupPickerTest, APickerWithoutBoxesTakesOneGroup)
{
    picker.SetCheckboxes(false);
    picker.show();
    QTest::keyClicks(picker.lineEdit(), "News,Sport");
    EXPECT_EQ(picker.Text(), "NewsSport");  // the comma is refused as it is typed
    EXPECT_EQ(prompts.Beeps, 1);
    // Text that is set is cut at the first comma, with a beep, while typing loses only the comma
    // itself. The beeps add up over the test.
    picker.SetText("Jobs,News");
    EXPECT_EQ(picker.Text(), "Jobs");
    EXPECT_EQ(prompts.Beeps, 2);
}

TEST_F(GroupPickerTest, ClickingANameChoosesItAlone)
{
    picker.SetGroups(Groups({"News", "Sport", "Jobs"}));
    picker.show();
    picker.SetText("News");
    picker.showPopup();
    int changes = 0;
    QObject::connect(&picker, &TVtjvCheckTreeViewComboBox::Changed, [&] { ++changes; });

    // A point 4 pixels in from the right edge is far from the box, so the click counts as one on
    // the name.
    const QRect row = tree.visualItemRect(Node("Jobs"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
    EXPECT_EQ(picker.Text(), "Jobs");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(picker.IsDroppedDown());
    // The text no longer names News although its node is still checked, so text and tree differ at
    // this point.
    EXPECT_EQ(Checked(), "News,Jobs");  // the other checks stay
}

TEST_F(GroupPickerTest, ClickingABoxCascadesAsFarAsTheLevelsSay)
{
    // Counted from the clicked News, Local and World are one level down and City two: -1 sets no
    // limit, 1 stops before City and 0 checks News alone.
    const struct {
        int levels;
        const char* checked;
        bool cityShown;
    } cases[] = {{-1, "News,Local,City,World", true}, {1, "News,Local,World", false}, {0, "News", false}};
    picker.show();
    for (const auto& [levels, checked, cityShown] : cases) {
        tree.SetGroups(kBranch);
        tree.CascadeLevels = levels;
        picker.showPopup();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, BoxCentre(tree, Node("News")));
        EXPECT_EQ(Checked(), checked) << levels;
        EXPECT_EQ(picker.Text(), checked) << levels;
        // Local is expanded only when the check went down through it to City.
        EXPECT_EQ(Node("City")->parent()->isExpanded(), cityShown) << levels;
        picker.hidePopup();
        // Without this, the next showPopup would carry the old names into the refilled tree, and
        // the click would meet a News that is already checked.
        picker.SetTextSilently({});
    }
}

TEST_F(GroupPickerTest, CheckingAnAlreadyCheckedNodeLeavesItsChildren)
{
    tree.SetGroups(kBranch);
    tree.CascadeLevels = -1;
    // Sets the state of this node alone, with no cascade. The next call then finds nothing to
    // change and must not cascade either.
    tree.SetNodeCheckState(Node("News"), kChecked);
    tree.SetNodeChecked(Node("News"), true, false);
    EXPECT_EQ(Checked(), "News");
}

TEST_F(GroupPickerTest, CheckAllCyclesThroughTheStates)
{
    tree.SetGroups(Groups({"News", "Sport"}));
    // One digit per node, News first: 0 is unchecked, 1 checked and 2 grayed.
    const auto states = [&] {
        return QString::number(tree.GetNodeCheckState(Node("News"))) +
               QString::number(tree.GetNodeCheckState(Node("Sport")));
    };
    tree.AllowGrayed = true;
    tree.CheckAll(true);
    EXPECT_EQ(states(), "11");
    tree.CheckAll(true);
    EXPECT_EQ(states(), "22");
    tree.CheckAll(true);
    EXPECT_EQ(states(), "00");

    // Without the grayed state the cycle has two steps, so two calls lead from "00" back to "00".
    tree.AllowGrayed = false;
    tree.CheckAll(true);
    tree.CheckAll(true);
    EXPECT_EQ(states(), "00");
}

TEST_F(GroupPickerTest, ACheckedRadioItemStaysButTellsOfTheToggle)
{
    TVtjvTreeNode* first = tree.AddNode(nullptr, "Daily");
    TVtjvTreeNode* second = tree.AddNode(nullptr, "Weekly");
    tree.SetNodeBox(first, NodeBox::RadioUnchecked);
    tree.SetNodeBox(second, NodeBox::RadioUnchecked);
    int toggles = 0;
    QObject::connect(&tree, &TVtjvCheckTreeView::Toggled, [&] { ++toggles; });

    tree.ToggleNode(first);
    // Checking the second radio item clears its sibling, which raises no Toggled of its own: three
    // calls give three signals.
    tree.ToggleNode(second);
    EXPECT_EQ(first->Box(), NodeBox::RadioUnchecked);
    EXPECT_EQ(second->Box(), NodeBox::RadioChecked);
    tree.ToggleNode(second);
    EXPECT_EQ(second->Box(), NodeBox::RadioChecked);
    EXPECT_EQ(toggles, 3);
}

TEST_F(GroupPickerTest, TheDropDownIsAsHighAsItsLines)
{
    picker.SetGroups(Groups({"News"}));
    // Neither 1 nor 51 is taken as the number of lines.
    picker.SetDropDownLines(1);
    picker.SetDropDownLines(51);
    EXPECT_EQ(picker.DropDownLines(), 12);
    picker.show();
    picker.showPopup();
    // The height follows the line count and not the single group: rows of 20 pixels would give 12
    // * 20 + 4 = 244.
    EXPECT_EQ(picker.DropDownHeight(), tree.ItemHeight() * 12 + 4);
    EXPECT_EQ(tree.window()->height(), picker.DropDownHeight());
}
