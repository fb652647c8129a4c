#include "incoming/remote_admin_steps.h"

#include "foundation/errors.h"

qint64 ImportRemoteCommandAddresses(const RemoteCommandAddresses&)
{
    throw EError("The import is not available");
}

qint64 RunRemoteCommandScript(const QStringList&, const TSmtpAddress&)
{
    throw EError("Command scripts are not available");
}

bool SendRemoteCommandReply(const RemoteCommandReply&)
{
    return false;
}
