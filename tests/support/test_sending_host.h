#pragma once

#include "platform/program_state.h"
#include "sending/sending_host.h"

#include <functional>

/// The sending layer's host of a test: the layer's own answers, except those that the test sets here.
class TestSendingHost : public SendingAlone {
public:
    std::function<bool(const QStringList& refused)> AddressFailures;
    bool RecentlyActive = false;
    int ArchivedFolderShown = 0;
    std::function<bool(const TSmtpAddress& address, const QString& group)> GroupAdmin;
    /// The windows that edit a task of each kind; unset, no window edits that kind.
    std::function<bool()> EditTaskMessage;
    std::function<bool()> EditTaskSchedule;
    std::function<bool()> EditSmsMessage;
    std::function<bool()> EditSmsSchedule;

    /// The program's SendingHost when a test or its fixture provided one, else a fresh one provided now.
    static TestSendingHost& Use()
    {
        if (auto* host = dynamic_cast<TestSendingHost*>(&SendingLayerHost()))
            return *host;
        return Provide<SendingHost, TestSendingHost>();
    }

    bool ShowAddressFailures(const QStringList& refused) override
    {
        return AddressFailures ? AddressFailures(refused) : SendingAlone::ShowAddressFailures(refused);
    }
    bool UserRecentlyActive() override { return RecentlyActive; }
    void ShowArchivedTasksFolder() override { ++ArchivedFolderShown; }
    bool IsAdminForGroup(const TSmtpAddress& address, const QString& group) override
    {
        return GroupAdmin && GroupAdmin(address, group);
    }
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
};
