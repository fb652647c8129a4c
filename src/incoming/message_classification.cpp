#include "incoming/message_classification.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "incoming/email_commands.h"
#include "incoming/member_posts.h"
#include "incoming/retrieval_run.h"
#include "members/address_changes.h"
#include "members/bounces.h"
#include "members/processing_error_log.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/double_opt_in.h"
#include "requests/web_forms.h"
#include "sending/member_sending_options.h"

#include <array>

namespace {

/// 1950-01-01: an older date is no date that a mail program wrote.
constexpr int kEarliestMessageDay = 18264;
/// Commands are looked for in this many body lines.
constexpr qsizetype kCommandBodyLines = 4;

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

/// Only the ASCII letters are raised, as the prefixes of the read receipts expect.
QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

bool StartsWithAny(const QString& subject, std::initializer_list<const char16_t*> prefixes)
{
    const QString upper = AsciiUpper(subject);
    for (const char16_t* prefix : prefixes)
        if (upper.startsWith(QStringView(prefix)))
            return true;
    return false;
}

bool IsAnyReceiptSubject(const QString& subject)
{
    return IsReadReceiptSubject(subject) || IsNotReadReceiptSubject(subject);
}

/// A reply that carries the tag of a confirmation request: only the confirmation handling may take it.
bool ProcessConfirmationReply(TRetrievalRun& run, const QString& storedFile, const QString& reportText)
{
    constexpr QStringView tag = u"ProcessMailingListMessage";
    AddToDebugLog(tag, "Confirmation Response");
    const TBounceOptions& bounces = Instance<TBounceOptions>();
    if (IsAnyReceiptSubject(run.Subject)) {
        AddToDebugLog(tag, "Skip as it is a read receipt");
        return false;
    }
    if (bounces.IsDeliveryWarning(run.Subject)) {
        AddToDebugLog(tag, "Skip as it is a delivery warning");
        return false;
    }
    if (bounces.IsOutOfOfficeSubject(run.Subject)) {
        AddToDebugLog(tag, "Skip as it is an \"out of office\" warning");
        return false;
    }
    if (IsMailFailureMessage(run.Subject, reportText, run.Sender)) {
        AddToDebugLog(tag, "Skip as it is a delivery failure");
        return false;
    }
    return ProcessConfirmationReponse(run.Subject, storedFile);
}

/// Delivery warnings, out-of-office replies, web forms and read receipts; empty when none of them applies.
std::optional<bool> ProcessNoticeMessage(TRetrievalRun& run, const QString& storedFile)
{
    constexpr QStringView tag = u"ProcessMailingListMessage";
    const TBounceOptions& bounces = Instance<TBounceOptions>();
    const TWebFormProcessing& webForms = Instance<TWebFormProcessing>();
    const bool readReceipts = Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts;
    if (DebugLogEnabled())
        AddToDebugLog(tag, "Actions: %s%s%s%s", bounces.RemoveOutofOffice ? "Out_Office, " : "",
                      webForms.ProcessWebForms ? "Web_Form, " : "", readReceipts ? "Read_Receipts, " : "",
                      bounces.FailedMail ? "Failed_Mail" : "");

    if (bounces.FailedMail && bounces.IsDeliveryWarning(run.Subject)) {
        AddToDebugLog(tag, "Delivery Warning");
        return true;
    }
    if (bounces.RemoveOutofOffice && bounces.IsOutOfOfficeSubject(run.Subject)) {
        AddToDebugLog(tag, "Out of Office Message");
        return true;
    }
    if (webForms.ProcessWebForms && MessageMatchesWebFormRule(run.Subject, run.Sender.GetAddress())) {
        AddToDebugLog(tag, "Process Web Form");
        return ProcessWebFormMessage({.SchemaName = webForms.WebFormProcessingSchema,
                                      .Body = run.PlainBody,
                                      .SavedMessageFile = storedFile,
                                      .MessageDate = run.MessageDate,
                                      .SenderAddress = run.Sender.GetAddress(),
                                      .SendAcknowledgements = true,
                                      .DoubleOptIn = true});
    }
    if (readReceipts) {
        if (IsReadReceiptSubject(run.Subject)) {
            AddToDebugLog(tag, "Process Read Receipt for %s", run.Sender.GetAddress());
            return RecordReadReceipt(run.Sender, GetReadReceiptSubjectText(run.Subject), run.MessageDate);
        }
        if (IsNotReadReceiptSubject(run.Subject)) {
            AddToDebugLog(tag, "Process Message NOT Read Receipt for %s", run.Sender.GetAddress());
            return true;
        }
    }
    return std::nullopt;
}

/// Commands in the subject, then in the first body lines. The result is whether a command was carried out.
bool ProcessCommands(TRetrievalRun& run, const QString& storedFile)
{
    constexpr QStringView tag = u"ProcessMailingListMessage";
    AddToDebugLog(tag, "MessageBody count: %d", run.PlainBody.size());
    // A remote-administration command holds the rights of the message's own sender only, never of the member that
    // a reference header names: anybody can write that header.
    const TSmtpAddress messageSender =
        Instance<TDatabaseSettings>().DoNotSupportSenderAddress ? TSmtpAddress() : run.Sender;
    CommandLineRequest request{.Sender = run.ProcessAddress,
                               .MessageSender = messageSender,
                               .ToAddress = run.FirstToAddress,
                               .MessageDate = run.MessageDate,
                               .DetailsText = storedFile,
                               .BodyLines = run.PlainBody,
                               .MessageDetails = [&run] { return GetMessageDetails(run); },
                               .FromScript = false};
    bool handled = false;
    request.Line = run.Subject;
    if (ProcessCommandLineEx(request, handled))
        return handled;
    if (Instance<TMailingListCommandOptions>().OnlySearchSubjectForCommands)
        return handled;
    const qsizetype lines = std::min(run.PlainBody.size(), kCommandBodyLines);
    AddToDebugLog(tag, "ListMax: %d", lines);
    for (qsizetype i = 0; i < lines; ++i) {
        request.Line = run.PlainBody[i];
        if (ProcessCommandLineEx(request, handled))
            break;
    }
    return handled;
}

}  // namespace

bool MessageFound(TRetrievalRun& run, const FoundMessage& message)
{
    constexpr QStringView tag = u"MessageFound";
    AddToDebugLog(tag, "Start.  Sender: %s, Subject: %s, Attachments: %d", message.SenderAddress, message.Subject,
                  message.Attachments.size());
    AddToDebugLog(tag, "To: %s", message.To.join(", "));
    AddToDebugLog(tag, "Cc: %s", message.Cc.join(", "));
    bool handled = false;
    bool keepFiles = false;
    run.MessageDetailsTaken = false;
    try {
        run.MessageDate = message.Date.Days() < kEarliestMessageDay ? Now() : message.Date;
        run.Subject = message.Subject;
        run.Sender = MakeSmtpAddress(message.SenderAddress, message.SenderName, true);
        run.FirstToAddress.clear();
        run.Attachments = message.Attachments;
        run.ToRecipients = message.To;

        if (run.HeaderIDAddress.IsValid()) {
            AddToDebugLog(tag, "Using HeaderID as Sender address");
            run.ProcessAddress = MakeSmtpAddress(run.HeaderIDAddress.Address, run.Sender.Name);
        } else if (Instance<TDatabaseSettings>().DoNotSupportSenderAddress) {
            AddToDebugLog(tag, "Sender address NOT ALLOWED as process address");
            run.ProcessAddress.Clear();
        } else {
            run.ProcessAddress = run.Sender;
        }
        if (!message.To.isEmpty())
            run.FirstToAddress = ExtractEmailAddress(message.To.first());

        handled = ProcessCurrentMessage(run, keepFiles, message.StoredMessageFile, message.ReportText, &message.To);
    } catch (const std::exception& error) {
        AddToDebugLog(u"[MessageFound", "Error: %s", ErrorText(error));
        handled = false;
        if (!Confirm(
                Format("Error processing the entry, %s. Do you want to continue processing?", message.SenderAddress)))
            SetProcessingCancelled(true);
    }
    AddToDebugLog(tag, "End, Result: %s", BoolText(handled));
    if (!keepFiles) {
        run.AddAttachmentsToDelete(message.Attachments);
        run.AddFolderToDelete(message.TempFolder);
    }
    run.AddFileToDelete(message.StoredMessageFile);
    return handled;
}

bool ProcessCurrentMessage(TRetrievalRun& run, bool& keepFiles, const QString& storedFile, const QString& reportText,
                           const QStringList* toList)
{
    constexpr QStringView tag = u"ProcessCurrentMessage";
    if (run.ProcessListMessages && ProcessMailingListMessage(run, storedFile, reportText, toList)) {
        ++run.ProcessedCount;
        AddToDebugLog(tag, "Mailing List Email Processed");
        // A relay to a group queues the message with its attachments, which must outlive the run.
        if (run.MessageDetailsTaken)
            keepFiles = true;
        return true;
    }
    if (run.ProcessAutoResponders && IsAutoResponderMessage(run, storedFile)) {
        ++run.ProcessedCount;
        AddToDebugLog(tag, "Auto Responder Processed");
        return true;
    }
    if (run.ProcessMembersMessages && (IsMembersMessage(run) || IsRelayCommandSubject(run.Subject))) {
        ++run.ProcessedCount;
        if (ForwardMembersMessage(run, storedFile)) {
            keepFiles = true;
            AddToDebugLog(tag, "Message Forwarded");
            return true;
        }
        return false;
    }

    AddToDebugLog(tag, "Message NOT Processed");
    ++run.NotProcessedCount;
    const UnknownMessageAction action = run.Account.UnknownMessage;
    const bool onlyMembersPosts = run.ProcessMembersMessages && !run.ProcessListMessages && !run.ProcessAutoResponders;
    if (onlyMembersPosts && Instance<TMemberSendingOptions>().CanSendWarningMessage() &&
        action != UnknownMessageAction::Leave)
        SendInvalidMemberMessageNotice(run, run.InvalidPostNoticeKey, run.InvalidPostGroup);
    if (action == UnknownMessageAction::ToProcessingErrors) {
        AddToDebugLog(tag, "Adding to Error log: %s", run.Subject);
        keepFiles = true;
        AddUnprocessedMessageErrorLog(storedFile, run.Sender, run.Subject, &run.Attachments,
                                      (run.IsHTML ? run.HtmlBody : run.PlainBody).join("\r\n"), run.MessageDate);
    }
    return false;
}

bool ProcessMailingListMessage(TRetrievalRun& run, const QString& storedFile, const QString& reportText,
                               const QStringList* toList)
{
    constexpr QStringView tag = u"ProcessMailingListMessage";
    AddToDebugLog(tag, "Start, Message of subject: %s", run.Subject);
    // A reply to a confirmation request is for the confirmation handling alone, whatever else its subject says.
    if (run.Subject.contains(u"QVN-ID:"))
        return ProcessConfirmationReply(run, storedFile, reportText);

    try {
        if (const std::optional<bool> notice = ProcessNoticeMessage(run, storedFile))
            return *notice;
    } catch (const std::exception& error) {
        // A check that fails leaves the message to the ones after it.
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
    }

    if (Instance<TBounceOptions>().FailedMail) {
        AddToDebugLog(tag, "Check if subject is mail failure: %s", run.Subject);
        if (IsMailFailureMessage(run.Subject, reportText, run.Sender) &&
            ProcessUndeliverableMessage({.Subject = run.Subject,
                                         .Body = run.PlainBody.join("\r\n"),
                                         .ReportParts = run.ReportParts.join("\r\n"),
                                         .ReportText = reportText,
                                         .ReturnedHeaders = run.ReturnedHeaders,
                                         .Date = run.MessageDate,
                                         .Sender = run.Sender,
                                         .HeaderIdAddress = run.HeaderIDAddress,
                                         .To = toList}))
            return true;
    }

    const bool handled = ProcessCommands(run, storedFile);
    AddToDebugLog(tag, "End");
    return handled;
}

bool MessageMatchesWebFormRule(const QString& subject, const QString& senderAddress)
{
    constexpr QStringView tag = u"MessageMatchesWebFormRule";
    AddToDebugLog(tag, "Subject: %s (%s)", subject, senderAddress);
    const QString upperSubject = subject.trimmed().toUpper();
    const QString sender = senderAddress.trimmed().toUpper();
    const TWebFormProcessing& options = Instance<TWebFormProcessing>();
    const bool partial = options.WebFormSubjectsPartialMatching;
    for (const QString& line : options.WebFormSubjects) {
        const QString rule = line.trimmed().toUpper();
        if (rule.isEmpty())
            continue;
        bool matches = false;
        if (rule.startsWith(u"SENDER:") && !sender.isEmpty())
            matches = rule.mid(7).trimmed() == sender;
        else
            matches = (partial && upperSubject.contains(rule)) || rule == upperSubject;
        AddToDebugLog(tag, "Check: %s (%s) = %s", rule, BoolText(partial), BoolText(matches));
        if (matches)
            return true;
    }
    return false;
}

CommandMessageDetails GetMessageDetails(TRetrievalRun& run)
{
    AddToDebugLog("GetMessageDetails", "Start");
    run.MessageDetailsTaken = true;
    CommandMessageDetails details{.Subject = run.Subject,
                                  .Body = run.PlainBody.join("\r\n"),
                                  .HtmlBody = run.IsHTML ? run.HtmlBody.join("\r\n") : QString(),
                                  .Attachments = run.Attachments,
                                  .Sender = run.Sender};
    AddToDebugLog("GetMessageDetails", "End");
    return details;
}

bool IsReadReceiptSubject(const QString& subject)
{
    return StartsWithAny(subject, {u"READ:", u"LISEZ:", u"LESEN SIE:", u"LEÍDO:", u"LEíDO:", u"LEIDO:"});
}

bool IsNotReadReceiptSubject(const QString& subject)
{
    return StartsWithAny(subject, {u"NOT READ:", u"DELIVERED:", u"NE LISEZ PAS:", u"LESEN SIE NICHT", u"NO LEÍDO:",
                                   u"NO LEíDO:", u"NO LEIDO:"});
}

QString GetReadReceiptSubjectText(const QString& subject)
{
    const qsizetype colon = subject.indexOf(u':');
    if (colon < 0)
        return subject;
    QString text = subject.mid(colon + 1);
    while (!text.isEmpty() && text.front() == u' ')
        text.remove(0, 1);
    return text;
}

bool IsRelayCommandSubject(const QString& subject)
{
    return subject.contains(u"SendToGroup", Qt::CaseInsensitive) ||
           subject.contains(u"RelayToGroup", Qt::CaseInsensitive);
}
