/*
 * Limits how often a long operation redraws its progress, and carries the user's cancel back to
 * it. ShowProgress and UpdateProgress both go through DisplayProgress, which opens the view on the
 * first step, updates it when a second has passed and lets events in, so that a press of Cancel
 * can reach the shared run state. HideProgress ends the display but leaves that state alone, so a
 * caller can still ask afterwards whether it was cancelled.
 */
#include "foundation/progress.h"

#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/splash_screen.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <algorithm>
#include <optional>

namespace {

/// Lets one update a second through.
class Throttle {
public:
    // Asking does not use up the turn; Pass does.
    bool Due() const { return !m_last || TickCount() - *m_last >= 1000; }
    bool Pass()
    {
        if (!Due())
            return false;
        m_last = TickCount();
        return true;
    }

private:
    std::optional<qint64> m_last;
};

// Shared by the whole program. The two throttles are separate so that the status bar does not take
// the window's turn.
struct Progress {
    RunState State = RunState::Running;
    bool Shown = false;
    Throttle Window;
    Throttle StatusBar;
};

int Percent(qint64 position, qint64 total)
{
    // Multiplies before dividing, as whole numbers would otherwise give 0 until the end: 3 of 7
    // gives 42. A position past the total gives 100.
    return total > 0 ? static_cast<int>(std::clamp<qint64>(position, 0, total) * 100 / total) : -1;
}

void DisplayProgress(const ProgressStep& step, bool allowCancel)
{
    if (step.Total == 1)
        return;

    Progress& progress = Instance<Progress>();
    // The turn is taken once and kept, because a second Pass in the same step would fail.
    const bool due = progress.Window.Pass();
    if (due)
        HideSplashScreen();
    // Even when the window must wait for its turn, an earlier operation's cancel must not stop this one.
    if (!std::exchange(progress.Shown, true)) {
        SetProcessingCancelled(false);
        Instance<ProgressView>().Open(allowCancel, step.AnimationID);
    }
    if (due)
        Instance<ProgressView>().Update(step.Caption, step.Message, Percent(step.Position, step.Total));

    if (due && step.ForceProcess)
        ProcessEvents();
    else
        LetEventsThrough();
}

}  // namespace

RunState& ProcessingState()
{
    return Instance<Progress>().State;
}

bool ProcessingCancelled()
{
    return ProcessingState() == RunState::Cancel;
}

void SetProcessingCancelled(bool cancelled)
{
    // Clearing a cancel also ends a pause.
    ProcessingState() = cancelled ? RunState::Cancel : RunState::Running;
}

void ShowProgress(const ProgressStep& step)
{
    DisplayProgress(step, false);
}

bool UpdateProgress(const ProgressStep& step)
{
    DisplayProgress(step, true);
    // Read after the events have been let through, so a cancel that arrives during this step
    // counts at once.
    return !ProcessingCancelled();
}

bool ProgressDue()
{
    LetEventsThrough();
    // True while nothing is shown, so that the first step gets to open the display.
    return !IsProgressShown() || Instance<Progress>().Window.Due();
}

void HideProgress(bool beep)
{
    HideSplashScreen();
    // The exchange makes a repeated call harmless: the view is closed once for each opening.
    if (std::exchange(Instance<Progress>().Shown, false))
        Instance<ProgressView>().Close();
    if (beep)
        BeepOnCompletion();
}

bool IsProgressShown()
{
    return Instance<Progress>().Shown;
}

void SetProgressError()
{
    if (IsProgressShown())
        Instance<ProgressView>().ShowErrorState();
}

void BeepOnCompletion()
{
    if (Instance<TDatabaseSettings>().BeepOnCompletingSlowOperation)
        Beep();
}

void ShowStatusProgress(qint64 position, qint64 total)
{
    // The total is tested first so that a single-item run does not use up the turn. An unknown
    // total, -1 from Percent, is shown as 0.
    if (total != 1 && Instance<Progress>().StatusBar.Pass())
        Instance<ProgressView>().ShowStatus(std::max(0, Percent(position, total)));
}

void HideStatusProgress()
{
    Instance<ProgressView>().HideStatus();
}
