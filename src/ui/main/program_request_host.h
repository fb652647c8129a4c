#pragma once

#include "requests/request_host.h"

// The program's answers to what the requests layer asks of the layers above it.

/// The program's settings and member records, the remote administrators, the main window's counters, page and member
/// grid, and the windows of a duplicate member, of an entered address and of a new web-form schema. ConnectWindows
/// provides it.
class ProgramRequestHost : public RequestHost {
public:
    QString NeverSendDomains() override;
    bool AlwaysReadPersonalizationFieldsFromDB() override;
    QString GenerateUserRecord(const TSmtpAddress& address, const QString& group) override;
    bool IsAdminForGroup(const TSmtpAddress& address, const QString& group) override;
    bool IsRemoteAdminAddress(const QString& address) override;
    void UpdateWeeklyStatsDisplay() override;
    bool ShowsGroupsPage() override;
    void RefreshMemberView() override;
    int ConfirmDuplicateMember(const QString& heading) override;
    bool CheckEnteredAddress(TSmtpAddress& address) override;
    bool EditNewWebFormSchema(const QString& schemaName) override;
};
