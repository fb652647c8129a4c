#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "members/blocked_list.h"
#include "members/group_editing.h"
#include "members/request_checks.h"
#include "tests/members/member_fixture.h"
#include "tests/support/test_member_host.h"

class RequestChecksTest : public MemberTest {
protected:
    RequestChecksTest()
    {
        // Who left before is the sending layer's removed list.
        TestMemberHost::Use().RemovedBefore = [](const QString& address, const QString&, bool undeliverable) {
            if (address == "left@example.org")
                return -1;
            return undeliverable && address == "bounced@example.org" ? 9 : -999;
        };
    }

    int Code(const QString& text, bool blocking = true, const QString& group = "News", const QString& country = {})
    {
        TSmtpAddress address = MakeSmtpAddress(text);
        int code = -1;
        const bool valid = ValidEmailAddressEx(address, blocking, group, country, code, false);
        EXPECT_EQ(valid, code == 0) << text.toStdString();
        return code;
    }
};

TEST_F(RequestChecksTest, TheFirstFailingTestGivesTheCode)
{
    TBlockingOptions& blocking = Instance<TBlockingOptions>();
    blocking.BlockedCountries = WordList{"Freedonia"};
    blocking.BlockInvalidTlds = true;
    ASSERT_TRUE(AddListToBlockedAddressesList({"bad@example.org", "*@spam.example", "left@spam.example"}, true));

    const struct {
        const char* address;
        const char* group;
        const char* country;
        int code;
    } cases[] = {
        {"ann@example.org", "News", "", 0},
        {"ann@@example.org", "News", "", 10},
        {"nothanks@spam.example", "News", "Freedonia", 101},  // exception text before all the lists
        {"bad@example.org", "News", "", 102},
        {"left@spam.example", "News", "", 102},  // the address before its domain
        {"ann@spam.example", "News", "", 105},
        {"left@example.org", "News", "Freedonia", 103},
        {"left@example.org", "", "", 0},  // former members count only for a group
        {"bounced@example.org", "News", "", 106},
        {"ann@example.org", "News", "Freedonia", 104},
        {"ann@example.org", "News", "freedonia", 104},
        {"ann@example.invalidtld", "News", "Freedonia", 104},
        {"ann@example.invalidtld", "News", "", 107},
    };
    for (const auto& [address, group, country, code] : cases)
        EXPECT_EQ(Code(address, true, group, country), code) << address << " " << group << " " << country;

    EXPECT_EQ(Code("bad@example.org", false), 0);
    EXPECT_EQ(Code("ann@example.invalidtld", false), 0);
}

TEST_F(RequestChecksTest, WithoutTheStrictCheckOnlyTheAtSignCounts)
{
    Instance<TDatabaseSettings>().CheckAddressesValid = false;
    EXPECT_EQ(Code("a@b", false), 0);
    EXPECT_EQ(Code("@example.org", false), 110);
    EXPECT_EQ(Code("no-at-sign", false), 110);
    Instance<TDatabaseSettings>().CheckAddressesValid = true;
    EXPECT_EQ(Code("@example.org", false), 6);
}

TEST_F(RequestChecksTest, ARepairedAddressPassesKeepingItsSyntaxCode)
{
    TSmtpAddress address = MakeSmtpAddress("ann@example,org");
    int code = 0;
    ASSERT_TRUE(ValidEmailAddressEx(address, true, {}, {}, code, true));
    EXPECT_EQ(address.Address, "ann@example.org");
    EXPECT_NE(code, 0);
    const QList<HistoryRow> history = History();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].code, 9000);
    EXPECT_EQ(history[0].address, "ann@example.org");
    EXPECT_EQ(history[0].detail, "ann@example,org");

    TSmtpAddress unrepaired = MakeSmtpAddress("ann@example,org");
    EXPECT_FALSE(ValidEmailAddressEx(unrepaired, true, {}, {}, code, false));
    EXPECT_EQ(unrepaired.Address, "ann@example,org");
}

TEST_F(RequestChecksTest, SentencesOfTheCodes)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "Unknown error occured!"},
        {1, "Address does not contain an @ symbol"},
        {11, "Address appears to be an embedded image reference"},
        {103, "E-mail address found in the Unsubscribed Members list"},
        {107, "E-mail Address has an invalid (or unknown) Top-Level Domain"},
        {110, "A valid e-mail address was not specified"},
        {12, "Invalid error code!"},
        {108, "Invalid error code!"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetEmailErrorCode(code), text) << code;
    Instance<TBlockingOptions>().BlockAdminDeletionsFromResubscribing = true;
    EXPECT_EQ(GetEmailErrorCode(103), "E-mail address found in the Unsubscribed or Deleted Members list");
    EXPECT_EQ(GetEmailErrorText(MakeSmtpAddress("ann@example.org")), "Unknown");
    EXPECT_EQ(GetEmailErrorText(MakeSmtpAddress("ann")), "Address does not contain an @ symbol");
}

class GroupCheckTest : public RequestChecksTest {
protected:
    GroupCheckTest()
    {
        CreateGroup({.Name = "News"});
        TestMemberHost::Use().GroupChoice = [this](const QString& caption, const QString& heading, bool allowAll, bool,
                                                   QString& group, TSmtpAddress&) {
            selections << caption + "|" + heading + "|" + (allowAll ? "all" : "one") + "|" + group;
            if (chosen.isEmpty())
                return false;
            group = chosen;
            return true;
        };
    }

    /// The names of the list's groups, in the order of their making.
    QStringList Groups()
    {
        QStringList names;
        Table table(dm.DBQV, "qvn_grps");
        table.Open();
        for (table.First(); !table.Eof(); table.Next())
            names << table.Get(Group::Group);
        return names;
    }

    QStringList selections;
    QString chosen;
};

TEST_F(GroupCheckTest, AKnownGroupPassesWithoutAskingOrCreating)
{
    QString group = "News";
    EXPECT_TRUE(CheckGroup(group, GroupCheckKind::Subscribe, false));
    EXPECT_EQ(Groups(), QStringList({"News"}));
    EXPECT_TRUE(selections.isEmpty());
}

TEST_F(GroupCheckTest, AnUnknownGroupIsChosenAndCreatedExceptForLeaving)
{
    QString group = "sports fans";
    chosen = "Sports Fans";
    ASSERT_TRUE(CheckGroup(group, GroupCheckKind::Subscribe, false));
    EXPECT_EQ(group, "Sports Fans");
    EXPECT_EQ(Groups().last(), "Sports Fans");
    EXPECT_EQ(selections.last(), "Choose Group|A member subscribing to your mailing list has specified an unknown "
                                 "group, \"sports fans\". Add this group to your mailing list?|one|Sports Fans");

    group = "";
    chosen = "Old";
    ASSERT_TRUE(CheckGroup(group, GroupCheckKind::Unsubscribe, false));
    EXPECT_EQ(group, "Old");
    EXPECT_FALSE(Groups().contains("Old"));
    EXPECT_TRUE(selections.last().contains("|all|"));

    group = "Other";
    chosen = "";
    EXPECT_FALSE(CheckGroup(group, GroupCheckKind::Administrator, false));
    EXPECT_EQ(group, "Other");
}

TEST_F(GroupCheckTest, ThePickerRefusesListsAndApostrophesUnlessAllowed)
{
    prompts.Expect("Group names cannot contain commas or apostrophes.");
    QString text = "News,Sports";
    EXPECT_FALSE(CheckGroupSupported_GroupsCombo(text, false, false, true));

    prompts.Expect("Group names cannot contain commas or apostrophes.");
    text = "Ann's";
    EXPECT_FALSE(CheckGroupSupported_GroupsCombo(text, false, false, true));

    prompts.Expect("unknown group: \"Ann's\"", Answer::Yes);
    EXPECT_TRUE(CheckGroupSupported_GroupsCombo(text, false, true, true));
    // The picker lets the name through; the group rules refuse its apostrophe when the group is made.
    EXPECT_FALSE(Groups().contains("Ann's"));

    prompts.Expect("unknown group: \"Sports\"", Answer::Yes);
    text = " News , ,Sports";
    EXPECT_TRUE(CheckGroupSupported_GroupsCombo(text, false, true, true));
    EXPECT_EQ(text, "News,Sports");

    prompts.Expect("You cannot specify \"ALL\" as a group.");
    text = "all groups";
    EXPECT_FALSE(CheckGroupSupported_GroupsCombo(text, false, true, true));
    EXPECT_TRUE(CheckGroupSupported_GroupsCombo(text, true, true, true));

    prompts.Expect("Do you want to process as \"All Groups\"?", Answer::Yes);
    text = "";
    EXPECT_TRUE(CheckGroupSupported_GroupsCombo(text, true, false, true));
}
