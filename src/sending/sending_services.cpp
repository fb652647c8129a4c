/*
 * Fills the shared BulkSenders slots with the e-mail server, Amazon SES and SMS senders, so it
 * must run before code that uses those slots.
 */
#include "sending/sending_services.h"

#include "platform/program_state.h"
#include "sending/amazon_ses_sender.h"
#include "sending/bulk_sender.h"
#include "sending/email_server_sender.h"
#include "sending/mail_send.h"
#include "sending/sms_sender.h"

void ConnectSendingServices()
{
    Instance<BulkSenders>().Engine = std::make_shared<EmailServerSender>();
    Instance<BulkSenders>().AmazonSes = std::make_shared<AmazonSesSender>();
    Instance<BulkSenders>().Sms = std::make_shared<SmsSender>();
}
