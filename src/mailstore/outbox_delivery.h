#pragma once

#include "mailstore/msmtp_configuration.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

struct TOutlookSettings;

// Sending what waits in the Outbox: each message file is handed to msmtp in turn and, once msmtp has sent it, filed
// in the Sent folder's cur/ as seen. A message that msmtp does not send stays in the Outbox, and msmtp's words come
// back for the send log, so that the next delivery tries it again.
//
// In a walk of the whole Outbox, the account of a message is the one whose envelope sender is the message's From
// address, else the one the caller names, else the configuration's default account: the Outbox may hold messages of
// several senders, and each goes out through its own account when one is set up for it. A single message that the
// caller sends now goes through the account it names, as the sending profile chose it.
//
// msmtp runs while events go on, so a timer could start a second delivery meanwhile, which would send the message
// under way once more: the object that owns the deliveries runs one at a time.
//
// A send that failed is tried again by its sender, which composes the message anew. The attempt that failed left its
// file in the Outbox; a second file beside it would stay there once the retry went out, and go out again from there,
// by the next send-and-receive or by another mail program that syncs the folder. So the deliveries remember the
// attempts that msmtp did not send, by what the message says, and a retry delivers the waiting file itself; when a
// send-and-receive delivered that file meanwhile, the retry takes its outcome and sends nothing.

struct OutboxItemOutcome {
    QString File;     ///< In the Outbox, where it was.
    QString Account;  ///< The account it went to; empty when none could be chosen.
    bool Delivered = false;
    /// Sent, but still in the Outbox, because it could not be filed in Sent: the next delivery would send it again.
    bool NotFiled = false;
    QString SentFile;  ///< Its path in Sent once filed.
    /// Why it was not delivered or not filed: msmtp's words or the program's.
    QString Message;
};

struct OutboxRun {
    QString Root;  ///< The Maildir root.
    QString OutboxFolder = "Outbox";
    QString SentFolder = "Sent";
    MsmtpConfiguration Configuration;
    /// For a message whose sender no account names; empty gives the default account.
    QString Account;
    std::chrono::milliseconds TimeOut = std::chrono::minutes(2);  ///< For each message.
    /// Told of each message as it is done, so that the send log can follow the run.
    std::function<void(const OutboxItemOutcome&)> OnItem;
};

/// The store's folders from the settings and the user's configuration.
OutboxRun MakeOutboxRun(const TOutlookSettings& settings);

/// The messages of the Outbox, oldest first. Nothing to send gives an empty list.
QList<OutboxItemOutcome> DeliverOutbox(const OutboxRun& run);
/// One message file of the Outbox, through run.Account when that names an account, else chosen as in the walk.
OutboxItemOutcome DeliverOutboxMessage(const OutboxRun& run, const QString& file);

/// The number of messages waiting in the Outbox.
int OutboxMessageCount(const TOutlookSettings& settings);

/// The deliveries from one store's Outbox, one at a time (the program's MailProgram keeps its). A delivery asked for
/// while another is under way (a timer's, while msmtp runs for the first) does nothing, and says so, so that no message
/// is handed to msmtp twice.
class OutboxDeliveries {
public:
    bool Busy() const { return m_busy; }
    /// DeliverOutbox; nothing while busy.
    QList<OutboxItemOutcome> DeliverAll(const OutboxRun& run);
    /// DeliverOutboxMessage; nothing while busy.
    std::optional<OutboxItemOutcome> DeliverMessage(const OutboxRun& run, const QString& file);
    /// Delivers a message that a send has just composed, through DeliverOutboxMessage. The fingerprint stands for
    /// what the message says, apart from what every composition makes anew (its date, message ID and boundaries).
    /// An earlier attempt of it that was not delivered and still waits in the Outbox goes again in its place;
    /// otherwise add() puts the message into the Outbox and gives its file. Nothing while busy.
    std::optional<OutboxItemOutcome> DeliverComposed(const OutboxRun& run, const QByteArray& fingerprint,
                                                     const std::function<QString()>& add);

private:
    /// An attempt that msmtp did not send: its file in the Outbox, and the outcome once a walk delivered it.
    struct WaitingAttempt {
        QString File;
        std::optional<OutboxItemOutcome> DeliveredByWalk;
    };

    bool m_busy = false;
    QHash<QByteArray, WaitingAttempt> m_waiting;
};
