/*
 * Queues rows in "qvn_task" and checks what becomes of them. The first four tests add tasks with
 * AddTask, let SendAutomatedMessages make one run over them, then read back the SMTP server's
 * envelopes, the task rows and the history. The last two stop at the queue: they call
 * SendMailingList and look at the task it leaves, without delivering it. Due times are set
 * relative to kTestTime, so a task is due or not by its offset from that moment.
 */
#include "app/automated_sending.h"
#include "database/database_info.h"
#include "foundation/errors.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "tests/app/timers_fixture.h"

#include <QFileInfo>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class AutomatedSending : public TimersTest {
protected:
    AutomatedSending()
    {
        // With this off, the failure test scripts no prompt: a failed delivery has to show in the
        // task row and in the history instead.
        Instance<TSendingSettings>().ShowSendingErrors = false;
        Instance<TDebugSettings>().CheckForInternetConnection = false;
    }

    int TaskInt(int index, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is pasted into the SQL text while
        // the index is bound. Pass fixed column names from the tests and nothing else.
        return dm.DBQV.QueryValue(QString(R"(SELECT "%1" FROM "qvn_task" WHERE "Index"=?)").arg(column), {index})
            .AsInt();
    }
};

}  // namespace

TEST_F(AutomatedSending, MessagesOfOneProfileShareOneConnection)
{
    StartServers({.Smtp = true});
    const int first = SaveProfile(SmtpProfile("list@example.org"));
    const int second = SaveProfile(SmtpProfile("news@example.org"));
    // The due times run from three minutes ago to one minute ago, and the envelopes below are
    // compared in that same order, oldest first.
    AddTask(
        {.Name = "Welcome Ann", .Type = 3, .NextSend = kTestTime - 3min, .Profile = first, .To = "ann@example.org"});
    AddTask(
        {.Name = "Welcome Bob", .Type = 3, .NextSend = kTestTime - 2min, .Profile = first, .To = "bob@example.org"});
    AddTask(
        {.Name = "News for Cy", .Type = 3, .NextSend = kTestTime - 1min, .Profile = second, .To = "cy@example.org"});

    SendAutomatedMessages(false);

    EXPECT_EQ(servers->Envelopes(), (QStringList{"list@example.org ann@example.org", "list@example.org bob@example.org",
                                                 "news@example.org cy@example.org"}));
    // Three messages over two logons: Ann's and Bob's share the first profile's connection, and
    // Cy's needs another because its profile differs.
    EXPECT_EQ(servers->Logons().size(), 2) << servers->Logons().join('\n').toStdString();
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_task")").AsInt(), 0) << "sent once, then deleted";
}

TEST_F(AutomatedSending, AFailedMessageIsNotedAndTriedAgainLater)
{
    TSendingProfile nowhere = SmtpProfile("list@example.org");
    nowhere.SmtpSettings.Host = "127.0.0.1";
    // This test starts no server, so a connection to this local port fails without any mail
    // leaving the machine.
    nowhere.SmtpSettings.Port = 1;
    nowhere.SmtpSettings.UseSSL = false;
    const int task = AddTask({.Type = 3, .Profile = SaveProfile(nowhere), .To = "ann@example.org"});

    SendAutomatedMessages(false);

    // A task that was sent loses its row, as the test above shows. A failed one has to keep it and
    // stay active, with the attempt counted, or no later run could pick it up.
    EXPECT_EQ(TaskStatusOf(task), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(TaskInt(task, "SendAttempts"), 1);
    EXPECT_EQ(TaskInt(task, "RecipientSentFailure"), 1);
    EXPECT_EQ(HistoryCount(6001), 1);
}

TEST_F(AutomatedSending, PointlessMessagesAreCancelledAndTheRestPausedWhenDeclined)
{
    const int news = CreateGroup({.Name = "News"});
    const int offers = CreateGroup({.Name = "Offers"});
    const int ann = AddMember("ann@example.org");
    Join(ann, news);
    // SetCustomFieldOfCurrentMember writes to the row the member table stands on, so the table
    // must be moved to Ann first.
    ASSERT_TRUE(dm.tblMain.FindId(ann));
    // The blanks and the capital are deliberate: the condition "colour=blue" below has to match
    // this value all the same.
    SetCustomFieldOfCurrentMember("Colour", " Blue ");
    // Two days lies between the two StopDays cases: activity two days ago falls within 7 days and
    // cancels the task, but not within 1 day, so that task survives.
    dm.DBQV.Execute(R"(UPDATE "qvn_main" SET "LastActivity"=? WHERE "Index"=?)", {kTestTime.AddDays(-2), ann});

    const struct {
        NewTask task;
        // The history code expected for a cancelled task, or 0 for a task that no condition stops
        // and that the declined prompt then pauses.
        int history;
    } cases[] = {
        {{.CheckUser = ann, .CheckGroup = offers}, 6009},
        {{.CheckUser = 99999}, 6010},
        {{.StopGroup = "News"}, 6011},
        {{.StopCondition = "colour=blue"}, 6012},
        {{.StopDays = 7}, 6024},
        {{.StopDays = 1}, 0},
        {{.StopGroup = "Offers", .StopCondition = "Colour=Red"}, 0},
    };
    QList<int> tasks;
    for (const auto& c : cases) {
        NewTask task = c.task;
        task.Type = 3;
        task.To = "ann@example.org";
        tasks << AddTask(task);
    }
    program.ConfirmAllAutomatedActions = true;
    prompts.Expect("attempting to commence delivery of your automated messages", Answer::No);

    SendAutomatedMessages(false);

    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (cases[i].history != 0) {
            EXPECT_EQ(TaskStatusOf(tasks[i]), -1) << cases[i].history;
            // The codes in the table differ from one another, so a count of 1 ties the entry to
            // its own case.
            EXPECT_EQ(HistoryCount(cases[i].history), 1) << cases[i].history;
        } else {
            EXPECT_EQ(TaskStatusOf(tasks[i]), static_cast<int>(TaskStatus::Paused)) << i;
        }
    }
}

TEST_F(AutomatedSending, ARepeatingTaskComesBackAndTheClosingRunSendsOnlyWhatCannotWait)
{
    const int profile = SaveProfile(TestEngineProfile());
    const int daily = AddTask({.Type = 3,
                               .NextSend = kTestTime - 2min,
                               .Profile = profile,
                               .To = "ann@example.org",
                               .Frequency = 1440,
                               .TimeSensitive = true});
    const int later = AddTask({.Type = 3, .NextSend = kTestTime - 1min, .Profile = profile, .To = "bob@example.org"});

    // The argument marks the closing run. Both tasks are due, but just the daily one is time
    // sensitive, so Bob's has to wait.
    SendAutomatedMessages(true);

    EXPECT_EQ(TaskStatusOf(daily), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(TaskInt(daily, "SendAttempts"), 1);
    // The attempt stays counted, but the count of recipients sent to is back at 0 for the next
    // round.
    EXPECT_EQ(TaskInt(daily, "RecipientSent"), 0);
    ASSERT_TRUE(LocateSendTask(daily));
    // 1440 minutes are one day, counted from the run and not from the old due time: a task due at
    // kTestTime - 2min moves to kTestTime + 1 day, not to two minutes before that.
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::NextSend), kTestTime.AddDays(1));
    // Passed over, and left exactly as it was.
    EXPECT_EQ(TaskStatusOf(later), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(TaskInt(later, "SendAttempts"), 0);
    // Get reads the row the table stands on, so the table has to be moved from the daily task to
    // this one first.
    ASSERT_TRUE(LocateSendTask(later));
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::NextSend), kTestTime - 1min);
}

TEST_F(AutomatedSending, TheMemberListIsMailedAsAnAttachment)
{
    AddMember("ann@example.org");
    gDatabaseProperties().DatabaseName = "Club";
    // The comma inside the quoted name does not separate addresses, so this list holds two: the
    // first becomes the recipient and the second gets a copy.
    ASSERT_TRUE(SendMailingList({.EmailList = R"(admin@example.org, "Lee, Ann" <ann@example.org>)", .IsBackup = true}));

    ASSERT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_task")").AsInt(), 1);
    dm.tblSendTasks.Refresh();
    dm.tblSendTasks.First();
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::Subject), "Back up of mailing list, \"Club\"");
    EXPECT_TRUE(dm.tblSendTasks.Get(SendTask::SendCustomToRecip).contains("admin@example.org"));
    EXPECT_TRUE(dm.tblSendTasks.Get(SendTask::SendCustomCCRecip).contains("ann@example.org"));
    const QString attachment = dm.tblSendTasks.Get(SendTask::Attachments).trimmed();
    EXPECT_TRUE(attachment.endsWith(".csv")) << attachment.toStdString();
    EXPECT_TRUE(QFileInfo::exists(attachment));
}

TEST_F(AutomatedSending, TheMemberListNeedsMembersAndAnAddress)
{
    // Without members the call returns false and does not throw, although the address is good.
    // With a member but no address it throws, as checked next.
    EXPECT_FALSE(SendMailingList({.EmailList = "admin@example.org"}));

    AddMember("ann@example.org");
    try {
        SendMailingList({.EmailList = " , "});
        ADD_FAILURE() << "no error";
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "No valid email address");
    }
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_task")").AsInt(), 0);
}
