/*
 * Passes the requests of the import layer on to the main window, the program settings and the code
 * for scripts and web forms. The class keeps nothing itself: each call looks up the shared object,
 * so a setter here changes the value for the whole program and a getter sees changes made
 * elsewhere.
 */
#include "app/exchange_host.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "incoming/command_scripts.h"
#include "platform/program_state.h"

QString ProgramExchangeHost::DefaultGroupForNewMembers()
{
    return GetDefaultGroup();
}

void ProgramExchangeHost::SetSessionAddGroup(const QString& group)
{
    // Only the main window's remembered group changes; the program settings are left alone.
    Instance<MainWindowChoices>().LastAddGroup = group;
}

int ProgramExchangeHost::RunScriptLines(const QStringList& lines, bool showMessages)
{
    return ImportVtScriptFile(lines, showMessages);
}

bool ProgramExchangeHost::ProcessWebFormTestLines(const QStringList& lines, bool sendAcknowledgement, bool doubleOptIn,
                                                  bool quiet)
{
    // The leading :: picks the free function. Without it the name would find this method, which
    // would call itself without end.
    return ::ProcessWebFormTestLines(lines, sendAcknowledgement, doubleOptIn, quiet);
}

QString ProgramExchangeHost::DefaultDelimiter()
{
    return Instance<TProgramSettings>().DefaultDelimiter;
}

void ProgramExchangeHost::SetDefaultDelimiter(const QString& delimiter)
{
    // Changes the value in memory; nothing is written to the settings file here.
    Instance<TProgramSettings>().DefaultDelimiter = delimiter;
}

bool ProgramExchangeHost::ImportingDefaultToUpdate()
{
    return Instance<TProgramSettings>().ImportingDefaultToUpdate;
}

void ProgramExchangeHost::SetImportingDefaultToUpdate(bool update)
{
    Instance<TProgramSettings>().ImportingDefaultToUpdate = update;
}

bool ProgramExchangeHost::CanJoinLockedGroupWhenManuallyInserting()
{
    return Instance<TProgramSettings>().CanJoinLockedGroupWhenManuallyInserting;
}

bool ProgramExchangeHost::AlwaysShowProcessingFailures()
{
    return Instance<TProgramSettings>().AlwaysShowProcessingFailures;
}

void ProgramExchangeHost::ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses)
{
    ShowProcessAddressesDialog({.Caption = caption, .Message = message, .Addresses = addresses});
}
