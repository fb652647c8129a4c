#include "app/parameter_services.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "foundation/date_routines.h"
#include "foundation/settings/sending_settings.h"
#include "sending/sending_limits.h"
#include "tests/app/timers_fixture.h"
#include "tests/support/test_list_host.h"
#include "tests/support/test_sending_host.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

class SendingTimerTest : public TimersTest {
protected:
    SendingTimerTest()
    {
        Instance<TSendingSettings>().DisplaySendingSummary = 0;
        testProfile = SaveProfile(TestEngineProfile());
    }

    int testProfile = 0;
};

class OutboxTexts : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
};

/// The main window, active or not.
class MainWindowServices : public UnwatchedParameters {
public:
    bool Active = true;
    bool MainWindowActive() override { return Active; }
};

}  // namespace

TEST_F(SendingTimerTest, WithoutTasksTheTimerIsOff)
{
    int task = 0;
    EXPECT_EQ(GetNextSendDelta(false, task, false), -1);
    EXPECT_EQ(task, -1);
    sending.Start(5000);
    CommenceTimer(false, false);
    EXPECT_FALSE(sending.IsEnabled());
}

TEST_F(SendingTimerTest, AMailingAnHourAheadArmsTheTimerForAnHour)
{
    AddTask({.NextSend = kTestTime + 1h, .Profile = testProfile});
    const SendScan scan = ScanSendingTasks(false, false);
    EXPECT_EQ(scan.Seconds, 3600);
    EXPECT_EQ(scan.TaskID, -1);
    EXPECT_EQ(scan.NextDeliveryText, "Next delivery " + FriendlyDateText(kTestTime + 1h));
    EXPECT_EQ(scan.Counts.Active, 1);
    CommenceTimer(false, false);
    EXPECT_TRUE(sending.IsEnabled());
    EXPECT_EQ(sending.Interval(), 3600'000);
}

TEST_F(SendingTimerTest, ADueMailingIsSentSoonAndASendNowIsRemembered)
{
    const int task = AddTask({.NextSend = kTestTime - 1min, .Profile = testProfile});
    int found = 0;
    EXPECT_EQ(GetNextSendDelta(true, found, false), 0);
    EXPECT_EQ(found, task);
    CommenceTimer(true, true);
    EXPECT_EQ(sending.Interval(), 100);
    EXPECT_TRUE(sending.SendNowRequested);
}

TEST_F(SendingTimerTest, WhilePausedTheWaitIsTheSecondsLeftAndNeverZero)
{
    AddTask({.NextSend = kTestTime - 1min, .Profile = testProfile});
    const struct {
        std::chrono::milliseconds left;
        int seconds;
    } cases[] = {{30s, 30}, {400ms, 1}, {90500ms, 91}, {10min, 600}};
    for (const auto& c : cases) {
        TestSendingHost::Use().SetPauseAllSendingMoment(kTestTime + c.left);
        EXPECT_EQ(ScanSendingTasks(false, false).Seconds, c.seconds) << c.left.count();
    }
}

TEST_F(SendingTimerTest, QuietAndFullScansDifferOverAutomatedTasks)
{
    AddTask({.Name = "Welcome", .Type = 3, .NextSend = kTestTime - 1min, .To = "ann@example.org"});
    AddTask({.Name = "Later", .Type = 3, .NextSend = kTestTime + 1h, .To = "bob@example.org"});
    const struct {
        int rights;
        bool quiet;
        int seconds;
    } cases[] = {
        {0, false, 0},   // the automated sending delivers it at the next tick
        {0, true, -1},   // the tick's own scan starts administrator mailings only
        {5, false, -1},  // this machine never sends automated messages: nothing to wait for
    };
    for (const auto& c : cases) {
        program.MachineSendingRights = c.rights;
        const SendScan scan = ScanSendingTasks(c.quiet, false);
        EXPECT_EQ(scan.Seconds, c.seconds) << c.rights << c.quiet;
        // The full scan counts every task, unless it stopped at the one that is due.
        if (!c.quiet && c.seconds != 0) {
            EXPECT_EQ(scan.Counts.Automated, 2);
            EXPECT_EQ(scan.Counts.Outbox, 1);
            EXPECT_EQ(scan.Counts.Active, 1);
        }
    }
}

TEST_F(SendingTimerTest, WithoutSendingRightsOnlyTheUsersRequestFindsATask)
{
    AddTask({.NextSend = kTestTime - 1min, .Profile = testProfile});
    program.MachineSendingRights = -2;
    EXPECT_EQ(ScanSendingTasks(false, false).Seconds, -1);
    EXPECT_EQ(ScanSendingTasks(false, true).Seconds, 0);

    sending.Start(100);
    sending.OnTick();
    EXPECT_FALSE(sending.IsEnabled());
}

TEST_F(SendingTimerTest, AReachedLimitMakesTheTaskWaitAndTheUserIsToldWhy)
{
    TSendingProfile smtp = SmtpProfile("list@example.org");
    const int profile = SaveProfile(smtp);
    auto& limit = Instance<TSendingRestrictions>();
    limit.CountRestrictionEnabled = true;
    limit.CountRestrictionMaxRecipients = 1;
    limit.CountRestrictionPerMinutes = 60;
    IncrementSendingCountForCurrentRestrictedPeriod(MethodNumber(SendingMethod::Smtp), 1);
    AddTask({.NextSend = kTestTime - 1min, .Profile = profile});

    prompts.Expect("Reason: Max delivery count reached");
    int task = 0;
    EXPECT_GT(GetNextSendDelta(false, task, true), 0);
    EXPECT_TRUE(prompts.Shown.last().startsWith("Your message cannot be sent at this time."));
}

TEST_F(SendingTimerTest, TheTickDeliversTheDueMailing)
{
    AddMember("ann@example.org");
    const int task = AddTask({.NextSend = kTestTime - 1min, .Profile = testProfile});
    dm.DBQV.Execute(R"(UPDATE "qvn_task" SET "SendTableFile"=?, "RecipientTotal"=-1 WHERE "Index"=?)",
                    {MakeSendTableSpec({}, false), task});
    sending.Start(100);
    sending.OnTick();
    EXPECT_EQ(TaskStatusOf(task), static_cast<int>(TaskStatus::Completed));
}

TEST_F(SendingTimerTest, ASendNowWaitsForTheWindowButNotForTheUsersOwnActivity)
{
    MainWindowServices& window = Provide<ParameterServices, MainWindowServices>();
    AddMember("ann@example.org");
    const auto dueTask = [&] {
        const int task = AddTask({.NextSend = kTestTime - 1min, .Profile = testProfile});
        dm.DBQV.Execute(R"(UPDATE "qvn_task" SET "SendTableFile"=?, "RecipientTotal"=-1 WHERE "Index"=?)",
                        {MakeSendTableSpec({}, false), task});
        return task;
    };

    // Automatic work waits while the user is at work, and while another window is in front; that wait is short,
    // whatever the timer was armed with.
    const int automatic = dueTask();
    CommenceTimer(false, false);
    NoteUserActivity();
    sending.OnTick();
    EXPECT_EQ(TaskStatusOf(automatic), static_cast<int>(TaskStatus::Active));
    EXPECT_EQ(sending.Interval(), 30'000);
    ForgetUserActivity();
    window.Active = false;
    sending.OnTick();
    EXPECT_EQ(sending.Interval(), 500);
    EXPECT_EQ(TaskStatusOf(automatic), static_cast<int>(TaskStatus::Active));
    window.Active = true;
    sending.OnTick();
    ASSERT_EQ(TaskStatusOf(automatic), static_cast<int>(TaskStatus::Completed));

    // The user's Send Now, as the window that asked for it closes: the first tick finds another window active, the
    // user clicks on in the main window, and the next tick sends all the same.
    const int requested = dueTask();
    CommenceTimer(true, true);
    ASSERT_TRUE(sending.SendNowRequested);
    window.Active = false;
    sending.OnTick();
    EXPECT_TRUE(sending.SendNowRequested) << "kept for the tick that can act on it";
    EXPECT_EQ(sending.Interval(), 500);
    EXPECT_EQ(TaskStatusOf(requested), static_cast<int>(TaskStatus::Active));
    window.Active = true;
    NoteUserActivity();
    sending.OnTick();
    EXPECT_FALSE(sending.SendNowRequested);
    EXPECT_EQ(TaskStatusOf(requested), static_cast<int>(TaskStatus::Completed));
}

TEST_F(SendingTimerTest, ADeclinedDeliveryPausesTheDueTaskAndNoOther)
{
    program.ConfirmAllAutomatedActions = true;
    const int due = AddTask({.Name = "Spring news", .NextSend = kTestTime - 1min, .Profile = testProfile});
    // Added last, so the current row of the tasks table: the tick must find the due task by its number.
    const int other = AddTask({.Name = "Summer news", .NextSend = kTestTime + 1h, .Profile = testProfile});
    prompts.Expect("attempting to commence delivery of the sending task, \"Spring news\".", Answer::No);
    sending.Start(100);
    sending.OnTick();
    EXPECT_EQ(TaskStatusOf(due), static_cast<int>(TaskStatus::Paused));
    EXPECT_EQ(TaskStatusOf(other), static_cast<int>(TaskStatus::Active));
}

TEST_F(OutboxTexts, LabelsAndCounts)
{
    const struct {
        SendScanCounts counts;
        const char* label;
        bool inError;
        const char* countsText;
    } cases[] = {
        {{}, "0", false, ""},
        {{.Active = 1}, "1 Active", false, ""},
        {{.Active = 2, .RecipientSent = 50, .RecipientTotal = 200}, "2 Active (25%)", false, ""},
        {{.Active = 2, .Paused = 1}, "2 Active", false, "Active: 2, Paused: 1"},
        {{.Paused = 3, .Cancelled = 1}, "3 Paused", false, "Paused: 3, Cancelled: 1"},
        {{.Cancelled = 1}, "1 Cancelled", false, ""},
        {{.Active = 1, .Errors = 2}, "1 Active, 2 in Error", true, "Active: 1, Errors: 2"},
        {{.Paused = 1, .Errors = 1}, "1 in Error", true, "Paused: 1, Errors: 1"},
    };
    for (const auto& c : cases) {
        SendScan scan;
        scan.Counts = c.counts;
        const OutboxStatus status = BuildOutboxStatusText(scan);
        EXPECT_EQ(status.Label, c.label);
        EXPECT_EQ(status.InError, c.inError) << c.label;
        EXPECT_EQ(BuildSendCountsText(c.counts), c.countsText) << c.label;
    }

    SendScan waiting;
    waiting.Counts.Paused = 1;
    waiting.NextDeliveryText = "Next delivery 11:30 AM";
    waiting.NextIsAutomated = true;
    const OutboxStatus status = BuildOutboxStatusText(waiting);
    EXPECT_EQ(status.Label, "1 Paused.  Next delivery 11:30 AM");
    EXPECT_EQ(status.Hint, "0 Active Tasks\r\n1 Paused Tasks\r\nNext delivery 11:30 AM (Automated)");
}
