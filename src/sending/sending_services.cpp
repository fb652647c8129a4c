#include "sending/sending_services.h"

#include "members/member_links.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "sending/amazon_ses_sender.h"
#include "sending/bulk_sender.h"
#include "sending/email_server_sender.h"
#include "sending/mail_send.h"
#include "sending/removed_addresses.h"
#include "sending/send_tasks.h"
#include "sending/sms_sender.h"

void ConnectSendingServices()
{
    Instance<BulkSenders>().Engine = std::make_shared<EmailServerSender>();
    Instance<BulkSenders>().AmazonSes = std::make_shared<AmazonSesSender>();
    Instance<BulkSenders>().Sms = std::make_shared<SmsSender>();
    MemberLinks& links = Links();
    links.CheckPreviouslyRemovedAddress = [](const QString& address, const QString& group, bool countUndeliverable) {
        return CheckPreviouslyRemovedAddress(address, group, countUndeliverable);
    };
    links.UpdateSendTaskRecipientAddress = [](int memberId, const QString& newAddress) {
        UpdateSendTaskRecipientAddress(memberId, TextToSmtpAddress(newAddress));
    };
    // A member's tasks go with their message and recipient files, not their rows alone.
    Instance<MembershipServices>().DeleteCurrentSendingTaskRecord = [] { DeleteCurrentSendingTaskRecord(false); };
    // Who left and who bounced: what later subscriptions are checked against.
    Instance<MembershipServices>().AddCurrentMemberToRemovedList = [](int groupId, const QString& groupsText,
                                                                      int reason, DateTime date) {
        return AddCurrentMemberToRemovedList(groupId, groupsText, reason, date);
    };
}
