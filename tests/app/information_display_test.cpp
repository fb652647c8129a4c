#include "app/information_display.h"
#include "app/retrieval_host.h"
#include "database/database_info.h"
#include "foundation/date_routines.h"
#include "incoming/remote_admin.h"
#include "members/group_editing.h"
#include "members/statistics.h"
#include "tests/app/timers_fixture.h"

#include <gtest/gtest.h>

namespace {

class InformationDisplay : public TimersTest {
protected:
    TDatabaseProperties& properties = gDatabaseProperties();

    InformationDisplay()
    {
        properties.DatabaseName = "Garden Club";
        properties.Path = ListFolder();
    }

    QStringList ReportLines() { return GetStatusReport().split("\r\n"); }
};

TEST_F(InformationDisplay, RecentActivityCaptions)
{
    EXPECT_EQ(RecentActivityCaption(1), "Activity Today:");
    EXPECT_EQ(RecentActivityCaption(7), "Last Seven Days:");
    EXPECT_EQ(RecentActivityCaption(30), "Last 30 Days:");
    EXPECT_EQ(RecentActivityCaption(3), "Last 3 Days:");
}

TEST_F(InformationDisplay, ReportOfAnEmptyList)
{
    const QString report = GetStatusReport();
    EXPECT_EQ(report, "QUORVANE STATUS:\r\n\r\n"
                      "Active Database: Garden Club\r\n"
                      "Folder: " +
                          ListFolder() +
                          "\r\n"
                          "Membership: EMPTY DATABASE\r\n"
                          "Last Sending: None Sent\r\n"
                          "Outbox: 0\r\n\r\n\r\n"
                          "LAST SEVEN DAYS:\r\n\r\n"
                          "Subscribes: 0\r\n"
                          "Unsubscribes: 0\r\n"
                          "Undeliverables: 0\r\n"
                          "Movement: 0\r\n"
                          "Admin Sent: 0\r\n"
                          "Member: 0\r\n"
                          "Automated Messages: 0");
    const InformationTexts info = ReadInformation();
    EXPECT_TRUE(info.EmptyDatabase);
    EXPECT_EQ(info.Heading, "Mailing List Membership");
    program.SendingGraphInInfoMode = true;
    EXPECT_EQ(ReadInformation().Heading, "Message Sending");
}

TEST_F(InformationDisplay, ReportComesFromTheListAsItIsNotFromStaleCounters)
{
    const int sales = CreateGroup({.Name = "Sales"});
    CreateGroup({.Name = "Support"});
    Join(AddMember("ann@example.org"), sales);
    Join(AddMember("bob@example.org"), sales);
    for (int i = 0; i < 3; ++i)
        AddMembershipStatistic(MembershipEvent::Subscribe, sales);
    AddMembershipStatistic(MembershipEvent::Unsubscribe, sales);
    AddMembershipStatistic(MembershipEvent::Bounce, sales);
    // Outside the seven days.
    AddMembershipStatistic(MembershipEvent::Subscribe, sales, true, kTestTime.AddDays(-7));
    AddSendingStatistic(SendingEvent::AdminSent, 1200);
    AddSendingStatistic(SendingEvent::MemberSent, 2);
    AddSendingStatistic(SendingEvent::AutomatedSent, 3);
    AddSendingStatistic(SendingEvent::AdminSent, 50, kTestTime.AddDays(-6));
    AddTask({});
    properties.LastMessageSentDate = kTestTime.AddDays(-1);
    // What a page that was never shown would still hold.
    DisplayCounts().WeeklyMembership = {.Movement = 99, .Subscribes = 99};
    DisplayCounts().WeeklySending = {};

    const QStringList lines = ReportLines();
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[4], "Membership: 2 in 2 Groups");
    EXPECT_EQ(lines[5], "Last Sending: " + FriendlyDateText(kTestTime.AddDays(-1)));
    EXPECT_EQ(lines[6], "Outbox: 1 Active.  Next delivery coming up...");
    EXPECT_EQ(lines.mid(11), (QStringList{"Subscribes: 3", "Unsubscribes: 1", "Undeliverables: 1", "Movement: +1",
                                          "Admin Sent: 1,250", "Member: 2", "Automated Messages: 3"}));
    // The page's counters are current again too.
    EXPECT_EQ(DisplayCounts().WeeklyMembership.Subscribes, 3);
    EXPECT_EQ(ReadWeeklyStatsTexts().TotalSent, "1,255");
}

TEST_F(InformationDisplay, CountsFollowEveryChangeOfTheList)
{
    const int sales = CreateGroup({.Name = "Sales"});
    Join(AddMember("ann@example.org"), sales);
    EXPECT_EQ(RefreshListCounts(false).Members, 1);
    EXPECT_EQ(RefreshListCounts(false).Groups, 1);

    Join(AddMember("bob@example.org"), CreateGroup({.Name = "Support"}));
    const ListCounts grown = RefreshListCounts(false);
    EXPECT_EQ(grown.Members, 2);
    EXPECT_EQ(grown.Memberships, 2);
    EXPECT_EQ(grown.Groups, 2);
    EXPECT_EQ(properties.UniqueRecords, 2);

    // Another copy of the program writes to the same list.
    {
        Database other;
        other.Open({.Folder = ListFolder()});
        other.Execute(R"(DELETE FROM "qvn_link")");
        other.Close();
    }
    EXPECT_EQ(RefreshListCounts(false).Memberships, 0);
    EXPECT_EQ(ReportLines()[4], "Membership: 2 in 2 Groups");
}

TEST_F(InformationDisplay, WithoutAListThePageIsEmpty)
{
    dm.DatabaseOpen = false;
    const InformationTexts info = ReadInformation();
    EXPECT_FALSE(info.DatabaseOpen);
    EXPECT_EQ(info.DatabaseName, "NO DATABASE OPEN");
    EXPECT_EQ(info.Membership, "");
    const QStringList lines = ReportLines();
    EXPECT_EQ(lines[2], "Active Database: NO DATABASE OPEN");
    EXPECT_EQ(lines[3], "Folder: ");
}

TEST_F(InformationDisplay, StatusCommandAnswersWithTheReport)
{
    ProgramRetrievalHost host;
    EXPECT_EQ(host.StatusReport(), GetStatusReport());
    EXPECT_TRUE(host.StatusReport().contains("LAST SEVEN DAYS:"));
}

}  // namespace
