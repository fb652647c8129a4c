#pragma once

#include "platform/program_state.h"
#include "requests/request_host.h"

#include <functional>

/// The requests layer's host of a test: the layer's own answers, except those that the test sets here.
class TestRequestHost : public RequestsAlone {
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
        if (auto* host = dynamic_cast<TestRequestHost*>(&RequestLayerHost()))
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
        return Duplicate ? Duplicate(heading) : RequestsAlone::ConfirmDuplicateMember(heading);
    }
    bool CheckEnteredAddress(TSmtpAddress& address) override
    {
        return EnteredAddress ? EnteredAddress(address) : RequestsAlone::CheckEnteredAddress(address);
    }
    bool EditNewWebFormSchema(const QString& schemaName) override
    {
        return NewSchema ? NewSchema(schemaName) : RequestsAlone::EditNewWebFormSchema(schemaName);
    }
};
