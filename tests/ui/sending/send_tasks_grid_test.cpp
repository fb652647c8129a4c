/*
 * Checks the list of send tasks, alone and inside the main window, together with the properties
 * frame beside it. The larger tests provide the task pages, build a MainWindow, click a node in
 * its mode tree and read the grid's cells; the smaller ones create a TrfmSendTasksGrid directly in
 * a given mode. Commands act on the focused or selected row, and their effect is read from the
 * task table or the shared timers. Prompts and dialogs are announced before the call that raises
 * them, because that call waits for the answer.
 */
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/settings/auto_checking_settings.h"
#include "sending/send_tasks.h"
#include "tests/ui/sending/task_windows_fixture.h"
#include "ui/controls/chart_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/string_grid.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/sending/send_task_properties_frame.h"
#include "ui/sending/send_tasks_grid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Helpers for reaching the list as a user does, by a click in the mode tree, and for reading its
// cells by column name.
class SendTasksGridTest : public TaskWindowTest {
protected:
    // Uses a real mouse click, so the tree's own handling switches the page. The node is scrolled
    // into view first, since a click outside the viewport would miss it. ASSERT needs a void
    // function and returns from this one alone; the calling test goes on.
    static void ClickNode(ModeTree& tree, int mode)
    {
        QTreeWidgetItem* node = tree.FindModeNode(mode);
        ASSERT_NE(node, nullptr) << mode;
        QTreeWidget& view = *tree.Tree();
        view.scrollToItem(node);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(node).center());
    }

    // The column is looked up by name on each call, so the tests hold whatever order the columns
    // stand in.
    static QString Cell(const DataGrid& grid, int row, const char* column)
    {
        return grid.CellText(row, grid.ColumnIndex(column));
    }
};

TEST_F(SendTasksGridTest, TheRealMainWindowShowsTheTaskListsAndSetsTheCommandsByStatus)
{
    // The pages have to be provided before the main window is built, as the window gets its
    // embedded task list from there.
    ProvideSendTaskPages();
    // Progress is measured against all recipients and success against those tried: 40 of 80 gives
    // 50%, while 30 of 40 gives 75%. The 10 failures are named in the progress text.
    AddTask({.Name = "Spring news", .Status = 1, .Total = 80, .Sent = 40, .Success = 30, .Failure = 10, .Batch = 50});
    AddTask({.Name = "Winter news", .Status = 5, .Total = 120, .Sent = 120, .Success = 120});
    MainWindow window;
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmOutbox);
    ASSERT_NE(window.Embedded().SendingTasksWidget(), nullptr);
    auto& grid = driver.Find<DataGrid>("dxgSendTasks");
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksTaskName"), "Spring news");
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksSendingProgress"), "50% (40 of 80, 10 failed)");
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksSuccessRate"), "75% (30 of 40)");
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksSendCountPerBatch"), "50 recipients (manual start)");
    // Commands follow the selection, so the row is focused and selected before UpdateTaskActions
    // works out their state.
    grid.SetFocusedRow(0);
    grid.SelectRow(0);
    auto* page = static_cast<TrfmSendTasksGrid*>(window.Embedded().SendingTasksWidget());
    page->UpdateTaskActions(false);
    ActionCatalogue& actions = window.Actions();
    EXPECT_TRUE(actions.Action("actSendTaskNow")->isEnabled());
    EXPECT_TRUE(actions.Action("actPauseTask")->isEnabled());
    EXPECT_TRUE(actions.Action("actRestartTask")->isEnabled());
    EXPECT_TRUE(actions.Action("actSendTaskToAll")->isVisible());
    EXPECT_TRUE(actions.Action("actArchiveTask")->isVisible());
    EXPECT_FALSE(actions.Action("actUnarchiveTask")->isVisible());
    window.Properties().SetSendTaskPropertiesVisible(true);
    // The frame does not have to exist the moment the panel is switched on. The next wait looks
    // inside it, so it is waited for first.
    driver.WaitFor([&] { return window.Properties().TaskFrame() != nullptr; }, "the task properties frame");
    EXPECT_TRUE(driver.WaitFor(
        [&] {
            const QWidget* frame = window.Properties().TaskFrame();
            const QWidget* chart = frame->findChild<QWidget*>("chtProgressPie");
            // The chart's lower edge is converted to window coordinates: being visible is not
            // enough if the panel has pushed it below the window.
            return chart->isVisible() && chart->mapTo(&window, chart->rect().bottomLeft()).y() < window.height();
        },
        "the chart inside the window"));
    driver.SaveScreenshot(Screenshot("outbox.png"));

    // The other list appears in the same grid, so the references taken above go on serving. With
    // 120 of 120 sent, the rate is a bare "100%" without counts.
    ClickNode(window.Tree(), dmCompletedTasks);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksTaskName"), "Winter news");
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksSuccessRate"), "100%");
    grid.SetFocusedRow(0);
    grid.SelectRow(0);
    page->UpdateTaskActions(false);
    EXPECT_FALSE(actions.Action("actSendTaskNow")->isEnabled()) << "a completed task";
    EXPECT_FALSE(actions.Action("actPauseTask")->isEnabled());
    EXPECT_TRUE(window.windowTitle().contains("Completed"));
}

TEST_F(SendTasksGridTest, SendNowInTheTasksWindowStartsAtOnceThoughTheUserJustClickedIt)
{
    ProvideSendTaskPages();
    // With a pause of 30 seconds after activity, the click further down would normally hold
    // sending back; that is the obstacle Send Now has to overcome. Daily work is marked as done so
    // that it does not delay the timers.
    Instance<TAutoCheckingSettings>().SecondsToPauseAfterActivity = 30;
    Instance<TAutoCheckingSettings>().LastDailyTaskProcessing = kTestTime.DayNumber();
    // Due a day later, so nothing but Send Now can be the reason for the task starting at once.
    const int task = AddTask({.Name = "Spring news", .Status = 0, .Total = 3, .NextSend = kTestTime.AddDays(1)});
    MainWindow window;
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmOutbox);
    auto& grid = driver.Find<DataGrid>("dxgSendTasks");
    ASSERT_EQ(grid.RowCount(), 1);
    QTableView& view = grid.View();
    const QPoint row = view.visualRect(view.model()->index(0, 1)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(UserRecentlyActive()) << "a click in the window is the user at work";
    bool sent = false;
    {
        // The double-click below opens the window and does not return until it closes, so the
        // handler is set up first and passes its result out through "sent".
        const ExpectedDialog properties([&](WindowDriver& dialog) {
            // The ribbon's button, clicked as the user clicks it.
            QAction* sendNow = dialog.Window().findChild<QAction*>("actSendNowHeader");
            // An action can have more than one button. The one wanted has this action as its
            // default and is visible, as a user could not click a hidden one.
            QToolButton* button = nullptr;
            for (QToolButton* candidate : dialog.Window().findChildren<QToolButton*>())
                if (candidate->defaultAction() == sendNow && candidate->isVisible())
                    button = candidate;
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            sent = dialog.WaitFor([&] { return !dialog.Window().isVisible(); }, "the window closed");
        });
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row);
    }
    ASSERT_TRUE(sent);
    // Lets events left over from the closing window run before the activity state is read.
    QApplication::processEvents();
    EXPECT_FALSE(UserRecentlyActive()) << "the click on Send Now holds nothing back";
    EXPECT_EQ(TaskField(task, SendTask::Status), 1);
    // The grid still shows the rows it read earlier; without the refresh the cell would not have
    // to say "Active".
    grid.RefreshData();
    EXPECT_EQ(Cell(grid, 0, "dxgSendTasksStatus"), "Active");
    const SendingTimer& sending = Instance<SendingTimer>();
    EXPECT_TRUE(sending.IsEnabled() && sending.Interval() <= 100) << sending.Interval();
    // The timer is armed for 100 ms or less and would otherwise start a real run after the test.
    StopAutomaticTimers();
}

TEST_F(SendTasksGridTest, DeletingAskOnlyForUnfinishedTasksAndPausingAllTakesMinutes)
{
    const int done = AddTask({.Name = "Done", .Status = 5});
    const int active = AddTask({.Name = "Active", .Status = 1});
    // Mode 9 lists the completed task and mode 8, set further down, the active one. Each shows one
    // row, so the focused row is known to be the right task.
    TrfmSendTasksGrid page(nullptr, nullptr, 9);
    WindowDriver driver(page);
    ASSERT_EQ(page.Grid().RowCount(), 1);
    page.Grid().SetFocusedRow(0);
    page.DeleteSelectedTasks();
    EXPECT_FALSE(LocateSendTask(done)) << "one completed task goes without a question";

    page.SetMode(8);
    ASSERT_EQ(page.Grid().RowCount(), 1);
    page.Grid().SetFocusedRow(0);
    prompts.Expect("Are you sure you want to delete the selected sending task?", Answer::No);
    page.DeleteSelectedTasks();
    EXPECT_TRUE(LocateSendTask(active));

    // The answers are used in order. "soon" is refused with a beep and the question comes again,
    // which is why it is announced twice; "45" then sets the pause.
    prompts.ExpectChoice("How many minutes do you want to pause your sending?", "soon");
    prompts.ExpectChoice("How many minutes do you want to pause your sending?", "45");
    page.PauseAllSendingPrompt();
    EXPECT_EQ(prompts.Beeps, 1) << "a text that is no number is refused";
    EXPECT_TRUE(IsAllSendingPaused(Instance<SendingHost>()));
    EXPECT_EQ(PauseAllSendingMinutesLeft(Instance<SendingHost>()), 45);
    // Zero minutes lifts a pause that is running instead of starting an empty one.
    prompts.ExpectChoice("How many minutes", "0");
    page.PauseAllSendingPrompt();
    EXPECT_FALSE(IsAllSendingPaused(Instance<SendingHost>()));
}

TEST_F(SendTasksGridTest, TheCsvExportHasACaptionLineAndALineOfEveryTask)
{
    AddTask({.Name = "First, with a comma"});
    AddTask({.Name = "Second"});
    TrfmSendTasksGrid page(nullptr, nullptr, 8);
    const QString file = Path("tasks.csv");
    prompts.ExpectChoice("Export Sending Tasks", file);
    page.ExportTaskGridCsv();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The line break after the last record is trimmed off, so the split gives exactly three lines:
    // the captions and two tasks.
    const QStringList lines = QString::fromUtf8(csv.readAll()).trimmed().split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("Subject,Type,Created,Task ID,Recipients"));
    // The name contains a comma, so the whole field has to be quoted; unquoted, it would split in
    // two and shift the columns after it.
    EXPECT_TRUE(lines[1].startsWith("\"First, with a comma subject\","));
}

TEST_F(SendTasksGridTest, ATaskWithoutADateOrASpeedShowsNeitherInItsCellsAndTooltip)
{
    ProvideSendTaskPages();
    // The next send of a paused task is a marker, not a date. Printed as a date it would come out
    // as a meaningless day, which the checks for 1899 are there to catch.
    AddTask({.Name = "Held", .Status = 11, .Total = 3, .NextSend = NextSendMoment(NextSendMarker::Paused)});
    const int failed = AddTask({.Name = "Broken", .Status = 9, .Total = 1});
    ASSERT_TRUE(LocateSendTask(failed));
    dm.tblSendTasks.Edit();
    dm.tblSendTasks.Set(SendTask::LastError,
                        "Unable to connect to your SMTP Server: Could not connect to 127.0.0.1 port 2599: "
                        "Connection refused");
    dm.tblSendTasks.Post();
    // The list reads from its own display table. That is refreshed after the edit so that the
    // error text is there when the window opens.
    dm.tblSendTasks_Display.Refresh();
    MainWindow window;
    WindowDriver driver(window);
    ClickNode(window.Tree(), dmOutbox);
    auto& grid = driver.Find<DataGrid>("dxgSendTasks");
    ASSERT_EQ(grid.RowCount(), 2);
    QMap<QString, QString> hints;
    for (int row = 0; row < grid.RowCount(); ++row) {
        EXPECT_FALSE(Cell(grid, row, "dxgSendTasksStatus").contains("1899"));
        EXPECT_EQ(Cell(grid, row, "dxgSendTasksSendingSpeed"), "");
        // Hints are kept by task name, since the order of the two rows is not what is being
        // tested.
        hints[Cell(grid, row, "dxgSendTasksTaskName")] = grid.RowHint({&grid, row});
    }
    // The line break is part of the expected text: it shows that nothing, such as a date, follows
    // the word "Paused".
    EXPECT_TRUE(hints["Held"].contains("Status: Paused\n")) << hints["Held"].toStdString();
    EXPECT_TRUE(hints["Broken"].contains("Status: Error: Unable to connect to your SMTP Server: Could not connect to "
                                         "127.0.0.1 port 2599: Connection refused"))
        << hints["Broken"].toStdString();
    for (const QString& hint : hints) {
        EXPECT_FALSE(hint.contains("Speed")) << hint.toStdString();
        EXPECT_FALSE(hint.contains("1899")) << hint.toStdString();
    }
    driver.SaveScreenshot(Screenshot("outbox-no-dates.png"));
}

TEST_F(SendTasksGridTest, ThePropertiesFrameListsTheTaskAndDrawsItsProgress)
{
    // 60 of 80 gives the 75% expected below. With 60 sent and 20 failed nobody is pending, so the
    // pie has two slices and no empty third one.
    const int task = AddTask({.Name = "Spring", .Status = 1, .Total = 80, .Sent = 80, .Success = 60, .Failure = 20});
    TfraSendTaskProperties frame;
    frame.resize(300, 600);
    WindowDriver driver(frame);
    frame.ShowTaskProperties(task);
    // Cell takes the column first: column 0 holds the captions and column 1 the values.
    EXPECT_EQ(frame.Properties().Cell(0, 0), "Subject");
    EXPECT_EQ(frame.Properties().Cell(1, 0), "Spring subject");
    EXPECT_EQ(frame.Properties().Cell(1, 19), "75%");
    EXPECT_EQ(frame.PieChart().SeriesCount(), 1);
    EXPECT_EQ(frame.PieChart().PointCount(0), 2) << "sent and failed; nothing is pending";
    // Disabling the panel has to empty the values too, or the frame would go on showing a task
    // that is no longer selected.
    frame.SetPanelEnabled(false);
    EXPECT_EQ(frame.Properties().Cell(1, 0), "");
    driver.SaveScreenshot(Screenshot("task-properties-frame.png"));
}

}  // namespace

namespace {

TEST_F(SendTasksGridTest, FindingByTextMakesTheMatchCurrentOrSaysSo)
{
    AddTask({.Name = "Spring news"});
    const int autumn = AddTask({.Name = "Autumn offers"});
    TrfmSendTasksGrid page(nullptr, nullptr, 8);
    WindowDriver driver(page);
    // Capitals find "Autumn offers", so case is ignored. The match is made current in the display
    // table, which is where its index is read.
    EXPECT_TRUE(page.FindTaskByText("OFFERS"));
    EXPECT_EQ(dm.tblSendTasks_Display.Get(SendTask::Index), autumn);
    prompts.Expect("A message could not be found containing the specified text");
    EXPECT_FALSE(page.FindTaskByText("winter"));
    EXPECT_EQ(dm.tblSendTasks_Display.Get(SendTask::Index), autumn) << "the position is kept";
    // An empty text counts as not found. No message is announced for it, unlike for "winter".
    EXPECT_FALSE(page.FindTaskByText(""));
}

}  // namespace
