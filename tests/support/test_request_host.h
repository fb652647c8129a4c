#pragma once

#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "requests/member_editor.h"
#include "requests/request_host.h"

#include <functional>

/// The requests layer's host of a test. Unless the test sets an answer here: no address is on the never-send list,
/// the request's values alone personalize, the record is empty, nobody is an administrator, no window shows or is
/// redrawn, a duplicate address is cancelled, an entered address is taken as it is unless it is empty, and the schema
/// editor is not available.
class TestRequestHost : public RequestHost {
public:
    QString NeverSend;
    bool ReadFieldsFromList = false;
    std::function<QString(const TSmtpAddress& address, const QString& group)> UserRecord;
    std::function<bool(const TSmtpAddress& address, const QString& group)> GroupAdmin;
    std::function<bool(const QString& address)> RemoteAdmin;
    int WeeklyRedraws = 0;
    bool GroupsPage = false;
    int MemberViewRefreshes = 0;
    std::function<int(const QString& heading)> Duplicate;
    std::function<bool(TSmtpAddress& address)> EnteredAddress;
    std::function<bool(const QString& schemaName)> NewSchema;

    /// The program's RequestHost when a test or its fixture provided one, else a fresh one provided now.
    static TestRequestHost& Use()
    {
        if (auto* host = dynamic_cast<TestRequestHost*>(ProgramState::Current().Existing<RequestHost>()))
            return *host;
        return Provide<RequestHost, TestRequestHost>();
    }

    QString NeverSendDomains() override { return NeverSend; }
    bool AlwaysReadPersonalizationFieldsFromDB() override { return ReadFieldsFromList; }
    QString GenerateUserRecord(const TSmtpAddress& address, const QString& group) override
    {
        return UserRecord ? UserRecord(address, group) : QString();
    }
    bool IsAdminForGroup(const TSmtpAddress& address, const QString& group) override
    {
        return GroupAdmin && GroupAdmin(address, group);
    }
    bool IsRemoteAdminAddress(const QString& address) override { return RemoteAdmin && RemoteAdmin(address); }
    void UpdateWeeklyStatsDisplay() override { ++WeeklyRedraws; }
    bool ShowsGroupsPage() override { return GroupsPage; }
    void RefreshMemberView() override { ++MemberViewRefreshes; }
    int ConfirmDuplicateMember(const QString& heading) override
    {
        return Duplicate ? Duplicate(heading) : DuplicateCancel;
    }
    bool CheckEnteredAddress(TSmtpAddress& address) override
    {
        if (EnteredAddress)
            return EnteredAddress(address);
        if (!address.Address.isEmpty())
            return true;
        ShowInformation("You have not specified a valid email address");
        return false;
    }
    bool EditNewWebFormSchema(const QString& schemaName) override
    {
        if (NewSchema)
            return NewSchema(schemaName);
        ShowInformation("The web-form schema editor is not available in this version.");
        return false;
    }
};
