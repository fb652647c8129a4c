#pragma once

#include <QString>

class ImportSession;
class TdmOutlookSyncData;
struct SyncStatusActions;

// The windows that the imports and the contact synchronisation open: the import wizard over a session, the choice of
// an import file, and the review of a synchronisation's actions.

/// The windows as the exchange layer reaches them; the program's are those of ProgramExchangeWindows
/// (ui/exchange/program_exchange_windows.h), which ConnectWindows provides. The import command and the contact
/// synchronisation take them from their caller.
class ExchangeWindows {
public:
    virtual ~ExchangeWindows() = default;

    /// Shows the import wizard modally over the session; true when the import ran.
    virtual bool ShowImportWizard(ImportSession& session) = 0;
    /// Asks for the import file; empty when none was chosen.
    virtual QString BrowseForImportFile(const QString& current) = 0;
    /// The review of a synchronisation's actions; false when the user cancelled.
    virtual bool ConfirmSyncActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                                    const SyncStatusActions& actions) = 0;
};
