/*
 * Checks the catalogue of numbered member filter kinds and the condition texts they give, both as
 * exact text and by the members they let through. The fixture applies a condition to a cursor of
 * its own over qvn_main, so what counts is the stored rows. Kinds 76 and 77 do more than build a
 * text: they can rewrite the Tagged marks of the members first. BatchState().DuplicateFlagsCurrent
 * tells whether those marks still stand for duplicates, which ties the last two tests together.
 */
#include "database/database_info.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/settings/database_settings.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "members/member_filters.h"
#include "tests/members/member_fixture.h"

namespace {

TEST(MemberFilterCatalogue, HeadingsSeparatorsAndUnitsFollowTheKinds)
{
    QStringList kinds;
    FillMemberFilterKinds(kinds);
    ASSERT_EQ(kinds.size(), 79);
    EXPECT_EQ(kinds.first(), "0");
    EXPECT_EQ(kinds.last(), "78");

    // Each separator comes directly before the next heading, for example 5 before 6 and 73 before
    // 74, so a kind added in the middle shifts both lists.
    const QList<int> headings{0, 6, 12, 20, 30, 36, 40, 47, 51, 56, 60, 70, 74};
    const QList<int> separators{5, 11, 19, 29, 35, 39, 46, 50, 55, 59, 69, 73};
    // The loop goes one step past either end, to -1 and 79, to show that a number outside the
    // catalogue gives an empty name and an empty condition.
    for (int kind = -1; kind <= 79; ++kind) {
        EXPECT_EQ(IsMemberFilterHeading(kind), headings.contains(kind)) << kind;
        const bool outside = kind < 0 || kind > 78;
        EXPECT_EQ(GetMemberFilterName(kind).isEmpty(), separators.contains(kind) || outside) << kind;
        if (headings.contains(kind) || separators.contains(kind) || outside) {
            EXPECT_EQ(GetMemberFilterCondition(kind, {}), "") << kind;
        }
    }
    EXPECT_EQ(GetMemberFilterName(7), "No \"Star\" status");
    EXPECT_EQ(GetMemberFilterName(78), "Custom Filter:");
    EXPECT_EQ(GetMemberFilterUnit(4), "Groups");
    for (int kind : {26, 43, 64, 68})
        EXPECT_EQ(GetMemberFilterUnit(kind), "Messages");
    EXPECT_EQ(GetMemberFilterUnit(33), "");

    MemberFilterButton first{.Caption = "Old"}, second;
    // A kind without buttons returns false and must leave the caller's buttons as they were, so
    // the old caption survives.
    EXPECT_FALSE(SetMemberFilterButtons(2, first, second));
    EXPECT_EQ(first.Caption, "Old");
    EXPECT_TRUE(SetMemberFilterButtons(72, first, second));
    // A kind with a single button uses the second one and hides the first.
    EXPECT_FALSE(first.Visible);
    EXPECT_EQ(second.Caption, "Validate...");
    EXPECT_TRUE(SetMemberFilterButtons(32, first, second));
    EXPECT_TRUE(first.Visible);
    EXPECT_EQ(first.Caption, "Delete Member");
    EXPECT_EQ(second.Hint, "Delete all displayed members from the database");
}

class MemberFilterTest : public MemberTest {
protected:
    /// The addresses that a kind's condition shows, in ID order.
    QStringList Shown(int kind, const MemberFilterInputs& inputs = {})
    {
        Table members(dm.DBQV, "qvn_main");
        members.Open();
        // Building the condition can itself change Tagged for kinds 76 and 77, so it has to happen
        // before the rows are walked.
        members.SetFilter(GetMemberFilterCondition(kind, inputs));
        members.SetFiltered(true);
        QStringList addresses;
        for (members.First(); !members.Eof(); members.Next())
            addresses.append(members.Get(Member::Email));
        return addresses;
    }

    void SetField(int id, const char* field, const Value& value)
    {
        // This writes past dm.tblMain, so a test can set a date or count without going through the
        // grid. The column name is put into the text because an SQL parameter can stand for a
        // value but not for a name.
        dm.DBQV.Execute(QString("UPDATE qvn_main SET \"%1\" = ? WHERE \"Index\" = ?").arg(field), {value, Value(id)});
    }
};

TEST_F(MemberFilterTest, PeriodStartsCountBackByTheirUnitAndKeepTheDateOnly)
{
    // The test clock stands at 2025-03-12 10:30.
    const struct {
        // Two units back from 12 March 2025 give 10 March in days, 26 February in weeks (14 days),
        // 12 January in months and 2023 in years. The unknown unit 7 is taken as months. The
        // quotes belong to the result, which goes into a condition as it is.
        int unit;
        const char* expected;
    } cases[] = {
        {0, "'2025-03-10'"}, {1, "'2025-02-26'"}, {2, "'2025-01-12'"}, {3, "'2023-03-12'"}, {7, "'2025-01-12'"}};
    for (const auto& [unit, expected] : cases)
        EXPECT_EQ(MemberFilterPeriodStart(2, unit), expected) << unit;
    EXPECT_EQ(GetMemberFilterCondition(2, {.Value = 2, .Unit = 1}), "\"RecordDate\" >= '2025-02-26'");
}

TEST_F(MemberFilterTest, StarConditionsFollowTheCriterion)
{
    TStarStatusSettings& stars = Instance<TStarStatusSettings>();
    stars.StarStatusCriteria = TStarStatusSettings::MembershipYears;
    // The limits are 10 and 25 years before the test date. A member dated exactly 2015-03-12 fails
    // the strict comparison of kind 7 and passes the inclusive one of kind 8, so the steps neither
    // overlap nor leave a gap.
    EXPECT_EQ(GetMemberFilterCondition(7, {}), "'2015-03-12' < \"RecordDate\"");
    EXPECT_EQ(GetMemberFilterCondition(8, {}), "('2015-03-12' >= \"RecordDate\") and ('2000-03-12' < \"RecordDate\")");
    stars.StarStatusCriteria = TStarStatusSettings::MessagesReceived;
    // The same rule holds for message counts: 25 belongs to this step and 50 does not.
    EXPECT_EQ(GetMemberFilterCondition(9, {}), "(\"UserSentCount\" >= 25) and (\"UserSentCount\" < 50)");
    stars.StarStatusCriteria = TStarStatusSettings::MessagesSent;
    EXPECT_EQ(GetMemberFilterCondition(10, {}), "\"AdminSentCount\" >= 50");
}

TEST_F(MemberFilterTest, EveryConditionReadsInTheDialect)
{
    AddMember("ann@example.org");
    for (int kind = 0; kind < kMemberFilterKindCount; ++kind) {
        // Kinds 76 and 77 work on the Tagged marks and kind 78 takes its condition from the user's
        // text; other tests cover them. Headings and separators do run here, so an empty condition
        // has to be accepted as a filter.
        if (kind == 76 || kind == 77 || kind == 78)
            continue;
        EXPECT_NO_THROW(Shown(kind, {.Value = 3, .Unit = 2})) << kind;
    }
}

TEST_F(MemberFilterTest, ConditionsShowTheRightMembers)
{
    gDatabaseProperties().LastMessageSentDate = DateTime(2025, 3, 1);
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    const int cid = AddMember("cid@example.org");
    const DateTime now = kTestTime;
    SetField(ann, "RecordDate", Value(now.AddDays(-3)));
    SetField(bob, "RecordDate", Value(now.AddDays(-400)));
    SetField(cid, "RecordDate", Value(now.AddDays(-40)));
    SetField(ann, "LastBounce", Value(now.AddDays(-2)));
    SetField(cid, "LastBounce", Value(now.AddDays(-100)));
    // The first member's date equals the date of the last message and the second's is a day later.
    // Kind 22 must show both, so its limit is inclusive, and the third member, without a date,
    // stays out.
    SetField(ann, "AdminSentDate", Value(DateTime(2025, 3, 1)));
    SetField(bob, "AdminSentDate", Value(DateTime(2025, 3, 2)));
    SetField(ann, "GroupMembership", Value(3));
    SetField(ann, "Tagged", Value(true));
    SetField(bob, "Tagged", Value(false));
    SetField(cid, "Tagged", Value(false));
    // 315 is 15 March, the month of the test clock, and 1201 is 1 December, which kind 58 finds by
    // the month number 12.
    SetField(bob, "BirthMonthDay", Value(315));
    SetField(cid, "BirthMonthDay", Value(1201));
    SetField(bob, "LastReminder", Value(now.AddDays(-5)));
    SetField(cid, "LastReminder", Value(now.AddDays(-50)));

    // A missing date counts as "not in the period" for kinds 34 and 54: the second member never
    // bounced and the first was never reminded, and both are shown. In kind 78 the star in the
    // text stands for the rest of the address.
    const struct {
        int kind;
        MemberFilterInputs inputs;
        QStringList expected;
    } cases[] = {
        {1, {}, {"ann@example.org"}},
        {2, {.Value = 60, .Unit = 0}, {"ann@example.org", "cid@example.org"}},
        {3, {.Value = 1, .Unit = 3}, {"bob@example.org"}},
        {4, {.Value = 2}, {"ann@example.org"}},
        {22, {}, {"ann@example.org", "bob@example.org"}},
        // Ann bounced after the last message, so only Bob counts.
        {23, {}, {"bob@example.org"}},
        {31, {}, {"ann@example.org"}},
        // Not undeliverable in the last 30 days: never bounced, or before the period.
        {34, {.Value = 30, .Unit = 0}, {"bob@example.org", "cid@example.org"}},
        {48, {}, {"ann@example.org"}},
        {49, {}, {"bob@example.org", "cid@example.org"}},
        {54, {.Value = 10, .Unit = 0}, {"ann@example.org", "cid@example.org"}},
        {57, {}, {"bob@example.org"}},
        {58, {.Value = 12}, {"cid@example.org"}},
        {78, {.Text = "\"Email\" = 'cid*'"}, {"cid@example.org"}},
    };
    for (const auto& [kind, inputs, expected] : cases)
        EXPECT_EQ(Shown(kind, inputs), expected) << kind;
}

TEST_F(MemberFilterTest, DuplicateFilterRefreshesTheMarksOnlyWhenDuplicatesAreAllowedAndTheMarksAreOld)
{
    const int ann = AddMember("ann@example.org");
    AddMember("ANN@example.org");
    const int bob = AddMember("bob@example.org");
    SetField(bob, "Tagged", Value(true));

    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = false;
    // With duplicates not allowed the marks are not worked out again, so the member tagged by hand
    // shows although the address occurs once.
    EXPECT_EQ(Shown(77), QStringList{"bob@example.org"});

    Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses = true;
    // Now the marks are renewed: the two addresses that differ in letter case alone count as
    // duplicates, and the mark set by hand is gone.
    EXPECT_EQ(Shown(77), (QStringList{"ann@example.org", "ANN@example.org"}));
    EXPECT_TRUE(BatchState().DuplicateFlagsCurrent);

    // With the marks current the filter takes them as they are.
    SetField(ann, "Tagged", Value(false));
    EXPECT_EQ(Shown(77), QStringList{"ANN@example.org"});
}

TEST_F(MemberFilterTest, CheckedCustomFieldsFilterMarksTheMembersFirst)
{
    // One message is expected for two calls, since a filter that was not just chosen stays silent.
    // Both calls show nobody.
    prompts.Expect("You do not have any custom checkbox fields.");
    EXPECT_EQ(Shown(76, {.JustChosen = true}), QStringList{});
    EXPECT_EQ(Shown(76, {.JustChosen = false}), QStringList{});

    CreateCustomField("Paid", CustomFieldType::Checkbox, {});
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    // This older mark must be cleared by the filter, or the member would show without having the
    // box checked.
    SetField(bob, "Tagged", Value(true));
    ASSERT_TRUE(dm.tblMain.Locate({"Index"}, {Value(ann)}));
    SetCustomFieldOfCurrentMember("Paid", "True");
    BatchState().DuplicateFlagsCurrent = true;

    EXPECT_EQ(Shown(76), QStringList{"ann@example.org"});
    // Tagged now means "checked" and no longer "duplicate". If the flag stayed true, kind 77 would
    // take these marks for duplicates.
    EXPECT_FALSE(BatchState().DuplicateFlagsCurrent);
}

}  // namespace
