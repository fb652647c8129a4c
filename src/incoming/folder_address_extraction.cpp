#include "incoming/folder_address_extraction.h"

#include "database/change_reasons.h"
#include "exchange/import_file.h"
#include "foundation/csv_reader.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/file_masks.h"
#include "foundation/hourglass.h"
#include "foundation/outlook_folder.h"
#include "foundation/person_names.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/smtp_address.h"
#include "foundation/text_patterns.h"
#include "incoming/collection_review.h"
#include "incoming/folder_processing_tasks.h"
#include "incoming/outlook_connection_error.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_host.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/contact_details.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "mailstore/store_contacts_folder.h"
#include "members/group_checks.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/web_forms.h"
#include "sending/message_forwarding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <variant>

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
    // A sorted list is in the order a reader expects, without regard to case: "bob" beside "Bob", not after "Zed".
    if (m_sorted)
        m_lines.insert(
            std::lower_bound(m_lines.begin(), m_lines.end(), line,
                             [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }) -
                m_lines.begin(),
            line);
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

QStringList CollectedAddresses::RemoveAddresses(const std::function<bool(const QString& address)>& picked)
{
    QStringList removed;
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        TSmtpAddress address;
        address.SetText(m_lines.at(i));
        if (!picked(address.Address.trimmed()))
            continue;
        removed.prepend(m_lines.takeAt(i));
        const QString key = address.Address.trimmed().toUpper();
        m_lineOf.remove(key);
        if (const auto seen = m_keyIndex.constFind(key); seen != m_keyIndex.constEnd()) {
            const int index = *seen;
            m_keys.removeAt(index);
            m_details.removeAt(index);
            m_categories.removeAt(index);
            m_keyIndex.erase(seen);
            for (int& later : m_keyIndex)
                if (later > index)
                    --later;
        }
    }
    return removed;
}

bool IsImageReference(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.startsWith("IMAGE") && (upper.contains("GIF@") || upper.contains("JPG@"));
}

// ---- Messages ----

void ExtractAddressesFromMailItem(MailProgram& program, const MailItem& item, CollectedAddresses& result,
                                  MessageAddressParts& parts)
{
    constexpr const char* tag = "ProcessMessageFolder";
    AddToDebugLog(tag, "Processing mail, Sender Email Retreival Method= %d",
                  int(Instance<TDebugSettings>().SenderEmailRetrievalMethod));
    const bool extended = Instance<TOutlookSettings>().GetUseExtendedMAPI();
    if (parts.Sender) {
        QString address;
        QString name;
        GetOutlookMessageSender(program, item, address, name);
        AddToDebugLog(tag, QString("Sender: " + address));
        result.AddAddress(address, name);
    }
    if (parts.Recipients) {
        const QList<MailRecipient> recipients = item.Recipients();
        for (qsizetype i = recipients.size() - 1; i >= 0; --i) {
            QString address = recipients[i].Address;
            AddToDebugLog(tag, QString("Adding Recipient: " + address));
            if (IsExchangeAddress(address) && !address.contains('@')) {
                auto& outlook = program.Settings();
                if (outlook.RetrieveExchangeAddresses == -1)
                    program.Host().AskRetrieveExchangeAddresses();
                if (outlook.RetrieveExchangeAddresses == 1) {
                    try {
                        address = GetExchangeAddressForRecipient(program, recipients[i]).Address;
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
        const MessageContentFields content = GetMessageContentFields(program, item, true);
        result.AddAddressesFromText(content.HTMLBody.isEmpty() ? content.PlainBody
                                                               : content.HTMLBody + '\n' + content.PlainBody);
    }
    if (parts.Sender && extended) {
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
            if (!extended) {
                static const QStringList textMasks = SplitFileMasks("*.txt;*.msg;*eml;*.html;*.htm");
                if (MatchesFileMasks(attachments[i].FileName(), textMasks))
                    result.AddAddressesFromText(GetOutlookAttachmentAsText(attachments[i]));
                continue;
            }
            const QString text = attachments[i].Text();
            if (!text.isEmpty()) {
                AddToDebugLog(tag, QString("Processing Attachment #" + number + ", Find in text:" + text));
                result.AddAddressesFromText(text);
            } else if (const std::optional<MailItem> message = attachments[i].Message()) {
                AddToDebugLog(tag, QString("Processing Attachment #" + number + " as message"));
                ExtractAddressesFromMailItem(program, *message, result, parts);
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

void ExtractAddressesFromContact(MailProgram& program, const ContactItem& contact, CollectedAddresses& result,
                                 bool onlyPrimary)
{
    ContactDetails details;
    GetDetailsFromOutlookContact(program, contact, details, true);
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
    try {
        add(details.Email2);
        add(details.Email3);
    } catch (const std::exception& error) {
        AddToDebugLog("ExtractAddressesFromOutlookFolder", QString("ERROR getting contacts: " + ErrorText(error)));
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

bool ExportOutlookMessageToCSV(MailProgram& program, const MailItem& item, const QString& fileName,
                               const QString& fieldDelimiter)
{
    constexpr const char* tag = "ExportOutlookMessageToCSV";
    try {
        QString senderAddress;
        QString senderName;
        GetOutlookMessageSender(program, item, senderAddress, senderName);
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

// ---- Forwarding ----

bool ForwardOutlookItemToTarget(RetrievalHost& host, const MailItem& item, const QString& target)
{
    constexpr const char* tag = "_ExtractAddressesFromOutlookFolder";
    try {
        MailProgram& program = host.DesktopStore();
        const TVtMessage message = OutlookItemToMessage(program, item, true);
        QString senderAddress;
        QString senderName;
        GetOutlookMessageSender(program, item, senderAddress, senderName);
        AddToDebugLog(tag, QString("Start.  Sender=" + senderAddress + " , Subject=" + message.Subject));
        const TSmtpAddress sender = MakeSmtpAddress(senderAddress, senderName, false);

        if (target.indexOf('@') >= 1) {
            TSmtpAddress recipient;
            recipient.SetText(target.trimmed());
            QStringList attachments;
            GetAttachmentsOfMessage(program, item, attachments, {}, true);
            return SendMessageNoFile_ALT({.TaskName = "Forward message to " + recipient.GetAddress(),
                                          .Message = message,
                                          .Recipient = recipient,
                                          .Sender = sender,
                                          .Attachments = attachments,
                                          .DeleteAttachments = true});
        }
        const bool wholeList = IsAllGroupsName(target);
        if (!wholeList && !target.contains(',') && !GroupExists(target, false)) {
            AddToHistoryForAddress(sender, HistoryCode::PostFailedInvalidGroup,
                                   MakeHistoryDetail(target, message.Subject));
            return false;
        }
        QStringList attachments;
        GetAttachmentsOfMessage(program, item, attachments, {}, true);
        const QString rule = host.FolderRunsForwardFromListAddress() ? "D" : "S";
        return ForwardMessageToGroup({.Group = wholeList ? QString() : target,
                                      .Message = message,
                                      .Attachments = attachments,
                                      .SenderNameOption = rule,
                                      .SenderEmailOption = rule,
                                      .IncomingSender = sender,
                                      .DeleteAttachments = true,
                                      .ArrivedByMail = true});
    } catch (const std::exception& error) {
        AddToDebugLog(tag, QString("ERROR: " + ErrorText(error)));
        return false;
    }
}

// ---- Folder run ----

namespace {

constexpr const char* kRunTag = "ProcessMessageFolder";
constexpr const char* kItemTag = "_ProcessOutlookItem";
/// Above this many items an error that names an index is not taken for a message that went away meanwhile.
constexpr int kDeletedItemCheckLimit = 100000;

/// One item of a run.
using RunItem = std::variant<MailItem, ContactItem, DistributionListItem>;

/// What one run carries from item to item.
struct FolderRun {
    /// The program's settings and explanations, for the run's whole life.
    RetrievalHost& Host;
    const FolderRunSettings& Settings;
    MessageAddressParts Parts;
    std::optional<MailFolder> MoveTo;
    QString Text;
    int Count = 0;
    int Done = 0;  ///< Items shown on the progress display so far.
    /// The list's own addresses, bare and in lower case, which a list action never gets; read once for the run.
    QSet<QString> OwnAddresses;
};

/// Whether the error explanation has been shown in this run of the program.
struct ConnectionErrorExplanation {
    bool Shown = false;
};

bool IsDeletedItemError(const QString& text, int count)
{
    return count < kDeletedItemCheckLimit && text.contains("INDEX", Qt::CaseInsensitive);
}

/// Logs an error of one item; the first that is not about a feature the store lacks is explained once.
void ReportItemError(RetrievalHost& host, const QString& text, int count)
{
    const bool deleted = IsDeletedItemError(text, count);
    if (deleted)
        AddToDebugLog(kRunTag, "Skipping deleted message");
    AddToDebugLog(kRunTag, QString("Processing Error: " + text));
    if (deleted || text.contains("not support", Qt::CaseInsensitive))
        return;
    ConnectionErrorExplanation& explanation = Instance<ConnectionErrorExplanation>();
    if (explanation.Shown)
        return;
    explanation.Shown = true;
    SetProgressError();
    ShowOutlookConnectionError(host, text);
}

bool IsListAction(int action)
{
    return action != kExportToCSVAction && action != kCollectOnlyAction && action != kForwardAction &&
           action != kWebFormAction;
}

/// Hands the addresses collected so far, but the list's own, to the list import with the run's action and group, and
/// empties the list.
void ApplyListAction(CollectedAddresses& result, const FolderRun& run)
{
    const FolderRunSettings& settings = run.Settings;
    if (!IsListAction(settings.Action) || result.Lines().isEmpty())
        return;
    for (const QString& line :
         result.RemoveAddresses([&](const QString& address) { return run.OwnAddresses.contains(address.toLower()); }))
        AddToDebugLog(kItemTag, QString("The list's own address is left out: " + line));
    if (result.Lines().isEmpty())
        return;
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

void ProcessDistributionList(const DistributionListItem& list, CollectedAddresses& result)
{
    const QString categories = list.Categories().isEmpty() ? list.DLName() : list.Categories();
    AddToDebugLog(kItemTag, QString("Processing Distribution list: " + categories));
    for (const TSmtpAddress& member : list.Members()) {
        AddToDebugLog(kItemTag, QString("Adding Distribution list Contact: " + member.Address));
        if (member.Address.contains(';'))
            result.AddAddressList(member.Address, ';', categories);
        else
            result.AddAddress(member.Address, member.Name, {}, categories);
    }
}

/// The message's action and after-action; false when the run is to stop.
bool ProcessMessage(MailItem& item, CollectedAddresses& result, FolderRun& run)
{
    const FolderRunSettings& settings = run.Settings;
    switch (settings.Action) {
    case kExportToCSVAction:
        if (!ExportOutlookMessageToCSV(run.Host.DesktopStore(), item, settings.ExportFile, settings.FieldDelimiter))
            return false;
        break;
    case kWebFormAction: {
        QString senderAddress;
        QString senderName;
        GetOutlookMessageSender(run.Host.DesktopStore(), item, senderAddress, senderName);
        QStringList lines = item.Body().split('\n');
        for (QString& line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
        const bool processed = ProcessWebFormMessage({.SchemaName = settings.WebFormSchema,
                                                      .Body = lines,
                                                      .MessageDate = GetOutlookItemSentOn(item, DateTime()),
                                                      .SenderAddress = senderAddress,
                                                      .SendAcknowledgements = settings.SendAcknowledgement,
                                                      .DoubleOptIn = settings.SendOptIn,
                                                      .UseSenderWhenNoAddress = true});
        // A submission that could not be handled stays where it is, for the list owner to look at.
        if (!processed)
            return true;
        break;
    }
    case kForwardAction:
        if (!ForwardOutlookItemToTarget(run.Host, item, settings.Group))
            return false;
        break;
    default: ExtractAddressesFromMailItem(run.Host.DesktopStore(), item, result, run.Parts); break;
    }
    switch (settings.AfterAction) {
    case 1:
        if (!MarkMessage(run.Host.DesktopStore(), item, true))
            throw std::runtime_error("Unable to mark message as read");
        break;
    case 2:
        if (run.MoveTo)
            MoveOutlookItem(run.Host.DesktopStore(), item, *run.MoveTo);
        break;
    case 3: DeleteOutlookItem(run.Host.DesktopStore(), item, settings.PermanentlyDelete); break;
    default: break;
    }
    return true;
}

/// One item of a run at its position (counted from 1); false when the run is to stop.
bool ProcessOutlookItem(RunItem& item, int position, CollectedAddresses& result, FolderRun& run)
{
    const FolderRunSettings& settings = run.Settings;
    AddToDebugLog(kItemTag, QString("Processing Object # " + QString::number(position)));
    auto* mail = std::get_if<MailItem>(&item);
    try {
        if (Instance<TOutlookSettings>().GetUseExtendedMAPI()) {
            AddToDebugLog(kItemTag, "Get Mail Object (WITH redemption)");
            if (mail) {
                *mail = CreateRedemptionSafeMailItem(*mail)->Item();
            } else {
                AddToDebugLog(kItemTag, "Checking if object is dist list");
                if (settings.Action == kForwardAction || settings.Action == kExportToCSVAction ||
                    settings.Action == kWebFormAction)
                    return true;
                if (auto* list = std::get_if<DistributionListItem>(&item))
                    *list = CreateRedemptionSafeDistList(*list)->Item();
                else
                    std::get<ContactItem>(item) = CreateRedemptionSafeContactItem(std::get<ContactItem>(item))->Item();
            }
        } else {
            AddToDebugLog(kItemTag, "Get Mail Object (without redemption)");
        }
    } catch (const std::exception& error) {
        if (!IsDeletedItemError(ErrorText(error), run.Count))
            throw;
        AddToDebugLog(kItemTag, "Skipping deleted message");
        return true;
    }

    if (!UpdateProgress({.Caption = settings.Caption,
                         .Message = QString("%1 (%2 of %3)").arg(run.Text).arg(position).arg(run.Count),
                         .Position = ++run.Done,
                         .Total = run.Count})) {
        AddToDebugLog(kItemTag, "sendbulkmailcancelled triggered");
        return false;
    }

    if (mail) {
        if (!ProcessMessage(*mail, result, run))
            return false;
    } else {
        AddToDebugLog(kItemTag, "Processing Contacts");
        if (const auto* list = std::get_if<DistributionListItem>(&item))
            ProcessDistributionList(*list, result);
        else
            ExtractAddressesFromContact(run.Host.DesktopStore(), std::get<ContactItem>(item), result,
                                        settings.OnlyPrimaryAddress);
    }

    const int count = int(result.Lines().size());
    if (count == 0)
        AddToDebugLog(kItemTag, "Performing %d", settings.Action);
    else if (settings.Action == kCollectOnlyAction)
        AddToDebugLog(kItemTag, "No direct action for these %d addresses", count);
    else
        AddToDebugLog(kItemTag, "Performing %d on %d addresses", settings.Action, count);
    ApplyListAction(result, run);
    if (ProcessingCancelled()) {
        AddToDebugLog(kItemTag, "sendbulkmailcancelled triggered");
        return false;
    }
    return true;
}

RunItem ToRunItem(const ContactFolderItem& item)
{
    if (const auto* contact = std::get_if<ContactItem>(&item))
        return *contact;
    return std::get<DistributionListItem>(item);
}

/// The item of an EntryID: a message of the store, or a card of its contacts folder.
RunItem FindRunItem(const MailNamespace& nameSpace, const QString& entryID)
{
    const OutlookItem found = GetItemFromEntryID(nameSpace, entryID, false);
    if (found.Kind == OutlookItemKind::Mail && found.Mail)
        return *found.Mail;
    if (found.Kind == OutlookItemKind::Contact || found.Kind == OutlookItemKind::DistributionList) {
        const std::optional<ContactFolder> cards =
            OutlookFolderObject::Contacts(nameSpace.Store(), nameSpace.Contacts()).Cards();
        if (const std::optional<ContactFolderItem> card = cards ? cards->ItemByEntryID(entryID) : std::nullopt)
            return ToRunItem(*card);
    }
    throw std::runtime_error("Unable to locate specified Outlook item");
}

}  // namespace

bool ProcessMessageFolder(RetrievalHost& host, CollectedAddresses& result, const TOutlookFolder& folder,
                          const std::optional<QStringList>& entryIDs, const FolderRunSettings& settings)
{
    AddToDebugLog(kRunTag, "Start");
    if (!entryIDs && folder.Path.isEmpty() && folder.EntryID.isEmpty() && folder.Kind < 0)
        return true;
    bool ok = true;
    {
        const auto hourglass = ShowHourglass();
        // The display goes away however the run ends.
        const auto hide = qScopeGuard([] { HideProgress(); });
        try {
            if (settings.Clear)
                result.Clear(false);
            MailNamespace& nameSpace = GetOutlookAppAndNameSpace(host.DesktopStore());
            FolderRun run{.Host = host, .Settings = settings, .Parts = settings.Parts};
            if (IsListAction(settings.Action)) {
                const QStringList own = ListOwnAddresses();
                run.OwnAddresses = QSet<QString>(own.cbegin(), own.cend());
            }

            std::optional<OutlookFolderObject> opened;
            if (!entryIDs &&
                (!NavigateToOLFolder(nameSpace, folder, opened, 6, true,
                                     settings.Caption.isEmpty() ? QString() : settings.Caption + ":\n\n") ||
                 !opened)) {
                AddToDebugLog(kRunTag, "End");
                return true;
            }
            if (settings.AfterAction == 2) {
                const TOutlookFolder moveFolder = StringToOutlookFolder(settings.MoveToFolderText);
                std::optional<OutlookFolderObject> moveTo;
                if (!NavigateToOLFolder(nameSpace, moveFolder, moveTo, 6, false) || !moveTo || !moveTo->Mail()) {
                    ShowError(QString("QVN was unable to locate the folder you specified to move processed messages "
                                      "to: %1")
                                  .arg(GetOutlookFolderDisplayName(moveFolder)));
                    AddToDebugLog(kRunTag, "End");
                    return true;
                }
                run.MoveTo = *moveTo->Mail();
            }

            if (entryIDs) {
                run.Count = int(entryIDs->size());
                run.Text = settings.Text.isEmpty() ? QString("Retrieving addresses from Outlook") : settings.Text;
                AddToDebugLog(kRunTag, QString("EID List contains " + QString::number(run.Count) + " items"));
                for (int index = 1; index <= run.Count && ok; ++index) {
                    const QString& entry = (*entryIDs)[index - 1];
                    try {
                        if (entry.contains('@') && entry.contains('.')) {
                            result.AppendLine(entry);
                            continue;
                        }
                        RunItem item = FindRunItem(nameSpace, entry);
                        ok = ProcessOutlookItem(item, index, result, run);
                    } catch (const std::exception& error) {
                        ReportItemError(run.Host, ErrorText(error), run.Count);
                    }
                }
            } else if (opened->DefaultItemType() == int(OutlookItemKind::Contact) ||
                       opened->DefaultItemType() == int(OutlookItemKind::DistributionList)) {
                const QList<ContactFolderItem> cards = opened->Cards()->Items();
                run.Count = int(cards.size());
                run.Text = settings.Text.isEmpty() ? QString("Retrieving addresses from %1").arg(opened->Name())
                                                   : settings.Text;
                AddToDebugLog(kRunTag, QString("Folder contains " + QString::number(run.Count) + " items"));
                for (int index = run.Count; index >= 1 && ok; --index) {
                    try {
                        RunItem item = ToRunItem(cards[index - 1]);
                        ok = ProcessOutlookItem(item, index, result, run);
                    } catch (const std::exception& error) {
                        ReportItemError(run.Host, ErrorText(error), run.Count);
                    }
                }
            } else {
                const MailItems items = opened->Mail()->Items();
                run.Count = items.Count();
                run.Text = settings.Text.isEmpty() ? QString("Retrieving addresses from %1").arg(opened->Name())
                                                   : settings.Text;
                AddToDebugLog(kRunTag, QString("Folder contains " + QString::number(run.Count) + " items"));
                for (int index = run.Count; index >= 1 && ok; --index) {
                    try {
                        RunItem item = items.Item(index);
                        ok = ProcessOutlookItem(item, index, result, run);
                    } catch (const std::exception& error) {
                        ReportItemError(run.Host, ErrorText(error), run.Count);
                    }
                }
            }
        } catch (const std::exception& error) {
            AddToDebugLog(kRunTag, QString("ERROR: " + ErrorText(error)));
        }
    }
    AddToDebugLog(kRunTag, "End");
    return ok;
}

bool ProcessOutlookItemsByEntryID(RetrievalHost& host, CollectedAddresses& result, const QStringList& entryIDs,
                                  MessageAddressParts parts, bool clear, const QString& caption, const QString& text)
{
    FolderRunSettings run;
    run.Parts = parts;
    run.Clear = clear;
    run.Action = kCollectOnlyAction;
    run.OnlyPrimaryAddress = true;
    run.AfterAction = 0;
    run.Caption = caption;
    run.Text = text;
    return ProcessMessageFolder(host, result, {}, entryIDs, run);
}

bool ProcessOutlookFolderMessages(RetrievalHost& host, CollectedAddresses& result, const QString& folderText,
                                  FolderRunSettings settings)
{
    settings.OnlyPrimaryAddress = host.FolderRunsOnlyPrimaryAddress();
    return ProcessMessageFolder(host, result, StringToOutlookFolder(folderText), std::nullopt, settings);
}
