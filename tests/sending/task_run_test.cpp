/*
 * Runs whole send tasks through PrepareSendBatchMessageTask and checks what a run leaves behind in
 * the task row, the recipient statuses, the written message and the members' records. The fixture
 * loads a sending profile from an ini file and a task refers to it by ID, so the profile has to be
 * loaded before the run. Recipients come from a table the test fills beforehand or from a group
 * that the run itself expands. Where the result of the call is checked, false goes with a task
 * that stays Active because somebody is still pending, and true with one that is finished.
 */
#include "database/tables.h"
#include "members/group_editing.h"
#include "members/history_codes.h"
#include "members/membership.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/task_run.h"
#include "tests/sending/delivery_fixture.h"

#include <QFileInfo>

namespace {

// Profiles, settings and limits are reached through Instance and the tables through dm, so a test
// changes them in place before the run instead of passing them in.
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
        // Holds the ID of the profile from the ini file, not the SendingMethod number inside that
        // profile. A test that wants another profile overwrites this field.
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

    // A task that is not found is reported but does not stop the test; the value then comes from
    // whatever row is current.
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
    // Two recipients per 60 minutes against three in the table: the first run reaches "a" and "b"
    // and has to leave "c" at 0.
    limit.CountRestrictionMaxRecipients = 2;
    limit.CountRestrictionPerMinutes = 60;
    AddRecipients({"a@example.org", "b@example.org", "c@example.org"});
    const int task = AddTask(3);

    EXPECT_FALSE(PrepareSendBatchMessageTask(task, false));
    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(TaskValue(task, SendTask::RecipientSent), 2);
    // Hitting the limit does not push the next start into the future. The task stays due, so it
    // can go on as soon as the period allows.
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::DueAtOnce));
    EXPECT_EQ(Statuses().values(), (QList<int>{5, 5, 0}));

    // Starts a new period at once, where a real task would wait for the 60 minutes to pass.
    ResetSendingPeriod();
    EXPECT_TRUE(PrepareSendBatchMessageTask(task, false));
    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Completed));
    // The counts go on from run to run: 2 from the first and 1 from the second.
    EXPECT_EQ(TaskValue(task, SendTask::RecipientSentSuccess), 3);
}

TEST_F(TaskRun, ALastRowMarkedByHandDoesNotCompleteATaskWithPendingRecipients)
{
    AddRecipients({"a@example.org", "b@example.org", "c@example.org"});
    dm.tblSendList->Last();
    // The last row is finished before the run begins. A check for completion that looked only at
    // that row would take the task as done while "b" still waits.
    SetRecipientStatus(*dm.tblSendList, SendStatus::Failed);
    const int task = AddTask(3);
    // A batch of one: the run ends after "a", with "b" pending and the last row not.
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::SendCountPerBatch, 1);
    dm.tblSendTasks.Set(SendTask::Frequency, 60);
    dm.tblSendTasks.Post();

    EXPECT_FALSE(PrepareSendBatchMessageTask(task, false));

    EXPECT_EQ(TaskValue(task, SendTask::Status), static_cast<int>(TaskStatus::Active));
    // "a" was sent, "b" was not reached, and the row set to 9 by hand keeps its status.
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
    // The log written by the run shows the message as it went out. The folder of the picture is
    // dropped and the space in its name becomes an underscore, so "my photo.png" is found as
    // cid:my_photo.png.
    const QByteArray written = ReadFile(Path("list/SendLogs/TestSend.txt"));
    EXPECT_TRUE(written.contains("cid:my_photo.png")) << written.toStdString();
    EXPECT_FALSE(written.contains("/home/ann/")) << written.toStdString();
}

TEST_F(TaskRun, AMemberIsStampedOnlyForAMessageTheServerAccepted)
{
    // The servers start first because the profile needs the sink's port, which goes into the ini
    // text below.
    StartServers({.Sink = true});
    WriteFile("Accounts.ini",
              QString("[Settings]\nSendingProfileCount=1\n[Sending_Profile_1]\nID=7002\nSendingMethod=4\n"
                      "EmailAddress=list@example.org\nSMTP_Host=127.0.0.1\nSMTP_Port=%1\n"
                      "SMTP_Authentication=0\nSMTP_UseSSL=0\nSMTP_TimeOut=10\nSMTP_ThreadCount=2\n")
                  .arg(servers->SinkPort)
                  .toUtf8());
    Instance<TSendingProfiles>().LoadFromIni(Path("Accounts.ini"));
    // The sink refuses every address that starts with "unknown".
    const int news = CreateGroup({.Name = "News"});
    const QStringList addresses{"ann@example.org", "unknown.bob@example.org", "cy@example.org",
                                "unknown.di@example.org"};
    for (const QString& address : addresses) {
        Table& members = dm.tblMain;
        members.Append();
        members.Set(Member::Email, address);
        members.Set(Member::GroupMembership, 0);
        members.Set(Member::LastGroupJoined, -1);
        members.Post();
        // Membership goes through AddUserToGroup, after the member row is posted and has an ID.
        // The run later finds its recipients through this group.
        ASSERT_EQ(AddUserToGroup(static_cast<int>(members.LastInsertId()), news), MembershipDone);
    }
    // The total starts at 0 because no recipient table exists yet. The group specification put
    // into SendTableFile below replaces the file name, and the run makes its list from it.
    const int task = AddTask(0);
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::SendMethod, 7002);
    dm.tblSendTasks.Set(SendTask::MessageType, 0);
    dm.tblSendTasks.Set(SendTask::DisplayRecipients, "News");
    dm.tblSendTasks.Set(SendTask::SendTableFile, MakeSendTableSpec("News", false));
    dm.tblSendTasks.Post();

    PrepareSendBatchMessageTask(task, false);

    EXPECT_EQ(TaskValue(task, SendTask::RecipientSentSuccess), 2);
    EXPECT_EQ(TaskValue(task, SendTask::RecipientSentFailure), 2);
    // A sending leaves three traces on a member: the counter, the date and a history row. Accepted
    // addresses must show all three and refused ones none, although one run handled both kinds.
    for (const QString& address : addresses) {
        const bool accepted = !address.startsWith("unknown");
        EXPECT_EQ(dm.DBQV.QueryValue("SELECT AdminSentCount FROM qvn_main WHERE Email = ?", {address}).AsInt(),
                  accepted ? 1 : 0)
            << address.toStdString();
        EXPECT_EQ(
            dm.DBQV.QueryValue("SELECT AdminSentDate IS NOT NULL FROM qvn_main WHERE Email = ?", {address}).AsInt(),
            accepted ? 1 : 0)
            << address.toStdString();
        EXPECT_EQ(dm.DBQV
                      .QueryValue("SELECT count(*) FROM qvn_hist WHERE Email = ? AND HistoryCode = ?",
                                  {address, HistoryCode::AdminSentToMember})
                      .AsInt(),
                  accepted ? 1 : 0)
            << address.toStdString();
    }
}
