#pragma once

#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MailProgram;
class MailStore;

// The e-mail program's Inbox read message by message, as its simple messaging interface serves it: log on, find the
// next message after the last one found (in the order in which they came, only unread ones when asked), read it
// without marking it read, hand it to the caller, and delete, mark read or leave it as the caller says. The Inbox is
// that of the desktop mail store; the store has no profiles, so any profile and password log on to it, and the
// password is never written anywhere.
//
// The session answers with the interface's return codes, so that the loop tells "no more messages" from a message
// that cannot be read (a file that the sync tool removed between the search and the read): more than five of those
// in a row end the loop. A message that the caller wants deleted is deleted only after the next search has moved
// past it, so that the search never has to start from a message that is gone; a cancel deletes it at once.

/// The return codes that the loop tells apart.
enum SimpleMapiCode : unsigned {
    kMapiSuccess = 0,
    /// The mail program cannot be found: the store's root folder is not there.
    kMapiNoMailSoftware = 1,
    kMapiFailure = 2,
    kMapiLoginFailure = 3,
    kMapiNoMessages = 16,
    kMapiInvalidMessage = 17,
};

/// A recipient as the interface describes it: class 0 the originator, 1 To, 2 Cc, 3 Bcc.
struct SimpleMapiRecipient {
    int RecipClass = 1;
    std::optional<QString> Name;
    /// Possibly with the prefix "SMTP:".
    std::optional<QString> Address;
};

struct SimpleMapiFile {
    QString PathName;
    QString FileName;
};

/// A message as the interface's read hands it over; a text the message does not have is missing.
struct SimpleMapiRecord {
    std::optional<QString> Subject;
    std::optional<QString> NoteText;
    /// "YYYY/MM/DD HH:MM".
    std::optional<QString> DateReceived;
    std::optional<SimpleMapiRecipient> Originator;
    QList<SimpleMapiRecipient> Recipients;
    /// Only when the attachments were read: saved files, one temporary folder for the message.
    QList<SimpleMapiFile> Files;
    /// The machine-readable report of an undeliverable message; read as every retrieval reads it.
    QString ReportText;
};

/// One logon to the store's Inbox.
class SimpleMapiSession {
public:
    explicit SimpleMapiSession(MailProgram& program);
    ~SimpleMapiSession();
    SimpleMapiSession(const SimpleMapiSession&) = delete;
    SimpleMapiSession& operator=(const SimpleMapiSession&) = delete;

    unsigned Logon(const QString& profile, const QString& password);
    void Logoff();
    bool LoggedOn() const { return m_store != nullptr; }
    /// The ID of the next message after seed (the first with an empty seed); kMapiNoMessages at the end.
    unsigned FindNext(const QString& seed, bool unreadOnly, QString& messageID) const;
    /// Reads the message; without peek it is marked read, without attachments no file is written.
    unsigned ReadMail(const QString& messageID, bool peek, bool withAttachments, SimpleMapiRecord& record) const;
    unsigned DeleteMail(const QString& messageID) const;

private:
    MailProgram& m_program;
    const MailStore* m_store = nullptr;
};

/// One message as the loop read it.
struct SimpleMapiMessage {
    QString MessageID;
    QString Subject;
    QStringList Body;
    DateTime Date;
    QString SenderAddress;
    QString SenderName;
    QStringList To;  ///< Display texts; Bcc recipients are listed here too.
    QStringList Cc;
    /// The attachment files, when attachments are read.
    QStringList Attachments;
    /// The report text of an undeliverable message.
    QString ReportText;
    /// The summary written into the save folder; empty without one. It is deleted once the callback returns.
    QString StoredMessageFile;
};

/// What becomes of a message after the callback.
enum class SimpleMapiDisposal { Delete = 0, MarkRead = 1, Leave = 2 };

struct SimpleMapiRetrieval {
    QString Profile;
    QString Password;
    bool UnreadOnly = false;
    bool ReadAttachments = false;
    bool MarkReadWhenReading = false;
    bool ReadSender = true;
    /// Where each message's summary "Message.txt" is written; empty for none.
    QString SaveFolder;
    /// Called before every search with the number of messages read so far; setting cancel ends the loop.
    std::function<void(int count, bool& cancel)> OnProgress;
    std::function<SimpleMapiDisposal(const SimpleMapiMessage& message)> OnMessage;
};

/// The Inbox of the program's store; true unless the logon failed or an error ended the loop.
bool RetrieveSMAPIMessages(MailProgram& program, const SimpleMapiRetrieval& retrieval);

/// "Name <address>" when the address holds "@" and the name is not empty; the address alone without a name; empty
/// when the address has no "@".
QString MakeDisplayAddress(const QString& name, const QString& address);
/// Removes "SMTP:" wherever it stands, in any case.
QString StripSMTPPrefix(const QString& address);
/// "YYYY/MM/DD HH:MM" read by position; the default for an empty text, now for one that does not read as a date.
DateTime ParseMAPIDate(const QString& text, DateTime defaultValue);
/// The text of a field of a read message; empty, and logged, when the message has none.
QString ReadMAPIField(const std::optional<QString>& text, const QString& fieldName);
