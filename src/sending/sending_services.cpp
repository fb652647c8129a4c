#include "sending/sending_services.h"

#include "members/member_links.h"
#include "sending/mail_send.h"
#include "sending/removed_addresses.h"
#include "sending/send_tasks.h"

void ConnectSendingServices()
{
    ProvideEngineTestSender();
    MemberLinks& links = Links();
    links.CheckPreviouslyRemovedAddress = [](const QString& address, const QString& group, bool countUndeliverable) {
        return CheckPreviouslyRemovedAddress(address, group, countUndeliverable);
    };
    links.UpdateSendTaskRecipientAddress = [](int memberId, const QString& newAddress) {
        UpdateSendTaskRecipientAddress(memberId, TextToSmtpAddress(newAddress));
    };
}
