#pragma once

#include <QString>

// What a delivery run shares with the windows that watch it: the stop request, which the progress window, the
// pacing countdown, the error window and the bulk senders set and every loop reads, and the windows themselves,
// reached through DeliveryView.

/// The stop request of the running delivery. Stored in one byte, which every sending loop reads.
enum DeliveryStop : quint8 { kKeepSending = 0, kPauseSending = 1, kAbortSending = 2 };

/// The results of the pacing countdown.
enum PacingResult : int { kPacingSendNow = 1, kPacingAbort = 2, kPacingPause = 111 };

/// The program's one run state: Instance<DeliveryControl>().
struct DeliveryControl {
    /// 0 running, 1 pause requested, 2 abort requested.
    quint8 SendCancelled = kKeepSending;
    /// The progress windows offer "Pause Sending" only when set.
    bool AllowPause = true;
    /// "Skip All" was chosen in this run's countdown.
    bool SkipAllStaggering = false;
    /// "Don't show for this task" was chosen in this run's error window.
    bool HideErrorsForTask = false;
};

quint8& SendCancelled();

/// The figures of the progress window.
struct DeliveryProgress {
    QString Task;
    QString SubjectLabel;  ///< "Subject:" or "Name:".
    QString Subject;
    QString Status;
    QString Count;  ///< "42% (21 of 50)".
    int Percent = 0;
    QString TimeTaken;
    QString Remaining;
    QString Speed;
    QString SuccessRate;
};

/// The progress window, the pacing countdown, the error window and the live log of a delivery run. This default
/// stands for a program that nobody watches: it shows nothing, waits out the countdown, and tells errors through the
/// prompts.
class DeliveryView {
public:
    virtual ~DeliveryView() = default;

    virtual void OpenProgress(bool /*visible*/) {}
    virtual void UpdateProgress(const DeliveryProgress& /*progress*/) {}
    virtual void CloseProgress() {}

    /// Waits the seconds before the next message: kPacingSendNow, kPacingAbort or kPacingPause.
    virtual int DelaySendingOfNextMessage(int seconds, bool allowSkip);
    /// What the "Pause Sending" (kPauseSending) or "Abort Sending" (kAbortSending) button does: asks, and sets the
    /// stop request when the user agrees and it is not set already.
    virtual void RequestStop(quint8 state);
    /// The sending-error window (dialog) or a plain error message; nothing while errors are hidden.
    virtual void ShowSendError(const QString& text, bool dialog);

    /// The summary window after a task: status 0 completed, 1 completed with failures, 2 not completed.
    virtual void ShowSendingSummaryWindow(int /*status*/, const QString& /*text*/) {}

    virtual void AddLogLine(const QString& /*line*/) {}
    virtual void CloseLogWindow() {}
};
