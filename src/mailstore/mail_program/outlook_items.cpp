#include "mailstore/mail_program/outlook_items.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/attachment_temp_files.h"
#include "mailstore/contact_folder.h"
#include "mailstore/default_folders.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "mailstore/mail_store.h"
#include "mailstore/msmtp_configuration.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

/// Contact (2), distribution list (7) or none for an EntryID of the store's vCard folder.
OutlookItemKind ContactItemKind(const ContactsFolder& contacts, const QString& entryID)
{
    if (!entryID.startsWith('C'))
        return OutlookItemKind::None;
    const std::optional<ContactFolderItem> item = ContactFolder(contacts.Folder()).ItemByEntryID(entryID);
    if (!item)
        return OutlookItemKind::None;
    return std::holds_alternative<ContactItem>(*item) ? OutlookItemKind::Contact : OutlookItemKind::DistributionList;
}

/// The ways of reading the sender that the debug settings offer.
enum class SenderMethod { ReplyRecipients = 1, Reply = 2, ReplyRecipientsOnly = 3, FreshCopy = 4, SenderName = 5 };

bool ExtendedMapi(const MailProgram& program)
{
    return program.Settings().GetUseExtendedMAPI();
}

SenderMethod Method(const MailProgram& program)
{
    return static_cast<SenderMethod>(program.Debug().SenderEmailRetrievalMethod);
}

void AskRetrieveExchangeAddresses(MailProgram& program)
{
    program.Host().AskRetrieveExchangeAddresses();
}

bool ConvertExchangeAddresses(const MailProgram& program)
{
    return program.Settings().RetrieveExchangeAddresses == 1;
}

/// The address of a header such as "Sender" or "Return-Path"; empty when it has none.
QString HeaderAddress(const MailItem& item, const char* name)
{
    QString address = item.Mime().Header(QLatin1String(name)).trimmed();
    QString display;
    SplitAddressAndName(address, display, false);
    return address.contains(u'@') ? address : QString();
}

// The extended properties that the sender and report paths read, as the store's items answer them.
QString SentRepresentingEmailAddress(const MailItem& item)
{
    return item.SenderEmailAddress();
}

/// The party that sent the message: the Sender header's, else the Return-Path's, else the From address, as a message
/// without a Sender header was sent by its author.
QString SenderEmailAddressProperty(const MailItem& item)
{
    for (const char* header : {"Sender", "Return-Path"})
        if (const QString address = HeaderAddress(item, header); !address.isEmpty())
            return address;
    return item.SenderEmailAddress();
}

/// The SMTP address of the message's sender: its Sender header's, else its From address when that is one.
QString SenderSmtpAddress(const MailItem& item)
{
    const QString sender = HeaderAddress(item, "Sender");
    if (!sender.isEmpty())
        return sender;
    const QString from = item.SenderEmailAddress();
    return from.contains(u'@') ? from : QString();
}

/// The party of a directory entry: its address, or its name when that is an address.
void TakeParty(const MailAddressEntry& party, QString& address, QString& name)
{
    address = party.Address;
    if (address.isEmpty() && party.Name.contains(u'@'))
        address = party.Name;
    name = party.Name;
}

QString StrippedName(QString name)
{
    static const QRegularExpression kEnds(QStringLiteral("^[\\s\"']+|[\\s\"']+$"));
    return name.remove(kEnds);
}

bool WriteNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A new file only: a name that something took meanwhile, or a link put there, is never written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

}  // namespace

// ---- Items ----

OutlookItem GetItemFromEntryID(const MailNamespace& nameSpace, const QString& entryID, bool showError)
{
    const MailStore& store = nameSpace.Store();
    constexpr auto kTag = "GetItemFromEntryID";
    AddToDebugLog(kTag, u"Start, EntryID: %s", entryID);
    OutlookItem result{.EntryID = entryID};
    AddToDebugLog(kTag, u"Try StoreID: %s", QString());
    try {
        if (!entryID.isEmpty()) {
            result.Mail = store.GetItemFromID(entryID);
            result.Kind = OutlookItemKind::Mail;
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"Expected Error: %s", ErrorText(error));
    }
    if (result.Kind == OutlookItemKind::None && !entryID.isEmpty()) {
        AddToDebugLog(kTag, u"Try StoreID: %s", store.StoreID());
        result.Kind = ContactItemKind(nameSpace.Contacts(), entryID);
    }
    AddToDebugLog(kTag, u"Found: %s", result.Kind != OutlookItemKind::None ? "True" : "False");
    if (result.Kind == OutlookItemKind::None && showError)
        ShowError("The specified Outlook item could not be found.\r\n\r\nIt may already have been deleted.");
    AddToDebugLog(kTag, u"End, result: %d", int(result.Kind));
    return result;
}

DateTime GetOutlookItemSentOn(const MailItem& item, DateTime defaultValue)
{
    DateTime sentOn = defaultValue;
    try {
        const DateTime value = item.SentOn();
        if (!value.IsZero() && value.Days() <= 110000)
            sentOn = value;
    } catch (const std::exception&) {
    }
    return sentOn.Days() < 1 ? Now() : sentOn;
}

void GetHTMLBody(MailProgram& program, const MailItem& item, bool& isHTML, QString& htmlBody)
{
    try {
        htmlBody = item.HTMLBody();
        isHTML = !htmlBody.isEmpty();
        if (GetOutlookVersionClass(program, nullptr) != 1) {
            isHTML = item.BodyFormat() == MailBodyFormat::Html;
        } else if (isHTML && htmlBody.contains(u"<!-- Converted from text/plain format -->")) {
            // The oldest version gives every plain message an HTML body of its own making: only one with a picture
            // is taken as HTML.
            isHTML = htmlBody.contains(u"<IMG", Qt::CaseInsensitive);
        }
    } catch (const std::exception& error) {
        AddToDebugLog("GetHTMLBody", u"Get HTMLBody Error: %s", ErrorText(error));
    }
}

MessageContentFields GetMessageContentFields(MailProgram& program, const MailItem& item, bool wantHTML)
{
    constexpr auto kTag = "GetMessageContentFields";
    MessageContentFields fields;
    fields.Subject = item.Subject();
    AddToDebugLog(kTag, u"Subject: %s", fields.Subject);
    fields.PlainBody = item.Body();
    if (ExtendedMapi(program) && fields.PlainBody.contains(u'<') && fields.PlainBody.contains(u'>')) {
        // A plain body that looks like markup may be one made from the HTML text: the property holds the plain text
        // as the message carries it.
        AddToDebugLog(kTag, "Get Body from PR_BODY");
        try {
            const FieldValue body = SafeMailItem(item).Fields(MapiTag::Body);
            if (body.isValid())
                fields.PlainBody = body.toString();
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
        }
    }
    if (ExtendedMapi(program) && fields.PlainBody.isEmpty()) {
        AddToDebugLog(kTag, "No Message Body, testing recipient's report text");
        try {
            const QString report = ReportTextOf(item.Mime(), false);
            if (!report.isEmpty()) {
                const QList<MailRecipient> recipients = item.Recipients();
                fields.PlainBody = report + "\r\n" + (recipients.isEmpty() ? QString() : recipients[0].Address);
            }
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"Report text retrieval ERROR: %s", ErrorText(error));
        }
    }
    if (wantHTML)
        GetHTMLBody(program, item, fields.IsHTML, fields.HTMLBody);
    return fields;
}

TVtMessage OutlookItemToMessage(MailProgram& program, const MailItem& item, bool wantHTML)
{
    TVtMessage message;
    message.Subject = item.Subject();
    message.PlainTextBody = item.Body();
    bool isHTML = false;
    QString html;
    if (wantHTML)
        GetHTMLBody(program, item, isHTML, html);
    message.Urgent = item.Importance() == MailImportance::High;
    message.HTML = isHTML;
    message.Body = isHTML ? html : message.PlainTextBody;
    return message;
}

void WarnSenderRetrievalProblem(MailProgram& program, const QString& methodName)
{
    SenderRetrievalState& state = program.SenderRetrieval;
    ++state.Failures;
    if (state.Failures <= 10 || state.Warned)
        return;
    state.Warned = true;
    ShowError(Format("%s is experiencing problems with every attempt to retrieve the sender address of an e-mail.",
                     "Quorvane") +
              "\r\n\r\n" +
              Format("You may be low on memory or it may be because the %s method is not supported on your system.",
                     methodName) +
              "\r\n\r\n" + "You may need to change your sending method under File > Options, Other, Outlook Options.");
}

void GetOutlookMessageSender(MailProgram& program, const MailItem& item, QString& address, QString& name)
{
    constexpr auto kTag = "GetOutlookMessageSender";
    address.clear();
    name.clear();
    if (item.Class() == MailItemClass::Report) {
        AddToDebugLog(kTag, "Skipping olReport");
        return;
    }
    const bool extended = ExtendedMapi(program);
    const SenderMethod method = Method(program);
    int& failures = program.SenderRetrieval.Failures;
    try {
        address = item.SenderEmailAddress();
        name = item.SenderName();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"SenderEmailAddress Error: %s", ErrorText(error));
    }

    if (address.isEmpty() &&
        (extended || method == SenderMethod::ReplyRecipients || method == SenderMethod::ReplyRecipientsOnly)) {
        try {
            const QList<MailRecipient> replyTo = item.ReplyRecipients();
            if (!replyTo.isEmpty()) {
                try {
                    TakeParty(replyTo[0].AddressEntry(), address, name);
                } catch (const std::exception&) {
                    address.clear();
                    name.clear();
                }
            }
            failures = 0;
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"REPLY RECIPIENTS Error: %s", ErrorText(error));
            if (!extended)
                WarnSenderRetrievalProblem(program, "ReplyRecipients");
        }
    }

    if (extended) {
        try {
            if (address.isEmpty()) {
                AddToDebugLog(kTag, "Using ExtendedMAPI");
                address = SentRepresentingEmailAddress(item);
                name = item.SenderName();
                failures = 0;
            }
            if (address.isEmpty() || IsExchangeAddress(address)) {
                AddToDebugLog(kTag, "Using ExtendedMAPI - PR_Sender_Email_Address");
                address = SenderEmailAddressProperty(item);
                if (IsExchangeAddress(address) && !address.contains(u'@'))
                    AskRetrieveExchangeAddresses(program);
                if (ConvertExchangeAddresses(program) && IsExchangeAddress(address)) {
                    AddToDebugLog(kTag, "NO @ found, checking SMTP address");
                    const QString smtp = SenderSmtpAddress(item);
                    AddToDebugLog(kTag, u"PR_EXCHANGE_USER_SMTP_ADDRESS: %s", smtp);
                    if (smtp.contains(u'@'))
                        address = smtp;
                }
                name = item.SenderName();
                failures = 0;
            }
        } catch (const std::exception& error) {
            AddToDebugLog("Ge3tMessageSender", u"Extended MAPI Error: %s", ErrorText(error));
        }
    } else {
        if (method == SenderMethod::Reply || (method == SenderMethod::ReplyRecipients && address.isEmpty())) {
            // A reply goes to the Reply-To parties, else to the sender.
            try {
                const QList<MailRecipient> replyTo = item.ReplyRecipients();
                const MailRecipient party =
                    replyTo.isEmpty() ? MailRecipient{item.SenderName(), item.SenderEmailAddress()} : replyTo[0];
                TakeParty(party.AddressEntry(), address, name);
                failures = 0;
            } catch (const std::exception&) {
                WarnSenderRetrievalProblem(program, "Reply Method");
                address.clear();
                name.clear();
            }
        }
        if (method == SenderMethod::FreshCopy) {
            // The message opened afresh by its EntryID through the older messaging session.
            MapiMessageSession session(program);
            try {
                session.Logon({}, {}, false, false, 0);
                if (!item.Parent())
                    throw EError("The message is in no folder.");
                const MailItem fresh = session.GetMessage(item.EntryID(), item.Parent()->StoreID());
                TakeParty({.Name = fresh.SenderName(), .Address = fresh.SenderEmailAddress()}, address, name);
                failures = 0;
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
                WarnSenderRetrievalProblem(program, "MAPI retrieval");
            }
            session.Logoff();
        }
        if (method == SenderMethod::SenderName) {
            try {
                name = item.SenderName();
                address = name.contains(u'@') ? name : QString();
            } catch (const std::exception&) {
            }
        }
    }
    AddToDebugLog(kTag, u"END, Retrieved Address: %s", address);
}

TSmtpAddress GetOutlookSenderAsAddress(MailProgram& program, const MailItem& item)
{
    try {
        QString address;
        QString name;
        GetOutlookMessageSender(program, item, address, name);
        return MakeSmtpAddress(address, name, true);
    } catch (const std::exception& error) {
        AddToDebugLog("GetOutlookSenderAsAddress", u"Error: %s", ErrorText(error));
        return {};
    }
}

void ProcessOLE(MailProgram& program, const MailItem& item, QStringList* toList, QStringList* ccList,
                QStringList* bccList, TSmtpAddress& firstTo)
{
    constexpr auto kTag = "ProcessOLE";
    for (QStringList* list : {toList, ccList, bccList})
        if (list)
            list->clear();
    firstTo = {};
    if (item.Class() == MailItemClass::Report)
        return;
    bool haveFirst = false;
    for (const MailRecipient& recipient : item.Recipients()) {
        QString address;
        QString name;
        try {
            address = recipient.Address;
            name = StrippedName(recipient.Name);
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"ERROR getting address: %s", ErrorText(error));
            address.clear();
        }
        if (IsExchangeAddress(address) && !address.contains(u'@'))
            AskRetrieveExchangeAddresses(program);
        if (ConvertExchangeAddresses(program) && IsExchangeAddress(address)) {
            try {
                address = GetExchangeAddressText(program, recipient);
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, u"ERROR getting Exchange address: %s", ErrorText(error));
                address.clear();
            }
        }
        if (address.isEmpty())
            continue;
        const QString entry = FormatAddressWithName(address, name);
        switch (recipient.Type) {
        case MailRecipientType::To:
            if (toList)
                toList->append(entry);
            if (!haveFirst) {
                firstTo = MakeSmtpAddress(address, name, true);
                haveFirst = true;
            }
            break;
        case MailRecipientType::Cc:
            if (ccList)
                ccList->append(entry);
            break;
        case MailRecipientType::Bcc:
            if (bccList)
                bccList->append(entry);
            break;
        }
    }
}

TSmtpAddress GetExchangeAddressForRecipient(MailProgram& program, const MailRecipient& recipient)
{
    constexpr auto kTag = "GetExchangeAddressForRecipient";
    AddToDebugLog(kTag, "Start");
    TSmtpAddress address;
    try {
        if (ExtendedMapi(program)) {
            std::shared_ptr<MapiUtils> utils = program.Utils;
            if (!utils)
                utils = CreateRedemptionMapiUtils();
            address = TextToSmtpAddress(utils->HrGetOneProp(recipient.AddressEntry(), MapiTag::SmtpAddress).toString());
            if (!address.Address.contains(u'@'))
                address = {};
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
        address = {};
    }
    AddToDebugLog(kTag, u"End: %s", address.Address);
    return address;
}

QString GetExchangeAddressText(MailProgram& program, const MailRecipient& recipient)
{
    return GetExchangeAddressForRecipient(program, recipient).Address;
}

void GetAttachmentsOfMessage(MailProgram& program, const MailItem& item, QStringList& list, const QString& folder,
                             bool save)
{
    constexpr auto kTag = "GetAttachmentsOfMessage";
    list.clear();
    const QList<MailAttachment> attachments = item.Attachments();
    const bool extended = ExtendedMapi(program);
    // One temporary folder for all of a message's attachments when the caller names none.
    QString target = folder;
    for (qsizetype n = 0; n < attachments.size(); ++n) {
        AddToDebugLog(kTag, u"Get attachment #%d", int(n + 1));
        const MailAttachment& attachment = attachments[n];
        const QString fileName = attachment.FileName();
        if (fileName.isEmpty())
            continue;
        const QString contentId = extended ? attachment.ContentId() : QString();
        QString path;
        try {
            QString entry = fileName;
            if (save) {
                if (target.isEmpty())
                    target = MakeMessageTempFolder();
                path = MakeTempAttachmentFileName(fileName, target);
                if (!WriteNewFile(path, attachment.Data()))
                    throw EError(QStringLiteral("%1 could not be written.").arg(path));
                entry = path;
            }
            list.append(MakeCidMarker(entry, !contentId.isEmpty(), contentId));
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
            if (!path.isEmpty() && QFileInfo::exists(path))
                ShowError(Format("An error was encountered retrieving the attachment: %s.", fileName));
        }
    }
    AddToDebugLog(kTag, u"End, count=%d", int(list.size()));
}

QString GetOutlookAttachmentAsText(const MailAttachment& attachment, const QString& folder)
{
    static const QStringList kMasks = {"*.txt", "*.msg", "*eml", "*.html", "*.htm"};
    QString text;
    const QString fileName = attachment.FileName();
    const bool matches = std::any_of(kMasks.begin(), kMasks.end(), [&](const QString& mask) {
        return QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive).match(fileName).hasMatch();
    });
    if (!matches)
        return text;
    QString path;
    try {
        path = MakeTempAttachmentFileName(fileName, folder.isEmpty() ? TempFolder() : folder);
        if (!WriteNewFile(path, attachment.Data()))
            throw EError(QStringLiteral("%1 could not be written.").arg(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EError(file.errorString());
        text = QString::fromUtf8(file.readAll());
    } catch (const std::exception& error) {
        AddToDebugLog("GetOutlookAttachmentAsText", u"Error: %s", ErrorText(error));
    }
    if (!path.isEmpty())
        QFile::remove(path);
    return text;
}

bool MarkMessage(MailProgram& program, MailItem& item, bool read)
{
    AddToDebugLog("MarkMessage", "Marking as Read, before delete");
    try {
        item.SetUnRead(!read);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("MarkMessage", u"Error: %s", ErrorText(error));
        if (ErrorText(error).compare(u"Incorrect function", Qt::CaseInsensitive) == 0)
            program.Settings().OutlookMarkReadBeforeDelete = false;
        return false;
    }
}

void DeleteOutlookItem(MailProgram& program, MailItem& item, bool permanently)
{
    if (program.Settings().OutlookMarkReadBeforeDelete)
        MarkMessage(program, item, true);
    if (!permanently) {
        item.Delete();
        return;
    }
    try {
        const QString entryID = item.EntryID();
        item.Delete();
        if (!item.Parent())
            throw EError("The message is in no folder.");
        MailItem again = item.Parent()->Store().GetItemFromID(entryID);
        again.Delete();
    } catch (const std::exception& error) {
        AddToDebugLog("_PermanentlyDeleteItem", u"Error: %s", ErrorText(error));
        item.Delete();
    }
}

void MoveOutlookItem(MailProgram& program, MailItem& item, const MailFolder& destination)
{
    if (program.Settings().OutlookMarkReadBeforeDelete)
        MarkMessage(program, item, true);
    item.Move(destination);
}

QString LocateOutlookContactByField(const QString& folder, const QString& fieldName, const QString& value)
{
    constexpr auto kTag = "LocateOutlookContactByField";
    AddToDebugLog(kTag, u"Searching \"%s\" for: %s", fieldName, value);
    try {
        const std::optional<ContactProperty> property = ContactPropertyByName(fieldName);
        if (!property)
            throw EError(Format("There is no contact field named \"%s\".", fieldName));
        if (const std::optional<ContactItem> contact = ContactFolder(folder).FindContact(*property, value))
            return contact->EntryID();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
    }
    return {};
}

QString LocateOutlookContactByEmail(const QString& folder, const QString& address)
{
    return LocateOutlookContactByField(folder, "Email1Address", address);
}

// ---- Message files ----

bool IsOutlookMessageFileName(const QString& fileName)
{
    return fileName.endsWith(u".msg", Qt::CaseInsensitive) || fileName.endsWith(u".eml", Qt::CaseInsensitive);
}

namespace {

void LoadMimeItem(MailProgram& program, const MailItem& item, OutlookMessageFile& message)
{
    message.SentOn = GetOutlookItemSentOn(item, DateTime());
    const MessageContentFields fields = GetMessageContentFields(program, item, true);
    message.Subject = fields.Subject;
    message.PlainBody = fields.PlainBody;
    message.IsHTML = fields.IsHTML;
    message.HTMLBody = fields.HTMLBody;
    GetOutlookMessageSender(program, item, message.SenderAddress, message.SenderName);
    TSmtpAddress firstTo;
    ProcessOLE(program, item, &message.ToList, &message.CcList, &message.BccList, firstTo);
    try {
        GetAttachmentsOfMessage(program, item, message.Attachments, {}, true);
    } catch (const std::exception&) {
    }
    message.Headers = item.TransportMessageHeaders();
}

void LoadMsgFile(MailProgram& program, const SavedMessage& saved, OutlookMessageFile& message)
{
    message.SentOn = saved.SentOn.IsZero() ? Now() : saved.SentOn;
    message.Subject = saved.Subject;
    message.PlainBody = saved.PlainBody;
    message.HTMLBody = saved.HtmlBody;
    message.IsHTML = !saved.HtmlBody.isEmpty();
    // The sender: its own address, the representing one, and for an Exchange address its SMTP address.
    message.SenderName = saved.SenderName;
    message.SenderAddress = saved.SenderEmailAddress;
    if (message.SenderAddress.isEmpty())
        message.SenderAddress = saved.SentRepresentingEmailAddress;
    if (IsExchangeAddress(message.SenderAddress) && !message.SenderAddress.contains(u'@'))
        AskRetrieveExchangeAddresses(program);
    if (ConvertExchangeAddresses(program) && IsExchangeAddress(message.SenderAddress) &&
        saved.SenderSmtpAddress.contains(u'@'))
        message.SenderAddress = saved.SenderSmtpAddress;
    for (const MailRecipient& recipient : saved.Recipients) {
        if (recipient.Address.isEmpty())
            continue;
        const QString entry = FormatAddressWithName(recipient.Address, StrippedName(recipient.Name));
        (recipient.Type == MailRecipientType::Cc    ? message.CcList
         : recipient.Type == MailRecipientType::Bcc ? message.BccList
                                                    : message.ToList)
            .append(entry);
    }
    QString folder;
    for (const SavedMessageAttachment& attachment : saved.Attachments) {
        // An attached message that could not be made into a file of its own is passed over.
        if (attachment.FileName.isEmpty() || (attachment.EmbeddedMessage && attachment.Data.isEmpty()))
            continue;
        if (folder.isEmpty())
            folder = MakeMessageTempFolder();
        const QString path = MakeTempAttachmentFileName(attachment.FileName, folder);
        if (!WriteNewFile(path, attachment.Data)) {
            AddToDebugLog("LoadOutlookMessageFile", u"Error: %s could not be written", path);
            continue;
        }
        message.Attachments.append(MakeCidMarker(path, !attachment.ContentId.isEmpty(), attachment.ContentId));
    }
    message.Headers = saved.TransportMessageHeaders;
}

}  // namespace

bool LoadOutlookMessageFile(MailProgram& program, const QString& fileName, OutlookMessageFile& message)
{
    constexpr auto kTag = "LoadOutlookMessageFile";
    message = {};
    if (!ExtendedMapi(program))
        return false;
    AddToDebugLog(kTag, "Start");
    OutlookApplication* application = nullptr;
    try {
        GetOutlookAppAndNameSpace(program);
        application = &GetOutlookApp(program);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"ERROR: %s", ErrorText(error));
        ShowError("Outlook must be installed to open message files.");
        return false;
    }
    try {
        AddToDebugLog(kTag, "create item");
        const std::shared_ptr<SafeMailItem> safe =
            CreateRedemptionSafeMailItem(application->CreateItem(OutlookApplication::kMailItem));
        const bool msg = fileName.endsWith(u".msg", Qt::CaseInsensitive);
        safe->Import(fileName, msg ? SafeMailItem::kImportMsg : SafeMailItem::kImportMime);
        if (safe->ImportedMessage())
            LoadMsgFile(program, *safe->ImportedMessage(), message);
        else
            LoadMimeItem(program, safe->Item(), message);
        if (message.IsHTML)
            NormalizeEmbeddedCIDMessages(message.HTMLBody, message.Attachments);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"ERROR: %s", ErrorText(error));
        message = {};
        return false;
    }
}

bool LoadQVNMessageFile(MailProgram& program, const QString& fileName, TSmtpAddress& sender, OutlookMessageFile& parts,
                        TVtMessage& message)
{
    try {
        if (!LoadOutlookMessageFile(program, fileName, parts))
            return false;
        sender = MakeSmtpAddress(parts.SenderAddress, parts.SenderName, false);
        message.Subject = parts.Subject;
        message.HTML = parts.IsHTML;
        message.Body = parts.IsHTML ? parts.HTMLBody : parts.PlainBody;
        message.PlainTextBody = parts.PlainBody;
        message.CharSet.clear();
        message.Urgent = false;
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("LoadQVNMessageFile", u"Error encountered loading the message, %s: %s", fileName,
                      ErrorText(error));
        return false;
    }
}

bool LoadQVNMessageFile(MailProgram& program, const QString& fileName, TVtMessage& message, QStringList& attachments)
{
    TSmtpAddress sender;
    OutlookMessageFile parts;
    const bool loaded = LoadQVNMessageFile(program, fileName, sender, parts, message);
    attachments = parts.Attachments;
    return loaded;
}

// ---- Accounts and sending ----

namespace {

/// The extended session on the store, for the account routines.
std::shared_ptr<RdoSession> AccountSession(MailProgram& program)
{
    return CreateRedemptionRDOSession(GetOutlookAppAndNameSpace(program).Store());
}

}  // namespace

bool GetListOfOutlookAccountNames(MailProgram& program, QStringList& list)
{
    list.clear();
    if (!ExtendedMapi(program))
        return false;
    try {
        const RdoAccounts accounts = AccountSession(program)->Accounts();
        for (int i = 1; i <= accounts.Count(); ++i)
            if (const RdoAccount& account = accounts.Item(i); account.AccountType == 0)
                list << account.Name;
    } catch (const std::exception& error) {
        AddToDebugLog("GetListOfOutlookAccountNames", u"Error: %s", ErrorText(error));
    }
    return !list.isEmpty();
}

bool GetListOfOutlookAccounts(MailProgram& program, QStringList& list, bool includeDefault)
{
    list.clear();
    try {
        const int versionClass = GetOutlookVersionClass(program, &GetOutlookApp(program));
        if (versionClass < 4 || versionClass > 6)
            return false;
        const QList<NamespaceAccount> accounts = GetOutlookApp(program).Session().Accounts();
        if (includeDefault)
            list << "< Default Outlook Account >";
        for (const NamespaceAccount& account : accounts)
            if (!account.DisplayName.isEmpty())
                list << account.DisplayName;
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("GetListOfOutlookAccounts", u"Error: %s", ErrorText(error));
        list.clear();
        return false;
    }
}

QString OutlookAccountNameToSendStamp(MailProgram& program, const QString& accountName)
{
    TCachedAccountSendStamp& cache = program.SendStamp;
    if (!cache.AccountName.isEmpty() && cache.AccountName == accountName)
        return cache.SendStamp;
    try {
        const RdoAccounts accounts = AccountSession(program)->Accounts();
        for (int i = 1; i <= accounts.Count(); ++i)
            if (const RdoAccount& account = accounts.Item(i);
                account.Name.compare(accountName, Qt::CaseInsensitive) == 0) {
                cache = {.AccountName = accountName, .SendStamp = account.SendStamp};
                return account.SendStamp;
            }
    } catch (const std::exception& error) {
        AddToDebugLog("OutlookAccountNameToSendStamp", u"Error: %s", ErrorText(error));
    }
    return {};
}

void ClearCachedAccountSendStamp(MailProgram& program)
{
    program.SendStamp = {};
}

OutlookAccount GetOutlookAccount(const QString& accountName, bool showErrors)
{
    OutlookAccount result;
    result.Pop = DefaultPopSettings();
    const MsmtpConfiguration configuration = ReadMsmtpConfiguration();
    const MsmtpAccount* account = configuration.Find(accountName);
    if (!account) {
        if (showErrors && !accountName.isEmpty())
            ShowError(Format("An error was encountered retrieving the Outlook Account, %s: %s", accountName,
                             "No account of that name is set up for sending."));
        return result;
    }
    result.Smtp = account->Smtp;
    result.Smtp.Password.clear();
    result.Smtp.TimeOut = 120;
    result.Smtp.ThreadCount = 1;
    result.Sender = account->From;
    return result;
}

TSmtpSettings GetAccountSmtpSettingsFromOutlook(const QString& accountName, bool showErrors)
{
    return GetOutlookAccount(accountName, showErrors).Smtp;
}

void OutlookDeliverNow(MailProgram& program)
{
    MailNamespace& nameSpace = GetOutlookAppAndNameSpace(program);
    try {
        const OutlookApplication& application = GetOutlookApp(program);
        const int versionClass = GetOutlookVersionClass(program, &application);
        if (versionClass >= 1 && versionClass <= 4) {
            const int id = versionClass <= 2 ? kSendReceiveControlId : kSendReceiveAllControlId;
            const OutlookExplorer* explorer = application.ActiveExplorer();
            if (const OutlookCommandBarControl* control =
                    explorer ? explorer->CommandBars().FindControl(kControlButton, id) : nullptr)
                control->Execute();
            return;
        }
        nameSpace.SendAndReceive(false);
    } catch (const std::exception& error) {
        AddToDebugLog("OutlookDeliverNow", u"Error: %s", ErrorText(error));
    }
}

// ---- Search ----

QString QuoteForSearch(const QString& text)
{
    return text.isEmpty() ? text : '"' + text + '"';
}

QString MemberSearchQuery(const TSmtpAddress& member)
{
    const QString name = member.Name.trimmed();
    const bool useName = !name.isEmpty() && name.indexOf(u' ', 1) > 0;
    const bool useAddress = member.IsValid();
    if (useAddress && useName)
        return QuoteForSearch(member.Address) + " OR " + QuoteForSearch(name);
    if (useAddress)
        return QuoteForSearch(member.Address);
    return useName ? QuoteForSearch(name) : QString();
}

QStringList SearchTerms(const QString& query)
{
    QStringList terms;
    static const QRegularExpression kTerm(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (const QRegularExpressionMatch& match : kTerm.globalMatch(query)) {
        const bool quoted = match.capturedStart(1) >= 0;
        const QString term = quoted ? match.captured(1) : match.captured(2);
        if (!quoted && term == u"OR")
            continue;
        if (!term.trimmed().isEmpty())
            terms << term;
    }
    return terms;
}

QList<MailItem> SearchMailStore(const MailStore& store, const QString& query)
{
    const QStringList terms = SearchTerms(query);
    QList<MailItem> hits;
    if (terms.isEmpty())
        return hits;
    const auto holds = [&](const QString& text) {
        return std::any_of(terms.begin(), terms.end(),
                           [&](const QString& term) { return text.contains(term, Qt::CaseInsensitive); });
    };
    for (const MailFolder& folder : store.AllFolders()) {
        const MailItems items = folder.Items();
        for (int i = 1; i <= items.Count(); ++i) {
            try {
                const MailItem item = items.Item(i);
                bool hit = holds(item.SenderEmailAddress()) || holds(item.SenderName()) || holds(item.Subject());
                for (const MailRecipient& recipient : item.Recipients())
                    hit = hit || holds(recipient.Address) || holds(recipient.Name);
                if (hit || holds(item.Body()))
                    hits << item;
            } catch (const std::exception&) {
                // Gone since the folder was listed.
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const MailItem& a, const MailItem& b) { return a.SentOn() > b.SentOn(); });
    return hits;
}

void SearchInOutlook(MailProgram& program, const QString& query, SearchWindowPlace where)
{
    constexpr auto kTag = "SearchInOutlook";
    AddToDebugLog(kTag, u"Search: %s", query);
    try {
        OutlookApplication& application = GetOutlookApp(program);
        const int versionClass = GetOutlookVersionClass(program, &application);
        if (versionClass < 4 || versionClass > 6)
            throw EError("Searching is only available in Outlook 2007 or newer");
        OutlookExplorer* window = nullptr;
        if (where == SearchWindowPlace::Active)
            window = application.ActiveExplorer();
        if (where == SearchWindowPlace::Previous) {
            const OutlookExplorers explorers = application.Explorers();
            for (int i = 1; i <= explorers.Count() && !window; ++i)
                if (OutlookExplorer* candidate = explorers.Item(i); !candidate->IsPaneVisible(OutlookPane::Navigation))
                    window = candidate;
            if (window)
                window->Display();
        }
        // The front window of the mail program is always there; the store's windows are only those the program
        // opened, so with none in front a new one is opened as well.
        if (!window)
            window = application.Explorers().Add(
                application.GetNameSpace("MAPI").GetDefaultFolder(int(DefaultFolder::Inbox)),
                kExplorerWithoutNavigation);
        window->Search(query, 1);
        window->Activate();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, u"Error: %s", ErrorText(error));
        ShowError("Error encountered launching your search: " + ErrorText(error));
    }
}

void SearchMemberInOutlook(MailProgram& program, const TSmtpAddress& member, SearchWindowPlace where)
{
    const QString query = MemberSearchQuery(member);
    if (query.isEmpty()) {
        ShowInformation("Member does not have sufficient details to search.");
        return;
    }
    SearchInOutlook(program, query, where);
}
