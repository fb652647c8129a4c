#pragma once

#include "mailstore/mail_folder.h"
#include "net/mime_message.h"
#include "platform/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A message of the desktop mail store, with the members that the mail program's mail items answer.
//
// A message file is never rewritten. Reading state is the seen flag "S" in the file's name, so marking a message
// changes its name; a move renames the file into the other folder's "cur/"; a new message is written into "tmp/" and
// renamed into place once it is whole, so that no sync tool ever sees half of it. The content is read from the file
// the first time that a member needs it.
//
// A message that another program removed while the caller held it (the sync tool deleted it on the server's word)
// raises an error whose text holds "index", as the mail program's vanished items do: the callers skip such items.

/// The mail program's item classes that a mail folder holds.
enum class MailItemClass { Mail = 43, Report = 46 };
enum class MailBodyFormat { Plain = 1, Html = 2 };
enum class MailImportance { Low = 0, Normal = 1, High = 2 };
enum class MailRecipientType { To = 1, Cc = 2, Bcc = 3 };
enum class MailAttachmentType { ByValue = 1, EmbeddedItem = 5 };

/// The directory entry of a party. The store keeps no directory: a party's entry is its own name and address.
struct MailAddressEntry {
    QString Name;
    QString Address;
};

struct MailRecipient {
    QString Name;
    QString Address;
    MailRecipientType Type = MailRecipientType::To;

    MailAddressEntry AddressEntry() const { return {.Name = Name, .Address = Address}; }
};

struct MailContent;

/// One attachment: a file, or a message attached whole.
class MailAttachment {
public:
    MailAttachment(MimePart part, QString fileName) : m_part(std::move(part)), m_fileName(std::move(fileName)) {}

    /// Safe to use in any folder; an attached message without a name is called after its subject, ".eml".
    QString FileName() const { return m_fileName; }
    MailAttachmentType Type() const;
    /// Without its angle brackets; empty when none.
    QString ContentId() const { return m_part.ContentId; }
    /// The text of a text attachment; empty for anything else, an attached message included.
    QString Text() const;
    /// The content decoded from its transfer encoding; for an attached message, that message.
    const QByteArray& Data() const { return m_part.Data; }
    /// An attached message; none for a file.
    std::optional<MailItem> Message() const;
    /// Writes the attachment into the folder under its name made free there, never outside it whatever the sender
    /// called it, and gives the file's path. Raises when it cannot be written.
    QString SaveAsFile(const QString& folder) const;

private:
    MimePart m_part;
    QString m_fileName;
};

class MailItem {
public:
    /// A message file of a folder, by its name in "cur/" or "new/", such as "new/1700000000.1_2.host".
    MailItem(MailFolder folder, QString relativePath);
    /// A message that no folder keeps, such as an attached one: it can be read, saved and nothing else.
    static MailItem FromBytes(const QByteArray& message);

    /// Empty for a message that no folder keeps.
    QString EntryID() const;
    MailItemClass Class() const;
    QString Subject() const;
    /// The plain text; made from the HTML text when the message has no plain one.
    QString Body() const;
    /// Empty when the message has no HTML text.
    QString HTMLBody() const;
    MailBodyFormat BodyFormat() const;
    MailImportance Importance() const;
    /// The date of the message in local time; zero when it has none that can be read.
    DateTime SentOn() const;
    /// The name in the From header; empty when it gives none.
    QString SenderName() const;
    QString SenderEmailAddress() const;
    /// Where a reply goes, when the message names it.
    QList<MailRecipient> ReplyRecipients() const;
    /// To, Cc and Bcc, in that order.
    QList<MailRecipient> Recipients() const;
    QList<MailAttachment> Attachments() const;
    /// The header block as it came, lines ending in CR LF, with the blank line after it.
    QString TransportMessageHeaders() const;
    /// The whole message as it is kept.
    QByteArray Raw() const;
    /// The message as the MIME reader reads it.
    const MimeMessage& Mime() const;

    /// Not seen yet. A message in "new/" is always unread.
    bool UnRead() const;
    /// Sets or clears the seen flag by renaming the file; a message in "new/" that is read moves to "cur/".
    void SetUnRead(bool unread);
    /// Renames the file into the other folder's "cur/" and gives the item there; this item then names it too.
    /// Raises what went wrong; a move into the message's own folder does nothing.
    MailItem Move(const MailFolder& destination);
    /// Moves the message to the Trash; in the Trash it removes the file for good.
    void Delete();
    /// Writes the message as it is kept into a file of that name, which is replaced.
    void SaveAs(const QString& fileName) const;

    /// None for a message that no folder keeps.
    const std::optional<MailFolder>& Parent() const { return m_folder; }
    /// The file's path now; empty for a message that no folder keeps.
    QString FilePath() const;
    /// The flag letters of the file's name.
    QString Flags() const;

private:
    MailItem() = default;
    /// The file's path, found again by its unique part when another program changed its flags; raises the vanished
    /// item's error when it is gone.
    QString Locate() const;
    /// Gives the content, read on first use.
    const MailContent& Content() const;
    void RequireFolder(const char* what) const;

    std::optional<MailFolder> m_folder;
    mutable QString m_relativePath;
    mutable std::shared_ptr<const MailContent> m_content;
};

/// The messages of a folder as they were when it was asked for them, in the order in which they came.
class MailItems {
public:
    explicit MailItems(MailFolder folder);

    int Count() const { return int(m_files.size()); }
    /// The item at a 1-based index. Raises an error whose text holds "index" when there is none or when the file went
    /// away since the list was made.
    MailItem Item(int index) const;
    /// The first item whose field has that value, compared as data and in any case; the fields are "Subject",
    /// "SenderName", "SenderEmailAddress", "EntryID" and "Body". Raises for any other field.
    std::optional<MailItem> Find(const QString& field, const QString& value) const;
    /// Writes a message into the folder, through "tmp/", into "cur/" marked as read or into "new/".
    MailItem Add(const QByteArray& message, bool read) const;

private:
    MailFolder m_folder;
    QStringList m_files;  ///< Relative to the folder: "cur/..." or "new/...".
};

/// The error of an item that is gone; its text holds "index", as the callers look for.
[[noreturn]] void RaiseVanishedItem(const QString& what);
