#include "database/tables.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/task_run.h"
#include "tests/sending/delivery_fixture.h"

#include <QFileInfo>

namespace {

class TaskRun : public DeliveryTest {
protected:
    TaskRun()
    {
        WriteFile("Accounts.ini", "[Settings]\nSendingProfileCount=1\n[Sending_Profile_1]\nID=7001\nSendingMethod=8\n"
                                  "EmailAddress=list@example.org\n");
        Instance<TSendingProfiles>().LoadFromIni(Path("Accounts.ini"));
        Instance<TSendingSettings>().DisplaySendingSummary = 0;
    }

    /// A task of the test engine on the open recipient table.
    int AddTask(int total)
    {
        Table& task = dm.tblSendTasks;
        task.Append();
        task.Set(SendTask::TaskName, "Spring news");
        task.Set(SendTask::Subject, "Spring news");
        task.Set(SendTask::Body, "Hello");
        task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
        task.Set(SendTask::MessageType, 0);
        task.Set(SendTask::SendMethod, 7001);
        task.Set(SendTask::SendRecipPerMessage, 1);
        task.Set(SendTask::RecipientTotal, total);
        task.Set(SendTask::RecipientSent, 0);
        task.Set(SendTask::SendTableFile, QFileInfo(tableFile).fileName());
        task.Set(SendTask::SendLogFile, Path("list/SendLogs/Mail_Sent_2.txt"));
        task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce));
        task.Post();
        return static_cast<int>(task.LastInsertId());
    }

    int TaskValue(int index, Column<int> column)
    {
        EXPECT_TRUE(LocateSendTask(index));
        return dm.tblSendTasks.Get(column);
    }
};

}  // namespace

TEST_F(TaskRun, APeriodLimitKeepsTheTaskDueUntilNobodyIsPendingAndThenItCompletes)
{
    auto& limit = Instance<TSendingRestrictions>();
    limit.CountRestrictionEnabled = true;
    limit.CountRestrictionMaxRecipients = 2;
    limit.CountRestrictionPerMinutes = 60;
    AddRecipients({"a@example.org", "b@example.org", "c@example.org"});
    const int task = AddTask(3);

    EXPECT_FALSE(PrepareSendBatchMessageTask(task, false));
    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(TaskValue(task, SendTask::RecipientSent), 2);
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::DueAtOnce));
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 5, 0}));

    ResetSendingPeriod();
    EXPECT_TRUE(PrepareSendBatchMessageTask(task, false));
    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Completed));
    EXPECT_EQ(TaskValue(task, SendTask::RecipientSentSuccess), 3);
}

TEST_F(TaskRun, ALastRowMarkedByHandDoesNotCompleteATaskWithPendingRecipients)
{
    AddRecipients({"a@example.org", "b@example.org", "c@example.org"});
    dm.tblSendList->Last();
    SetRecipientStatus(*dm.tblSendList, SendStatus::Failed);
    const int task = AddTask(3);
    // A batch of one: the run ends after "a", with "b" pending and the last row not.
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::SendCountPerBatch, 1);
    dm.tblSendTasks.Set(SendTask::Frequency, 60);
    dm.tblSendTasks.Post();

    EXPECT_FALSE(PrepareSendBatchMessageTask(task, false));

    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 0, 9}));
}

TEST_F(TaskRun, TheLocalPicturesOfAnHtmlTaskGoOutUnderTheirContentIds)
{
    AddRecipients({"a@example.org"});
    const int task = AddTask(1);
    ASSERT_TRUE(LocateSendTask(task));
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::Body, R"(<html><body><img src="/home/ann/my photo.png"></body></html>)");
    dm.tblSendTasks.Set(SendTask::HTMLFormat, true);
    dm.tblSendTasks.Post();

    EXPECT_TRUE(PrepareSendBatchMessageTask(task, false));
    const QByteArray written = ReadFile(Path("list/SendLogs/TestSend.txt"));
    EXPECT_TRUE(written.contains("cid:my_photo.png")) << written.toStdString();
    EXPECT_FALSE(written.contains("/home/ann/")) << written.toStdString();
}
