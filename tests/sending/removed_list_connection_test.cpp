/*
 * Checks that leaving a group writes to the removed list once the sending services are connected
 * to the membership code. Three members leave the same group with different options, and the rows
 * in qvn_rmvd show what was kept.
 */
#include "members/membership.h"
#include "sending/sending_services.h"
#include "tests/members/group_fixture.h"
#include "tests/support/sending_member_host.h"

namespace {

class RemovedListConnection : public GroupListTest {};

TEST_F(RemovedListConnection, LeavingAGroupWithTheRemovedListOnRecordsWhoLeftAndWhoBounced)
{
    // The connection has to stand before anyone leaves, because the removal itself does the
    // recording.
    ConnectSendingServices();
    UseSendingMemberHost();
    const int news = NewGroup("News");
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cy = AddMember("cy@example.org");
    for (const int member : {ann, bob, cy})
        ASSERT_EQ(AddUserToGroup(member, news), MembershipDone);

    EXPECT_EQ(RemoveUserFromGroup(ann, news, {.Reason = Unsubscribed, .AddToRemovedList = true}), MembershipDone);
    EXPECT_EQ(RemoveUserFromGroup(bob, news, {.Reason = Undeliverable, .AddToRemovedList = true}), MembershipDone);
    EXPECT_EQ(RemoveUserFromGroup(cy, news, {.Reason = Unsubscribed}), MembershipDone);
    // Cy left without AddToRemovedList, so three removals give two rows.
    EXPECT_EQ(Count("SELECT count(*) FROM qvn_rmvd"), 2);
    EXPECT_EQ(Count("SELECT WasBounce FROM qvn_rmvd WHERE Email = 'ann@example.org'"), 0);
    EXPECT_EQ(Count("SELECT WasBounce FROM qvn_rmvd WHERE Email = 'bob@example.org'"), 1);
    EXPECT_EQ(Count("SELECT WasInGroup FROM qvn_rmvd WHERE Email = 'bob@example.org'"), news);
}

}  // namespace
