/*
 * Translates remote commands into calls of the import, the script runner and the automated
 * messages, with the settings that suit a run nobody watches. Each function takes what the command
 * supplied, fills in the remaining options itself and hands back a plain count or success flag,
 * keeping no state between calls.
 */
#include "incoming/remote_admin_steps.h"

#include "database/change_reasons.h"
#include "exchange/import_file.h"
#include "incoming/command_scripts.h"
#include "requests/automated_messages.h"

#include <algorithm>

// The sender's display text goes into the change reason, so the resulting changes can be traced to
// the person who mailed the command.
qint64 ImportRemoteCommandAddresses(const RemoteCommandAddresses& addresses)
{
    // A mailed command has nobody at the screen: no summary, and no question after an error.
    const int count = ImportFile(
        {.List = addresses.Lines,
         .Action = addresses.Action,
         .Group = addresses.Group,
         .ChangeReason = EncodeChangeReason(ChangeReason::RemoteAdminCommand, addresses.Sender.GetDisplayText()),
         .SummaryMode = ImportSummaryMode::None,
         .SendAcknowledgement = !addresses.Silent,
         .DoubleOptIn = !addresses.Silent,
         .ProgressCaption = "Processing Addresses in Remote Command",
         .ConfirmErrors = false});
    // A negative result of the import becomes 0, so callers can use the number as a count.
    return std::max(count, 0);
}

qint64 RunRemoteCommandScript(const QStringList& lines, const TSmtpAddress&)
{
    return std::max(ImportVtScriptFile(lines, false), 0);
}

bool SendRemoteCommandReply(const RemoteCommandReply& reply)
{
    // A blank Cc address leaves the list empty instead of adding an empty recipient.
    QStringList copies;
    if (!reply.CcAddress.trimmed().isEmpty())
        copies << reply.CcAddress.trimmed();
    return SendMessageNoFile_ALT({.TaskName = reply.TaskName,
                                  .Message = reply.Message,
                                  .Recipient = reply.Recipient,
                                  .ProfileID = kAutomatedProfile,
                                  .CopyAddresses = copies});
}
