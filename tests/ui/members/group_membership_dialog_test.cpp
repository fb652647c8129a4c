#include "database/tables.h"
#include "foundation/settings/request_settings.h"
#include "members/group_editing.h"
#include "members/member_services.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/link_label.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/group_membership_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QTest>

namespace {

class GroupMembershipTest : public ListTest {
protected:
    GroupMembershipTest()
    {
        ConnectMemberServices();
        dm.DatabaseOpen = true;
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

    GroupMembershipAnswer Run(const std::function<void(WindowDriver&)>& script)
    {
        const ExpectedDialog dialog(script);
        return PromptForGroupMembership(
            {.Count = 2, .Heading = "Specify the group membership for 2 selected members:", .MemberIDs = members});
    }

    static void Click(WindowDriver& window, const char* link)
    {
        QTest::mouseClick(&window.Find<TLinkLabel>(link), Qt::LeftButton);
    }

    QStringList ids;
    QList<int> members;
};

TEST_F(GroupMembershipTest, TheTreeShowsTheSharedMembershipsAndOkGivesCheckedAndClearedGroups)
{
    const GroupMembershipAnswer answer = Run([](WindowDriver& window) {
        auto& tree = window.Find<TVtjvCheckTreeView>("trvGroupMembership");
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("News")), kChecked);
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("Offers")), kGrayed);
        EXPECT_EQ(tree.GetNodeCheckState(tree.FindNodeByText("Staff")), kUnchecked);
        SaveScreenshot(window.Window(),
                       qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/group-membership.png");
        window.Accept();
    });
    EXPECT_EQ(answer.Result, Answer::Ok);
    EXPECT_EQ(answer.CheckedGroupIds, QStringList({ids[0]}));
    EXPECT_EQ(answer.ClearedGroupIds, QStringList({ids[2]}));
}

TEST_F(GroupMembershipTest, EveryGroupGrayedChangesNothing)
{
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
    EXPECT_EQ(answer.Result, Answer::No);
}

TEST_F(GroupMembershipTest, TheWelcomeChoiceIsKeptAlsoWhileItIsDisabled)
{
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();
    settings.SendWelcomeMessageForUnassignedGroups = false;
    settings.AckManualEntries = true;
    const GroupMembershipAnswer answer = Run([](WindowDriver& window) {
        auto& box = window.Find<QCheckBox>("chkSendWelcomeMessages");
        EXPECT_FALSE(box.isEnabled());
        EXPECT_TRUE(box.isChecked());
        box.setChecked(false);
        window.Accept();
    });
    EXPECT_FALSE(answer.SendWelcomeMessages);
    EXPECT_FALSE(settings.AckManualEntries);
}

}  // namespace
