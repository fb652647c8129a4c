#include "incoming/folder_address_extraction.h"

#include "database/change_reasons.h"
#include "exchange/import_file.h"
#include "foundation/csv_reader.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/outlook_folder.h"
#include "foundation/person_names.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/smtp_address.h"
#include "foundation/text_patterns.h"
#include "incoming/folder_processing_tasks.h"
#include "incoming/pop3_retrieval.h"
#include "mailstore/contact_details.h"
#include "mailstore/contact_folder.h"
#include "mailstore/outlook_folders.h"
#include "mailstore/outlook_items.h"
#include "mailstore/store_contacts_folder.h"
#include "platform/program_state.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace {

QString BareAddressOf(const QString& line)
{
    TSmtpAddress address;
    address.SetText(line);
    return address.Address.trimmed().toUpper();
}

}  // namespace

// ---- Collected addresses ----

void CollectedAddresses::Clear(bool sideLists)
{
    m_lines.clear();
    m_lineOf.clear();
    if (!sideLists)
        return;
    m_keys.clear();
    m_details.clear();
    m_categories.clear();
    m_keyIndex.clear();
    m_categoriesGiven = false;
}

void CollectedAddresses::AppendLine(const QString& line)
{
    m_lines.append(line);
    m_lineOf.insert(BareAddressOf(line), line);
}

void CollectedAddresses::InsertLine(const QString& line)
{
    if (m_sorted)
        m_lines.insert(std::lower_bound(m_lines.begin(), m_lines.end(), line) - m_lines.begin(), line);
    else
        m_lines.append(line);
}

void CollectedAddresses::AddAddress(const QString& address, const QString& name, const QString& details,
                                    const QString& categories)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !trimmed.contains('@') || IsImageReference(trimmed))
        return;
    AddToDebugLog("AddAddress", "%s - %s", name, trimmed);

    const QString cleanName = name.contains('@') ? QString() : NormalizeFullName(name.trimmed(), false);
    const TSmtpAddress smtp = MakeSmtpAddress(trimmed, cleanName, true);
    const QString text = smtp.GetDisplayText();
    const QString key = smtp.Address.trimmed().toUpper();

    const auto known = m_lineOf.find(key);
    if (known == m_lineOf.end()) {
        InsertLine(text);
        m_lineOf.insert(key, text);
        AddToDebugLog("AddAddress", QString("Added: " + text));
    } else if (!cleanName.isEmpty()) {
        // Only a repeat that brings a name replaces its line, so the search through the list stays rare.
        m_lines.removeOne(known.value());
        InsertLine(text);
        known.value() = text;
        AddToDebugLog("AddAddress", QString("Added: " + text));
    }

    if (m_sideLists && (!details.isEmpty() || !categories.isEmpty())) {
        const auto seen = m_keyIndex.constFind(key);
        if (seen == m_keyIndex.constEnd()) {
            m_keyIndex.insert(key, int(m_keys.size()));
            m_keys.append(key);
            m_details.append(details);
            m_categories.append(categories);
            AddToDebugLog("AddAddress", QString(text + '=' + details));
        } else if (!categories.isEmpty()) {
            QString& line = m_categories[*seen];
            line = line.isEmpty() ? categories : line + ',' + categories;
        }
    }
    if (!categories.isEmpty()) {
        AddToDebugLog("AddAddress", QString("Category specified: " + categories));
        m_categoriesGiven = true;
    }
}

void CollectedAddresses::AddAddressList(const QString& text, QChar separator, const QString& categories)
{
    if (!text.contains(separator)) {
        AddAddress(text, {}, {}, categories);
        return;
    }
    for (const QString& piece : text.split(separator)) {
        TSmtpAddress address;
        address.SetText(piece.trimmed());
        AddAddress(address.Address, address.Name, {}, categories);
    }
}

void CollectedAddresses::AddAddressesFromText(const QString& text)
{
    QStringList found;
    ExtractEmailAddressesFromText(text, found, true);
    for (const QString& address : found)
        AddAddress(address, {});
}

bool IsImageReference(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.startsWith("IMAGE") && (upper.contains("GIF@") || upper.contains("JPG@"));
}

// ---- Messages ----

void ExtractAddressesFromMailItem(const MailItem& item, CollectedAddresses& result, MessageAddressParts& parts)
{
    constexpr const char* tag = "ProcessMessageFolder";
    if (parts.Sender) {
        QString address;
        QString name;
        GetOutlookMessageSender(item, address, name);
        AddToDebugLog(tag, QString("Sender: " + address));
        result.AddAddress(address, name);
    }
    if (parts.Recipients) {
        const QList<MailRecipient> recipients = item.Recipients();
        for (qsizetype i = recipients.size() - 1; i >= 0; --i) {
            QString address = recipients[i].Address;
            AddToDebugLog(tag, QString("Adding Recipient: " + address));
            if (IsExchangeAddress(address) && !address.contains('@')) {
                auto& outlook = Instance<TOutlookSettings>();
                if (outlook.RetrieveExchangeAddresses == -1) {
                    if (const auto& ask = Instance<OutlookItemLinks>().AskRetrieveExchangeAddresses)
                        ask();
                }
                if (outlook.RetrieveExchangeAddresses == 1) {
                    try {
                        address = GetExchangeAddressForRecipient(recipients[i]).Address;
                    } catch (const std::exception& error) {
                        AddToDebugLog(tag,
                                      QString("ERROR getting Exchange address: " + QString::fromUtf8(error.what())));
                    }
                }
            }
            result.AddAddress(address, recipients[i].Name);
        }
    }
    if (parts.Body) {
        const MessageContentFields content = GetMessageContentFields(item, true);
        result.AddAddressesFromText(content.HTMLBody.isEmpty() ? content.PlainBody
                                                               : content.HTMLBody + '\n' + content.PlainBody);
    }
    if (parts.Sender) {
        try {
            TSmtpAddress fromHeaders;
            ExtractEmailFromHeader(item.TransportMessageHeaders(), fromHeaders);
            result.AddAddress(fromHeaders.Address, fromHeaders.Name);
        } catch (const std::exception& error) {
            AddToDebugLog(tag, QString("Attachment processing Error: " + QString::fromUtf8(error.what())));
        }
    }
    if (!parts.Attachments)
        return;
    const QList<MailAttachment> attachments = item.Attachments();
    for (qsizetype i = 0; i < attachments.size() && parts.Attachments; ++i) {
        const QString number = QString::number(i + 1);
        try {
            const QString text = attachments[i].Text();
            if (!text.isEmpty()) {
                AddToDebugLog(tag, QString("Processing Attachment #" + number + ", Find in text:" + text));
                result.AddAddressesFromText(text);
            } else if (const std::optional<MailItem> message = attachments[i].Message()) {
                AddToDebugLog(tag, QString("Processing Attachment #" + number + " as message"));
                ExtractAddressesFromMailItem(*message, result, parts);
            } else {
                AddToDebugLog(tag, QString("Attachment #" + number + ": Unknown format"));
            }
        } catch (const std::exception& error) {
            AddToDebugLog(tag, QString("Attachment processing Error: " + QString::fromUtf8(error.what())));
            if (!Confirm("An error was encountered retrieving addresses from an attachment. Do you want to continue "
                         "searching in attachments?"))
                parts.Attachments = false;
        }
    }
}

void ExtractAddressesFromContact(const ContactItem& contact, CollectedAddresses& result, bool onlyPrimary)
{
    ContactDetails details;
    GetDetailsFromOutlookContact(contact, details, true);
    const QString line = details.Details.GetTabText();
    AddToDebugLog("_ProcessOutlookItem", QString("Contact Details: " + line));
    const auto add = [&](const TSmtpAddress& address) {
        if (address.Address.contains(';'))
            result.AddAddressList(address.Address, ';', details.Categories);
        else
            result.AddAddress(address.Address, address.Name, line, details.Categories);
    };
    add(details.Email1);
    if (onlyPrimary)
        return;
    add(details.Email2);
    add(details.Email3);
}

void ProcessContactFolder(CollectedAddresses& result, const ContactFolder& folder, bool onlyPrimary)
{
    const QList<ContactFolderItem> items = folder.Items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        try {
            if (const auto* contact = std::get_if<ContactItem>(&items[i])) {
                ExtractAddressesFromContact(*contact, result, onlyPrimary);
                continue;
            }
            const auto& list = std::get<DistributionListItem>(items[i]);
            const QString categories = list.Categories().isEmpty() ? list.DLName() : list.Categories();
            AddToDebugLog("_ProcessOutlookItem", QString("Processing Distribution list: " + categories));
            for (const TSmtpAddress& member : list.Members()) {
                AddToDebugLog("_ProcessOutlookItem", QString("Adding Distribution list Contact: " + member.Address));
                if (member.Address.contains(';'))
                    result.AddAddressList(member.Address, ';', categories);
                else
                    result.AddAddress(member.Address, member.Name, {}, categories);
            }
        } catch (const std::exception& error) {
            AddToDebugLog("ProcessMessageFolder", QString("Processing Error: " + QString::fromUtf8(error.what())));
        }
    }
}

// ---- CSV export ----

namespace {

QString CsvItem(const QString& value)
{
    const bool quote = std::any_of(value.begin(), value.end(), [](QChar c) {
        return c == ' ' || c == ',' || c == '"' || c.category() == QChar::Other_Control;
    });
    if (!quote)
        return value;
    QString inner = value;
    return '"' + inner.replace('"', QStringLiteral("\"\"")) + '"';
}

QString CsvLine(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted.append(CsvItem(item));
    return quoted.join(',');
}

bool LooksLikeHeader(const QString& line)
{
    const QString lower = line.toLower();
    if (line.size() > 2 && line.endsWith(",\""))
        return false;
    return (lower.contains("date,") || lower.contains("date\",")) &&
           (lower.contains(",subject") || lower.contains(",\"subject"));
}

}  // namespace

bool ExportOutlookMessageToCSV(const MailItem& item, const QString& fileName, const QString& fieldDelimiter)
{
    constexpr const char* tag = "ExportOutlookMessageToCSV";
    try {
        QString senderAddress;
        QString senderName;
        GetOutlookMessageSender(item, senderAddress, senderName);
        const QString subject = item.Subject();
        const QString body = item.Body();
        AddToDebugLog(tag, QString("Start.  Sender=" + senderAddress + " , Subject=" + subject));

        const bool exists = QFileInfo::exists(fileName);
        QStringList columns;
        if (exists) {
            QChar delimiter = ',';
            ReadCSVFile(fileName, columns, nullptr, delimiter, false);
        }
        bool grown = false;
        QStringList row;
        const auto set = [&](const QString& column, const QString& value) {
            qsizetype index = columns.indexOf(column);
            if (index < 0) {
                columns.append(column);
                index = columns.size() - 1;
                grown = true;
            }
            while (row.size() <= index)
                row.append(QString());
            row[index] = value;
        };
        set("Date", DateTimeToIsoText(GetOutlookItemSentOn(item, DateTime())));
        set("SenderEmail", senderAddress);
        set("SenderName", senderName);
        set("Subject", subject);
        if (fieldDelimiter.isEmpty()) {
            set("Body", body);
        } else {
            for (const QString& line : body.split('\n')) {
                const qsizetype at = line.indexOf(fieldDelimiter, 0, Qt::CaseInsensitive);
                if (at < 0)
                    continue;
                const QString name = line.left(at).trimmed();
                const QString value = line.mid(at + fieldDelimiter.size()).trimmed();
                if (!name.isEmpty() && !value.isEmpty())
                    set(name, value);
            }
        }

        QStringList lines;
        if (exists) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            lines = QString::fromUtf8(file.readAll()).split('\n');
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            for (QString& line : lines)
                if (line.endsWith('\r'))
                    line.chop(1);
        }
        if (!exists || grown) {
            const QString header = CsvLine(columns);
            if (!lines.isEmpty() && LooksLikeHeader(lines.first()))
                lines.first() = header;
            else
                lines.prepend(header);
        }
        lines.append(CsvLine(row));

        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write((lines.join("\r\n") + "\r\n").toUtf8());
        return out.commit();
    } catch (const std::exception& error) {
        AddToDebugLog(tag, QString("ERROR: " + QString::fromUtf8(error.what())));
        return false;
    }
}

// ---- Folder run ----

namespace {

/// Hands the addresses collected so far to the list import with the run's action and group, and empties the list.
void ApplyListAction(CollectedAddresses& result, const FolderRunSettings& settings)
{
    if (settings.Action == kExportToCSVAction || settings.Action == kCollectOnlyAction ||
        settings.Action == kForwardAction || settings.Action == kWebFormAction || result.Lines().isEmpty())
        return;
    AddToDebugLog("_ProcessOutlookItem", "Performing %d on %d addresses", settings.Action, int(result.Lines().size()));
    ImportFileArguments arguments;
    arguments.List = result.Lines();
    arguments.Action = ImportAction(settings.Action);
    arguments.Group = settings.Group;
    arguments.ProgressCaption = "Processing Addresses";
    arguments.ShowProgress = true;
    arguments.SendAcknowledgement = settings.SendAcknowledgement;
    arguments.DoubleOptIn = settings.SendOptIn;
    arguments.ChangeReason = EncodeChangeReason(109);
    ImportFile(arguments);
    result.Clear(false);
}

}  // namespace

bool ProcessOutlookItemsByEntryID(CollectedAddresses& result, const QStringList& entryIDs, MessageAddressParts parts,
                                  bool clear)
{
    constexpr const char* tag = "ProcessMessageFolder";
    if (clear)
        result.Clear(false);
    AddToDebugLog(tag, QString("EID List contains " + QString::number(entryIDs.size()) + " items"));
    for (const QString& entry : entryIDs) {
        try {
            if (entry.contains('@') && entry.contains('.')) {
                result.AppendLine(entry);
                continue;
            }
            MailNamespace& nameSpace = GetOutlookAppAndNameSpace();
            const OutlookItem item = GetItemFromEntryID(nameSpace.Store(), entry, false);
            if (item.Kind == OutlookItemKind::Mail && item.Mail) {
                ExtractAddressesFromMailItem(*item.Mail, result, parts);
                continue;
            }
            const std::optional<StoreContactsFolder> contacts = FindStoreContactsFolder(Instance<TOutlookSettings>());
            const std::optional<ContactFolderItem> contact =
                contacts ? ContactFolder(contacts->DiskPath).ItemByEntryID(entry) : std::nullopt;
            if (!contact)
                throw std::runtime_error("Unable to locate specified Outlook item");
            if (const auto* person = std::get_if<ContactItem>(&*contact)) {
                ExtractAddressesFromContact(*person, result, true);
            } else {
                const auto& list = std::get<DistributionListItem>(*contact);
                const QString categories = list.Categories().isEmpty() ? list.DLName() : list.Categories();
                for (const TSmtpAddress& member : list.Members())
                    result.AddAddress(member.Address, member.Name, {}, categories);
            }
        } catch (const std::exception& error) {
            AddToDebugLog(tag, QString("Processing Error: " + QString::fromUtf8(error.what())));
        }
    }
    return true;
}

bool ProcessMailFolder(CollectedAddresses& result, const MailFolder& folder, const FolderRunSettings& settings)
{
    constexpr const char* tag = "ProcessMessageFolder";
    AddToDebugLog(tag, "Start");
    if (settings.Clear)
        result.Clear(false);
    MessageAddressParts parts = settings.Parts;
    const MailItems items = folder.Items();
    const int count = items.Count();
    AddToDebugLog(tag, QString("Folder contains " + QString::number(count) + " items"));
    const QString text =
        settings.Text.isEmpty() ? QString("Retrieving addresses from %1").arg(folder.Name()) : settings.Text;
    // The display goes away however the run ends.
    const auto hide = qScopeGuard([] { HideProgress(); });
    bool ok = true;
    for (int index = count; index >= 1 && ok; --index) {
        try {
            AddToDebugLog("_ProcessOutlookItem", QString("Processing Object # " + QString::number(index)));
            if (!UpdateProgress({.Caption = settings.Caption,
                                 .Message = QString("%1 (%2 of %3)").arg(text).arg(index).arg(count),
                                 .Position = count - index + 1,
                                 .Total = count})) {
                AddToDebugLog("_ProcessOutlookItem", "sendbulkmailcancelled triggered");
                ok = false;
                break;
            }
            MailItem item = items.Item(index);
            if (settings.Action == kForwardAction || settings.Action == kWebFormAction) {
                // Not handled by a folder run: the message is left to the after-action only.
            } else if (settings.Action == kExportToCSVAction) {
                if (!ExportOutlookMessageToCSV(item, settings.ExportFile, settings.FieldDelimiter)) {
                    ok = false;
                    break;
                }
            } else {
                ExtractAddressesFromMailItem(item, result, parts);
            }
            switch (settings.AfterAction) {
            case 1:
                if (!MarkMessage(item, true))
                    throw std::runtime_error("Unable to mark message as read");
                break;
            case 2:
                if (settings.MoveTo)
                    MoveOutlookItem(item, *settings.MoveTo);
                break;
            case 3: DeleteOutlookItem(item, settings.PermanentlyDelete); break;
            default: break;
            }
            ApplyListAction(result, settings);
            if (ProcessingCancelled()) {
                AddToDebugLog("_ProcessOutlookItem", "sendbulkmailcancelled triggered");
                ok = false;
            }
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            if (count < 100000 && text.contains("INDEX", Qt::CaseInsensitive))
                AddToDebugLog(tag, "Skipping deleted message");
            AddToDebugLog(tag, QString("Processing Error: " + text));
        }
    }
    AddToDebugLog(tag, "End");
    return ok;
}

bool ProcessOutlookFolderMessages(CollectedAddresses& result, const QString& folderText, FolderRunSettings settings)
{
    const TOutlookFolder target = StringToOutlookFolder(folderText);
    if (target.Path.isEmpty() && target.EntryID.isEmpty() && target.Kind < 0)
        return true;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace();
        std::optional<OutlookFolderObject> folder;
        if (!NavigateToOLFolder(nameSpace, target, folder, 6, true,
                                settings.Caption.isEmpty() ? QString() : settings.Caption + ":\n\n") ||
            !folder)
            return true;
        if (settings.AfterAction == 2) {
            const TOutlookFolder moveFolder = StringToOutlookFolder(settings.MoveToFolderText);
            std::optional<OutlookFolderObject> moveTo;
            if (!NavigateToOLFolder(nameSpace, moveFolder, moveTo, 6, false) || !moveTo || !moveTo->Mail()) {
                ShowError(QString("QVN was unable to locate the folder you specified to move processed messages to: %1")
                              .arg(GetOutlookFolderDisplayName(moveFolder)));
                return true;
            }
            settings.MoveTo = *moveTo->Mail();
        }
        if (folder->Mail())
            return ProcessMailFolder(result, *folder->Mail(), settings);
        if (settings.Action == kExportToCSVAction || settings.Action == kForwardAction ||
            settings.Action == kWebFormAction)
            return true;
        // A contacts folder: its addresses are collected whole and then handed to the action at once.
        if (settings.Clear)
            result.Clear(false);
        if (const auto contacts = FindStoreContactsFolder(Instance<TOutlookSettings>())) {
            ProcessContactFolder(result, ContactFolder(contacts->DiskPath), settings.OnlyPrimaryAddress);
            ApplyListAction(result, settings);
        }
        return !ProcessingCancelled();
    } catch (const std::exception& error) {
        AddToDebugLog("ProcessMessageFolder", QString("ERROR: " + QString::fromUtf8(error.what())));
        return true;
    }
}

void RunFolderProcessingTask(const QString& section, const QString& folderText)
{
    TFolderProcessingTask task;
    if (!LoadFolderProcessingTask(task, FolderTasksFileName(), section))
        return;
    const int code = kFolderTaskActions[std::clamp(task.Action, 0, int(std::size(kFolderTaskActions)) - 1)].Code;
    if (code == kForwardAction || code == kWebFormAction) {
        ShowInformation("This task's action cannot be run on a mail folder yet.");
        return;
    }
    FolderRunSettings run;
    run.Action = code;
    run.Group = task.Group;
    run.Parts = {.Sender = FolderTaskAddressSource(task, 0),
                 .Recipients = FolderTaskAddressSource(task, 1),
                 .Body = FolderTaskAddressSource(task, 2),
                 .Attachments = FolderTaskAddressSource(task, 3)};
    run.AfterAction = int(task.AfterProcessing);
    run.PermanentlyDelete = Instance<TOutlookSettings>().OutlookPermanentlyDeleteItems;
    run.ExportFile = task.ExportFileName;
    run.FieldDelimiter = task.WebFormFieldDelimiter;
    run.WebFormSchema = task.WebFormSchema;
    run.MoveToFolderText = OutlookFolderToString(task.MoveFolder);
    run.Caption = task.DisplayName;
    CollectedAddresses result;
    ProcessOutlookFolderMessages(result, folderText, run);
}
