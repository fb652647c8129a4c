#pragma once

#include "sending/sending_host.h"

// The program's answers to what the sending layer asks of the layers above it.

/// The refused addresses' window, the task windows, and the main window's activity, pause and node of archived
/// tasks. ConnectWindows provides it.
class ProgramSendingHost : public SendingHost {
public:
    bool ShowAddressFailures(const QStringList& refused) override;
    bool UserRecentlyActive() override;
    DateTime PauseAllSendingMoment() override { return m_pauseUntil; }
    void SetPauseAllSendingMoment(DateTime until) override { m_pauseUntil = until; }
    void ShowArchivedTasksFolder() override;
    bool EditsTasks(bool) override { return true; }
    bool EditCurrentTaskMessage(bool sms) override;
    bool EditCurrentTaskSchedule(bool sms) override;

private:
    /// The main window keeps the pause for as long as the program runs.
    DateTime m_pauseUntil;
};
