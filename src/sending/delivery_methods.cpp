// The door from the sending engine to the methods: SendMail and the methods that send one message at a time.

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "net/email_text.h"
#include "net/mime_encoding.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/bulk_sender.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/mapi_control.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/sending_limits.h"
#include "sending/smtp_delivery.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <chrono>

namespace {

const QString kChangeMethodText = QStringLiteral("You can change your sending method under File > Options, Sending.");

SendingRunObserver& Observer()
{
    return Instance<SendingRunObserver>();
}

QString MethodName(int method)
{
    return SendingMethodName(method, "Unknown");
}

void LogRecipients(TdmMailSend& engine, const QStringList& to, const QStringList& cc, const QStringList& bcc)
{
    for (const QString& entry : to)
        engine.AddToSendLog("Adding Recipient: " + entry);
    for (const QString& entry : cc)
        engine.AddToSendLog("Adding CC Recipient: " + entry);
    for (const QString& entry : bcc)
        engine.AddToSendLog("Adding BCC Recipient: " + entry);
}

QStringList BareAddresses(const QStringList& entries)
{
    QStringList addresses;
    for (const QString& entry : entries)
        if (!entry.trimmed().isEmpty())
            addresses.append(TextToSmtpAddress(entry).GetAddress());
    return addresses;
}

QStringList SplitDomains(const QString& text)
{
    QString list = text;
    list.replace(';', ',');
    QStringList domains;
    for (const QString& domain : list.split(',', Qt::SkipEmptyParts))
        if (!domain.trimmed().isEmpty())
            domains.append(domain.trimmed().toLower());
    return domains;
}

int LineCount(const QString& text)
{
    return text.isEmpty() ? 0 : static_cast<int>(text.count(u'\n')) + (text.endsWith(u'\n') ? 0 : 1);
}

}  // namespace

QString DefaultCharSetOfLocale()
{
    // This system's locales all write UTF-8.
    return QStringLiteral("utf-8");
}

QString CheckCharSetValid(const QString& charset)
{
    const TDeliverySettings& settings = Instance<TDeliverySettings>();
    QString result = charset.compare("Unicode", Qt::CaseInsensitive) == 0 ? QString() : charset;
    if (result.isEmpty())
        result = settings.OverrideCharSet;
    if (result.isEmpty() && settings.AlwaysSpecifyCharSet)
        result = DefaultCharSetOfLocale();
    AddToDebugLog("CheckCharSetValid", "Result: %s (%s/%s/%s)", result, charset, settings.OverrideCharSet,
                  settings.AlwaysSpecifyCharSet ? "True" : "False");
    return result;
}

bool TdmMailSend::UsesMultiConnectionSMTP(const TSendingProfile& profile) const
{
    if (profile.GetSendingMethod() != MethodNumber(SendingMethod::Smtp))
        return false;
    // The multi-connection engine speaks no TLS: a profile that asks for it always gets the single connection.
    if (profile.SmtpSettings.UseSSL)
        return false;
    return profile.SmtpSettings.ThreadCount > 1 || Instance<TDebugSettings>().AlwaysUseMultiThreadSMTPEngine;
}

bool TdmMailSend::SendMail(const MailCall& call)
{
    int method = call.Profile.GetSendingMethod();
    TSmtpAddress sender = call.Profile.Sender;
    if (call.Sender.HasAddress())
        sender = call.Sender;
    if (method >= 4 && method <= 8 && !sender.IsValid()) {
        AddToDebugLog("dmMailSend.SendMail", "NO SENDER");
        if (call.ErrorMode != 0)
            ::ShowError("You have not specified your sender (reply) address.  You can do this under File > Options, "
                        "Sending.");
        SetLastError("No Sender Address");
        return false;
    }
    if (Foundation().IsRestrictedAddress(sender.GetAddress())) {
        if (call.ErrorMode != 0)
            ::ShowError("You have specified a restricted sender (reply) address.  You can change this under File > "
                        "Options, Sending.");
        SetLastError("Restricted Sender Address");
        return false;
    }
    AddToDebugLog("dmMailSend.SendMail", "Start, Sending Method=%s", MethodName(method));
    AddToDebugLog("dmMailSend.SendMail", "BCCRecipients=%d", call.Bcc.size());
    AddToDebugLog("dmMailSend.SendMail", "SendCancelled=%d", static_cast<int>(ProcessingState()));
    if (!(call.To.size() == 1 && call.Cc.isEmpty() && call.Bcc.isEmpty())) {
        AddToSendLog({});
        AddToSendLog(Format("To Recipient Count: %d", call.To.size()));
        AddToSendLog(Format("CC Recipient Count: %d", call.Cc.size()));
        AddToSendLog(Format("BCC Recipient Count: %d", call.Bcc.size()));
        AddToSendLog(Format("Recipients per Message: %d", call.RecipientsPerMessage));
    }
    ProcessingState() = RunState::Running;
    // A validation sends nothing, so it uses up none of the period's allowance.
    if (!call.FromTable && !call.Validation) {
        const int count = static_cast<int>(call.Recipients.value_or(QStringList()).size() + call.To.size() +
                                           call.Cc.size() + call.Bcc.size());
        IncrementSendingCountForCurrentRestrictedPeriod(method, count);
    }

    MailCall effective = call;
    effective.Sender = sender;
    bool result = false;
    try {
        // Only the built-in engine checks addresses, whatever the profile sends with.
        if (call.Validation)
            method = MethodNumber(SendingMethod::BuiltInSmtpServer);
        switch (method) {
        case 2:
        case 5:
        case 6: result = BulkSend(effective, method); break;
        case 3: result = OutlookSend(effective); break;
        case 4:
        case 7:
            result = method == 4 && UsesMultiConnectionSMTP(call.Profile) ? BulkSend(effective, method)
                                                                          : SMTPSend(effective);
            break;
        case 8: result = TestSend(effective); break;
        default: result = SendWithMailProgram(effective); break;
        }
    } catch (const EError& error) {
        AddToDebugLog("dmMailSend.SendMail", "Error: %s", error.Message());
        if (call.ErrorMode == 2)
            ::ShowError("An unexpected error occured sending your message:\r\n\r\n" + error.Message());
        if (call.FromTable || call.Recipients)
            throw;
        SetLastError(error.Message());
        result = false;
    }
    AddToDebugLog("dmMailSend.SendMail", "End, Result=%s", result ? "True" : "False");
    return result;
}

// Method 1: the default mail program

bool TdmMailSend::SendWithMailProgram(const MailCall& call)
{
    TMapiControl mapi;
    AddToSendLog({});
    AddToSendLog("Sending message with MAPI");
    mapi.Reset();
    mapi.Subject = call.Message.Subject;
    mapi.Body = call.Message.GetPlainText();
    mapi.FromName = call.Sender.Name;
    mapi.FromAdress = call.Sender.GetAddress();
    LogRecipients(*this, call.To, call.Cc, call.Bcc);
    mapi.Recipients = call.To;
    mapi.CopyTo = call.Cc;
    mapi.BlindCopyTo = call.Bcc;
    mapi.ShowDialog = false;
    for (const QString& entry : call.Attachments)
        mapi.AttachedFiles.append(CidMarkerFileName(entry));
    // No mail program to hand the message to is a fault of the set-up, not of this message: say where to change it.
    const QString problem = mapi.ProgramProblem();
    if (!problem.isEmpty()) {
        SetLastError(problem);
        AddToSendLog("MAPI Error: " + problem);
        if (call.ErrorMode != 0)
            ShowInformation("Error encountered sending via your default e-mail software: \r\n\r\n" + problem +
                            "\r\n\r\n" + kChangeMethodText);
        return false;
    }
    const int code = mapi.DoSend();
    if (code == 0) {
        AddToSendLog("SEND OK");
        return true;
    }
    // The mail program's own answer decides: anything but 0 means it did not take the message.
    QString text;
    switch (code) {
    case TMapiControl::kNotRun: text = "The mail program could not be run"; break;
    case TMapiControl::kAttachmentNotFound: text = "An attachment could not be found"; break;
    case TMapiControl::kInvalidAddress: text = "An address cannot be handed to the mail program"; break;
    default: text = Format("The mail program ended with the code %d", code); break;
    }
    SetLastError(text);
    AddToSendLog("Send Error:" + text);
    ShowError("Error encountered while sending with your email software: \r\n\r\n" + text, call.ErrorMode);
    return false;
}

// Methods 4 and 7 on one connection

bool TdmMailSend::ConnectSMTP(const TSmtpSettings& settings)
{
    if (!m_smtp)
        m_smtp = std::make_unique<SmtpDelivery>();
    if (settings.UseSSL)
        AddToSendLog(Format("Enabling SSL: %d", Instance<TSendingSettings>().SSLMethodForSMTP));
    AddToSendLog("Connecting to SMTP Server: " + settings.Host.section(',', 0, 0).trimmed());
    if (m_smtp->Connect(settings))
        return true;
    AddToSendLog("SMTP Connection Error: " + m_smtp->ErrorText);
    return false;
}

void TdmMailSend::DisconnectSMTP()
{
    if (!m_smtp)
        return;
    AddToSendLog("Disconnecting from SMTP Server");
    // The message went out before QUIT, so a failed QUIT is only worth a line in the log.
    if (!m_smtp->Disconnect())
        AddToSendLog("SMTP Disconnect Error: " + m_smtp->ErrorText);
}

bool TdmMailSend::AuthenticateViaPOP(const TPopSettings& settings, bool ask)
{
    if (settings.Host.trimmed().isEmpty())
        return true;
    const QString error = PopLogOn(settings, std::max(m_profile.SmtpSettings.TimeOut, 30));
    if (error.isEmpty()) {
        AddToSendLog("Authenticated SMTP sending via POP account: " + settings.Host);
        return true;
    }
    AddToSendLog("Error encountered authenticating sending via POP: " + error);
    if (!ask)
        return true;
    return MessageDialog({.Text = "An error was encountered connecting to your POP Server to authenticate sending via "
                                  "SMTP: \r\n\r\n" +
                                  error + "\r\n\r\n" + "Do you still want to commence delivery of your messages?",
                          .Type = MessageType::Error}) == Answer::Yes;
}

bool TdmMailSend::ComposeSmtpCall(const MailCall& call, QByteArray& bytes, QStringList& recipients)
{
    SmtpMessageParts parts;
    if (!PrepareSmtpCall(call, parts, recipients))
        return false;
    // The clock is read here, once, so that composing needs nothing of the program. A run of many messages reads it
    // for each of them itself.
    parts.Date = Now().ToQDateTime();
    try {
        bytes = ComposeSmtpMessage(parts);
    } catch (const EError& error) {
        ReportSmtpCallError(call, error.Message());
        return false;
    }
    return true;
}

void TdmMailSend::ReportSmtpCallError(const MailCall& call, const QString& text)
{
    SetLastError(text);
    AddToSendLog("SMTP Sending Error: " + text);
    if (call.ErrorMode != 0)
        ShowInformation("SMTP Sending Error: " + text + "\r\n\r\n" + kChangeMethodText);
}

bool TdmMailSend::PrepareSmtpCall(const MailCall& call, SmtpMessageParts& parts, QStringList& recipients)
{
    const QString encoding = Instance<TDebugSettings>().OverrideContentTransferEncoding;
    AddToDebugLog("SMTPSend", "ContentTransferEncoding: %s", encoding);
    AddToSendLog({});
    AddToSendLog("Sending Message with SMTP");
    const TSendingSettings& sending = Instance<TSendingSettings>();
    const TDeliverySettings& settings = Instance<TDeliverySettings>();
    try {
        ParsedCallSettings& parsed = m_callSettings;
        if (parsed.ReplyToText != settings.OverrideReplyToAddress) {
            parsed.ReplyToText = settings.OverrideReplyToAddress;
            parsed.ReplyTo = TextToSmtpAddress(parsed.ReplyToText);
        }
        if (parsed.UndeliverableText != settings.UndeliverableMessagesAddress) {
            parsed.UndeliverableText = settings.UndeliverableMessagesAddress;
            parsed.Undeliverable = TextToSmtpAddress(parsed.UndeliverableText);
        }
        if (parsed.XMailerChoice != sending.SMTPXMailerApp) {
            parsed.XMailerChoice = sending.SMTPXMailerApp;
            parsed.XMailer = sending.GetXMailer();
        }
        parts.From = call.Sender;
        if (parsed.ReplyTo.IsValid())
            parts.ReplyTo = parsed.ReplyTo;
        parts.To = call.To;
        parts.Cc = call.Cc;
        LogRecipients(*this, call.To, call.Cc, call.Bcc);
        if (sending.AddUserIDToHeader && call.To.size() == 1 && call.Cc.isEmpty() && call.Bcc.isEmpty())
            parts.XMailerUid = call.RecipientUid.isEmpty()
                                   ? GetMemberUIDForAddress(TextToSmtpAddress(call.To.first()), true)
                                   : call.RecipientUid;
        if (parsed.Undeliverable.IsValid())
            parts.ReturnPath = '<' + parsed.Undeliverable.GetAddress() + '>';
        parts.XMailer = parsed.XMailer;
        parts.Subject = call.Message.Subject;
        parts.Urgent = call.Message.Urgent;
        if (settings.ReadReceipt)
            parts.DispositionNotificationTo = call.Sender.GetDisplayText();
        parts.Charset = call.Message.CharSet == u"-" ? QString() : call.Message.CharSet;
        parts.Message = call.Message;
        parts.TransferEncoding = encoding;
        parts.Attachments = call.Attachments;
        if (call.Message.HTML) {
            AddToDebugLog("SMTPSend", "Plain Text body count: %d", LineCount(call.Message.PlainTextBody));
            AddToDebugLog("SMTPSend", "HTML body count: %d", LineCount(call.Message.Body));
        }
        recipients = BareAddresses(call.To + call.Cc + call.Bcc);
        for (const QString& address : std::as_const(recipients))
            if (!IsSafeEnvelopeAddress(address))
                throw EError("Invalid recipient address: " + OneLine(address));
    } catch (const EError& error) {
        ReportSmtpCallError(call, error.Message());
        return false;
    }
    return true;
}

bool TdmMailSend::SMTPSend(const MailCall& call)
{
    QByteArray bytes;
    QStringList recipients;
    if (!ComposeSmtpCall(call, bytes, recipients))
        return false;

    const TSmtpSettings& smtp = call.Profile.SmtpSettings;
    if (call.ConnectPerMessage) {
        if (smtp.Authentication == SmtpAuthentication::PopBeforeSmtp &&
            !AuthenticateViaPOP(smtp.AuthPOP, call.ErrorMode == 2))
            return false;
        if (!ConnectSMTP(smtp)) {
            SetLastError(m_smtp->ErrorText);
            AddToSendLog("SEND FAILURE: " + m_smtp->ErrorText);
            ShowError("Error encountered while sending with SMTP: \r\n\r\n" + m_smtp->ErrorText, call.ErrorMode);
            return false;
        }
    }
    if (!m_smtp || !m_smtp->IsConnected()) {
        if (Instance<TDebugSettings>().AlwaysCheckForSMTPDisconnect)
            AddToDebugLog("SMTPSend", "CheckForDisconnect ");
        AddToDebugLog("SMTPSend", "Not connected, connect now");
        ConnectSMTP(smtp);
    }
    AddToDebugLog("SMTPSend", "Connected=%s", m_smtp->IsConnected() ? "True" : "False");
    AddToDebugLog("SMTPSend", "Send");
    const QString from = call.Sender.GetAddress();
    bool sent = m_smtp->IsConnected() && m_smtp->Send(from, recipients, bytes);
    if (!sent && (m_smtp->ConnectionLost || !m_smtp->IsConnected())) {
        AddToSendLog("CONNECTION LOST.  RECONNECTING...");
        if (ConnectSMTP(smtp))
            sent = m_smtp->Send(from, recipients, bytes);
    }
    if (sent) {
        AddToSendLog("SEND OK");
    } else {
        const QString text = m_smtp->ErrorText.isEmpty() ? QStringLiteral("Unexpected error") : m_smtp->ErrorText;
        SetLastError(text);
        AddToSendLog("SEND FAILURE: " + text);
        // The text says what failed, with the server and port, in the system's own words.
        QString shown = text;
        if (text == u"Error connecting with SSL(-1)")
            shown = "Unable to connect with SSL.  Check that your ISP requires SSL authentication.";
        ShowError("Error encountered while sending with SMTP: \r\n\r\n" + shown, call.ErrorMode);
    }
    if (call.ConnectPerMessage)
        DisconnectSMTP();
    return sent;
}

// Method 8: the test engine, which only writes what it would send

bool TdmMailSend::TestSend(const MailCall& call)
{
    const QString fileName = QFileInfo(dmQV().SendingLog.Filename()).path() + "/TestSend.txt";
    AddToSendLog({});
    AddToSendLog("Sending test message");
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            throw EError("Append Error");
        QStringList lines{"Date: " + Now().ToQDateTime().toString("yyyy-MM-dd hh:mm:ss"), "To: " + call.To.join(", ")};
        if (!call.Cc.isEmpty())
            lines << "Cc: " + call.Cc.join(", ");
        if (!call.Bcc.isEmpty())
            lines << "Bcc: " + call.Bcc.join(", ");
        lines << "From: " + call.Sender.GetDisplayText() << "Subject: " + call.Message.Subject;
        if (!call.Attachments.isEmpty())
            lines << "Attach: " + call.Attachments.join(", ");
        lines << "Message: " + call.Message.Body;
        if (file.write((lines.join('\n') + '\n').toUtf8()) < 0)
            throw EError("Append Error");
        file.flush();
        const int wait = QRandomGenerator::global()->bounded(100, 500);
        WaitUntil([] { return false; }, std::chrono::milliseconds(wait));
        AddToSendLog(Format("Send Time (MS): %d", wait));
        file.write(("Result: OK\n\n" + QString(87, '*') + "\n\n").toUtf8());
        AddToSendLog("SEND OK");
        return true;
    } catch (const EError& error) {
        SetLastError(error.Message());
        AddToSendLog("Test Error: " + error.Message());
        return false;
    }
}

// The bulk methods

bool TdmMailSend::BulkSend(const MailCall& call, int method)
{
    const char* tag = method == 2 ? "SendSMS" : method == 6 ? "AmazonApiSend" : "EmailServerSend";
    const TDeliverySettings& settings = Instance<TDeliverySettings>();
    BulkDelivery delivery;
    delivery.Method = method;
    delivery.Direct = method == MethodNumber(SendingMethod::BuiltInSmtpServer);
    delivery.FromTable = call.FromTable;
    delivery.MaximumCount = std::max(call.MaximumCount, 0);
    delivery.RecipientCount = call.RecipientCount;
    delivery.To = call.To;
    delivery.Cc = call.Cc;
    delivery.Bcc = call.Bcc;
    delivery.SendField = settings.SendField;
    delivery.RecipientsPerMessage = call.RecipientsPerMessage;
    delivery.ErrorMode = call.ErrorMode;
    delivery.ReadReceipt = settings.ReadReceipt;
    delivery.Sender = call.Sender;
    delivery.Profile = call.Profile;
    delivery.Attachments = call.Attachments;
    delivery.Message = call.Message;

    if (call.Recipients) {
        delivery.Recipients = *call.Recipients;
    } else if (!call.FromTable) {
        // The message's own lists become the recipients; the list they go to in each message is emptied.
        delivery.Recipients = call.Bcc + call.To + call.Cc;
        if (call.Bcc.isEmpty() && !call.To.isEmpty())
            delivery.To.clear();
        else if (delivery.SendField == 0)
            delivery.To.clear();
        else if (delivery.SendField == 1)
            delivery.Cc.clear();
        else
            delivery.Bcc.clear();
        if (delivery.Recipients.size() == 1)
            delivery.SendField = 0;
        AddToDebugLog(tag, "BuiltBulkRecipients: True");
    }
    AddToDebugLog(tag, "BuildFromDB: %s", call.FromTable ? "True" : "False");
    AddToDebugLog(tag, "Recipients: %d", delivery.Recipients.size());
    AddToDebugLog(tag, "Recipient Count: %d", call.RecipientCount);
    if (method != 2)
        delivery.Signature = GetSendingSignatureText(call.Profile.Signature, call.Message.HTML, true);
    delivery.Personalize =
        GetPersonalizationTokens(call.Message.Body) || (method != 2 && GetPersonalizationTokens(call.Message.Subject));
    delivery.Charset = call.Message.CharSet == u"-" ? QString() : call.Message.CharSet;

    std::shared_ptr<BulkSender> sender;
    const BulkSenders& senders = Instance<BulkSenders>();
    QString errorPrefix = "Email Server Error: ";
    if (method == 2) {
        sender = senders.Sms;
        errorPrefix = "Send SMS Error: ";
    } else if (method == 6) {
        sender = senders.AmazonSes;
        errorPrefix = "Amazon SES Error: ";
        AddToSendLog("Starting send via Amazon SES Service");
    } else {
        sender = senders.Engine;
        const TInternalSMTPServerSettings& engine = call.Profile.InternalSMTPServerSettings;
        delivery.Validation = call.Validation;
        if (delivery.Validation || delivery.Direct) {
            if (delivery.Validation) {
                AddToSendLog("Commencing validation of e-mail Addresses");
                AddToSendLog("DNS Server: " + engine.DnsServer);
                delivery.ExcludedDomains = SplitDomains(settings.ServerNoValidateDomains);
            } else {
                AddToSendLog("Starting send with SMTP Server");
                AddToSendLog("DNS Server: " + engine.DnsServer);
                AddToSendLog("HELO Name: " + engine.HeloName);
                delivery.ExcludedDomains = SplitDomains(settings.ServerNoSendDomains);
            }
            delivery.DnsServer = engine.DnsServer;
            delivery.HeloName = engine.HeloName;
            delivery.ConnectTimeOut = engine.ConnectTimeOut;
            delivery.SendTimeOut = engine.SendTimeOut;
            delivery.ConnectionCount = engine.ConnectionCount;
            delivery.ProcessUndeliverable = engine.ProcessUndeliverable;
            if (delivery.Validation) {
                delivery.ValidateMethod = call.ValidateMethod;
                if (call.ValidateConnections > 0)
                    delivery.ConnectionCount = call.ValidateConnections;
                if (call.ValidateTimeOut > 0)
                    delivery.ConnectTimeOut = call.ValidateTimeOut;
            }
        } else {
            const TSmtpSettings& smtp = call.Profile.SmtpSettings;
            if (call.ConnectPerMessage && smtp.Authentication == SmtpAuthentication::PopBeforeSmtp &&
                !AuthenticateViaPOP(smtp.AuthPOP, call.ErrorMode == 2))
                return false;
            AddToSendLog("Starting send with Multi-threaded SMTP");
            AddToSendLog("SMTP Server: " + smtp.Host);
            delivery.Relay = smtp;
            delivery.ConnectTimeOut = smtp.TimeOut;
            delivery.ConnectionCount = smtp.ThreadCount;
            delivery.SendTimeOut = 0;
        }
        AddToSendLog(QString(delivery.ConnectionCount > 10 ? "WARNING: " : "") +
                     Format("Thread Count: %d", delivery.ConnectionCount));
        AddToSendLog(QString(delivery.ConnectTimeOut < 20 ? "WARNING: " : "") +
                     Format("Connect Time Out: %d", delivery.ConnectTimeOut));
        AddToSendLog(QString(delivery.SendTimeOut < 90 ? "WARNING: " : "") +
                     Format("Send Time Out: %d", delivery.SendTimeOut));
        AddToSendLog("Encoding: " + delivery.Charset);
    }
    if (!sender) {
        const QString text = IsSendingMethodAvailable(method)
                                 ? Format("The sending engine for %s is not available.", MethodName(method))
                                 : SendingMethodUnavailableText(method);
        SetLastError(text);
        AddToSendLog(errorPrefix + text);
        if (call.ErrorMode != 0)
            ShowInformation("Sending Error: " + text + "\r\n\r\n" + kChangeMethodText);
        return false;
    }
    try {
        AddToDebugLog(tag, "Displaying Send Progress");
        BulkOutcome outcome;
        const bool result = sender->Run(delivery, outcome);
        AddToDebugLog(tag, "Result: %s", result ? "True" : "False");
        if (!call.FromTable)
            AttemptedCount = outcome.SentCount;
        Observer().CloseSendLogWindow();
        return result;
    } catch (const EError& error) {
        Observer().CloseSendLogWindow();
        AddToSendLog(errorPrefix + error.Message());
        SetLastError(error.Message());
        if (call.ErrorMode != 0)
            ShowInformation("Sending Error: " + error.Message() + "\r\n\r\n" + kChangeMethodText);
        throw;
    }
}

bool TdmMailSend::SendMessageNow(const MailCall& call)
{
    MailCall single = call;
    single.FromTable = false;
    single.RecipientsPerMessage = 1;
    return SendMail(single);
}
