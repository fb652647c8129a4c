/*
 * Joins members to groups, takes them out again and deletes whole groups, checking that every
 * stored trace agrees. Link rows, the member count of a group, the group count of a member,
 * history and daily statistics are stored separately, so the tests read them side by side. The
 * failure tests interrupt a removal through a throwing hook or the cancel flag and expect the old
 * state back.
 */
#include "members/group_deletion.h"
#include "members/membership.h"
#include "members/statistics.h"
#include "tests/members/group_fixture.h"

namespace {

class Membership : public GroupListTest {};

TEST_F(Membership, JoiningTwiceChangesNothingTheSecondTime)
{
    const int sales = NewGroup("Sales");
    const int ann = AddMember("ann@example.org");
    const JoinGroup join{.UpdateStatistics = true};
    EXPECT_EQ(AddUserToGroup(ann, sales, join), MembershipDone);
    // Joining leaves the member and link cursors on the rows concerned, which callers can go on to
    // read.
    EXPECT_EQ(dm.tblMain.Get(Member::Index), ann);
    EXPECT_EQ(dm.tblLinks.Get(Link::UserID), ann);
    EXPECT_EQ(AddUserToGroup(ann, sales, join), MembershipUnchanged);

    EXPECT_EQ(Links(sales), 1);
    // This count is stored apart from the link rows, so a rejected second join could still raise
    // it by mistake.
    EXPECT_EQ(StoredMemberCount(sales), 1);
    EXPECT_EQ(StoredGroupMembership(ann), 1);
    EXPECT_EQ(Count("SELECT LastGroupJoined FROM qvn_main WHERE \"Index\" = ?", {ann}), sales);
    EXPECT_EQ(TodayStatistic(sales, "Subscribes"), 1);
    // Group -1 stands for the whole list, which counts the subscribe along with the group.
    EXPECT_EQ(TodayStatistic(-1, "Subscribes"), 1);
    EXPECT_EQ(HistoryCodes(ann), QList<int>({9001}));
    EXPECT_EQ(DisplayCounts().WeeklyMembership.Movement, 1);
}

TEST_F(Membership, AnErrorOtherThanADuplicateGivesTwoAndTellsWhenAsked)
{
    // This test adds no member, so the join fails for a reason other than a duplicate and must not
    // be reported as unchanged.
    EXPECT_EQ(AddUserToGroup(12345, NewGroup("Sales")), MembershipError);
}

TEST_F(Membership, LeavingTheLastGroupRemovesTheMemberEvenWithoutAMembershipRow)
{
    const int sales = NewGroup("Sales");
    const int support = NewGroup("Support");
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    AddUserToGroup(ann, sales);
    AddUserToGroup(ann, support);

    EXPECT_EQ(RemoveUserFromGroup(ann, sales, {.Reason = Unsubscribed, .CheckOrphan = true}), MembershipDone);
    EXPECT_TRUE(IsMember(ann));
    EXPECT_EQ(StoredGroupMembership(ann), 1);
    EXPECT_EQ(Count("SELECT LastGroupJoined FROM qvn_main WHERE \"Index\" = ?", {ann}), support)
        << "the one group left becomes the last group joined";
    EXPECT_EQ(StoredMemberCount(sales), 0);

    // Bob was never in a group: the removal does nothing, but the orphan check still takes him off the list.
    EXPECT_EQ(RemoveUserFromGroup(bob, sales, {.CheckOrphan = true}), MembershipUnchanged);
    EXPECT_FALSE(IsMember(bob));
    EXPECT_EQ(HistoryCodes(bob), QList<int>({11001}));
    // Ann is no longer in Sales but still in Support, so the orphan check keeps her, unlike Bob.
    EXPECT_EQ(RemoveUserFromGroup(ann, sales, {.CheckOrphan = true}), MembershipUnchanged);
    EXPECT_TRUE(IsMember(ann));
}

TEST_F(Membership, AFailedMembershipDeleteLeavesTheMemberAndAllItsGroups)
{
    const int sales = NewGroup("Sales");
    const int support = NewGroup("Support");
    const int ann = AddMember("ann@example.org");
    AddUserToGroup(ann, sales, {.UpdateStatistics = true});
    AddUserToGroup(ann, support, {.UpdateStatistics = true});
    int deletes = 0;
    dm.tblLinks.Events.BeforeDelete = [&deletes] {
        // The first link row is already deleted when the second delete throws, so the checks below
        // prove that the first one is restored.
        if (++deletes == 2)
            throw EError("disk full");
    };
    // The removal works on the current row of the member table, so the cursor has to be placed
    // before each call.
    ASSERT_TRUE(dm.tblMain.FindId(ann));

    prompts.Expect("An error was encountered removing a user from the database");
    EXPECT_FALSE(RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator, "test", true, {}, 1001, true));
    // The hook holds a reference to the local counter, so it is detached before the counter goes
    // out of scope.
    dm.tblLinks.Events.BeforeDelete = nullptr;

    EXPECT_TRUE(IsMember(ann));
    EXPECT_EQ(Links(sales) + Links(support), 2);
    EXPECT_EQ(StoredMemberCount(sales), 1);
    EXPECT_EQ(StoredMemberCount(support), 1);
    EXPECT_EQ(HistoryCodes(ann).last(), -110);
    // Statistics are held back until saved. Without this call the zero below could merely mean
    // that nothing had been written yet.
    SavePendingStatistics();
    EXPECT_EQ(TodayStatistic(sales, "Deletes"), 0) << "the undone removal is not counted";
    // A filter left on the link table would hide rows from whatever reads it next.
    EXPECT_FALSE(dm.tblLinks.Filtered());

    ASSERT_TRUE(dm.tblMain.FindId(ann));
    EXPECT_TRUE(RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator, "test", false, {}, 1001, true));
    EXPECT_FALSE(IsMember(ann));
    EXPECT_EQ(Links(sales) + Links(support), 0);
    EXPECT_EQ(StoredMemberCount(sales), 0);
    EXPECT_EQ(HistoryCodes(ann).last(), 1001);
}

// Two groups with one shared member: A holds both and onlyA, B holds both and onlyB. That makes
// four link rows for three members.
class GroupDeletion : public GroupListTest {
protected:
    int a = NewGroup("A");
    int b = NewGroup("B");
    int both = AddMember("both@example.org");
    int onlyA = AddMember("a@example.org");
    int onlyB = AddMember("b@example.org");

    GroupDeletion()
    {
        AddUserToGroup(both, a);
        AddUserToGroup(both, b);
        AddUserToGroup(onlyA, a);
        AddUserToGroup(onlyB, b);
    }

    // Deleting a group only flags its row, which is why its name can still be read by ID
    // afterwards.
    bool Deleted(int id) { return Count("SELECT GroupDeleted FROM qvn_grps WHERE \"Index\" = ?", {id}) == 1; }
};

TEST_F(GroupDeletion, MovingKeepsOneMembershipAndCountsTheRowsMoved)
{
    EXPECT_TRUE(DeleteGroup("A", "B", false));
    EXPECT_TRUE(Deleted(a));
    EXPECT_EQ(Links(a), 0);
    // B had two rows and gains only onlyA's, because the shared member is already there: 2 + 1 =
    // 3.
    EXPECT_EQ(Links(b), 3);
    EXPECT_EQ(StoredMemberCount(b), 3) << "two rows of A, one of them dropped as already in B, and one moved";
    EXPECT_EQ(StoredGroupMembership(both), 1);
    EXPECT_EQ(StoredGroupMembership(onlyA), 1);
    EXPECT_EQ(GetGroupIDByName("A"), -1);
    EXPECT_EQ(GetGroupNameByID(a, true), "A");
}

TEST_F(GroupDeletion, RemovingTakesOffTheListExactlyTheMembersWithoutAnotherGroup)
{
    // A target of -1 moves nobody, so members whose only group was A leave the list.
    EXPECT_TRUE(DeleteGroupByID(a, -1, false));
    EXPECT_FALSE(IsMember(onlyA));
    EXPECT_TRUE(IsMember(both));
    EXPECT_TRUE(IsMember(onlyB));
    EXPECT_EQ(StoredGroupMembership(both), 1);
    EXPECT_EQ(Links(b), 2);
}

TEST_F(GroupDeletion, AGroupMovedOntoItselfInAnyLetterCaseStaysWhole)
{
    // Group names match whatever their letter case, so "a" is A itself. The call reports success
    // but must not delete the group that it would move rows into.
    EXPECT_TRUE(DeleteGroup("A", "a", false));
    EXPECT_TRUE(DeleteGroupByID(a, a, false));
    EXPECT_FALSE(Deleted(a));
    EXPECT_EQ(Links(a), 2);
    EXPECT_TRUE(IsMember(onlyA));
}

TEST_F(GroupDeletion, AStoppedStatementLeavesTheGroupUndeleted)
{
    // The cancel flag makes the statement stop; the group must then keep its links and stay
    // unflagged.
    SetProcessingCancelled(true);
    prompts.Expect("Deletion via SQL failed");
    EXPECT_FALSE(DeleteGroup("A", "", false));
    SetProcessingCancelled(false);
    EXPECT_FALSE(Deleted(a));
    EXPECT_EQ(Links(a), 2);
}

TEST_F(GroupDeletion, UnknownGroupsAreReported)
{
    // An expected prompt has to be announced before the call that raises it.
    prompts.Expect("The group to move entries to could not located.");
    EXPECT_FALSE(DeleteGroup("A", "Nowhere", false));
    prompts.Expect("The group to delete could not located.");
    EXPECT_FALSE(DeleteGroup("Nothing", "", false));
}

}  // namespace
