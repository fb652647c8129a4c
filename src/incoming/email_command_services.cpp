#include "incoming/email_command_services.h"

#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "members/address_changes.h"
#include "members/request_checks.h"
#include "members/vacation.h"
#include "requests/subscribe.h"

namespace {

bool NotAvailable(const char* what)
{
    AddToDebugLog("EmailCommandServices", "Not available: %s", QString::fromLatin1(what));
    return false;
}

}  // namespace

bool EmailCommandServices::IsMemberReference(const QString& word)
{
    return IsUIDAddress(word);
}

QString EmailCommandServices::MemberReferenceAddress(const QString& word)
{
    return GetAddressFromUID(word).Address;
}

bool EmailCommandServices::GroupExists(const QString& group)
{
    return SupportedGroup(group);
}

int EmailCommandServices::RemoteAdminCommandFromName(const QString&)
{
    return 0;
}

bool EmailCommandServices::ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request)
{
    return ::ProcessSubscribeOrUnsubscribe(request.Subscribe, {.Address = request.Address,
                                                               .Group = request.Group,
                                                               .JoinReason = request.ChangeReason,
                                                               .RequestDate = request.Date,
                                                               .SendAcknowledgements = request.SendAcknowledgements,
                                                               .DoubleOptIn = request.AllowDoubleOptIn,
                                                               .Source = RequestSource::Member,
                                                               .MessageFile = request.DetailsText});
}

bool EmailCommandServices::ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                                         bool acknowledge, DateTime date)
{
    return ChangeEmailAddressOrDomain(oldAddress, newAddress, {.SendAcknowledgement = acknowledge, .Date = date});
}

bool EmailCommandServices::PerformRemoteAdminCommand(const RemoteAdminCommandRequest&)
{
    return NotAvailable("remote administration");
}

void EmailCommandServices::SendSubscriptionInformationAdvisory(const TSmtpAddress&, const QString&)
{
    NotAvailable("subscription information");
}

void EmailCommandServices::SendGroupInformationAdvisory(const TSmtpAddress&, const QString&)
{
    NotAvailable("group information");
}

bool EmailCommandServices::SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument,
                                                        bool acknowledge, DateTime date)
{
    return ::SetVacationStatusFromCommand(address, argument, acknowledge, date);
}

bool EmailCommandServices::MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date)
{
    return ::MarkAddressUndeliverable(kind, address, date);
}

bool EmailCommandServices::RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date)
{
    return ::RecordResponse(address, detail, date);
}

bool EmailCommandServices::RecordReadReceipt(const TSmtpAddress& address, DateTime date)
{
    return ::RecordReadReceipt(address, {}, date);
}
