#include "sending/email_server_sender.h"

#include "foundation/format.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "sending/mail_send.h"

void MailSendRunHost::AddToSendLog(const QString& text, bool ensureFolder)
{
    dmMailSend().AddToSendLog(text, ensureFolder);
}

void MailSendRunHost::SetLastError(const QString& text)
{
    dmMailSend().SetLastError(text);
}

void MailSendRunHost::ResetRunVars()
{
    dmMailSend().Batch_ResetVars();
    dmMailSend().StartSendTimer();
}

int MailSendRunHost::ElapsedSendSeconds() const
{
    return dmMailSend().ElapsedSendSeconds();
}

double MailSendRunHost::GetAverageSendSeconds(int done, int method)
{
    return dmMailSend().GetAverageSendSeconds(done, method);
}

void MailSendRunHost::RecipientAttempted(int delta)
{
    dmMailSend().AttemptedCount += delta;
}

void MailSendRunHost::RecipientSucceeded(const QString& address)
{
    TdmMailSend& engine = dmMailSend();
    ++engine.SuccessCount;
    engine.ConsecutiveTimeouts = 0;
    engine.NoteSent(address);
    engine.AddToSendLog(Format("%s: SUCCESS at %s", address, DateTimeToFileText(Now())));
}

void MailSendRunHost::RecipientFailed(const QString& address, const QString& error)
{
    TdmMailSend& engine = dmMailSend();
    ++engine.FailureCount;
    engine.AddToSendLog(Format("%s: FAILURE at %s%s", address, DateTimeToFileText(Now()),
                               error.trimmed().isEmpty() ? QString() : " (" + error.trimmed() + ")"));
}

QString MailSendRunHost::TaskCaption() const
{
    return dmMailSend().TaskCaption;
}

QString MailSendRunHost::TaskName() const
{
    return dmMailSend().TaskName;
}

void MailSendRunHost::SetLimitReached()
{
    dmMailSend().LimitReached = true;
}

void ConfigureEmailServerRun(TEmailServerRun& run, const BulkDelivery& delivery)
{
    TEmailServer& engine = run.Engine();
    const bool relay = !delivery.Direct && !delivery.Validation;
    if (relay) {
        engine.Port = QString::number(delivery.Relay.Port);
        if (delivery.Relay.Authentication == SmtpAuthentication::SmtpLogon) {
            engine.Username = delivery.Relay.Username;
            engine.Password = delivery.Relay.Password;
            engine.SetAuthType(TAuthType::atAuthLogin);
        } else {
            engine.SetAuthType(TAuthType::atAuthNone);
        }
    }
    engine.CharSet = delivery.Charset;
    if (delivery.Charset.size() > 1)
        run.Composer().Charset = delivery.Charset;
    run.SetValidationMode(delivery.Validation);
    if (delivery.Validation)
        run.SetValidateMethod(delivery.ValidateMethod);
    run.InitializeSettings({.Direct = delivery.Direct || delivery.Validation,
                            .DnsServer = delivery.DnsServer,
                            .RelayHost = delivery.Relay.Host,
                            .Sender = delivery.Sender,
                            .Signature = delivery.Profile.Signature,
                            .Connections = delivery.ConnectionCount,
                            .ConnectTimeOut = delivery.ConnectTimeOut,
                            .SendTimeOut = delivery.SendTimeOut,
                            .HeloName = delivery.HeloName,
                            .ProcessUndeliverable = delivery.ProcessUndeliverable,
                            .ReadReceipt = delivery.ReadReceipt,
                            .ErrorMode = delivery.ErrorMode});
    QStringList excluded;
    for (const QString& domain : delivery.ExcludedDomains)
        if (!domain.trimmed().isEmpty())
            excluded.append(domain.contains('@') ? domain.trimmed() : "*@" + domain.trimmed());
    int count = delivery.RecipientCount;
    if (delivery.FromTable && delivery.MaximumCount > 0 && (count <= 0 || count > delivery.MaximumCount))
        count = delivery.MaximumCount;
    run.SetRecipients({.TaskMode = delivery.FromTable,
                       .PlainList = delivery.Recipients,
                       .RecipientsPerMessage = delivery.RecipientsPerMessage,
                       .RecipientPosition = delivery.SendField,
                       .RecipientCount = count,
                       .MaxSendCount = delivery.FromTable ? delivery.MaximumCount : 0,
                       .FixedTo = delivery.To,
                       .FixedCc = delivery.Cc,
                       .FixedBcc = delivery.Bcc,
                       .ExclusionList = excluded.join(',')});
    const TdmMailSend& mailSend = dmMailSend();
    run.SetPersonalization({.Tokens = mailSend.TokenList,
                            .Defaults = mailSend.DefaultsList,
                            .DateFormat = mailSend.DateFormat,
                            .CurrentYearText = mailSend.DateCurrentYear});
    run.SetMessage(delivery.Message, delivery.Attachments, delivery.Personalize);
}

bool EmailServerSender::Run(const BulkDelivery& delivery, BulkOutcome& outcome)
{
    MailSendRunHost host;
    TEmailServerRun run(host);
    ConfigureEmailServerRun(run, delivery);
    run.Start();
    // The run ends by itself: every session has its time-out, and the engine's sweep frees what hangs.
    while (!run.Done())
        WaitUntil([&] { return run.Done(); }, std::chrono::seconds(60));
    outcome.SentCount = run.SentCount();
    return run.Result();
}
