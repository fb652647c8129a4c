#include "mailstore/mail_program/outlook_wrappers.h"

#include "foundation/email_address.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/msmtp_configuration.h"
#include "platform/program_state.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

quint32 PropertyOf(quint32 tag)
{
    return tag >> 16;
}

bool Is(quint32 tag, quint32 wanted)
{
    return PropertyOf(tag) == PropertyOf(wanted);
}

/// The address of the first mailbox of a header such as "Sender: Name <a@b>".
QString FirstAddress(const QString& header)
{
    static const QRegularExpression angle(QStringLiteral("<([^<>@\\s]+@[^<>\\s]+)>"));
    static const QRegularExpression bare(QStringLiteral("([^\\s<>,;\"]+@[^\\s<>,;\"]+)"));
    if (const QRegularExpressionMatch match = angle.match(header); match.hasMatch())
        return match.captured(1);
    if (const QRegularExpressionMatch match = bare.match(header); match.hasMatch())
        return match.captured(1);
    return {};
}

/// The recipients of a delivery report, from its machine-readable part: one for each "Final-Recipient" (or
/// "Original-Recipient" where no final one is given), with the diagnostic or the action and status as its text.
QList<SafeRecipient> ReportRecipients(const MimeMessage& message)
{
    QList<SafeRecipient> recipients;
    for (const MimePart& part : message.Parts) {
        if (part.ContentType != u"message/delivery-status")
            continue;
        const QString text = part.Text.isEmpty() ? QString::fromUtf8(part.Data) : part.Text;
        // Unfold, then split into the blocks that blank lines separate: the first is about the message.
        QString unfolded = text;
        unfolded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        unfolded.replace(QRegularExpression(QStringLiteral("\n[ \t]+")), QStringLiteral(" "));
        const QStringList blocks = unfolded.split(QRegularExpression(QStringLiteral("\n\\s*\n")));
        for (const QString& block : blocks) {
            QString finalRecipient, originalRecipient, diagnostic, action, status;
            for (const QString& line : block.split(u'\n')) {
                const qsizetype colon = line.indexOf(u':');
                if (colon <= 0)
                    continue;
                const QString name = line.left(colon).trimmed().toLower();
                QString value = line.mid(colon + 1).trimmed();
                if (name == u"final-recipient" || name == u"original-recipient" || name == u"diagnostic-code") {
                    const qsizetype semicolon = value.indexOf(u';');
                    if (semicolon >= 0)
                        value = value.mid(semicolon + 1).trimmed();
                }
                if (name == u"final-recipient")
                    finalRecipient = value;
                else if (name == u"original-recipient")
                    originalRecipient = value;
                else if (name == u"diagnostic-code")
                    diagnostic = value;
                else if (name == u"action")
                    action = value;
                else if (name == u"status")
                    status = value;
            }
            const QString address = finalRecipient.isEmpty() ? originalRecipient : finalRecipient;
            if (address.isEmpty())
                continue;
            SafeRecipient recipient{.Recipient = {.Name = address, .Address = address}};
            recipient.ReportText = !diagnostic.isEmpty() ? diagnostic
                                   : !status.isEmpty()   ? QStringLiteral("%1 (%2)").arg(action, status).trimmed()
                                                         : action;
            recipients.append(recipient);
        }
    }
    return recipients;
}

FieldValue Text(const QString& text)
{
    return text.isEmpty() ? FieldValue() : FieldValue(text);
}

}  // namespace

QString CreationError(const QString& systemText, const QString& className)
{
    return QStringLiteral("%1, ProgID: \"%2\"").arg(systemText, className);
}

void CheckRedemptionClassRegistration(const QString& className, const QString& errorText)
{
    AddToDebugLog("CheckRedemptionClassRegistration", "%s Error: %s", className, errorText);
    if (!errorText.contains(className, Qt::CaseInsensitive))
        return;
    if (errorText.contains(u"Class not registered", Qt::CaseInsensitive) ||
        errorText.contains(u"Invalid class string", Qt::CaseInsensitive))
        Instance<AccessLibrary>().Register();
}

FieldValue SafeRecipient::Fields(quint32 tag) const
{
    if (Is(tag, MapiTag::SmtpAddress) || Is(tag, MapiTag::EmailAddress))
        return Text(Recipient.Address);
    if (Is(tag, MapiTag::ReportText))
        return Text(ReportText);
    return {};
}

FieldValue SafeAttachment::Fields(quint32 tag) const
{
    if (Is(tag, MapiTag::AttachContentId))
        return Text(Attachment.ContentId());
    return {};
}

FieldValue SafeMailItem::Fields(quint32 tag) const
{
    if (Is(tag, MapiTag::TransportMessageHeaders))
        return Text(m_item.TransportMessageHeaders());
    if (Is(tag, MapiTag::Body))
        return Text(m_item.Body());
    if (Is(tag, MapiTag::SentRepresentingEmailAddress))
        return Text(m_item.SenderEmailAddress());
    if (Is(tag, MapiTag::SenderEmailAddress)) {
        // The mailbox that sent the message for its author, when the message names one.
        const QString sender = FirstAddress(m_item.Mime().Header(QStringLiteral("Sender")));
        return Text(sender.isEmpty() ? m_item.SenderEmailAddress() : sender);
    }
    if (Is(tag, MapiTag::ReportText) && m_item.Class() == MailItemClass::Report) {
        for (const MimePart& part : m_item.Mime().Parts)
            if (part.Kind == MimePartKind::Text && part.ContentType == u"text/plain")
                return Text(part.Text);
        return {};
    }
    return {};
}

FieldValue SafeMailItem::Fields(const QString& tag) const
{
    static const QRegularExpression hex(QStringLiteral("0x([0-9A-Fa-f]{8})$"));
    bool ok = false;
    quint32 value = tag.trimmed().toUInt(&ok, 10);
    if (!ok) {
        const QRegularExpressionMatch match = hex.match(tag.trimmed());
        if (match.hasMatch())
            value = match.captured(1).toUInt(&ok, 16);
    }
    return ok ? Fields(value) : FieldValue();
}

QList<SafeRecipient> SafeMailItem::Recipients() const
{
    if (m_item.Class() == MailItemClass::Report) {
        const QList<SafeRecipient> reported = ReportRecipients(m_item.Mime());
        if (!reported.isEmpty())
            return reported;
    }
    QList<SafeRecipient> recipients;
    for (const MailRecipient& recipient : m_item.Recipients())
        recipients.append({.Recipient = recipient});
    return recipients;
}

QList<SafeAttachment> SafeMailItem::Attachments() const
{
    QList<SafeAttachment> attachments;
    for (const MailAttachment& attachment : m_item.Attachments())
        attachments.append({.Attachment = attachment});
    return attachments;
}

void SafeMailItem::Import(const QString& fileName, int type)
{
    if (type == kImportMsg) {
        m_imported = ReadSavedMessageFile(fileName);
        return;
    }
    if (type != kImportMime)
        throw EError(QStringLiteral("Files of type %1 cannot be imported.").arg(type));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    m_item = MailItem::FromBytes(file.readAll());
    m_imported.reset();
}

bool MapiUtils::Recipient::Resolve()
{
    Resolved = LooksLikeEmailAddress(Address);
    return Resolved;
}

FieldValue MapiUtils::Recipient::Fields(quint32 tag) const
{
    if (Resolved && (Is(tag, MapiTag::SmtpAddress) || Is(tag, MapiTag::EmailAddress)))
        return Text(Address);
    return {};
}

FieldValue MapiUtils::HrGetOneProp(const MailItem& item, quint32 tag) const
{
    return SafeMailItem(item).Fields(tag);
}

FieldValue MapiUtils::HrGetOneProp(const MailRecipient& recipient, quint32 tag) const
{
    return SafeRecipient{.Recipient = recipient}.Fields(tag);
}

FieldValue MapiUtils::HrGetOneProp(const MailAddressEntry& entry, quint32 tag) const
{
    if (!Is(tag, MapiTag::SmtpAddress))
        return {};
    return Text(entry.Address.contains(u'@') ? entry.Address : entry.Name.contains(u'@') ? entry.Name : QString());
}

void MapiMessageSession::Logon(const QString& /*profile*/, const QString& /*password*/, bool /*showDialog*/,
                               bool /*newSession*/, int /*parentWindow*/)
{
    m_store = &GetOutlookAppAndNameSpace(m_program).Store();
}

MailItem MapiMessageSession::GetMessage(const QString& entryID, const QString& storeID) const
{
    if (!m_store)
        throw EError(QStringLiteral("The messaging session is not logged on."));
    if (storeID != m_store->StoreID())
        throw EError(QStringLiteral("The store %1 is not open in this session.").arg(storeID));
    return m_store->GetItemFromID(entryID);
}

QString MapiUtils::HrArrayToString(const QByteArray& bytes) const
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

DateTime MapiUtils::HrGMTToLocal(const DateTime& utc) const
{
    // A DateTime is a wall-clock time: read it as UTC and give the local wall clock of that moment.
    const QDateTime wall = utc.ToQDateTime();
    const QDateTime moment(wall.date(), wall.time(), QTimeZone::utc());
    const QDateTime local = moment.toLocalTime();
    return DateTime(local.date(), local.time());
}

const RdoAccount& RdoAccounts::Item(int index) const
{
    if (index < 1 || index > m_accounts.size())
        throw EError(QStringLiteral("There is no account at index %1.").arg(index));
    return m_accounts[index - 1];
}

const RdoAccount& RdoAccounts::Item(const QString& name) const
{
    for (const RdoAccount& account : m_accounts)
        if (account.Name.compare(name, Qt::CaseInsensitive) == 0)
            return account;
    throw EError(QStringLiteral("There is no account named \"%1\".").arg(name));
}

QList<RdoAccount> RdoAccounts::GetOrder(int purpose) const
{
    QList<RdoAccount> order = m_accounts;
    if (purpose == 2) {
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order[i].Name == m_default) {
                order.move(i, 0);
                break;
            }
    }
    return order;
}

RdoAccounts RdoSession::Accounts() const
{
    const MsmtpConfiguration configuration = ReadMsmtpConfiguration();
    QList<RdoAccount> accounts;
    for (const MsmtpAccount& account : configuration.Accounts) {
        RdoAccount rdo;
        rdo.Name = account.Name;
        rdo.SendStamp = account.Name;
        rdo.SMTP_Server = account.Smtp.Host;
        rdo.SMTP_Port = account.Smtp.Port;
        rdo.SMTP_UseSSL = account.Smtp.UseSSL;
        rdo.SMTP_UseAuth = account.Smtp.Authentication != SmtpAuthentication::None;
        rdo.SMTP_UserName = account.Smtp.Username;
        rdo.SmtpAddress = account.From.Address;
        rdo.UserName = account.From.Name;
        accounts.append(rdo);
    }
    return RdoAccounts(std::move(accounts), configuration.DefaultAccount);
}

void MapiTable::SetItem(const OutlookFolderObject& folder)
{
    if (folder.IsContacts()) {
        m_source = folder.ContactsSource().Rows();
        return;
    }
    // The folder's messages as they are at GoToFirst.
    auto items = std::make_shared<std::optional<MailItems>>();
    const MailFolder mail = *folder.Mail();
    m_source.Count = [items, mail] {
        items->emplace(mail.Items());
        return (*items)->Count();
    };
    m_source.Row = [items](int index, const QStringList& columns) -> std::optional<QVariantList> {
        try {
            const MailItem item = (*items)->Item(index);
            if (item.FilePath().isEmpty())
                return std::nullopt;
            QVariantList row;
            for (const QString& column : columns)
                row.append(MailItemColumn(item, column));
            return row;
        } catch (const EError&) {
            return std::nullopt;  // gone since the table was read
        }
    };
}

void MapiTable::SetColumns(const QString& columns)
{
    m_columns.clear();
    for (const QString& column : columns.split(u','))
        if (!column.trimmed().isEmpty())
            m_columns.append(column.trimmed());
}

void MapiTable::GoToFirst()
{
    if (!m_source.Count)
        throw EError(QStringLiteral("The table has no folder to read."));
    m_rowCount = m_source.Count();
    m_position = 1;
}

QList<QVariantList> MapiTable::GetRows(int count)
{
    QList<QVariantList> rows;
    while (rows.size() < count && m_position <= m_rowCount) {
        if (std::optional<QVariantList> row = m_source.Row(m_position++, m_columns))
            rows.append(*row);
    }
    return rows;
}

QVariant MailItemColumn(const MailItem& item, const QString& column)
{
    const QString name = column.toLower();
    if (name == u"entryid")
        return item.EntryID();
    if (name == u"subject")
        return item.Subject();
    if (name == u"sendername")
        return item.SenderName();
    if (name == u"senderemailaddress")
        return item.SenderEmailAddress();
    if (name == u"body")
        return item.Body();
    if (name == u"unread")
        return item.UnRead();
    if (name == u"senton" || name == u"receivedtime")
        return item.SentOn().ToQDateTime();
    if (name == u"messageclass")
        return item.Class() == MailItemClass::Report ? QStringLiteral("REPORT.IPM.Note.NDR")
                                                     : QStringLiteral("IPM.Note");
    const FieldValue field = SafeMailItem(item).Fields(column);
    return field;
}

std::shared_ptr<SafeMailItem> CreateRedemptionSafeMailItem(const MailItem& item)
{
    return CreateAccessObject("CreateRedemptionSafeMailItem", AccessClass::SafeMailItem,
                              [&] { return std::make_shared<SafeMailItem>(item); });
}

std::shared_ptr<MapiUtils> CreateRedemptionMapiUtils()
{
    return CreateAccessObject("CreateRedemptionMapiUtils", AccessClass::MapiUtils,
                              [] { return std::make_shared<MapiUtils>(); });
}

std::shared_ptr<RdoSession> CreateRedemptionRDOSession(const MailStore& store)
{
    return CreateAccessObject("CreateRedemptionRDOSession", AccessClass::RdoSession,
                              [&] { return std::make_shared<RdoSession>(store); });
}

std::shared_ptr<MapiTable> CreateRedemptionMapiTable()
{
    return CreateAccessObject("CreateRedemptionMapiTable", AccessClass::MapiTable,
                              [] { return std::make_shared<MapiTable>(); });
}
