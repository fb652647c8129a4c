/*
 * Checks the window that reports a finished send: what it shows for each outcome, how it closes,
 * and what its resend, delete and log controls do. Most tests build the details by hand, open the
 * window with ShowSendSummaryWindow and work it through a WindowDriver; the last one lets the
 * sending engine open it. The window is not modal and frees itself, so a test holds it by QPointer
 * and ends by waiting for that pointer to go null. Task table, timers and settings are shared
 * state, which the fixture prepares before each test and quiets afterwards.
 */
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/settings/sending_settings.h"
#include "sending/send_tasks.h"
#include "tests/sending/sending_fixture.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/link_label.h"
#include "ui/sending/send_summary_dialog.h"
#include "ui/sending/send_task_windows.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Counts the refreshes instead of redrawing, so that a test can tell a deletion that happened from
// one that was refused.
class RecordedTaskViews : public NoSendingDisplay {
public:
    int Refreshes = 0;
    void RefreshTaskViews() override { ++Refreshes; }
};

// Notes the path of each log it is asked to show and opens nothing, which leaves the choice of
// file as the thing under test.
class RecordedTaskWindows : public PlainSendLogWindow {
public:
    QStringList Logs;
    void ShowSendLog(const QString& logFile, QWidget*) override { Logs << logFile; }
};

class SendSummaryWindowTest : public SendingTest {
protected:
    Table& tasks = dm.tblSendTasks;
    // Registered during member initialisation, so it is in place before a test body opens its
    // first window.
    RecordedTaskViews& views = Provide<SendingDisplay, RecordedTaskViews>();

    SendSummaryWindowTest()
    {
        dm.DatabaseOpen = true;
        // Daily tasks done today, so that the timers armed here wait for nothing else.
        Instance<TAutoCheckingSettings>().LastDailyTaskProcessing = kTestTime.DayNumber();
    }

    ~SendSummaryWindowTest() override
    {
        // The timers are reached through Instance and outlive a test. One left armed, at 60,000 ms
        // or at 100 ms, could fire during the next test.
        StopAutomaticTimers();
        dm.DatabaseOpen = false;
        // A failed ASSERT leaves a test before its window is freed, so leftovers are deleted here.
        // topLevelWidgets returns its list by value, so deleting windows does not disturb the
        // loop.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "dlgSendSummary")
                delete window;
    }

    /// A finished task that reached 8 of its 10 recipients.
    int AddFinishedTask()
    {
        // The recipient table is filled and closed before the task row is begun. It holds a single
        // address; the 10 and the 8 below are just counters stored in the task, not counted from
        // this table.
        const QString file = OpenNewRecipientTable();
        AddRecipient("ann@example.org", 1);
        CloseSendMailTable(false);
        tasks.Append();
        SetSendTaskDetails({.Name = "Spring", .TaskID = GetNewSendTaskID()});
        SetSendTaskMessage({.Message = {.Subject = "News", .Body = "Hello"}});
        // The task stores the bare file name of its table, without the folder.
        SetSendTaskRecipients({.Total = 10, .DisplayText = "ALL GROUPS", .TableFile = QFileInfo(file).fileName()});
        tasks.Set(SendTask::Status, static_cast<int>(TaskStatus::Completed));
        tasks.Set(SendTask::RecipientSentSuccess, 8);
        tasks.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::Finished));
        tasks.Post();
        // The number is read after Post, since the row has no insert id until it has been written.
        return static_cast<int>(tasks.LastInsertId());
    }

    // Ties the outcome to the offer: 1 with a resend offer, 0 without. The success rate is
    // ready-made text, so the window is expected to show it as given and not to work it out.
    static SendSummaryDetails Details(int taskId, bool offerResend)
    {
        return {.Outcome = offerResend ? 1 : 0,
                .TaskName = "Spring",
                .SuccessRate = "80% (8 of 10 recipients)",
                .TaskID = taskId,
                .OfferResend = offerResend,
                .ProfileName = "Office",
                .RecipientsText = "ALL GROUPS",
                .Subject = "News",
                .CreateDate = kTestTime};
    }

    static void WaitUntilFreed(WindowDriver& window, const QPointer<TdlgSendSummary>& dialog)
    {
        window.WaitFor(
            [&] {
                // A deferred delete is not delivered by an ordinary round of event processing at
                // the loop level that posted it. Asking for that event type by name lets the
                // window die here; without it the wait could run out with the window still alive.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return dialog.isNull();
            },
            "the window to free itself");
    }

    // Also used on lnkLogFile, so the link control has to be findable as a QLabel.
    static QString Text(const WindowDriver& window, const QString& name) { return window.Find<QLabel>(name).text(); }
};

}  // namespace

TEST_F(SendSummaryWindowTest, TheOutcomeTheTaskLineAndTheOfferDecideWhatShows)
{
    // The task line shows the name only if it says more than the subject. "Spring" beside the
    // subject "News" is shown as a name; "NEWS" differs from it in case alone, and the third name
    // is empty, so both of these fall back to the subject. The last button reads "&No" where it
    // answers the resend offer and "&Close" where there is none.
    const struct {
        int outcome;
        QString name;
        bool offer;
        QString log;
        const char* caption;
        const char* heading;
        const char* taskCaption;
        const char* task;
        const char* close;
    } cases[] = {
        {0,
         "Spring",
         false,
         {},
         "Sending Summary - Success",
         "A Sending Task has Completed Successfully",
         "Task Name:",
         "Spring",
         "&Close"},
        {1, "NEWS", true, "/logs/task7.log", "Sending Summary - Errors Encountered",
         "A Sending Task has Completed with Errors", "Task Subject:", "News", "&No"},
        {2, {}, true, {}, "Sending Summary - Failed", "A Sending Task has Failed!", "Task Subject:", "News", "&No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // No task is added in this test: the window fills its labels from the details alone, and
        // the number 7 need not exist until a button acts on it.
        SendSummaryDetails details = Details(7, c.offer);
        details.Outcome = c.outcome;
        details.TaskName = c.name;
        details.SendLogFile = c.log;
        const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(details);
        WindowDriver window(*dialog);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(Text(window, "lblHeading"), c.heading);
        EXPECT_EQ(Text(window, "lblTaskCaption"), c.taskCaption);
        EXPECT_EQ(Text(window, "lblTask"), c.task);
        EXPECT_EQ(Text(window, "lblSuccessRate"), "80% (8 of 10 recipients)");
        EXPECT_EQ(Text(window, "lblRecipients"), "ALL GROUPS");
        EXPECT_EQ(Text(window, "lblProfile"), "Office");
        EXPECT_FALSE(Text(window, "lblCreated").isEmpty());
        EXPECT_EQ(window.Find("lnkLogFile").isVisible(), !c.log.isEmpty());
        EXPECT_EQ(window.Find("lblLogFileCaption").isVisible(), !c.log.isEmpty());
        if (!c.log.isEmpty()) {
            EXPECT_EQ(Text(window, "lnkLogFile"), "task7.log");
            // The label is cut to the file name, so the tooltip is where the full path can still
            // be read.
            EXPECT_EQ(window.Find("lnkLogFile").toolTip(), c.log);
        }
        EXPECT_EQ(window.Find("lblResend").isVisible(), c.offer);
        EXPECT_EQ(window.Find("btnYes").isVisible(), c.offer);
        EXPECT_EQ(window.Find<QPushButton>("btnClose").text(), c.close);
        if (c.outcome == 1)
            SaveScreenshot(*dialog, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/send_summary.png");
        // Closing inside the loop matters: each case has to start with the previous window gone.
        window.Click("btnClose");
        WaitUntilFreed(window, dialog);
    }
}

TEST_F(SendSummaryWindowTest, TheWindowStandsAloneAndLeavesAutomaticWorkRunning)
{
    // Started before the window opens, so that a window which paused the timers would be caught by
    // the IsEnabled check below.
    Instance<SendingTimer>().Start(60'000);
    const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(Details(7, true));
    WindowDriver window(*dialog);
    dialog->activateWindow();
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // No dialog bracket: the main window stays free and the timers keep their course.
    EXPECT_TRUE(LifeCycle().MainWindowFree);
    EXPECT_TRUE(Instance<SendingTimer>().IsEnabled());
    window.Cancel();
    WaitUntilFreed(window, dialog);
}

TEST_F(SendSummaryWindowTest, YesStartsTheTaskAndArmsTheTimersOnlyWhenItCanStart)
{
    const int task = AddFinishedTask();
    Instance<SendingTimer>().Start(60'000);
    {
        // Task 999 does not exist, so Yes can only report it. The window stays open for another
        // choice, and the interval still being 60,000 shows that the timer was not armed again.
        prompts.Expect("The sending task (999) could not be found");
        const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(Details(999, true));
        WindowDriver window(*dialog);
        window.Click("btnYes");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Instance<SendingTimer>().Interval(), 60'000);
        window.Click("btnClose");
        WaitUntilFreed(window, dialog);
    }
    const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(Details(task, true));
    WindowDriver window(*dialog);
    window.Click("btnYes");
    // Due at once: the sending timer was armed for it at once, not left to its old interval.
    EXPECT_TRUE(Instance<SendingTimer>().IsEnabled());
    EXPECT_EQ(Instance<SendingTimer>().Interval(), 100);
    // Stopped before the fields are read and the window is waited for: at 100 ms the timer could
    // fire meanwhile and start a run that changes the status being checked.
    StopAutomaticTimers();
    // Moves the task table to the row; the Get calls below read whichever row is current.
    ASSERT_TRUE(LocateSendTask(task));
    EXPECT_EQ(tasks.Get(SendTask::Status), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(tasks.Get(SendTask::NextSend), NextSendMoment(NextSendMarker::DueAtOnce));
    EXPECT_TRUE(tasks.Get(SendTask::UpdateRecips));
    WaitUntilFreed(window, dialog);
}

TEST_F(SendSummaryWindowTest, DeletingAsksOnlyBesideTheResendOffer)
{
    const int first = AddFinishedTask();
    {
        // Answering No must leave all three as they were: the task, the open window and the
        // refresh count.
        prompts.Expect("Are you sure you want to delete this sending tasks", Answer::No);
        const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(Details(first, true));
        WindowDriver window(*dialog);
        window.Click("btnDeleteTask");
        EXPECT_TRUE(LocateSendTask(first));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(views.Refreshes, 0);

        prompts.Expect("Are you sure you want to delete this sending tasks", Answer::Yes);
        window.Click("btnDeleteTask");
        EXPECT_EQ(views.Refreshes, 1);
        WaitUntilFreed(window, dialog);
    }
    const int second = AddFinishedTask();
    // Without the offer no question is announced to the prompts, and the click deletes at once.
    // The refresh count runs on from the first half, hence 2.
    const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(Details(second, false));
    WindowDriver window(*dialog);
    window.Click("btnDeleteTask");
    EXPECT_EQ(views.Refreshes, 2);
    WaitUntilFreed(window, dialog);
    // Both tasks were deleted, so the table ends empty; a task that merely vanished from view
    // would still be found here.
    EXPECT_TRUE(tasks.IsEmpty());
}

TEST_F(SendSummaryWindowTest, TheLogLinkOpensTheLogFoundInTheListsFolderOrSaysItIsGone)
{
    auto& logs = Provide<SendTaskWindows, RecordedTaskWindows>();
    // The details name a folder where no log was written. The file of the same name in the list's
    // SendLogs folder has to be found in its place.
    const QString moved = WriteFile("list/SendLogs/task7.log", "Send Summary: done");
    SendSummaryDetails details = Details(7, false);
    details.SendLogFile = Path("elsewhere/task7.log");
    const QPointer<TdlgSendSummary> dialog = ShowSendSummaryWindow(details);
    WindowDriver window(*dialog);
    // The link is worked by keyboard, so it needs the focus before Space can reach it.
    window.Find<TLinkLabel>("lnkLogFile").setFocus();
    window.Press(Qt::Key_Space);
    EXPECT_EQ(logs.Logs, QStringList{moved});

    // The same window is asked again after the file has gone: the lookup happens at each press,
    // and the count staying at 1 shows that nothing was opened.
    QFile::remove(moved);
    prompts.Expect("The log file could not be found!");
    window.Press(Qt::Key_Space);
    EXPECT_EQ(logs.Logs.size(), 1);
    window.Click("btnClose");
    WaitUntilFreed(window, dialog);
}

TEST_F(SendSummaryWindowTest, TheEngineOffersAnotherAttemptAfterFailures)
{
    // Puts the real window behind the engine's summary interface, so that the call below runs the
    // whole way from counters to labels.
    Provide<SendingSummaryView, SendSummaryWindows>();
    Instance<TSendingSettings>().DisplaySendingSummary = 1;
    // The engine derives what the other tests pass in by hand: 1,200 of 1,500 gives 80%, and the
    // 300 missing turn a completed task into one with errors and a resend offer. No log file is
    // given, so its link stays hidden.
    dmMailSend().ShowSendingSummary({.TaskName = "Spring",
                                     .Subject = "News",
                                     .TaskIndex = 7,
                                     .Completed = true,
                                     .ScheduledTask = true,
                                     .SuccessCount = 1200,
                                     .TotalCount = 1500,
                                     .ProfileName = "Office",
                                     .RecipientsText = "ALL GROUPS",
                                     .CreateDate = kTestTime});
    // The engine hands back no pointer, so the window is picked out of the top-level widgets by
    // its object name.
    TdlgSendSummary* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "dlgSendSummary")
            shown = static_cast<TdlgSendSummary*>(window);
    ASSERT_NE(shown, nullptr);
    const QPointer<TdlgSendSummary> dialog = shown;
    WindowDriver window(*dialog);
    EXPECT_EQ(dialog->windowTitle(), "Sending Summary - Errors Encountered");
    EXPECT_EQ(Text(window, "lblSuccessRate"), "80% (1,200 of 1,500 recipients)");
    EXPECT_TRUE(window.Find("btnYes").isVisible());
    EXPECT_FALSE(window.Find("lnkLogFile").isVisible());
    window.Click("btnClose");
    WaitUntilFreed(window, dialog);
}
