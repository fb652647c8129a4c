#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// What request processing, the automated messages and the member editor ask of the layers above them: settings that
// the program keeps, the remote administrators, the main window's state and the windows that only it can show.

/// The program as the requests layer reaches it upward; the program's answers are those of ProgramRequestHost
/// (ui/main/program_request_host.h), which ConnectWindows provides before anything runs, and a test's those of
/// TestRequestHost.
class RequestHost {
public:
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

/// The program's RequestHost, for the routines that no caller hands one to: the entry points of the subscription and
/// removal runs, the automated messages' queue and information messages, the member editor of the properties panel
/// and the web-form schema choice, which the layers above call as free routines or keep for long.
RequestHost& RequestLayerHost();
