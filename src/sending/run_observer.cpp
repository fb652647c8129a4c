/*
 * Settles what a run does between messages, on a wish to stop and on an error, and asks the
 * observer only for what flags and settings leave open. A stop goes into ProcessingState();
 * choices that outlast one window go into SendingRunFlags or the sending settings, where later
 * calls read them. ResetSendingRunFlags has to come before a new run, or "Skip All" and hidden
 * errors would carry over from the last one.
 */
#include "sending/run_observer.h"

#include "foundation/debug_log.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/sending_settings.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"

using namespace std::chrono_literals;

namespace {

SendingRunObserver& Observer()
{
    return Instance<SendingRunObserver>();
}

SendingRunFlags& Flags()
{
    return Instance<SendingRunFlags>();
}

/// Sleeps second by second while the main window is hidden; gives the seconds that are left when it is shown again.
int SleepWhileHidden(int seconds)
{
    // If the window is visible at the start, as with a one-second delay, shownAgain stays false
    // and the whole time is slept.
    const bool wasHidden = Observer().MainWindowHidden();
    while (seconds > 0) {
        const qint64 end = TickCount() + 1000;
        bool shownAgain = false;
        WaitUntil(
            [&] {
                shownAgain = wasHidden && !Observer().MainWindowHidden();
                return shownAgain || TickCount() >= end;
            },
            1100ms);
        // The second under way is not deducted: shown again during the third second of 10, the
        // answer is 8.
        if (shownAgain)
            return seconds;
        --seconds;
    }
    return 0;
}

}  // namespace

void SendingWindowSettings::Load(const IniFile& ini)
{
    SendLogDlgHeight = std::max(IniReadInt(ini, "Defaults", "SendLogDlgHeight", 0), 0);
}

void SendingWindowSettings::Save(IniFile& ini) const
{
    IniWriteInt(ini, "Defaults", "SendLogDlgHeight", SendLogDlgHeight);
}

void ResetSendingRunFlags()
{
    ProcessingState() = RunState::Running;
    SendingRunFlags& flags = Flags();
    flags.SkipAllStaggering = false;
    flags.HideErrorsForTask = false;
}

bool DisplayPace::Due(bool force)
{
    const qint64 now = TickCount();
    if (!force && m_last && now - *m_last < kIntervalMs)
        return false;
    // Moves on only when figures go through: calls at 0, 100, 200 and 300 ms let the first and the
    // last pass.
    m_last = now;
    return true;
}

PacingResult DelaySendingOfNextMessage(int seconds, bool allowSkip)
{
    constexpr char kTag[] = "DelaySendingOfNextMessage";
    if (seconds <= 0)
        return PacingResult::SendNow;
    if (allowSkip && Flags().SkipAllStaggering) {
        AddToDebugLog(kTag, "FSkipAllStaggering is TRUE");
        return PacingResult::SendNow;
    }

    // One second is too short for a window. After a hidden wait, a rest above zero goes on in the
    // countdown.
    if (Observer().MainWindowHidden() || seconds <= 1) {
        seconds = SleepWhileHidden(seconds);
        if (seconds == 0)
            return PacingResult::SendNow;
    }

    PacingResult result = Observer().RunCountdown(seconds, allowSkip);
    AddToDebugLog(kTag, "Result: %d", static_cast<int>(result));
    // SkipAll ends here as a flag and SendNow; Abort and Pause are handed on, and the stop byte is
    // left to the caller.
    if (result == PacingResult::SkipAll) {
        Flags().SkipAllStaggering = true;
        AddToDebugLog(kTag, "SET SkipAllStaggering to TRUE");
        result = PacingResult::SendNow;
    }
    return result;
}

bool ConfirmStopSending(RunState wanted)
{
    // Done before the question, so that the text asked and the state set agree.
    if (wanted == RunState::Pause && !Flags().AllowPause)
        wanted = RunState::Cancel;
    if (wanted == RunState::Running)
        return false;

    Observer().SetProgressBarState(RunBarState::Paused);
    if (ProcessingState() != wanted) {
        const bool yes =
            wanted == RunState::Pause
                ? Confirm("Are you sure you want to pause delivery of your messages?\r\n\r\nNote: You can restart the "
                          "task later in the Sending Tasks dialog")
                : Confirm("Are you sure you want to cancel delivery of your messages?");
        if (yes) {
            AddToDebugLog("dlgSendProgress.btnCancelClick", "New State=%d", static_cast<int>(wanted));
            ProcessingState() = wanted;
        }
    }
    // After a No the bar recovers only if no earlier stop stands; such a stop still makes the
    // answer true.
    if (ProcessingState() == RunState::Running)
        Observer().SetProgressBarState(RunBarState::Normal);
    return ProcessingState() != RunState::Running;
}

void ShowSendError(const QString& text, bool dialog, const std::function<void()>& markBarFailed)
{
    SendingRunFlags& flags = Flags();
    TSendingSettings& settings = Instance<TSendingSettings>();
    if (flags.HideErrorsForTask || !settings.ShowSendingErrors)
        return;
    if (!dialog) {
        ShowError(text);
        return;
    }
    // The window runs its own event loop, in which a further error can arrive: it joins the open window.
    if (flags.ErrorWindowOpen) {
        Observer().AddToErrorWindow(text);
        return;
    }

    if (markBarFailed)
        markBarFailed();
    else
        Observer().SetProgressBarState(RunBarState::Error);

    const ErrorWindowReply reply = [&] {
        const ScopedValue open(flags.ErrorWindowOpen, true);
        return Observer().RunErrorWindow(text);
    }();
    if (reply.Abort)
        ProcessingState() = RunState::Cancel;
    // Applied even with an abort. HideForTask lasts until the flags are reset, while NeverShow
    // changes the setting itself.
    if (reply.Choice == ErrorWindowChoice::HideForTask)
        flags.HideErrorsForTask = true;
    else if (reply.Choice == ErrorWindowChoice::NeverShow)
        settings.ShowSendingErrors = false;
}
