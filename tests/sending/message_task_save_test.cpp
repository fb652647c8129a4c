/*
 * Saves messages with SaveMessageToSendTasks and checks what reaches the task table, the sent log,
 * the history and the groups' sent counts. Request builds a complete save, of which each test
 * changes the parts it is about. A fake chooser builds the recipient table and counts its calls,
 * so a test can tell which steps ran. Saves that are refused, cancelled or stopped by a database
 * trigger must leave no rows behind. The fixture's clock sets the log file names and creation
 * times.
 */
#include "database/database_info.h"
#include "foundation/settings/sending_settings.h"
#include "sending/delivery_settings.h"
#include "sending/message_task_save.h"
#include "tests/sending/sending_fixture.h"

namespace {

/// Builds a real recipient table of a set size, and notes what the save asked of it.
class FakeChooser : public TaskRecipientChooser {
public:
    QString Groups = "ALL GROUPS";
    QString Checked;
    // Serves as both the number of rows to build and the value returned. Zero means that nobody
    // was found, and a negative value that the build failed.
    int BuildResult = 3;
    int SentCountRaises = 0;
    int Builds = 0;
    int BuildSentLogId = 0;
    QStringList BuildFields;

    QString GetRecipientGroupsText() const override { return Groups; }
    QString CheckedGroupNames() const override { return Checked; }
    void IncrementGroupSentCounts() override { ++SentCountRaises; }

    int BuildRecipientTable(bool, const QStringList& fields, int sentLogId, QString& tableFile) override
    {
        ++Builds;
        BuildSentLogId = sentLogId;
        BuildFields = fields;
        tableFile = CreateOrLoadSendMailTable({});
        Table& rows = *dmQV().tblSendList;
        for (int i = 0; i < BuildResult; ++i) {
            rows.Append();
            rows.Set(SendList::Email, QString("r%1@example.org").arg(i));
            rows.Post();
        }
        return BuildResult;
    }
};

class MessageTaskSaving : public SendingTest {
protected:
    Table& tasks = dm.tblSendTasks;
    FakeChooser chooser;
    int preparations = 0;
    qint64 attachmentBytes = 1000;

    // The estimated total of 40 differs on purpose from the 3 rows the chooser builds, so a check
    // can tell which number was stored. The request points at the chooser and captures the
    // fixture, so it must not outlive the test.
    MessageTaskSave Request(TaskDetailsMode mode = TaskDetailsMode::Immediate)
    {
        return {.Content = {.Message = {.Subject = "News", .Body = "<p>Hi</p>", .HTML = true, .CharSet = "utf-8"},
                            .HtmlBasePath = "/base/",
                            .Personalized = true,
                            .Fields = {"FirstName"},
                            .PrepareAttachments =
                                [this] {
                                    // Runs only when the save asks for the attachments, so the
                                    // counter shows whether and how often it did.
                                    ++preparations;
                                    return MessageTaskAttachments{.TaskList = {"/a/file.pdf", "cid:pic1"},
                                                                  .Files = {"/a/file.pdf"},
                                                                  .Bytes = attachmentBytes};
                                }},
                .Recipients = {.Chooser = &chooser,
                               .Total = 40,
                               .DisplayText = "All Members",
                               .RecipientsPerMessage = 5,
                               .To = {"List <list@example.org>"},
                               .Cc = {"Cc <cc@example.org>"}},
                .Sender = {.Override = {"Reply", "reply@example.org"},
                           .Effective = {"Reply", "reply@example.org"},
                           .ProfileID = 7},
                .Schedule = {.Mode = mode}};
    }

    int SentRows() { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_sent").AsInt(); }
    int TaskRows() { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_task").AsInt(); }
};

TEST_F(MessageTaskSaving, MailingBuiltNowStoresTaskSentRowAndGroupCounts)
{
    // A limit of 0 keeps this list of 3 from being split into one recipient per email, so the 5
    // per message and the custom To and Cc lines stay.
    Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount = 0;
    ASSERT_TRUE(SaveMessageToSendTasks(Request()));

    const QString logFile = GetDatabasePath() + "SendLogs/Mail_Sent_2025-03-12_10-30.txt";
    EXPECT_EQ(tasks.Get(SendTask::TaskName), "");
    EXPECT_FALSE(tasks.Get(SendTask::IsSchedTask));
    EXPECT_EQ(tasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::DueAtOnce));
    EXPECT_EQ(tasks.Get(SendTask::SendLogFile), logFile);
    EXPECT_EQ(tasks.Get(SendTask::SendMethod), 7);
    EXPECT_EQ(tasks.Get(SendTask::MessageSender), "Reply <reply@example.org>");
    EXPECT_EQ(tasks.Get(SendTask::Attachments), "/a/file.pdf\r\ncid:pic1");
    // The task stores the 3 rows really built, while the sent row further down keeps the estimate
    // of 40.
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 3);
    EXPECT_EQ(tasks.Get(SendTask::SendTableFile), QFileInfo(SendListFileName()).fileName());
    EXPECT_EQ(tasks.Get(SendTask::SendRecipPerMessage), 5);
    EXPECT_EQ(tasks.Get(SendTask::SendCustomToRecip), "List <list@example.org>");
    EXPECT_EQ(tasks.Get(SendTask::SendCustomCCRecip), "Cc <cc@example.org>");
    EXPECT_EQ(tasks.Get(SendTask::PersonalizedFields), "FirstName");
    EXPECT_EQ(tasks.Get(SendTask::DisplayRecipients), "All Members");

    Table& log = dm.tblSendLog;
    ASSERT_EQ(SentRows(), 1);
    log.First();
    // The chooser was given the id of this very row, so the row exists before the list is built.
    EXPECT_EQ(log.Get(SendLog::Index), chooser.BuildSentLogId);
    EXPECT_EQ(log.Get(SendLog::RecipientString), "ALL GROUPS");
    EXPECT_EQ(log.Get(SendLog::RecipientCount), 40);
    // The inline picture "cid:pic1" is listed in the task but not in the sent log, which names
    // files only.
    EXPECT_EQ(log.Get(SendLog::Attachments), "/a/file.pdf");
    EXPECT_EQ(log.Get(SendLog::SendLogFile), logFile);
    EXPECT_EQ(log.Get(SendLog::SenderEmail), "reply@example.org");
    EXPECT_TRUE(log.Get(SendLog::SenderIsAdmin));
    EXPECT_EQ(chooser.BuildFields, QStringList{"FirstName"});
    EXPECT_EQ(chooser.SentCountRaises, 1);
    EXPECT_EQ(preparations, 1);

    // A second mailing in the same minute shares the log file; a minute later it has its own.
    EXPECT_EQ(MakeSendLogFileName(), logFile);
    clock.Advance(std::chrono::minutes(1));
    EXPECT_NE(MakeSendLogFileName(), logFile);
}

TEST_F(MessageTaskSaving, ListBuiltWhenSendingStartsKeepsTheGroupsAndTheEstimate)
{
    for (const QString groups : {"ALL GROUPS", "News,Sales", "NOT Staff"}) {
        SCOPED_TRACE(groups.toStdString());
        chooser.Groups = groups;
        MessageTaskSave save = Request(TaskDetailsMode::Scheduled);
        save.Schedule.BuildWhenSendingStarts = true;
        ASSERT_TRUE(SaveMessageToSendTasks(save));
        EXPECT_TRUE(tasks.Get(SendTask::IsSchedTask));
        // No table exists yet, so the task keeps the choice of groups as text, to build the list
        // from later.
        EXPECT_EQ(tasks.Get(SendTask::SendTableFile), "CREATE-FROM:" + groups);
        EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 40);
    }
    // The sent row and the raised group counts go with building the list, so neither happens here.
    EXPECT_EQ(SentRows(), 0);
    EXPECT_EQ(chooser.Builds, 0);
    EXPECT_EQ(chooser.SentCountRaises, 0);

    MessageTaskSave none = Request(TaskDetailsMode::Scheduled);
    none.Schedule.BuildWhenSendingStarts = true;
    // Nothing is built in this mode, so the estimate alone decides whether there are recipients.
    none.Recipients.Total = 0;
    prompts.Expect("You have not specified any recipients for this message.");
    EXPECT_FALSE(SaveMessageToSendTasks(none));
    // The three rows are those of the loop; the refused save added none.
    EXPECT_EQ(TaskRows(), 3);
}

TEST_F(MessageTaskSaving, SmallMailingGoesOutOneRecipientPerEmailWhileAttachmentsAreSmall)
{
    struct Case {
        qint64 Bytes;
        int PerMessage;
        QString To;
    };
    // The size limit is exclusive: 255999 bytes still allow one recipient per email, and 256000
    // keep the 5 per message. When the mailing is split, the custom To line is dropped, as it
    // would no longer name the one recipient.
    const Case cases[] = {
        {255999, 1, ""},
        {256000, 5, "List <list@example.org>"},
    };
    Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount = 30;
    chooser.BuildResult = 25;  // the estimate of 40 is above the limit, the built table is not
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        attachmentBytes = c.Bytes;
        ASSERT_TRUE(SaveMessageToSendTasks(Request()));
        EXPECT_EQ(tasks.Get(SendTask::SendRecipPerMessage), c.PerMessage);
        EXPECT_EQ(tasks.Get(SendTask::SendCustomToRecip), c.To);
    }
}

TEST_F(MessageTaskSaving, BuildWithoutRecipientsStoresNothingAndCountsNoGroup)
{
    struct Case {
        int BuildResult;
        bool Told;
    };
    // An empty list is reported to the user, but a failed build returns without a message from the
    // save.
    for (const Case c : {Case{0, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.BuildResult);
        chooser.BuildResult = c.BuildResult;
        if (c.Told)
            prompts.Expect("You have not specified any recipients for this message.");
        EXPECT_FALSE(SaveMessageToSendTasks(Request()));
        // A valid id shows that a sent row had already been made when the build ran, so the zero
        // count below means it was taken back.
        EXPECT_GT(chooser.BuildSentLogId, 0);
        EXPECT_EQ(SentRows(), 0);
        EXPECT_EQ(TaskRows(), 0);
        EXPECT_EQ(chooser.SentCountRaises, 0);
        EXPECT_EQ(Notes(), 0);
    }
}

TEST_F(MessageTaskSaving, ATaskRowThatCannotBeWrittenLeavesNoSentRowHistoryNorGroupCount)
{
    // The trigger fails the insert only after the list is built and the sent row made, so
    // everything done until then has to be undone.
    dm.DBQV.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qvn_task BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    prompts.Expect("An error was encountered saving your message task");
    EXPECT_FALSE(SaveMessageToSendTasks(Request()));
    EXPECT_EQ(chooser.Builds, 1);
    EXPECT_EQ(SentRows(), 0);
    EXPECT_EQ(TaskRows(), 0);
    EXPECT_EQ(chooser.SentCountRaises, 0);
    EXPECT_EQ(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist").AsInt(), 0);

    dm.DBQV.Execute("DROP TRIGGER refuse");
    ASSERT_TRUE(SaveMessageToSendTasks(Request()));
    EXPECT_EQ(SentRows(), 1);
    EXPECT_EQ(chooser.SentCountRaises, 1);
    // Shows that a successful save does write history, which gives the zero above its meaning.
    EXPECT_GT(dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist").AsInt(), 0);
}

TEST_F(MessageTaskSaving, EditedTaskKeepsNameCountersRecipientsAndSchedule)
{
    ASSERT_TRUE(SaveMessageToSendTasks(Request(TaskDetailsMode::Scheduled)));
    const DateTime due = kTestTime.AddDays(3);
    // Sets values that no request carries, so they can be there after the edit only if the save
    // left them alone.
    tasks.Edit();
    tasks.Set(SendTask::TaskName, "Spring news");
    tasks.Set(SendTask::NextSend, due);
    tasks.Set(SendTask::Frequency, 7);
    tasks.Set(SendTask::Status, static_cast<int>(TaskStatus::Paused));
    tasks.Set(SendTask::RecipientSent, 2);
    tasks.Post();
    const QString tableFile = tasks.Get(SendTask::SendTableFile);
    const int taskId = tasks.Get(SendTask::TaskID);
    const int raises = chooser.SentCountRaises;

    // With the clock two hours on, a new creation time or log file name would differ from the old
    // one, so equal values show that they were kept.
    clock.Advance(std::chrono::hours(2));
    MessageTaskSave edit = Request(TaskDetailsMode::Editing);
    edit.Content.Message.Subject = "News, corrected";
    // An edit keeps the recipients it has and must get by without a chooser.
    edit.Recipients.Chooser = nullptr;
    ASSERT_TRUE(SaveMessageToSendTasks(edit));

    EXPECT_EQ(TaskRows(), 1);
    EXPECT_EQ(SentRows(), 1);
    EXPECT_EQ(chooser.SentCountRaises, raises);
    EXPECT_EQ(tasks.Get(SendTask::Subject), "News, corrected");
    EXPECT_EQ(tasks.Get(SendTask::TaskName), "Spring news");
    EXPECT_EQ(tasks.Get(SendTask::TaskID), taskId);
    EXPECT_EQ(tasks.Get(SendTask::NextSend), due);
    EXPECT_EQ(tasks.Get(SendTask::Frequency), 7);
    EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Paused));
    EXPECT_EQ(tasks.Get(SendTask::RecipientSent), 2);
    // Still the built 3, although the request again states a total of 40.
    EXPECT_EQ(tasks.Get(SendTask::RecipientTotal), 3);
    EXPECT_EQ(tasks.Get(SendTask::TaskCreateDate), kTestTime);
    EXPECT_EQ(tasks.Get(SendTask::SendTableFile), tableFile);
    EXPECT_EQ(tasks.Get(SendTask::SendLogFile), GetDatabasePath() + "SendLogs/Mail_Sent_2025-03-12_10-30.txt");
}

TEST_F(MessageTaskSaving, UnknownCharacterSetAsksBeforeAnythingIsPrepared)
{
    MessageTaskSave save = Request();
    save.Content.Message.CharSet.clear();
    // The question comes first, so answering No costs no attachment work and no recipient build.
    prompts.Expect("The character set for your message could not be determined", Answer::No);
    EXPECT_FALSE(SaveMessageToSendTasks(save));
    EXPECT_EQ(preparations, 0);
    EXPECT_EQ(chooser.Builds, 0);

    // A plain-text message, or the setting off, does not ask.
    save.Content.Message.HTML = false;
    EXPECT_TRUE(SaveMessageToSendTasks(save));
    save.Content.Message.HTML = true;
    // The message is HTML without a character set once more, so only this setting can stop the
    // question.
    Instance<TDeliverySettings>().AlwaysSpecifyCharSet = false;
    EXPECT_TRUE(SaveMessageToSendTasks(save));
}

TEST_F(MessageTaskSaving, StoreErrorIsReportedAndLeavesTheTableInBrowse)
{
    dm.DBQV.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qvn_task BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    prompts.Expect("An error was encountered saving your message task: \n");
    EXPECT_FALSE(SaveMessageToSendTasks(Request()));
    // The failed insert must be cancelled, not left pending in the table.
    EXPECT_EQ(tasks.State(), CursorState::Browse);
    EXPECT_EQ(TaskRows(), 0);
}

}  // namespace
