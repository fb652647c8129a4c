/*
 * Searches a small member list with FindMember, which shows its result by moving dm.tblMain to the
 * member found. Most tests therefore put the table on another row first and then compare the
 * current Index. A failed search returns false and shows a prompt, whose text has to be announced
 * with prompts.Expect before the call. The tests cover exact, partial and quick searches, custom
 * fields and the list of removed addresses.
 */
#include "database/tables.h"
#include "members/custom_fields.h"
#include "requests/find_member.h"
#include "sending/removed_addresses.h"
#include "tests/support/list_test.h"

namespace {

class FindMemberTest : public ListTest {
protected:
    // Adds the member through the table object rather than by SQL and returns its new ID. The last
    // name is stored just as given and stays empty if left out.
    int AddMember(const QString& email, const QString& fullName, const QString& lastName = {})
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, fullName);
        dm.tblMain.Set(Member::LastName, lastName);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    // The ID of the row the table stands on, which after a successful search is the member found.
    int Current() { return dm.tblMain.Get(Member::Index); }

    static constexpr char kNotFound[] = "No record could be found that matched your search query.";
};

}  // namespace

TEST_F(FindMemberTest, AMemberIdFindsItsMemberAsAReferenceOrANumber)
{
    AddMember("ann@example.org", "Ann Lee");
    const int bob = AddMember("bob@example.org", "Bob Ray");
    dm.tblMain.First();
    // The prefix may be in either case and have a space before it. A bare number works as well.
    for (const QString& text : {"UID" + QString::number(bob), QString::number(bob), " uid" + QString::number(bob)}) {
        // Back to the first row, so that a hit left over from the last round cannot pass for a new
        // one.
        dm.tblMain.First();
        EXPECT_TRUE(FindMember({.Criteria = {{"Index", text}}, .Exact = true})) << text;
        EXPECT_EQ(Current(), bob) << text;
    }
    prompts.Expect(kNotFound);
    EXPECT_FALSE(FindMember({.Criteria = {{"Index", "bob"}}, .Exact = true}));
}

TEST_F(FindMemberTest, APartialSearchTakesAPrefixFirstAndThenTheTextAnywhere)
{
    const int black = AddMember("a@example.org", "Jo Blacksmith", "Blacksmith");
    const int smith = AddMember("b@example.org", "Al Smithson", "Smithson");
    // "smith" also occurs inside Blacksmith, which was added first, but Smithson begins with it
    // and must win. "ksmi" and "hson" begin neither name, so they are found only by the second
    // search, anywhere in the text. Case does not matter.
    const struct {
        const char* text;
        int found;
    } cases[] = {{"smith", smith}, {"BLACK", black}, {"ksmi", black}, {"hson", smith}};
    for (const auto& [text, found] : cases) {
        // Starts on the wrong member, so the search has to move.
        ASSERT_TRUE(dm.tblMain.FindId(found == smith ? black : smith));
        EXPECT_TRUE(FindMember({.Criteria = {{"LastName", text}}, .SearchRemoved = true})) << text;
        EXPECT_EQ(Current(), found) << text;
    }
    // Exact: whole values only, and no search anywhere in the field.
    prompts.Expect(kNotFound);
    EXPECT_FALSE(FindMember({.Criteria = {{"LastName", "smith"}}, .Exact = true, .SearchRemoved = true}));
    // Exact compares the whole value but still ignores case.
    EXPECT_TRUE(FindMember({.Criteria = {{"LastName", "SMITHSON"}}, .Exact = true}));
    EXPECT_EQ(Current(), smith);
}

TEST_F(FindMemberTest, TheCriteriaMustAllHoldUnlessQuickModeHasSeveral)
{
    AddMember("ann@example.org", "Ann Lee", "Lee");
    const int bob = AddMember("bob@example.net", "Bob Lee", "Lee");
    dm.tblMain.First();
    // Both members are called Lee; the address decides, so joining the criteria with OR could stop
    // at Ann.
    EXPECT_TRUE(FindMember({.Criteria = {{"LastName", "Lee"}, {"Email", "bob@"}}}));
    EXPECT_EQ(Current(), bob);

    // Quick mode: any of the criteria, here one found only by its full name.
    dm.tblMain.First();
    // "zed" matches nobody, while "ob L" lies in the middle of "Bob Lee": one criterion that holds
    // is enough.
    EXPECT_TRUE(FindMember({.Criteria = {{"Email", "zed"}, {"FullName", "ob L"}}, .QuickMode = true}));
    EXPECT_EQ(Current(), bob);

    // One criterion in quick mode is an ordinary search.
    prompts.Expect(kNotFound);
    EXPECT_FALSE(FindMember({.Criteria = {{"FullName", "zed"}}, .Exact = true, .QuickMode = true}));
    // The texts to find are bound as parameters, and only the field names enter the condition. The
    // fields are put in upper case to make the comparison ignore case.
    EXPECT_EQ(BuildFindConditions({.Criteria = {{"FullName", "a"}, {"Email", "b"}}, .QuickMode = true}).Condition,
              R"((OCCURS(? IN UPPER("FullName")) > 0) OR (OCCURS(? IN UPPER("Email")) > 0))");
    // A criterion with an empty value is dropped before counting.
    EXPECT_EQ(BuildFindConditions({.Criteria = {{"FullName", "a"}, {"Email", ""}}, .QuickMode = true}).Count, 1);

    prompts.Expect("You have not specified any fields to search.");
    // One criterion lacks its value and the other its field, so nothing is left to search, and the
    // prompt says so instead of reporting no match.
    EXPECT_FALSE(FindMember({.Criteria = {{"Email", ""}, {"", "x"}}}));
}

TEST_F(FindMemberTest, ACustomFieldIsSearchedInItsValues)
{
    AddMember("ann@example.org", "Ann Lee");
    const int bob = AddMember("bob@example.org", "Bob Ray");
    ASSERT_GT(CreateCustomField("Club", CustomFieldType::Text, {}), 0);
    // SetCustomFieldOfCurrentMember writes to the row the table stands on, so Bob has to be found
    // first.
    ASSERT_TRUE(dm.tblMain.FindId(bob));
    SetCustomFieldOfCurrentMember("Club", "Chess Friends");
    dm.tblMain.First();

    EXPECT_TRUE(FindMember({.Criteria = {{"Club", "chess friends"}}, .Exact = true}));
    EXPECT_EQ(Current(), bob);
    dm.tblMain.First();
    // Under the name "CustomFields" a value is found without saying which field holds it.
    EXPECT_TRUE(FindMember({.Criteria = {{"CustomFields", "FRIEND"}}}));
    EXPECT_EQ(Current(), bob);
    prompts.Expect(kNotFound);
    EXPECT_FALSE(FindMember({.Criteria = {{"Club", "chess"}}, .Exact = true}));
}

TEST_F(FindMemberTest, ARemovedAddressIsReportedInsteadOfNotFound)
{
    AddMember("ann@example.org", "Ann Lee");
    // The address is in the removed list only and not among the members, so the search of the
    // members fails first.
    ASSERT_TRUE(AddToRemovedList({.Address = MakeSmtpAddress("gone@example.org"),
                                  .Kind = RemovalKind::Unsubscribed,
                                  .Date = DateTime(2025, 1, 7)}));
    prompts.Expect("However the email, gone@example.org, was found in the removed members database:");
    EXPECT_FALSE(FindMember({.Criteria = {{"Email", "gone@example.org"}}, .Exact = true, .SearchRemoved = true}));
    // A part of the address finds the records that hold it, on the second pass.
    prompts.Expect("However the email, one@example.org, was found in the removed members database:");
    EXPECT_FALSE(FindMember({.Criteria = {{"Email", "one@example.org"}}, .SearchRemoved = true}));
    EXPECT_FALSE(prompts.Shown.back().contains("gone@example.org, was found")) << prompts.Shown.back();
    EXPECT_TRUE(prompts.Shown.back().contains("\r\n"));
}
