#include "sending/sms_sender.h"

#include "platform/program_state.h"
#include "sending/email_server_sender.h"
#include "sending/mail_send.h"
#include "sending/sms_gateway.h"

void ConfigureSmsSendRun(TSmsSendRun& run, const BulkDelivery& delivery)
{
    const TSmsHostSettings& gateway = Instance<TSmsHostSettings>();
    run.InitializeSettings({.PostURL = gateway.PostURL,
                            .PostParameters = gateway.PostParameters,
                            .ErrorMode = delivery.ErrorMode,
                            .RecipientsPerPost = gateway.RecipientsPerPost,
                            .IncludePlusPrefix = gateway.IncludePlusPrefix,
                            .CountryCode = gateway.GetCountryCallingCode(),
                            .Sender = gateway.Sender});
    int count = delivery.RecipientCount;
    if (delivery.FromTable && delivery.MaximumCount > 0 && (count <= 0 || count > delivery.MaximumCount))
        count = delivery.MaximumCount;
    run.SetRecipients({.FromSendList = delivery.FromTable,
                       .List = delivery.Recipients,
                       .MaxCount = delivery.FromTable ? delivery.MaximumCount : 0,
                       .RecipientCount = count});
    const TdmMailSend& mailSend = dmMailSend();
    run.SetPersonalization({.Tokens = mailSend.TokenList,
                            .Defaults = mailSend.DefaultsList,
                            .DateFormat = mailSend.DateFormat,
                            .CurrentYearText = mailSend.DateCurrentYear},
                           delivery.Sender);
    run.SetMessageText(delivery.Message.Body, delivery.Personalize);
}

bool SmsSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    MailSendRunHost host;
    TSmsSendRun run(host);
    ConfigureSmsSendRun(run, delivery);
    run.Start();
    outcome.SentCount = run.TakenCount();
    return run.Result();
}
