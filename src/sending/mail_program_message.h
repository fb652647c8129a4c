#pragma once

#include "platform/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The message that the local mail program (sendmail) reads on its standard input: a plain-text message, with the
// attachments as a mixed multipart. Lines end in LF, the local convention of that program.

/// One party: a display name that may be empty and a bare address.
struct MailParty {
    QString Name;
    QString Address;
};

struct MailProgramMessage {
    MailParty From;  ///< No From header when the address is empty: the mail program then names the user.
    QList<MailParty> To;
    QList<MailParty> Cc;  ///< Blind copies have no header: they are only recipients of the envelope.
    QString Subject;
    QString Body;
    QStringList Attachments;  ///< Full paths; each must be readable.
    DateTime Date;
};

/// Throws EError when an attachment cannot be read.
QByteArray ComposeMailProgramMessage(const MailProgramMessage& message);

/// A header value: CR and LF become blanks, and text that is not plain ASCII becomes encoded words.
QByteArray EncodeHeaderText(const QString& text);
/// "Name <address>", the name quoted or encoded where it needs it; the address alone without a name.
QByteArray FormatMailbox(const MailParty& party);
/// Quoted-printable with LF line ends and soft breaks before column 76.
QByteArray EncodeQuotedPrintable(const QByteArray& bytes);
