/*
 * Subscribes four members to one group, blocks a whole domain and a single address, then runs the
 * check and counts the memberships left. The fixture connects the hosts and services and creates
 * the default group first, because the subscriptions go through the real request path.
 */
#include "app/exchange_host.h"
#include "app/member_host.h"
#include "foundation/settings/database_settings.h"
#include "members/blocked_list.h"
#include "members/group_editing.h"
#include "requests/subscribe.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

namespace {

class BlockedMembersTest : public ListTest {
protected:
    BlockedMembersTest()
    {
        UseListHosts();
        ConnectSendingServices();
        Provide<ExchangeHost, ProgramExchangeHost>();
        Provide<MemberHost, ProgramMemberHost>();
        CreateGroup({.Name = "News"});
        Instance<TDatabaseSettings>().DefaultGroup = "News";
    }

    qint64 Memberships(const QString& address)
    {
        // The stored address is lowered but the argument is not, so callers must pass it in lower
        // case.
        return dm.DBQV
            .QueryValue(
                "SELECT COUNT(*) FROM qvn_link l JOIN qvn_main m ON m.\"Index\" = l.UserID WHERE lower(m.Email) = ?",
                {address})
            .AsInteger();
    }
};

}  // namespace

TEST_F(BlockedMembersTest, MembersOfABlockedDomainOrAddressLeaveEveryGroupAndTheEntriesCountAsChecked)
{
    for (const char* address : {"ann@spam.test", "bob@spam.test", "carl@example.org", "dora@example.org"})
        ASSERT_TRUE(ProcessSubscribe(
            {.Address = MakeSmtpAddress(address), .Group = "News", .Source = RequestSource::Administrator}));
    ASSERT_TRUE(AddListToBlockedAddressesList({"*@spam.test", "carl@example.org"}, true));

    // The two addresses are Ann's and Bob's. Carl is blocked by his full address, and no question
    // is scripted for him.
    prompts.Expect("There are 2 e-mail addresses for the domain, spam.test", Answer::Yes);
    CheckMembersAgainstBlockedList(false);

    EXPECT_EQ(Memberships("ann@spam.test"), 0);
    EXPECT_EQ(Memberships("bob@spam.test"), 0);
    EXPECT_EQ(Memberships("carl@example.org"), 0);
    EXPECT_EQ(Memberships("dora@example.org"), 1);
    // Entries were added unchecked or not, none may remain unchecked after the run, or a later
    // check would take them up again.
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_blok WHERE Checked = 0").AsInteger(), 0);
}
