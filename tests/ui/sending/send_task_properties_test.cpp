/*
 * Opens the properties window of a send task and checks its pages, its commands and what it writes
 * back to the task. A test adds a task through the fixture, shows it with Open, triggers a page's
 * action and then compares the controls with the task table. Recipients, message and log are each
 * tested through their own page, and recipient changes have to reach the task's counters. Several
 * tests use very large tasks or logs to prove that opening reads just a part of them. The live
 * view of a running send shares the recipient table with that run and must leave it as it was.
 */
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "sending/sending_profile.h"
#include "tests/support/test_sending_host.h"
#include "tests/ui/sending/task_windows_fixture.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/editor/view_message_header.h"
#include "ui/sending/send_log_line_view.h"
#include "ui/sending/send_task_properties.h"
#include "ui/sending/send_tasks_grid.h"
#include "ui/sending/task_recipients_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

// Adds to the shared task window fixture a count taken directly from the recipient table and one
// fixed way of opening the window.
class SendTaskPropertiesTest : public TaskWindowTest {
protected:
    // Asks the database itself, so the answer does not depend on the counters the window keeps.
    // The table name is quoted because it is built into the statement; the status is bound.
    qint64 RowsWithStatus(int status)
    {
        return dm.SendListDB
            .QueryValue("SELECT count(*) FROM \"" + SendListTableName() + "\" WHERE SendStatus=?", {status})
            .AsInteger();
    }

    // The view is chosen before the task is set, so the task is loaded into a window that already
    // knows which view it has.
    void Open(TdlgSendTaskProperties& window, int task, TaskWindowView view = TaskWindowView::Full)
    {
        Display(task);
        window.SetView(view);
        window.SetTaskIndex(task);
    }
};

TEST_F(SendTaskPropertiesTest, ALargeTaskOpensWithoutItsRecipientsAndEveryPageShows)
{
    QStringList log;
    for (int line = 1; line <= 3; ++line)
        log << QString("10:30:%1 Sent to r%2@example.org").arg(line, 2, 10, QChar('0')).arg(line);
    const QString logFile = WriteFile("list/SendLogs/Mail_Sent_1.txt", log.join("\r\n").toUtf8());
    // 2 of 12,000 is under 0.02%, yet the window is expected to say 1%: a send that has begun is
    // not shown as 0%.
    const int task = AddTask({.Status = 1, .Sent = 2, .Success = 2, .GeneratedRows = 12000, .LogFile = logFile});
    TdlgSendTaskProperties window;
    Open(window, task);
    WindowDriver driver(window);
    EXPECT_FALSE(window.Recipients().Logic().Loaded) << "12,000 recipients wait for their page";
    EXPECT_TRUE(window.PropertiesLoaded());
    EXPECT_EQ(driver.Find<QLabel>("lblHeading").text(), "Task Properties: Spring news");
    EXPECT_EQ(driver.Find<QLineEdit>("edtSendProgress").text(), "1%  (2 of 12,000)");
    EXPECT_TRUE(window.Action("actLogTab")->isVisible());
    driver.SaveScreenshot(Screenshot("task-window-properties.png"));
    // The ribbon is as tall as its shown groups, not as it was while the recipients' group still showed.
    int tallest = 0;
    // The tallest of the three groups sets the ribbon's height, with 20 pixels allowed for frame
    // and captions.
    for (const char* name : {"tpnActions", "tpnTools", "tpnView"})
        tallest = std::max(tallest, driver.Find(name).minimumSizeHint().height());
    EXPECT_LE(driver.Find("pnlRibbonPages").height(), tallest + 20);

    // The message is loaded by going to its page, and its header repeats the task's subject,
    // recipients and count.
    driver.Trigger("actMessageTab");
    EXPECT_TRUE(window.MessageLoaded());
    const TfraViewMessageHeader& header = window.MessageHeader();
    EXPECT_EQ(header.GetSubject(), "Spring news subject");
    EXPECT_EQ(header.GetRecipients(), "Newsletter");
    EXPECT_EQ(header.GetRecipientCount(), "12,000");
    EXPECT_TRUE(driver.Find<QLineEdit>("edtCount").isVisible());
    // An ASSERT, because the body and the picture below are worth reading only once the document
    // is ready.
    ASSERT_TRUE(driver.WaitFor([&] { return window.Editor().IsDocumentReady(); }, "the message shown"));
    EXPECT_TRUE(window.Editor().GetMessageBody(false, false).contains("reader"));
    EXPECT_TRUE(window.Action("actSaveMessage")->isEnabled());
    // The engine paints a moment after the document is ready: the picture of the page waits for the text.
    const QImage painted = window.Editor().HTMLEditor().Snapshot().convertToFormat(QImage::Format_Grayscale8);
    // In the grey picture one pixel darker than 96 of 255 is enough to count as text. Both loops
    // test the flag, so the search ends at the first hit.
    bool text = false;
    for (int y = 0; y < painted.height() && !text; ++y)
        for (int x = 0; x < painted.width() && !text; ++x)
            text = qGray(painted.pixel(x, y)) < 96;
    EXPECT_TRUE(text) << "the message is painted";
    driver.SaveScreenshot(Screenshot("task-window-message.png"));

    // Going to the page is what loads the recipients; the same Loaded flag was false when the
    // window opened.
    driver.Trigger("actRecipientsTab");
    EXPECT_TRUE(window.Recipients().Logic().Loaded);
    EXPECT_EQ(window.Recipients().Grid().RowCount(), 12000);
    driver.SaveScreenshot(Screenshot("task-window-recipients.png"));

    driver.Trigger("actLogTab");
    // Reads the rest of the file first, so that the line count speaks for the whole log.
    window.Log().Complete();
    EXPECT_EQ(window.Log().LineCount(), 3);
    EXPECT_TRUE(driver.Find<QLabel>("lblLogFile").text().startsWith("Sending Log as at "));
    driver.SaveScreenshot(Screenshot("task-window-log.png"));
    window.close();
    EXPECT_FALSE(SendListActive()) << "closing lets the table go";
}

TEST_F(SendTaskPropertiesTest, MarkingRecipientsWritesTheCountersAndTheStatusBack)
{
    // Three recipients: row 0 is sent, row 1 is untouched and row 2 has failed. Success therefore
    // starts at 1, goes to 2 with the key press on row 1, and to 3 once the failed row is marked
    // too.
    const int task = AddTask({.Status = 1, .Statuses = {5, 0, 9}});
    TdlgSendTaskProperties window;
    Open(window, task);
    WindowDriver driver(window);
    driver.Trigger("actRecipientsTab");
    DataGrid& grid = window.Recipients().Grid();
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.CellText(2, grid.ColumnIndex("dxgRecipientsStatus")), "Sending Failed");
    EXPECT_EQ(grid.CellText(0, grid.ColumnIndex("dxgRecipientsEmail")), "Reader 0 <r0@example.org>");

    // Space marks the focused row once for each press.
    grid.SetFocusedRow(1);
    grid.View().setFocus();
    QTest::keyClick(&grid.View(), Qt::Key_Space);
    EXPECT_EQ(window.Recipients().Logic().Counts.Success, 2);
    // The row is selected as well as focused, since the mark command is given through the page and
    // not by a key on the focused row.
    grid.SetFocusedRow(2);
    grid.SelectRow(2);
    window.Recipients().Action("actMarkSent")->trigger();
    EXPECT_EQ(window.Recipients().Logic().Counts.Failed, 0);
    EXPECT_EQ(TaskField(task, SendTask::RecipientSentSuccess), 3) << "the counts go back into the task at once";
    EXPECT_EQ(TaskField(task, SendTask::Status), 5) << "every recipient is sent";

    // The grid's own delete takes the selected rows out, after a question.
    grid.ClearSelection();
    grid.SetFocusedRow(0);
    prompts.Expect("Delete the selected recipient?", Answer::Yes);
    QTest::keyClick(&grid.View(), Qt::Key_Delete);
    EXPECT_EQ(grid.RowCount(), 2);
    window.close();
    // Read after closing: one of three sent recipients was deleted, so total and sent both come to
    // 2, and no failure is left over.
    EXPECT_EQ(TaskField(task, SendTask::RecipientTotal), 2);
    EXPECT_EQ(TaskField(task, SendTask::RecipientSent), 2);
    EXPECT_EQ(TaskField(task, SendTask::RecipientSentFailure), 0);
}

TEST_F(SendTaskPropertiesTest, TheRecipientsOfAMillionOpenWithoutReadingThemAndSelectAllIsOneRange)
{
    // The rows are generated and carry no status of their own here, so each success counted
    // further down comes from the mark command.
    const int task = AddTask({.Status = 1, .GeneratedRows = 1000000});
    TdlgSendTaskProperties window;
    Open(window, task);
    WindowDriver driver(window);
    driver.Trigger("actRecipientsTab");
    DataGrid& grid = window.Recipients().Grid();
    ASSERT_EQ(grid.RowCount(), 1000000);
    EXPECT_LT(grid.Rows().CachedRows(), 5000) << "the grid reads the rows on screen, never the whole table";

    // The editor frame has a select-all of its own: the page's command is reached through the page.
    window.Recipients().Action("actSelectAll")->trigger();
    // A million selected rows are held as one range. Storing them one by one would make the
    // selection grow with the table.
    EXPECT_EQ(grid.SelectedCount(), 1000000);
    EXPECT_EQ(grid.Selection().Ranges().size(), 1);
    EXPECT_LT(grid.Rows().CachedRows(), 5000);
    window.Recipients().Action("actMarkSent")->trigger();
    // Counted in the database, since the grid has fewer than 5,000 rows in its cache and cannot
    // vouch for the rest.
    EXPECT_EQ(RowsWithStatus(5), 1000000) << "all shown rows marked in one statement";
    EXPECT_EQ(window.Recipients().Logic().Counts.Success, 1000000);
    EXPECT_LT(grid.Rows().CachedRows(), 5000);
    window.close();
    EXPECT_EQ(TaskField(task, SendTask::RecipientSentSuccess), 1000000);
    EXPECT_EQ(TaskField(task, SendTask::Status), 5);
}

TEST_F(SendTaskPropertiesTest, TheLiveViewOfARunningSendLeavesItUndisturbed)
{
    const int task = AddTask({.Status = 1, .Sent = 2, .Success = 1, .Statuses = {5, 1, 0, 0}});
    // The run has the task current and its table open, at its third row.
    ASSERT_TRUE(LocateSendTask(task));
    CreateOrLoadSendMailTable({.FileName = dm.tblSendTasks.Get(SendTask::SendTableFile)});
    // The run's place is set to row 3 so that it can be compared afterwards. Scrolling, filtering
    // or counting on the run's own table would move it.
    dm.tblSendList->SetRecNo(3);
    // The address is kept to show that the very same table object is in use afterwards, not one
    // closed and opened again.
    Table* runTable = dm.tblSendList.get();

    // The handler has to exist before ShowSendingRecipients is called, because the window is
    // checked and closed from inside that call. Handled then proves that the checks did run.
    const ExpectedDialog live([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgSendTaskProperties&>(window.Window());
        EXPECT_EQ(dialog.windowTitle(), "Sending Task Recipients");
        EXPECT_TRUE(dialog.IsLive());
        EXPECT_FALSE(dialog.Action("actSendNowHeader")->isVisible());
        EXPECT_FALSE(dialog.Action("actPauseSending")->isVisible());
        DataGrid& grid = dialog.Recipients().Grid();
        EXPECT_EQ(grid.RowCount(), 4);
        EXPECT_EQ(grid.CellText(1, grid.ColumnIndex("dxgRecipientsStatus")), "Sending in Progress");
        EXPECT_EQ(dialog.Recipients().Logic().Counts.Failed, 0);
        // The filter narrows the grid from four rows to the one sent. It must stay with the view:
        // a filter on the run's table would hide the recipients still to be sent.
        window.Pick("cmbSearchType", "Show Sent (1)");
        EXPECT_EQ(grid.RowCount(), 1);
        window.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/task-window-live.png");
        window.Close();
    });
    ShowSendingRecipients();
    EXPECT_EQ(live.Handled(), 1);
    ASSERT_TRUE(SendListActive()) << "the run's table stays open";
    EXPECT_EQ(dm.tblSendList.get(), runTable);
    EXPECT_FALSE(dm.tblSendList->Filtered());
    EXPECT_EQ(dm.tblSendList->RecNo(), 3) << "the run goes on from its row";
    EXPECT_EQ(TaskField(task, SendTask::RecipientTotal), 4);
    EXPECT_EQ(TaskField(task, SendTask::RecipientSentSuccess), 1) << "the live view writes no counts back";
    EXPECT_EQ(TaskField(task, SendTask::Status), 1);
}

TEST_F(SendTaskPropertiesTest, TheLogShowsInPiecesWhileFindCopyAndSaveCoverTheWholeFile)
{
    // Far more than the view reads at once.
    QStringList lines;
    for (int line = 1; line <= 30000; ++line)
        lines << QString("Line %1: sent to member%1@example.org").arg(line);
    const QString logFile = WriteFile("list/SendLogs/Mail_Sent_2.txt", lines.join("\r\n").toUtf8());
    const int task = AddTask({.LogFile = logFile});
    TdlgSendTaskProperties window;
    Open(window, task);
    window.SetLogPath(logFile);
    WindowDriver driver(window);
    driver.Trigger("actLogTab");
    SendLogLineView& log = window.Log();
    // The checks that follow mean something only while part of the file is still unread.
    EXPECT_FALSE(log.IsComplete());
    EXPECT_LT(log.LineCount(), 30000);
    EXPECT_TRUE(window.Action("actSaveLog")->isEnabled());

    // The window's find reaches lines the view has not read yet, and F3 goes on from the match.
    driver.Type("edtFindLog", "MEMBER29998@");
    driver.Click("btnFindLog");
    EXPECT_EQ(log.MatchRow(), 29997);
    EXPECT_EQ(log.currentIndex().row(), 29997);
    driver.Type("edtFindLog", "sent to member2999");
    driver.Click("btnFindLog");
    EXPECT_EQ(log.MatchRow(), 2998);
    driver.PressOn("redLogFile", Qt::Key_F3);
    EXPECT_EQ(log.MatchRow(), 29989);
    driver.Type("edtFindLog", "nowhere in the log");
    prompts.Expect("The text \"nowhere in the log\" could not be found.");
    driver.Click("btnFindLog");

    // Select all and copy must take in 30,000 lines, whatever the view has read. Line ends are
    // made alike before comparing, as the clipboard may return either kind.
    driver.PressOn("redLogFile", Qt::Key_A, Qt::ControlModifier);
    driver.PressOn("redLogFile", Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().replace("\r\n", "\n"), lines.join("\n"));

    const QString saved = Path("saved-log.txt");
    prompts.ExpectChoice("Save Log to File", saved);
    driver.Trigger("actSaveLog");
    // The saved file is compared byte by byte, line ends included: saving is a copy of the log and
    // not of the displayed text.
    EXPECT_EQ(ReadFile(saved), lines.join("\r\n").toUtf8());

    // A log that cannot be read says so in the view, and there is nothing to save or print.
    const QString unreadable = Path("list/SendLogs");
    window.SetLogPath(unreadable);
    window.LoadSendLog();
    window.UpdatePage();
    EXPECT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), "Unable to load log file: " + unreadable);
    EXPECT_FALSE(window.Action("actSaveLog")->isEnabled());
    EXPECT_FALSE(window.Action("actPrintLog")->isEnabled());
}

}  // namespace

namespace {

TEST_F(SendTaskPropertiesTest, TheWindowsCommandsFollowTheTask)
{
    // Sent to everybody: Send Now only says so.
    const int done = AddTask({.Name = "Done", .Status = 5, .Total = 2, .Sent = 2, .Success = 2, .Statuses = {5, 5}});
    {
        TdlgSendTaskProperties window;
        Open(window, done);
        WindowDriver driver(window);
        prompts.Expect("This message task has already been sent to all its recipients.");
        driver.Trigger("actSendNowHeader");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(TaskField(done, SendTask::Status), 5);
    }

    // Archived, its table gone: "Recipients..." stands disabled in place of the page.
    const int archived = AddTask({.Name = "Old", .Status = 13, .Total = 3});
    // Edit works on the current row, so the task is located first. The name put in belongs to no
    // file, which is how a table that has gone looks to the window.
    LocateSendTask(archived);
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::SendTableFile, "qvn_send_task_gone.dat");
    dm.tblSendTasks.Post();
    {
        TdlgSendTaskProperties window;
        Open(window, archived);
        WindowDriver driver(window);
        EXPECT_FALSE(window.Action("actRecipientsTab")->isVisible());
        EXPECT_TRUE(driver.Find<QPushButton>("btnShowRecipients").isVisible());
        EXPECT_FALSE(driver.Find<QPushButton>("btnShowRecipients").isEnabled());
        EXPECT_FALSE(window.Action("actLogTab")->isVisible()) << "no log file";
        EXPECT_FALSE(window.Action("actSendNowHeader")->isEnabled());
    }

    // Message and schedule are offered where a window edits the task's kind: here e-mails, not SMS.
    TestSendingHost::Use().EditTaskMessage = [] { return false; };
    const int text = AddTask({.Name = "Text", .Status = 0, .Total = 2});
    LocateSendTask(text);
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::SendMethod, kSmsProfileID);
    dm.tblSendTasks.Post();
    // The same two checks run on both tasks, so the difference can only come from the sending
    // method: the finished one keeps its e-mail profile, the other was given the SMS one.
    for (const auto& [task, offered] : {std::pair{done, true}, std::pair{text, false}}) {
        TdlgSendTaskProperties window;
        Open(window, task);
        WindowDriver driver(window);
        EXPECT_EQ(window.Action("actEditMessage")->isVisible(), offered) << task;
        // isVisibleTo asks whether the button would show if its parents did. Plain isVisible would
        // also be false for a button on a page that is not in front.
        EXPECT_EQ(driver.Find<QPushButton>("btnEditSched").isVisibleTo(&window), offered) << task;
    }

    // Next on the last row of the caller's grid closes the window.
    TrfmSendTasksGrid page(nullptr, nullptr, 9);
    ASSERT_EQ(page.Grid().RowCount(), 1);
    page.Grid().SetFocusedRow(0);
    TdlgSendTaskProperties window;
    // The grid is handed over before the task is opened, so that the state of Next can already
    // take its rows into account.
    window.SetGrid(&page);
    Open(window, done);
    WindowDriver driver(window);
    EXPECT_FALSE(window.Action("actNext")->isEnabled());
    // Called directly, because the action is disabled on the last row and triggering it would do
    // nothing.
    window.MoveToTask(true);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace

namespace {

TEST_F(SendTaskPropertiesTest, ATaskBuiltWhenSendingStartsTakesItsGroupsFromTheGroupChoice)
{
    for (const char* name : {"News", "Offers", "Staff"}) {
        dm.tblGroups.Append();
        dm.tblGroups.Set(Group::Group, name);
        dm.tblGroups.Set(Group::GroupDeleted, false);
        dm.tblGroups.Post();
    }
    const int task = AddTask({.Name = "Later", .Status = 0, .Total = -1});
    LocateSendTask(task);
    dm.tblSendTasks.Edit();
    // The field that normally holds a table's file name holds a description of the chosen groups
    // here, since the table is built when sending starts. That is why there is no recipients page
    // yet.
    dm.tblSendTasks.Set(SendTask::SendTableFile, MakeSendTableSpec("News", false));
    dm.tblSendTasks.Post();
    TdlgSendTaskProperties window;
    Open(window, task);
    WindowDriver driver(window);
    EXPECT_FALSE(window.Action("actRecipientsTab")->isVisible()) << "no table yet";
    const QString shot = Screenshot("task-window-groups.png");
    const ExpectedDialog groups([&](WindowDriver& dialog) {
        auto& tree = dialog.Find<TVtjvCheckTreeView>("trvGroups");
        // Inside the handler an ASSERT returns from the lambda, not from the test; the Handled
        // check and the field checks below still run.
        ASSERT_EQ(tree.Nodes().size(), 3);
        EXPECT_EQ(tree.CheckedText(), "News");
        // Adds to the choice without clearing it: "News" was ticked from the stored description,
        // so both names are expected back, in the order of the tree and without "Offers".
        tree.CheckNode(tree.FindNodeByText("Staff"), true);
        dialog.SaveScreenshot(shot);
        dialog.Accept();
    });
    // The button opens the group choice and returns after the handler has accepted it, so the task
    // can be read straight afterwards.
    driver.Click("btnShowRecipients");
    EXPECT_EQ(groups.Handled(), 1);
    LocateSendTask(task);
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::SendTableFile), MakeSendTableSpec("News,Staff", false));
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::DisplayRecipients), "Groups: News,Staff");
    // Choosing groups does not count them: the total stays at -1 as the task was created.
    EXPECT_EQ(dm.tblSendTasks.Get(SendTask::RecipientTotal), -1);
    EXPECT_EQ(driver.Find<QLineEdit>("edtDisplayRecipients").text(), "Groups: News,Staff");
}

}  // namespace
