/*
 * Runs ProcessModifyUserEntry against the list database and checks what becomes of a member's
 * groups, details and address. The fixture's constructor lays down one member, Ann, in two groups.
 * A test then fills in a ModifyRequest, runs it and reads the tables back through the counting
 * helpers of RequestTest.
 */
#include "foundation/settings/database_settings.h"
#include "members/member_messages.h"
#include "requests/modify.h"
#include "requests/subscribe.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_foundation_host.h"

class ModifyTest : public RequestTest {
protected:
    ModifyTest()
    {
        news = NewGroup("News");
        sport = NewGroup("Sport");
        // Bob's request in the second test names no group, so the News membership expected there
        // comes from this default.
        Instance<TDatabaseSettings>().DefaultGroup = "News";
        EXPECT_TRUE(ProcessSubscribe({.Address = MakeSmtpAddress("ann@example.org"), .Group = "News,Sport"}));
        StartAfresh();
    }

    ModifyRequest Request(const QString& address) const
    {
        return {.Address = MakeSmtpAddress(address), .HistoryMode = RequestHistory::Always};
    }

    int news = -1;
    int sport = -1;
};

TEST_F(ModifyTest, GroupsAreReplacedOrAllLeft)
{
    ModifyRequest request = Request("ann@example.org");
    request.UpdateGroups = true;
    // Chess does not exist yet: the request creates it, keeps Sport and drops News, which the new
    // list no longer names.
    request.Groups = "Sport,Chess";
    EXPECT_TRUE(ProcessModifyUserEntry(request));
    EXPECT_EQ(Memberships("ann@example.org", news), 0);
    EXPECT_EQ(Memberships("ann@example.org", sport), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_grps WHERE \"Group\" = 'Chess'"), 1);

    // A lone dash leaves every group, and the member's own record goes with the last of them.
    request.Groups = "-";
    EXPECT_TRUE(ProcessModifyUserEntry(request));
    EXPECT_EQ(Members("ann@example.org"), 0);
}

TEST_F(ModifyTest, AnUnknownAddressIsSubscribedOnlyWhenAsked)
{
    ModifyRequest request = Request("bob@example.org");
    request.UpdateDetails = true;
    EXPECT_FALSE(ProcessModifyUserEntry(request));
    EXPECT_EQ(LastResultText(), "Address not found");
    EXPECT_EQ(Members("bob@example.org"), 0);

    request.SubscribeIfNotFound = true;
    EXPECT_TRUE(ProcessModifyUserEntry(request));
    EXPECT_EQ(Memberships("bob@example.org", news), 1);
}

TEST_F(ModifyTest, OnlyARealAddressReplacesTheOldOne)
{
    // A text with a personalization token would otherwise pass as an address and be stored as one.
    TestFoundationHost::Use().PersonalizationField = [](const QString& text) { return text.contains('%'); };
    ModifyRequest request = Request("ann@example.org");
    request.UpdateDetails = true;
    request.Details.City = "Lyon";
    request.NewAddress = MakeSmtpAddress("%Email%");
    // The unusable address does not fail the request: the old address stays and the city is still
    // stored.
    EXPECT_TRUE(ProcessModifyUserEntry(request));
    EXPECT_EQ(Members("ann@example.org"), 1);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT City FROM qvn_main WHERE Email = 'ann@example.org'").AsString(), "Lyon");

    request.NewAddress = MakeSmtpAddress("ann.lee@example.org");
    EXPECT_TRUE(ProcessModifyUserEntry(request));
    EXPECT_EQ(Members("ann@example.org"), 0);
    EXPECT_EQ(Memberships("ann.lee@example.org", sport), 1);
    // The constructor emptied the history, so these two rows come from the two requests above.
    EXPECT_EQ(HistoryCodes().count(10006), 2);
}
