/*
 * Takes messages from the Outbox through msmtp into the Sent folder, either the whole Outbox in a
 * walk or one file. Both ways make the Sent folder first and then share one step that picks the
 * account, sends, and files the message only after msmtp reports success. OutboxDeliveries wraps
 * them with a busy flag and a table of failed attempts, which a walk updates and a retry of the
 * same composed message consults before it adds a new file.
 */
#include "mailstore/outbox_delivery.h"

#include "foundation/format.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/default_folders.h"
#include "mailstore/msmtp_delivery.h"
#include "mailstore/outbox_maildir.h"
#include "net/mime_message.h"

#include <QFile>

namespace {

QString SenderOf(const QString& file)
{
    // An unreadable file gives an empty address here and no error; DeliverWithMsmtp opens the file
    // again and reports the reason.
    QFile message(file);
    if (!message.open(QIODevice::ReadOnly))
        return {};
    return ReadMimeMessage(message.readAll()).From.Address;
}

enum class AccountChoice { SenderFirst, CallersFirst };

QString AccountFor(const OutboxRun& run, const QString& file, AccountChoice choice)
{
    const MsmtpAccount* account = nullptr;
    // With CallersFirst the sender is looked at only when the caller names no account. If the
    // caller names "work", a walk still prefers the account whose envelope sender matches, while a
    // single delivery looks up "work" at once.
    if (choice == AccountChoice::SenderFirst || run.Account.isEmpty())
        account = run.Configuration.FindBySender(SenderOf(file));
    if (!account)
        account = run.Configuration.Find(run.Account);
    return account ? account->Name : QString();
}

OutboxItemOutcome DeliverOne(const OutboxRun& run, const QString& file, const QString& sentFolder, AccountChoice choice)
{
    OutboxItemOutcome outcome{.File = file, .Account = AccountFor(run, file, choice)};
    if (outcome.Account.isEmpty()) {
        outcome.Message = run.Account.isEmpty() ? QString("No msmtp account is set up.")
                                                : Format("The msmtp account %s is not set up.", run.Account);
        return outcome;
    }
    const MsmtpOutcome sent =
        DeliverWithMsmtp({.Account = outcome.Account, .MessageFile = file, .TimeOut = run.TimeOut});
    outcome.Delivered = sent.Delivered;
    if (!sent.Delivered) {
        outcome.Message = sent.Message;
        return outcome;
    }
    QString error;
    // From here on the message is out. A failure to file it leaves Delivered true and sets
    // NotFiled, so a caller can tell it from a message that was not sent.
    outcome.SentFile = OutboxMaildir::FileAsSeen(file, sentFolder, &error);
    if (outcome.SentFile.isEmpty()) {
        outcome.NotFiled = true;
        outcome.Message = error;
    }
    return outcome;
}

OutboxItemOutcome NoSentFolder(const OutboxRun& run, const QString& file)
{
    return {.File = file, .Message = Format("The folder %s cannot be made.", run.SentFolder)};
}

}  // namespace

OutboxRun MakeOutboxRun(const TOutlookSettings& settings)
{
    return {.Root = MailStoreRootFolder(settings),
            .OutboxFolder = DefaultFolderName(DefaultFolder::Outbox, settings),
            .SentFolder = DefaultFolderName(DefaultFolder::SentItems, settings),
            .Configuration = ReadMsmtpConfiguration()};
}

QList<OutboxItemOutcome> DeliverOutbox(const OutboxRun& run)
{
    const QString outbox = OutboxMaildir::FolderPath(run.Root, run.OutboxFolder);
    if (outbox.isEmpty())
        return {};
    const QStringList files = OutboxMaildir::MessageFiles(outbox);
    if (files.isEmpty())
        return {};
    // Made before the first message leaves: a message sent with nowhere to file it would stay in the Outbox and go
    // out again with every later delivery, so then none is sent.
    const QString sent = OutboxMaildir::MakeFolder(run.Root, run.SentFolder);
    QList<OutboxItemOutcome> outcomes;
    for (const QString& file : files) {
        // Without a Sent folder each file still gets an outcome, and OnItem hears of it like any
        // other.
        outcomes.append(sent.isEmpty() ? NoSentFolder(run, file)
                                       : DeliverOne(run, file, sent, AccountChoice::SenderFirst));
        if (run.OnItem)
            run.OnItem(outcomes.back());
    }
    return outcomes;
}

OutboxItemOutcome DeliverOutboxMessage(const OutboxRun& run, const QString& file)
{
    const QString sent = OutboxMaildir::MakeFolder(run.Root, run.SentFolder);
    if (sent.isEmpty())
        return NoSentFolder(run, file);
    return DeliverOne(run, file, sent, AccountChoice::CallersFirst);
}

int OutboxMessageCount(const TOutlookSettings& settings)
{
    const QString outbox =
        OutboxMaildir::FolderPath(MailStoreRootFolder(settings), DefaultFolderName(DefaultFolder::Outbox, settings));
    return outbox.isEmpty() ? 0 : int(OutboxMaildir::MessageFiles(outbox).size());
}

namespace {

/// Marks the deliveries busy for its lifetime, also when msmtp's run ends in an exception.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    // A reference to the owner's flag, so the owner must outlive the scope.
    bool& m_busy;
};

}  // namespace

QList<OutboxItemOutcome> OutboxDeliveries::DeliverAll(const OutboxRun& run)
{
    if (m_busy)
        return {};
    const BusyScope scope(m_busy);
    QList<OutboxItemOutcome> outcomes = DeliverOutbox(run);
    // A waiting attempt whose file the walk has sent keeps that outcome; otherwise a later retry
    // would find the file gone from the Outbox and add the message a second time.
    for (const OutboxItemOutcome& outcome : outcomes) {
        if (!outcome.Delivered)
            continue;
        for (WaitingAttempt& attempt : m_waiting)
            if (attempt.File == outcome.File)
                attempt.DeliveredByWalk = outcome;
    }
    return outcomes;
}

std::optional<OutboxItemOutcome> OutboxDeliveries::DeliverMessage(const OutboxRun& run, const QString& file)
{
    // No value tells the caller that nothing was tried, unlike an outcome with Delivered false.
    if (m_busy)
        return std::nullopt;
    const BusyScope scope(m_busy);
    return DeliverOutboxMessage(run, file);
}

std::optional<OutboxItemOutcome> OutboxDeliveries::DeliverComposed(const OutboxRun& run, const QByteArray& fingerprint,
                                                                   const std::function<QString()>& add)
{
    if (m_busy)
        return std::nullopt;
    const BusyScope scope(m_busy);
    QString file;
    if (const auto waiting = m_waiting.constFind(fingerprint); waiting != m_waiting.cend()) {
        // Copied out before the entry is erased, since the iterator's value goes with it.
        const WaitingAttempt attempt = *waiting;
        m_waiting.erase(waiting);
        if (attempt.DeliveredByWalk)
            return attempt.DeliveredByWalk;
        // Gone from the Outbox some other way (the user deleted or moved it): this attempt puts the message in anew.
        if (QFile::exists(attempt.File))
            file = attempt.File;
    }
    if (file.isEmpty())
        file = add();
    OutboxItemOutcome outcome = DeliverOutboxMessage(run, file);
    // A failure is remembered under the same fingerprint with its file. If add() gave file F and
    // the send fails, the next retry finds F, sends it and, on another failure, puts the entry
    // back.
    if (!outcome.Delivered)
        m_waiting.insert(fingerprint, {.File = file});
    return outcome;
}
