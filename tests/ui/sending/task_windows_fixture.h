/*
 * Lets a test put a sending task into the data module in whatever state a task window has to show.
 * The test describes the task in a NewTask, AddTask writes a recipient table and then the task's
 * row, and the number it returns goes to TaskField or Display. The recipient table comes first
 * because its file name and its number of rows go into the task's row. The display cursor is
 * separate from the one that writes, so AddTask refreshes it after posting.
 */
#pragma once

#include "database/tables.h"
#include "sending/send_tasks.h"
#include "tests/sending/sending_fixture.h"
#include "tests/ui/support/window_driver.h"

/// A list with sending tasks for the task windows, and screenshots where the run wants them.
class TaskWindowTest : public SendingTest {
protected:
    TaskWindowTest() { dm.DatabaseOpen = true; }

    QString Screenshot(const QString& name) const
    {
        // Without the variable, the pictures go to the test's own folder.
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    struct NewTask {
        QString Name = "Spring news";
        int Status = 1;
        int MessageType = 0;
        int Total = 0;  ///< 0: the rows of the table.
        int Sent = 0;
        int Success = 0;
        int Failure = 0;
        int Batch = 0;
        QList<int> Statuses;       ///< One recipient row for each; none: no table.
        qint64 GeneratedRows = 0;  ///< Rows made by a statement, all pending.
        QString LogFile;
        DateTime NextSend = NextSendMoment(NextSendMarker::DueAtOnce);
    };

    int AddTask(const NewTask& task)
    {
        // A task without recipients keeps this text where a table's file name would stand.
        QString table = "CREATE-FROM:";
        qint64 rows = task.Statuses.size();
        if (!task.Statuses.isEmpty() || task.GeneratedRows > 0) {
            table = QFileInfo(OpenNewRecipientTable()).fileName();
            for (int i = 0; i < task.Statuses.size(); ++i)
                AddRecipient(QString("r%1@example.org").arg(i), task.Statuses[i], 0, QString("Reader %1").arg(i));
            if (task.GeneratedRows > 0) {
                // The statement begins with row 1 whatever the limit, so the check for more than 0
                // above is needed. GeneratedRows 3 adds m1, m2 and m3.
                dm.SendListDB.Execute(
                    QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO \"%2\" (Email, FullName, SendStatus, BatchID) "
                            "SELECT 'm' || i || '@example.org', 'Member ' || i, 0, 0 FROM n")
                        .arg(task.GeneratedRows)
                        .arg(SendListTableName()));
                rows += task.GeneratedRows;
            }
            CloseSendMailTable(false);
        }
        Table& tasks = dm.tblSendTasks;
        tasks.Append();
        SetSendTaskDetails({.Name = task.Name, .TaskID = GetNewSendTaskID(), .SendLogFile = task.LogFile});
        SetSendTaskMessage(
            {.Message = {.Subject = task.Name + " subject", .Body = "<p>Hello <b>reader</b></p>", .HTML = true}});
        // A given Total wins over the rows: two Statuses and five generated rows make 7, unless
        // the test names another number.
        SetSendTaskRecipients({.Total = task.Total ? task.Total : static_cast<int>(rows),
                               .DisplayText = "Newsletter",
                               .TableFile = table});
        // The counts are written as given and need not agree with the recipient rows.
        tasks.Set(SendTask::Status, task.Status);
        tasks.Set(SendTask::MessageType, task.MessageType);
        tasks.Set(SendTask::RecipientSent, task.Sent);
        tasks.Set(SendTask::RecipientSentSuccess, task.Success);
        tasks.Set(SendTask::RecipientSentFailure, task.Failure);
        tasks.Set(SendTask::SendCountPerBatch, task.Batch);
        tasks.Set(SendTask::NextSend, task.NextSend);
        tasks.Set(SendTask::TaskCreateDate, kTestTime.AddDays(-1));
        tasks.Post();
        dm.tblSendTasks_Display.Refresh();
        return static_cast<int>(tasks.LastInsertId());
    }

    int TaskField(int task, Column<int> column)
    {
        // Moves the shared dm.tblSendTasks to the task, then refreshes it so that the value is not
        // one the cursor held from before.
        LocateSendTask(task);
        dm.tblSendTasks.Refresh();
        return dm.tblSendTasks.Get(column);
    }

    /// Makes the task the display cursor's current row, as a click in the grid does.
    void Display(int task) { ASSERT_TRUE(dm.tblSendTasks_Display.Locate({"Index"}, {task})); }
};
