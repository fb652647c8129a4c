#pragma once

#include "foundation/ini_file.h"
#include "foundation/progress.h"

#include <QString>

#include <functional>
#include <optional>

// What a delivery run shows while it works: the pacing countdown between messages, its progress window, the
// sending-error window and the live send log. The run calls the routines at the end of this file; they decide what
// is shown and ask the program's SendingRunObserver, whose windows live in the ui layer, to show it. The default
// observer stands for a program that nobody watches: it shows nothing.
//
// The run learns that the user wants to stop through ProcessingState() (foundation/progress.h), the one stop byte of
// the program: Running, Pause or Cancel. Every window of the run sets it only through ConfirmStopSending.

/// What the pacing countdown gives. The values are the countdown window's results.
enum class PacingResult { SendNow = 1, Abort = 2, SkipAll = 8, Pause = 111 };

/// The state of one run that its windows read and change: Instance<SendingRunFlags>().
struct SendingRunFlags {
    bool AllowPause = true;          ///< "Pause Sending" is offered.
    bool SkipAllStaggering = false;  ///< The user chose "Skip All" in the countdown.
    bool HideErrorsForTask = false;  ///< The user chose "Don't show for this task" in the error window.
    bool ErrorWindowOpen = false;    ///< An error window is up; further errors are added to it.
};

/// What the run's windows keep in the settings file (section Defaults): Instance<SendingWindowSettings>().
struct SendingWindowSettings {
    int SendLogDlgHeight = 0;  ///< 0 keeps the log window's own height.

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

/// Starts a run afresh: no stop request, countdowns and error windows as the settings want them.
void ResetSendingRunFlags();

/// Lets a run's figures through to its window no more often than a person can read them: a run sends thousands of
/// messages a second, and a window that is told each of them spends the run laying itself out. The first figures go
/// through at once, and the run forces its last ones through, so that the window ends on the exact counts.
class DisplayPace {
public:
    static constexpr qint64 kIntervalMs = 250;

    /// True when the figures are to be shown now; showing them is then up to the caller.
    bool Due(bool force = false);
    /// The next figures go through, whenever they come.
    void Reset() { m_last.reset(); }

private:
    std::optional<qint64> m_last;
};

/// The labels of the progress window. A field that is not set keeps what the window shows.
struct SendProgressDisplay {
    std::optional<QString> Task;
    std::optional<QString> Status;
    std::optional<QString> SendCount;  ///< "25% (1 of 4)".
    std::optional<QString> TimeTaken;
    std::optional<QString> TimeRemaining;
    std::optional<QString> SendSpeed;
    std::optional<QString> SubjectCaption;  ///< "Subject:" or "Name:".
    std::optional<QString> Subject;
    std::optional<QString> SuccessRate;
    std::optional<int> Percent;  ///< The bar's position, 0 to 100.
    std::optional<QString> ApplicationTitle;
};

/// What the user chose in the error window.
enum class ErrorWindowChoice { AlwaysShow = 0, HideForTask = 1, NeverShow = 2 };
struct ErrorWindowReply {
    bool Abort = false;
    ErrorWindowChoice Choice = ErrorWindowChoice::AlwaysShow;
};

enum class RunBarState { Normal, Error, Paused };

class SendingRunAlone;

/// The side that shows a run: its countdown, progress, error and send-log windows. The program provides the windows
/// (SendingRunWindows, which ConnectWindows provides); until then, and in a program of this layer alone,
/// SendingRunAlone answers. Each routine here is called on the GUI thread, between recipients.
class SendingRunObserver {
public:
    using Standby = SendingRunAlone;

    virtual ~SendingRunObserver() = default;

    /// The main window is minimised or in the tray: the countdown then waits without a window.
    virtual bool MainWindowHidden() = 0;
    /// Shows the countdown window modally and gives its result; skipping offers "Skip Delay", "Skip All" and the
    /// seconds field.
    virtual PacingResult RunCountdown(int seconds, bool allowSkip) = 0;

    /// The progress window of the recipient loop. Opening shows it unless the main window is hidden.
    virtual void OpenProgress() = 0;
    virtual void UpdateProgress(const SendProgressDisplay& display) = 0;
    virtual void SetProgressBarState(RunBarState state) = 0;
    virtual void CloseProgress() = 0;

    /// Shows the error window modally. While it is up, ShowSendError adds further texts through
    /// AddToErrorWindow.
    virtual ErrorWindowReply RunErrorWindow(const QString& text) = 0;
    virtual void AddToErrorWindow(const QString& text) = 0;

    /// The live send log, below the progress window. Lines are added whether it is open or not.
    virtual void ShowSendLogWindow() = 0;
    virtual void CloseSendLogWindow() = 0;
    virtual void AddSendLogLine(const QString& line) = 0;
};

/// A run that nobody watches: the main window counts as hidden, so that no countdown waits; nothing is shown, and an
/// error acts as "Continue Sending".
class SendingRunAlone : public SendingRunObserver {
public:
    bool MainWindowHidden() override { return true; }
    PacingResult RunCountdown(int, bool) override { return PacingResult::SendNow; }
    void OpenProgress() override {}
    void UpdateProgress(const SendProgressDisplay&) override {}
    void SetProgressBarState(RunBarState) override {}
    void CloseProgress() override {}
    ErrorWindowReply RunErrorWindow(const QString&) override { return {}; }
    void AddToErrorWindow(const QString&) override {}
    void ShowSendLogWindow() override {}
    void CloseSendLogWindow() override {}
    void AddSendLogLine(const QString&) override {}
};

/// Waits the seconds between two messages: in the countdown window, or without one while the main window is
/// hidden. Gives SendNow, Abort or Pause ("Skip All" gives SendNow and skips every later countdown of the run).
PacingResult DelaySendingOfNextMessage(int seconds, bool allowSkip);

/// What "Abort Sending" and "Pause Sending" do, in the progress windows, and what the run does with the countdown's
/// Abort and Pause: ask, and on Yes set the stop byte. A state already set is not asked again; a pause where pausing
/// is not allowed is an abort. True when the run is to stop.
bool ConfirmStopSending(RunState wanted);

/// Tells the user of a sending error: a plain error box, or with dialog the error window, which an earlier error
/// may already hold open. Nothing is shown while errors are hidden for the run or switched off in the settings.
/// markBarFailed puts a bulk sender's own bar into its error state; without it the progress window's bar goes there.
void ShowSendError(const QString& text, bool dialog, const std::function<void()>& markBarFailed = {});
