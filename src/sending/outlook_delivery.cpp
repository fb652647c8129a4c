// The mail program's method: the message becomes a MIME file in the desktop store's Outbox, which is handed to msmtp
// at once through the profile's account and filed in Sent once sent.
//
// The mail program that this method stands for sends what it is given from its Outbox, through one of its accounts;
// here the Outbox is the store's Maildir folder and the accounts are those of the user's msmtp configuration, whose
// passwords the program never sees. A message that msmtp refuses stays in the Outbox, where the next send-and-receive
// (OutlookMailbox::DeliverNow) tries it again, and msmtp's words go to the send log; the send itself has failed, so
// the recipient is counted as a failure. When the engine tries the message again, that waiting file is what goes, so
// that the Outbox never keeps a second copy of a message that has been delivered.

#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_store.h"
#include "mailstore/msmtp_configuration.h"
#include "mailstore/outbox_delivery.h"
#include "net/email_text.h"
#include "net/mime_encoding.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/run_observer.h"
#include "sending/smtp_delivery.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kTag[] = "OutlookSend";
const QString kChangeMethodText = QStringLiteral("You can change your sending method under File > Options, Sending.");

/// The account that the profile names, else the one of the sender's address, else the default one. Null when the
/// profile names one that is not set up and the user would rather not send through another.
const MsmtpAccount* ChooseAccount(TdmMailSend& engine, const MsmtpConfiguration& configuration, const QString& named,
                                  const TSmtpAddress& sender, bool& abandoned)
{
    abandoned = false;
    if (!named.isEmpty()) {
        AddToDebugLog(kTag, "Sending account: %s", named);
        if (const MsmtpAccount* account = configuration.Find(named))
            return account;
        engine.AddToSendLog("Error setting sending account: Account not found: " + named);
        const Answer answer = MessageDialog({.Text = Format("The account, %s, could not be found in Outlook.  Your "
                                                            "default sending account will be used.",
                                                            named),
                                             .Type = MessageType::Confirmation,
                                             .Buttons = {Answer::Ok, Answer::Cancel}});
        if (answer != Answer::Ok) {
            abandoned = true;
            return nullptr;
        }
    }
    if (const MsmtpAccount* account = configuration.FindBySender(sender.GetAddress()))
        return account;
    return configuration.Find({});
}

/// The sender that the account sends as: its own address, with the profile's name when it gives none. msmtp's
/// substitutions ("%U") are its own, so such an address gives way to the profile's.
TSmtpAddress AccountSender(const MsmtpAccount& account, const TSmtpAddress& profileSender)
{
    const QString address = account.From.GetAddress();
    if (address.isEmpty() || address.contains('%'))
        return profileSender;
    return MakeSmtpAddress(address, account.From.Name.isEmpty() ? profileSender.Name : account.From.Name);
}

/// What the message says, apart from what each composition makes anew: two attempts of one message give the same.
QByteArray Fingerprint(const SmtpMessageParts& parts, const QString& account)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    for (const QString& text :
         {account, parts.From.GetDisplayText(), parts.ReplyTo.GetDisplayText(), parts.Subject, parts.Charset,
          parts.DispositionNotificationTo, parts.Message.Body, parts.Message.PlainTextBody,
          QString::number(int(parts.Message.HTML) * 2 + int(parts.Urgent))})
        add(text);
    for (const QStringList* list : {&parts.To, &parts.Cc, &parts.Bcc, &parts.Attachments}) {
        add(QString::number(list->size()));
        for (const QString& entry : *list)
            add(entry);
    }
    return hash.result();
}

}  // namespace

bool TdmMailSend::OutlookSend(const MailCall& call)
{
    AddToDebugLog(kTag, "Start");
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    const bool extended = outlook.UseExtendedMAPI(true);
    AddToSendLog({});
    AddToSendLog(Format("Sending Message with Outlook (Extended MAPI: %s)", extended ? "On" : "Off"));

    const MsmtpConfiguration configuration = ReadMsmtpConfiguration();
    const auto notAvailable = [&](const QString& text) {
        SetLastError(text);
        AddToSendLog("OLE Error: " + text);
        if (call.ErrorMode != 0)
            ShowInformation("Error encountered sending via Outlook: \r\n\r\n" + text + "\r\n\r\n" + kChangeMethodText);
        AddToDebugLog(kTag, "End");
        return false;
    };
    if (!configuration.HasAccounts())
        return notAvailable("No msmtp account is set up.");
    bool abandoned = false;
    const MsmtpAccount* account = ChooseAccount(
        *this, configuration, call.Profile.OutlookSendingSettings.SendUsingAccount, call.Sender, abandoned);
    if (abandoned) {
        AddToDebugLog(kTag, "End");
        return false;
    }
    if (!account)
        return notAvailable("No msmtp account is set up.");

    QString failure;
    OutboxItemOutcome outcome;
    // msmtp runs while events go on: a send that comes meanwhile (a timer's, while the Outbox is being delivered)
    // fails before its message is put into the Outbox, where the delivery under way could not take it in turn.
    try {
        if (!m_desktopStore)
            throw EError(QStringLiteral("The desktop mail store is not available."));
        if (m_desktopStore->Deliveries().Busy())
            throw EError(QStringLiteral("A delivery from the Outbox is under way."));
        SmtpMessageParts parts;
        const bool customSender =
            extended && call.Profile.OutlookSendingSettings.OverrideSenderAddress && call.Sender.HasAddress();
        AddToDebugLog(kTag, "set custom sender?: %s", customSender ? "True" : "False");
        if (customSender) {
            AddToDebugLog(kTag, "set custom sender: %s", call.Sender.GetDisplayText());
            parts.From = call.Sender;
            parts.ReplyTo = call.Sender;
        } else {
            parts.From = AccountSender(*account, call.Sender);
        }
        if (!parts.From.HasAddress())
            throw EError(Format("The msmtp account %s names no sender address.", account->Name));
        parts.Urgent = call.Message.Urgent;
        if (Instance<TDeliverySettings>().ReadReceipt)
            parts.DispositionNotificationTo = parts.From.GetDisplayText();

        AddToDebugLog(kTag, "add recipients");
        const struct {
            const QStringList& Entries;
            QStringList& Target;
            const char* Log;
        } lists[] = {{call.To, parts.To, "Adding To recipient: "},
                     {call.Cc, parts.Cc, "Adding CC Recipient: "},
                     {call.Bcc, parts.Bcc, "Adding BCC Recipient: "}};
        const bool resolve = Instance<TDebugSettings>().AlwaysResolveAddresses;
        for (const auto& list : lists) {
            for (const QString& entry : list.Entries) {
                if (entry.trimmed().isEmpty())
                    continue;
                AddToSendLog(list.Log + entry);
                const TSmtpAddress address = TextToSmtpAddress(entry);
                if (resolve && !(address.IsValid() && IsSafeEnvelopeAddress(address.GetAddress())))
                    throw EError("Resolve Error: " + OneLine(entry));
                list.Target.append(entry);
            }
        }
        if (parts.To.isEmpty() && parts.Cc.isEmpty() && parts.Bcc.isEmpty())
            throw EError(QStringLiteral("The message has no recipient."));

        AddToDebugLog(kTag, "add attachments");
        for (const QString& entry : call.Attachments) {
            AddToDebugLog(kTag, "Attachment: %s", entry);
            const QString file = CidMarkerFileName(entry);
            if (QFileInfo(file).isReadable()) {
                parts.Attachments.append(entry);
                continue;
            }
            const QString text = Format("The file %s cannot be read.", file);
            AddToSendLog("Attachment Error: " + text);
            // The send logs that a report attaches are a courtesy: the message goes without one that is gone.
            if (file.contains("SendLogs"))
                continue;
            ShowInformation(Format("Error attaching the file, %s: %s", file, text));
            throw EError(text);
        }

        AddToDebugLog(kTag, "set subject: %s", call.Message.Subject);
        parts.Subject = call.Message.Subject;
        parts.Charset = call.Message.CharSet == u"-" ? QString() : call.Message.CharSet;
        parts.Message = call.Message;
        AddToDebugLog(kTag, "Sending account: %s", account->Name);
        const QByteArray bytes = ComposeSmtpMessage(parts);

        const MailStore& store = m_desktopStore->Store();
        const auto add = [&] {
            return store.GetDefaultFolder(DefaultFolder::Outbox).Items().Add(bytes, true).FilePath();
        };
        OutboxRun run = MakeOutboxRun(outlook);
        run.Configuration = configuration;
        run.Account = account->Name;
        // A retry of a message that msmtp did not send delivers the file that the failed attempt left in the Outbox.
        outcome = m_desktopStore->Deliveries()
                      .DeliverComposed(run, Fingerprint(parts, account->Name), add)
                      .value_or(OutboxItemOutcome{.Message = "A delivery from the Outbox is under way."});
        if (!outcome.Delivered)
            failure = outcome.Message.isEmpty() ? QStringLiteral("msmtp did not send the message.") : outcome.Message;
    } catch (const EError& error) {
        failure = error.Message();
    }

    if (failure.isEmpty()) {
        AddToSendLog("SEND OK");
        if (outcome.NotFiled)
            AddToSendLog("Not filed in Sent: " + outcome.Message);
        else if (outlook.OutlookDeleteMessageAfterSend) {
            AddToDebugLog(kTag, "DeleteAfterSubmit=TRUE");
            if (!QFile::remove(outcome.SentFile))
                AddToDebugLog(kTag, "Save Sent Error: %s", outcome.SentFile);
        }
        AddToDebugLog(kTag, "End");
        return true;
    }
    AddToDebugLog(kTag, "Error: %s", failure);
    if (call.ErrorMode == 2)
        ::ShowSendError(Format("Sending of message to %s failed: %s", call.To.value(0), failure), false);
    SetLastError(failure);
    AddToSendLog("SEND FAILURE: " + failure);
    ShowError("Error encountered while sending with Outlook: \r\n\r\n" + failure, call.ErrorMode);
    AddToDebugLog(kTag, "End");
    return false;
}
