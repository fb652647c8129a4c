#include "app/parameter_services.h"

#include "foundation/debug_log.h"
#include "incoming/command_scripts.h"

namespace {

void NotAvailable(const char* routine, const QString& argument = {})
{
    AddToDebugLog(routine, "Not available in this program: %s", argument);
}

}  // namespace

void UnwatchedParameters::CheckForNewEntries()
{
    NotAvailable("CheckForNewEntries");
}

void UnwatchedParameters::OutlookSynchronisationWizard()
{
    NotAvailable("OutlookSynchronisationWizard");
}

void UnwatchedParameters::ForwardOutlookMessage(const QString& entryId)
{
    NotAvailable("ForwardOutlookMessage", entryId);
}

void UnwatchedParameters::ProcessOutlookSelection(const QString& entryIdOrListFile)
{
    NotAvailable("ProcessOutlookSelection", entryIdOrListFile);
}

void UnwatchedParameters::AddOutlookSelection(const QString& entryIdOrListFile, int)
{
    NotAvailable("AddOutlookSelection", entryIdOrListFile);
}

void UnwatchedParameters::ImportMailingListFile(const ParameterImport& import)
{
    NotAvailable("ImportMailingListFile", import.File);
}

void UnwatchedParameters::ProcessWebFormTestFile(const QString& fileName)
{
    ::ProcessWebFormTestFile(fileName);
}

void UnwatchedParameters::PromptToSendMessage(const QString& fileName)
{
    NotAvailable("PromptToSendMessage", fileName);
}

void UnwatchedParameters::OpenHandedOverMessage(const QString& fileName)
{
    NotAvailable("OpenHandedOverMessage", fileName);
}

QString UnwatchedParameters::GetOpenMessageFileMask()
{
    return "*.qvn;*.vtmsg";
}
