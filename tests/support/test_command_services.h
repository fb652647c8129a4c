/*
 * Carries out e-mail commands in a test by handing them to the routines of the list, members and
 * requests layers, whose results go back unchanged. Code under test finds the object in the
 * program state as EmailCommandServices, where Use() puts it. Commands that have no routine here
 * end in NotAvailable, which leaves a line in the debug log, so a test that reaches one by
 * accident can be traced.
 */
#pragma once

#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "incoming/email_command_services.h"
#include "members/address_changes.h"
#include "members/bounces.h"
#include "members/request_checks.h"
#include "members/vacation.h"
#include "platform/program_state.h"
#include "requests/subscribe.h"

/// The e-mail commands of a test: the open list's routines for the member references, the groups and the requests;
/// remote administration and the information advisories answer false and do nothing. A test overrides what it
/// records.
class TestCommandServices : public EmailCommandServices {
public:
    /// The program's EmailCommandServices when a test or its fixture provided one of these, else a fresh one provided
    /// now.
    static TestCommandServices& Use()
    {
        // The cast gives null both when nothing is provided and when the services are of another
        // kind, so either case goes on to the fresh ones below. A class derived from this one
        // passes the cast, and its overrides stay in force.
        if (auto* services =
                dynamic_cast<TestCommandServices*>(ProgramState::Current().Existing<EmailCommandServices>()))
            return *services;
        return Provide<EmailCommandServices, TestCommandServices>();
    }

    bool IsMemberReference(const QString& word) override { return IsUIDAddress(word); }
    QString MemberReferenceAddress(const QString& word) override { return GetAddressFromUID(word).Address; }
    bool GroupExists(const QString& group) override { return SupportedGroup(group); }
    int RemoteAdminCommandFromName(const QString&) override { return 0; }
    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        // The leading :: picks the free function; without it the name would find this method,
        // which takes other arguments. Source is Member for every request, whatever the request
        // holds.
        return ::ProcessSubscribeOrUnsubscribe(request.Subscribe, {.Address = request.Address,
                                                                   .Group = request.Group,
                                                                   .JoinReason = request.ChangeReason,
                                                                   .RequestDate = request.Date,
                                                                   .SendAcknowledgements = request.SendAcknowledgements,
                                                                   .DoubleOptIn = request.AllowDoubleOptIn,
                                                                   .Source = RequestSource::Member,
                                                                   .MessageFile = request.DetailsText});
    }
    bool ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress, bool acknowledge,
                       DateTime date) override
    {
        // Only the acknowledgement and the date are set; the remaining options keep their
        // defaults.
        return ChangeEmailAddressOrDomain(oldAddress, newAddress, {.SendAcknowledgement = acknowledge, .Date = date});
    }
    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest&) override
    {
        return NotAvailable("remote administration");
    }
    void SendSubscriptionInformationAdvisory(const TSmtpAddress&, const QString&) override
    {
        // There is no result to give the caller, so the log line is the only trace of the call.
        NotAvailable("subscription information");
    }
    void SendGroupInformationAdvisory(const TSmtpAddress&, const QString&) override
    {
        NotAvailable("group information");
    }
    bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument, bool acknowledge,
                                      DateTime date) override
    {
        return ::SetVacationStatusFromCommand(address, argument, acknowledge, date);
    }
    bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date) override
    {
        return ::MarkAddressUndeliverable(kind, address, date);
    }
    bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date) override
    {
        return ::RecordResponse(address, detail, date);
    }
    bool RecordReadReceipt(const TSmtpAddress& address, DateTime date) override
    {
        // The command brings no detail text, so the middle argument is an empty value.
        return ::RecordReadReceipt(address, {}, date);
    }

private:
    // Returns false so that a bool override can log and fail in one statement. The name is read as
    // Latin-1 and must end in a null character.
    static bool NotAvailable(const char* what)
    {
        AddToDebugLog("EmailCommandServices", "Not available: %s", QString::fromLatin1(what));
        return false;
    }
};
