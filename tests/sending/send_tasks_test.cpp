#include "foundation/format.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "sending/running_task.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "tests/sending/sending_fixture.h"

#include <QFile>

namespace {

class SendTasks : public SendingTest {
protected:
    Table& tasks = dm.tblSendTasks;

    struct NewTask {
        int Status = 0;
        int Total = 10;
        int Success = 0;
        int MessageType = 0;
        QString TableFile = "CREATE-FROM:";
        DateTime NextSend = NextSendMoment(NextSendMarker::DueAtOnce);
        DateTime Created = kTestTime.AddDays(-1);
        QString Body = "Hello";
    };

    int AddTask(const NewTask& task)
    {
        tasks.Append();
        SetSendTaskDetails({.Name = "Task", .TaskID = GetNewSendTaskID(), .SendLogFile = {}});
        SetSendTaskMessage({.Message = {.Subject = "News", .Body = task.Body}});
        SetSendTaskRecipients({.Total = task.Total, .DisplayText = "ALL GROUPS", .TableFile = task.TableFile});
        tasks.Set(SendTask::Status, task.Status);
        tasks.Set(SendTask::RecipientSentSuccess, task.Success);
        tasks.Set(SendTask::MessageType, task.MessageType);
        tasks.Set(SendTask::NextSend, task.NextSend);
        tasks.Set(SendTask::TaskCreateDate, task.Created);
        if (task.Body.isEmpty())
            tasks.Clear(SendTask::Body);
        tasks.Post();
        return static_cast<int>(tasks.LastInsertId());
    }

    /// A task with a recipient table of that many rows in the list's folder.
    int AddTaskWithTable(int recipients)
    {
        const QString file = OpenNewRecipientTable();
        AddRecipient("ann@example.org");
        CloseSendMailTable(false);
        return AddTask({.Total = recipients, .TableFile = QFileInfo(file).fileName()});
    }
};

TEST_F(SendTasks, StartingChecksTheTaskAndCountsARestart)
{
    const int later = AddTask({.Total = -1});
    const int empty = AddTask({.Total = 0});
    const int done = AddTask({.Status = 5, .Total = 10, .Success = 10});
    const int retry = AddTask({.Status = 5, .Total = 10, .Success = 8});
    const int noTable = AddTask({.TableFile = "qvn_send_task_missing.dat"});

    EXPECT_TRUE(StartSendTask(later, false, false));
    EXPECT_EQ(tasks.Get(SendTask::Status), 1);
    EXPECT_FALSE(tasks.Get(SendTask::UpdateRecips));
    EXPECT_EQ(tasks.Get(SendTask::SendAttempts), 0);

    prompts.Expect("does not have any recipients");
    EXPECT_FALSE(StartSendTask(empty, false, false));
    prompts.Expect("already been sent to all recipients");
    EXPECT_FALSE(StartSendTask(done, false, false));
    prompts.Expect("qvn_send_task_missing.dat, for the selected task could not be found");
    EXPECT_FALSE(StartSendTask(noTable, false, false));
    prompts.Expect("The sending task (999) could not be found");
    EXPECT_FALSE(StartSendTask(999, false, false));

    // The sending summary's re-attempt passes no flags; a completed task still restarts.
    tasks.Edit();
    tasks.Set(SendTask::SendCountPerBatch, 50);
    tasks.Post();
    ASSERT_TRUE(StartSendTask(retry, true, false));
    EXPECT_TRUE(tasks.Get(SendTask::UpdateRecips));
    EXPECT_EQ(tasks.Get(SendTask::SendAttempts), 1);
    EXPECT_EQ(tasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::DueAtOnce));
    EXPECT_EQ(tasks.Get(SendTask::SendCountPerBatch), 0);
}

TEST_F(SendTasks, AFailingTaskIsRetriedLaterEachTimeAndThenFailsForGood)
{
    AddTask({.Status = 9});
    const int waits[] = {5, 10, 15};
    for (int minutes : waits) {
        SetCurrentSendTaskForResend(QString("  no connection\r\n"));
        EXPECT_EQ(tasks.Get(SendTask::Status), 1);
        EXPECT_EQ(tasks.Get(SendTask::NextSend), kTestTime + std::chrono::minutes(minutes));
    }
    SetCurrentSendTaskForResend();
    EXPECT_EQ(tasks.Get(SendTask::Status), 9);
    EXPECT_EQ(tasks.Get(SendTask::LastError), "no connection");

    SetCurrentSendTaskFailed(true, true);
    EXPECT_EQ(tasks.Get(SendTask::LastError), "Unknown error encountered");
    EXPECT_EQ(tasks.Get(SendTask::SendingStartDate), kTestTime);
    PauseCurrentSendTask(QString("Held"));
    EXPECT_EQ(tasks.Get(SendTask::Status), 11);
    EXPECT_EQ(tasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::Paused));
}

TEST_F(SendTasks, ArchivingKeepsTheRecipientsOfSmallTasksAndUnarchivingNeedsThem)
{
    const int small = AddTaskWithTable(1000);
    const QString smallFile = ListFolder() + tasks.Get(SendTask::SendTableFile);
    const int large = AddTaskWithTable(1001);
    const QString largeFile = ListFolder() + tasks.Get(SendTask::SendTableFile);
    const int& shown = host.ArchivedFolderShown;

    ASSERT_TRUE(LocateSendTask(small));
    EXPECT_TRUE(ArchiveCurrentSendTask(TestSendingHost::Use(), true));
    EXPECT_TRUE(QFile::exists(smallFile));
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(LocateSendTask(large));
    EXPECT_TRUE(ArchiveCurrentSendTask(TestSendingHost::Use(), true));
    EXPECT_FALSE(QFile::exists(largeFile));
    EXPECT_EQ(tasks.Get(SendTask::Status), 13);
    EXPECT_TRUE(ArchivedSendTasksExist());

    prompts.Expect("cannot be un-archived because the recipient list no longer exists!");
    EXPECT_FALSE(UnarchiveCurrentSendTask());
    EXPECT_EQ(tasks.Get(SendTask::Status), 13);
    ASSERT_TRUE(LocateSendTask(small));
    EXPECT_TRUE(UnarchiveCurrentSendTask());
    EXPECT_EQ(tasks.Get(SendTask::Status), 1);
}

TEST_F(SendTasks, TheTaskThatIsBeingSentCanNeitherBeDeletedNorArchived)
{
    const int task = AddTaskWithTable(5);
    const QString file = ListFolder() + tasks.Get(SendTask::SendTableFile);
    Instance<TDatabaseSettings>().WhenArchiveKeepRecipientsMaxCount = 1;
    {
        const RunningSendTask running(task);
        prompts.Expect("being sent and cannot be archived");
        EXPECT_FALSE(ArchiveCurrentSendTask(TestSendingHost::Use(), true));
        prompts.Expect("being sent and cannot be deleted");
        EXPECT_FALSE(DeleteSendTask(task, true));
        tasks.Edit();
        tasks.Set(SendTask::Status, 5);
        tasks.Set(SendTask::TaskCreateDate, kTestTime.AddDays(-400));
        tasks.Post();
        EXPECT_TRUE(DeleteOldSendTasks(1));
        EXPECT_TRUE(LocateSendTask(task));
        EXPECT_EQ(tasks.Get(SendTask::Status), 5);
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_TRUE(DeleteSendTask(task, true));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(tasks.IsEmpty());
}

TEST_F(SendTasks, DeletingATaskTakesItsTableLogsAndOwnAttachments)
{
    const int task = AddTaskWithTable(1);
    const QString table = ListFolder() + tasks.Get(SendTask::SendTableFile);
    ASSERT_TRUE(CreateOrLoadSendMailTable({.FileName = table}) == table) << "open while it goes";
    const QString log = WriteFile("logs/task7.log", "log");
    WriteFile("logs/task7_2.log", "log");
    WriteFile("logs/other.log", "log");
    // A run's own temporary folder goes with its attachments; any other folder stays.
    const QString attachment = WriteFile("attachments/~qvn1/photo.png", "png");
    const QString picture = WriteFile("attachments/~qvn1/inline.gif", "gif");
    const QString own = WriteFile("attachments/own/notes.txt", "notes");
    tasks.Edit();
    tasks.Set(SendTask::SendLogFile, log);
    tasks.Set(SendTask::Attachments, attachment + "\r\nCID//pic1///" + picture + "\r\n" + own);
    tasks.Set(SendTask::DeleteAttachments, true);
    tasks.Post();

    EXPECT_TRUE(DeleteSendTask(task, true));
    EXPECT_FALSE(SendListActive());
    EXPECT_FALSE(QFile::exists(table));
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(Path("logs/task7_2.log")));
    EXPECT_TRUE(QFile::exists(Path("logs/other.log")));
    EXPECT_FALSE(QFile::exists(attachment));
    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(QFileInfo::exists(Path("attachments/~qvn1")));
    EXPECT_TRUE(QFileInfo::exists(Path("attachments/own")));
}

TEST_F(SendTasks, OldTasksGoWhenTheyAreFinished)
{
    const struct {
        int status;
        int ageDays;
        const char* body;
        bool deleted;
    } cases[] = {{5, 1, "x", true},   {13, 1, "x", true}, {9, 1, "x", true},  {1, 1, "x", false},
                 {11, 1, "x", false}, {0, 0, "", true},   {5, -1, "x", false}};
    QList<int> ids;
    for (const auto& [status, age, body, deleted] : cases)
        ids << AddTask({.Status = status, .Created = age == 0 ? DateTime() : kTestTime.AddDays(-age), .Body = body});
    tasks.SetFilter("\"Status\" = 5");
    tasks.SetFiltered(true);

    EXPECT_TRUE(DeleteOldSendTasks(0));
    EXPECT_TRUE(tasks.Filtered());
    tasks.SetFiltered(false);
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(tasks.FindId(ids[i]), !cases[i].deleted) << i;
}

TEST_F(SendTasks, StatusTexts)
{
    // The states ask the period limits and the blackout window.
    AddTask({.Status = 0});
    Instance<SendingLimits>().TimeRestriction.Enabled = true;
    ASSERT_TRUE(IsSendingRestricted(4));
    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4),
              Format("Waiting until %s (ISP Limits)", SendingResumeTimeText(4, QString())));
    Instance<SendingLimits>().TimeRestriction.Enabled = false;
    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4), "Pending");

    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4), "Pending") << "123 lies in the past";
    host.RecentlyActive = true;
    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4), "Waiting for Inactivity");
    PauseAllSending(TestSendingHost::Use(), 90);
    EXPECT_TRUE(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4).startsWith("Paused until "));
    EXPECT_EQ(PauseAllSendingMinutesLeft(TestSendingHost::Use()), 90);
    clock.Set(kTestTime + std::chrono::minutes(91));
    EXPECT_FALSE(IsAllSendingPaused(TestSendingHost::Use()));
    EXPECT_TRUE(GetPauseAllSendingUntil(TestSendingHost::Use()).IsZero());

    tasks.Edit();
    tasks.Set(SendTask::NextSend, kTestTime.AddDays(2));
    tasks.Post();
    EXPECT_TRUE(SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4).startsWith("Scheduled for "))
        << SendTaskStatusText(TestSendingHost::Use(), tasks, false, 4);
    tasks.Edit();
    tasks.Set(SendTask::Status, 9);
    tasks.Set(SendTask::LastError, "Refused\r\n");
    tasks.Post();
    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, true, 4), "Error: Refused");
    tasks.Edit();
    tasks.Set(SendTask::Status, 7);
    tasks.Post();
    EXPECT_EQ(SendTaskStatusText(TestSendingHost::Use(), tasks, true, 4), "Cancelled ");

    EXPECT_EQ(RecipientsPerHourText(true, 2.0), "1,800 Recip/Hour");
    EXPECT_EQ(RecipientsPerHourText(false, 0.5), "7,200 recipients/hour");
    EXPECT_EQ(RecipientsPerHourText(false, 0), "");
    EXPECT_EQ(MessageTypeText(3, 1440, false), "Automated Processing Message (Recurring)");
    EXPECT_EQ(MessageTypeText(0, 0, true), "SMS by Administrator");
}

TEST_F(SendTasks, RecipientSpecifications)
{
    const struct {
        const char* text;
        const char* groups;
        bool notFlag;
    } cases[] = {{"CREATE-FROM:NOT News", "News", true},
                 {"CREATE-FROM:", "", false},
                 {"create-from:News,\r\nSales ", "News, Sales", false}};
    for (const auto& [text, groups, notFlag] : cases) {
        const SendTableSpec spec = ParseSendTableSpec(text);
        EXPECT_EQ(spec.Groups, groups) << text;
        EXPECT_EQ(spec.Not, notFlag) << text;
    }
    EXPECT_EQ(MakeSendTableSpec("News", true), "CREATE-FROM:NOT News");
    EXPECT_TRUE(IsSendTableSpec("Create-From:x"));
    EXPECT_FALSE(IsSendTableSpec("qvn_send_task.dat"));
}

TEST_F(SendTasks, ANewAddressReachesTheMembersTasksAsValues)
{
    AddTask({.MessageType = 3});
    tasks.Edit();
    tasks.Set(SendTask::CheckUserID, 15001);
    tasks.Post();
    const int other = AddTask({.MessageType = 3});

    // Through the members layer's host, as an address change calls it.
    MemberLayerHost().UpdateSendTaskRecipientAddress(15001, "Ann 'O'Neil, Jr. <ann@example.org>");
    tasks.First();
    EXPECT_EQ(tasks.Get(SendTask::SendCustomToRecip), "Ann 'O'Neil, Jr. <ann@example.org>");
    EXPECT_EQ(tasks.Get(SendTask::DisplayRecipients), "Ann 'O'Neil, Jr. <ann@example.org>");
    ASSERT_TRUE(LocateSendTask(other));
    EXPECT_EQ(tasks.Get(SendTask::DisplayRecipients), "ALL GROUPS");
}

TEST_F(SendTasks, ANewTaskGetsItsHeaderFromTheMode)
{
    Instance<TSendingSettings>().MessageRecipientCount = 25;
    tasks.Append();
    SetSendTaskDetails({.Name = QString(60, 'n'),
                        .TaskID = GetNewSendTaskID(),
                        .MessageType = TaskMessageType::Automated,
                        .Mode = TaskDetailsMode::ImmediateTimeSensitive,
                        .SenderOverride = {.Name = "List", .Address = "list@example.org"},
                        .ProfileID = 30});
    SetSendTaskRecipients({.Total = 1, .To = QStringList{"ann@example.org"}, .RecipientsPerMessage = -1});
    SetAutomatedSendTaskDetails({.RepeatDays = 2, .MemberIndex = 15001, .FirstSend = kTestTime});
    tasks.Post();
    EXPECT_EQ(tasks.Get(SendTask::TaskName).size(), 50);
    EXPECT_TRUE(tasks.Get(SendTask::TaskName).endsWith("..."));
    EXPECT_EQ(tasks.Get(SendTask::TaskID), 1);
    EXPECT_TRUE(tasks.Get(SendTask::TimeSensitive));
    EXPECT_EQ(tasks.Get(SendTask::MessageSender), "List <list@example.org>");
    EXPECT_EQ(tasks.Get(SendTask::SendRecipPerMessage), 25);
    EXPECT_EQ(tasks.Get(SendTask::Frequency), 2880);
    EXPECT_EQ(tasks.Get(SendTask::NextSend), kTestTime);
    EXPECT_EQ(GetNewSendTaskID(), 2);
}

}  // namespace
