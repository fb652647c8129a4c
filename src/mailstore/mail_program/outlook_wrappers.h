#pragma once

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "mailstore/mail_item.h"
#include "mailstore/saved_message_file.h"
#include "platform/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class MailProgram;
class MailStore;
class OutlookFolderObject;

// The objects of the extended messaging access library, as the desktop mail store answers them.
//
// The program reads messages in two ways: through the mail program's own members, or, with the extended interface
// switched on, through "safe" wrappers that answer the same members and also read a message's raw properties by
// their tags (Fields). On the desktop store the wrapper is the store's item itself: it answers every member of the
// item and reads the properties that the program asks for from the message file, so that the callers' extended
// paths run as they do against the real interface. A property the message does not have reads as empty, as the
// library's own wrappers give it.
//
// Each object is made by its creator, under the class name that the program registers its copy of the library
// with. A creation that fails is tried once more; when the error says that the class is not registered, the library
// is registered again in between (AccessLibrary).

/// The property tags that the program reads through Fields. Only the property part (the upper 16 bits) is compared,
/// so the tags of the 8-bit and the Unicode strings read the same.
namespace MapiTag {
inline constexpr quint32 SentRepresentingEmailAddress = 0x0065001E;
inline constexpr quint32 TransportMessageHeaders = 0x007D001E;
inline constexpr quint32 SenderEmailAddress = 0x0C1F001E;
inline constexpr quint32 Body = 0x1000001E;
inline constexpr quint32 ReportText = 0x1001001E;
inline constexpr quint32 EmailAddress = 0x3003001E;
inline constexpr quint32 AttachContentId = 0x3712001E;
inline constexpr quint32 SmtpAddress = 0x39FE001E;
}  // namespace MapiTag

/// The class names under which the program's copy of the access library is registered.
namespace AccessClass {
inline const QString SafeMailItem = QStringLiteral("QuorvaneApp.SafeMailItem");
inline const QString SafeContactItem = QStringLiteral("QuorvaneApp.SafeContactItem");
inline const QString SafeDistList = QStringLiteral("QuorvaneApp.SafeDistList");
inline const QString MapiUtils = QStringLiteral("QuorvaneApp.MAPIUtils");
inline const QString RdoSession = QStringLiteral("QuorvaneApp.RDOSession");
inline const QString MapiTable = QStringLiteral("QuorvaneApp.MAPITable");
}  // namespace AccessClass

/// The registration of the access library's classes: Instance<AccessLibrary>(). The store's objects are built into
/// the program, so there is nothing to register unless the program is connected to an installed copy.
class AccessLibrary {
public:
    virtual ~AccessLibrary() = default;
    /// Registers the library again, silently.
    virtual void Register() {}
};

/// After a failed creation: registers the library again when the error names the class and says that it is not
/// registered (or that the class name is unknown). The test on the class name relies on the creation error naming
/// it, as CreationError words it.
void CheckRedemptionClassRegistration(const QString& className, const QString& errorText);
/// The error of a creation that failed, worded so that it names the class.
QString CreationError(const QString& systemText, const QString& className);

/// Makes an object: logs "Create " and the class under the creator's name, and tries once more when the first try
/// raises, after the registration check. An error of the second try goes to the caller.
template <class Make>
auto CreateAccessObject(const char* creator, const QString& className, Make make) -> decltype(make())
{
    AddToDebugLog(creator, "Create %s", className);
    try {
        return make();
    } catch (const EError& error) {
        CheckRedemptionClassRegistration(className, error.Message());
    }
    return make();
}

/// A property value as Fields gives it: text, or nothing when the object has no such property.
using FieldValue = QVariant;

/// One recipient as the safe wrapper gives it. For a delivery report the recipients are those whose delivery the
/// report is about, each with the report's words on it.
struct SafeRecipient {
    MailRecipient Recipient;
    QString ReportText;
    FieldValue Fields(quint32 tag) const;
};

/// One attachment as the safe wrapper gives it.
struct SafeAttachment {
    MailAttachment Attachment;
    FieldValue Fields(quint32 tag) const;
};

/// The safe mail item: the store's item, which also answers Fields.
class SafeMailItem {
public:
    explicit SafeMailItem(MailItem item) : m_item(std::move(item)) {}

    const MailItem& Item() const { return m_item; }
    MailItem& Item() { return m_item; }
    const MailItem* operator->() const { return &m_item; }
    MailItem* operator->() { return &m_item; }

    /// Reads a property of the message by its tag; empty when it has none.
    FieldValue Fields(quint32 tag) const;
    /// The tag written as the program stores it: decimal, "0x" hexadecimal, or the property's schema name ending in
    /// the hexadecimal tag.
    FieldValue Fields(const QString& tag) const;
    QList<SafeRecipient> Recipients() const;
    QList<SafeAttachment> Attachments() const;

    /// The import types of a saved message file: the mail program's own format, and MIME.
    static constexpr int kImportMsg = 3;
    static constexpr int kImportMime = 1024;
    /// Fills the item from a saved message file: a MIME file becomes the item; a file of the mail program's own
    /// format is read into ImportedMessage, which keeps its parts as that format holds them. Raises when the file
    /// cannot be read or is not of that type.
    void Import(const QString& fileName, int type);
    const std::optional<SavedMessage>& ImportedMessage() const { return m_imported; }

private:
    MailItem m_item;
    std::optional<SavedMessage> m_imported;
};

/// The safe wrappers of the contact items and the distribution lists, over whatever item type the contacts half of
/// the store gives. The contact answers its first address (the item's Email1Address) through Fields, as a message's
/// recipient does.
template <class ContactItem>
class SafeContactItem {
public:
    explicit SafeContactItem(ContactItem item) : m_item(std::move(item)) {}
    const ContactItem& Item() const { return m_item; }
    ContactItem& Item() { return m_item; }
    FieldValue Fields(quint32 tag) const
    {
        const quint32 property = tag >> 16;
        if (property == MapiTag::SmtpAddress >> 16 || property == MapiTag::EmailAddress >> 16)
            return m_item.Email1Address();
        return {};
    }

private:
    ContactItem m_item;
};

template <class DistList>
class SafeDistList {
public:
    explicit SafeDistList(DistList item) : m_item(std::move(item)) {}
    const DistList& Item() const { return m_item; }
    DistList& Item() { return m_item; }

private:
    DistList m_item;
};

/// The library's utilities: address resolution, EntryIDs held as bytes, and times.
class MapiUtils {
public:
    /// A recipient made from a typed address, resolved against the store: its Fields answer the SMTP address.
    struct Recipient {
        QString Address;
        bool Resolved = false;
        /// True when the address is one that mail can go to.
        bool Resolve();
        FieldValue Fields(quint32 tag) const;
    };

    Recipient CreateRecipient(const QString& address) const { return {.Address = address.trimmed()}; }
    /// One property of an object: a mail item's through its safe wrapper, a recipient's by its address.
    FieldValue HrGetOneProp(const MailItem& item, quint32 tag) const;
    FieldValue HrGetOneProp(const MailRecipient& recipient, quint32 tag) const;
    /// A directory entry's: its SMTP address is its address, or its name where only that is one.
    FieldValue HrGetOneProp(const MailAddressEntry& entry, quint32 tag) const;
    /// The bytes as upper-case hexadecimal text.
    QString HrArrayToString(const QByteArray& bytes) const;
    /// A UTC time in local time.
    DateTime HrGMTToLocal(const DateTime& utc) const;
    /// Ends the library's work; after it, nothing is held.
    void CleanUp() { m_cleanedUp = true; }
    bool CleanedUp() const { return m_cleanedUp; }

private:
    bool m_cleanedUp = false;
};

/// The older messaging session, which opens a message afresh by its EntryID and its store's ID. It logs on to the
/// store that the settings name, the one the mail program's namespace has open.
class MapiMessageSession {
public:
    explicit MapiMessageSession(MailProgram& program) : m_program(program) {}
    void Logon(const QString& profile, const QString& password, bool showDialog, bool newSession, int parentWindow);
    /// Raises when the session is not logged on, the store is not the session's, or it has no such message.
    MailItem GetMessage(const QString& entryID, const QString& storeID) const;
    void Logoff() { m_store = nullptr; }

private:
    MailProgram& m_program;
    const MailStore* m_store = nullptr;
};

/// One mail account of the session, with the members the program reads.
struct RdoAccount {
    QString Name;
    /// 0: an account that sends and receives mail.
    int AccountType = 0;
    /// What a sent message is stamped with so that it goes through this account: its name.
    QString SendStamp;
    QString SMTP_Server;
    int SMTP_Port = 25;
    bool SMTP_UseSSL = false;
    bool SMTP_UseAuth = false;
    QString SMTP_UserName;
    QString SmtpAddress;
    QString UserName;
    /// The desktop store receives by its sync tool, so the accounts have no receiving server.
    QString POP3_Server;
    int POP3_Port = 110;
    bool POP3_UseSSL = false;
    QString POP3_UserName;
    QString Organization;
};

/// The session's accounts, in the order of the configuration.
class RdoAccounts {
public:
    explicit RdoAccounts(QList<RdoAccount> accounts, QString defaultName)
        : m_accounts(std::move(accounts)), m_default(std::move(defaultName))
    {
    }
    int Count() const { return int(m_accounts.size()); }
    /// By 1-based index; raises when there is none.
    const RdoAccount& Item(int index) const;
    /// By name in any case; raises when there is none.
    const RdoAccount& Item(const QString& name) const;
    /// The accounts for a purpose; 2 (sending) puts the default account first.
    QList<RdoAccount> GetOrder(int purpose) const;

private:
    QList<RdoAccount> m_accounts;
    QString m_default;
};

/// A session on the store that the program already has open, with the user's sending accounts.
class RdoSession {
public:
    explicit RdoSession(const MailStore& store) : m_store(&store) {}
    const MailStore& MAPIOBJECT() const { return *m_store; }
    /// The accounts of the user's sending configuration, read now.
    RdoAccounts Accounts() const;

private:
    const MailStore* m_store;
};

/// A folder read as a table of rows: the folder's items as they are when the table goes to its first row. A row is
/// the values of the columns in their order; an item that went away since reads as no row.
class MapiTable {
public:
    /// Where the rows come from: the number of items, and the values of one item (1-based), or none when it is gone.
    struct Source {
        std::function<int()> Count;
        std::function<std::optional<QVariantList>(int index, const QStringList& columns)> Row;
    };

    /// The items of a folder of the store: a mail folder's messages, or the contacts folder's contacts.
    void SetItem(const OutlookFolderObject& folder);
    void SetItem(Source source) { m_source = std::move(source); }
    /// Comma-separated column names; blanks around the names do not count.
    void SetColumns(const QString& columns);
    const QStringList& Columns() const { return m_columns; }
    /// Reads the items again and starts at the first.
    void GoToFirst();
    int RowCount() const { return m_rowCount; }
    /// The next rows, at most count; fewer, or none, when items went away.
    QList<QVariantList> GetRows(int count);

private:
    Source m_source;
    QStringList m_columns;
    int m_rowCount = 0;
    int m_position = 0;  ///< The next item, 1-based.
};

/// The value of a column of a message, by the member's name (in any case) or by a property tag; empty for a column
/// that the message does not answer.
QVariant MailItemColumn(const MailItem& item, const QString& column);

std::shared_ptr<SafeMailItem> CreateRedemptionSafeMailItem(const MailItem& item);
template <class ContactItem>
std::shared_ptr<SafeContactItem<ContactItem>> CreateRedemptionSafeContactItem(const ContactItem& item)
{
    return CreateAccessObject("CreateRedemptionSafeContactItem", AccessClass::SafeContactItem,
                              [&] { return std::make_shared<SafeContactItem<ContactItem>>(item); });
}
template <class DistList>
std::shared_ptr<SafeDistList<DistList>> CreateRedemptionSafeDistList(const DistList& item)
{
    return CreateAccessObject("CreateRedemptionSafeDistList", AccessClass::SafeDistList,
                              [&] { return std::make_shared<SafeDistList<DistList>>(item); });
}
std::shared_ptr<MapiUtils> CreateRedemptionMapiUtils();
/// Works on the store that the program already has open: no second log-on.
std::shared_ptr<RdoSession> CreateRedemptionRDOSession(const MailStore& store);
std::shared_ptr<MapiTable> CreateRedemptionMapiTable();
