/*
 * Checks the text of the statistics summary: rows of chosen ages go into qvn_stat,
 * BuildStatisticsSummary runs for a period that ends at the test time, and its lines, each a label
 * and a value, are compared. Rows of group -1 supply the membership figures, those of the named
 * groups the biggest group, and those of group -99 the messages.
 */
#include "foundation/text.h"
#include "members/list_statistics_summary.h"
#include "tests/support/list_test.h"

using namespace std::chrono_literals;

namespace {

class StatisticsSummary : public ListTest {
protected:
    StatisticsSummary()
    {
        // The summary gives the biggest group by name, so the IDs 11 and 12 need one.
        dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group") VALUES (11,'News'),(12,'Offers'))");
    }
    // Figures that a test leaves out are 0, so a row states only what matters to it. In group -99
    // the expected lines take Subscribes as admin messages, Bounces as undeliverable ones and
    // Total as messages sent.
    struct Row {
        int DaysAgo;
        int Group;
        int Subscribes = 0;
        int Unsubscribes = 0;
        int Deletes = 0;
        int Bounces = 0;
        int Total = 0;
        int Unique = 0;
    };
    void Add(const Row& r)
    {
        dm.DBQV.Execute(R"(INSERT INTO "qvn_stat" ("Date","Group","Subscribes","Unsubscribes","Deletes","Bounces",)"
                        R"("DBRecordTotal","UniqueRecordTotal") VALUES (?,?,?,?,?,?,?,?))",
                        {(kTestTime - r.DaysAgo * 24h).StartOfDay(), r.Group, r.Subscribes, r.Unsubscribes, r.Deletes,
                         r.Bounces, r.Total, r.Unique});
    }
    static QString Date(DateTime day) { return DateTimeText(DateTextKind::ShortDate, 0, u"", day, false); }
    static QString Day(int daysAgo) { return Date(kTestTime - daysAgo * 24h); }
    static QString Line(const QString& label, const QString& value) { return label + ":|" + value; }
};

TEST_F(StatisticsSummary, AnEmptyTableGivesThePeriodAndNothingSent)
{
    const QStringList lines = BuildStatisticsSummary(SummaryPeriod::ThisYear, kTestTime);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Period:|")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], Line("Messages Sent", "0"));
}

TEST_F(StatisticsSummary, LaterRowsWinTiesAndQuietFiguresAreLeftOut)
{
    // Equal figures stand on two days each: 120 members 30 and 10 days ago, 80 members 20 and 5
    // days ago, 4 subscribes 30 and 20 days ago. The summary must name the later day, so 10, 5 and
    // 20.
    Add({.DaysAgo = 30, .Group = -1, .Subscribes = 4, .Unique = 120});
    Add({.DaysAgo = 20, .Group = -1, .Subscribes = 4, .Unique = 80});
    Add({.DaysAgo = 10, .Group = -1, .Unsubscribes = 0, .Unique = 120});
    Add({.DaysAgo = 5, .Group = -1, .Unique = 80});
    Add({.DaysAgo = 30, .Group = 11, .Unique = 70});
    Add({.DaysAgo = 10, .Group = 12, .Unique = 70});
    // Messages sent are summed, 1500 + 250 = 1,750, while admin messages and undeliverable ones
    // give the figure of a single day.
    Add({.DaysAgo = 30, .Group = -99, .Subscribes = 2, .Total = 1500});
    Add({.DaysAgo = 10, .Group = -99, .Subscribes = 2, .Bounces = 3, .Total = 250});
    // Before this year: outside the period.
    Add({.DaysAgo = 100, .Group = -1, .Subscribes = 50, .Unique = 900});

    const QStringList lines = BuildStatisticsSummary(SummaryPeriod::ThisYear, kTestTime);

    EXPECT_EQ(lines, QStringList({
                         Line("Period", Date(DateTime(2025, 1, 1)) + " - " + Day(0)),
                         Line("Max Membership", "120 on " + Day(10)),
                         Line("Min Membership", "80 on " + Day(5)),
                         Line("Biggest Group", "Offers, 70 on " + Day(10)),
                         Line("Most Subscribes", "4 on " + Day(20)),
                         Line("Most Unsubscribes", "0"),
                         Line("Most Admin Messages", "2 on " + Day(10)),
                         Line("Most Undeliverable", "3 on " + Day(10)),
                         Line("Messages Sent", "1,750"),
                     }));

    // Without a lower limit the period starts at the oldest row, 100 days ago, and its 900 members
    // become the maximum.
    const QStringList allTime = BuildStatisticsSummary(SummaryPeriod::AllTime, kTestTime);
    EXPECT_EQ(allTime[0], Line("Period", Day(100) + " - " + Day(0)));
    EXPECT_EQ(allTime[1], Line("Max Membership", "900 on " + Day(100)));
    EXPECT_EQ(allTime[2], Line("Min Membership", "0 on " + Day(100)));
}

}  // namespace
