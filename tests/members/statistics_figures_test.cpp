/*
 * Checks the figures behind the statistics displays against SQL counts made directly on the same
 * list. The tests with a database first build a list and open its tables, then may add groups or
 * statistics rows by SQL, and at last compare what the figure functions return with a fresh count.
 * Rows written by SQL bypass the open tables, so the helpers refresh the table and the stored
 * record counts afterwards. The tests at the end work on plain values and need no list.
 */
#include "database/data_module.h"
#include "database/database_info.h"
#include "members/statistics_figures.h"
#include "store/query.h"
#include "tests/support/list_hosts.h"
#include "tests/support/member_list.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

#include <gtest/gtest.h>

namespace {

/// A list made by the list builder, open in the data module, with the list's counts as the program keeps them.
class StatisticsFiguresTest : public ProgramTest {
protected:
    // A reference to the program's own data module, so whatever a test opens here is what the
    // tested functions see, and has to be closed again afterwards.
    TdmQV& dm = dmQV();
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();

    // Has to be the first call of a test, since the other helpers query the database it opens. It
    // returns void because ASSERT_EQ leaves the function with a plain return.
    void Open(qint64 members, int groups)
    {
        ASSERT_EQ(BuildMemberList({.Folder = Path("list/"), .Members = members, .Groups = groups}), "");
        dm.DBQV.Open({.Folder = Path("list/")});
        // The tables come after the database they read from, and the DatabaseOpen flag is set once
        // both are open.
        for (Table* table : Cursors())
            table->Open();
        dm.DatabaseOpen = true;
        UseListHosts();
        // Comes last because it counts rows in the opened database; the pie tests pass these
        // counts on as the total.
        Recount();
    }

    // Undoes Open in reverse: first the flag, then the tables, then the database under them. As a
    // derived destructor it runs before that of ProgramTest, while the base part of the fixture
    // still exists.
    ~StatisticsFiguresTest() override
    {
        dm.DatabaseOpen = false;
        for (Table* table : Cursors())
            table->Close();
        dm.DBQV.Close();
    }

    // One list for opening and closing, so a table added here is handled at both ends.
    QList<Table*> Cursors() { return {&dm.tblMain, &dm.tblGroups, &dm.tblLinks, &dm.tblStats, &dm.tblCustomFieldList}; }

    // UniqueRecords counts people and DBRecords counts memberships; somebody in two groups adds
    // one to the first and two to the second. Call it after each change made by SQL, or
    // percentages are taken from an old total.
    void Recount()
    {
        gDatabaseProperties().UniqueRecords = static_cast<qint32>(Count("SELECT COUNT(*) FROM qvn_main"));
        gDatabaseProperties().DBRecords = static_cast<qint32>(Count("SELECT COUNT(*) FROM qvn_link"));
    }

    // Values are bound to the question marks in order, which spares the callers any quoting of
    // names.
    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    // Counts the membership rows themselves and not the stored MemberCount, so it can serve as an
    // independent check of the figures.
    qint64 GroupLinks(const QString& name)
    {
        return Count(
            "SELECT COUNT(*) FROM qvn_link WHERE GroupID = (SELECT \"Index\" FROM qvn_grps WHERE \"Group\" = ?)",
            {name});
    }

    /// A small group of the first members, which the summary puts into "Other Groups".
    void AddSmallGroup(const QString& name, int members)
    {
        // MemberCount is written by hand and must agree with the number of links inserted below,
        // because the tests compare figures with the links.
        dm.DBQV.QueryValue("INSERT INTO qvn_grps (\"Group\", CategoryIndex, GroupDeleted, Locked, MemberCount) "
                           "VALUES (?, -1, 0, 0, ?)",
                           {name, members});
        const qint64 id = Count("SELECT \"Index\" FROM qvn_grps WHERE \"Group\" = ?", {name});
        // Uses the member numbers 1 to members, so the list must hold at least that many. With 0
        // the loop adds nothing and the group stays empty.
        for (int member = 1; member <= members; ++member)
            dm.DBQV.QueryValue("INSERT INTO qvn_link (UserID, GroupID, SubscribeCount) VALUES (?, ?, 1)", {member, id});
        // The rows went in past the open table, which has to read them again before the group can
        // be found through it.
        dm.tblGroups.Refresh();
        Recount();
    }

    /// Statistics rows of a group for the days before the test's day.
    void AddStatistics(int group, int days)
    {
        // Day 0 is the test's day itself, so 60 days end 59 days earlier. The remainders vary the
        // figures from row to row: day 4 has 5 subscribes, 1 unsubscribe, no bounce, 1 delete and
        // a movement of 5 - 1 = 4.
        for (int day = 0; day < days; ++day) {
            const DateTime date = kTestTime.AddDays(-day);
            // The period columns hold year and number in one value: 12 March 2025 gives week
            // 202511, month 202503 and quarter (3 + 2) / 3 = 1, so 202501. The week uses a fixed
            // 2025, so the rows must stay within the weeks of that year; 60 days reach back to 12
            // January.
            dm.DBQV.QueryValue("INSERT INTO qvn_stat (\"Date\", \"Group\", Subscribes, Unsubscribes, Bounces, Deletes, "
                               "Movement, DBRecordTotal, UniqueRecordTotal, Week, Month, Quarter, \"Year\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {date.Date().toString("yyyy-MM-dd"), group, day % 5 + 1, day % 3, day % 2, day % 4 == 0,
                                day % 5 + 1 - day % 3, 400 + day, 390 + day, date.Date().weekNumber() + 202500,
                                date.Date().year() * 100 + date.Date().month(),
                                date.Date().year() * 100 + (date.Date().month() + 2) / 3, date.Date().year()});
        }
        dm.tblStats.Refresh();
    }
};

// Follows one set of groups through the pie's displays. The threshold is passed by reference: the
// summary stores its limit there and "Groups in Other" reads it, so the order of these calls
// matters.
TEST_F(StatisticsFiguresTest, PieSlicesAreTheGroupsMemberships)
{
    Open(500, 12);
    AddSmallGroup("Seedlings", 3);
    const QList<GroupMembers> groups = GroupsByMembers();
    // The twelve groups of the builder and the added one. Seedlings comes last because the groups
    // are sorted with the largest first.
    ASSERT_EQ(groups.size(), 13);
    for (const GroupMembers& group : groups)
        EXPECT_EQ(group.Members, GroupLinks(group.Name)) << group.Name.toStdString();
    EXPECT_EQ(groups.last().Name, "Seedlings");

    int threshold = 0;
    const QList<GroupPieSlice> all =
        GroupPieSlices(GroupPieDisplay::All, groups, gDatabaseProperties().DBRecords, threshold);
    ASSERT_EQ(all.size(), 13);
    for (const GroupPieSlice& slice : all)
        EXPECT_EQ(slice.Value, GroupLinks(slice.Label)) << slice.Label.toStdString();

    // The summary: 3 percent of 503 memberships is 15, so the small group goes into "Other Groups".
    const QList<GroupPieSlice> summary =
        GroupPieSlices(GroupPieDisplay::Summarized, groups, gDatabaseProperties().DBRecords, threshold);
    EXPECT_EQ(threshold, 15);
    qint64 total = 0;
    for (const GroupPieSlice& slice : summary)
        total += slice.Value;
    // Merging the small groups must not lose any membership: the slices still add up to the whole
    // link table.
    EXPECT_EQ(total, Count("SELECT COUNT(*) FROM qvn_link"));
    EXPECT_EQ(summary.last(), (GroupPieSlice{kOtherGroupsSlice, GroupLinks("Seedlings")}));
    // "Groups in Other" then shows the groups that made that slice.
    EXPECT_EQ(GroupPieSlices(GroupPieDisplay::InOther, groups, 503, threshold),
              (QList<GroupPieSlice>{{"Seedlings", 3}}));

    // The bottom ten turns the order round, smallest first, so Seedlings moves from the last place
    // to the first.
    const QList<GroupPieSlice> bottom = GroupPieSlices(GroupPieDisplay::BottomTen, groups, 503, threshold);
    ASSERT_EQ(bottom.size(), 10);
    EXPECT_EQ(bottom.first().Label, "Seedlings");
}

// With a threshold of 0 there is no limit from a summary yet, so the display shows the three
// groups with members instead of an empty pie. The added group has none and is left out.
TEST_F(StatisticsFiguresTest, GroupsInOtherBeforeASummaryShowsEveryGroupWithMembers)
{
    Open(30, 3);
    AddSmallGroup("Empty", 0);
    int threshold = 0;
    EXPECT_EQ(GroupPieSlices(GroupPieDisplay::InOther, GroupsByMembers(), 30, threshold).size(), 3);
    // The top and bottom ten of the membership chart count empty groups; the pie never shows them.
    EXPECT_EQ(MembershipChartGroups(2, GroupsByMembers()).first().Name, "Empty");
    EXPECT_EQ(GroupPieSlices(GroupPieDisplay::BottomTen, GroupsByMembers(), 30, threshold).size(), 3);
}

// Compares the counts per value with one SQL count for each value, then goes through the limit,
// the sort order, blank values and refused field names.
TEST_F(StatisticsFiguresTest, MemberDetailCountsTheMembersByValue)
{
    Open(203, 4);
    const MemberDetail all = BuildMemberDetail("City", 20);
    ASSERT_EQ(all.Items.size(), 8);
    for (const MemberDetailItem& item : all.Items)
        EXPECT_EQ(item.Count, Count("SELECT COUNT(*) FROM qvn_main WHERE City = ?", {item.Value}))
            << item.Value.toStdString();
    // 203 members over 8 cities make 25 each with 3 left over, so the largest city has 26.
    EXPECT_EQ(all.Items.first().Count, 26);  // the most frequent first
    EXPECT_EQ(all.Title, "Membership by City");

    // Limited to fewer items than values, the rest of the members are "Other"; exactly as many adds nothing.
    const MemberDetail five = BuildMemberDetail("City", 5);
    ASSERT_EQ(five.Items.size(), 6);
    EXPECT_EQ(five.Items.last().Value, "Other");
    // Sum includes the "Other" item, so it stays at the full 203 members although just five cities
    // are listed by name.
    EXPECT_EQ(five.Sum, 203);
    EXPECT_EQ(BuildMemberDetail("City", 8).Items.size(), 8);

    // A number field goes in the order of its values.
    const MemberDetail bounces = BuildMemberDetail("Undeliverable Message Count", 10);
    ASSERT_EQ(bounces.Items.size(), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(bounces.Items[n].Value, QString::number(n));
        EXPECT_EQ(bounces.Items[n].Count, Count("SELECT COUNT(*) FROM qvn_main WHERE BounceCount = ?", {n}));
    }

    // A field that nobody filled in counts every member as blank.
    const MemberDetail companies = BuildMemberDetail("Company", 10);
    ASSERT_EQ(companies.Items.size(), 1);
    EXPECT_EQ(companies.Items[0].Value, kBlankValue);
    EXPECT_EQ(companies.Items[0].Count, 203);

    // A field that cannot be broken down and a name that is no field at all both end in an
    // exception, so a caller has to expect one instead of an empty result.
    EXPECT_THROW(BuildMemberDetail("E-mail", 10), std::exception);
    EXPECT_THROW(BuildMemberDetail("\"Index\" FROM x; --", 10), std::exception);
}

// Grouping days into weeks or months may change the number of rows but never the totals, so the
// same sums are checked for three periods.
TEST_F(StatisticsFiguresTest, ActivityFiguresAreTheSumsOfTheStatisticsRows)
{
    Open(100, 4);
    // Three groups get rows for the same days, so a figure that forgot to filter by group would
    // come out too large.
    AddStatistics(-1, 60);
    AddStatistics(-99, 60);
    AddStatistics(2, 10);
    for (const StatisticsPeriod period : {StatisticsPeriod::Day, StatisticsPeriod::Week, StatisticsPeriod::Month}) {
        Query query(dm.DBQV);
        OpenGroupActivity(query, -1, period);
        qint64 subscribes = 0, movement = 0;
        int rows = 0;
        // The columns are read by position, 6 for subscribes and 10 for movement, so a change to
        // the query's column order has to be followed here.
        for (query.First(); !query.Eof(); query.Next(), ++rows) {
            subscribes += query.ValueAt(6).AsInteger();
            movement += query.ValueAt(10).AsInteger();
        }
        EXPECT_EQ(subscribes, Count("SELECT SUM(Subscribes) FROM qvn_stat WHERE \"Group\" = -1"));
        EXPECT_EQ(movement, Count("SELECT SUM(Movement) FROM qvn_stat WHERE \"Group\" = -1"));
        const QString field = GetStatisticsPeriodFieldName(period);
        // One row per period: the number of rows equals the number of different values in that
        // period's column.
        EXPECT_EQ(rows, Count(QString("SELECT COUNT(DISTINCT \"%1\") FROM qvn_stat WHERE \"Group\" = -1").arg(field)));
    }

    const DateTime start = kTestTime.AddDays(-30);
    qint64 sent = 0, responses = 0;
    // For group -99 the same columns carry sending figures: the first value of a point is the
    // number sent, stored in Subscribes, and the fourth the responses, stored in Deletes.
    for (const ChartPoint& point : ActivityChartPoints(-99, StatisticsPeriod::Day, start, kTestTime)) {
        sent += qint64(point.Values[0]);
        responses += qint64(point.Values[3]);
    }
    // Dates are stored as year-month-day text, which sorts like the dates themselves. BETWEEN
    // includes both ends, so the range covers 31 days.
    const QList<Value> range{start.Date().toString("yyyy-MM-dd"), kTestTime.Date().toString("yyyy-MM-dd")};
    EXPECT_EQ(sent,
              Count("SELECT SUM(Subscribes) FROM qvn_stat WHERE \"Group\" = -99 AND \"Date\" BETWEEN ? AND ?", range));
    EXPECT_EQ(responses,
              Count("SELECT SUM(Deletes) FROM qvn_stat WHERE \"Group\" = -99 AND \"Date\" BETWEEN ? AND ?", range));

    const MembershipChart membership = MembershipChartPoints(
        {.GroupID = -1, .Period = StatisticsPeriod::Day, .Start = start, .End = kTestTime, .DistinctMembers = true});
    ASSERT_FALSE(membership.Points.isEmpty());
    // The newest row, day 0, has 400 memberships and 390 members; DistinctMembers picks the second
    // figure.
    EXPECT_EQ(membership.Points.last().Values[0], 390);
}

// The groups exist but have no members and no statistics. A total of 0 must not lead to a division
// or an invented slice.
TEST_F(StatisticsFiguresTest, AnEmptyListGivesEmptyFigures)
{
    Open(0, 3);
    int threshold = 0;
    for (const GroupPieDisplay display : {GroupPieDisplay::Summarized, GroupPieDisplay::All, GroupPieDisplay::TopTen})
        EXPECT_TRUE(GroupPieSlices(display, GroupsByMembers(), 0, threshold).isEmpty());
    EXPECT_TRUE(BuildMemberDetail("City", 10).Items.isEmpty());
    Query query(dm.DBQV);
    OpenGroupActivity(query, -1, StatisticsPeriod::Week);
    EXPECT_TRUE(query.IsEmpty());
    // Summing the values accepts a chart without points as well as one whose points are all zero.
    qint64 total = 0;
    for (const ChartPoint& point : ActivityChartPoints(-1, StatisticsPeriod::Week, kTestTime.AddDays(-182), kTestTime))
        for (double value : point.Values)
            total += qint64(value);
    EXPECT_EQ(total, 0);
}

// The entry's own condition comes first, then the one for deleted groups, then the optional one
// for empty groups. The active filters look back one year from Now, so 12 March 2025 gives
// 2024-03-12.
TEST(StatisticsFigures, GroupListFilters)
{
    const DateTime now{2025, 3, 12};
    const struct {
        GroupListFilter entry;
        QString find;
        bool hideEmpty;
        QString expected;
    } cases[] = {
        {GroupListFilter::All, {}, false, "(\"GroupDeleted\" = FALSE)"},
        {GroupListFilter::Popular, {}, false, "(\"MemberCount\" >= 4) AND (\"GroupDeleted\" = FALSE)"},
        {GroupListFilter::Unpopular,
         {},
         true,
         "(\"MemberCount\" < 4) AND (\"GroupDeleted\" = FALSE) AND (\"MemberCount\" > 0)"},
        {GroupListFilter::Active, {}, false, "(\"LastJoinDate\" >= '2024-03-12') AND (\"GroupDeleted\" = FALSE)"},
        {GroupListFilter::Inactive, {}, false, "(\"LastJoinDate\" < '2024-03-12') AND (\"GroupDeleted\" = FALSE)"},
        {GroupListFilter::Find, "O'Brien", false, "(\"Group\" = 'O''Brien*') AND (\"GroupDeleted\" = FALSE)"},
        {GroupListFilter::Find, {}, false, "(\"Group\" = '!NIL!') AND (\"GroupDeleted\" = FALSE)"},
    };
    for (const auto& [entry, find, hideEmpty, expected] : cases)
        EXPECT_EQ(
            GroupListFilterText({.Entry = entry, .FindText = find, .HideEmpty = hideEmpty, .Members = 95, .Now = now}),
            expected);
}

// Value 0 follows the program's switch: "Default" when it is on, an empty cell when it is off.
// Value 1 stays "Custom" with the switch off, unless doubleOpt is set, and value 2 shows "None"
// just while the switch is on.
TEST(StatisticsFigures, SettingsCellsFollowTheProgramsSwitches)
{
    const GroupSettingCell custom{"Custom", 30}, none{"None", 14}, standard{"Default", 36}, empty{};
    const struct {
        int value;
        bool switchOn;
        bool doubleOpt;
        GroupSettingCell expected;
    } cases[] = {
        {0, true, false, standard}, {1, true, false, custom}, {2, true, false, none},  {0, false, false, empty},
        {1, false, false, custom},  {2, false, false, empty}, {1, false, true, empty}, {2, false, true, empty},
        {1, true, true, custom},    {2, true, true, none},
    };
    for (const auto& [value, switchOn, doubleOpt, expected] : cases)
        EXPECT_EQ(GroupMessageCell(value, switchOn, doubleOpt), expected) << value << switchOn << doubleOpt;
    EXPECT_EQ(GroupMemberSendingCell(Value(true), false), empty);
    EXPECT_EQ(GroupMemberSendingCell(Value(true), true), (GroupSettingCell{"Enabled", 36}));
    // A null field counts as disabled, not as an empty cell; the empty cell belongs to the second
    // argument being false.
    EXPECT_EQ(GroupMemberSendingCell(Value(), true), (GroupSettingCell{"Disabled", 14}));
}

// The limits repeat after index 5: index 2 and index 8 both give 20, and MemberDetailIsPie tells
// them apart.
TEST(StatisticsFigures, MemberDetailTypesAndPeriods)
{
    const int limits[] = {0, 10, 20, 50, 100, 0, 0, 10, 20, 50, 100};
    for (int index = 0; index < 11; ++index)
        EXPECT_EQ(GetMemberDetailLimit(index), limits[index]) << index;
    EXPECT_TRUE(MemberDetailIsPie(2));
    EXPECT_FALSE(MemberDetailIsPie(8));
    EXPECT_EQ(MemberDetailColour(1), QColor(0x90EE90));
    // The colours repeat, so an item number beyond the palette still gets one: 103 takes the
    // colour of 1.
    EXPECT_EQ(MemberDetailColour(103), MemberDetailColour(1));
    const DateTime end{2025, 3, 12};
    // The chart moves by a step that depends on the period: 91 days, or 13 weeks, for weeks and 15
    // days for days. The flag chooses between back and forward.
    EXPECT_EQ(ShiftChartEnd(end, StatisticsPeriod::Week, false), end.AddDays(-91));
    EXPECT_EQ(ShiftChartEnd(end, StatisticsPeriod::Day, true), end.AddDays(15));
}

}  // namespace
