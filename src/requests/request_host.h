#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// What request processing, the automated messages and the member editor ask of the layers above them: settings that
// the program keeps, the remote administrators, the main window's state and the windows that only it can show.

class RequestsAlone;

/// The program as the requests layer reaches it upward; the program's answers are those of ProgramRequestHost
/// (ui/main/program_request_host.h), which ConnectWindows provides. Until then, and in a program of this layer alone,
/// RequestsAlone answers.
class RequestHost {
public:
    using Standby = RequestsAlone;

    virtual ~RequestHost() = default;

    /// The comma list of addresses and "*@domain" entries that never get an automated message.
    virtual QString NeverSendDomains() = 0;
    /// The member's fields in the list also personalize a message to its address.
    virtual bool AlwaysReadPersonalizationFieldsFromDB() = 0;
    /// The record of a member that an information request gets, for the group that the request names.
    virtual QString GenerateUserRecord(const TSmtpAddress& address, const QString& group) = 0;
    /// The address is a remote administrator of the group; and of the list at all.
    virtual bool IsAdminForGroup(const TSmtpAddress& address, const QString& group) = 0;
    virtual bool IsRemoteAdminAddress(const QString& address) = 0;

    /// The main window's counters of the recent days changed.
    virtual void UpdateWeeklyStatsDisplay() = 0;
    /// The main window shows the groups page, whose member filter marks GroupHit; elsewhere searches mark SearchHit.
    virtual bool ShowsGroupsPage() = 0;
    /// The main window shows its members again.
    virtual void RefreshMemberView() = 0;

    /// The duplicate confirmation (a DuplicateAnswer), with the current member of tblMain being the member that has
    /// the address already.
    virtual int ConfirmDuplicateMember(const QString& heading) = 0;
    /// The check of an address entered by hand, with its messages and its question about a doubtful one; false when
    /// the address is not to be saved. It may complete the address.
    virtual bool CheckEnteredAddress(TSmtpAddress& address) = 0;
    /// Opens the schema editor for a new schema in its schema-only mode; true when the user saved it.
    virtual bool EditNewWebFormSchema(const QString& schemaName) = 0;
};

/// The answers of this layer on its own: no address is on the never-send list, the request's values alone
/// personalize, the record is empty, nobody is an administrator, no window shows or is redrawn, a duplicate address
/// is cancelled, an entered address is taken as it is unless it is empty, and the schema editor is not available.
class RequestsAlone : public RequestHost {
public:
    QString NeverSendDomains() override { return {}; }
    bool AlwaysReadPersonalizationFieldsFromDB() override { return false; }
    QString GenerateUserRecord(const TSmtpAddress&, const QString&) override { return {}; }
    bool IsAdminForGroup(const TSmtpAddress&, const QString&) override { return false; }
    bool IsRemoteAdminAddress(const QString&) override { return false; }
    void UpdateWeeklyStatsDisplay() override {}
    bool ShowsGroupsPage() override { return false; }
    void RefreshMemberView() override {}
    int ConfirmDuplicateMember(const QString& heading) override;
    bool CheckEnteredAddress(TSmtpAddress& address) override;
    bool EditNewWebFormSchema(const QString& schemaName) override;
};

/// The program's RequestHost.
RequestHost& RequestLayerHost();
