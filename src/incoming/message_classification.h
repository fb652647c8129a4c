#pragma once

#include "incoming/email_command_services.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

class TRetrievalRun;

// What becomes of one retrieved message: the checks run in a fixed order and the first handler that takes the
// message ends them. Incoming mail is anybody's: whatever a message holds, it is handled or left, and the run goes
// on with the next one.

/// A message as a retrieval loop found it.
struct FoundMessage {
    QString MessageID;  ///< Empty for POP3.
    QString Subject;
    DateTime Date;
    QString SenderName;
    QString SenderAddress;
    QStringList To;  ///< Display texts, one mailbox each.
    QStringList Cc;
    /// The attachment files, as inline-image references.
    QStringList Attachments;
    QString TempFolder;
    /// The machine-readable report of an undeliverable message, as ReportTextOf takes it from the message; empty
    /// when it has none. Every loop takes it there, so that a report is read alike however it was retrieved.
    QString ReportText;
    /// The copy of the message on disk, when the settings keep one; empty otherwise.
    QString StoredMessageFile;
};

/// Fills the run's message fields and classifies the message. True when it was handled.
bool MessageFound(TRetrievalRun& run, const FoundMessage& message);
/// The checks in their order: list mail, auto-responder rules, members' posts. keepFiles is set when the
/// message's attachment files must outlive the run.
bool ProcessCurrentMessage(TRetrievalRun& run, bool& keepFiles, const QString& storedFile, const QString& reportText,
                           const QStringList* toList);
/// Confirmation replies, delivery warnings, out-of-office replies, web forms, read receipts, undeliverable
/// reports and commands. True when the message was list mail that was dealt with.
bool ProcessMailingListMessage(TRetrievalRun& run, const QString& storedFile, const QString& reportText,
                               const QStringList* toList);
/// Whether a web-form subject rule matches the subject or the sender.
bool MessageMatchesWebFormRule(const QString& subject, const QString& senderAddress);
/// The message in hand, for a command that works on the message itself.
CommandMessageDetails GetMessageDetails(TRetrievalRun& run);

bool IsReadReceiptSubject(const QString& subject);
bool IsNotReadReceiptSubject(const QString& subject);
/// The subject of the message that was read: the text after the first ":", without leading blanks.
QString GetReadReceiptSubjectText(const QString& subject);
/// The subject holds "SendToGroup" or "RelayToGroup" (any case).
bool IsRelayCommandSubject(const QString& subject);
