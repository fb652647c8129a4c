#include "incoming/remote_admin_steps.h"

#include "foundation/errors.h"
#include "requests/automated_messages.h"

qint64 ImportRemoteCommandAddresses(const RemoteCommandAddresses&)
{
    throw EError("The import is not available");
}

qint64 RunRemoteCommandScript(const QStringList&, const TSmtpAddress&)
{
    throw EError("Command scripts are not available");
}
bool SendRemoteCommandReply(const RemoteCommandReply& reply)
{
    QStringList copies;
    if (!reply.CcAddress.trimmed().isEmpty())
        copies << reply.CcAddress.trimmed();
    return SendMessageNoFile_ALT({.TaskName = reply.TaskName,
                                  .Message = reply.Message,
                                  .Recipient = reply.Recipient,
                                  .ProfileID = kAutomatedProfile,
                                  .CopyAddresses = copies});
}
