#include "app/parameter_services.h"

#include "foundation/debug_log.h"
#include "incoming/command_scripts.h"

namespace {

void NotAvailable(const char* routine, const QString& argument = {})
{
    AddToDebugLog(routine, "Not available in this program: %s", argument);
}

}  // namespace

void ParameterServices::CheckForNewEntries()
{
    NotAvailable("CheckForNewEntries");
}

void ParameterServices::OutlookSynchronisationWizard()
{
    NotAvailable("OutlookSynchronisationWizard");
}

void ParameterServices::ForwardOutlookMessage(const QString& entryId)
{
    NotAvailable("ForwardOutlookMessage", entryId);
}

void ParameterServices::ProcessOutlookSelection(const QString& entryIdOrListFile)
{
    NotAvailable("ProcessOutlookSelection", entryIdOrListFile);
}

void ParameterServices::AddOutlookSelection(const QString& entryIdOrListFile, int)
{
    NotAvailable("AddOutlookSelection", entryIdOrListFile);
}

void ParameterServices::ImportMailingListFile(const ParameterImport& import)
{
    NotAvailable("ImportMailingListFile", import.File);
}

void ParameterServices::ProcessWebFormTestFile(const QString& fileName)
{
    ::ProcessWebFormTestFile(fileName);
}

void ParameterServices::PromptToSendMessage(const QString& fileName)
{
    NotAvailable("PromptToSendMessage", fileName);
}

void ParameterServices::OpenHandedOverMessage(const QString& fileName)
{
    NotAvailable("OpenHandedOverMessage", fileName);
}

QString ParameterServices::GetOpenMessageFileMask()
{
    return "*.qvn;*.vtmsg";
}
