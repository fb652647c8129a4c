#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <functional>

// The e-mail program's Inbox read message by message, as its simple messaging interface serves it: log on, find the
// next message after the last one found (in the order in which they came, only unread ones when asked), read it
// without marking it read, hand it to the caller, and delete, mark read or leave it as the caller says. The Inbox is
// that of the desktop mail store; the store has no profiles, so any profile logs on to it.
//
// A message that the caller wants deleted is deleted only after the next search has moved past it, so that the
// search never has to start from a message that is gone; a cancel deletes it at once.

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
    /// The text of an attached "Details.txt".
    QString ReportText;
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
    /// Called before every search with the number of messages read so far; setting cancel ends the loop.
    std::function<void(int count, bool& cancel)> OnProgress;
    std::function<SimpleMapiDisposal(const SimpleMapiMessage& message)> OnMessage;
};

/// True unless the logon failed or an error ended the loop.
bool RetrieveSMAPIMessages(const SimpleMapiRetrieval& retrieval);

/// "Name <address>" when the address holds "@" and the name is not empty; the address alone without a name; empty
/// when the address has no "@".
QString MakeDisplayAddress(const QString& name, const QString& address);
/// Removes "SMTP:" wherever it stands, in any case.
QString StripSMTPPrefix(const QString& address);
