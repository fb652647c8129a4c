/*
 * Answers RetrievalHost without the program's upper layers: the mailing list, backup and desktop
 * store raise an error, while the status report falls back to the basic one.
 */
#include "incoming/retrieval_host.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "incoming/remote_admin.h"
#include "platform/program_state.h"

void RetrievalAlone::RegisterComponents()
{
    // Logs instead of raising, so the caller carries on after the request.
    AddToDebugLog("RegisterComponents", "Not available");
}

bool RetrievalAlone::SendMailingList(const QString&, const QString&)
{
    throw EError("Exporting the mailing list is not available");
}

QString RetrievalAlone::StatusReport()
{
    return BasicStatusReport();
}

bool RetrievalAlone::BackupMailingList()
{
    throw EError("The backup is not available");
}

MailProgram& RetrievalAlone::DesktopStore()
{
    throw EError("The desktop mail store is not available");
}

RetrievalHost& RetrievalLayerHost()
{
    return Instance<RetrievalHost>();
}
