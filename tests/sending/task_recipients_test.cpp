/*
 * Checks how the recipient view of a send task counts, filters and marks its recipients, and how
 * the counts get back into the task. A test writes a recipient table and a task row that names its
 * file, then sets TaskIndex and calls Load, which fills Counts. Marks change the rows and move the
 * counters in memory; SaveSendTasksCounts carries them to the task row. Both tables hang off the
 * shared dm, so the current row is shared state: a row must be selected before it is marked or
 * read.
 */
#include "database/tables.h"
#include "foundation/text.h"
#include "sending/send_tasks.h"
#include "sending/task_recipients.h"
#include "tests/sending/sending_fixture.h"

namespace {

// The numbers in the tests are raw SendStatus values: 0 is pending, 1 attempted, 5 sent, 6
// returned, 8 a response and 9 failed.
class TaskRecipientsTest : public SendingTest {
protected:
    /// A task whose recipient table holds one row of each status given, with addresses r0@, r1@...
    int AddTask(const QList<int>& statuses, int taskStatus = 1)
    {
        const QString file = OpenNewRecipientTable();
        for (int i = 0; i < statuses.size(); ++i)
            AddRecipient(QString("r%1@example.org").arg(i), statuses[i]);
        // The rows go in while the new table is the open one. It is closed here so that Load opens
        // it again by the file name stored with the task.
        CloseSendMailTable(false);
        Table& tasks = dm.tblSendTasks;
        tasks.Append();
        // The SetSendTask helpers are not told which row to fill: they work on the one Append has
        // begun, so they must stand between Append and Post.
        SetSendTaskDetails({.Name = "Task", .TaskID = GetNewSendTaskID()});
        SetSendTaskMessage({.Message = {.Subject = "News", .Body = "Hello"}});
        // Total is only the number noted at creation; Load counts the rows of the table itself.
        SetSendTaskRecipients({.Total = static_cast<int>(statuses.size()),
                               .DisplayText = "Test",
                               .TableFile = QFileInfo(file).fileName()});
        tasks.Set(SendTask::Status, taskStatus);
        tasks.Post();
        // This row id is what TaskIndex and LocateSendTask take, not the TaskID set above.
        return static_cast<int>(tasks.LastInsertId());
    }

    /// Makes the row of the address current.
    void Select(const QString& email)
    {
        // ASSERT_TRUE leaves only this helper. After a failed look-up the caller goes on with
        // whatever row is current, so later failures in that test may merely follow from this one.
        ASSERT_TRUE(dm.tblSendList->Locate({"Email"}, {email})) << email.toStdString();
    }

    // Reads the row of the member task, so a test has to set that first. Locating anew for each
    // read keeps the result independent of where earlier calls left the table.
    int TaskField(Column<int> column)
    {
        LocateSendTask(task);
        return dm.tblSendTasks.Get(column);
    }

    int task = 0;
    TaskRecipients recipients;
};

// Of the ten rows the two with 0 are pending, which leaves 8 processed. 5, 5, 6, 7 and 8 make 5
// successes, and 1, 9 and 9 make 3 failures.
TEST_F(TaskRecipientsTest, CountsByStatusAndAttemptedRowsFailOnlyOutsideTheLiveView)
{
    task = AddTask({0, 0, 1, 5, 5, 6, 7, 8, 9, 9});
    recipients.TaskIndex = task;
    ASSERT_TRUE(recipients.Load(false, false));
    const RecipientCounters& c = recipients.Counts;
    EXPECT_EQ(c.Total, 10);
    EXPECT_EQ(c.Processed, 8);
    EXPECT_EQ(c.Success, 5);
    EXPECT_EQ(c.Failed, 3);
    EXPECT_EQ(recipients.StatusText(1), "Sending Error");
    EXPECT_EQ(recipients.ProgressLabel(), "80%  (8 of 10)");

    // In the live view status 1 is a message on its way, so only the two rows with 9 still fail
    // and the failure filter drops status 1 to match. The recount comes after the switch so that
    // Counts follows the new reading.
    recipients.Live = true;
    recipients.CountRecipients(false, false);
    EXPECT_EQ(recipients.Counts.Failed, 2);
    EXPECT_EQ(recipients.StatusText(1), "Sending in Progress");
    EXPECT_EQ(recipients.FilterText(RecipientFilter::Failures), "SendStatus=9");
    EXPECT_FALSE(recipients.SaveSendTasksCounts()) << "the live view never writes the counts back";
}

TEST_F(TaskRecipientsTest, MarkingOneRecipientChangesOnlyWhatItsStatusAllows)
{
    task = AddTask({6, 0, 9});
    recipients.TaskIndex = task;
    ASSERT_TRUE(recipients.Load(false, false));
    const RecipientCounters before = recipients.Counts;

    Select("r0@example.org");
    recipients.MarkRecipient(RecipientMark::Sent);
    EXPECT_EQ(dm.tblSendList->Get(SendList::SendStatus), 6) << "a returned recipient counts as sent already";
    EXPECT_EQ(recipients.Counts.Success, before.Success);

    // The returned row had counted as success, processed and returned, so Success goes from 1 to
    // 0, Processed from 2 to 1 and Returned from 1 to 0.
    recipients.MarkRecipient(RecipientMark::Unsent);
    EXPECT_EQ(dm.tblSendList->Get(SendList::SendStatus), 0);
    EXPECT_EQ(recipients.Counts.Success, before.Success - 1);
    EXPECT_EQ(recipients.Counts.Processed, before.Processed - 1);
    EXPECT_EQ(recipients.Counts.Returned, before.Returned - 1);
    EXPECT_TRUE(recipients.Counts.StatusReset);

    Select("r2@example.org");
    // A failed row moves from one counter to the other: Failed goes from 1 to 0, Success from 0 to
    // 1.
    recipients.MarkRecipient(RecipientMark::Sent);
    EXPECT_EQ(recipients.Counts.Failed, 0);
    EXPECT_EQ(recipients.Counts.Success, 1);
}

TEST_F(TaskRecipientsTest, MarkingAllShownFailuresIsOneUpdateOfThoseRows)
{
    task = AddTask({9, 1, 5, 0, 9});
    recipients.TaskIndex = task;
    ASSERT_TRUE(recipients.Load(false, false));
    EXPECT_EQ(recipients.WhereClause(RecipientFilter::Failures), " WHERE (\"SendStatus\"=9) OR (\"SendStatus\"=1)");
    recipients.ApplyRecipientFilter(RecipientFilter::Failures, false);
    EXPECT_EQ(dm.tblSendList->RecordCount(), 3);
    // The update keeps to the filter: r0, r1 and r4 go back to 0, while r2 keeps its 5 although it
    // lies between them.
    recipients.MarkAllShown(RecipientMark::Unsent);
    EXPECT_EQ(Recipients(), (QList<std::pair<QString, int>>{{"r0@example.org", 0},
                                                            {"r1@example.org", 0},
                                                            {"r2@example.org", 5},
                                                            {"r3@example.org", 0},
                                                            {"r4@example.org", 0}}));
    EXPECT_EQ(recipients.Counts.Failed, 0);
    EXPECT_EQ(recipients.Counts.Success, 1);
}

TEST_F(TaskRecipientsTest, BatchMarkingBindsTheTypedAddresses)
{
    // Built by hand because AddTask can only make addresses of the form r0@, and the quote in the
    // first address is the point here.
    const QString file = OpenNewRecipientTable();
    AddRecipient("o'brien@example.org");
    AddRecipient("ann@example.org");
    AddRecipient("bob@example.org", 5);
    CloseSendMailTable(false);
    dm.tblSendTasks.Append();
    SetSendTaskDetails({.Name = "Task", .TaskID = GetNewSendTaskID()});
    SetSendTaskRecipients({.Total = 3, .DisplayText = "Test", .TableFile = QFileInfo(file).fileName()});
    dm.tblSendTasks.Post();
    recipients.TaskIndex = static_cast<int>(dm.tblSendTasks.LastInsertId());
    ASSERT_TRUE(recipients.Load(false, false));

    // A quote in an address is part of the address, and no typed text changes the statement.
    EXPECT_TRUE(recipients.BatchMark({"Pat O'Brien <O'Brien@Example.org>", "", "x') OR (1=1"}, true));
    // The typed entry is cut down to the address in angle brackets and matched without regard to
    // case. The empty entry and the last one match no row, so the second row stays at 0.
    EXPECT_EQ(Recipients(), (QList<std::pair<QString, int>>{
                                {"o'brien@example.org", 5}, {"ann@example.org", 0}, {"bob@example.org", 5}}));
    // With false the matching rows go back to 0. Only the second entry matches, in other case, so
    // Success drops from 2 to 1.
    EXPECT_TRUE(recipients.BatchMark({"bob@example.org') OR ('a'='a", "BOB@example.org"}, false));
    EXPECT_EQ(Recipients()[1].second, 0);
    EXPECT_EQ(Recipients()[2].second, 0);
    EXPECT_EQ(recipients.Counts.Success, 1);
    EXPECT_FALSE(recipients.BatchMark({"", "  "}, true)) << "no address, no update";
}

TEST_F(TaskRecipientsTest, WritingTheCountsBackSetsTheTaskStatus)
{
    task = AddTask({5, 0}, 1);
    recipients.TaskIndex = task;
    ASSERT_TRUE(recipients.Load(false, false));
    Select("r1@example.org");
    recipients.MarkRecipient(RecipientMark::Sent);
    // Returns true because there was something to write. Both rows now hold 5 and none is pending,
    // so the status goes from 1 to 5.
    EXPECT_TRUE(recipients.SaveSendTasksCounts());
    EXPECT_EQ(TaskField(SendTask::Status), 5) << "the last pending recipient marked sent completes the task";
    EXPECT_EQ(TaskField(SendTask::RecipientSentSuccess), 2);
    EXPECT_EQ(TaskField(SendTask::RecipientSent), 2);
    EXPECT_FALSE(recipients.SaveSendTasksCounts()) << "nothing changed since";

    // One by one, a recipient set back to pending reopens the completed task; the bulk update leaves it completed.
    Select("r0@example.org");
    recipients.MarkRecipient(RecipientMark::Unsent);
    recipients.SaveSendTasksCounts();
    EXPECT_EQ(TaskField(SendTask::Status), 1);
    EXPECT_EQ(TaskField(SendTask::RecipientSentSuccess), 1);

    // No filter is applied, so the bulk mark covers both rows.
    recipients.MarkAllShown(RecipientMark::Sent);
    recipients.SaveSendTasksCounts();
    EXPECT_EQ(TaskField(SendTask::Status), 5);
    recipients.MarkAllShown(RecipientMark::Unsent);
    recipients.SaveSendTasksCounts();
    EXPECT_EQ(TaskField(SendTask::Status), 5);
    EXPECT_EQ(TaskField(SendTask::RecipientSentSuccess), 0);
    recipients.Release();
    EXPECT_FALSE(SendListActive());
}

TEST_F(TaskRecipientsTest, ALargeTableSkipsTheHistoryRefreshesUntilAFilterNeedsOne)
{
    task = AddTask({});
    LocateSendTask(task);
    // The task was made with an empty table, which is opened again by its stored name and filled
    // by one statement inside the engine instead of 20000 separate inserts.
    CreateOrLoadSendMailTable({.FileName = dm.tblSendTasks.Get(SendTask::SendTableFile)});
    dm.SendListDB.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO " +
        QuoteText(SendListTableName(), true) +
        " (Email, FullName, SendStatus, BatchID) SELECT 'm' || i || '@example.org', '', 5, 0 FROM n");
    CloseSendMailTable(false);
    recipients.TaskIndex = task;
    ASSERT_TRUE(recipients.Load(false, false));
    EXPECT_EQ(recipients.Counts.Total, 20000);
    EXPECT_FALSE(recipients.Counts.ResponsesKnown);
    EXPECT_FALSE(recipients.Counts.ReturnedKnown);
    // A count that is not known gives an empty result, not 0. The same call yields a real 0
    // further down, once the filter has made the refresh happen.
    EXPECT_FALSE(recipients.FilterCount(RecipientFilter::Returned));

    recipients.ApplyRecipientFilter(RecipientFilter::Returned, false);
    EXPECT_TRUE(recipients.Counts.ReturnedKnown);
    EXPECT_EQ(recipients.FilterCount(RecipientFilter::Returned), 0);
    EXPECT_EQ(dm.tblSendList->Filter(), "SendStatus=6");
}

}  // namespace

namespace {

TEST_F(TaskRecipientsTest, EachMarkMovesTheCountersOfTheOldAndTheNewStatus)
{
    // The last five numbers are changes, not totals. Status 8 marked Unsent loses one success, one
    // processed row and one response. A response wins over a return: 6 marked Response becomes 8,
    // but 8 marked Undeliverable stays 8.
    const struct {
        int From;
        RecipientMark Kind;
        int To;
        int Success, Failed, Processed, Returned, Responses;
    } cases[] = {
        {0, RecipientMark::Sent, 5, +1, 0, +1, 0, 0},        {9, RecipientMark::Sent, 5, +1, -1, 0, 0, 0},
        {8, RecipientMark::Sent, 8, 0, 0, 0, 0, 0},          {8, RecipientMark::Unsent, 0, -1, 0, -1, 0, -1},
        {1, RecipientMark::Unsent, 0, 0, -1, -1, 0, 0},      {6, RecipientMark::Response, 8, 0, 0, 0, -1, +1},
        {0, RecipientMark::Response, 8, +1, 0, +1, 0, +1},   {5, RecipientMark::Undeliverable, 6, 0, 0, 0, +1, 0},
        {8, RecipientMark::Undeliverable, 8, 0, 0, 0, 0, 0}, {9, RecipientMark::ReadMessage, 5, +1, -1, 0, 0, 0},
        {6, RecipientMark::ReadMessage, 6, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QString what = QString("%1 marked %2").arg(c.From).arg(static_cast<int>(c.Kind));
        TaskRecipients marks;
        // The extra rows with 6 and 8 keep Returned and Responses above zero from the start, so a
        // wrong decrement shows as well as a wrong increment.
        marks.TaskIndex = AddTask({c.From, 6, 8});
        ASSERT_TRUE(marks.Load(false, false)) << what.toStdString();
        const RecipientCounters before = marks.Counts;
        Select("r0@example.org");
        marks.MarkRecipient(c.Kind);
        EXPECT_EQ(dm.tblSendList->Get(SendList::SendStatus), c.To) << what.toStdString();
        EXPECT_EQ(marks.Counts.Success - before.Success, c.Success) << what.toStdString();
        EXPECT_EQ(marks.Counts.Failed - before.Failed, c.Failed) << what.toStdString();
        EXPECT_EQ(marks.Counts.Processed - before.Processed, c.Processed) << what.toStdString();
        EXPECT_EQ(marks.Counts.Returned - before.Returned, c.Returned) << what.toStdString();
        EXPECT_EQ(marks.Counts.Responses - before.Responses, c.Responses) << what.toStdString();
        // The recipient table is shared through dm, so it is let go before the next case makes its
        // own.
        marks.Release();
    }
}

}  // namespace
