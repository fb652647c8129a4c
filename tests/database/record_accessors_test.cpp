#include "database/open_database.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/test_list_host.h"

namespace {

class RecordAccessorsTest : public ListTest {
protected:
    void AddMembership(int userId, int groupId)
    {
        dm.tblLinks.Append();
        dm.tblLinks.Set(Link::UserID, userId);
        dm.tblLinks.Set(Link::GroupID, groupId);
        dm.tblLinks.Post();
    }
};

}  // namespace

TEST_F(RecordAccessorsTest, TheTablesStateTextChangesWithTheDataAndSurvivesAReopen)
{
    const QString empty = GetTablesStateText();
    EXPECT_EQ(GetTablesStateText(), empty);

    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Post();
    const QString oneMember = GetTablesStateText();
    EXPECT_NE(oneMember, empty);

    // An edit changes no count of rows, and still changes the text.
    dm.tblMain.Edit();
    dm.tblMain.Set(Member::City, "Oslo");
    dm.tblMain.Post();
    const QString edited = GetTablesStateText();
    EXPECT_NE(edited, oneMember);

    // Another copy of the program writes the groups.
    {
        Database other;
        other.Open({.Folder = ListFolder()});
        other.Execute(R"(UPDATE "qvn_grps" SET "Locked"=1)");
        other.Execute(R"(INSERT INTO "qvn_grps" ("Group") VALUES ('News'))");
    }
    const QString afterOther = GetTablesStateText();
    EXPECT_NE(afterOther, edited);

    for (Table* table : Cursors())
        table->Close();
    dm.DBQV.Close();
    dm.DBQV.Open({.Folder = ListFolder()});
    EXPECT_EQ(GetTablesStateText(), afterOther);
}

TEST_F(RecordAccessorsTest, AMembershipIsFoundOutsideAnotherFilterButNotOutsideTheMembersOwn)
{
    AddMembership(15001, 11);
    AddMembership(15001, 12);
    AddMembership(15002, 11);

    ASSERT_TRUE(FilterLinksByGroup(12));
    EXPECT_TRUE(LocateMembership(15002, 11));
    EXPECT_FALSE(dm.tblLinks.Filtered());

    // Filtered to the member, a membership outside the filter cannot be the member's.
    ASSERT_TRUE(FilterLinksByMember(15001, true));
    EXPECT_TRUE(IsLinksFilteredOnMember(15001));
    EXPECT_FALSE(IsLinksFilteredOnMember(15002));
    EXPECT_FALSE(LocateMembership(15001, 13));
    EXPECT_TRUE(dm.tblLinks.Filtered());
    EXPECT_TRUE(LocateMembership(15001, 12));
    // Filtered to another member, the filter goes for the second try.
    EXPECT_TRUE(LocateMembership(15002, 11));
    EXPECT_FALSE(dm.tblLinks.Filtered());

    TestListHost::Use().GroupIDs = [](const QString& name) { return name == "News" ? 12 : -1; };
    dm.tblLinks.SetFiltered(false);
    EXPECT_TRUE(LocateTblLinksUserIDGroup(15001, "News"));
    EXPECT_FALSE(LocateTblLinksUserIDGroup(15001, "All Groups"));
    EXPECT_TRUE(LocateFirstMembershipOfMember(15002));
    EXPECT_EQ(dm.tblLinks.Get(Link::GroupID), 11);
}

TEST_F(RecordAccessorsTest, TheGroupPictureFollowsItsStateAndLastJoin)
{
    const struct {
        bool locked;
        int members;
        double daysAgo;  ///< Of the last join; below 0 for none.
        int image;
    } cases[] = {{true, 0, 5, 99},  {false, 0, 5, 161},  {false, 4, -1, 95},
                 {false, 4, 5, 95}, {false, 4, 400, 97}, {false, 4, 1096, 162}};
    for (const auto& [locked, members, daysAgo, image] : cases) {
        dm.tblGroups.Append();
        dm.tblGroups.Set(Group::Locked, locked);
        dm.tblGroups.Set(Group::MemberCount, members);
        if (daysAgo >= 0)
            dm.tblGroups.Set(Group::LastJoinDate, kTestTime.AddDays(-static_cast<qint64>(daysAgo)));
        dm.tblGroups.Post();
        EXPECT_EQ(GetGroupStatusImageIndex(), image) << members << " " << daysAgo;
    }
}

TEST_F(RecordAccessorsTest, GroupListsAndRemindersAreDescribed)
{
    EXPECT_EQ(DescribeGroupList("", false), "All Groups");
    EXPECT_EQ(DescribeGroupList("all groups", true), "All Groups");
    EXPECT_EQ(DescribeGroupList("News,Sales", true), "All Groups Except: News,Sales");
    EXPECT_EQ(DescribeGroupList("News", true), "All Groups Except \"News\"");
    EXPECT_EQ(DescribeGroupList("News,Sales", false), "Groups: News,Sales");
    EXPECT_EQ(DescribeGroupList("News", false), "News");

    for (const auto& [deleted, reminder] : {std::pair{true, 1}, {false, 0}, {false, 1}, {true, 1}}) {
        dm.tblGroups.Append();
        dm.tblGroups.Set(Group::GroupDeleted, deleted);
        dm.tblGroups.Set(Group::SendReminder, reminder);
        dm.tblGroups.Post();
    }
    EXPECT_EQ(GetReminderGroupIDs(), "11,13,14");
    EXPECT_EQ(AnyGroupSendsReminders(), 2);
    dm.DBQV.Execute(R"(UPDATE "qvn_grps" SET "SendReminder"=0 WHERE "Index"=13)");
    EXPECT_EQ(AnyGroupSendsReminders(), 2) << "kept until the caches are refreshed";
    RefreshAllCaches();
    EXPECT_EQ(AnyGroupSendsReminders(), 1);
}

TEST_F(RecordAccessorsTest, StarsCountMessagesOrWholeYears)
{
    dm.tblMain.Append();
    dm.tblMain.Set(Member::AdminSentCount, 30);
    dm.tblMain.Set(Member::UserSentCount, 9);
    dm.tblMain.Set(Member::RecordDate, kTestTime.AddMonths(-38));
    dm.tblMain.Post();

    TStarStatusSettings& settings = Instance<TStarStatusSettings>();
    EXPECT_EQ(GetCurrentMemberStarStatus(), "Star Status: Double Star (Has been sent 30 messages)");
    settings.StarStatusCriteria = TStarStatusSettings::MessagesReceived;
    EXPECT_EQ(GetCurrentMemberStarStatus(), "Star Status: None (Member has sent 9 messages)");
    settings.StarStatusCriteria = TStarStatusSettings::MembershipYears;
    settings.StarStatus1Star = 3;
    EXPECT_EQ(GetCurrentMemberStarLevel(), 1);
    EXPECT_EQ(GetCurrentMemberStarStatus(), "Star Status: Star (Member for 3 years)");
}

TEST_F(RecordAccessorsTest, SmallFieldRules)
{
    dm.tblRemoved.Append();
    dm.tblRemoved.Set(Removed::Date, kTestTime);
    dm.tblRemoved.Post();
    EXPECT_EQ(GetRemovedBounceCode(), -9);
    dm.tblRemoved.Edit();
    SetRemovedWasBounce(5);
    EXPECT_EQ(GetRemovedBounceCode(), -9);
    SetRemovedWasBounce(9);
    EXPECT_EQ(GetRemovedBounceCode(), 9);
    SetRemovedWasBounce(-1);
    EXPECT_EQ(GetRemovedBounceCode(), -1);
    dm.tblRemoved.Cancel();

    dm.tblGroups.Append();
    SetGroupReplyAddress(MakeSmtpAddress(" news@example.org ", "News Desk"));
    EXPECT_EQ(GetGroupReplyAddress().GetDisplayText(), "News Desk <news@example.org>");
    SetGroupReplyAddress(MakeSmtpAddress("nobody", "Nobody"));
    EXPECT_TRUE(GetGroupReplyAddress().IsEmpty());
    dm.tblGroups.Cancel();

    EXPECT_EQ(FormatCountAndLastDate(-3, ", ", kTestTime), "0");
    EXPECT_EQ(FormatCountAndLastDate(4, ", ", DateTime()), "4");
    EXPECT_TRUE(FormatCountAndLastDate(4, ", ", kTestTime.AddDays(-1)).startsWith("4, "));
    EXPECT_EQ(GetStatisticsPeriodFieldName(3), "Quarter");
    EXPECT_EQ(GetStatisticsPeriodFieldName(1), "Week");
}

TEST_F(RecordAccessorsTest, AGroupRefreshWaitsForTheGridsToComeBack)
{
    const TestListHost& host = TestListHost::Use();
    const auto reloads = [&] { return host.Notices.count("ReloadGroupTree"); };
    DisableDataSources();
    dm.CachedGroupNames = {"News"};
    RefreshGroupLists(true);
    EXPECT_EQ(reloads(), 0);
    EXPECT_EQ(dm.CachedGroupNames, QStringList{"News"});
    EnableDataSources();
    EXPECT_EQ(reloads(), 1);
    EXPECT_TRUE(dm.CachedGroupNames.isEmpty());
}
