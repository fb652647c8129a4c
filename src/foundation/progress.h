#pragma once

#include <QString>

// How a long operation reports its progress and learns that the user has cancelled it:
//
//     const ProgressScope progress;
//     for (...)
//         if (!UpdateProgress({.Caption = "Importing", .Message = name, .Position = ++done, .Total = count}))
//             break;

/// The one stop signal, shared by the progress window and the sending windows.
enum class RunState { Running = 0, Pause = 1, Cancel = 2 };
RunState& ProcessingState();

bool ProcessingCancelled();
void SetProcessingCancelled(bool cancelled);

struct ProgressStep {
    QString Caption;
    QString Message;
    qint64 Position = 0;
    qint64 Total = 0;           ///< 0 leaves the bar as it is; 1 shows nothing at all.
    int AnimationID = 1001;     ///< 0 for no picture. It counts only for the step that opens the display.
    bool ForceProcess = false;  ///< Handles the waiting events at once when the step is shown.
};

/// Shows a step, at most one a second, and lets events through. The display that this opens has no usable Cancel.
void ShowProgress(const ProgressStep& step);
/// The same with a Cancel button; false once the user has cancelled. Opening the display clears an earlier cancel.
bool UpdateProgress(const ProgressStep& step);
/// Whether a step would be shown now. A tight loop asks this before it builds a message, and lets events through
/// by doing so; it must still test ProcessingCancelled.
bool ProgressDue();
void HideProgress(bool beep = false);
bool IsProgressShown();
/// Marks the bar when a step has failed but the work goes on.
void SetProgressError();
/// Beeps when the user wants that at the end of slow operations.
void BeepOnCompletion();

/// Hides the progress display on every way out of a block.
class ProgressScope {
public:
    enum Ending { Quietly, WithBeep };

    explicit ProgressScope(Ending ending = Quietly) : m_ending(ending) {}
    ~ProgressScope() { HideProgress(m_ending == WithBeep); }
    Q_DISABLE_COPY_MOVE(ProgressScope)

private:
    Ending m_ending;
};

/// The lighter display of searches and filters, in the status bar; also at most once a second.
void ShowStatusProgress(qint64 position, qint64 total);
void HideStatusProgress();

/// The side that shows progress. The default shows nothing.
class ProgressView {
public:
    virtual ~ProgressView() = default;

    virtual void Open(bool /*allowCancel*/, int /*animationID*/) {}
    /// The percentage is -1 when the total is not known.
    virtual void Update(const QString& /*caption*/, const QString& /*message*/, int /*percent*/) {}
    virtual void ShowErrorState() {}
    virtual void Close() {}

    virtual void ShowStatus(int /*percent*/) {}
    virtual void HideStatus() {}

    /// A search shows its percentage in the caption of the window that was active when it started: the first call
    /// takes that window and gives its caption, which the second restores at the end (or, with no window taken,
    /// sets on the active one).
    virtual QString ActiveWindowCaption() { return {}; }
    virtual void SetActiveWindowCaption(const QString& /*caption*/) {}
};
