#pragma once

#include "platform/date_time.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reading a message that came in. Incoming mail is hostile: any input gives a message, a malformed one with what
// could be read of it, and no text that is taken from it can carry a line break into a header or a list that holds
// one entry a line, nor a name out of the folder that an attachment is saved in.

/// One mailbox of an address header.
struct MailboxAddress {
    QString Name;
    QString Address;

    /// "Name <address>", or the address alone.
    QString Text() const;
    bool operator==(const MailboxAddress&) const = default;
};

enum class MimePartKind { Text, Attachment };

/// One leaf of a message. A part with a file name or an attachment disposition is an attachment; so is any other
/// part that holds no text. An embedded message is a leaf of its own: its parts are not walked.
struct MimePart {
    MimePartKind Kind = MimePartKind::Text;
    /// "type/subtype" in lower case.
    QString ContentType;
    /// The Content-Type header with its parameters, as it came.
    QString ContentTypeHeader;
    /// The name it came with, made safe to use in a folder (SafeAttachmentName); may be empty.
    QString FileName;
    /// Without its angle brackets.
    QString ContentId;
    QString Charset;
    /// The text, decoded from its transfer encoding and its character set, of a text part and of an attachment
    /// whose type is a text or a message.
    QString Text;
    /// The content decoded from its transfer encoding; for an embedded message, that message.
    QByteArray Data;
};

/// The header fields that the program uses and the leaves of the body, in their order.
struct MimeMessage {
    QString Subject;
    /// In local time; zero when the message has no date that can be read.
    DateTime Date;
    MailboxAddress From;
    /// One entry for each mailbox; the mailboxes of a group are listed in its place.
    QList<MailboxAddress> To;
    QList<MailboxAddress> Cc;
    /// As a sent message keeps them; a received one seldom has any.
    QList<MailboxAddress> Bcc;
    QList<MailboxAddress> ReplyTo;
    /// The character set of the first text, else of the message; empty when none is named.
    QString CharSet;
    /// The report-type of a body that is a multipart/report, in lower case, such as "delivery-status"; empty for any
    /// other body.
    QString ReportType;
    /// Every header of the message, in order, unfolded and decoded.
    QList<QPair<QString, QString>> Headers;
    QList<MimePart> Parts;

    /// The value of the first header of that name (any case); empty when there is none.
    QString Header(const QString& name) const;
};

/// Reads a message as the mailbox server keeps it. Never fails: what cannot be read is left out.
MimeMessage ReadMimeMessage(const QByteArray& message);

/// What the retrieval takes from the text of a message: the bodies and the attached reports.
struct MessageTexts {
    QString PlainBody;
    QString HtmlBody;
    bool IsHtml = false;
    /// The lines of the delivery-status and header parts and, where attachments are saved, of each attachment that
    /// is a text or a message.
    QStringList ReportParts;
    /// ReportTextOf the message.
    QString ReportText;
    /// The headers of the message that a report returns, from its embedded copy or its header part; empty when it
    /// holds neither. They tell whom the message was sent to and who sent it.
    QString ReturnedHeaders;

    /// Takes one text part as the plain or the HTML body: a later part of the same kind replaces an earlier one. An
    /// empty text changes nothing; a virus scanner's certificate after a body and an HTML text of fewer than five
    /// characters are passed over.
    void AddBody(const QString& text, const QString& contentType);
};

/// The texts of the message's parts, in order. withAttachments: the texts of attachments count as reports, as they
/// do where a run saves the attachments.
MessageTexts TextsOf(const MimeMessage& message, bool withAttachments);

/// The machine-readable report of an undeliverable message, which tells the recipients that failed; empty when the
/// message has none. It is, in this order:
/// - the delivery-status parts of a standard report, whatever the part is called;
/// - else, where attachments are saved, an attachment named like "Details.txt", as one mail program keeps such a
///   report;
/// - else, in a delivery report, its returned headers. Read receipts and complaint reports carry the same kind of
///   part, and are no undeliverable messages: their headers are not taken.
/// Every retrieval takes the report text of a message here, so that each reads the same reports.
QString ReportTextOf(const MimeMessage& message, bool withAttachments);
/// The name contains "Details.txt", in any case.
bool IsDetailsAttachment(const QString& name);

/// A name that stays inside any folder it is put in: its last path component, without control characters, without
/// the characters that file names may not hold, without leading dots or blanks and without two dots in a row, and
/// short enough for any file system. Empty when nothing of it is left.
QString SafeAttachmentName(const QString& name);

/// Writes the part's content into the folder, under its file name made free there; a part without one is
/// "message.eml" for an embedded message and "att" with today's date otherwise. Gives the file's path, or empty
/// when it could not be written. Never writes outside the folder, nor through a link that lies there.
QString SaveAttachment(const MimePart& part, const QString& folder);
