#pragma once

#include "mailstore/mail_item.h"
#include "platform/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A mail message saved by the desktop mail program in its own file format (".msg"): a compound file whose streams
// each hold one property of the message, named "__substg1.0_" and the property's tag in hexadecimal (its number, then
// its type: 001F for UTF-16 text, 001E for 8-bit text, 0102 for bytes). The fixed-size properties (numbers, dates)
// lie together in "__properties_version1.0". Each recipient is a storage "__recip_version1.0_#N" and each attachment
// a storage "__attach_version1.0_#N" of the same kind. The layout is published with the format.
//
// The file comes from outside: every stream is read through the compound-file reader, which checks each link, and
// every length and offset inside the fixed-size properties is checked against its stream, so a damaged file raises
// EError or leaves the property out, and never reads outside the file. An attached message (a storage of its own
// inside the attachment) becomes a message file of its own, so that it can be saved and opened like any other.

struct SavedMessageAttachment {
    /// As the sender named it; made safe only where it is saved.
    QString FileName;
    QString ContentId;
    QString MimeType;
    /// For an attached message, a ".msg" file of it; its name ends in ".msg".
    QByteArray Data;
    bool EmbeddedMessage = false;
};

struct SavedMessage {
    QString Subject;
    QString SenderName;
    /// The sender's address as the file gives it: an SMTP address, or an Exchange one (holding "/CN=").
    QString SenderEmailAddress;
    /// The sender's SMTP address where the file gives one beside an Exchange address.
    QString SenderSmtpAddress;
    /// On whose behalf it was sent.
    QString SentRepresentingEmailAddress;
    QString PlainBody;
    /// Empty when the message has no HTML text.
    QString HtmlBody;
    /// The received message's header block; empty for a message that never travelled.
    QString TransportMessageHeaders;
    /// When it was sent, in local time; zero when the file gives no date.
    DateTime SentOn;
    MailImportance Importance = MailImportance::Normal;
    /// In the file's order. A recipient's SMTP address is preferred to an Exchange one.
    QList<MailRecipient> Recipients;
    QList<SavedMessageAttachment> Attachments;
};

/// The file is a compound file.
bool IsSavedMessageData(const QByteArray& firstBytes);
/// Reads a ".msg" file; raises EError when it is not one or is damaged beyond reading.
SavedMessage ReadSavedMessageFile(const QString& fileName);
