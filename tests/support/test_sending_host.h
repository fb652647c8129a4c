#pragma once

#include "platform/program_state.h"
#include "sending/sending_host.h"

#include <functional>

/// The sending layer's host of a test, answering as a program that nobody watches: the refused addresses are a
/// prompt, nobody works in the program, the pause is kept here, no node is shown and no window edits a task, except
/// where the test sets an answer here.
class TestSendingHost : public SendingHost {
public:
    std::function<bool(const QStringList& refused)> AddressFailures;
    bool RecentlyActive = false;
    int ArchivedFolderShown = 0;
    /// The windows that edit a task of each kind; unset, no window edits that kind.
    std::function<bool()> EditTaskMessage;
    std::function<bool()> EditTaskSchedule;
    std::function<bool()> EditSmsMessage;
    std::function<bool()> EditSmsSchedule;

    /// The program's SendingHost when a test or its fixture provided one of these, else a fresh one provided now.
    static TestSendingHost& Use()
    {
        if (auto* host = dynamic_cast<TestSendingHost*>(ProgramState::Current().Existing<SendingHost>()))
            return *host;
        return Provide<SendingHost, TestSendingHost>();
    }

    bool ShowAddressFailures(const QStringList& refused) override
    {
        return AddressFailures ? AddressFailures(refused) : PromptAboutRefusedAddresses(refused);
    }
    bool UserRecentlyActive() override { return RecentlyActive; }
    DateTime PauseAllSendingMoment() override { return m_pauseUntil; }
    void SetPauseAllSendingMoment(DateTime until) override { m_pauseUntil = until; }
    void ShowArchivedTasksFolder() override { ++ArchivedFolderShown; }
    bool EditsTasks(bool sms) override { return static_cast<bool>(sms ? EditSmsMessage : EditTaskMessage); }
    bool EditCurrentTaskMessage(bool sms) override
    {
        const auto& edit = sms ? EditSmsMessage : EditTaskMessage;
        return edit && edit();
    }
    bool EditCurrentTaskSchedule(bool sms) override
    {
        const auto& edit = sms ? EditSmsSchedule : EditTaskSchedule;
        return edit && edit();
    }

private:
    DateTime m_pauseUntil;
};
