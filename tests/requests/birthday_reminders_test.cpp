#include "compose/message_files.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/member_address.h"
#include "foundation/progress.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_message_files.h"
#include "requests/automated_message_links.h"
#include "requests/birthday_reminders.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

#include <optional>

namespace {

class BirthdayReminderTest : public ListTest {
protected:
    QList<MessageFileToSend> sent;
    QList<ScheduledMessagesToQueue> scheduled;
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();

    BirthdayReminderTest()
    {
        UseListHosts();
        AutomatedMessages().SendMessageFromFile = [this](const MessageFileToSend& message) {
            sent << message;
            return true;
        };
        AutomatedMessages().ProcessScheduledMessagesFile = [this](const ScheduledMessagesToQueue& schedule) {
            scheduled << schedule;
            return true;
        };
    }

    struct NewMember {
        QString Email;
        QString Name;
        DateTime Birthday;
        std::optional<DateTime> LastReminder;
        QString Language;
    };
    int AddMember(const NewMember& member)
    {
        Table& members = dm.tblMain;
        members.Append();
        members.Set(Member::Email, member.Email);
        members.Set(Member::FullName, member.Name);
        members.Set(Member::Language, member.Language);
        if (!member.Birthday.IsZero()) {
            members.Set(Member::Birthday, member.Birthday);
            members.Set(Member::BirthMonthDay, member.Birthday.Date().month() * 100 + member.Birthday.Date().day());
        }
        if (member.LastReminder)
            members.Set(Member::LastReminder, *member.LastReminder);
        members.Post();
        return static_cast<int>(members.LastInsertId());
    }

    struct NewGroup {
        QString Name;
        int SendReminder = 1;
        bool Deleted = false;
        QString ReplyEmail;
        bool WithFile = true;
        bool WithSchedule = false;
    };
    int AddGroup(const NewGroup& group)
    {
        Table& groups = dm.tblGroups;
        groups.Append();
        groups.Set(Group::Group, group.Name);
        groups.Set(Group::SendReminder, group.SendReminder);
        groups.Set(Group::GroupDeleted, group.Deleted);
        groups.Set(Group::ReplyEmail, group.ReplyEmail);
        groups.Post();
        const int id = static_cast<int>(groups.LastInsertId());
        dm.AnyGroupSendsRemindersCache = 0;
        GetGroupMessagesFolder(true);
        if (group.WithFile)
            WriteFile(GetGroupReminderMessageFile(id), "[Message]\n");
        if (group.WithSchedule)
            WriteFile(SkdFileName(GetGroupReminderMessageFile(id)), "[Stop]\n");
        return id;
    }

    void Join(int memberId, int groupId)
    {
        dm.tblLinks.Append();
        dm.tblLinks.Set(Link::UserID, memberId);
        dm.tblLinks.Set(Link::GroupID, groupId);
        dm.tblLinks.Post();
    }

    DateTime LastReminder(int memberId)
    {
        return dm.DBQV.QueryValue(R"(SELECT "LastReminder" FROM "qvn_main" WHERE "Index"=?)", {memberId}).AsDateTime();
    }

    /// Recipient, group name and group ID of every message handed on.
    QStringList Sent() const
    {
        QStringList lines;
        for (const MessageFileToSend& message : sent)
            lines << Format("%s %s %d", message.Recipient.GetAddress(), message.GroupName,
                            message.LogName.startsWith("Reminder") ? 0 : message.HistoryCode);
        return lines;
    }
};

TEST_F(BirthdayReminderTest, GreetsTheBirthdaysOfTheDaysAcrossTheYearEnd)
{
    settings.SendBirthdayGreetings = true;
    for (const auto& [month, day] :
         {std::pair{3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {12, 29}, {12, 30}, {12, 31}, {1, 1}, {1, 2}, {1, 3}})
        AddMember({.Email = Format("m%d-%d@example.org", month, day), .Birthday = DateTime(1990, month, day)});
    AddMember({.Email = "nobirthday@example.org"});

    const struct {
        DateTime from, to;
        bool result;
        QStringList greeted;
    } cases[] = {
        {DateTime(2025, 3, 10),
         DateTime(2025, 3, 12),
         true,
         {"m3-10@example.org", "m3-11@example.org", "m3-12@example.org"}},
        {DateTime(2025, 3, 12), DateTime(2025, 3, 12), true, {"m3-12@example.org"}},
        {DateTime(2024, 12, 30),
         DateTime(2025, 1, 2),
         true,
         {"m12-30@example.org", "m12-31@example.org", "m1-1@example.org", "m1-2@example.org"}},
        {DateTime(2025, 3, 12), DateTime(2025, 3, 10), false, {}},
        {DateTime(2025, 1, 4), DateTime(2025, 3, 8), false, {}},
    };
    for (const auto& [from, to, result, greeted] : cases) {
        sent.clear();
        EXPECT_EQ(SendBirthdayGreetings(from, to), result) << from.Date().toString().toStdString();
        QStringList addresses;
        for (const MessageFileToSend& message : sent)
            addresses << message.Recipient.GetAddress();
        EXPECT_THAT(addresses, testing::UnorderedElementsAreArray(greeted)) << from.Date().toString().toStdString();
    }

    settings.SendBirthdayGreetings = false;
    sent.clear();
    EXPECT_FALSE(SendBirthdayGreetings(DateTime(2025, 3, 10), DateTime(2025, 3, 12)));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(BirthdayReminderTest, AGreetingCarriesTheBirthdayFileDateAndLanguage)
{
    settings.SendBirthdayGreetings = true;
    AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Birthday = DateTime(1980, 3, 12), .Language = "FR"});

    EXPECT_TRUE(SendBirthdayGreetings(DateTime(2025, 3, 12), DateTime(2025, 3, 12)));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].LogName, "Birthday Greeting to ann@example.org");
    EXPECT_EQ(sent[0].MessageFile, GetSettingsFolder() + "Birthday.qvn");
    EXPECT_EQ(sent[0].Recipient.GetDisplayText(), "Ann Lee <ann@example.org>");
    EXPECT_EQ(sent[0].HistoryCode, 3008);
    EXPECT_EQ(sent[0].MessageDate, DateTime(1980, 3, 12));
    EXPECT_EQ(sent[0].Language, "FR");
    EXPECT_EQ(sent[0].Role, 40);
    EXPECT_TRUE(sent[0].Sender.IsEmpty());
}

TEST_F(BirthdayReminderTest, AMemberOfTwoReminderGroupsIsHandledOnce)
{
    const int news = AddGroup({.Name = "News", .ReplyEmail = "news@list.org"});
    const int club = AddGroup({.Name = "Club", .ReplyEmail = "no reply"});
    const int quiet = AddGroup({.Name = "Quiet", .SendReminder = 0});
    const int gone = AddGroup({.Name = "Gone (Deleted)", .Deleted = true});
    const int noFile = AddGroup({.Name = "NoFile", .WithFile = false});

    const int both = AddMember({.Email = "both@example.org", .Language = "DE"});
    Join(both, news);
    Join(both, club);
    Join(both, quiet);
    const int recent = AddMember({.Email = "recent@example.org", .LastReminder = kTestTime.AddMonths(-11)});
    Join(recent, news);
    const int old = AddMember({.Email = "old@example.org", .LastReminder = kTestTime.AddMonths(-13)});
    Join(old, club);
    const int outside = AddMember({.Email = "outside@example.org"});
    Join(outside, quiet);
    Join(outside, gone);
    Join(outside, noFile);

    clock.Advance(std::chrono::minutes(5));
    SendReminderMessages();

    EXPECT_THAT(Sent(), testing::UnorderedElementsAre("both@example.org News 0", "both@example.org Club 0",
                                                      "old@example.org Club 0"));
    for (const MessageFileToSend& message : sent) {
        EXPECT_EQ(message.LogName, "Reminder Message to " + message.Recipient.GetAddress());
        EXPECT_EQ(message.Sender.GetAddress(), message.GroupName == "News" ? "news@list.org" : "");
        EXPECT_EQ(message.MessageFile, GetGroupReminderMessageFile(message.GroupName == "News" ? news : club));
    }
    EXPECT_EQ(sent[0].Language, "DE");
    EXPECT_EQ(LastReminder(both), Now());
    EXPECT_EQ(LastReminder(old), Now());
    EXPECT_EQ(LastReminder(recent), kTestTime.AddMonths(-11));
    EXPECT_TRUE(LastReminder(outside).IsZero());
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT COUNT(*) FROM "qvn_hist" WHERE "HistoryCode"=3011 AND "UserID"=?)", {both})
                  .AsInteger(),
              2);
    EXPECT_TRUE(scheduled.isEmpty()) << "no group has a schedule";
}

TEST_F(BirthdayReminderTest, TheDefaultReminderGoesToMembersWithoutAReminderGroup)
{
    settings.SendReminderForUnassignedGroups = true;
    const int news = AddGroup({.Name = "News"});
    const int quiet = AddGroup({.Name = "Quiet", .SendReminder = 0});
    Join(AddMember({.Email = "news@example.org"}), news);
    Join(AddMember({.Email = "quiet@example.org"}), quiet);
    AddMember({.Email = "none@example.org"});
    AddMember({.Email = "not an address"});

    SendReminderMessages();

    EXPECT_THAT(Sent(), testing::UnorderedElementsAre("news@example.org News 0", "quiet@example.org  0",
                                                      "none@example.org  0"));
    for (const MessageFileToSend& message : sent) {
        if (message.GroupName.isEmpty()) {
            EXPECT_EQ(message.MessageFile, GetSettingsFolder() + "Default_Reminder.qvn");
        }
    }
}

TEST_F(BirthdayReminderTest, WithoutReminderGroupsOrTheDefaultNothingIsSent)
{
    Join(AddMember({.Email = "quiet@example.org"}), AddGroup({.Name = "Quiet", .SendReminder = 0}));
    SendReminderMessages();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(BirthdayReminderTest, AFrequencyBelowOneMeansTwelveMonths)
{
    settings.SendReminderForUnassignedGroups = true;
    settings.SendReminderFrequency = 0;
    AddMember({.Email = "recent@example.org", .LastReminder = kTestTime.AddMonths(-11)});
    AddMember({.Email = "old@example.org", .LastReminder = kTestTime.AddMonths(-13)});

    SendReminderMessages();

    EXPECT_THAT(Sent(), testing::ElementsAre("old@example.org  0"));
    EXPECT_EQ(settings.SendReminderFrequency, 12);
}

TEST_F(BirthdayReminderTest, TheFollowUpScheduleOfAReminderIsHandedOn)
{
    const int news = AddGroup({.Name = "News", .ReplyEmail = "news@list.org", .WithSchedule = true});
    const int club = AddGroup({.Name = "Club"});
    const int member = AddMember({.Email = "ann@example.org", .Name = "Ann", .Language = "FR"});
    Join(member, news);
    Join(member, club);

    SendReminderMessages();

    ASSERT_EQ(scheduled.size(), 1);
    const ScheduledMessagesToQueue& schedule = scheduled[0];
    EXPECT_EQ(schedule.ScheduleFile, SkdFileName(GetGroupReminderMessageFile(news)));
    EXPECT_EQ(schedule.Recipient.GetDisplayText(), "Ann <ann@example.org>");
    EXPECT_EQ(schedule.Role, 40);
    EXPECT_EQ(schedule.MessageFolder, GetGroupMessagesFolder(false));
    EXPECT_EQ(schedule.Date, Now());
    EXPECT_EQ(schedule.GroupName, "News");
    EXPECT_EQ(schedule.Language, "FR");
    EXPECT_EQ(schedule.Sender.GetAddress(), "news@list.org");
}

TEST_F(BirthdayReminderTest, CancellingStopsTheRunAndKeepsWhatWasDone)
{
    settings.SendReminderForUnassignedGroups = true;
    for (const char* email : {"first@example.org", "second@example.org", "third@example.org"})
        AddMember({.Email = email});
    // Cancelled at the second member's step: the first is done, the others are not.
    progress.OnUpdate = [this] {
        clock.Advance(std::chrono::milliseconds(1100));
        if (progress.Messages.filter("Generating reminders for member:").size() == 2)
            SetProcessingCancelled(true);
    };

    SendReminderMessages();

    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT group_concat("Email") FROM "qvn_main" WHERE "LastReminder" IS NOT NULL)")
                  .AsString(),
              sent[0].Recipient.GetAddress());
}

TEST_F(BirthdayReminderTest, UnconnectedTheGreetingIsQueuedAsAnAutomatedTask)
{
    AutomatedMessages() = AutomatedMessageLinks();
    settings.SendBirthdayGreetings = true;
    const int member = AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Birthday = DateTime(1980, 3, 12)});
    const auto historyRows = [&](int code) {
        return dm.DBQV
            .QueryValue(R"(SELECT COUNT(*) FROM "qvn_hist" WHERE "HistoryCode"=? AND "UserID"=?)", {code, member})
            .AsInteger();
    };
    Table tasks(dm.DBQV, "qvn_task");
    tasks.Open();

    // Without its message file nothing is queued, and the member's history says why.
    SendBirthdayGreetings(DateTime(2025, 3, 12), DateTime(2025, 3, 12));
    tasks.Refresh();
    EXPECT_EQ(tasks.RecordCount(), 0);
    EXPECT_EQ(historyRows(-114), 1);
    EXPECT_EQ(historyRows(3008), 0);

    SaveQVNMessageFile(GetSettingsFolder() + "Birthday.qvn", "Happy birthday, %FirstName%", "Dear %FullName%", {},
                       false);
    EXPECT_TRUE(SendBirthdayGreetings(DateTime(2025, 3, 12), DateTime(2025, 3, 12)));
    tasks.Refresh();
    ASSERT_EQ(tasks.RecordCount(), 1);
    tasks.First();
    EXPECT_EQ(tasks.Get(SendTask::MessageType), 3);
    EXPECT_EQ(tasks.Get(SendTask::SendMethod), 40);
    EXPECT_TRUE(tasks.Get(SendTask::TimeSensitive));
    EXPECT_EQ(tasks.Get(SendTask::Subject), "Happy birthday, Ann");
    EXPECT_EQ(tasks.Get(SendTask::Body), "Dear Ann Lee");
    EXPECT_EQ(tasks.Get(SendTask::SendCustomToRecip).trimmed(), "Ann Lee <ann@example.org>");
    EXPECT_EQ(historyRows(3008), 1);
}

}  // namespace
