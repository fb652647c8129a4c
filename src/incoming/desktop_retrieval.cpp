#include "incoming/desktop_retrieval.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "incoming/message_classification.h"
#include "incoming/outlook_connection_error.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_host.h"
#include "incoming/retrieval_run.h"
#include "mailstore/attachment_temp_files.h"
#include "mailstore/default_folders.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_program/simple_mapi_retrieval.h"
#include "net/mime_message.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <exception>

namespace {

const char* const kTag = "RetrieveOutlookMessages";

AfterProcessingAction EffectiveAction(const TRetrievalAccount& account)
{
    return account.AfterProcessing == AfterProcessingAction::Leave ? AfterProcessingAction::MarkRead
                                                                   : account.AfterProcessing;
}

/// What a failure of the run is reported as, by what the run looks for.
QString ErrorPrefix(const TRetrievalRun& run)
{
    if (run.ProcessListMessages)
        return "Error encountered processing your mailing list messages:";
    if (run.ProcessAutoResponders)
        return "Error encountered processing your auto-responder rules:";
    if (run.ProcessMembersMessages)
        return "Error encountered checking for member sent messages:";
    throw EError("No Action specified!");
}

/// The account deletes what it handled from now on, in the stored list too.
void SwitchToDeleteAfterProcessing(TRetrievalRun& run)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    TRetrievalAccount stored;
    if (accounts.FindAccountByID(run.Account.ID, stored)) {
        stored.AfterProcessing = AfterProcessingAction::Delete;
        accounts.UpdateAccountByID(run.Account.ID, stored);
    }
    run.Account.AfterProcessing = AfterProcessingAction::Delete;
}

/// The folders of one run, opened once before the loop.
struct RunFolders {
    std::optional<OutlookFolderObject> Source;
    std::optional<OutlookFolderObject> AfterProcessing;
    std::optional<OutlookFolderObject> Unknown;
    AfterProcessingAction Action = AfterProcessingAction::Delete;
    bool MoveUnknown = false;
};

/// Disposes of the message in hand; false when that failed, and the message is still where it was.
bool MarkMessage(TRetrievalRun& run, RunFolders& folders, MailItem& item, AfterProcessingAction action, bool processed)
{
    constexpr const char* tag = "MarkMessage";
    AddToDebugLog(tag, "Method: %d", int(action));
    MailProgram& program = run.Host().DesktopStore();
    try {
        switch (action) {
        case AfterProcessingAction::MoveToFolder: {
            const std::optional<OutlookFolderObject>& target = processed ? folders.AfterProcessing : folders.Unknown;
            if (!target || !target->Mail())
                throw EError("The folder to move the message to is not open.");
            MoveOutlookItem(program, item, *target->Mail());
            break;
        }
        case AfterProcessingAction::MarkRead: item.SetUnRead(false); break;
        default: DeleteOutlookItem(program, item, program.Settings().OutlookPermanentlyDeleteItems); break;
        }
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        AddToDebugLog(tag, "Error: %s", text);
        if (action == AfterProcessingAction::MarkRead &&
            text.trimmed().compare("Incorrect function", Qt::CaseInsensitive) == 0) {
            if (!Confirm("An error was encountered marking your processed message as read.\r\n\r\nDo you want to "
                         "delete processed messages instead?"))
                return false;
            SwitchToDeleteAfterProcessing(run);
            folders.Action = AfterProcessingAction::Delete;
            try {
                DeleteOutlookItem(program, item, program.Settings().OutlookPermanentlyDeleteItems);
            } catch (const std::exception& deleteError) {
                AddToDebugLog(tag, "Error: %s", ErrorText(deleteError));
                ShowError("An error was encountered marking your message as processed:\r\n\r\n" +
                          ErrorText(deleteError));
                return false;
            }
            return true;
        }
        ShowError("An error was encountered marking your message as processed:\r\n\r\n" + text);
        return false;
    }
    AddToDebugLog(tag, "Done");
    return true;
}

/// Opens the account's folders; false, with the user told, when the run cannot go on.
bool OpenFolders(TRetrievalRun& run, const MailNamespace& nameSpace, RunFolders& folders, const QString& prefix)
{
    const TRetrievalAccount& account = run.Account;
    try {
        if (!NavigateToOLFolder(nameSpace, account.OutlookFolder, folders.Source, int(DefaultFolder::Inbox), true,
                                prefix + "\r\n\r\n") ||
            !folders.Source || !folders.Source->Mail())
            return false;
        if (folders.Action == AfterProcessingAction::MoveToFolder &&
            (!NavigateToOLFolder(nameSpace, account.AfterProcessingFolder, folders.AfterProcessing,
                                 int(DefaultFolder::Inbox), false) ||
             !folders.AfterProcessing || !folders.AfterProcessing->Mail())) {
            AddToDebugLog(kTag, "Move folder not found");
            if (!Confirm("QVN was unable to locate the folder you specified to move processed messages to, " +
                         GetOutlookFolderDisplayName(account.AfterProcessingFolder) +
                         ".\r\n\r\nDo you want to delete messages after processing?"))
                return false;
            SwitchToDeleteAfterProcessing(run);
            folders.Action = AfterProcessingAction::Delete;
        }
        folders.MoveUnknown = account.UnknownMessage == UnknownMessageAction::MoveToFolder;
        if (folders.MoveUnknown && (!NavigateToOLFolder(nameSpace, account.UnknownMessageMoveFolder, folders.Unknown,
                                                        int(DefaultFolder::DeletedItems), false) ||
                                    !folders.Unknown || !folders.Unknown->Mail())) {
            AddToDebugLog(kTag, "Unknown folder: %s", GetOutlookFolderDisplayName(account.UnknownMessageMoveFolder));
            folders.MoveUnknown = false;
        }
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        ShowError(
            Format("Error encountered navigating to folder: %s", GetOutlookFolderDisplayName(account.OutlookFolder)));
        return false;
    }
}

/// Keeps a copy of the message as the store holds it; empty when it cannot be written.
QString StoreMessageFile(const MailItem& item)
{
    AddToDebugLog(kTag, "Saving message");
    try {
        const QString fileName = DateTimeStampedFileName(AddSlash(TempFolder()) + "Message.eml", "_", Now());
        item.SaveAs(fileName);
        AddToDebugLog(kTag, "Saved message to: %s", fileName);
        return fileName;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error saving message to file: %s", ErrorText(error));
        return {};
    }
}

/// The attachments of a report: an attached message's own headers name the member that it was sent to, when the
/// report's headers do not.
void ReadReportAttachments(TRetrievalRun& run, const MailItem& item)
{
    try {
        const QList<MailAttachment> attachments = item.Attachments();
        AddToDebugLog(kTag, "Checking attachments, count: %d", attachments.size());
        for (qsizetype j = 0; j < attachments.size(); ++j) {
            const MailAttachment& attachment = attachments[j];
            AddToDebugLog(kTag, "Attachment #%d: %s", int(j + 1), attachment.FileName());
            if (!attachment.Text().isEmpty()) {
                AddToDebugLog(kTag, "Attachment text - Lines: %d", run.ReportParts.size());
                continue;
            }
            if (attachment.Type() != MailAttachmentType::EmbeddedItem)
                continue;
            const std::optional<MailItem> embedded = attachment.Message();
            if (!embedded)
                continue;
            AddToDebugLog(kTag, "Attachment Header - Lines: %d", run.ReportParts.size());
            if (!run.HeaderIDAddress.IsValid()) {
                ExtractEmailFromHeader(embedded->TransportMessageHeaders(), run.HeaderIDAddress);
                AddToDebugLog(kTag, "ExtractEmailFromHeader: %s", run.HeaderIDAddress.Address);
            }
            QStringList to;
            for (const MailRecipient& recipient : embedded->Recipients())
                if (recipient.Type == MailRecipientType::To)
                    to.append(recipient.Address);
            AddToDebugLog(kTag, "Attachment To: %s", to.join(", "));
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Report text retrieval ERROR: %s", ErrorText(error));
    }
}

/// The bare address of the first recipient; a directory address is turned into its SMTP address when the user chose
/// so.
QString FirstRecipientAddress(MailProgram& program, const MailItem& item)
{
    const QList<MailRecipient> recipients = item.Recipients();
    if (recipients.isEmpty())
        return {};
    QString address = recipients.first().Address;
    if (IsExchangeAddress(address) && !address.contains('@'))
        program.Host().AskRetrieveExchangeAddresses();
    if (program.Settings().RetrieveExchangeAddresses == 1 && IsExchangeAddress(address)) {
        try {
            const QString smtp = GetExchangeAddressText(program, recipients.first());
            if (!smtp.isEmpty())
                address = smtp;
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "ERROR getting Exchange address: %s", ErrorText(error));
        }
    }
    return ExtractEmailAddress(address);
}

/// One message through the classification; true when it was handled. Raises what reading it raised.
bool ProcessOutlookItem(TRetrievalRun& run, const MailItem& item, MailItemClass itemClass, bool& keepFiles,
                        QString& storedFile, QString& tempFolder)
{
    MailProgram& program = run.Host().DesktopStore();
    const bool extended = Instance<TOutlookSettings>().GetUseExtendedMAPI();
    run.ReportParts.clear();
    run.ReturnedHeaders.clear();
    run.HeaderIDAddress.Clear();
    if (run.ProcessListMessages && extended) {
        try {
            ExtractEmailFromHeader(item.TransportMessageHeaders(), run.HeaderIDAddress);
            AddToDebugLog(kTag, "ExtractEmailFromHeader: %s", run.HeaderIDAddress.Address);
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "ExtractEmailFromHeader: %s", ErrorText(error));
        }
    }
    // The reports are read from the message as every retrieval reads them; with failed-mail checking the texts of
    // attachments count too.
    const bool failedMail = run.ProcessListMessages && Instance<TBounceOptions>().FailedMail;
    const MessageTexts texts = TextsOf(item.Mime(), failedMail);
    run.ReportParts = texts.ReportParts;
    run.ReturnedHeaders = texts.ReturnedHeaders;
    const QString reportText = texts.ReportText;
    if (failedMail)
        ReadReportAttachments(run, item);

    // Now, for a message without a date that can be read.
    run.MessageDate = GetOutlookItemSentOn(item, DateTime());
    run.Sender.Clear();
    run.FirstToAddress.clear();
    run.CharSet.clear();
    run.ToRecipients.clear();
    run.Sender = GetOutlookSenderAsAddress(program, item);

    if (run.HeaderIDAddress.IsValid()) {
        AddToDebugLog(kTag, "Using QVNHeaderEmail as Sender address");
        run.ProcessAddress = MakeSmtpAddress(run.HeaderIDAddress.Address, run.Sender.Name);
    } else if (!Instance<TDatabaseSettings>().DoNotSupportSenderAddress) {
        AddToDebugLog(kTag, "Using Sender address");
        run.ProcessAddress = run.Sender;
    } else {
        AddToDebugLog(kTag, "Sender address not allowed as process address");
        run.ProcessAddress.Clear();
    }

    if (itemClass != MailItemClass::Report) {
        try {
            run.FirstToAddress = FirstRecipientAddress(program, item);
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "ERROR getting objMailMessage.Recipients: %s", ErrorText(error));
            if (itemClass == MailItemClass::Mail)
                throw;
        }
    }
    AddToDebugLog(kTag, "Sender is: %s", run.ProcessAddress.Address);
    QStringList cc;
    TSmtpAddress firstTo;
    ProcessOLE(program, item, &run.ToRecipients, &cc, nullptr, firstTo);

    const MessageContentFields fields = GetMessageContentFields(program, item, true);
    run.Subject = fields.Subject;
    run.PlainBody = fields.PlainBody.split('\n');
    run.HtmlBody = fields.HTMLBody.isEmpty() ? QStringList() : fields.HTMLBody.split('\n');
    run.IsHTML = fields.IsHTML;

    run.Attachments.clear();
    if (WantAttachments(run)) {
        tempFolder = MakeMessageTempFolder();
        if (!tempFolder.isEmpty())
            GetAttachmentsOfMessage(program, item, run.Attachments, tempFolder, true);
    }
    if ((run.ProcessListMessages || run.ProcessAutoResponders) && Instance<TDatabaseSettings>().SaveSubscribeMessages)
        storedFile = StoreMessageFile(item);

    run.MessageDetailsTaken = false;
    return ProcessCurrentMessage(run, keepFiles, storedFile, reportText, nullptr);
}

}  // namespace

void RetrieveOutlookMessages(TRetrievalRun& run)
{
    AddToDebugLog("ProcessOLE", "Commence");
    run.Busy = true;
    const TRetrievalAccount& account = run.Account;
    RunFolders folders;
    folders.Action = EffectiveAction(account);
    bool logEnd = true;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace(run.Host().DesktopStore());
        const QString prefix = ErrorPrefix(run);
        if (!OpenFolders(run, nameSpace, folders, prefix)) {
            run.Busy = false;
            return;
        }

        const MailItems items(*folders.Source->Mail());
        int total = items.Count();
        int progressTotal = total;
        if (folders.Action == AfterProcessingAction::MarkRead) {
            progressTotal = 0;
            for (int i = 1; i <= total; ++i) {
                try {
                    progressTotal += items.Item(i).UnRead() ? 1 : 0;
                } catch (const std::exception&) {
                }
            }
        }
        const int choke = Instance<TDebugSettings>().ChokeDownload;
        if (choke > 1 && choke < total)
            total = choke;
        run.UpdateProgressDisplay(0, progressTotal);
        AddToDebugLog(kTag, "Items in Folder: %d  (Unread Only: %s)", total,
                      folders.Action == AfterProcessingAction::MarkRead ? "True" : "False");
        int processed = 0;
        for (int i = total; i >= 1; --i) {
            AddToDebugLog(kTag, "Process Message #%d", i);
            ProcessEvents();
            if (ProcessingCancelled())
                break;
            std::optional<MailItem> item;
            try {
                item = items.Item(i);
            } catch (const std::exception& error) {
                if (!ErrorText(error).toUpper().contains("INDEX") || total >= 100000)
                    throw;
                AddToDebugLog(kTag, "Skipping deleted message");
                continue;
            }
            MailItemClass itemClass = MailItemClass::Mail;
            bool keepFiles = false;
            QString storedFile;
            QString tempFolder;
            bool stop = false;
            try {
                try {
                    itemClass = item->Class();
                } catch (const std::exception&) {
                }
                AddToDebugLog(kTag, "Processing item of class: %d", int(itemClass));
                try {
                    AddToDebugLog(kTag, "Processing message: %s", item->Subject());
                } catch (const std::exception&) {
                    AddToDebugLog(kTag, "ERROR RETRIEVING SUBJECT");
                }
                if (folders.Action == AfterProcessingAction::MarkRead && !item->UnRead())
                    continue;
                ++processed;
                run.SetStatusText(
                    Format("Processing Message %s of %s", FormatThousands(processed), FormatThousands(progressTotal)));
                run.UpdateProgressDisplay(processed, progressTotal);

                const bool handled = ProcessOutlookItem(run, *item, itemClass, keepFiles, storedFile, tempFolder);
                if (handled) {
                    if (!MarkMessage(run, folders, *item, folders.Action, true)) {
                        // The message stays in the folder and is handled again in the next run, not again in this
                        // one.
                        stop = true;
                    }
                } else if (account.UnknownMessage == UnknownMessageAction::ToProcessingErrors) {
                    MarkMessage(run, folders, *item, folders.Action, true);
                } else if (folders.MoveUnknown) {
                    MarkMessage(run, folders, *item, AfterProcessingAction::MoveToFolder, false);
                }
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Error on message: %s", ErrorText(error));
                // A message that cannot be read is passed over only when the settings say so.
                if (itemClass != MailItemClass::Mail || !Instance<TDebugSettings>().SkipUnreadableOutlookMessages) {
                    if (!keepFiles) {
                        run.AddAttachmentsToDelete(run.Attachments);
                        run.AddFolderToDelete(tempFolder);
                    }
                    DeleteFileSafe(storedFile);
                    throw;
                }
            }
            if (!keepFiles) {
                run.AddAttachmentsToDelete(run.Attachments);
                run.AddFolderToDelete(tempFolder);
            }
            if (!storedFile.isEmpty())
                DeleteFileSafe(storedFile);
            if (stop) {
                logEnd = false;
                break;
            }
        }
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        AddToDebugLog(kTag, "Error: %s", text);
        run.ShowProgressError();
        ShowOutlookConnectionError(run.Host(), text);
    }
    run.Busy = false;
    if (logEnd)
        AddToDebugLog(kTag, "End");
}

void OnMAPIProgress(TRetrievalRun& run, int count, bool& cancel)
{
    run.SetStatusText(Format("Processing Message %s", FormatThousands(count)));
    run.UpdateProgressDisplay(1, 2);
    ProcessEvents();
    cancel = ProcessingCancelled();
}

SimpleMapiDisposal SMAPIMessageFound(TRetrievalRun& run, const SimpleMapiMessage& message)
{
    run.PlainBody = message.Body;
    const bool handled = MessageFound(run, {.MessageID = message.MessageID,
                                            .Subject = message.Subject,
                                            .Date = message.Date,
                                            .SenderName = message.SenderName,
                                            .SenderAddress = message.SenderAddress,
                                            .To = message.To,
                                            .Cc = message.Cc,
                                            .Attachments = message.Attachments,
                                            .ReportText = message.ReportText,
                                            .StoredMessageFile = message.StoredMessageFile});
    if (!handled && run.Account.UnknownMessage != UnknownMessageAction::ToProcessingErrors)
        return SimpleMapiDisposal::Leave;
    return EffectiveAction(run.Account) == AfterProcessingAction::MarkRead ? SimpleMapiDisposal::MarkRead
                                                                           : SimpleMapiDisposal::Delete;
}

void RetrieveEmailSoftwareMessages(TRetrievalRun& run)
{
    run.HtmlBody.clear();
    run.IsHTML = false;
    run.HeaderIDAddress.Clear();
    run.CharSet.clear();
    run.ToRecipients.clear();
    run.ReportParts.clear();
    run.ReturnedHeaders.clear();
    run.Busy = true;
    RetrievalHost& host = run.Host();
    SimpleMapiRetrieval retrieval{
        .Profile = host.ProfileName(),
        .Password = host.ProfilePassword(),
        .UnreadOnly = EffectiveAction(run.Account) == AfterProcessingAction::MarkRead,
        .ReadAttachments = WantAttachments(run),
        .MarkReadWhenReading = false,
        .ReadSender = true,
        .SaveFolder = Instance<TDatabaseSettings>().SaveSubscribeMessages ? TempFolder() : QString(),
    };
    retrieval.OnProgress = [&run](int count, bool& cancel) { OnMAPIProgress(run, count, cancel); };
    retrieval.OnMessage = [&run](const SimpleMapiMessage& message) { return SMAPIMessageFound(run, message); };
    try {
        RetrieveSMAPIMessages(host.DesktopStore(), retrieval);
    } catch (const std::exception& error) {
        ShowWarning("An error was encountered accessing your Mail Software: " + ErrorText(error));
    }
    run.Busy = false;
    HideProgress(false);
}
