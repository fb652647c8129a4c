#include "incoming/email_command_services.h"

#include "database/member_lookup.h"
#include "incoming/remote_admin.h"
#include "members/address_changes.h"
#include "members/request_checks.h"
#include "members/vacation.h"
#include "requests/automated_messages.h"
#include "requests/subscribe.h"

bool ListCommandServices::IsMemberReference(const QString& word)
{
    return IsUIDAddress(word);
}

QString ListCommandServices::MemberReferenceAddress(const QString& word)
{
    return GetAddressFromUID(word).Address;
}

bool ListCommandServices::GroupExists(const QString& group)
{
    return SupportedGroup(group);
}

int ListCommandServices::RemoteAdminCommandFromName(const QString& word)
{
    return ::RemoteAdminCommandFromName(word);
}

bool ListCommandServices::ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request)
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

bool ListCommandServices::ChangeAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                                        bool acknowledge, DateTime date)
{
    return ChangeEmailAddressOrDomain(oldAddress, newAddress, {.SendAcknowledgement = acknowledge, .Date = date});
}

bool ListCommandServices::PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request)
{
    return ::PerformRemoteAdminCommand(m_host, request);
}

void ListCommandServices::SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& group)
{
    ::SendSubscriptionInformationAdvisory(address, group);
}

void ListCommandServices::SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group)
{
    ::SendGroupInformationAdvisory(address, group);
}

bool ListCommandServices::SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& argument,
                                                       bool acknowledge, DateTime date)
{
    return ::SetVacationStatusFromCommand(address, argument, acknowledge, date);
}

bool ListCommandServices::MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime date)
{
    return ::MarkAddressUndeliverable(kind, address, date);
}

bool ListCommandServices::RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date)
{
    return ::RecordResponse(address, detail, date);
}

bool ListCommandServices::RecordReadReceipt(const TSmtpAddress& address, DateTime date)
{
    return ::RecordReadReceipt(address, {}, date);
}
