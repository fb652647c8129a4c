/*
 * Scripts the dialogs that choose, delete, find and bulk-add groups, on a database with the groups
 * News, Offers and Staff. Three members belong to News and the other two groups start empty, so a
 * move shows up in the member counts. A script is registered in an ExpectedDialog before the
 * function that opens the window is called, and it runs while that function waits. The results are
 * then read from the returned choice, from the tree or from the groups table, whose cursor a
 * look-up moves to the row it found.
 */
#include "database/tables.h"
#include "members/group_editing.h"
#include "members/group_message_files.h"
#include "members/group_names.h"
#include "members/membership.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/group_picker.h"
#include "ui/members/group_delete_dialog.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/group_edit_dialog.h"
#include "ui/members/group_find_dialog.h"
#include "ui/members/group_select_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// The unnamed namespace keeps this helper local, so other test files can have a function of the
// same name.
QString Screenshot(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

class GroupDialogsTest : public ListTest {
protected:
    // The members are added after the groups, because AddUserToGroup needs the ID that CreateGroup
    // returned for News.
    GroupDialogsTest()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        news = CreateGroup({.Name = "News", .Description = "The monthly newsletter", .UsersCanSendTo = true});
        offers = CreateGroup({.Name = "Offers", .UsersCanSendTo = true});
        staff = CreateGroup({.Name = "Staff", .UsersCanSendTo = true});
        for (const char* address : {"ann.lee@example.org", "bob.ray@example.net", "cho.kim@example.com"})
            AddUserToGroup(AddMember(address), news);
    }

    // Returns the ID of the new member. LastInsertId has to be read right after Post, before
    // another insertion replaces it.
    int AddMember(const QString& email)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    QString GroupField(int id, Column<QString> column)
    {
        EXPECT_TRUE(dm.tblGroups.FindId(id));
        return dm.tblGroups.Get(column);
    }

    // These stay -1 until the constructor stores the created IDs.
    int news = -1, offers = -1, staff = -1;
};

TEST_F(GroupDialogsTest, ChooseGroupTakesWhatItsOptionsAllow)
{
    const struct {
        bool allowAll;
        bool multiple;
        // What the group box holds when the dialog opens; the script does not type into it.
        const char* text;
        const char* refusal;  ///< The message of a refused OK; the dialog is then cancelled.
        // The expected GroupName afterwards. Null in the refused cases, where the name is not
        // compared.
        const char* result;
    } cases[] = {
        {true, false, "", nullptr, ""},
        {true, false, "All Groups", nullptr, ""},
        {false, true, "News,Offers", nullptr, "News,Offers"},
        {false, false, "News,Offers", "invalid character", nullptr},
        {false, false, "", "You have not specified a group.", nullptr},
        {false, false, "Offers", nullptr, "Offers"},
    };
    // An empty result stands for all groups, whether the box was empty or said "All Groups".
    // "News,Offers" passes with MultipleGroups, while without it the comma makes the name invalid.
    for (const auto& c : cases) {
        if (c.refusal)
            prompts.Expect(c.refusal);
        // Just the empty box asks for confirmation; "All Groups" written out does not. Where all
        // groups are not allowed, the empty box gets the refusal instead.
        if (c.allowAll && QString(c.text).isEmpty())
            prompts.Expect("Do you want to process as \"All Groups\"?", Answer::Yes);
        GroupChoice choice{.Caption = "Move Members",
                           .Heading = "Choose the group:",
                           .GroupName = c.text,
                           .AllowAllGroups = c.allowAll,
                           .MultipleGroups = c.multiple};
        const ExpectedDialog dialog([&](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "Move Members");
            EXPECT_FALSE(window.Find<QLineEdit>("edtAddress").isVisible());
            // A refused OK keeps the window open, so the script must cancel or PromptToSelectGroup
            // would go on waiting.
            window.Accept();
            if (c.refusal)
                window.Cancel();
        });
        EXPECT_EQ(PromptToSelectGroup(nullptr, choice), c.refusal == nullptr) << c.text;
        if (c.result) {
            EXPECT_EQ(choice.GroupName, c.result) << c.text;
        }
    }
}

TEST_F(GroupDialogsTest, ChooseGroupWithAnAddressNeedsOneAndReadsItBack)
{
    prompts.Expect("You have not specified an e-mail address.");
    GroupChoice choice{.Heading = "Add the member to:", .GroupName = "News", .ShowAddress = true};
    const ExpectedDialog dialog([&](WindowDriver& window) {
        auto& address = window.Find<QLineEdit>("edtAddress");
        EXPECT_TRUE(address.isVisible());
        // The address is still empty, so this OK brings up the expected message and the dialog
        // stays for the second attempt.
        window.Accept();
        // The full form with a display name is split on reading: "Ann Lee" goes to Name and the
        // part in angle brackets to Address.
        window.Type("edtAddress", "Ann Lee <ann.lee@example.org>");
        SaveScreenshot(window.Window(), Screenshot("choose-group.png"));
        window.Accept();
    });
    ASSERT_TRUE(PromptToSelectGroup(nullptr, choice));
    EXPECT_EQ(choice.GroupName, "News");
    EXPECT_EQ(choice.Address.Address, "ann.lee@example.org");
    EXPECT_EQ(choice.Address.Name, "Ann Lee");
}

TEST_F(GroupDialogsTest, DeletingIntoTheSameGroupIsRefusedAndAsksAgain)
{
    prompts.Expect("The group you are deleting and the group you are moving to are identical.");
    const ExpectedDialog dialog([](WindowDriver& window) {
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Are you sure you want to delete the 2 selected groups?");
        // Offers is one of the two groups being deleted, so it cannot receive their members.
        window.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").SetText("Offers");
        EXPECT_TRUE(window.Find<QRadioButton>("rdbMoveMembers").isChecked());
        SaveScreenshot(window.Window(), Screenshot("delete-group.png"));
        window.Accept();
        // The refusal must leave the dialog usable, since the script now picks another target in
        // the same window.
        EXPECT_TRUE(window.Window().isVisible());
        window.Find<TVtjvCheckTreeViewComboBox>("cmbGroup").SetText("Staff");
        window.Accept();
    });
    ASSERT_TRUE(ConfirmAndDeleteGroups(nullptr, {"News", "Offers"}));
    // A negative ID means that no group has the name.
    EXPECT_LT(GetGroupIDByName("News", false, false, false), 0);
    EXPECT_LT(GetGroupIDByName("Offers", false, false, false), 0);
    // Get reads the row under the cursor, so this search for Staff has to come before the count is
    // read.
    EXPECT_TRUE(dm.tblGroups.FindId(staff));
    // All three come from News; Offers had no members to add.
    EXPECT_EQ(dm.tblGroups.Get(Group::MemberCount), 3);
}

TEST_F(GroupDialogsTest, FindGroupSelectsTheNodeOrSaysThatNoneMatches)
{
    TVtjvCheckTreeView tree;
    tree.SetGroups({{.Id = news, .ParentId = -1, .Name = "News"},
                    {.Id = offers, .ParentId = -1, .Name = "Offers"},
                    {.Id = staff, .ParentId = -1, .Name = "Staff"}});
    const ExpectedDialog find([](WindowDriver& window) {
        // "ffe" occurs inside "Offers" and in neither of the other names, so the search succeeds
        // only with partial matches ticked.
        window.Type("cmbSearchText", "ffe");
        window.Tick("chkAllowPartialMatches");
        SaveScreenshot(window.Window(), Screenshot("find-group.png"));
        window.Click("btnFind");
    });
    FindGroupInTree(tree);
    // Stops the test before the next line would use a null node.
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->Text(), "Offers");

    prompts.Expect("could not be found");
    // The second call opens a new window and needs a script of its own; the text from the first
    // search must have outlived that window.
    const ExpectedDialog again([](WindowDriver& window) {
        // The last search comes back.
        EXPECT_EQ(window.Find<QComboBox>("cmbSearchText").currentText(), "ffe");
        // No node is called "Sales" or contains that text, which brings up the message.
        window.Type("cmbSearchText", "Sales");
        window.Click("btnFind");
    });
    FindGroupInTree(tree);
}

TEST_F(GroupDialogsTest, BulkAdditionNestsTheGroupsByTheirPlusSigns)
{
    const ExpectedDialog dialog([](WindowDriver& window) {
        // Indentation and "+" give the depth: North goes under Sales, City under North, and
        // Support, without a sign, starts at the top again.
        window.Find<QPlainTextEdit>("memItems").setPlainText("Sales\n  + North\n    + City\nSupport");
        SaveScreenshot(window.Window(), Screenshot("bulk-group-addition.png"));
        window.Accept();
    });
    ASSERT_TRUE(PromptBulkAddGroups());
    const int sales = GetGroupIDByName("Sales", false, false, false);
    const int north = GetGroupIDByName("North", false, false, false);
    ASSERT_GT(sales, 0);
    // Reads the row of North, because its look-up was the last one and left the cursor there.
    // Another look-up in between would make this compare the wrong group.
    EXPECT_EQ(dm.tblGroups.Get(Group::CategoryIndex), sales);
    // Called just to move the cursor to City; the returned ID is not needed.
    GetGroupIDByName("City", false, false, false);
    EXPECT_EQ(dm.tblGroups.Get(Group::CategoryIndex), north);
    EXPECT_GT(GetGroupIDByName("Support", false, false, false), 0);
}

}  // namespace
