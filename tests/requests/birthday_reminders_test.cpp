/*
 * Checks who receives birthday greetings and yearly reminders, and what those messages contain.
 * Tests add members, groups and links straight to the database tables, run the greeting or
 * reminder function, and read the send queue back. Every message file written here has its own
 * path as subject and a body of three fields, so a queued row reveals which file it came from and
 * how it was personalized. Due dates depend on the test clock, and the run itself writes
 * LastReminder to the members it has handled.
 */
#include "compose/message_files.h"
#include "database/tables.h"
#include "database/tables/send_task_table.h"
#include "foundation/format.h"
#include "foundation/member_address.h"
#include "foundation/progress.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_message_files.h"
#include "requests/birthday_reminders.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/request_member_host.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <optional>

namespace {

// Connects the same layers as the program needs for sending and provides the two list-wide message
// files. What a test still has to decide is which settings are on and which members and groups
// exist.
class BirthdayReminderTest : public ListTest {
protected:
    /// A message as the sending queue holds it. Each message file of the test names itself in its subject, and its
    /// body shows the group, the language and the date that personalized it.
    struct QueuedMessage {
        QString LogName;
        QString MessageFile;
        QString Recipient;
        QString GroupName;
        QString Language;
        QString Date;
        QString Sender;
        int Role = 0;
        bool Delayed = false;
        DateTime NextSend;
    };
    // Refers to the program-wide settings, so the functions under test see what a test assigns
    // here.
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();

    BirthdayReminderTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
        UseRequestMemberHost();
        TestRequestHost::Use();
        // Both list-wide files exist in every test, so when no default message goes out the reason
        // lies in the settings or the members, not in a missing file.
        WriteMessageFile(GetSettingsFolder() + "Birthday.qvn");
        WriteMessageFile(GetSettingsFolder() + "Default_Reminder.qvn");
    }

    static void WriteMessageFile(const QString& path)
    {
        // The path serves as the subject, and the bars separate the fields that Queued takes apart
        // again. A group name with a bar in it would shift the later fields.
        SaveQVNMessageFile(path, path, "%Group%|%Field:Language%|%Date%", {}, false);
    }

    /// The messages queued so far, the delayed ones last.
    QList<QueuedMessage> Queued()
    {
        QList<QueuedMessage> queued;
        Table& tasks = dm.tblSendTasks;
        tasks.Refresh();
        for (tasks.First(); !tasks.Eof(); tasks.Next()) {
            // A body such as "News|DE|" followed by a date splits into group, language and date.
            // The value() calls below give an empty string for a part that is missing, so a
            // malformed body fails a comparison instead of stopping the test.
            const QStringList body = QString(tasks.Get(SendTask::Body)).split('|');
            queued.append({.LogName = tasks.Get(SendTask::TaskName),
                           .MessageFile = tasks.Get(SendTask::Subject),
                           .Recipient = QString(tasks.Get(SendTask::SendCustomToRecip)).trimmed(),
                           .GroupName = body.value(0),
                           .Language = body.value(1),
                           .Date = body.value(2),
                           .Sender = tasks.Get(SendTask::MessageSender),
                           .Role = tasks.Get(SendTask::SendMethod),
                           .Delayed = QString(tasks.Get(SendTask::TaskName)).startsWith("Scheduled message"),
                           .NextSend = tasks.Get(SendTask::NextSend)});
        }
        return queued;
    }
    // Follow-ups of a schedule are recognised by their task name, which starts with "Scheduled
    // message"; everything else counts as sent at once.
    QList<QueuedMessage> SentAtOnce()
    {
        QList<QueuedMessage> sent;
        for (const QueuedMessage& message : Queued())
            if (!message.Delayed)
                sent << message;
        return sent;
    }
    QList<QueuedMessage> Scheduled()
    {
        QList<QueuedMessage> scheduled;
        for (const QueuedMessage& message : Queued())
            if (message.Delayed)
                scheduled << message;
        return scheduled;
    }
    // Deletes the rows behind the table object's back, which works because Queued refreshes the
    // table before it reads.
    void ForgetQueued() { dm.DBQV.Execute("DELETE FROM qvn_task"); }
    qint64 HistoryRows(int code, int memberId)
    {
        return dm.DBQV
            .QueryValue(R"(SELECT COUNT(*) FROM "qvn_hist" WHERE "HistoryCode"=? AND "UserID"=?)", {code, memberId})
            .AsInteger();
    }

    // An absent birthday is a zero date, while an absent reminder is an empty optional. The latter
    // leaves the column unset, as for a member who has never been reminded.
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
            // Month and day become one number that ignores the birth year: 9 March is 309, 31
            // December 1231 and 1 January 101. Rows added here bypass any code that would derive
            // it, so it has to be written along with the birthday.
            members.Set(Member::BirthMonthDay, member.Birthday.Date().month() * 100 + member.Birthday.Date().day());
        }
        if (member.LastReminder)
            members.Set(Member::LastReminder, *member.LastReminder);
        members.Post();
        // The ID has to be read right after Post, before another insert replaces it.
        return static_cast<int>(members.LastInsertId());
    }

    // The defaults describe a group that sends reminders, has its own message file and no
    // schedule, so a test names only what differs.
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
        // The name of the reminder file depends on the group's ID, so the row has to be posted
        // before the files can be written.
        const int id = static_cast<int>(groups.LastInsertId());
        // The group is added straight to the table, so an answer cached before it existed has to
        // be cleared by hand.
        dm.AnyGroupSendsRemindersCache = 0;
        // The result is dropped: the call is made for its effect on the folder, ahead of the files
        // written into it.
        GetGroupMessagesFolder(true);
        if (group.WithFile)
            WriteMessageFile(GetGroupReminderMessageFile(id));
        if (group.WithSchedule) {
            const QString later = GetGroupMessagesFolder(false) + "Later.qvn";
            WriteMessageFile(later);
            // The schedule's name is derived from the reminder file, which ties the two together.
            // Its single entry is active and due 48 hours after the reminder.
            WriteFile(SkdFileName(GetGroupReminderMessageFile(id)),
                      QString("[Later]\r\nMessageFile=%1\r\nDelayHours=48\r\nActive=True\r\n").arg(later).toUtf8());
        }
        return id;
    }

    // A membership is a row that links the two IDs; a member of several groups has one row for
    // each.
    void Join(int memberId, int groupId)
    {
        dm.tblLinks.Append();
        dm.tblLinks.Set(Link::UserID, memberId);
        dm.tblLinks.Set(Link::GroupID, groupId);
        dm.tblLinks.Post();
    }

    // Reads the stored value by SQL, so it does not depend on what the table object has loaded. A
    // column that was never set comes back as a zero date.
    DateTime LastReminder(int memberId)
    {
        return dm.DBQV.QueryValue(R"(SELECT "LastReminder" FROM "qvn_main" WHERE "Index"=?)", {memberId}).AsDateTime();
    }

    static QString AddressOf(const QString& recipient)
    {
        const qsizetype open = recipient.indexOf('<');
        return open < 0 ? recipient : recipient.mid(open + 1).chopped(1);
    }
    /// Recipient and group name of every message queued at once.
    QStringList Sent()
    {
        QStringList lines;
        for (const QueuedMessage& message : SentAtOnce())
            lines << Format("%s %s", AddressOf(message.Recipient), message.GroupName);
        return lines;
    }
};

// Tests the limits of the period, both days included, and a period that runs from December into
// January, where the month and day numbers of the end are smaller than those of the start.
TEST_F(BirthdayReminderTest, GreetsTheBirthdaysOfTheDaysAcrossTheYearEnd)
{
    settings.SendBirthdayGreetings = true;
    // The birthdays lie on the edges of the periods below and one day outside them: 9 and 13 March
    // around 10 to 12 March, 29 December and 3 January around the turn of the year.
    for (const auto& [month, day] :
         {std::pair{3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {12, 29}, {12, 30}, {12, 31}, {1, 1}, {1, 2}, {1, 3}})
        AddMember({.Email = Format("m%d-%d@example.org", month, day), .Birthday = DateTime(1990, month, day)});
    AddMember({.Email = "nobirthday@example.org"});

    // The last two rows give false for different reasons: one period ends before it starts, within
    // the same year, and the other, 4 January to 8 March, falls exactly between two birthdays.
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
        // The greetings of the previous row would otherwise be counted again. The member of 12
        // March is greeted in both of the first two rows, so an earlier greeting does not hold
        // back a later call.
        ForgetQueued();
        EXPECT_EQ(SendBirthdayGreetings(from, to), result) << from.Date().toString().toStdString();
        QStringList addresses;
        for (const QueuedMessage& message : SentAtOnce())
            addresses << AddressOf(message.Recipient);
        // The comparison ignores the order, since only the set of members greeted matters here.
        EXPECT_THAT(addresses, testing::UnorderedElementsAreArray(greeted)) << from.Date().toString().toStdString();
    }

    settings.SendBirthdayGreetings = false;
    ForgetQueued();
    // The same period greeted three members above, so the switch alone explains the refusal.
    EXPECT_FALSE(SendBirthdayGreetings(DateTime(2025, 3, 10), DateTime(2025, 3, 12)));
    EXPECT_TRUE(Queued().isEmpty());
}

TEST_F(BirthdayReminderTest, AGreetingCarriesTheBirthdayFileDateAndLanguage)
{
    settings.SendBirthdayGreetings = true;
    const int ann =
        AddMember({.Email = "ann@example.org", .Name = "Ann Lee", .Birthday = DateTime(1980, 3, 12), .Language = "FR"});

    EXPECT_TRUE(SendBirthdayGreetings(DateTime(2025, 3, 12), DateTime(2025, 3, 12)));
    const QList<QueuedMessage> sent = SentAtOnce();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].LogName, "Birthday Greeting to ann@example.org");
    EXPECT_EQ(sent[0].MessageFile, GetSettingsFolder() + "Birthday.qvn");
    EXPECT_EQ(sent[0].Recipient, "Ann Lee <ann@example.org>");
    EXPECT_EQ(HistoryRows(3008, ann), 1);
    // The date in a greeting is the birthday itself, with its year 1980, not the day in 2025 for
    // which it was sent.
    EXPECT_TRUE(sent[0].Date.contains("1980")) << sent[0].Date.toStdString();
    EXPECT_EQ(sent[0].Language, "FR");
    EXPECT_EQ(sent[0].Role, 40);
    // A greeting has no sender of its own, unlike a group's reminder, which takes the group's
    // reply address.
    EXPECT_TRUE(sent[0].Sender.isEmpty());
}

// A member gets one reminder from each group that sends them, but is handled in a single step that
// sets LastReminder once. The other members and groups cover the reasons for getting none.
TEST_F(BirthdayReminderTest, AMemberOfTwoReminderGroupsIsHandledOnce)
{
    const int news = AddGroup({.Name = "News", .ReplyEmail = "news@list.org"});
    // The reply address is not a valid one, so Club's reminders are expected without a sender.
    const int club = AddGroup({.Name = "Club", .ReplyEmail = "no reply"});
    const int quiet = AddGroup({.Name = "Quiet", .SendReminder = 0});
    const int gone = AddGroup({.Name = "Gone (Deleted)", .Deleted = true});
    const int noFile = AddGroup({.Name = "NoFile", .WithFile = false});

    const int both = AddMember({.Email = "both@example.org", .Language = "DE"});
    Join(both, news);
    Join(both, club);
    Join(both, quiet);
    // Eleven months is too recent for a reminder and thirteen months, used for the next member, is
    // long enough.
    const int recent = AddMember({.Email = "recent@example.org", .LastReminder = kTestTime.AddMonths(-11)});
    Join(recent, news);
    const int old = AddMember({.Email = "old@example.org", .LastReminder = kTestTime.AddMonths(-13)});
    Join(old, club);
    // This member belongs only to groups that cannot send: one has reminders off, one is deleted
    // and one has no message file. The default reminder is not turned on here, so nothing replaces
    // them.
    const int outside = AddMember({.Email = "outside@example.org"});
    Join(outside, quiet);
    Join(outside, gone);
    Join(outside, noFile);

    // Moves the clock away from the time the test started with, so the LastReminder checks below
    // can tell the moment of the run from that start time.
    clock.Advance(std::chrono::minutes(5));
    SendReminderMessages();

    EXPECT_THAT(Sent(), testing::UnorderedElementsAre("both@example.org News", "both@example.org Club",
                                                      "old@example.org Club"));
    const QList<QueuedMessage> sent = SentAtOnce();
    for (const QueuedMessage& message : sent) {
        EXPECT_EQ(message.LogName, "Reminder Message to " + AddressOf(message.Recipient));
        EXPECT_EQ(AddressOf(message.Sender), message.GroupName == "News" ? "news@list.org" : "");
        EXPECT_EQ(message.MessageFile, GetGroupReminderMessageFile(message.GroupName == "News" ? news : club));
    }
    // Expects the first queued message to belong to the member who was added first and has the
    // language DE.
    EXPECT_EQ(sent[0].Language, "DE");
    EXPECT_EQ(LastReminder(both), Now());
    EXPECT_EQ(LastReminder(old), Now());
    // A member who is skipped keeps the old date, so the waiting time goes on counting from the
    // last real reminder.
    EXPECT_EQ(LastReminder(recent), kTestTime.AddMonths(-11));
    EXPECT_TRUE(LastReminder(outside).IsZero());
    // History is written for each message, so the member of two groups has two rows although
    // LastReminder was set once.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT COUNT(*) FROM "qvn_hist" WHERE "HistoryCode"=3011 AND "UserID"=?)", {both})
                  .AsInteger(),
              2);
    EXPECT_TRUE(Scheduled().isEmpty()) << "no group has a schedule";
}

// The default reminder fills the gap for members whose groups send none as well as for members
// without a group, and its group name reads "General". The member of News gets only the group's
// message, and a malformed address gets nothing.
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

    EXPECT_THAT(Sent(), testing::UnorderedElementsAre("news@example.org News", "quiet@example.org General",
                                                      "none@example.org General"));
    for (const QueuedMessage& message : SentAtOnce()) {
        if (message.GroupName == "General") {
            EXPECT_EQ(message.MessageFile, GetSettingsFolder() + "Default_Reminder.qvn");
        }
    }
}

TEST_F(BirthdayReminderTest, WithoutReminderGroupsOrTheDefaultNothingIsSent)
{
    // The two inner calls may run in either order, which does no harm because neither needs the
    // other's row.
    Join(AddMember({.Email = "quiet@example.org"}), AddGroup({.Name = "Quiet", .SendReminder = 0}));
    SendReminderMessages();
    EXPECT_TRUE(Queued().isEmpty());
}

// A frequency of 0 taken literally would make every member due. The member reminded eleven months
// ago gets nothing, so twelve months are applied, and the corrected value is also written back to
// the settings.
TEST_F(BirthdayReminderTest, AFrequencyBelowOneMeansTwelveMonths)
{
    settings.SendReminderForUnassignedGroups = true;
    settings.SendReminderFrequency = 0;
    AddMember({.Email = "recent@example.org", .LastReminder = kTestTime.AddMonths(-11)});
    AddMember({.Email = "old@example.org", .LastReminder = kTestTime.AddMonths(-13)});

    SendReminderMessages();

    EXPECT_THAT(Sent(), testing::ElementsAre("old@example.org General"));
    EXPECT_EQ(settings.SendReminderFrequency, 12);
}

// The member belongs to two groups, only one of which has a schedule, so a single follow-up must
// appear and it must carry the data of that group.
TEST_F(BirthdayReminderTest, TheFollowUpScheduleOfAReminderIsHandedOn)
{
    const int news = AddGroup({.Name = "News", .ReplyEmail = "news@list.org", .WithSchedule = true});
    const int club = AddGroup({.Name = "Club"});
    const int member = AddMember({.Email = "ann@example.org", .Name = "Ann", .Language = "FR"});
    Join(member, news);
    Join(member, club);

    SendReminderMessages();

    const QList<QueuedMessage> scheduled = Scheduled();
    ASSERT_EQ(scheduled.size(), 1);
    const QueuedMessage& schedule = scheduled[0];
    EXPECT_EQ(schedule.MessageFile, GetGroupMessagesFolder(false) + "Later.qvn") << "the schedule's message";
    EXPECT_EQ(schedule.Recipient, "Ann <ann@example.org>");
    EXPECT_EQ(schedule.Role, 40);
    // The delay counts from the time of the run; the clock is not moved in this test, so Now still
    // gives that time.
    EXPECT_EQ(schedule.NextSend, Now() + std::chrono::hours(48));
    // A follow-up shows the date of the run, whereas a birthday greeting shows the member's
    // birthday.
    EXPECT_TRUE(schedule.Date.contains(QString::number(Now().Date().year()))) << schedule.Date.toStdString();
    EXPECT_EQ(schedule.GroupName, "News");
    EXPECT_EQ(schedule.Language, "FR");
    EXPECT_EQ(AddressOf(schedule.Sender), "news@list.org");
}

// A cancelled run must leave messages and dates in agreement: a member whose reminder was queued
// has LastReminder set, and the others remain due for the next run.
TEST_F(BirthdayReminderTest, CancellingStopsTheRunAndKeepsWhatWasDone)
{
    settings.SendReminderForUnassignedGroups = true;
    for (const char* email : {"first@example.org", "second@example.org", "third@example.org"})
        AddMember({.Email = email});
    // Cancelled at the second member's step: the first is done, the others are not.
    progress.OnUpdate = [this] {
        clock.Advance(std::chrono::milliseconds(1100));
        // The progress messages are collected, so the count of two is reached when the second
        // member's step is announced, before that member's reminder is queued.
        if (progress.Messages.filter("Generating reminders for member:").size() == 2)
            SetProcessingCancelled(true);
    };

    SendReminderMessages();

    const QList<QueuedMessage> sent = SentAtOnce();
    ASSERT_EQ(sent.size(), 1);
    // All addresses with a reminder date are joined into one text. It can equal the single
    // recipient only if exactly that member was marked, and the check does not depend on which
    // member came first.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT group_concat("Email") FROM "qvn_main" WHERE "LastReminder" IS NOT NULL)")
                  .AsString(),
              AddressOf(sent[0].Recipient));
}

}  // namespace
