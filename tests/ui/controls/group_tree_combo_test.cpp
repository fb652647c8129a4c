/*
 * Checks that the picker shows the stored groups as a tree, with or without a root "All Groups",
 * by flattening the tree into indented lines and comparing those.
 */
#include "foundation/settings/database_settings.h"
#include "members/group_editing.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"

#include <QTreeWidgetItem>

namespace {

// Gives the item and then its descendants, depth first, with two blanks for each level.
QStringList Outline(const QTreeWidgetItem* item, int depth = 0)
{
    QStringList lines{QString(depth * 2, u' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        lines += Outline(item->child(i), depth + 1);
    return lines;
}

QStringList Outline(const TVtjvCheckTreeViewComboBox& picker)
{
    QStringList lines;
    const QTreeWidget& tree = *picker.Tree();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        lines += Outline(tree.topLevelItem(i));
    return lines;
}

}  // namespace

TEST_F(ListTest, AGroupPickerShowsTheListsGroupTreeWithOrWithoutAllGroups)
{
    UseListHosts();
    Instance<TDatabaseSettings>().AllowSubGroups = true;
    const int clubs = CreateGroup({.Name = "Clubs"});
    CreateGroup({.Name = "News"});
    CreateGroup({.Name = "North"});
    ASSERT_TRUE(SetGroupParent("North", clubs));

    TVtjvCheckTreeViewComboBox picker;
    InitGroupTreeCombo(picker, false, true);
    EXPECT_TRUE(picker.Checkboxes());
    EXPECT_EQ(picker.DropDownLines(), 12);
    EXPECT_EQ(Outline(picker), (QStringList{"Clubs", "  North", "News"}));

    // A second call on the same picker replaces its contents. "All Groups" is now the root, so the
    // groups move one level down and North goes from two blanks to four.
    InitGroupTreeCombo(picker, true, false);
    EXPECT_FALSE(picker.Checkboxes());
    EXPECT_EQ(Outline(picker), (QStringList{"All Groups", "  Clubs", "    North", "  News"}));
}
