#include "sending/amazon_ses_sender.h"

#include "sending/amazon_ses_client.h"
#include "sending/email_server_sender.h"
#include "sending/mail_send.h"

void ConfigureAmazonSesRun(TAmazonSesRun& run, const BulkDelivery& delivery)
{
    if (delivery.Charset.size() > 1)
        run.Composer().Charset = delivery.Charset;
    dmMailSend().AddToSendLog("Amazon Host: " + GetSesHost());
    run.InitializeSettings({.Amazon = delivery.Profile.AmazonApiSettings,
                            .Sender = delivery.Sender,
                            .Signature = delivery.Profile.Signature,
                            .ErrorMode = delivery.ErrorMode});
    run.SetRecipients({.FromSendList = delivery.FromTable,
                       .List = delivery.Recipients,
                       .FixedTo = delivery.To,
                       .FixedCc = delivery.Cc,
                       .FixedBcc = delivery.Bcc,
                       .MaxCount = delivery.FromTable ? delivery.MaximumCount : 0,
                       .RecipientCount = delivery.RecipientCount,
                       .RecipientPosition = delivery.SendField,
                       .RecipientsPerMessage = delivery.RecipientsPerMessage});
    const TdmMailSend& mailSend = dmMailSend();
    run.SetPersonalization({.Tokens = mailSend.TokenList,
                            .Defaults = mailSend.DefaultsList,
                            .DateFormat = mailSend.DateFormat,
                            .CurrentYearText = mailSend.DateCurrentYear});
    run.SetMessage(delivery.Message, delivery.Attachments, delivery.Personalize);
}

bool AmazonSesSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    MailSendRunHost host;
    TAmazonSesRun run(host);
    ConfigureAmazonSesRun(run, delivery);
    run.Start();
    outcome.SentCount = run.TakenCount();
    return run.Result();
}
