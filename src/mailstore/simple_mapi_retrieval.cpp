/*
 * Walks the Inbox one message at a time and lets a callback decide what becomes of each.
 * RetrieveSMAPIMessages logs on, then repeats progress, search, deferred deletion, reading and
 * callback until the search finds nothing, the caller cancels or an exception ends the loop. Two
 * strings carry the state from round to round: the EntryID of the message last read, from which
 * FindNext goes on, and the EntryID still waiting to be deleted. The search has to run before that
 * deletion, because FindNext knows its place only by meeting the seed in the Inbox.
 */
#include "mailstore/simple_mapi_retrieval.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "mailstore/mail_folder.h"
#include "mailstore/mail_item.h"
#include "mailstore/outlook_folders.h"
#include "mailstore/outlook_items.h"
#include "net/mime_message.h"
#include "platform/clock.h"

#include <exception>
#include <optional>

namespace {

const char* const kTag = "RetrieveSMAPIMessages";

/// The next message after the one of that ID, in the order in which they came; none at the end.
std::optional<MailItem> FindNext(const MailStore& store, const QString& seed, bool unreadOnly)
{
    // The items are fetched anew for each search, so the place is kept as an EntryID and not as a
    // position. When no item has the seed's ID, the search ends with none.
    const MailItems items = store.Inbox().Items();
    bool past = seed.isEmpty();
    for (int i = 1; i <= items.Count(); ++i) {
        std::optional<MailItem> item;
        try {
            item = items.Item(i);
        } catch (const std::exception&) {
            continue;  // Gone since the list was made.
        }
        if (!past) {
            // The seed only opens the way for the items after it: with A, B, C and seed A, the
            // first candidate is B. The unread filter is not applied to the seed, so one marked
            // read meanwhile still serves.
            past = item->EntryID() == seed;
            continue;
        }
        if (!unreadOnly || item->UnRead())
            return item;
    }
    return std::nullopt;
}

void DeletePending(const MailStore& store, QString& pending)
{
    if (pending.isEmpty())
        return;
    try {
        MailItem item = store.GetItemFromID(pending);
        DeleteOutlookItem(item, false);
    } catch (const std::exception& error) {
        AddToDebugLog("DeletePending", "Error: %s", QString::fromUtf8(error.what()));
    }
    // Cleared after a failure too, so a deletion that fails is logged once and not tried again.
    pending.clear();
}

SimpleMapiMessage ReadMessage(const MailItem& item, bool readAttachments, bool readSender)
{
    SimpleMapiMessage message;
    message.MessageID = item.EntryID();
    message.Subject = item.Subject();
    message.Body = item.Body().split('\n');
    message.Date = GetOutlookItemSentOn(item, Now());
    if (readSender) {
        message.SenderAddress = StripSMTPPrefix(item.SenderEmailAddress());
        message.SenderName = item.SenderName();
    }
    for (const MailRecipient& recipient : item.Recipients()) {
        // A recipient whose address has no "@", such as an Exchange one, gives an empty text and
        // is left out of both lists.
        const QString display = MakeDisplayAddress(recipient.Name, StripSMTPPrefix(recipient.Address));
        if (display.isEmpty())
            continue;
        (recipient.Type == MailRecipientType::Cc ? message.Cc : message.To).append(display);
    }
    if (readAttachments) {
        GetAttachmentsOfMessage(item, message.Attachments, {}, true);
    }
    message.ReportText = ReportTextOf(item.Mime(), readAttachments);
    return message;
}

}  // namespace

QString StripSMTPPrefix(const QString& address)
{
    QString result = address;
    return result.remove("SMTP:", Qt::CaseInsensitive);
}

QString MakeDisplayAddress(const QString& name, const QString& address)
{
    if (!address.contains('@'))
        return {};
    return name.isEmpty() ? address : name + " <" + address + ">";
}

bool RetrieveSMAPIMessages(const SimpleMapiRetrieval& retrieval)
{
    AddToDebugLog(kTag, "Commence, profile: %s", retrieval.Profile);
    AddToDebugLog(kTag, "Logging on");
    MailNamespace* nameSpace = nullptr;
    try {
        nameSpace = &GetOutlookApp().GetNameSpace("MAPI");
        nameSpace->Logon(retrieval.Profile, retrieval.Password, true, false);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "logon returned: %s", QString::fromUtf8(error.what()));
        ShowWarning(QString("Error encountered logging onto your E-mail Software:\r\n\r\n") +
                    QString::fromUtf8(error.what()));
        return false;
    }
    const MailStore& store = nameSpace->Store();
    bool result = true;
    // Both start empty: an empty seed lets FindNext take the first item, and an empty pending
    // makes DeletePending do nothing.
    QString pending;
    QString seed;
    int count = 0;
    try {
        for (;;) {
            AddToDebugLog(kTag, "Do Progress: %d", count);
            bool cancel = false;
            if (retrieval.OnProgress)
                retrieval.OnProgress(count, cancel);
            if (cancel) {
                DeletePending(store, pending);
                AddToDebugLog(kTag, "End");
                break;
            }
            // Raised before the search but reported only in the next round, so the callback sees
            // 0, then 1 after the first message.
            ++count;
            AddToDebugLog(kTag, "MapiFindNext");
            std::optional<MailItem> item = FindNext(store, seed, retrieval.UnreadOnly);
            // The previous message is deleted only now that the search has moved past it.
            DeletePending(store, pending);
            if (!item) {
                AddToDebugLog(kTag, "MAPI_E_NO_MESSAGES returned, exiting...");
                break;
            }
            seed = item->EntryID();
            const SimpleMapiMessage message = ReadMessage(*item, retrieval.ReadAttachments, retrieval.ReadSender);
            if (retrieval.MarkReadWhenReading)
                MarkMessage(*item, true);
            AddToDebugLog(kTag, "process OnMessageFound");
            const SimpleMapiDisposal disposal =
                retrieval.OnMessage ? retrieval.OnMessage(message) : SimpleMapiDisposal::Leave;
            if (disposal == SimpleMapiDisposal::Delete)
                pending = message.MessageID;
            else if (disposal == SimpleMapiDisposal::MarkRead)
                MarkMessage(*item, true);
        }
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        // An error text holding "VIOLATION" goes to the log without a warning box; the result is
        // false either way.
        if (!text.contains("VIOLATION"))
            ShowWarning("MAPI Retrieval Error: " + text);
        AddToDebugLog(kTag, "Error: %s", text);
        AddToDebugLog(kTag, "End");
        result = false;
    }
    // Reached after the last message, a cancel or an error alike; a failed logon has returned
    // earlier.
    nameSpace->Logoff();
    return result;
}
