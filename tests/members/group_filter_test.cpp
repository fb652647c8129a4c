/*
 * Runs group filters, sending permissions and text commands against a small list in which ann
 * belongs to Sales and bob to Support. Filtering marks the members of the chosen groups with a
 * number from a running counter and then filters the main table, so the marker must not be in use
 * on other rows. The permission tests work on rules and group settings, and the command tests
 * compare complete reply texts.
 */
#include "members/group_commands.h"
#include "members/group_filter.h"
#include "members/group_settings.h"
#include "members/group_switches.h"
#include "members/membership.h"
#include "tests/members/group_fixture.h"

#include <algorithm>

namespace {

// The groups and members are created by the initialisers, after the base class has connected the
// hosts and before the constructor's body links them by ID.
class GroupFilter : public GroupListTest {
protected:
    int sales = NewGroup("Sales");
    int support = NewGroup("Support");
    int ann = AddMember("ann@example.org");
    int bob = AddMember("bob@example.org");

    GroupFilter()
    {
        AddUserToGroup(ann, sales);
        AddUserToGroup(bob, support);
    }
};

TEST_F(GroupFilter, EachFilterTakesAMarkerThatNoRowCarries)
{
    // Rows still marked from an earlier selection must not be taken into the next one.
    Instance<GroupSettings>().CurrentSearchFilterValue = 10;
    for (int value = 11; value <= 110; ++value)
        dm.DBQV.Execute("UPDATE qvn_main SET SearchHit = ? WHERE \"Index\" = ?",
                        {value, AddMember(QString("m%1@example.org").arg(value))});
    dm.DBQV.Execute("UPDATE qvn_main SET GroupHit = 111 WHERE \"Index\" = ?", {ann});
    const int first = GetContactsMatchingGroup(QString::number(support));
    EXPECT_GT(first, 111);
    const int second = NextGroupHitValue();
    EXPECT_GT(second, first);

    // This is 199 below the largest 32-bit integer, close enough for the counter to start again
    // instead of overflowing.
    Instance<GroupSettings>().CurrentSearchFilterValue = 2147483448;
    const int restarted = NextGroupHitValue();
    // From 1 it steps by 1 to 99 past every marker in use: those of the rows (up to 111) and the first filter's.
    EXPECT_LE(restarted, std::max(111, first) + 99) << "the counter starts again at 1";
    // Both places marked ?1 take the same bound value.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE GroupHit = ?1 OR SearchHit = ?1", {restarted}), 0);
}

TEST_F(GroupFilter, TheFilterShowsOrHidesTheMembersOfTheGroups)
{
    ASSERT_TRUE(FilterTblMainByGroups("Sales", false, false));
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
    EXPECT_EQ(dm.tblMain.Get(Member::Index), ann);
    // With true as second argument the members of the named groups are hidden, which leaves bob.
    ASSERT_TRUE(FilterTblMainByGroups("Sales", true, false));
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
    EXPECT_EQ(dm.tblMain.Get(Member::Index), bob);
    ASSERT_TRUE(FilterTblMainByGroups("Sales, Support", false, false));
    EXPECT_EQ(dm.tblMain.RecordCount(), 2);
    // An unknown group gives an empty view rather than the whole list; "all" takes the filter off.
    ASSERT_TRUE(FilterTblMainByGroups("Nobody", false, false));
    EXPECT_EQ(dm.tblMain.RecordCount(), 0);
    ASSERT_TRUE(FilterTblMainByGroups("all", false, false));
    EXPECT_FALSE(dm.tblMain.Filtered());
}

TEST_F(GroupFilter, AStoppedMarkingCachesNothingAndLeavesTheFilter)
{
    ASSERT_TRUE(FilterTblMainByGroups("Sales", false, false));
    const QString filter = dm.tblMain.Filter();
    // A copy, to be compared with the live cache after the stopped call.
    const TGroupNameCache cached = GroupSelectionCache();
    SetProcessingCancelled(true);
    EXPECT_FALSE(FilterTblMainByGroups("Support", true, false));
    // The cancel flag is program-wide, so it is taken back before anything else runs.
    SetProcessingCancelled(false);
    EXPECT_EQ(dm.tblMain.Filter(), filter);
    EXPECT_EQ(GroupSelectionCache().Index, cached.Index);
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
}

TEST_F(GroupFilter, MemberSendingIsAllowedPerGroup)
{
    SetGroupMemberSending("Sales", false);
    SetGroupMemberSending("Support", true);
    NewGroup("Other");
    SetGroupMemberSending("Other", false);
    // 2 means that a group permits sending, and the text is then cut down to the permitting ones:
    // "Sales,Support,Other" becomes "Support". 1 means the groups exist but none permits it, and 0
    // that no name is a group; in both cases the text stays as it was.
    const struct {
        const char* text;
        int result;
        const char* after;
    } cases[] = {
        {"Sales,Support,Other", 2, "Support"},
        {"Sales,Other", 1, "Sales,Other"},
        {"X,Y", 0, "X,Y"},
        {"Support", 2, "Support"},
        {"Sales", 1, "Sales"},
        {"X", 0, "X"},
    };
    for (const auto& c : cases) {
        // The call may rewrite its argument, so each case works on its own string.
        QString text = c.text;
        EXPECT_EQ(GroupPermitsUserSending(text), c.result) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
}

TEST_F(GroupFilter, WhoMaySend)
{
    dm.DBQV.Execute("UPDATE qvn_main SET SendRights = 1 WHERE \"Index\" = ?", {ann});
    const TSmtpAddress annAddress{.Name = {}, .Address = "ann@example.org"};
    const TSmtpAddress bobAddress{.Name = {}, .Address = "bob@example.org"};
    MemberSendingRules rules{.ForwardingRights = 7};
    EXPECT_TRUE(MemberCanSend(annAddress, "Sales", rules));
    EXPECT_EQ(rules.ForwardingRights, 2) << "a value out of range is taken as 2 from then on";
    // Under value 2 ann needs both sending rights and membership of the group. ForwardingGroup 3
    // lifts the membership condition, but bob still fails for lack of rights.
    EXPECT_FALSE(MemberCanSend(annAddress, "Support", rules));
    rules.ForwardingGroup = 3;
    EXPECT_TRUE(MemberCanSend(annAddress, "Support", rules));
    EXPECT_FALSE(MemberCanSend(bobAddress, "Support", rules)) << "no sending rights";
    rules = {.ForwardingRights = 3, .ForwardingAddresses = "*@example.org"};
    EXPECT_TRUE(MemberCanSend(TSmtpAddress{.Name = {}, .Address = "x@example.org"}, "", rules));
    // Value 4 asks for membership of the permitted group: bob is in Support and passes, ann is
    // not.
    rules = {.ForwardingRights = 4, .PermittedMemberSendingGroup = "Support"};
    EXPECT_TRUE(MemberCanSend(bobAddress, "", rules));
    EXPECT_FALSE(MemberCanSend(annAddress, "", rules));
    // Value 0 lets even an empty address through.
    rules = {.ForwardingRights = 0};
    EXPECT_TRUE(MemberCanSend(TSmtpAddress(), "", rules));
}

TEST_F(GroupFilter, LockCommandsAnswerForEachGroup)
{
    CommandReply reply = SetGroupsLockedByCommand("Sales, Support", true);
    EXPECT_TRUE(reply.Result);
    EXPECT_EQ(reply.Text, "Success: Locked the group, Sales\r\nSuccess: Locked the group, Support");
    // Replies hold one line per group in the order given. A name that fails makes Result false,
    // but the other names are still dealt with, as the creation of "news" below shows.
    reply = SetGroupsLockedByCommand("Sales,X", true);
    EXPECT_FALSE(reply.Result);
    EXPECT_EQ(reply.Text, "The group, Sales, is already locked\r\nERROR: Unable to change the lock status for the "
                          "group, X: Unknown group: X");
    reply = CreateGroupsByCommand("news,Sales");
    EXPECT_FALSE(reply.Result);
    EXPECT_EQ(reply.Text, "Success: Created the group, news\r\nERROR: Unable to create the group, Sales: Group, "
                          "Sales, already exists");
    reply = SetGroupsMemberSendingByCommand("Sales", true, false);
    EXPECT_EQ(reply.Text, "Member sending has not been configured in Quorvane Options");
}

TEST_F(GroupFilter, GroupInformationListsTheGroupsWithMembers)
{
    NewGroup("Empty");
    // The group without members is left out of the listing.
    EXPECT_EQ(GetGroupInformationText("all", false),
              "The following groups are available:\r\n\r\nSales: 1 members\r\nSupport: 1 members\r\n");
    EXPECT_TRUE(GetGroupInformationText("X", false).startsWith("The Group, X, does not exist\r\n\r\nThe following"));
    // The name is found whatever its case and printed in capitals. Only the start and the end of
    // the report are pinned down.
    const QString report = GetGroupInformationText("sales", true);
    EXPECT_TRUE(report.startsWith("Group Report: SALES\r\n\r\nNumber of members: 1\r\n")) << report.toStdString();
    EXPECT_TRUE(report.endsWith("Members can send to group: Yes\r\n\r\nTo join this list send an e-mail with the "
                                "subject SUBSCRIBE SALES"))
        << report.toStdString();
}

}  // namespace
