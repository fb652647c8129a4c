/*
 * Tests the progress window, the application title and the status bar display that report a long
 * operation. UpdateProgress opens the window when needed and returns whether to go on;
 * HideProgress removes the window and restores the title. The tests move the clock by a second
 * before later updates whose effect they look at, so time passes without real waiting.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/application_title.h"
#include "ui/controls/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

using namespace std::chrono_literals;

class ProgressWindowTest : public ProgramTest {
protected:
    WindowProgressView& view = Provide<ProgressView, WindowProgressView>();

    // Asks the view anew on each call, because there is no window before the first update that
    // opens one, nor after HideProgress.
    ProgressWindow& Window()
    {
        EXPECT_NE(view.Window(), nullptr);
        return *view.Window();
    }
};

TEST(ApplicationTitle, BelongsToTheProgramSoThatAFreshOneStartsPlain)
{
    {
        // The title goes with this object at the end of the block, so the next state starts from
        // the plain name.
        const ProgramState first;
        SetApplicationTitle("Quorvane (Sending - 5%)");
        EXPECT_EQ(ApplicationTitle(), "Quorvane (Sending - 5%)");
    }
    const ProgramState second;
    EXPECT_EQ(ApplicationTitle(), "Quorvane");
}

TEST_F(ProgressWindowTest, ShowsTheStepItsShareAndThePercentageInTheTitle)
{
    // An operation of a single step opens no window.
    ShowProgress({.Message = "one step only", .Position = 1, .Total = 1});
    EXPECT_EQ(view.Window(), nullptr);

    EXPECT_TRUE(UpdateProgress({.Caption = "Importing", .Message = "anna@example.com", .Position = 1, .Total = 4}));
    WindowDriver window(Window());
    EXPECT_EQ(window.Find<QLabel>("lblmessage").text(), "anna@example.com");
    // Position 1 of 4 is 25 percent, and the title takes the same number.
    EXPECT_EQ(window.Find<QProgressBar>("pbrProgress").value(), 25);
    EXPECT_EQ(Window().windowTitle(), "Importing");
    EXPECT_EQ(ApplicationTitle(), "Quorvane (Importing - 25%)");

    clock.Advance(1s);
    SetProgressError();
    EXPECT_EQ(Window().GetBarState(), ProgressWindow::BarState::Error);
    // A total of 0 gives no share to work out, so the bar stays at 25 while the error state is
    // cleared.
    UpdateProgress({.Caption = "Importing", .Message = "counting", .Total = 0});
    EXPECT_EQ(window.Find<QProgressBar>("pbrProgress").value(), 25);
    EXPECT_EQ(Window().GetBarState(), ProgressWindow::BarState::Normal);

    HideProgress();
    EXPECT_EQ(view.Window(), nullptr);
    EXPECT_EQ(ApplicationTitle(), "Quorvane");
}

TEST_F(ProgressWindowTest, CancelAsksFirstAndStopsTheOperationOnYes)
{
    const ProgressScope scope;
    ASSERT_TRUE(UpdateProgress({.Message = "working", .Total = 10}));
    WindowDriver window(Window());

    prompts.Expect("Are you sure you want to cancel processing?", Answer::No);
    window.Click("btnCancelProgress");
    EXPECT_EQ(prompts.Beeps, 1);
    EXPECT_EQ(Window().GetBarState(), ProgressWindow::BarState::Normal);
    // After No the operation is told to go on; after Yes, below, the same call returns false.
    EXPECT_TRUE(UpdateProgress({.Total = 10}));

    prompts.Expect("Are you sure you want to cancel processing?", Answer::Yes);
    // Cancelling the window leads to the same question as the button.
    window.Cancel();
    EXPECT_EQ(Window().GetBarState(), ProgressWindow::BarState::Paused);
    EXPECT_FALSE(UpdateProgress({.Total = 10}));
}

TEST_F(ProgressWindowTest, AWindowOpenedWithoutCancelKeepsItDisabled)
{
    const ProgressScope scope;
    ShowProgress({.Message = "upgrading", .Total = 10, .AnimationID = 0});
    clock.Advance(1s);
    // This update doesn't ask for a disabled button, yet the choice made when the window was
    // opened still holds.
    UpdateProgress({.Message = "still upgrading", .Total = 10});
    WindowDriver window(Window());
    EXPECT_FALSE(window.Find<QPushButton>("btnCancelProgress").isEnabled());
    EXPECT_FALSE(window.Find<QLabel>("aniProgress").isVisible());
    // No question is queued here: with the button disabled, cancelling the window has no effect.
    window.Cancel();
    EXPECT_FALSE(ProcessingCancelled());
}

TEST_F(ProgressWindowTest, StaysOutOfSightWhileTheMainWindowIsHidden)
{
    view.MainWindowHidden = [] { return true; };
    const ProgressScope scope;
    UpdateProgress({.Message = "in the tray", .Total = 10});
    EXPECT_FALSE(Window().isVisible());
    view.MainWindowHidden = [] { return false; };
    // The main window's state is looked at during an update, so the window appears with the next
    // one, not by itself.
    clock.Advance(1s);
    UpdateProgress({.Message = "back", .Total = 10});
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(ProgressWindowTest, ASearchShowsItsShareInTheStatusBarAndTheTitle)
{
    SetApplicationTitle("Quorvane");
    QStatusBar statusBar;
    statusBar.showMessage("Ready");
    view.SetStatusBar(&statusBar);

    ShowStatusProgress(40, 100);
    EXPECT_EQ(statusBar.currentMessage(), " Searching - 40%");
    EXPECT_EQ(statusBar.findChild<QProgressBar*>("pbrStatusProgress")->value(), 40);
    EXPECT_EQ(ApplicationTitle(), "Quorvane (Searching - 40%)");

    HideStatusProgress();
    // The earlier "Ready" does not come back; the message is left empty.
    EXPECT_EQ(statusBar.currentMessage(), "");
    EXPECT_EQ(ApplicationTitle(), "Quorvane");
}
