/*
 * Searches a list of four people and checks who is left on view, how successive searches combine,
 * and how the text helpers around a search behave. The fixture writes a lookup file, fills the
 * member table and joins three of the four to groups before each test. Run performs a request and
 * then reads the filtered member cursor, so a result is judged by what the table shows. Hits are
 * stored in the rows as SearchHit marks under a marker number, which the tests on combining,
 * removing and stopping compare before and after. The last suite needs no member list and calls
 * the helpers directly.
 */
#include "database/data_module.h"
#include "database/tables/member_table.h"
#include "foundation/errors.h"
#include "foundation/progress.h"
#include "members/group_filter.h"
#include "members/group_settings.h"
#include "members/lookup_table.h"
#include "members/member_search.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "store/database.h"
#include "tests/members/group_fixture.h"
#include "tests/support/test_member_host.h"

#include <gtest/gtest.h>

namespace {

using E = SearchEvaluator;

// One row of the member table as the fixture writes it. BirthMonthDay is month * 100 + day without
// a year, so 1224 is 24 December and 101 is 1 January.
struct Person {
    const char* Email;
    const char* City;
    const char* Country;
    const char* Sex;
    const char* Language;
    DateTime Joined;
    int BirthMonthDay;
    int Bounces;
    bool Tagged;
};

class MemberSearchTest : public GroupListTest {
protected:
    MemberSearch search;
    // Both groups are created by member initializers, which run before the constructor body, so
    // the joins at its end can already use their IDs.
    int sales = NewGroup("Sales");
    int support = NewGroup("Support");

    MemberSearchTest()
    {
        // The pattern comparison of the messages lives in a later layer; its "contains" is enough here.
        TestMemberHost::Use().Comparison = [](const QString& evaluator, const QString& value, const QString& term) {
            // An evaluator other than "*=" gives no match here. Letter case is ignored, so "par"
            // is found in both "Paris" and "Parma".
            return evaluator == "*=" && value.contains(term, Qt::CaseInsensitive);
        };
        const QString lookup = Path("Lookup.dat");
        {
            // The inner block destroys this connection before the lookup table is pointed at the
            // same file.
            Database database;
            database.OpenFile(lookup);
            database.Execute(R"(CREATE TABLE "Lookup" ("Index" INTEGER PRIMARY KEY AUTOINCREMENT, "Type" INTEGER,
                                "Lookup" TEXT COLLATE NOCASE, "Value" TEXT COLLATE NOCASE))");
            // The value is a comma-separated list whose entries may be quoted. It ties Germany to
            // DE and Deutschland, the spellings stored for Bob and Dee, so a search for Germany
            // has to find them along with Ann.
            database.Execute(
                R"(INSERT INTO "Lookup" ("Type", "Lookup", "Value") VALUES (3, 'Germany', 'DE,"Deutschland"'))");
        }
        Instance<LookupTable>().SetFileName(lookup);

        // The rows sit on the edges that the cases probe: Cid has no city or sex and joined one
        // minute before 5 March, while Ann joined in the middle of that day.
        const Person people[] = {
            {"ann@example.org", "Paris", "Germany", "F", "de", DateTime(2026, 3, 5, 10), 1224, 3, true},
            {"bob@example.org", "London", "DE", "M", "en", DateTime(2026, 3, 6), 101, 0, false},
            {"cid@example.org", "", "France", "", "fr", DateTime(2026, 3, 4, 23, 59), 615, 7, false},
            {"dee@example.org", "Parma", "Deutschland", "F", "en", DateTime(2025, 1, 1), 1225, 1, true},
        };
        Table& members = dm.tblMain;
        for (const Person& person : people) {
            members.Append();
            members.Set(Member::Email, QString(person.Email));
            members.Set(Member::City, QString(person.City));
            members.Set(Member::Country, QString(person.Country));
            members.Set(Member::Sex, QString(person.Sex));
            members.Set(Member::Language, QString(person.Language));
            members.Set(Member::RecordDate, person.Joined);
            members.Set(Member::BirthMonthDay, person.BirthMonthDay);
            members.Set(Member::BounceCount, person.Bounces);
            members.Set(Member::Tagged, person.Tagged);
            // Rows start out in no group; the AddUserToGroup calls after the loop then create the
            // memberships.
            members.Set(Member::GroupMembership, 0);
            members.Set(Member::LastGroupJoined, -1);
            members.Post();
            ids << static_cast<int>(members.LastInsertId());
        }
        // Dee joins no group, so she must turn up in the negative group searches such as "is not
        // Sales".
        AddUserToGroup(ids[0], sales);
        AddUserToGroup(ids[1], sales);
        AddUserToGroup(ids[2], support);
    }

    // Indexes in the order of the people array: ids[0] is Ann and ids[3] is Dee.
    QList<int> ids;

    /// The local parts of the addresses that the filtered members cursor shows, in ID order.
    QString Shown()
    {
        QStringList names;
        Table& members = dm.tblMain;
        for (members.First(); !members.Eof(); members.Next())
            names << members.Get(Member::Email).section('@', 0, 0);
        // Sorting by name frees the expected strings from the order of the cursor. The four were
        // also added alphabetically, so here both orders agree.
        names.sort();
        return names.join(',');
    }

    QString Run(const MemberSearchRequest& request)
    {
        // EXPECT is used because ASSERT can only return from a void function; after a wrong
        // outcome the shown names are still compared.
        EXPECT_EQ(search.Perform(request), MemberSearch::Outcome::Done) << request.FieldCaption.toStdString();
        return Shown();
    }
};

// The cases run one after another on the same search object. They leave Type at its default, which
// starts new results, so no case depends on the one before it.
TEST_F(MemberSearchTest, EachKindOfFieldFindsItsMembers)
{
    const struct {
        const char* field;
        E evaluator;
        // A comma separates alternatives: "lond,parm" finds London and Parma. Readable names are
        // matched to stored codes, so "English" finds "en" and "female" finds "F".
        const char* value;
        // Used by the range cases only, and both ends belong to the range. Bounce counts of 3, 0,
        // 7 and 1 against "not between 1 and 3" leave Bob with 0 and Cid with 7.
        const char* second;
        // Empty fields count for negative evaluators: Cid, who has no city, is found by "City does
        // not contain par". In the text range from "L" to "Paris", Parma falls outside because it
        // sorts after Paris.
        const char* found;
    } cases[] = {
        {"City", E::Is, "paris", "", "ann"},
        {"City", E::Contains, "par", "", "ann,dee"},
        {"City", E::Contains, "lond,parm", "", "bob,dee"},
        {"City", E::DoesNotContain, "par", "", "bob,cid"},
        {"City", E::HasNoText, "", "", "cid"},
        {"City", E::Between, "L", "Paris", "ann,bob"},
        {"City", E::Contains, "\"Paris\", London", "", "ann,bob"},
        {"!Common Fields", E::Contains, "lond", "", "bob"},
        {"Undeliverable Message Count", E::Greater, "1", "", "ann,cid"},
        {"Undeliverable Message Count", E::NotBetween, "1", "3", "bob,cid"},
        // A day is searched whole, whatever the hour of the stored moment.
        {"Join Date", E::Is, "2026-03-05", "", "ann"},
        {"Join Date", E::IsNot, "2026-03-05", "", "bob,cid,dee"},
        {"Join Date", E::Less, "2026-03-05", "", "cid,dee"},
        {"Checked", E::Is, "1", "", "ann,dee"},
        // A country is also found under the other names that the lookup table gives it.
        {"Country", E::Is, "Germany", "", "ann,bob,dee"},
        {"Country", E::IsNot, "France", "", "ann,bob,dee"},
        {"Language", E::Is, "English", "", "bob,dee"},
        {"Gender", E::Is, "female", "", "ann,dee"},
        {"Birthday (Annual)", E::Between, "1201", "1231", "ann,dee"},
        {"Group", E::Is, "Sales", "", "ann,bob"},
        {"Group", E::IsNot, "Sales", "", "cid,dee"},
        {"Group", E::Contains, "upp", "", "cid"},
        {"Group", E::DoesNotContain, "upp", "", "ann,bob,dee"},
        {"Group", E::Between, "A", "Sales", "ann,bob"},
        {"Group", E::NotBetween, "A", "Sales", "cid,dee"},
    };
    // The message adds field, evaluator number and value, since otherwise a failing case could not
    // be told from its neighbours.
    for (const auto& c : cases)
        EXPECT_EQ(Run({.FieldCaption = c.field, .Evaluator = c.evaluator, .Value = c.value, .SecondValue = c.second}),
                  c.found)
            << c.field << " " << int(c.evaluator) << " " << c.value;
}

TEST_F(MemberSearchTest, SearchesCombineWithTheCurrentResults)
{
    EXPECT_EQ(Run({.FieldCaption = "City", .Evaluator = E::Contains, .EvaluatorCaption = "Contains", .Value = "par"}),
              "ann,dee");
    const int marker = search.CurrentMarker();
    // The evaluator caption is filled in because the result lines are worded from it.
    const auto is = [](const char* field, const char* value, SearchType type) {
        return MemberSearchRequest{.FieldCaption = field, .EvaluatorCaption = "Is", .Value = value, .Type = type};
    };
    // Ann and Dee are already in the results, so adding them again must not change what is shown.
    EXPECT_EQ(Run(is("Gender", "F", SearchType::AddToResults)), "ann,dee");
    EXPECT_EQ(Run(is("City", "London", SearchType::AddToResults)), "ann,bob,dee");
    EXPECT_EQ(search.CurrentMarker(), marker);
    // Of Ann, Bob and Dee, only Bob is unchecked, so narrowing drops him.
    EXPECT_EQ(Run(is("Checked", "1", SearchType::WithinResults)), "ann,dee");
    EXPECT_EQ(search.CurrentMarker(), marker) << "narrowing a field search keeps the marker";
    // Bob is in Sales too, but the step before removed him, so only Ann can remain.
    EXPECT_EQ(Run(is("Group", "Sales", SearchType::WithinResults)), "ann");
    EXPECT_NE(search.CurrentMarker(), marker) << "narrowing by group takes a fresh marker";
    // The first line has no connective; adding gives OR and narrowing gives AND. Text values are
    // quoted, while gender and checked values are not.
    EXPECT_EQ(search.ResultLines(), QStringList({"City contains \"par\"", "OR Gender is F", "OR City is \"London\"",
                                                 "AND Checked is 1", "AND Group is Sales"}));
}

TEST_F(MemberSearchTest, RemovedMembersStayOutOfLaterResults)
{
    EXPECT_EQ(Run({.FieldCaption = "City", .Evaluator = E::HasText}), "ann,bob,dee");
    EXPECT_EQ(Run({.FieldCaption = "City", .Value = "Paris", .Type = SearchType::RemoveFromResults}), "bob,dee");
    // Whatever markers later searches draw, a removed member must not turn up under one of them.
    for (int i = 0; i < 30; ++i) {
        // Ann is neither male nor unchecked, so neither search in this loop can match her. She
        // could only reappear through a mark left over from the earlier search.
        EXPECT_EQ(Run({.FieldCaption = "Gender", .Value = "M"}), "bob");
        EXPECT_EQ(Run({.FieldCaption = "Checked", .Value = "0", .Type = SearchType::AddToResults}), "bob,cid");
    }
    // Removal sets the mark to zero, a value that does not depend on the marker then in use.
    EXPECT_EQ(Count("SELECT SearchHit FROM qvn_main WHERE \"Index\" = ?", {ids[0]}), 0);
}

TEST_F(MemberSearchTest, AGroupFilterLeavesTheResultsOfTheSearchAlone)
{
    EXPECT_EQ(Run({.FieldCaption = "City", .Evaluator = E::Contains, .Value = "par"}), "ann,dee");
    const int marker = search.CurrentMarker();
    // The group filter draws a marker of its own, higher than that of the search. The search has
    // to keep its old one, because the next AddToResults builds on Ann and Dee.
    ASSERT_GT(GetContactsMatchingGroup(QString::number(support)), marker);
    EXPECT_EQ(search.CurrentMarker(), marker);
    EXPECT_EQ(Run({.FieldCaption = "City", .Value = "London", .Type = SearchType::AddToResults}), "ann,bob,dee");

    // Before the first search the results are those of the marker that the settings loaded.
    MemberSearch fresh;
    // With no search performed yet, CurrentMarker reads this setting each time rather than a copy
    // taken at construction.
    Instance<GroupSettings>().CurrentSearchFilterValue = 77;
    EXPECT_EQ(fresh.CurrentMarker(), 77);
}

TEST_F(MemberSearchTest, AStoppedSearchLeavesMarksResultsAndFilterAsTheyWere)
{
    EXPECT_EQ(Run({.FieldCaption = "City", .Evaluator = E::Contains, .Value = "par"}), "ann,dee");
    const int marker = search.CurrentMarker();
    const QString filter = dm.tblMain.Filter();
    // The cancel flag is raised before Perform starts, so the search is stopped without needing a
    // second thread.
    SetProcessingCancelled(true);
    EXPECT_EQ(search.Perform({.FieldCaption = "City", .Evaluator = E::HasText}), MemberSearch::Outcome::Stopped);
    // The flag is lowered before the table is queried, so that the checks below do not run under a
    // cancel.
    SetProcessingCancelled(false);
    EXPECT_EQ(search.CurrentMarker(), marker);
    EXPECT_EQ(dm.tblMain.Filter(), filter);
    EXPECT_EQ(search.ResultLines().size(), 1);
    // Ann and Dee still carry the old marker; rows marked halfway by the stopped search would
    // change this count.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_main WHERE SearchHit = ?", {marker}), 2);
}

TEST_F(MemberSearchTest, NothingToSearchRunsNoStatement)
{
    // This heading has nothing to search, unlike "!Common Fields", which the cases above search
    // successfully. The other two requests name a group and a message that match nothing, and none
    // of the three may add a result line.
    EXPECT_EQ(search.Perform({.FieldCaption = "!Other Fields"}), MemberSearch::Outcome::Nothing);
    EXPECT_EQ(search.Perform({.FieldCaption = "Group", .Value = "Nobody"}), MemberSearch::Outcome::Nothing);
    EXPECT_EQ(search.Perform({.FieldCaption = "Read Message", .Value = "Hello"}), MemberSearch::Outcome::Nothing);
    EXPECT_TRUE(search.ResultLines().isEmpty());
}

using MemberSearchTexts = ProgramTest;

// Covers the helpers that turn a request into text and back, and those that keep the lists of
// fields, results and alphabet buttons.
TEST_F(MemberSearchTexts, DescriptionsValuesAndLists)
{
    EXPECT_EQ(DescribeSearch({.FieldCaption = "City",
                              .Evaluator = E::Between,
                              .EvaluatorCaption = "Between",
                              .Value = "a,b",
                              .SecondValue = "c"}),
              "City between \"a, b\" and \"c\"");
    EXPECT_EQ(DescribeSearch({.FieldCaption = "City", .Evaluator = E::HasNoText, .EvaluatorCaption = "Has No Text"}),
              "City has no text");
    EXPECT_EQ(DescribeSearch({.FieldCaption = "Birthday (Annual)", .EvaluatorCaption = "Is", .Value = "1224"}),
              "Birthday (Annual) is Dec 24");
    // The %1 is never filled in. Fifteen repeats of eight characters make 120, which is too long
    // to list, so a fixed phrase stands in for the names.
    const QString longList = QString("Group%1,").repeated(15);
    EXPECT_EQ(DescribeSearch({.FieldCaption = "Group", .EvaluatorCaption = "Is", .Value = longList}),
              "Group is within selection");
    // Text of 70 characters is cut to its first 60, followed by three dots.
    EXPECT_EQ(DescribeSearch({.FieldCaption = "City", .EvaluatorCaption = "Is", .Value = QString(70, 'x')}),
              "City is \"" + QString(60, 'x') + "...\"");

    // The date editor shows the value's own date; today only for a value that is no date.
    EXPECT_EQ(SearchDateForValue("2024-02-29").Date(), QDate(2024, 2, 29));
    EXPECT_EQ(SearchDateForValue("soon"), Today());

    using Editor = SearchEditorValue::Editor;
    // The word OR between two terms becomes the comma that the search reads as a separator.
    EXPECT_EQ(SearchValueText({.Shown = Editor::Text, .Text = "a OR b"}, FieldValueKind::Text, E::Is), "a,b");
    // An annual birthday drops the year, so 24 December 2026 becomes "1224".
    EXPECT_EQ(
        SearchValueText({.Shown = Editor::Date, .Date = DateTime(2026, 12, 24)}, FieldValueKind::AnnualBirthday, E::Is),
        "1224");
    EXPECT_EQ(SearchValueText({.Shown = Editor::Date, .Date = DateTime(2026, 2, 3)}, FieldValueKind::Date, E::Is),
              "2026-02-03");
    // An evaluator that takes no operand yields an empty value even when text is left in the
    // editor.
    EXPECT_EQ(SearchValueText({.Shown = Editor::Text, .Text = "x"}, FieldValueKind::Text, E::HasText), "");

    QStringList recent;
    // The newest field goes first and the list holds six. G pushes out A, and the second C moves
    // to the front instead of appearing twice.
    for (const char* field : {"A", "B", "C", "D", "E", "F", "G", "C"})
        RecordRecentSearchField(recent, field);
    EXPECT_EQ(recent, QStringList({"C", "G", "F", "E", "D", "B"}));
    QStringList items{"!Common Fields", "Email"};
    // The first call creates the heading and the blank line that closes the section. City then
    // goes above Email, and the repeated Email stays where it is.
    AddRecentFieldToList(items, "Email");
    AddRecentFieldToList(items, "City");
    AddRecentFieldToList(items, "Email");
    EXPECT_EQ(items, QStringList({"!Recently Used", "City", "Email", "", "!Common Fields", "Email"}));

    QStringList lines;
    AddSearchToResults(lines, SearchType::New, "x");
    // A single line is not worth a list, and a new search would replace the lines, so the list
    // shows only from two lines on and for a combining type.
    EXPECT_FALSE(SearchResultsListShown(lines, SearchType::AddToResults));
    AddSearchToResults(lines, SearchType::RemoveFromResults, "y");
    EXPECT_EQ(lines, QStringList({"x", "AND NOT y"}));
    EXPECT_TRUE(SearchResultsListShown(lines, SearchType::AddToResults));
    EXPECT_FALSE(SearchResultsListShown(lines, SearchType::New));

    EXPECT_EQ(MatchSearchChoices({"Paris", "parma", "London"}, "PARIS", false), QList<int>({0}));
    EXPECT_EQ(MatchSearchChoices({"Paris", "parma", "London"}, "par", true), QList<int>({0, 1}));
    // Without partial matching, a term that equals no choice raises an error instead of returning
    // an empty list.
    EXPECT_THROW(MatchSearchChoices({"Paris"}, "par", false), EError);
    // "Has text" needs no value, whereas "is" cannot run without one.
    EXPECT_TRUE(CanSearch("City", E::HasText, ""));
    EXPECT_FALSE(CanSearch("City", E::Is, ""));
    EXPECT_FALSE(CanSearch("!Other Fields", E::Is, "x"));

    const QList<AlphabetButton> buttons = AlphabetButtons();
    // One button for digits and 26 for the letters; the last is Z, whose character code 90 ends
    // its separator's name.
    ASSERT_EQ(buttons.size(), 27);
    EXPECT_EQ(buttons[0].Name, "btnAlpha123");
    EXPECT_EQ(buttons[0].Tag, '1');
    EXPECT_EQ(buttons[1].Hint, "Show Addresses starting with \"A\"");
    EXPECT_EQ(buttons[26].SeparatorName, "AlphaSep90");
    // Letter case is ignored and the first row in list order wins, so the answer is "Ann@x" at 1
    // although "amy@x" sorts earlier.
    EXPECT_EQ(FirstRowStartingWith({"bob@x", "Ann@x", "amy@x"}, 'a'), 1);
}

}  // namespace
