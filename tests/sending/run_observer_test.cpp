/*
 * Checks how a run waits between messages, stops on request and shows its errors, with a recording
 * observer in place of the windows. The functions under test ask the observer for answers and keep
 * their decisions in the run flags and the processing state. Those last from call to call until
 * ResetSendingRunFlags, so the order of calls within a test matters.
 */
#include "foundation/settings/sending_settings.h"
#include "sending/run_observer.h"
#include "tests/support/program_test.h"

using namespace std::chrono_literals;

namespace {

/// Records what a run would have shown, and answers as the script says.
class RecordedRun : public SendingRunAlone {
public:
    // A function and not a plain value, so that a test can move the clock on each time the run
    // looks.
    std::function<bool()> Hidden = [] { return false; };
    QList<int> Countdowns;
    PacingResult CountdownResult = PacingResult::SendNow;
    QStringList ErrorWindows;
    QStringList Added;
    // Runs while the error window counts as open, which lets a test raise a second error from
    // inside it.
    std::function<ErrorWindowReply(const QString&)> OnErrorWindow = [](const QString&) { return ErrorWindowReply{}; };
    QList<RunBarState> BarStates;

    bool MainWindowHidden() override { return Hidden(); }
    // Returns at once without waiting; the seconds asked for are kept, so a test can see how much
    // delay was left.
    PacingResult RunCountdown(int seconds, bool /*allowSkip*/) override
    {
        Countdowns.append(seconds);
        return CountdownResult;
    }
    void SetProgressBarState(RunBarState state) override { BarStates.append(state); }
    ErrorWindowReply RunErrorWindow(const QString& text) override
    {
        ErrorWindows.append(text);
        return OnErrorWindow(text);
    }
    void AddToErrorWindow(const QString& text) override { Added.append(text); }
};

}  // namespace

class RunDisplayTest : public ProgramTest {
protected:
    RecordedRun& run = Provide<SendingRunObserver, RecordedRun>();
    SendingRunFlags& flags = Instance<SendingRunFlags>();
};

TEST_F(RunDisplayTest, ShortDelaysAndAHiddenMainWindowWaitWithoutTheCountdown)
{
    EXPECT_EQ(DelaySendingOfNextMessage(0, true), PacingResult::SendNow);
    const qint64 start = TickCount();
    // One second is too short for a countdown, yet the time must still pass before the message may
    // go.
    EXPECT_EQ(DelaySendingOfNextMessage(1, true), PacingResult::SendNow);
    EXPECT_GE(TickCount() - start, 1000);
    EXPECT_TRUE(run.Countdowns.isEmpty());

    // Each look at the main window lets a second go by, so that the test need not wait 30 of them.
    int looks = 0;
    run.Hidden = [&] {
        clock.Advance(1s);
        // Hidden for the first eleven looks and shown at the twelfth, in the middle of the delay.
        return ++looks < 12;
    };
    EXPECT_EQ(DelaySendingOfNextMessage(30, true), PacingResult::SendNow);
    ASSERT_EQ(run.Countdowns.size(), 1) << "the main window came back during the wait";
    // The countdown gets only the rest of the delay, less than the full 30 seconds.
    EXPECT_GT(run.Countdowns[0], 20);
    EXPECT_LT(run.Countdowns[0], 30);

    run.Countdowns.clear();
    run.Hidden = [&] {
        clock.Advance(1s);
        return true;
    };
    EXPECT_EQ(DelaySendingOfNextMessage(30, true), PacingResult::SendNow);
    EXPECT_TRUE(run.Countdowns.isEmpty());
}

TEST_F(RunDisplayTest, SkipAllSkipsTheRestOfTheRunOnly)
{
    run.CountdownResult = PacingResult::SkipAll;
    EXPECT_EQ(DelaySendingOfNextMessage(5, true), PacingResult::SendNow);
    EXPECT_TRUE(flags.SkipAllStaggering);
    // A second countdown would now answer Pause, so SendNow below proves that none was run.
    run.CountdownResult = PacingResult::Pause;
    EXPECT_EQ(DelaySendingOfNextMessage(5, true), PacingResult::SendNow);
    EXPECT_EQ(run.Countdowns.size(), 1);
    // A countdown that may not be skipped still counts down.
    EXPECT_EQ(DelaySendingOfNextMessage(5, false), PacingResult::Pause);

    ResetSendingRunFlags();
    EXPECT_EQ(DelaySendingOfNextMessage(5, true), PacingResult::Pause);
    // Three of the five calls reached the countdown: the first, the one that may not be skipped
    // and the one after the reset.
    EXPECT_EQ(run.Countdowns.size(), 3);
}

TEST_F(RunDisplayTest, StoppingAsksOnceAndSetsTheStopByte)
{
    prompts.Expect("pause delivery of your messages", Answer::No);
    EXPECT_FALSE(ConfirmStopSending(RunState::Pause));
    EXPECT_EQ(ProcessingState(), RunState::Running);
    // The bar shows paused while the question is open and goes back to normal when the user
    // declines.
    EXPECT_EQ(run.BarStates, (QList{RunBarState::Paused, RunBarState::Normal}));

    prompts.Expect("pause delivery of your messages", Answer::Yes);
    EXPECT_TRUE(ConfirmStopSending(RunState::Pause));
    EXPECT_EQ(ProcessingState(), RunState::Pause);
    // A second press before the loop stops asks nothing and leaves the bar paused.
    EXPECT_TRUE(ConfirmStopSending(RunState::Pause));
    EXPECT_EQ(run.BarStates.last(), RunBarState::Paused);

    // A run already set to pause can still be cancelled, but that is a new question.
    prompts.Expect("cancel delivery of your messages", Answer::Yes);
    EXPECT_TRUE(ConfirmStopSending(RunState::Cancel));
    EXPECT_EQ(ProcessingState(), RunState::Cancel);

    ResetSendingRunFlags();
    // Where pausing is not allowed, a request to pause turns into a cancel, in the question as
    // well as in the resulting state.
    flags.AllowPause = false;
    prompts.Expect("cancel delivery of your messages", Answer::Yes);
    EXPECT_TRUE(ConfirmStopSending(RunState::Pause));
    EXPECT_EQ(ProcessingState(), RunState::Cancel);
}

TEST_F(RunDisplayTest, AnErrorDuringTheErrorWindowJoinsIt)
{
    // Raises an error while the first window is open. It must be added to that window, not open
    // another one on top.
    run.OnErrorWindow = [&](const QString&) {
        ShowSendError("second", true);
        return ErrorWindowReply{.Abort = true};
    };
    ShowSendError("first", true);
    EXPECT_EQ(run.ErrorWindows, QStringList{"first"});
    EXPECT_EQ(run.Added, QStringList{"second"});
    EXPECT_EQ(run.BarStates, QList{RunBarState::Error});
    // Abort in the reply cancels the whole run.
    EXPECT_EQ(ProcessingState(), RunState::Cancel);
    EXPECT_FALSE(flags.ErrorWindowOpen);

    bool ownBar = false;
    run.OnErrorWindow = [](const QString&) { return ErrorWindowReply{}; };
    // A caller that brings its own bar function replaces the observer's, so BarStates keeps its
    // single entry.
    ShowSendError("third", true, [&] { ownBar = true; });
    EXPECT_TRUE(ownBar);
    EXPECT_EQ(run.BarStates.size(), 1);

    prompts.Expect("plain box");
    // False asks for an ordinary message box, which arrives as a prompt and not through the
    // observer.
    ShowSendError("plain box", false);
}

TEST_F(RunDisplayTest, HidingErrorsLastsForTheRunOrForGood)
{
    run.OnErrorWindow = [](const QString&) { return ErrorWindowReply{.Choice = ErrorWindowChoice::HideForTask}; };
    ShowSendError("one", true);
    ShowSendError("two", true);
    // Hiding for the task also covers the plain box: no prompt is expected here.
    ShowSendError("three", false);
    EXPECT_EQ(run.ErrorWindows, QStringList{"one"});

    ResetSendingRunFlags();
    run.OnErrorWindow = [](const QString&) { return ErrorWindowReply{.Choice = ErrorWindowChoice::NeverShow}; };
    ShowSendError("next run", true);
    EXPECT_FALSE(Instance<TSendingSettings>().ShowSendingErrors);
    // The reset clears what belongs to one run, but NeverShow was written to the settings and
    // still holds.
    ResetSendingRunFlags();
    ShowSendError("never", true);
    EXPECT_EQ(run.ErrorWindows, (QStringList{"one", "next run"}));
}
