#include "database/current_member.h"
#include "database/database_info.h"
#include "foundation/settings/database_settings.h"
#include "members/address_changes.h"
#include "members/group_editing.h"
#include "members/member_messages.h"
#include "tests/members/member_fixture.h"
#include "tests/support/test_member_host.h"

class AddressChangesTest : public MemberTest {
protected:
    AddressChangesTest()
    {
        TestMemberHost::Use().UpdateAcknowledged = [this](const AddressUpdateAcknowledgement& message) {
            acknowledgements.append(message);
        };
    }

    /// A member with its domain, which the look-up of a domain's addresses reads.
    int AddMember(const QString& email, const QString& name = {})
    {
        dm.tblMain.Append();
        SetCurrentMemberEmail(MakeSmtpAddress(email), false);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// A row of the processing-error log.
    struct ErrorRow {
        int Action = 0;
        int FailureCode = 0;
        QString Group;
    };

    /// Every row of the processing-error log, oldest first.
    QList<ErrorRow> Errors()
    {
        QList<ErrorRow> rows;
        Table errors(dm.DBQV, "qvn_errs");
        errors.Open();
        for (errors.First(); !errors.Eof(); errors.Next())
            rows.append({int(errors.FieldByName("Action").AsInteger()),
                         int(errors.FieldByName("FailureCode").AsInteger()), errors.FieldByName("Group").AsString()});
        return rows;
    }

    /// A membership row with the member's count of groups kept in step, as a join through the group routines leaves
    /// it, so that the recount after a merge finds nothing to correct.
    void Join(int memberId, int groupId)
    {
        dm.DBQV.Execute("INSERT OR IGNORE INTO qvn_link (UserID, GroupID) VALUES (?, ?)", {memberId, groupId});
        dm.DBQV.Execute("UPDATE qvn_main SET GroupMembership = (SELECT COUNT(*) FROM qvn_link WHERE UserID = ?1), "
                        "LastGroupJoined = (SELECT GroupID FROM qvn_link WHERE UserID = ?1 ORDER BY \"Index\" DESC "
                        "LIMIT 1) WHERE \"Index\" = ?1",
                        {memberId});
        dm.tblMain.Refresh();
    }

    QList<int> GroupsOf(int memberId)
    {
        QList<int> ids;
        Table links(dm.DBQV, "qvn_link");
        links.Open();
        for (links.First(); !links.Eof(); links.Next())
            if (links.Get(Link::UserID) == memberId)
                ids << links.Get(Link::GroupID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QStringList Addresses()
    {
        QStringList addresses;
        Table members(dm.DBQV, "qvn_main");
        members.Open();
        for (members.First(); !members.Eof(); members.Next())
            addresses << members.Get(Member::Email);
        return addresses;
    }

    QList<AddressUpdateAcknowledgement> acknowledgements;
};

TEST_F(AddressChangesTest, ARenameKeepsTheMemberAndRefreshesItsAddressFields)
{
    const int id = AddMember("ann@old.example");
    ASSERT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("ANN@old.example"),
                                           MakeSmtpAddress("Ann Lee <ann@new.example>"),
                                           {.SendAcknowledgement = true, .ByAdministrator = true}));
    ASSERT_TRUE(dm.tblMain.FindId(id));
    EXPECT_EQ(dm.tblMain.Get(Member::Email), "ann@new.example");
    EXPECT_EQ(dm.tblMain.Get(Member::Domain), "new.example");
    EXPECT_EQ(dm.tblMain.Get(Member::FullName), "Ann Lee");
    EXPECT_EQ(HistoryCodes(), QList<int>({1003}));
    EXPECT_EQ(History()[0].detail, "ann@new.example");
    ASSERT_EQ(acknowledgements.size(), 1);
    EXPECT_EQ(acknowledgements[0].Key, "EMAIL_ADDRESS_UPDATED");
    EXPECT_TRUE(acknowledgements[0].Successful);

    // To itself, in any letter case: nothing at all.
    EXPECT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("ann@new.example"), MakeSmtpAddress("ANN@NEW.example"), {}));
    EXPECT_EQ(History().size(), 1);
}

TEST_F(AddressChangesTest, AnUnknownOldAddressSucceedsButIsRecordedThreeWays)
{
    EXPECT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("nobody@example.org"), MakeSmtpAddress("new@example.org"),
                                           {.SendAcknowledgement = true, .Date = kTestTime}));
    EXPECT_EQ(History(), QList<HistoryRow>({{0, "nobody@example.org", 10000, 0, "new@example.org"}}));
    const QList<ErrorRow> errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].FailureCode, 1);
    EXPECT_EQ(errors[0].Action, 140) << "an update by the member";
    EXPECT_EQ(errors[0].Group, "new@example.org");
    EXPECT_EQ(LastResultText(), "Address not found in mailing list");
    ASSERT_EQ(acknowledgements.size(), 1);
    EXPECT_EQ(acknowledgements[0].Key, "NO_EXISTS_GENERAL");
    EXPECT_EQ(acknowledgements[0].Recipient.Address, "new@example.org");
    EXPECT_EQ(acknowledgements[0].Copy.Address, "nobody@example.org");
    EXPECT_FALSE(acknowledgements[0].Successful);
}

TEST_F(AddressChangesTest, AnInvalidNewAddressFailsAndIsRecorded)
{
    AddMember("ann@example.org");
    const struct {
        const char* address;
        const char* result;
    } cases[] = {{"", "New email address was not specified"}, {"ann@@example.org", "New email address was invalid"}};
    for (const auto& [address, result] : cases) {
        EXPECT_FALSE(ChangeEmailAddressOrDomain(MakeSmtpAddress("ann@example.org"), MakeSmtpAddress(address), {}));
        EXPECT_EQ(LastResultText(), result);
        EXPECT_EQ(History().back().code, 10003);
        EXPECT_EQ(Errors().back().FailureCode, 2);
    }
    EXPECT_EQ(Addresses(), QStringList({"ann@example.org"}));
}

TEST_F(AddressChangesTest, AnAddressOfAnotherMemberMergesTheTwo)
{
    const int one = CreateGroup({.Name = "One"});
    const int two = CreateGroup({.Name = "Two"});
    const int three = CreateGroup({.Name = "Three"});
    const int oldId = AddMember("a@example.org");
    const int newId = AddMember("b@example.org", "Bea");
    Join(oldId, one);
    Join(oldId, two);
    Join(newId, two);
    Join(newId, three);
    ASSERT_TRUE(
        ChangeEmailAddressOrDomain(MakeSmtpAddress("a@example.org"), MakeSmtpAddress("b@example.org", "Ann"), {}));
    EXPECT_EQ(Addresses(), QStringList({"b@example.org"}));
    EXPECT_EQ(GroupsOf(newId), QList<int>({one, two, three}));
    EXPECT_TRUE(GroupsOf(oldId).isEmpty());
    ASSERT_TRUE(dm.tblMain.FindId(newId));
    EXPECT_EQ(dm.tblMain.Get(Member::FullName), "Bea");
    EXPECT_EQ(dm.tblMain.Get(Member::GroupMembership), 3);
    // The joins and leaves of the merge are the group routines' history; the address change itself writes none.
    for (const int code : {1003, 1004, 10000, 10003, 10004})
        EXPECT_FALSE(HistoryCodes().contains(code)) << code;
}

TEST_F(AddressChangesTest, SharedAddressesAllChangeAndOnlyTheFirstIsAcknowledged)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    for (const char* name : {"One", "Two", "Three"})
        AddMember("shared@example.org", name);
    ASSERT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("shared@example.org"), MakeSmtpAddress("new@example.org"),
                                           {.SendAcknowledgement = true}));
    EXPECT_EQ(Addresses(), QStringList({"new@example.org", "new@example.org", "new@example.org"}));
    EXPECT_EQ(acknowledgements.size(), 1);
}

TEST_F(AddressChangesTest, AnIgnoredAddressEndsTheRepeatForSharedAddresses)
{
    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    AddMember("shared@ignored.example");
    AddMember("shared@ignored.example");
    TestMemberHost::Use().Ignored = [](const TSmtpAddress& address) {
        return address.GetAddress().endsWith("@ignored.example");
    };
    EXPECT_TRUE(
        ChangeEmailAddressOrDomain(MakeSmtpAddress("shared@ignored.example"), MakeSmtpAddress("new@example.org"), {}));
    EXPECT_EQ(Addresses(), QStringList({"shared@ignored.example", "shared@ignored.example"}));
}

TEST_F(AddressChangesTest, ADomainChangeKeepsEachUserPart)
{
    AddMember("ann@old.example");
    AddMember("bob@old.example");
    AddMember("cy@other.example");
    prompts.Expect("There are 2 e-mail addresses for the domain, Old.example", Answer::Yes);
    ASSERT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("*@old.example"), MakeSmtpAddress("*@new.example"), {}));
    EXPECT_EQ(Addresses(), QStringList({"ann@new.example", "bob@new.example", "cy@other.example"}));
    EXPECT_EQ(History().back(), (HistoryRow{0, "*@old.example", 10001, 2, "*@new.example"}));
}

TEST_F(AddressChangesTest, ADomainChangeThatStopsAtAFailureReportsIt)
{
    AddMember("ann@old.example");
    AddMember("bob@old.example");
    prompts.Expect("Are you sure you want to update all of these addresses?", Answer::Yes);
    EXPECT_FALSE(ChangeEmailAddressOrDomain(MakeSmtpAddress("*@old.example"), MakeSmtpAddress("*@new@example"), {}));
    EXPECT_EQ(LastResultText(), "New email address was invalid");
    EXPECT_EQ(Addresses(), QStringList({"ann@old.example", "bob@old.example"}));
    EXPECT_FALSE(HistoryCodes().contains(10001));
}

TEST_F(AddressChangesTest, ADomainWithoutMembersIsRecorded)
{
    EXPECT_TRUE(ChangeEmailAddressOrDomain(MakeSmtpAddress("*@none.example"), MakeSmtpAddress("*@new.example"), {}));
    EXPECT_EQ(HistoryCodes(), QList<int>({10005}));
    EXPECT_EQ(Errors().back().FailureCode, 18);
    EXPECT_EQ(LastResultText(), "No addresses of the domain where found");
}

TEST_F(AddressChangesTest, ReadReceiptsWithinTheIgnorePeriodAreNotCounted)
{
    const int id = AddMember("ann@example.org");
    DateTime& lastMailing = gDatabaseProperties().LastMessageSentDate;
    lastMailing = kTestTime.AddDays(-30);

    ASSERT_TRUE(RecordReadReceipt(MakeSmtpAddress("ann@example.org"), "Hello", kTestTime));
    ASSERT_TRUE(RecordReadReceipt(MakeSmtpAddress("ann@example.org"), "Hello", kTestTime.AddDays(3)));
    lastMailing = kTestTime.AddDays(2);
    ASSERT_TRUE(RecordReadReceipt(MakeSmtpAddress("ann@example.org"), "Hello", kTestTime.AddDays(3)));
    EXPECT_FALSE(RecordReadReceipt(MakeSmtpAddress("nobody@example.org"), "Hello", kTestTime));

    EXPECT_EQ(HistoryCodes(), QList<int>({8000, 8002, 8000, 8001}));
    ASSERT_TRUE(dm.tblMain.FindId(id));
    EXPECT_EQ(dm.tblMain.Get(Member::ReadReceiptCount), 2);
    EXPECT_EQ(dm.tblMain.Get(Member::LastReadReceipt), kTestTime.AddDays(3).StartOfDay());
}

TEST_F(AddressChangesTest, ResponsesAreRecordedForMembersOnly)
{
    AddMember("ann@example.org");
    EXPECT_TRUE(RecordResponse(MakeSmtpAddress("ann@example.org"), "Re: News", {}));
    EXPECT_FALSE(RecordResponse(MakeSmtpAddress("nobody@example.org"), "Re: News", {}));
    EXPECT_EQ(HistoryCodes(), QList<int>({8003}));
}
