// The member commands of the main window that go through the member windows, in the real window with the program's
// own connections: the capitals of several members' names by Shift+F3, history added to several members, the add and
// remove addresses window in the Groups mode, the contact synchronisation that the add-in starts with "/X", and the
// group tree's picture of a group made meanwhile.

#include "app/parameter_processor.h"
#include "database/tables.h"
#include "tests/ui/main/connected_window.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_picker.h"
#include "ui/main/group_panel.h"

#include <QPlainTextEdit>

namespace {

class MemberWindowDialogsTest : public ConnectedWindowTest {
protected:
    /// Selects both members, with the focus in the grid.
    void SelectBoth()
    {
        // A test may have written names by SQL just before, so the grid is refreshed first and the
        // rows of ann and bob are looked up afterwards by key.
        Grid().RefreshData();
        Grid().ClearSelection();
        Grid().SelectRow(Grid().RowOfKey(ann));
        Grid().SelectRow(Grid().RowOfKey(bob));
        Grid().SetFocusedRow(Grid().RowOfKey(ann));
        // The Shift+F3 test sends its key to QApplication::focusWidget(), which is null unless a
        // window of the program is active, so activation comes before the focus.
        window->activateWindow();
        Grid().setFocus();
        ASSERT_TRUE(driver->WaitFor([&] { return window->Members().SelectionCount() == 2; }, "the selection"));
        // Runs after the wait, so that the actions are brought up to date with both members
        // selected before a test triggers one.
        window->Actions().ActionListUpdate();
    }
    QString FullName(int member)
    {
        // Asks the database and not dm.tblMain, so a name changed only in the table object would
        // not pass. "Index" is quoted because it is an SQL keyword.
        return dm.DBQV.QueryValue("SELECT FullName FROM qvn_main WHERE \"Index\" = ?", {member}).AsString();
    }
};

TEST_F(MemberWindowDialogsTest, ShiftF3FixesTheCapitalsOfTheSelectedMembersAfterAskingWithAnExample)
{
    dm.DBQV.Execute("UPDATE qvn_main SET FullName = 'ANN LEE' WHERE \"Index\" = ?", {ann});
    dm.DBQV.Execute("UPDATE qvn_main SET FullName = 'bob smith' WHERE \"Index\" = ?", {bob});
    dm.tblMain.Refresh();
    SelectBoth();
    // The question comes up while the key is handled, so its answer must be lined up before the
    // click. Part of the text is enough to match, as the shorter expectation further down shows.
    answers->Expect("fix the capitalization for the 2 selected entries (ANN LEE = Ann Lee)?", Answer::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(FullName(ann), "Ann Lee");
    EXPECT_EQ(FullName(bob), "Bob Smith");

    // No leaves the names as they are.
    dm.DBQV.Execute("UPDATE qvn_main SET FullName = 'ANN LEE' WHERE \"Index\" = ?", {ann});
    dm.tblMain.Refresh();
    SelectBoth();
    answers->Expect("fix the capitalization", Answer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(FullName(ann), "ANN LEE");
}

TEST_F(MemberWindowDialogsTest, AddHistoryGivesEverySelectedMemberTheEntryOfTheDialog)
{
    SelectBoth();
    // The handler must exist before the trigger, since the dialog is answered while the command is
    // still running; the counts below are read as soon as Trigger returns.
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Window().objectName(), "dlgHistoryAdd");
        EXPECT_EQ(box.Find<QLabel>("lblHeading").text(), "Add history to 2 selected members");
        box.Find<QPlainTextEdit>("memComment").setPlainText("Met at the fair");
        box.Click("btnOK");
    });
    driver->Trigger("actAddHistory");
    // A count of exactly 1 for each catches both a member left out and an entry written twice.
    for (int member : {ann, bob})
        EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND Detail = 'Met at the fair'", {member}), 1)
            << member;
}

TEST_F(MemberWindowDialogsTest, InTheGroupsModeTheAddressWindowStartsFromTheCheckedGroup)
{
    NewGroup("Chess");
    window->Groups().ReloadGroupTree();
    window->Groups().ShowGroupMembers("Chess", false);
    ASSERT_EQ(window->Display().GetDisplayMode(), dmGroups);
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Window().objectName(), "dlgProcessAddresses");
        box.Pick("cmbAction", "Add to mailing list");
        EXPECT_EQ(box.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").Text(), "Chess");
        // Switching the action must not lose the group.
        box.Pick("cmbAction", "Remove from mailing list");
        EXPECT_EQ(box.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").Text(), "Chess");
        box.Cancel();
    });
    driver->Trigger("actAddAddresses");
}

TEST_F(MemberWindowDialogsTest, TheAddInsSyncContactsOpensTheSynchronisationWizard)
{
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Window().objectName(), "dlgOutlookSyncWizard");
        box.Cancel();
    });
    ProcessParams({.P1 = "/X"});
}

TEST_F(MemberWindowDialogsTest, AGroupMadeMeanwhileHasItsPictureInTheGroupTreeAtOnce)
{
    // The tree is loaded before the group is made and is not reloaded afterwards, so the new node
    // and its picture must come from making the group.
    window->Groups().ReloadGroupTree();
    NewGroup("Book Club");
    const TVtjvCheckTreeView& tree = *window->Groups().TreeView();
    const TVtjvTreeNode* added = nullptr;
    const TVtjvTreeNode* filled = nullptr;
    for (TVtjvTreeNode* node : tree.Nodes()) {
        if (node->Text() == u"Book Club")
            added = node;
        if (node->Text() == u"News")
            filled = node;
    }
    ASSERT_TRUE(added && filled);
    // The older group is the comparison: it shows that nodes of this tree have pictures at all.
    EXPECT_FALSE(filled->icon(0).isNull());
    EXPECT_FALSE(added->icon(0).isNull());
}

}  // namespace
