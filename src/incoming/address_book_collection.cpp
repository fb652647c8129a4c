#include "incoming/address_book_collection.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/smtp_address.h"
#include "mailstore/contact_files.h"
#include "mailstore/contact_folder.h"
#include "mailstore/dbx_store_file.h"
#include "mailstore/eudora_nicknames.h"
#include "mailstore/mail_program/contact_details.h"
#include "mailstore/mail_program/simple_mapi_retrieval.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kRetrievingAddresses = QStringLiteral("Retrieving Addresses");

/// A line that names one recipient, as its display text or its bare address.
void AddRecipientLine(CollectedAddresses& result, const QString& line)
{
    TSmtpAddress address;
    address.SetText(line.trimmed());
    result.AddAddress(address.Address, address.Name);
}

void CollectFromInboxMessage(CollectedAddresses& result, const SimpleMapiMessage& message,
                             const MessageAddressParts& parts)
{
    if (parts.Sender)
        result.AddAddress(message.SenderAddress, message.SenderName);
    if (parts.Recipients) {
        for (const QString& line : message.To)
            AddRecipientLine(result, line);
        for (const QString& line : message.Cc)
            AddRecipientLine(result, line);
    }
    if (parts.Body)
        for (const QString& line : message.Body)
            result.AddAddressesFromText(line);
}

}  // namespace

bool ProcessOutlookExpressDBXFolder(CollectedAddresses& result, const QString& storeFile, const QString& folderName,
                                    const MessageAddressParts& parts)
{
    DbxStoreFile store;
    if (!store.Open(storeFile)) {
        AddToDebugLog("ProcessOutlookExpressDBXFolder", "Error: %s", store.ErrorText());
        return true;
    }
    const QList<Toe5_MessageInfo> messages = store.Messages();
    if (store.SkippedCount() > 0)
        AddToDebugLog("ProcessOutlookExpressDBXFolder", "%s: %d damaged records passed over", storeFile,
                      store.SkippedCount());
    const QString text = Format("Retrieving Addresses from %s", folderName);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!UpdateProgress(
                {.Caption = kRetrievingAddresses, .Message = text, .Position = i + 1, .Total = messages.size()})) {
            AddToDebugLog("ProcessOutlookExpressDBXFolder", "sendbulkmailcancelled triggered");
            return false;
        }
        const Toe5_MessageInfo& message = messages[i];
        if (parts.Sender)
            result.AddAddress(message.SenderAddress, message.SenderName);
        if (parts.Recipients) {
            if (message.Recipients.contains(';'))
                result.AddAddressList(message.Recipients, ';');
            else
                result.AddAddress(message.Recipients, {});
        }
        if (parts.Body && message.TextPosition != 0) {
            const QString body = QString::fromUtf8(store.MessageText(message));
            for (const QString& line : body.split('\n'))
                result.AddAddressesFromText(line);
        }
    }
    return true;
}

bool CollectFromEmailSoftwareInbox(MailProgram& program, CollectedAddresses& result, const InboxCollection& collection)
{
    const ProgressScope progress;
    bool finished = false;
    try {
        finished = RetrieveSMAPIMessages(
            program,
            {
                .Profile = collection.Profile,
                .Password = collection.Password,
                .ReadSender = collection.Parts.Sender,
                .OnProgress =
                    [](int count, bool& cancel) {
                        // The bar stays half full: the Inbox's size is not known while it is read.
                        cancel = ProcessingCancelled() ||
                                 !UpdateProgress({.Caption = "Processing Messages",
                                                  .Message = Format("Processing Message %d", count + 1),
                                                  .Position = 1,
                                                  .Total = 2});
                    },
                .OnMessage =
                    [&](const SimpleMapiMessage& message) {
                        try {
                            CollectFromInboxMessage(result, message, collection.Parts);
                        } catch (const std::exception&) {
                            if (!Confirm(Format("Error processing the message, %s. Do you want to continue processing?",
                                                message.SenderAddress)))
                                SetProcessingCancelled(true);
                        }
                        return SimpleMapiDisposal::Leave;
                    },
            });
    } catch (const std::exception& error) {
        SetProgressError();
        ShowWarning("Error encountered accessing your email software: " + QString::fromUtf8(error.what()));
        return false;
    }
    if (!finished)
        SetProgressError();
    return finished;
}

void CollectFromVCardAddressBook(MailProgram& program, CollectedAddresses& result, const QString& fileOrFolder)
{
    const QFileInfo info(fileOrFolder);
    const bool oneFile = info.isFile();
    QList<ContactFolderItem> items;
    try {
        // Opening the book: a file or folder that is not there, or cannot be listed, ends the step here.
        if (!info.exists())
            throw EError(QStringLiteral("%1 was not found.").arg(QDir::toNativeSeparators(fileOrFolder)));
        items = ContactFolder(oneFile ? info.path() : fileOrFolder).Items();
    } catch (const std::exception& error) {
        ShowWarning("QVN encountered the following error while opening your address book: " +
                    QString::fromUtf8(error.what()));
        return;
    }
    const ProgressScope progress;
    try {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!UpdateProgress({.Caption = kRetrievingAddresses,
                                 .Message = "Retrieving addresses from the Windows Address Book",
                                 .Position = i + 1,
                                 .Total = items.size()}))
                return;
            const auto* contact = std::get_if<ContactItem>(&items[i]);
            if (!contact || (oneFile && QFileInfo(contact->FileName()) != info))
                continue;
            ContactDetails details;
            GetDetailsFromOutlookContact(program, *contact, details, false);
            const QString name = contact->Get(ContactProperty::FullName);
            result.AddAddress(details.Email1.Address, name.isEmpty() ? details.Email1.Name : name,
                              details.Details.GetTabText());
        }
    } catch (const std::exception& error) {
        SetProgressError();
        ShowWarning("An error was encountered retrieving contacts from your Windows Address Book: " +
                    QString::fromUtf8(error.what()));
    }
}

void CollectFromContactFiles(CollectedAddresses& result, const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowError("Windows Contacts were not found on your system");
        return;
    }
    const ProgressScope progress;
    try {
        const QStringList files = ContactFiles(folder);
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!UpdateProgress({.Caption = kRetrievingAddresses,
                                 .Message = "Retrieving Addresses from Windows Contacts",
                                 .Position = i + 1,
                                 .Total = files.size()}))
                return;
            const ContactFileEntry contact = ReadContactFile(files[i]);
            result.AddAddress(contact.Email, contact.Name, contact.Details.GetTabText());
        }
    } catch (const std::exception& error) {
        ShowError("An error was encountered processing Windows Contacts:" + QString::fromUtf8(error.what()));
    }
}

void CollectFromEudoraNicknames(CollectedAddresses& result, const QString& dataFolder)
{
    const QList<EudoraNicknameFile> files =
        dataFolder.isEmpty() ? QList<EudoraNicknameFile>() : EudoraNicknameFiles(dataFolder);
    if (files.isEmpty()) {
        ShowInformation("Your Eudora address book could not be found.");
        return;
    }
    const ProgressScope progress;
    try {
        for (const EudoraNicknameFile& file : files) {
            QList<EudoraNickname> nicknames;
            try {
                nicknames = ReadEudoraNicknameFile(file);
            } catch (const EError&) {
                ShowWarning("QVN encountered an error trying to open the following Eudora file: \r\n\r\n" + file.Path);
                continue;
            }
            QString text = "Retrieving addresses from the Eudora Address Book";
            if (!file.Group.isEmpty())
                text += " (" + file.Group + ")";
            for (qsizetype i = 0; i < nicknames.size(); ++i) {
                if (!UpdateProgress({.Caption = kRetrievingAddresses,
                                     .Message = text,
                                     .Position = i + 1,
                                     .Total = nicknames.size()}))
                    break;
                const EudoraNickname& nickname = nicknames[i];
                if (nickname.Addresses.contains(','))
                    result.AddAddressList(nickname.Addresses, ',', nickname.Group);
                else
                    result.AddAddress(nickname.Addresses, nickname.FullName,
                                      nickname.Details.IsEmpty() ? QString() : nickname.Details.GetTabText(),
                                      nickname.Group);
            }
        }
    } catch (const std::exception& error) {
        SetProgressError();
        ShowWarning("An error was encountered retrieving contacts from your Eudora Address Book: " +
                    QString::fromUtf8(error.what()));
    }
}
