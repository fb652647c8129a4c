#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// Relaying a post to the members of a group: the post becomes a new sending task, due at once, sent through the
// forwarding role's profile. Members' posts come from the incoming mail, administrators' messages from the folder of
// message files and from the main window.

struct ForwardRequest {
    QString Group;  ///< Empty for the whole list.
    TVtMessage Message;
    QStringList Attachments;
    QString SenderNameOption = QStringLiteral("D");
    QString SenderEmailOption = QStringLiteral("D");
    /// A member's post from the incoming mail: the member-sending options decide attachments, header, footer and
    /// subject.
    bool MemberPost = false;
    TSmtpAddress IncomingSender;
    /// The sender of a member's post is a remote administrator of the group, whose posts the member-sending rules
    /// let through as an administrator's.
    bool SenderAdministersGroup = false;
    bool DeleteAttachments = false;
    /// The message came in by mail, where a From proves nothing. Its personalization may then read no local files.
    /// A member's post always counts as such.
    bool ArrivedByMail = false;
};

/// Creates the forwarding task. False when nothing is to be sent.
bool ForwardMessageToGroup(const ForwardRequest& request);

/// Sends a file to the group named in brackets in its name ("Agenda [Board].txt"): a message file, an HTML page or
/// a text. The file's own attachments and pictures are never deleted after the sending.
bool ForwardMessageFileToGroup(const QString& fileName);

/// The subject of a forwarded post by the group-in-subject mode (GroupInSubject).
QString ForwardMessageToGroupSubject(const QString& subject, const QString& group, int mode);

/// The sender that a forwarded post goes out from, by the two options of TMemberSendingOptions.
TSmtpAddress GetForwardedMessageSender(const TSmtpAddress& incoming, const QString& group, const QString& emailOption,
                                       const QString& nameOption);
QString EmailForForwardedMessage(const QString& option, const QString& incomingAddress, const QString& group);
QString NameForForwardedMessage(const QString& option, const TSmtpAddress& incoming, const QString& group);
