/*
 * Exercises the functions that read, set, replace and compose member fields by name, and checks
 * the results in dm.tblMain. Most of these functions take no member argument and work on the row
 * where that table's cursor stands, so the fixture adds one member and finds it again by ID before
 * a test body runs. Setting one field can also rewrite fields derived from it, which the tests
 * check beside the field itself. The last tests cover the example member, which is added to an
 * empty list.
 */
#include "database/database_info.h"
#include "foundation/last_error.h"
#include "foundation/settings/database_settings.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/member_fields.h"
#include "members/member_records.h"
#include "members/member_values.h"
#include "members/membership.h"
#include "tests/members/member_fixture.h"
#include "tests/support/test_member_host.h"

class MemberFieldsTest : public MemberTest {
protected:
    MemberFieldsTest()
    {
        memberId = AddMember("ann@example.org", "Ann Lee");
        dm.tblMain.FindId(memberId);
    }

    // A name that cannot be read fails the expectation but does not stop the test, which goes on
    // with whatever the value holds. The last argument stays false so that no question is asked
    // about the name.
    QString Read(const QString& name, bool forDisplay = false)
    {
        QString value;
        EXPECT_TRUE(GetCurrentMemberFieldValue(name, forDisplay, value, false)) << name.toStdString();
        return value;
    }

    int memberId = 0;
};

TEST_F(MemberFieldsTest, ReadingByName)
{
    // Names match in any letter case. The plain form of the ID carries the prefix UID, the display
    // form is the bare number.
    EXPECT_EQ(Read("index"), "UID15001");
    EXPECT_EQ(Read("Index", true), "15001");
    EXPECT_EQ(Read("FirstName"), "Ann");
    EXPECT_EQ(Read("lastname"), "Lee");
    // The first name is worked out from the full name on reading, so turning the guess off empties
    // it at once although the member's row has not changed.
    Instance<TDatabaseSettings>().GuessFirstLastName = false;
    EXPECT_EQ(Read("FirstName"), "");
    EXPECT_EQ(Read("LastBounce"), "");

    QString value;
    EXPECT_FALSE(GetCurrentMemberFieldValue("Shoe Size", false, value, false));
    // With the last argument true an unknown name leads to a question, and Yes makes the read
    // succeed.
    prompts.Expect("The field \"Shoe Size\" does not appear to be valid.", Answer::Yes);
    EXPECT_TRUE(GetCurrentMemberFieldValue("Shoe Size", false, value, true));
    // The name written with an underscore and the name read with a space reach the same custom
    // field.
    SetCustomFieldOfCurrentMember("Shoe_Size", "38");
    EXPECT_EQ(Read("Shoe Size"), "38");
}

TEST_F(MemberFieldsTest, SettingByName)
{
    // The rows run in order on one member and build on each other: BounceCount goes to 3, then 3 +
    // 1 = 4, then 4 - 2 = 2, with a space allowed after the sign. %CURRENT% stands for the value
    // before the change, so "Lee" becomes "Dr. Lee".
    const struct {
        const char* field;
        const char* value;
        const char* stored;
    } cases[] = {
        {"LastName", "Lee", "Lee"},   {"LastName", "Dr. %CURRENT%", "Dr. Lee"},
        {"BounceCount", "3", "3"},    {"BounceCount", "+1", "4"},
        {"BounceCount", "- 2", "2"},  {"Sex", "female", "F"},
        {"Language", "German", "de"},
    };
    for (const auto& [field, value, stored] : cases) {
        SetFieldOfCurrentMember(field, value, false);
        EXPECT_EQ(dm.tblMain.FieldByName(field).AsString(), stored) << field << " " << value;
    }
    // A text that is no number must leave the old count in place and the cursor back in Browse, so
    // that no half-made edit stays open on the row.
    EXPECT_THROW(SetFieldOfCurrentMember("BounceCount", "x", false), EError);
    EXPECT_EQ(dm.tblMain.Get(Member::BounceCount), 2);
    EXPECT_EQ(dm.tblMain.State(), CursorState::Browse);

    SetFieldOfCurrentMember("Comments", "first", false);
    SetFieldOfCurrentMember("Comments", "second", true);
    EXPECT_EQ(dm.tblMain.Get(Member::Comments), "first\r\nsecond");
    EXPECT_EQ(dm.tblMain.Get(Member::ModifyDate), kTestTime);
}

TEST_F(MemberFieldsTest, ChangedFieldsBringTheirDerivedFieldsAlong)
{
    // Domain is the part after the @ in lower case, TLD keeps both labels of co.uk, and MobileRaw
    // keeps the digits alone. BirthMonthDay is month * 100 + day, so 4 July gives 7 * 100 + 4 =
    // 704.
    SetFieldOfCurrentMember("Email", "ann@Mail.Example.co.uk", false);
    SetFieldOfCurrentMember("Mobile", "+44 7700 900123", false);
    SetFieldOfCurrentMember("Birthday", ShortDateText(DateTime(1990, 7, 4)), false);
    EXPECT_EQ(dm.tblMain.Get(Member::Domain), "mail.example.co.uk");
    EXPECT_EQ(dm.tblMain.Get(Member::TLD), "co.uk");
    EXPECT_EQ(dm.tblMain.Get(Member::MobileRaw), "447700900123");
    EXPECT_EQ(dm.tblMain.Get(Member::BirthMonthDay), 704);

    // The search text is all lower case while the address was set with capitals, and the
    // replacement must still take effect. Domain has to follow it just as it follows a plain set.
    ReplaceFieldOfCurrentMember(
        {.Mode = FieldChangeMode::Replace, .Field = "Email", .FindText = "mail.example.co.uk", .Value = "example.org"});
    EXPECT_EQ(dm.tblMain.Get(Member::Email), "ann@example.org");
    EXPECT_EQ(dm.tblMain.Get(Member::Domain), "example.org");
}

TEST_F(MemberFieldsTest, ReplaceModeAndItsSpecialFields)
{
    // A date takes the new value whole: "x" does not occur in it, yet TODAY-1 sets yesterday.
    ReplaceFieldOfCurrentMember(
        {.Mode = FieldChangeMode::Replace, .Field = "RecordDate", .FindText = "x", .Value = "TODAY-1"});
    EXPECT_EQ(dm.tblMain.Get(Member::RecordDate), Today().AddDays(-1));
    // Replacing in History writes nothing, while setting it adds a history row for the member.
    ReplaceFieldOfCurrentMember({.Mode = FieldChangeMode::Replace, .Field = "History", .FindText = "x", .Value = "y"});
    EXPECT_TRUE(History().isEmpty());
    SetFieldOfCurrentMember("History", "Called the member", false);
    EXPECT_EQ(History(), QList<HistoryRow>({{memberId, "ann@example.org", 14012, 0, "Called the member"}}));

    EXPECT_THROW(ReplaceFieldOfCurrentMember({.Mode = FieldChangeMode::Replace, .Field = "City"}), EError);
    // A custom field must exist before it can be set this way. Once it does, a signed value counts
    // from the present one, here 38 + 1 = 39.
    EXPECT_THROW(SetFieldOfCurrentMember("Shoe Size", "38", false), EError);
    CreateCustomField("Shoe Size", CustomFieldType::Number, {});
    SetFieldOfCurrentMember("Shoe Size", "38", false);
    SetFieldOfCurrentMember("Shoe Size", "+1", false);
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Shoe Size"), "39");
}

TEST_F(MemberFieldsTest, AConditionDecidesBeforeAnythingChanges)
{
    // The change goes through only when the condition field matches "Ann Lee". The full name does
    // and the empty company does not, so the second call leaves City alone.
    const auto change = [](const char* conditionField, const char* city) {
        ReplaceFieldOfCurrentMember({.Field = "City",
                                     .Value = city,
                                     .ConditionField = conditionField,
                                     .ConditionEvaluator = 0,
                                     .ConditionValue = "Ann Lee"});
    };
    change("FullName", "Leeds");
    EXPECT_EQ(dm.tblMain.Get(Member::City), "Leeds");
    change("Company", "York");
    EXPECT_EQ(dm.tblMain.Get(Member::City), "Leeds");
    try {
        // An unknown condition field is an error, not a condition that fails, and it must be
        // raised before City is touched.
        change("Nonsense", "York");
        FAIL() << "no error";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Unknown Field: Nonsense");
    }
    EXPECT_EQ(dm.tblMain.Get(Member::City), "Leeds");
}

TEST_F(MemberFieldsTest, PostalAddressLeavesOutEmptyAndRepeatedLines)
{
    dm.tblMain.Edit();
    // The company repeats the full name, so the address shows that line once. The second address
    // line loses its outer spaces, and the pieces are joined with line breaks when composed but
    // with bars when read as a field.
    dm.tblMain.Set(Member::Company, "Ann Lee");
    dm.tblMain.Set(Member::Address, "1 High St\r\n  Flat 2 ");
    dm.tblMain.Set(Member::City, "Leeds");
    dm.tblMain.Set(Member::ZIP, "LS1");
    dm.tblMain.Set(Member::Country, "United Kingdom");
    dm.tblMain.Post();
    EXPECT_EQ(ComposePostalAddress(), "Ann Lee\r\n1 High St\r\nFlat 2\r\nLeeds\r\nLS1\r\nUnited Kingdom");
    EXPECT_EQ(Read("PostalAddress"), "Ann Lee|1 High St|Flat 2|Leeds|LS1|United Kingdom");
}

TEST_F(MemberFieldsTest, AdministratorMessagesAreCountedOncePerSentDate)
{
    const DateTime sent = kTestTime.AddDays(-1);
    RecordAdminSentToCurrentMember(7, 6005, sent);
    // The same sent date a second time must raise neither the count nor the number of history
    // rows.
    RecordAdminSentToCurrentMember(7, 6005, sent);
    EXPECT_EQ(dm.tblMain.Get(Member::AdminSentCount), 1);
    EXPECT_EQ(dm.tblMain.Get(Member::AdminSentMsgID), 7);
    EXPECT_EQ(HistoryCodes(), QList<int>({6005}));
}

TEST_F(MemberFieldsTest, SendRightsByAddressReportWhyTheyFail)
{
    EXPECT_TRUE(SetMemberSendRights(MakeSmtpAddress("ann@example.org"), true));
    // The change was made by address, so the grid is refreshed before its row is read.
    dm.tblMain.Refresh();
    EXPECT_TRUE(dm.tblMain.Get(Member::SendRights));
    EXPECT_FALSE(SetMemberSendRights(MakeSmtpAddress("bob@example.org"), true));
    EXPECT_EQ(LastErrorText(), "bob@example.org was not found in the mailing list");
}

TEST_F(MemberFieldsTest, MembershipDetailsShowSendingRightsOnlyWhereTheOptionsUseThem)
{
    const int news = CreateGroup({.Name = "News"});
    ASSERT_EQ(AddUserToGroup(memberId, news), MembershipDone);
    TestMemberHost& host = TestMemberHost::Use();
    // The rights line appears for the values 1 and 2, and then only if member sending is allowed.
    // The count of sent messages depends on that option alone.
    const struct {
        bool allowed;
        int rights;
        bool rightsLine;
    } cases[] = {{false, 1, false}, {true, 0, false}, {true, 1, true}, {true, 2, true}, {true, 3, false}};
    for (const auto& [allowed, rights, rightsLine] : cases) {
        host.MemberSending = allowed;
        host.Rights = rights;
        const QString text = GetMembershipDetails({}, true);
        EXPECT_EQ(text.contains("Sending Rights: Disabled"), rightsLine) << allowed << " " << rights;
        EXPECT_EQ(text.contains("Messages sent by member: 0"), allowed) << allowed << " " << rights;
    }
}

TEST_F(MemberFieldsTest, TheExampleMemberGetsSendingRightsOnlyWhenTheOptionsGiveThem)
{
    for (const bool none : {true, false}) {
        dm.DBQV.Execute("DELETE FROM qvn_main");
        // The rows were deleted by SQL, past the grid's cursor. It must be refreshed so that the
        // example member meets an empty list in the second round too.
        dm.tblMain.Refresh();
        TestMemberHost::Use().NoSendingForNewMembers = none;
        AddExampleMember();
        ASSERT_EQ(dm.tblMain.RecordCount(), 1);
        EXPECT_EQ(dm.tblMain.Get(Member::SendRights), !none);
    }
}

class ExampleMemberTest : public MemberTest {};

TEST_F(ExampleMemberTest, IsAddedToAnEmptyListAndLeavesWithTheFirstSubscriber)
{
    // The flag of the list's information file.
    const bool& flag = gDatabaseProperties().ContainsExampleEntry;
    AddExampleMember();
    ASSERT_EQ(dm.tblMain.RecordCount(), 1);
    // The flag is held by reference, so this line and the last one see what the calls in between
    // did to it.
    EXPECT_TRUE(flag);
    EXPECT_EQ(dm.tblMain.Get(Member::Email), kExampleMemberAddress);
    EXPECT_EQ(dm.tblMain.Get(Member::City), "Springfield");
    EXPECT_EQ(dm.tblMain.Get(Member::BirthMonthDay), 615);
    EXPECT_EQ(GetCustomFieldValueOfCurrentMember("Web Site"), "https://www.example.com");

    // A second call adds nothing because the list is no longer empty.
    AddExampleMember();
    EXPECT_EQ(dm.tblMain.RecordCount(), 1);
    RemoveExampleMember();
    EXPECT_EQ(dm.tblMain.RecordCount(), 0);
    EXPECT_FALSE(flag);
}
