#pragma once

#include "sending/run_observer.h"

#include <QPointer>

#include <functional>

class QWidget;
class SendErrorDialog;
class SendLogWindow;
class SendProgressWindow;

/// The windows of a delivery run: the program's SendingRunObserver.
class SendingRunWindows : public SendingRunObserver {
public:
    ~SendingRunWindows() override;

    /// Whether the main window is minimised or in the tray; without it, a main window that is minimised or hidden.
    std::function<bool()> MainWindowIsHidden;
    /// Opens the properties of the running task on its recipients; "View Recipients" is hidden without it.
    std::function<void()> ShowTaskRecipients;

    bool MainWindowHidden() override;
    PacingResult RunCountdown(int seconds, bool allowSkip) override;

    void OpenProgress() override;
    void UpdateProgress(const SendProgressDisplay& display) override;
    void SetProgressBarState(RunBarState state) override;
    void CloseProgress() override;

    ErrorWindowReply RunErrorWindow(const QString& text) override;
    void AddToErrorWindow(const QString& text) override;

    void ShowSendLogWindow() override;
    void CloseSendLogWindow() override;
    void AddSendLogLine(const QString& line) override;

    SendProgressWindow* ProgressWindow() const;
    SendErrorDialog* ErrorWindow() const;
    SendLogWindow* LogWindow() const;

private:
    /// The window that the run's dialogs belong to: the progress window while it shows.
    QWidget* Owner() const;

    QPointer<SendProgressWindow> m_progress;
    QPointer<SendErrorDialog> m_error;
    QPointer<SendLogWindow> m_log;
};
