/*
 * Tests the group membership dialog first by itself and then through the command that changes the
 * selected members. GroupMembershipTest sets up two members whose groups overlap partly and reads
 * the dialog's answer without applying it. MoveBetweenGroupsTest builds on it, supplies a
 * selection to the command and compares the links, the stored counts and the history in the
 * database afterwards. In the tree, checked means join, unchecked means leave and grayed means
 * that the members' present state stays.
 */
#include "database/tables.h"
#include "foundation/settings/request_settings.h"
#include "members/batch_operations.h"
#include "members/group_editing.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/link_label.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/group_membership_dialog.h"
#include "ui/members/member_command_windows.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class GroupMembershipTest : public ListTest {
protected:
    GroupMembershipTest()
    {
        UseListHosts();
        dm.DatabaseOpen = true;
        // The IDs are kept as text because the answer lists them as text; they are turned back
        // into numbers for calls and queries.
        for (const char* name : {"News", "Offers", "Staff"})
            ids << QString::number(CreateGroup({.Name = name, .UsersCanSendTo = true}));
        for (const char* address : {"ann.lee@example.org", "bob.ray@example.net"}) {
            dm.tblMain.Append();
            dm.tblMain.Set(Member::Email, address);
            dm.tblMain.Post();
            members << static_cast<int>(dm.tblMain.LastInsertId());
        }
        // Ann is in News and Offers, Bob in News only: Offers is grayed for the two.
        AddUserToGroup(members[0], ids[0].toInt());
        AddUserToGroup(members[0], ids[1].toInt());
        AddUserToGroup(members[1], ids[0].toInt());
    }

    // Asks for both members at once. Count has to agree with the length of MemberIDs, which the
    // fixture fixes at two.
    GroupMembershipAnswer Run(const std::function<void(WindowDriver&)>& script)
    {
        const ExpectedDialog dialog(script);
        return PromptForGroupMembership(
            {.Count = 2, .Heading = "Specify the group membership for 2 selected members:", .MemberIDs = members});
    }

    // The links are labels, so they get a simulated mouse click.
    static void Click(WindowDriver& window, const char* link)
    {
        QTest::mouseClick(&window.Find<TLinkLabel>(link), Qt::LeftButton);
    }

    // In the order News, Offers, Staff; the tests rely on these positions.
    QStringList ids;
    // Ann is at 0 and Bob at 1.
    QList<int> members;
};

TEST_F(GroupMembershipTest, TheTreeShowsTheSharedMembershipsAndOkGivesCheckedAndClearedGroups)
{
    const GroupMembershipAnswer answer = Run([](WindowDriver& window) {
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroupMembership");
        // Two of two members are in News, one of two in Offers and none in Staff, which gives the
        // three different states.
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("News")), kChecked);
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("Offers")), kGrayed);
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("Staff")), kUnchecked);
        SaveScreenshot(window.Window(),
                       qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/group-membership.png");
        window.Accept();
    });
    EXPECT_EQ(answer.Result, Answer::Ok);
    // OK without any change lists News as checked and Staff as cleared. Offers is in neither list,
    // so the caller has no reason to touch it.
    EXPECT_EQ(answer.CheckedGroupIds, QStringList({ids[0]}));
    EXPECT_EQ(answer.ClearedGroupIds, QStringList({ids[2]}));
}

TEST_F(GroupMembershipTest, EveryGroupGrayedChangesNothing)
{
    // With all groups grayed there is nothing to apply, so OK is answered like Cancel and the
    // caller need not handle an empty change.
    EXPECT_EQ(Run([](WindowDriver& window) {
                  Click(window, "lnkSkipAll");
                  window.Accept();
              }).Result,
              Answer::Cancel);
}

TEST_F(GroupMembershipTest, EveryGroupClearedAsksBeforeTheMembersLeave)
{
    const char* question = "You have removed the selected members(s) from all groups.";
    prompts.Expect(question, Answer::No);
    prompts.Expect(question, Answer::Yes);
    const GroupMembershipAnswer answer = Run([](WindowDriver& window) {
        Click(window, "lnkDeselectAll");
        window.Accept();
        // No keeps the dialog open, its tree as it was.
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroupMembership");
        EXPECT_TRUE(window.Window().isVisible());
        EXPECT_EQ(tree.CheckedCount(), 0);
        window.Accept();
    });
    // The result is No although the last question was answered with Yes. It sets leaving all
    // groups apart from Ok, with its lists, and from Cancel, which changes nothing.
    EXPECT_EQ(answer.Result, Answer::No);
}

TEST_F(GroupMembershipTest, TheWelcomeChoiceIsKeptAlsoWhileItIsDisabled)
{
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();
    // This setting disables the box in the dialog, while AckManualEntries decides whether it is
    // ticked.
    settings.SendWelcomeMessageForUnassignedGroups = false;
    settings.AckManualEntries = true;
    const GroupMembershipAnswer answer = Run([](WindowDriver& window) {
        auto& box = window.Find<QCheckBox>("chkSendWelcomeMessages");
        EXPECT_FALSE(box.isEnabled());
        EXPECT_TRUE(box.isChecked());
        // Set from code, because a disabled box would ignore a click. The new state must still
        // reach both the answer and the setting.
        box.setChecked(false);
        window.Accept();
    });
    EXPECT_FALSE(answer.SendWelcomeMessages);
    EXPECT_FALSE(settings.AckManualEntries);
}

/// Moving members from one group to another through the main window's command, as the user does it.
class MoveBetweenGroupsTest : public GroupMembershipTest {
protected:
    MoveBetweenGroupsTest()
    {
        ProvideMemberCommandWindows();
        // Evaluated when the command asks for it, so it sees what Select has put in by then. An
        // empty selection is reported as null.
        BatchState().Window.Selection = [this] { return selection.Count() > 0 ? &selection : nullptr; };
    }

    // Fills the selection and puts the member table's cursor on its first entry. The list must not
    // be empty, since first() needs an element.
    void Select(const QList<qint64>& ids)
    {
        selection.Clear();
        selection.Add(ids);
        ASSERT_TRUE(dm.tblMain.FindId(ids.first()));
    }

    // Reads the link table itself, so the result does not depend on the counts stored with groups
    // and members. The names come sorted, which lets the tests compare whole lists.
    QStringList GroupsOf(int member)
    {
        QStringList names;
        dm.DBQV.QueryRows("SELECT g.\"Group\" FROM qvn_link l JOIN qvn_grps g ON g.\"Index\" = l.GroupID "
                          "WHERE l.UserID = ? ORDER BY g.\"Group\"",
                          {Value(member)}, [&](const QList<Value>& row) { names << row[0].AsString(); });
        return names;
    }

    // Returns the single value of a query as a number, so it serves for stored columns as well as
    // for COUNT(*).
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }

    // Changes two nodes and leaves the others in the state the dialog gave them. It is static so
    // that scripts without captures can call it.
    static void MoveFromNewsToStaff(WindowDriver& window)
    {
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroupMembership");
        tree.SetNodeCheckState(tree.FindNodeByText("News"), kUnchecked);
        tree.SetNodeCheckState(tree.FindNodeByText("Staff"), kChecked);
        window.Accept();
    }

    MemberSelection selection;
};

TEST_F(MoveBetweenGroupsTest, OneMemberMovesAndTheCountsAndHistoryAgree)
{
    // Bob is in News alone, so the move replaces his one group.
    Select({members[1]});
    const qint64 historyBefore = Count("SELECT COUNT(*) FROM qvn_hist");
    const ExpectedDialog dialog([](WindowDriver& window) {
        // A single member is named by address, where several are given as a number.
        EXPECT_EQ(window.Find<QLabel>("lblHeading").text(), "Specify the group membership for bob.ray@example.net:");
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroupMembership");
        EXPECT_EQ(tree.CheckedText(), "News");
        EXPECT_TRUE(window.Find<QPushButton>("btnNewGroup").isVisible());
        SaveScreenshot(window.Window(),
                       qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/group-membership-one.png");
        MoveFromNewsToStaff(window);
    });
    ASSERT_EQ(ChangeSelectedMembership(1, true), Answer::Ok);
    EXPECT_EQ(GroupsOf(members[1]), QStringList({"Staff"}));
    // Ann shares News with Bob but was not selected, so her groups must stay.
    EXPECT_EQ(GroupsOf(members[0]), QStringList({"News", "Offers"}));
    // News falls from two members to one, and Staff rises from none to one.
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {Value(ids[0].toInt())}), 1);
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {Value(ids[2].toInt())}), 1);
    // Leaving one group and joining another cancel out, so the figure stored with the member is
    // still 1.
    EXPECT_EQ(Count("SELECT GroupMembership FROM qvn_main WHERE \"Index\" = ?", {Value(members[1])}), 1);
    // The member's history tells of the change.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist") - historyBefore, 1);
    // The highest index is the newest row, and it must belong to Bob.
    EXPECT_EQ(Count("SELECT UserID FROM qvn_hist ORDER BY \"Index\" DESC LIMIT 1"), members[1]);
}

TEST_F(MoveBetweenGroupsTest, SeveralMembersMoveAndGroupsTheyShareOnlyPartlyStayAsTheyWere)
{
    Select({members[0], members[1]});
    // For two members Offers starts grayed, and the script does not touch it.
    const ExpectedDialog dialog([](WindowDriver& window) { MoveFromNewsToStaff(window); });
    ASSERT_EQ(ChangeSelectedMembership(2, true), Answer::Ok);
    // Offers was grayed: Ann keeps it and Bob stays out of it.
    EXPECT_EQ(GroupsOf(members[0]), QStringList({"Offers", "Staff"}));
    EXPECT_EQ(GroupsOf(members[1]), QStringList({"Staff"}));
    // Both members have left News, which had two, and both have joined Staff, which had none.
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {Value(ids[0].toInt())}), 0);
    EXPECT_EQ(Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {Value(ids[2].toInt())}), 2);
    // The links themselves are counted too, so that a stored count cannot pass while the rows
    // behind it are missing or doubled.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_link WHERE GroupID = ?", {Value(ids[2].toInt())}), 2);
}

}  // namespace
