#include "incoming/desktop_retrieval.h"

#include "foundation/debug_log.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "incoming/message_classification.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "mailstore/attachment_temp_files.h"
#include "mailstore/default_folders.h"
#include "mailstore/mail_item.h"
#include "mailstore/outlook_folders.h"
#include "mailstore/outlook_items.h"
#include "mailstore/simple_mapi_retrieval.h"
#include "net/mime_message.h"
#include "platform/program_state.h"

#include <exception>

namespace {

const char* const kTag = "RetrieveOutlookMessages";

AfterProcessingAction EffectiveAction(const TRetrievalAccount& account)
{
    return account.AfterProcessing == AfterProcessingAction::Leave ? AfterProcessingAction::MarkRead
                                                                   : account.AfterProcessing;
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

/// Disposes of the message in hand; false when that failed, and the message is still where it was.
bool Dispose(MailItem& item, AfterProcessingAction action, const MailFolder* destination)
{
    AddToDebugLog("MarkMessage", "Method: %d", int(action));
    try {
        switch (action) {
        case AfterProcessingAction::MoveToFolder:
            if (!destination)
                return false;
            MoveOutlookItem(item, *destination);
            break;
        case AfterProcessingAction::MarkRead:
            if (!MarkMessage(item, true))
                return false;
            break;
        default: DeleteOutlookItem(item, Instance<TOutlookSettings>().OutlookPermanentlyDeleteItems); break;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("MarkMessage", "Error: %s", QString::fromUtf8(error.what()));
        return false;
    }
    AddToDebugLog("MarkMessage", "Done");
    return true;
}

}  // namespace

void RetrieveOutlookMessages(TRetrievalRun& run)
{
    AddToDebugLog("ProcessOLE", "Commence");
    run.Busy = true;
    const TRetrievalAccount& account = run.Account;
    AfterProcessingAction action = EffectiveAction(account);
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace();
        std::optional<OutlookFolderObject> folder;
        if (!NavigateToOLFolder(nameSpace, account.OutlookFolder, folder, int(DefaultFolder::Inbox), true) || !folder ||
            !folder->Mail()) {
            run.Busy = false;
            return;
        }
        std::optional<OutlookFolderObject> moveFolder;
        if (action == AfterProcessingAction::MoveToFolder &&
            (!NavigateToOLFolder(nameSpace, account.AfterProcessingFolder, moveFolder, int(DefaultFolder::Inbox),
                                 false) ||
             !moveFolder || !moveFolder->Mail())) {
            AddToDebugLog(kTag, "Move folder not found");
            if (!Confirm("QVN was unable to locate the folder you specified to move processed messages to, " +
                         GetOutlookFolderDisplayName(account.AfterProcessingFolder) +
                         ".\r\n\r\nDo you want to delete messages after processing?")) {
                run.Busy = false;
                return;
            }
            SwitchToDeleteAfterProcessing(run);
            action = AfterProcessingAction::Delete;
        }
        std::optional<OutlookFolderObject> unknownFolder;
        bool moveUnknown = account.UnknownMessage == UnknownMessageAction::MoveToFolder;
        if (moveUnknown && (!NavigateToOLFolder(nameSpace, account.UnknownMessageMoveFolder, unknownFolder,
                                                int(DefaultFolder::DeletedItems), false) ||
                            !unknownFolder || !unknownFolder->Mail())) {
            AddToDebugLog(kTag, "Unknown folder: %s", account.UnknownMessageMoveFolder.Path);
            moveUnknown = false;
        }

        const MailItems items(*folder->Mail());
        int total = items.Count();
        const int choke = Instance<TDebugSettings>().ChokeDownload;
        if (choke > 1 && choke < total)
            total = choke;
        int progressTotal = total;
        if (action == AfterProcessingAction::MarkRead) {
            progressTotal = 0;
            for (int i = 1; i <= total; ++i) {
                try {
                    progressTotal += items.Item(i).UnRead() ? 1 : 0;
                } catch (const std::exception&) {
                }
            }
        }
        AddToDebugLog(kTag, "Items in Folder: %d  (Unread Only: %s)", total,
                      action == AfterProcessingAction::MarkRead ? "True" : "False");
        int processed = 0;
        for (int i = total; i >= 1; --i) {
            AddToDebugLog(kTag, "Process Message #%d", i);
            if (ProcessingCancelled())
                break;
            std::optional<MailItem> item;
            try {
                item = items.Item(i);
            } catch (const std::exception& error) {
                if (!QString::fromUtf8(error.what()).toUpper().contains("INDEX"))
                    throw;
                AddToDebugLog(kTag, "Skipping deleted message");
                continue;
            }
            if (action == AfterProcessingAction::MarkRead && !item->UnRead())
                continue;
            ++processed;
            run.SetStatusText(
                Format("Processing Message %s of %s", FormatThousands(processed), FormatThousands(progressTotal)));
            run.UpdateProgressDisplay(processed, progressTotal);

            try {
                run.HeaderIDAddress.Clear();
                run.ReportParts.clear();
                QString senderAddress;
                QString senderName;
                GetOutlookMessageSender(*item, senderAddress, senderName);
                QStringList to;
                QStringList cc;
                TSmtpAddress firstTo;
                ProcessOLE(*item, &to, &cc, nullptr, firstTo);
                const MessageContentFields texts = GetMessageContentFields(*item, true);
                run.PlainBody = texts.PlainBody.split('\n');
                run.HtmlBody = texts.HTMLBody.isEmpty() ? QStringList() : texts.HTMLBody.split('\n');
                run.IsHTML = texts.IsHTML;
                QStringList attachments;
                QString tempFolder;
                if (WantAttachments(run)) {
                    tempFolder = MakeMessageTempFolder();
                    if (!tempFolder.isEmpty())
                        GetAttachmentsOfMessage(*item, attachments, tempFolder, true);
                }
                // The reports are read from the message as every retrieval reads them; with failed-mail checking the
                // texts of attachments count too.
                const MessageTexts reports =
                    TextsOf(item->Mime(), run.ProcessListMessages && Instance<TBounceOptions>().FailedMail);
                run.ReportParts = reports.ReportParts;
                const QString reportText = reports.ReportText;
                const bool handled = MessageFound(run, {.MessageID = item->EntryID(),
                                                        .Subject = texts.Subject,
                                                        .Date = GetOutlookItemSentOn(*item, DateTime()),
                                                        .SenderName = senderName,
                                                        .SenderAddress = senderAddress,
                                                        .To = to,
                                                        .Cc = cc,
                                                        .Attachments = attachments,
                                                        .TempFolder = tempFolder,
                                                        .ReportText = reportText});
                if (handled || account.UnknownMessage == UnknownMessageAction::ToProcessingErrors) {
                    if (!Dispose(*item, action, moveFolder ? moveFolder->Mail() : nullptr) && handled) {
                        // The message stays in the folder and is handled again in the next run, not again in this one.
                        AddToDebugLog(kTag, "Disposal failed, run ends");
                        break;
                    }
                } else if (moveUnknown) {
                    Dispose(*item, AfterProcessingAction::MoveToFolder, unknownFolder->Mail());
                }
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Error on message: %s", QString::fromUtf8(error.what()));
                // A message that cannot be read is passed over only when the settings say so.
                if (item->Class() != MailItemClass::Mail || !Instance<TDebugSettings>().SkipUnreadableOutlookMessages)
                    throw;
            }
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", QString::fromUtf8(error.what()));
    }
    run.Busy = false;
    AddToDebugLog(kTag, "End");
}

void RetrieveEmailSoftwareMessages(TRetrievalRun& run)
{
    run.HtmlBody.clear();
    run.IsHTML = false;
    run.HeaderIDAddress.Clear();
    run.CharSet.clear();
    run.ToRecipients.clear();
    run.ReportParts.clear();
    run.Busy = true;
    const TRetrievalAccount& account = run.Account;
    const AfterProcessingAction action = EffectiveAction(account);
    SimpleMapiRetrieval retrieval{.UnreadOnly = action == AfterProcessingAction::MarkRead,
                                  .ReadAttachments = WantAttachments(run)};
    retrieval.OnProgress = [&run](int count, bool& cancel) {
        run.SetStatusText(Format("Processing Message %s", FormatThousands(count)));
        run.UpdateProgressDisplay(1, 2);
        cancel = ProcessingCancelled();
    };
    retrieval.OnMessage = [&run, &account, action](const SimpleMapiMessage& message) {
        run.PlainBody = message.Body;
        const bool handled = MessageFound(run, {.MessageID = message.MessageID,
                                                .Subject = message.Subject,
                                                .Date = message.Date,
                                                .SenderName = message.SenderName,
                                                .SenderAddress = message.SenderAddress,
                                                .To = message.To,
                                                .Cc = message.Cc,
                                                .Attachments = message.Attachments,
                                                .ReportText = message.ReportText});
        if (!handled && account.UnknownMessage != UnknownMessageAction::ToProcessingErrors)
            return SimpleMapiDisposal::Leave;
        return action == AfterProcessingAction::MarkRead ? SimpleMapiDisposal::MarkRead : SimpleMapiDisposal::Delete;
    };
    try {
        RetrieveSMAPIMessages(retrieval);
    } catch (const std::exception& error) {
        ShowWarning("An error was encountered accessing your Mail Software: " + QString::fromUtf8(error.what()));
    }
    run.Busy = false;
}
