/*
 * Answers the sending timer's questions about the Outbox and Drafts and sends the Outbox on
 * request. A delivery reports each message through the OnItem callback, which finds a readable
 * name for it and writes one line to the send log. The settings are looked up anew at each call,
 * so the class keeps no state.
 */
#include "app/desktop_mailbox.h"

#include "app/program_mail_store.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_store.h"
#include "mailstore/outbox_delivery.h"
#include "net/mime_message.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"

#include <QFile>
#include <QFileInfo>

namespace {

/// The message's subject, else its file's name, for the send log.
QString Shown(const QString& file)
{
    // A file that cannot be opened gives an empty subject and so ends up under its file name.
    QFile message(file);
    const QString subject = message.open(QIODevice::ReadOnly) ? ReadMimeMessage(message.readAll()).Subject : QString();
    // Only a subject is put in quotes, which tells it from a file name in the log.
    return subject.trimmed().isEmpty() ? QFileInfo(file).fileName() : '"' + subject.trimmed() + '"';
}

void LogOutcome(const OutboxItemOutcome& item, const QString& shown)
{
    TdmMailSend& engine = dmMailSend();
    // The order of the tests matters: NotFiled is looked at only once the message is known to be
    // delivered.
    if (!item.Delivered)
        engine.AddToSendLog(Format("Outbox: %s was not sent: %s", shown, item.Message));
    else if (item.NotFiled)
        engine.AddToSendLog(
            Format("Outbox: %s was sent through %s but not filed in Sent: %s", shown, item.Account, item.Message));
    else
        engine.AddToSendLog(Format("Outbox: %s was sent through %s", shown, item.Account));
}

}  // namespace

int DesktopMailbox::OutboxItemCount()
{
    return OutboxMessageCount(Instance<TOutlookSettings>());
}

int DesktopMailbox::DraftsItemCount()
{
    try {
        const MailStore& store = ProgramMailStore().Store();
        return store.GetDefaultFolder(DefaultFolder::Drafts).Items().Count();
    } catch (const EError&) {
        // A store that raises EError counts as having no drafts; other exceptions pass through.
        return 0;
    }
}

void DesktopMailbox::DeliverNow()
{
    OutboxRun run = MakeOutboxRun(Instance<TOutlookSettings>());
    if (!run.Configuration.HasAccounts())
        return;
    run.OnItem = [](const OutboxItemOutcome& item) {
        // SentFile, where it is filled, is the file to read the subject from; otherwise the
        // message is still looked for under File.
        LogOutcome(item, Shown(item.SentFile.isEmpty() ? item.File : item.SentFile));
    };
    ProgramMailStore().Deliveries().DeliverAll(run);
}

void ConnectDesktopMailbox()
{
    Provide<OutlookMailbox, DesktopMailbox>();
}
