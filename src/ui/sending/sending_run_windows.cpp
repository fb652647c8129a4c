#include "ui/sending/sending_run_windows.h"

#include "foundation/prompts.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/sending/send_error_dialog.h"
#include "ui/sending/send_log_window.h"
#include "ui/sending/send_progress_window.h"
#include "ui/sending/stagger_dialog.h"

#include <QApplication>
#include <QMainWindow>

SendingRunWindows::~SendingRunWindows()
{
    delete m_log;
    delete m_progress;
}

SendProgressWindow* SendingRunWindows::ProgressWindow() const
{
    return m_progress;
}

SendErrorDialog* SendingRunWindows::ErrorWindow() const
{
    return m_error;
}

SendLogWindow* SendingRunWindows::LogWindow() const
{
    return m_log;
}

bool SendingRunWindows::MainWindowHidden()
{
    if (MainWindowIsHidden)
        return MainWindowIsHidden();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && (window->isMinimized() || window->isHidden()))
            return true;
    return false;
}

QWidget* SendingRunWindows::Owner() const
{
    if (m_progress && m_progress->isVisible())
        return m_progress;
    return DialogOwner();
}

PacingResult SendingRunWindows::RunCountdown(int seconds, bool allowSkip)
{
    return ShowStaggerDialog(seconds, allowSkip, Owner());
}

void SendingRunWindows::OpenProgress()
{
    delete m_progress;
    m_progress = new SendProgressWindow;
    m_progress->SetShowRecipients(ShowTaskRecipients);
    m_progress->OnShowLog = [this] { ShowSendLogWindow(); };
    if (!MainWindowHidden())
        m_progress->show();
}

void SendingRunWindows::UpdateProgress(const SendProgressDisplay& display)
{
    if (!m_progress)
        return;
    if (!m_progress->isVisible() && !MainWindowHidden())
        m_progress->show();
    m_progress->ShowFigures(display);
}

void SendingRunWindows::SetProgressBarState(RunBarState state)
{
    if (m_progress)
        m_progress->SetBarState(state);
}

void SendingRunWindows::CloseProgress()
{
    delete m_progress;
}

ErrorWindowReply SendingRunWindows::RunErrorWindow(const QString& text)
{
    if (RunIsUnattended()) {
        LogUnseenPrompt(text, "Continue Sending");
        return {};
    }
    SendErrorDialog dialog(text, Owner());
    dialog.SetShowRecipients(ShowTaskRecipients);
    m_error = &dialog;
    dialog.exec();
    return dialog.Reply();
}

void SendingRunWindows::AddToErrorWindow(const QString& text)
{
    if (m_error)
        m_error->AddError(text);
}

void SendingRunWindows::ShowSendLogWindow()
{
    if (!m_log) {
        m_log = new SendLogWindow;
        if (m_progress && m_progress->isVisible())
            m_log->PlaceBelow(*m_progress);
    }
    m_log->show();
    m_log->raise();
}

void SendingRunWindows::CloseSendLogWindow()
{
    if (m_log)
        m_log->hide();
    delete m_log;
}

void SendingRunWindows::AddSendLogLine(const QString& line)
{
    if (m_log)
        m_log->AddLine(line);
}
