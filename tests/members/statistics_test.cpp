/*
 * Checks how membership and sending events become daily statistics rows, and how these rows are
 * read back as sums, texts, icons and chart points. An event adds to the row of its group and to
 * the list's row under -1, while sending figures go under -99. Inside a transaction the counts are
 * held back and written in batches. Group information and recent sums are cached, so a test that
 * changes the data behind them has to invalidate them before it sees the change.
 */
#include "foundation/settings/database_settings.h"
#include "members/group_information.h"
#include "members/membership.h"
#include "members/statistics.h"
#include "members/statistics_charts.h"
#include "members/statistics_transaction.h"
#include "tests/members/group_fixture.h"

namespace {

class Statistics : public GroupListTest {
protected:
    // Counts rows over all groups and days, which shows whether an event added to an existing row
    // or made a new one.
    qint64 Rows() { return Count("SELECT COUNT(*) FROM qvn_stat"); }
};

// Three events make two rows, one for group 5 and one for the list. The last call passes false,
// and its unsubscribe is counted without lowering the movement: 2, not 1. Its null date, like the
// future one, ends up on the current day.
TEST_F(Statistics, EventsOfOneDayAddUpInOneRowForTheGroupAndOneForTheList)
{
    AddMembershipStatistic(MembershipEvent::Subscribe, 5);
    AddMembershipStatistic(MembershipEvent::Subscribe, 5, true, kTestTime.AddDays(3));  // the future is now
    AddMembershipStatistic(MembershipEvent::Unsubscribe, 5, false, DateTime());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(TodayStatistic(5, "Subscribes"), 2);
    EXPECT_EQ(TodayStatistic(5, "Unsubscribes"), 1);
    EXPECT_EQ(TodayStatistic(5, "Movement"), 2);
    EXPECT_EQ(TodayStatistic(-1, "Subscribes"), 2);
    EXPECT_EQ(DisplayCounts().WeeklyMembership.Subscribes, 2);
}

// The switch stops the database rows and nothing else. Sending counts share the structure of the
// membership counts, so the 3 messages by the administrator appear under Subscribes.
TEST_F(Statistics, NothingIsWrittenWhileSwitchedOffButTheDisplayCounts)
{
    Instance<TDatabaseSettings>().DisableStatistics = true;
    AddMembershipStatistic(MembershipEvent::Bounce, 5);
    AddSendingStatistic(SendingEvent::AdminSent, 3);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(DisplayCounts().WeeklyMembership.Bounces, 1);
    EXPECT_EQ(DisplayCounts().WeeklySending.Subscribes, 3);
}

// Follows the held-back counts through one transaction. The group has 40 members before it, so a
// total made from the new events alone would be too small.
TEST_F(Statistics, InsideATransactionCountsWaitAndTheGroupKeepsItsTrueSize)
{
    const int sales = NewGroup("Sales");
    for (int i = 0; i < 40; ++i)
        AddUserToGroup(AddMember(QString("old%1@example.org").arg(i)), sales);
    dm.DBQV.Execute("DELETE FROM qvn_stat");  // a new day: the group's row starts without a total

    StartListTransaction();
    for (int i = 0; i < 150; ++i)
        AddUserToGroup(AddMember(QString("m%1@example.org").arg(i)), sales, {.UpdateStatistics = true});
    // The 101st join writes the batch; the other 49 wait for the commit, which brings the count to
    // 150 and the total to 40 + 150 = 190.
    EXPECT_EQ(TodayStatistic(sales, "Subscribes"), 101) << "written once the movement passed 100";
    EXPECT_EQ(TodayStatistic(sales, "DBRecordTotal"), 40 + 101);
    CommitListTransaction();
    EXPECT_EQ(TodayStatistic(sales, "Subscribes"), 150);
    EXPECT_EQ(TodayStatistic(sales, "DBRecordTotal"), 190);
    EXPECT_EQ(TodayStatistic(sales, "UniqueRecordTotal"), 190);
    EXPECT_EQ(TodayStatistic(-1, "UniqueRecordTotal"), 190);
}

// Nine events, from today back to eight days ago. GetRecentStatistics counts today as one of its
// seven days and finds 7, while the group query goes back to the seventh day before today and
// finds 8.
TEST_F(Statistics, RecentSumsCoverSevenDaysAndTheGroupQueryEight)
{
    for (int daysAgo = 0; daysAgo <= 8; ++daysAgo)
        AddMembershipStatistic(MembershipEvent::Subscribe, 5, true, kTestTime.AddDays(-daysAgo));
    EXPECT_EQ(GetRecentStatistics("5", 7).Subscribes, 7);
    EXPECT_EQ(GetRecentStatistics("", 7).Subscribes, 7);
    EXPECT_EQ(GroupStatisticsForLastXDays(5, 7).Subscribes, 8);
    AddMembershipStatistic(MembershipEvent::Subscribe, 5);
    EXPECT_EQ(GroupStatisticsForLastXDays(5, 7).Subscribes, 8) << "the open query answers until it is closed";
    // Invalidating by the name of a group also drops the query held for group 5, so the next call
    // reads the ninth event.
    InvalidateGroupDisplayInfo("Sales");
    EXPECT_EQ(GroupStatisticsForLastXDays(5, 7).Subscribes, 9);
}

// One row takes the three kinds of sending: Subscribes 3 by the administrator, UniqueRecordTotal 3
// + 2 = 5 without the automated ones, DBRecordTotal 3 + 2 + 4 = 9 with them, and Movement the 4
// automated ones.
TEST_F(Statistics, SendingTotals)
{
    AddSendingStatistic(SendingEvent::AdminSent, 3);
    AddSendingStatistic(SendingEvent::MemberSent, 2);
    AddSendingStatistic(SendingEvent::AutomatedSent, 4);
    EXPECT_EQ(TodayStatistic(-99, "Subscribes"), 3);
    EXPECT_EQ(TodayStatistic(-99, "DBRecordTotal"), 9);
    EXPECT_EQ(TodayStatistic(-99, "UniqueRecordTotal"), 5);
    EXPECT_EQ(GetRecentStatistics("_Send_Stats_", 1).Movement, 4);
}

TEST(StatisticCounts, Texts)
{
    const struct {
        int movement;
        const char* text;
    } cases[] = {{0, "0"}, {5, "+5"}, {-3, "-3"}};
    for (const auto& [movement, text] : cases)
        EXPECT_EQ(TStatisticCounts{.Movement = movement}.MovementText(), text) << movement;
    // The total includes the movement: 1 + 2 + 3. The outer brackets are needed because the macro
    // would otherwise split its arguments at the commas within the braces.
    EXPECT_EQ((TStatisticCounts{.Movement = 1, .Subscribes = 2, .Unsubscribes = 3}.TotalText()), "6");
}

TEST_F(Statistics, GroupInformationIsCachedUntilInvalidated)
{
    const int sales = NewGroup("Sales");
    AddUserToGroup(AddMember("ann@example.org"), sales, {.UpdateStatistics = true});
    TGroupDisplayInfo info = GetGroupDisplayInfo("Sales");
    EXPECT_EQ(info.MemberCount, 1);
    EXPECT_EQ(info.ImageIndex, 95);
    EXPECT_EQ(info.Counts.Subscribes, 1);
    // Changes the table past the program's own functions, so nothing tells the cache about it.
    dm.DBQV.Execute("UPDATE qvn_grps SET Locked = 1, MemberCount = 7");
    EXPECT_EQ(GetGroupDisplayInfo("Sales").MemberCount, 1) << "cached";
    InvalidateGroupDisplayInfo("Sales");
    // Two things are out of date here, the cached information and the open group table; without
    // the refresh the new text could be built from the old record.
    dm.tblGroups.Refresh();
    EXPECT_EQ(GetGroupDisplayText("Sales"), "Group: Sales\r\nMembership: 7 - Locked!\r\nLast Seven Days:\r\n"
                                            "     Subscribes: 1\r\n     Unsubscribes: 0\r\n     Movement: +1");
    EXPECT_EQ(GetGroupDisplayInfo("Nobody").ImageIndex, 161);
}

// The limit is one percent of the members, but no less than 10, and has to be exceeded for the
// stronger icon. For 1500 members it is 15, so -12 and -16 fall on different sides; for 100
// members the floor applies, so 10 stays below and 11 passes.
TEST(GroupMovementIcons, FollowOnePercentOfTheMembersButAtLeastTen)
{
    const struct {
        int members;
        int movement;
        int icon;
    } cases[] = {{1500, -12, 124}, {1500, -16, 160}, {100, 10, 123}, {100, 11, 159}, {100, 0, 9999}};
    for (const auto& [members, movement, icon] : cases)
        EXPECT_EQ(GetGroupMovementImageIndex({.MemberCount = members, .Counts = {.Movement = movement}}), icon)
            << members << " " << movement;
}

}  // namespace

namespace {

// Without any rows the membership chart still gets two points with the present size, here 0, and
// is marked as a placeholder.
TEST_F(Statistics, ChartsSkipLeadingEmptyRowsAndShowTheSizeWhenThereAreNone)
{
    const MembershipChart empty = MembershipChartPoints(
        {.GroupID = -1, .Period = StatisticsPeriod::Day, .Start = kTestTime.AddDays(-7), .End = kTestTime});
    EXPECT_TRUE(empty.Placeholder);
    ASSERT_EQ(empty.Points.size(), 2);
    EXPECT_EQ(empty.Points[0].Values, QList<double>({0}));

    AddMember("ann@example.org");
    AddMembershipStatistic(MembershipEvent::Unsubscribe, 5, true, kTestTime.AddDays(-2));
    AddMembershipStatistic(MembershipEvent::Subscribe, 5, true, kTestTime.AddDays(-1));
    const QList<ChartPoint> activity = ActivityChartPoints(5, StatisticsPeriod::Day, kTestTime.AddDays(-7), kTestTime);
    // The range starts seven days back, but the points begin with the first day that has an event,
    // so there are two. The first value is subscribes, the second unsubscribes and the last
    // movement.
    ASSERT_EQ(activity.size(), 2);
    EXPECT_EQ(activity[0].Values, QList<double>({0, 1, 0, 0, -1}));
    EXPECT_EQ(activity[1].Values, QList<double>({1, 0, 0, 0, 1}));
    // Both dates are inclusive, and the comparison with -1 lets a total of 0 through. The space at
    // the end belongs to the text.
    EXPECT_EQ(BuildStatisticsWhere(5, "DBRecordTotal", kTestTime.AddDays(-1), kTestTime),
              "WHERE (\"DBRecordTotal\">-1) and (\"Date\">='2025-03-11') and (\"Date\"<='2025-03-12') and "
              "(\"Group\"=5) ");
}

}  // namespace
